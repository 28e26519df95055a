// The key stream, the same on every system: each backend reads whole keys (readKey);
// here the key loop takes them a byte a call, the code of an extended key waiting for the
// call after its prefix, and the prompt at the terminal edits them into a line.

#include "console/terminal/terminal.h"

#include "console/terminal/lineEditor.h"
#include "console/terminal/tokenScanner.h"

#include <algorithm>
#include <cstring>

namespace {

KeyBytes pendingKey;
int pendingKeyIndex = 0;

} // namespace

int readKeyByte() {
    // The code completes the key already read; a signal acts before the next key.
    if (pendingKeyIndex < pendingKey.count) return pendingKey.bytes[pendingKeyIndex++];
    flushWhenFull();
    const KeyRead read = readKey(pendingKey);
    if (read != KeyRead::key) {
        pendingKey = {};
        return read == KeyRead::redraw ? screenChanged : keyStreamEnded;
    }
    pendingKeyIndex = 1;
    return pendingKey.bytes[0];
}

Supplied readEditedLine(LineEditor& editor, unsigned char* bytes, std::size_t capacity) {
    for (;;) {
        KeyBytes key;
        const KeyRead read = readKey(key);
        if (read == KeyRead::redraw) return {Supply::redraw, 0};
        if (read == KeyRead::ended) return {Supply::left, 0};
        if (key.count != 1) continue;
        const LineStep step = key.bytes[0] == escapeByte ? typeEscape(editor) : typeByte(editor, key.bytes[0]);
        terminalWrite(step.echo);
        if (step.state == LineState::inputEnded) return {Supply::ended, 0};
        if (step.state == LineState::ended) {
            const std::size_t length = std::min(step.line.size(), capacity - 1);
            // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a line of input, ended by its '\n'
            std::memcpy(bytes, step.line.data(), length);
            bytes[length] = '\n';
            return {Supply::bytes, length + 1};
        }
    }
}
