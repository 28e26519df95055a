#include "editor/valueEntry.h"

#include "console/console.h"
#include "console/terminal/terminal.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t largestMagnitude = 0x80000000u;

constexpr std::string_view valuePrompt = "Value: ";

int hexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

// The cells from where the typed line starts to the screen's edge, less the last column:
// an echo that reaches no further never wraps. The screen is as wide as the terminal was
// when it was last drawn whole, or as the smallest that fits where the terminal does not
// say.
std::size_t echoRoom(const ScreenModel& screen) {
    const std::int32_t echoColumn = inputLineX + static_cast<std::int32_t>(valuePrompt.size());
    return static_cast<std::size_t>(std::max(screen.columns - echoColumn, 0));
}

// The prompt, and the line typed so far as its echo showed it.
void showPrompt(ScreenModel& screen, PromptInput& prompt) {
    prompt.line.room = echoRoom(screen);
    gotoxy(screen, inputLineX, inputLineY);
    writeText(screen, valuePrompt);
    writeText(screen, shownLine(prompt.line));
}

} // namespace

void convertHex(HexConversion& conversion, std::string_view characters) {
    using Stage = HexConversion::Stage;
    for (const char character : characters) {
        switch (conversion.stage) {
        case Stage::leadingSpace:
            if (isTokenSpace(static_cast<unsigned char>(character))) continue;
            conversion.stage = Stage::afterSign;
            if (character == '-' || character == '+') {
                conversion.negative = character == '-';
                continue;
            }
            [[fallthrough]];
        case Stage::afterSign:
            if (character == '0') {
                conversion.stage = Stage::afterZero;
                continue;
            }
            conversion.stage = Stage::digits;
            break;
        case Stage::afterZero:
            conversion.stage = Stage::digits;
            if (character == 'x' || character == 'X') continue;
            break;
        case Stage::digits: break;
        case Stage::finished: return;
        }
        const int digit = hexDigit(character);
        if (digit < 0) {
            conversion.stage = Stage::finished;
            return;
        }
        // Past 80000000 every magnitude saturates alike, so it is held just above that.
        conversion.magnitude =
            std::min(conversion.magnitude * 16 + static_cast<std::uint64_t>(digit), largestMagnitude + 1);
    }
}

std::int32_t hexValue(const HexConversion& conversion) {
    const std::uint64_t magnitude = conversion.magnitude;
    if (conversion.negative) {
        if (magnitude >= largestMagnitude) return std::numeric_limits<std::int32_t>::min();
        return -static_cast<std::int32_t>(magnitude);
    }
    if (magnitude >= largestMagnitude) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(magnitude);
}

bool hexValueSettled(const HexConversion& conversion) {
    return conversion.stage == HexConversion::Stage::finished || conversion.magnitude > largestMagnitude;
}

void setValue(std::int32_t value, std::uint8_t* fileBuffer, std::int32_t offset) {
    fileBuffer[offset] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xff);
}

Redrawn valueEntry(Terminal& terminal, char* valueText, EditedFile& file, const CursorModel& cursor) {
    ScreenModel& screen = terminal.screen;
    PromptInput prompt;
    showPrompt(screen, prompt);
    HexConversion conversion;
    bool whole = false;
    for (;;) {
        const TokenRead read = readToken(terminal, prompt, valueText, valueTextCapacity);
        if (read == TokenRead::redraw) {
            if (const Redrawn redrawn = redrawScreen(terminal, file, cursor); redrawn != Redrawn::drawn) return redrawn;
            showPrompt(screen, prompt);
            continue;
        }
        if (read == TokenRead::none) break;
        // A piece is full, zero bytes and all (as from /dev/zero); in a token, the first
        // zero byte ends the digits as any other character that is not one would.
        const std::size_t length = read == TokenRead::piece ? valueTextCapacity - 1 : std::strlen(valueText);
        convertHex(conversion, {valueText, length});
        // Past a piece, the rest of a token that cannot change the value is not read: the
        // read of a token without end (from /dev/zero) ends all the same, and what is left
        // serves the next prompt, as a token of its own.
        whole = read == TokenRead::token || hexValueSettled(conversion);
        if (whole) break;
    }
    if (whole && file.fileSize > 0) {
        std::uint8_t* const fileBuffer = file.fileBuffer.get();
        const std::uint8_t before = fileBuffer[cursor.cursorOffset];
        setValue(hexValue(conversion), fileBuffer, cursor.cursorOffset);
        if (fileBuffer[cursor.cursorOffset] != before) file.unsavedEdits = true;
    }
    printPage(screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    setCursor(screen, {cursor.row, cursor.column}, cursor.page, cursor.row, cursor.column, file.fileBuffer.get(),
              file.fileSize);
    return Redrawn::drawn;
}
