// The prompt at the terminal, the same on every system: the whole keys each backend reads
// (readKey) edited into a line, its echo drawn on the screen model.

#include "console/terminal/terminal.h"

#include "console/terminal/lineEditor.h"
#include "console/terminal/tokenScanner.h"

Supply readEditedLine(Terminal& terminal, LineEditor& editor, std::string& bytes) {
    for (;;) {
        Key key;
        const KeyRead read = readKey(terminal, key);
        if (read == KeyRead::redraw) return Supply::redraw;
        if (read == KeyRead::ended) return Supply::left;
        if (key.name != KeyName::plain) continue;
        const LineStep step = key.byte == escapeByte ? typeEscape(editor) : typeByte(editor, key.byte);
        writeText(terminal.screen, step.echo);
        if (step.state == LineState::inputEnded) return Supply::ended;
        if (step.state == LineState::ended) {
            bytes = step.line;
            bytes += '\n';
            return Supply::bytes;
        }
    }
}
