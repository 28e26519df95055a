// The key stream, a byte a call, the same on every system: each backend reads whole keys
// (readKey), and the code of an extended key waits here for the call after its prefix.

#include "console/terminal/terminal.h"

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
