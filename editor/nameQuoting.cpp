#include "editor/nameQuoting.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr unsigned char firstPrintable = 0x20, lastPrintable = 0x7e, firstBeyondAscii = 0x80;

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

// A well-formed UTF-8 sequence at the start of text, as Unicode's table of well-formed
// byte sequences has them: no overlong form, no surrogate, nothing past U+10FFFF.
struct Decoded {
    std::size_t length; // 0: text starts with no well-formed sequence
    char32_t codePoint;
};

Decoded decodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80, high = 0xbf; // the second byte's range, narrower after some leads
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fU;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07U;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    if (length == 0 || text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < low || byte > high) return {0, 0};
        low = 0x80;
        high = 0xbf;
        codePoint = (codePoint << 6) | (byte & 0x3fU);
    }
    return {length, codePoint};
}

// Characters past ASCII that are never shown as themselves: the C1 controls, the format
// controls (general category Cf), the line and paragraph separators, and the other
// default-ignorable code points (variation selectors, Hangul fillers, tags), which a
// terminal shows as nothing; and the noncharacters U+FDD0 to U+FDEF (those ending in FFFE
// or FFFF are found apart).
constexpr struct {
    char32_t first, last;
} hiddenCharacters[] = {
    {0x0080, 0x009f},   {0x00ad, 0x00ad},   {0x034f, 0x034f},   {0x0600, 0x0605},   {0x061c, 0x061c},
    {0x06dd, 0x06dd},   {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x115f, 0x1160},
    {0x17b4, 0x17b5},   {0x180b, 0x180f},   {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x206f},
    {0x3164, 0x3164},   {0xfdd0, 0xfdef},   {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0},
    {0xfff0, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3},
    {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
};

bool hidden(char32_t codePoint) {
    if ((codePoint & 0xfffeU) == 0xfffeU) return true;
    const auto* range = std::lower_bound(std::begin(hiddenCharacters), std::end(hiddenCharacters), codePoint,
                                         [](const auto& entry, char32_t value) { return entry.last < value; });
    return range != std::end(hiddenCharacters) && range->first <= codePoint;
}

// Characters cmd takes for nothing but themselves in a path; any other calls for quotes.
bool plainForCmd(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
    return std::string_view("\\/:.-_@#$").find(static_cast<char>(byte)) != std::string_view::npos;
}

// A lone surrogate as Windows names may hold one, in the three bytes of its value (see
// wideNames): no character, but one unit of the name.
constexpr unsigned char surrogateLead = 0xed, firstSurrogateSecond = 0xa0;

char32_t surrogateAt(std::string_view text) {
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != surrogateLead) return 0;
    const auto second = static_cast<unsigned char>(text[1]), third = static_cast<unsigned char>(text[2]);
    if (second < firstSurrogateSecond || second > 0xbf || (third & 0xc0U) != 0x80) return 0;
    return 0xd000U | ((second & 0x3fU) << 6) | (third & 0x3fU);
}

// value in upper-case hexadecimal, at least digits long.
void appendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string text;
    for (; value != 0 || digits > 0; value >>= 4, --digits) text.insert(text.begin(), hexDigits[value & 0xfU]);
    out += text;
}

// The Windows form of a name (see nameQuoting.h). Where there is no character to number, a
// byte that is none, it is <x and the byte's two hexadecimal digits>: no name that came
// from Windows holds one.
std::string windowsQuotedName(std::string_view name, Quoting quoting) {
    bool quotesNeeded = quoting == Quoting::always || name.empty();
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::string_view rest = name.substr(i);
        if (const char32_t surrogate = surrogateAt(rest)) {
            out += "<U+";
            appendHex(out, surrogate, 4);
            out += '>';
            quotesNeeded = true;
            i += 3;
            continue;
        }
        const NameCharacter character = firstNameCharacter(rest, NameCharset::utf8);
        const std::string_view bytes = rest.substr(0, character.length);
        i += character.length;
        // Inside the quotes a quote would end them, and < and > would read as an escape.
        const bool escaped = !character.shown || bytes == "\"" || bytes == "<" || bytes == ">";
        if (!escaped) {
            out += bytes;
            if (bytes.size() == 1 && !plainForCmd(static_cast<unsigned char>(bytes[0]))) quotesNeeded = true;
            continue;
        }
        quotesNeeded = true;
        const Decoded decoded = decodeUtf8(bytes);
        if (decoded.length == 0 && static_cast<unsigned char>(bytes[0]) >= firstBeyondAscii) {
            out += "<x";
            appendHex(out, static_cast<unsigned char>(bytes[0]), 2);
        } else {
            out += "<U+";
            appendHex(out, decoded.length == 0 ? static_cast<unsigned char>(bytes[0]) : decoded.codePoint, 4);
        }
        out += '>';
    }
    return quotesNeeded ? '"' + out + '"' : out;
}

} // namespace

NameCharacter firstNameCharacter(std::string_view name, NameCharset charset) {
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead < firstBeyondAscii || charset == NameCharset::ascii) return {1, printable(lead)};
    const Decoded decoded = decodeUtf8(name);
    if (decoded.length == 0) return {1, false};
    return {decoded.length, !hidden(decoded.codePoint)};
}

std::string quotedName(std::string_view name, Quoting quoting, NameCharset charset) {
    if (charset == NameCharset::windowsConsole) return windowsQuotedName(name, quoting);
    bool quotesNeeded = quoting == Quoting::always || name.empty();
    bool escapesNeeded = false;
    for (std::size_t i = 0; i < name.size();) {
        const NameCharacter character = firstNameCharacter(name.substr(i), charset);
        // A character of another script, shown, is as plain as a letter: the GNU tools
        // leave café.bin unquoted.
        const bool plainCharacter = character.length > 1 || plain(static_cast<unsigned char>(name[i]), i == 0);
        if (!character.shown) escapesNeeded = true;
        if (!character.shown || !plainCharacter) quotesNeeded = true;
        i += character.length;
    }
    if (!quotesNeeded) return std::string(name);

    // A single quote reads best inside double quotes, where nothing else needs care.
    if (!escapesNeeded && name.find('\'') != std::string_view::npos &&
        std::none_of(name.begin(), name.end(), specialInDoubleQuotes)) {
        return '"' + std::string(name) + '"';
    }

    // Runs of characters shown in '...', a single quote as \', runs of the rest in $'...'.
    enum class Run { none, quoted, escaped } run = Run::none;
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const NameCharacter character = firstNameCharacter(name.substr(i), charset);
        const std::string_view bytes = name.substr(i, character.length);
        i += character.length;
        const Run wanted = bytes == "'" ? Run::none : character.shown ? Run::quoted : Run::escaped;
        if (run != wanted && run != Run::none) out += '\'';
        if (run != wanted && wanted == Run::quoted) out += '\'';
        if (run != wanted && wanted == Run::escaped) out += "$'";
        run = wanted;
        if (wanted == Run::none) {
            out += "\\'";
        } else if (wanted == Run::quoted) {
            out += bytes;
        } else {
            for (const char c : bytes) appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    if (run != Run::none) out += '\'';
    return out.empty() ? "''" : out;
}
