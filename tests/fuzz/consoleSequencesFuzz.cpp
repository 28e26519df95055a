// Any text, with any attributes in force: every text written is a stretch of the input,
// never empty and holding no ESC, in the input's order; together they are every byte
// outside the control sequences and no byte of one; each cursor position and colour
// change stands for a whole sequence, none for one cut off at the end; a position stays
// within the lines and columns a console can have; and a colour change starts from the
// attributes in force, keeping the console's own bits until a reset clears them.
//
// The first two bytes of an input are the attributes in force, low byte first; the rest
// is the text.

#include "console/terminal/consoleSequences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr char escape = 0x1b;
constexpr char introducer = '[';
constexpr char firstFinal = 0x40;
constexpr char lastFinal = 0x7e;
constexpr int largestPosition = 9999;
constexpr std::uint16_t consoleOwnBits = 0xff00;
// What a reset gives: the console's own colours, none of its own bits.
constexpr std::uint16_t resetWord = 0x07;

void check(bool condition) {
    if (!condition) std::abort();
}

// What the text holds, read plainly: the bytes outside the sequences, and how many whole
// sequences of each kind. A sequence is ESC [ up to the first byte from @ to ~; an ESC
// not followed by [ is dropped alone.
struct Reading {
    std::string text;
    int positions = 0, colours = 0, erases = 0;
};

Reading read(std::string_view input) {
    Reading reading;
    for (std::size_t at = 0; at < input.size();) {
        if (input[at] != escape) {
            reading.text += input[at++];
            continue;
        }
        if (at + 1 == input.size() || input[at + 1] != introducer) {
            ++at;
            continue;
        }
        std::size_t final = at + 2;
        while (final < input.size() && (input[final] < firstFinal || input[final] > lastFinal)) ++final;
        if (final == input.size()) break;
        reading.positions += input[final] == 'H' ? 1 : 0;
        reading.colours += input[final] == 'm' ? 1 : 0;
        reading.erases += input[final] == 'J' ? 1 : 0;
        at = final + 1;
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto initial = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const Reading expected = read(input);

    std::string written;
    const char* endOfLastText = input.data();
    std::uint16_t inForce = initial;
    int positions = 0, colours = 0, erases = 0;
    for (const ConsoleOperation& operation : consoleOperations(input, initial, resetWord)) {
        switch (operation.action) {
        case ConsoleAction::writeText:
            check(!operation.text.empty());
            check(operation.text.data() >= endOfLastText);
            check(operation.text.data() + operation.text.size() <= input.data() + input.size());
            check(operation.text.find(escape) == std::string_view::npos);
            endOfLastText = operation.text.data() + operation.text.size();
            written += operation.text;
            break;
        case ConsoleAction::moveCursor:
            check(operation.line >= 1 && operation.line <= largestPosition);
            check(operation.column >= 1 && operation.column <= largestPosition);
            ++positions;
            break;
        case ConsoleAction::setAttributes: {
            const std::uint16_t own = operation.attributes & consoleOwnBits;
            check(own == (inForce & consoleOwnBits) || own == 0);
            inForce = operation.attributes;
            ++colours;
            break;
        }
        case ConsoleAction::clearWindow: ++erases; break;
        }
    }
    check(written == expected.text);
    check(positions == expected.positions && colours == expected.colours && erases <= expected.erases);
    return 0;
}
