#include "editor/screen.h"

#include "console/console.h"
#include "console/terminal/keys.h"

#include <algorithm>

namespace {

// Alone on the screen, from its top left, cut at the terminal's edge so it never wraps.
void showSizeNeeded(Terminal& terminal, TerminalSize size) {
    selectColors(terminal.screen, ownColors);
    terminalClearScreen(terminal, {});
    std::string message = sizeNeededMessage();
    if (size.columns > 0) message.resize(std::min(message.size(), static_cast<std::size_t>(size.columns)));
    writeText(terminal.screen, message);
}

} // namespace

void drawStatusLine(ScreenModel& screen, std::int32_t page) {
    // Not cleared first: a shorter page number leaves the end of a longer one standing.
    gotoxy(screen, statusLineX, statusLineY);
    writeText(screen, "Page: ");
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

Redrawn redrawScreen(Terminal& terminal, const EditedFile& file, const CursorModel& cursor) {
    for (TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines); size = terminalSize()) {
        showSizeNeeded(terminal, size);
        for (int key = readKeyByte(terminal); key != screenChanged; key = readKeyByte(terminal)) {
            if (key == keyStreamEnded) return Redrawn::ended;
            if (key == escapeByte) return Redrawn::quit;
        }
    }
    drawScreen(terminal, file, cursor);
    drawStatusLine(terminal.screen, cursor.page);
    return Redrawn::drawn;
}
