#include "editor/nameQuoting.h"

#include <algorithm>

namespace {

constexpr unsigned char firstPrintable = 0x20, lastPrintable = 0x7e;

bool printable(unsigned char byte) { return byte >= firstPrintable && byte <= lastPrintable; }

// Characters a shell never takes for anything but themselves; # and ~ only after the start.
bool plain(unsigned char byte, bool first) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
    if (std::string_view("%+,-./:@_]").find(static_cast<char>(byte)) != std::string_view::npos) return true;
    return !first && (byte == '#' || byte == '~');
}

// Inside double quotes these would still be taken by the shell.
bool specialInDoubleQuotes(char c) { return std::string_view("\"$`\\!").find(c) != std::string_view::npos; }

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr struct {
        unsigned char byte;
        char letter;
    } letters[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}};
    out += '\\';
    for (const auto& entry : letters) {
        if (entry.byte == byte) {
            out += entry.letter;
            return;
        }
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::string quotedName(std::string_view name, Quoting quoting) {
    bool quotesNeeded = quoting == Quoting::always || name.empty();
    bool escapesNeeded = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (!printable(byte)) escapesNeeded = true;
        if (!plain(byte, i == 0)) quotesNeeded = true;
    }
    if (!quotesNeeded) return std::string(name);

    // A single quote reads best inside double quotes, where nothing else needs care.
    if (!escapesNeeded && name.find('\'') != std::string_view::npos &&
        std::none_of(name.begin(), name.end(), specialInDoubleQuotes)) {
        return '"' + std::string(name) + '"';
    }

    // Runs of printable characters in '...', a single quote as \', runs of the rest in $'...'.
    enum class Run { none, quoted, escaped } run = Run::none;
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const Run wanted = c == '\'' ? Run::none : printable(byte) ? Run::quoted : Run::escaped;
        if (run != wanted && run != Run::none) out += '\'';
        if (run != wanted && wanted == Run::quoted) out += '\'';
        if (run != wanted && wanted == Run::escaped) out += "$'";
        run = wanted;
        if (wanted == Run::none) {
            out += "\\'";
        } else if (wanted == Run::quoted) {
            out += c;
        } else {
            appendEscape(out, byte);
        }
    }
    if (run != Run::none) out += '\'';
    return out.empty() ? "''" : out;
}
