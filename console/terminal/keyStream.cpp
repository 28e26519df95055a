// The key stream, the same on every system: each backend reads whole keys (readKey);
// here the key loop takes them a byte a call, the code of an extended key waiting for the
// call after its prefix, and the prompt at the terminal edits them into a line, its echo
// drawn on the screen model.

#include "console/terminal/terminal.h"

#include "console/terminal/lineEditor.h"
#include "console/terminal/tokenScanner.h"


int readKeyByte(Terminal& terminal) {
    KeyStream& keys = terminal.keys;
    // The code completes the key already read; a signal acts before the next key.
    if (keys.given < keys.key.count) return keys.key.bytes[keys.given++];
    const KeyRead read = readKey(terminal, keys.key);
    if (read != KeyRead::key) {
        keys = {};
        return read == KeyRead::redraw ? screenChanged : keyStreamEnded;
    }
    keys.given = 1;
    return keys.key.bytes[0];
}

Supply readEditedLine(Terminal& terminal, LineEditor& editor, std::string& bytes) {
    for (;;) {
        KeyBytes key;
        const KeyRead read = readKey(terminal, key);
        if (read == KeyRead::redraw) return Supply::redraw;
        if (read == KeyRead::ended) return Supply::left;
        if (key.count != 1) continue;
        const LineStep step = key.bytes[0] == escapeByte ? typeEscape(editor) : typeByte(editor, key.bytes[0]);
        writeText(terminal.screen, step.echo);
        if (step.state == LineState::inputEnded) return Supply::ended;
        if (step.state == LineState::ended) {
            bytes = step.line;
            bytes += '\n';
            return Supply::bytes;
        }
    }
}
