// The output not yet sent, for tests that check what was drawn or written. The program
// itself only ever sends it.
#pragma once

#include <string_view>

// What is pending and not yet sent.
std::string_view pendingOutput();

// Drops what is pending, so that a test starts from nothing.
void discardOutput();
