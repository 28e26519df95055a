/*
 * Splits the screen's output into console operations: runs of plain text become writes, and each
 * CSI sequence is read by takeSequence into a cursor move, an attribute word or a clear. The
 * attributes in force pass through every sequence, so each colour change builds on the word the
 * one before it left, and a reset goes back to resetAttributes.
 */
#include "console/terminal/consoleSequences.h"

#include "console/terminal/colorBits.h"
#include "console/terminal/controlSequences.h"
#include "console/terminal/keys.h"

#include <algorithm>

namespace {

// At most three parameters are kept; digits after the third are read past and dropped.
constexpr int maxParameters = 3;

constexpr std::uint16_t foregroundBits = 0x0f;
constexpr std::uint16_t backgroundBits = 0xf0;
constexpr int backgroundShift = 4;

// SGR numbers: a reset, then foregrounds and backgrounds, plain or bright, eight each.
constexpr int sgrReset = 0;
constexpr int sgrForeground = 30;
constexpr int sgrBackground = 40;
constexpr int sgrBrightForeground = 90;
constexpr int sgrBrightBackground = 100;
constexpr int colorsPerRange = 8;

constexpr int edWholeScreen = 2;

ConsoleOperation write(std::string_view text) {
    ConsoleOperation operation;
    operation.action = ConsoleAction::writeText;
    operation.text = text;
    return operation;
}

ConsoleOperation moveTo(int line, int column) {
    ConsoleOperation operation;
    operation.action = ConsoleAction::moveCursor;
    operation.line = line;
    operation.column = column;
    return operation;
}

ConsoleOperation setTo(std::uint16_t attributes) {
    ConsoleOperation operation;
    operation.action = ConsoleAction::setAttributes;
    operation.attributes = attributes;
    return operation;
}

ConsoleOperation clear() {
    ConsoleOperation operation;
    operation.action = ConsoleAction::clearWindow;
    return operation;
}

// inRange(35, 30) holds and inRange(38, 30) does not, so 38 and any other unlisted number change
// nothing.
bool inRange(int value, int first) { return value >= first && value < first + colorsPerRange; }

std::uint16_t withForeground(std::uint16_t attributes, int ansiColor, int bright) {
    // SGR 31 (ANSI red, 1) on word 0x07 clears the low four bits and sets 4, the console's red,
    // giving 0x04.
    return static_cast<std::uint16_t>((attributes & ~foregroundBits) | swapRedAndBlue(ansiColor) | bright);
}

std::uint16_t withBackground(std::uint16_t attributes, int ansiColor, int bright) {
    // SGR 44 (ANSI blue, 4) becomes console blue 1, shifted to 0x10, and the foreground is kept.
    return static_cast<std::uint16_t>((attributes & ~backgroundBits) | (swapRedAndBlue(ansiColor) | bright)
                                                                           << backgroundShift);
}

std::uint16_t selectAttributes(std::uint16_t attributes, std::uint16_t resetAttributes, const int* parameters,
                               int count) {
    // Parameters apply left to right, so in "0;32" the reset comes first and the green foreground
    // lands on the reset colours.
    for (int i = 0; i < count; ++i) {
        const int value = parameters[i];
        if (value == sgrReset) {
            attributes = resetAttributes;
        } else if (inRange(value, sgrForeground)) {
            attributes = withForeground(attributes, value - sgrForeground, 0);
        } else if (inRange(value, sgrBrightForeground)) {
            attributes = withForeground(attributes, value - sgrBrightForeground, brightBit);
        } else if (inRange(value, sgrBackground)) {
            attributes = withBackground(attributes, value - sgrBackground, 0);
        } else if (inRange(value, sgrBrightBackground)) {
            attributes = withBackground(attributes, value - sgrBrightBackground, brightBit);
        }
    }
    return attributes;
}

// Takes the control sequence that starts at text[start], adds what it does to operations
// and returns where the text after it begins.
std::size_t takeSequence(std::string_view text, std::size_t start, std::uint16_t& attributes,
                         std::uint16_t resetAttributes, std::vector<ConsoleOperation>& operations) {
    std::size_t at = start + 1;
    // An escape not followed by '[' is dropped alone and the text goes on with the byte after it;
    // an escape at the very end is dropped too.
    if (at == text.size() || text[at] != '[') return at;
    int parameters[maxParameters] = {};
    int count = 0;
    for (++at; at < text.size() && !isFinalByte(static_cast<unsigned char>(text[at])); ++at) {
        if (text[at] >= '0' && text[at] <= '9') {
            // The first digit opens the first parameter; count stays 0 for a sequence with none.
            if (count == 0) count = 1;
            if (count <= maxParameters) {
                int& value = parameters[count - 1];
                // Capped at parameterLimit, so a long run of digits cannot overflow.
                value = std::min(value * 10 + (text[at] - '0'), parameterLimit);
            }
        } else if (text[at] == ';') {
            count = std::min((count == 0 ? 1 : count) + 1, maxParameters + 1);
        }
    }
    // A sequence cut off before its final byte is dropped with the rest of the text.
    if (at == text.size()) return at;
    const int used = std::min(count, maxParameters);
    switch (text[at]) {
    case 'H': // an absent or zero line or column is the first
        operations.push_back(moveTo(std::max(parameters[0], 1), std::max(parameters[1], 1)));
        break;
    case 'm':
        // ESC[m with no parameters counts as a single 0, a reset.
        attributes = selectAttributes(attributes, resetAttributes, parameters, used > 0 ? used : 1);
        operations.push_back(setTo(attributes));
        break;
    case 'J':
        // Only ED 2 clears; ESC[J and ESC[1J add nothing.
        if (parameters[0] == edWholeScreen) operations.push_back(clear());
        break;
    default: break;
    }
    // Any final byte, known or not, is taken, and the text goes on after it.
    return at + 1;
}

} // namespace

std::vector<ConsoleOperation> consoleOperations(std::string_view text, std::uint16_t attributes,
                                                std::uint16_t resetAttributes) {
    std::vector<ConsoleOperation> operations;
    std::size_t at = 0;
    while (at < text.size()) {
        // find gives npos when no escape is left; min turns that into the end, so the rest becomes
        // a last write.
        const std::size_t escape = std::min(text.find(static_cast<char>(escapeByte), at), text.size());
        // Writes are views into text, so the operations hold only while text's storage lives.
        if (escape > at) operations.push_back(write(text.substr(at, escape - at)));
        if (escape == text.size()) break;
        at = takeSequence(text, escape, attributes, resetAttributes, operations);
    }
    return operations;
}
