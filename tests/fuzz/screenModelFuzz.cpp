// Any drawing on a screen model of any size, sent frame by frame: the model never breaks
// its own rules (the cursor inside the screen, no line longer than the screen is wide, the
// right half of a wide character always beside its left), a frame leaves nothing more to
// send, and what the terminal was sent then holds the same cells as the drawing.
//
// The first two bytes of an input give the screen's columns and lines; the rest are
// operations: a byte's low three bits say which, and the bytes after it what with.

#include "console/terminal/posix/frameSequences.h"
#include "console/terminal/screenModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkRules(const ScreenModel& screen) {
    check(screen.column >= 0 && screen.column < screen.columns);
    check(screen.line >= 0 && screen.line < screen.lines);
    check(static_cast<int>(screen.rows.size()) == screen.lines);
    for (const ScreenLine& line : screen.rows) {
        check(static_cast<int>(line.cells.size()) <= screen.columns);
        for (int column = 0; column < screen.columns; ++column) {
            const ScreenCell cell = cellAt(line, column);
            const bool rightHalf = cell.glyph == continuationGlyph;
            check(!rightHalf || (column > 0 && glyphWidth(cellAt(line, column - 1).glyph) == 2 &&
                                 cellAt(line, column - 1).glyph != continuationGlyph));
            // A screen one column wide holds a wide character in that column alone.
            if (!rightHalf && cell.glyph != unknownGlyph && glyphWidth(cell.glyph) == 2 && screen.columns > 1) {
                check(column + 1 < screen.columns && cellAt(line, column + 1).glyph == continuationGlyph);
            }
        }
    }
}

constexpr CellColors colors[] = {0x0f, 0x02, 0x04, 0x12, ownColors};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int columns = 1 + data[0] % 120;
    const int lines = 1 + data[1] % 40;
    ScreenModel drawn = unknownScreen(columns, lines);
    ScreenModel sent = unknownScreen(columns, lines);
    selectColors(drawn, 0x0f);
    clearScreen(drawn, true, columns, lines);
    std::string bytes;
    std::size_t at = 2;
    auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };
    while (at < size) {
        switch (next() & 7) {
        case 0: {
            const int column = static_cast<int>(next()) - 8;
            moveCursor(drawn, column, static_cast<int>(next()) - 8);
            break;
        }
        case 1: selectColors(drawn, colors[next() % 5]); break;
        case 2:
        case 3:
        case 4: {
            const std::size_t length = std::min<std::size_t>(next() % 32, size - at);
            writeText(drawn, std::string_view(reinterpret_cast<const char*>(data + at), length));
            at += length;
            break;
        }
        case 5: clearScreen(drawn, next() % 2 == 0, static_cast<int>(next()), static_cast<int>(next())); break;
        default: {
            bytes.clear();
            appendFrame(drawn, sent, next() % 2 == 0 ? ColorsAfter::asLeft : ColorsAfter::inForce, bytes);
            check(!frameDiffers(drawn, sent, ColorsAfter::asLeft));
            check(sameCells(drawn, sent));
            bytes.clear();
            appendFrame(drawn, sent, ColorsAfter::asLeft, bytes);
            check(bytes.empty());
            break;
        }
        }
        checkRules(drawn);
    }
    return 0;
}
