// What a failed Windows file call means to hexpage: the error number it is reported by, as
// the C runtime would give it, or one of hexpage's own where Windows knows more than the
// runtime's numbers can say (a file another program holds open, a region it has locked,
// the read-only attribute, a device name). Pure and free of the system's headers, so that
// it is tested on any system; only the Windows file layer uses it.
#pragma once

#include <cstdint>

// What GetFileAttributesW gives for a path it cannot look at.
inline constexpr std::uint32_t unknownAttributes = 0xffffffff;

// What the failed call, and a look at the path afterwards, told.
struct WindowsFailure {
    std::uint32_t error = 0;                      // GetLastError's code
    std::uint32_t attributes = unknownAttributes; // the path's attribute bits
    bool writing = false;                         // the call opened or wrote for writing
};

// The error number for the failure: errno's, or fileInUse, fileLocked, fileReadOnly
// (fileSystem.h).
int errorNumberOf(const WindowsFailure& failure);
