#include "console/terminal/outputTesting.h"
#include "console/terminal/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Around the length where a fixed buffer would end, and far past it: every byte arrives,
// the line end included.
TEST(TerminalPrintf, WritesTheWholeTextWhateverItsLength) {
    for (const std::size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 4096u, 70000u}) {
        const std::string name(length, 'n');
        discardOutput();
        terminalPrintf("Edits kept in %s\n", name.c_str());
        EXPECT_EQ(std::string(pendingOutput()), "Edits kept in " + name + "\n") << length;
    }
    discardOutput();
}

} // namespace
