/*
 * Converts names between UTF-8 and UTF-16 and reshapes full Windows paths. utf16FromUtf8 takes one
 * character at a time from decodeUtf8 and appends it as one unit or a surrogate pair.
 * utf8FromUtf16 joins a high surrogate with the low one after it into one code point and passes
 * any other unit, a lone surrogate included, to appendUtf8 unchanged. longPathForm and namesDevice
 * only compare prefixes of the full path.
 */
#include "editor/files/windows/wideNames.h"

#include "console/terminal/utf8.h"

namespace {

constexpr char32_t replacementCharacter = 0xfffd;
constexpr char32_t firstSurrogate = 0xd800, firstLowSurrogate = 0xdc00, lastSurrogate = 0xdfff;
constexpr char32_t firstSupplementary = 0x10000, lastCodePoint = 0x10ffff;

bool isHighSurrogate(char16_t unit) { return unit >= firstSurrogate && unit < firstLowSurrogate; }
bool isLowSurrogate(char16_t unit) { return unit >= firstLowSurrogate && unit <= lastSurrogate; }

void appendUtf16(std::u16string& out, char32_t point) {
    if (point < firstSupplementary) {
        out += static_cast<char16_t>(point);
        return;
    }
    // For U+1F600: 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the
    // low unit is 0xDC00 + 0x200 = 0xDE00.
    point -= firstSupplementary;
    out += static_cast<char16_t>(firstSurrogate + (point >> 10));
    out += static_cast<char16_t>(firstLowSurrogate + (point & 0x3ff));
}

struct Decoded {
    char32_t point;
    std::size_t length; // bytes taken; 1 for a byte that starts nothing
};

// One character from the start of text. The shortest form only, and nothing past
// U+10FFFF, so that no two byte sequences name one name.
Decoded decodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t point = 0, least = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and a lead above 0xF4 could
    // only give values past U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, point = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, point = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, point = lead & 0x07, least = firstSupplementary;
    } else {
        return {replacementCharacter, 1};
    }
    // A sequence cut short by the end of text takes only its lead; each byte after it is then
    // decoded on its own.
    if (text.size() < length) return {replacementCharacter, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        // Only the lead is consumed here, so the offending byte is read again as a lead.
        if ((next & 0xc0) != 0x80) return {replacementCharacter, 1};
        point = (point << 6) | (next & 0x3f);
    }
    // least rejects overlong forms (E0 80 80 gives 0, below 0x800), but surrogate values pass: ED
    // A0 80 gives 0xD800, so a lone surrogate's three bytes decode back to that unit.
    if (point < least || point > lastCodePoint) return {replacementCharacter, 1};
    return {point, length};
}

bool startsWith(std::u16string_view text, std::u16string_view start) { return text.substr(0, start.size()) == start; }

bool isLetter(char16_t unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'); }

} // namespace

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Each byte yields at most one unit, so this is enough room for any text.
    out.reserve(text.size());
    while (!text.empty()) {
        const Decoded decoded = decodeUtf8(text);
        appendUtf16(out, decoded.point);
        text.remove_prefix(decoded.length);
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t high = unit - firstSurrogate, low = text[i + 1] - firstLowSurrogate;
            appendUtf8(out, firstSupplementary + ((high << 10) | low));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string longPathForm(std::u16string_view fullPath) {
    if (fullPath.size() < shortPathLimit || startsWith(fullPath, u"\\\\?\\") || startsWith(fullPath, u"\\\\.\\")) {
        return std::u16string(fullPath);
    }
    // \\server\share\x becomes \\?\UNC\server\share\x: the two leading backslashes are dropped.
    if (startsWith(fullPath, u"\\\\")) return u"\\\\?\\UNC\\" + std::u16string(fullPath.substr(2));
    if (fullPath.size() >= 3 && isLetter(fullPath[0]) && fullPath[1] == u':' && fullPath[2] == u'\\') {
        return u"\\\\?\\" + std::u16string(fullPath);
    }
    return std::u16string(fullPath);
}

bool namesDevice(std::u16string_view givenPath, std::u16string_view fullPath) {
    return startsWith(fullPath, u"\\\\.\\") && !startsWith(givenPath, u"\\\\.\\") && !startsWith(givenPath, u"\\\\?\\");
}
