#include "editor/screen.h"

#include "console/console.h"
#include "console/terminal/keys.h"
#include "console/terminal/terminal.h"

#include <algorithm>

namespace {

// Alone on the screen, from its top left, cut at the terminal's edge so it never wraps.
void showSizeNeeded(TerminalSize size) {
    terminalDefaultColors();
    terminalClearScreen({});
    std::string message = sizeNeededMessage();
    if (size.columns > 0) message.resize(std::min(message.size(), static_cast<std::size_t>(size.columns)));
    terminalWrite(message);
}

} // namespace

void drawStatusLine(std::int32_t page) {
    // Not cleared first: a shorter page number leaves the end of a longer one standing.
    gotoxy(statusLineX, statusLineY);
    terminalPrintf("Page: %d", page + 1);
}

std::string sizeNeededMessage() {
    return "hexpage needs a terminal of at least " + std::to_string(screenColumns) + " columns and " +
           std::to_string(screenLines) + " lines";
}

Redrawn redrawScreen(const EditedFile& file, const CursorModel& cursor) {
    for (TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines); size = terminalSize()) {
        showSizeNeeded(size);
        for (int key = readKeyByte(); key != screenChanged; key = readKeyByte()) {
            if (key == keyStreamEnded) return Redrawn::ended;
            if (key == escapeByte) return Redrawn::quit;
        }
    }
    screenInit();
    printPage(cursor.page, file.fileBuffer.get(), file.fileSize);
    setCursor(cursor.page, cursor.row, cursor.column, file.fileBuffer.get(), file.fileSize);
    drawStatusLine(cursor.page);
    return Redrawn::drawn;
}
