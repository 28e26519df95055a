#include "editor/valueEntry.h"

#include "console/console.h"
#include "console/terminal/terminal.h"

#include <algorithm>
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

std::int32_t hexValue(const char* text) {
    while (isTokenSpace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;

    // Past 80000000 every magnitude saturates alike, so it is held just above that.
    std::uint64_t magnitude = 0;
    for (int digit; (digit = hexDigit(*text)) >= 0; ++text) {
        magnitude = std::min(magnitude * 16 + static_cast<std::uint64_t>(digit), largestMagnitude + 1);
    }

    if (negative) {
        if (magnitude >= largestMagnitude) return std::numeric_limits<std::int32_t>::min();
        return -static_cast<std::int32_t>(magnitude);
    }
    if (magnitude >= largestMagnitude) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(magnitude);
}

void setValue(const char* valueText, std::uint8_t* fileBuffer, std::int32_t offset) {
    fileBuffer[offset] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(hexValue(valueText)) & 0xff);
}

Redrawn valueEntry(Terminal& terminal, char* valueText, EditedFile& file, const CursorModel& cursor) {
    ScreenModel& screen = terminal.screen;
    PromptInput prompt;
    showPrompt(screen, prompt);
    TokenRead read;
    while ((read = readToken(terminal, prompt, valueText, valueTextCapacity)) == TokenRead::redraw) {
        if (const Redrawn redrawn = redrawScreen(terminal, file, cursor); redrawn != Redrawn::drawn) return redrawn;
        showPrompt(screen, prompt);
    }
    if (read == TokenRead::token && file.fileSize > 0) {
        std::uint8_t* const fileBuffer = file.fileBuffer.get();
        const std::uint8_t before = fileBuffer[cursor.cursorOffset];
        setValue(valueText, fileBuffer, cursor.cursorOffset);
        if (fileBuffer[cursor.cursorOffset] != before) file.unsavedEdits = true;
    }
    printPage(screen, cursor.page, file.fileBuffer.get(), file.fileSize);
    setCursor(screen, {cursor.row, cursor.column}, cursor.page, cursor.row, cursor.column, file.fileBuffer.get(),
              file.fileSize);
    return Redrawn::drawn;
}
