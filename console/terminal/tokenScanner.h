// The token read's scanning, the same on every system: white space skipped, one token
// taken, the rest of a longer token dropped. Each terminal backend supplies the bytes
// (readStandardInput, in backend.h).
#pragma once

#include <cstddef>

// Skips white space, line ends included, then takes the token up to the next white space
// into text (capacity bytes, zero-terminated), dropping what does not fit. What follows
// the token stays buffered for the next call. False when input ended before a token.
bool scanToken(char* text, std::size_t capacity);
