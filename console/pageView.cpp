/*
 * Draws the hex page view on the screen model: screenInit lays out the header and row labels,
 * printPage fills all 128 cells of one page, and setCursor moves the highlight. A cell's screen
 * position and its file offset both come from its page, row and column, so each cell shows the
 * byte at offsetOf for the page passed in. drawCell picks data or filler colours by comparing that
 * offset with fileSize. setCursor repaints only two cells, so the rest of the page must already
 * have been drawn by printPage.
 */
#include "console/console.h"

namespace {

// Column 0 starts at x 5 and each next column 4 further right, so column 15 starts at x 65.
std::int32_t cellX(std::int32_t column) { return firstGridColumn + cellWidth * column; }
std::int32_t cellY(std::int32_t row) { return firstGridLine + 2 * row; }

std::int32_t offsetOf(std::int32_t page, std::int32_t row, std::int32_t column) {
    // For example page 2, row 3, column 4 is (2 * 8 + 3) * 16 + 4 = 308.
    return (page * rowsPerPage + row) * bytesPerRow + column;
}

// A cell in its ordinary form: the byte in colorData, or 00 in colorPadding past the end.
void drawCell(ScreenModel& screen, std::int32_t offset, const std::uint8_t* fileBuffer, std::int32_t fileSize) {
    if (offset < fileSize) {
        setColor(screen, colorData);
        printHex(screen, fileBuffer[offset]);
    } else {
        setColor(screen, colorPadding);
        printHex(screen, 0);
    }
}

} // namespace

bool screenFits(std::int32_t columns, std::int32_t lines) {
    if (columns == 0 && lines == 0) return true;
    // The screen needs 68 columns (4 before the grid plus 16 cells of 4) and 22 lines.
    return columns >= screenColumns && lines >= screenLines;
}

void screenInit(Terminal& terminal) {
    ScreenModel& screen = terminal.screen;
    setColor(screen, colorText);
    terminalClearScreen(terminal, {screenColumns, screenLines});
    writeText(screen, "    00  01  02  03  04  05  06  07  08  09  0A  0B  0C  0D  0E  0F\n\n");
    for (std::int32_t row = 0; row < rowsPerPage; ++row) {
        writeText(screen, "0");
        printNumber(screen, row);
        writeText(screen, "\n\n");
    }
}

void printPage(ScreenModel& screen, std::int32_t page, const std::uint8_t* fileBuffer, std::int32_t fileSize) {
    gotoxy(screen, firstGridColumn, firstGridLine);
    for (std::int32_t row = 0; row < rowsPerPage; ++row) {
        for (std::int32_t column = 0; column < bytesPerRow; ++column) {
            drawCell(screen, offsetOf(page, row, column), fileBuffer, fileSize);
            // The two blanks after each cell go back to colorText, so the gaps never carry a
            // cell's colours.
            setColor(screen, colorText);
            writeText(screen, "  ");
        }
        gotoxy(screen, firstGridColumn, cellY(row + 1));
    }
}

std::int32_t setCursor(ScreenModel& screen, PageCell highlighted, std::int32_t page, std::int32_t row,
                       std::int32_t column, const std::uint8_t* fileBuffer, std::int32_t fileSize) {
    const std::int32_t offset = offsetOf(page, row, column);

    gotoxy(screen, cellX(highlighted.column), cellY(highlighted.row));
    // The old cell's offset is worked out again for this page, so it shows this page's byte, not
    // the one it showed when highlighted.
    drawCell(screen, offsetOf(page, highlighted.row, highlighted.column), fileBuffer, fileSize);

    // An empty file still shows its cursor, on a cell that holds no byte: as 00.
    setColor(screen, colorCursor);
    gotoxy(screen, cellX(column), cellY(row));
    printHex(screen, offset < fileSize ? fileBuffer[offset] : 0);
    setColor(screen, colorText);
    return offset;
}
