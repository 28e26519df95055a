// Any text: the value conversion agrees with the C library's base-16 conversion, cut to
// the signed 32-bit range, however the text comes in pieces; once the conversion says it
// has settled, nothing after changes the value; and the byte stored is the low 8 bits of
// that value. The text is cut in two where its last byte's value says, counted from its
// start and taken modulo its length and one.

#include "editor/valueEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

std::int32_t reference(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 16);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string token = text.substr(0, text.find('\0'));
    const std::size_t cut = size == 0 ? 0 : data[size - 1] % (size + 1);

    HexConversion whole;
    convertHex(whole, text);
    const std::int32_t value = hexValue(whole);
    check(value == reference(token));

    HexConversion pieces;
    convertHex(pieces, std::string_view(text).substr(0, cut));
    const bool settled = hexValueSettled(pieces);
    const std::int32_t before = hexValue(pieces);
    convertHex(pieces, std::string_view(text).substr(cut));
    check(hexValue(pieces) == value);
    check(!settled || before == value);

    std::uint8_t bytes[3] = {0x11, 0x22, 0x33};
    setValue(value, bytes, 1);
    check(bytes[0] == 0x11 && bytes[2] == 0x33);
    check(bytes[1] == static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xff));
    return 0;
}
