#include "editor/keyLoop.h"

#include "console/console.h"
#include "console/terminal/keys.h"
#include "console/terminal/terminal.h"
#include "editor/cursorModel.h"
#include "editor/screen.h"
#include "editor/valueEntry.h"

#include <algorithm>
#include <string>

namespace {

struct KeyBinding {
    Key key;
    KeyAction action;
};

// Every key that does something. The letters H, K, M, P, I and Q act as Up, Left, Right,
// Down, Page Up and Page Down. A PC console's key read gives such a key as a prefix byte
// and then a code, the code of each being that letter's byte, and this loop once read keys
// so, a byte at a time, each acting alone: the letter did what the key did. Scripts and
// habits may rely on it, so it stays. The other named keys' codes match nothing here
// (Home's is G, Delete's S), so they do nothing, as the prefix byte did; a letter's case
// counts, so E and S do nothing. Each key stands on its line with its letter.
// clang-format off
constexpr KeyBinding keyTable[] = {
    {plainKey(escapeByte), KeyAction::quit},
    {namedKey(KeyName::up), KeyAction::stepUp},             {plainKey('H'), KeyAction::stepUp},
    {namedKey(KeyName::left), KeyAction::stepLeft},         {plainKey('K'), KeyAction::stepLeft},
    {namedKey(KeyName::right), KeyAction::stepRight},       {plainKey('M'), KeyAction::stepRight},
    {namedKey(KeyName::down), KeyAction::stepDown},         {plainKey('P'), KeyAction::stepDown},
    {namedKey(KeyName::pageUp), KeyAction::nextPage},       {plainKey('I'), KeyAction::nextPage},
    {namedKey(KeyName::pageDown), KeyAction::previousPage}, {plainKey('Q'), KeyAction::previousPage},
    {plainKey('e'), KeyAction::enterValue},
    {plainKey('s'), KeyAction::save},
};
// clang-format on

constexpr std::int32_t lastRow = rowsPerPage - 1;
constexpr std::int32_t lastColumn = bytesPerRow - 1;

// The highlight moves from the cell the cursor stood on, which is where it stands on
// screen at the start of every turn.
void placeCursor(ScreenModel& screen, CursorModel& cursor, PageCell highlighted, const EditedFile& file) {
    cursor.cursorOffset =
        setCursor(screen, highlighted, cursor.page, cursor.row, cursor.column, file.fileBuffer.get(), file.fileSize);
}

PageCell cellOf(const CursorModel& cursor) { return {cursor.row, cursor.column}; }

// A step right or down: taken when the candidate cell holds data; otherwise refused,
// and the page is drawn again with the cursor where it was.
void stepForward(ScreenModel& screen, CursorModel& cursor, const EditedFile& file, std::int32_t& coordinate,
                 std::int32_t limit, std::int32_t stride) {
    if (coordinate == limit) return;
    const PageCell highlighted = cellOf(cursor);
    if (checkMove(cursor.cursorOffset + stride, file.fileSize) == 0) {
        ++coordinate;
    } else {
        printPage(screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    }
    placeCursor(screen, cursor, highlighted, file);
}

// A step left or up stays inside the data whenever the cursor is.
void stepBack(ScreenModel& screen, CursorModel& cursor, const EditedFile& file, std::int32_t& coordinate) {
    if (coordinate == 0) return;
    const PageCell highlighted = cellOf(cursor);
    --coordinate;
    placeCursor(screen, cursor, highlighted, file);
}

void nextPage(ScreenModel& screen, CursorModel& cursor, const EditedFile& file, std::int32_t pages) {
    if (cursor.page + 1 >= pages) return;
    const PageCell highlighted = cellOf(cursor);
    ++cursor.page;
    printPage(screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    cursor.row = 0;
    cursor.column = 0;
    placeCursor(screen, cursor, highlighted, file);
}

// On the first page the page stays as drawn, but the cursor still goes to its first cell.
void previousPage(ScreenModel& screen, CursorModel& cursor, const EditedFile& file) {
    const PageCell highlighted = cellOf(cursor);
    if (cursor.page > 0) {
        --cursor.page;
        printPage(screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    }
    cursor.row = 0;
    cursor.column = 0;
    placeCursor(screen, cursor, highlighted, file);
}

void drawStatusAndInputLines(ScreenModel& screen, const CursorModel& cursor) {
    static constexpr char blanks[inputLineWidth + 1] = "                              ";
    drawStatusLine(screen, cursor.page);
    gotoxy(screen, inputLineX, inputLineY);
    writeText(screen, blanks);
    // The echo of a long value reaches past the blanks; nothing else is drawn there. What
    // it left would show behind the next prompt as if it had been typed.
    if (const int echoEnd = drawnExtent(screen, screen.line); echoEnd > screen.column) {
        writeText(screen, std::string(static_cast<std::size_t>(echoEnd - screen.column), ' '));
    }
    gotoxy(screen, inputLineX, inputLineY);
}

// How the loop ends when the screen, or value entry, says the run is over.
LoopEnd endAfter(Redrawn redrawn) { return {redrawn == Redrawn::quit ? 0 : 1, {}}; }

} // namespace

int checkMove(std::int32_t offset, std::int32_t size) { return offset >= size ? 1 : 0; }

KeyAction keyAction(Key key) {
    const auto* binding = std::find_if(std::begin(keyTable), std::end(keyTable),
                                       [key](const KeyBinding& entry) { return entry.key == key; });
    return binding == std::end(keyTable) ? KeyAction::none : binding->action;
}

std::int32_t pageCount(std::int32_t fileSize) {
    return fileSize / bytesPerPage + (fileSize % bytesPerPage != 0 ? 1 : 0);
}

CursorModel cursorAt(std::int32_t offset) {
    return {offset / bytesPerPage, offset % bytesPerPage / bytesPerRow, offset % bytesPerRow, offset};
}

LoopEnd keyLoop(Terminal& terminal, EditedFile& file, std::int32_t pages, const CursorModel& start) {
    ScreenModel& screen = terminal.screen;
    CursorModel cursor = start;
    char valueText[valueTextCapacity] = {};
    for (;;) {
        drawStatusAndInputLines(screen, cursor);
        Key key;
        const KeyRead read = readKey(terminal, key);
        if (read == KeyRead::redraw) {
            if (const Redrawn redrawn = redrawScreen(terminal, file, cursor); redrawn != Redrawn::drawn) {
                return endAfter(redrawn);
            }
            continue;
        }
        if (read == KeyRead::ended) return {1, {}};
        switch (keyAction(key)) {
        case KeyAction::none: break;
        case KeyAction::quit: return {0, {}};
        case KeyAction::stepUp: stepBack(screen, cursor, file, cursor.row); break;
        case KeyAction::stepLeft: stepBack(screen, cursor, file, cursor.column); break;
        case KeyAction::stepRight: stepForward(screen, cursor, file, cursor.column, lastColumn, 1); break;
        case KeyAction::stepDown: stepForward(screen, cursor, file, cursor.row, lastRow, bytesPerRow); break;
        case KeyAction::nextPage: nextPage(screen, cursor, file, pages); break;
        case KeyAction::previousPage: previousPage(screen, cursor, file); break;
        case KeyAction::enterValue:
            if (const Redrawn redrawn = valueEntry(terminal, valueText, file, cursor); redrawn != Redrawn::drawn) {
                return endAfter(redrawn);
            }
            break;
        case KeyAction::save:
            // Its message goes where the turn left the cursor, at the start of the input line.
            if (const SaveReport saved = saveFile(file); saved.result != SaveResult::saved) {
                return {1, resultMessage(saved.result), saved.failure};
            }
            file.unsavedEdits = false;
            break;
        }
    }
}
