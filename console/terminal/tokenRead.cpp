// The token read, the same on every system: the prompt's modes and editing keys, where
// its input comes from, and the scan (see tokenScanner), around the hooks each backend
// supplies (backend.h). At the terminal itself the input is the line typed, edited from
// the keys readKey delivers and echoed on the screen model.

#include "console/terminal/backend.h"

#include "console/terminal/lineEditor.h"
#include "console/terminal/tokenScanner.h"

namespace {

// The supply of a prompt typed at the terminal itself: one line, edited in line and
// echoed as it is typed, with its line end; a named key adds nothing to it. Keys after the
// line stay queued for the key read.
Supply readEditedLine(Terminal& terminal, LineEditor& line, std::string& bytes) {
    for (;;) {
        Key key;
        const KeyRead read = readKey(terminal, key);
        if (read == KeyRead::redraw) return Supply::redraw;
        if (read == KeyRead::ended) return Supply::cancelled;
        if (key.name != KeyName::plain) continue;
        const LineStep step = key.byte == escapeByte ? typeEscape(line) : typeByte(line, key.byte);
        writeText(terminal.screen, step.echo);
        if (step.state == LineState::inputEnded) return Supply::ended;
        if (step.state == LineState::ended) {
            bytes = step.line;
            bytes += '\n';
            return Supply::bytes;
        }
    }
}

} // namespace

TokenRead readToken(Terminal& terminal, PromptInput& prompt, char* text, std::size_t capacity) {
    // The prompt's modes before it shows, so that what is typed once it is seen is echoed,
    // and Ctrl-C acts as at any prompt.
    enterTokenModes();
    prompt.line.keys = lineEditingKeys();
    const InputSupply supply = standardInputIsTheTerminal() ? readEditedLine : readRedirectedInput;
    if (!prompt.token.begun) beginTokenRead(terminal);

    const TokenRead read = scanToken(terminal, terminal.tokenInput, prompt, supply, text, capacity);

    leaveTokenModes();
    // A token cut off by a signal is not a token: nothing typed so far may be stored.
    return endingRequested() ? TokenRead::none : read;
}
