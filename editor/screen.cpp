/*
 * Draws the editor's screen, or a size message in its place while the terminal is too small.
 * redrawScreen rereads the size until it fits, meanwhile showing the message wrapped to the width
 * and waiting for a redraw request. Once the size fits, drawScreen prints the page and cursor,
 * then drawStatusLine writes the page number.
 */
#include "editor/screen.h"

#include "console/console.h"
#include "console/terminal/keys.h"

#include <algorithm>
#include <utility>

namespace {

// Alone on the screen, from its top left, its words wrapped to the terminal's width, so
// that it is read whole however narrow the window: wrapped by the terminal, it would
// scroll.
void showSizeNeeded(Terminal& terminal, TerminalSize size) {
    selectColors(terminal.screen, ownColors);
    terminalClearScreen(terminal, {});
    const std::vector<std::string> lines = wrapWords(sizeNeededMessage(), size.columns);
    // A terminal that reports zero lines gets every line; otherwise only the lines that fit are
    // written, so none lands below the last row.
    const std::size_t shown =
        size.lines > 0 ? std::min(lines.size(), static_cast<std::size_t>(size.lines)) : lines.size();
    for (std::size_t line = 0; line < shown; ++line) {
        gotoxy(terminal.screen, 1, static_cast<std::int32_t>(line) + 1);
        writeText(terminal.screen, lines[line]);
    }
}

} // namespace

void drawStatusLine(ScreenModel& screen, std::int32_t page) {
    // Not cleared first: a shorter page number leaves the end of a longer one standing.
    gotoxy(screen, statusLineX, statusLineY);
    writeText(screen, "Page: ");
    // page counts from 0 and the status line from 1, so page 0 reads "Page: 1".
    printNumber(screen, page + 1);
}

void drawScreen(Terminal& terminal, const EditedFile& file, const CursorModel& cursor) {
    screenInit(terminal);
    printPage(terminal.screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    setCursor(terminal.screen, {cursor.row, cursor.column}, cursor.page, cursor.row, cursor.column,
              file.fileBuffer.get(), file.fileSize);
}

std::string sizeNeededMessage() {
    return "hexpage needs a terminal of at least " + std::to_string(screenColumns) + " columns and " +
           std::to_string(screenLines) + " lines";
}

std::vector<std::string> wrapWords(std::string_view text, int width) {
    if (width <= 0) return {std::string(text)};
    const auto room = static_cast<std::size_t>(width);
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        // Runs of blanks give empty words, which are skipped, so no line starts or ends with a
        // blank.
        if (word.empty()) continue;
        // Example, width 10: line "hexpage" (7) and word "needs" (5) make 7 + 1 + 5 = 13, which is
        // too long, so "hexpage" is pushed and "needs" starts the next line.
        if (!line.empty() && line.size() + 1 + word.size() <= room) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        // Width 4, word "abcdefghij": "abcd" and "efgh" become lines, and "ij" is left to start
        // the next one.
        for (; word.size() > room; word.remove_prefix(room)) lines.emplace_back(word.substr(0, room));
        line = word;
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

Redrawn redrawScreen(Terminal& terminal, const EditedFile& file, const CursorModel& cursor) {
    for (TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines); size = terminalSize()) {
        showSizeNeeded(terminal, size);
        // read starts as key only so that the loop runs; only a redraw request leaves it, to check
        // the size again.
        for (KeyRead read = KeyRead::key; read != KeyRead::redraw;) {
            Key key;
            read = readKey(terminal, key);
            if (read == KeyRead::ended) return Redrawn::ended;
            if (read == KeyRead::key && key == plainKey(escapeByte)) return Redrawn::quit;
        }
    }
    drawScreen(terminal, file, cursor);
    drawStatusLine(terminal.screen, cursor.page);
    return Redrawn::drawn;
}
