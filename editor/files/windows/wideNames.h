// Names as Windows keeps them, in UTF-16, and as the rest of hexpage handles them, in
// UTF-8. Windows takes any sequence of 16-bit units as a name, lone surrogates included,
// so these follow the generalised form of UTF-8 that encodes a lone surrogate as the three
// bytes its value would take: every name Windows gives comes back to it unit for unit.
// Pure, so that they are tested on every system; only the Windows file layer uses them.
#pragma once

#include <string>
#include <string_view>

// Each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

// Windows refuses a path of this many units or more unless it is written in the form that
// skips its translation of paths (\\?\ before it).
inline constexpr std::size_t shortPathLimit = 260;

// fullPath, as the system's full-path query makes it, in the form that reaches files past
// shortPathLimit: \\?\C:\... for a drive, \\?\UNC\server\share\... for a share. Shorter
// paths, device paths (\\.\) and those already in that form are left as they are, so
// that a short path keeps every rule it has always been read by.
std::u16string longPathForm(std::u16string_view fullPath);

// Windows reads a path whose last name is a device's (CON, AUX, NUL, COM1, LPT1, ...,
// whatever extension follows) as that device, in any folder; its full-path query then
// gives the device's own path, \\.\CON. True when givenPath, whose full path that query
// made fullPath, names a device that way; not when it is written as a device path itself.
bool namesDevice(std::u16string_view givenPath, std::u16string_view fullPath);
