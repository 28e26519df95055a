// The key loop: reads one key at a time and acts on it at once, moving the cursor,
// turning pages, entering values and saving.
#pragma once

#include "console/terminal/terminal.h"
#include "editor/cursorModel.h"
#include "editor/files/fileBuffer.h"

#include <cstdint>
#include <string_view>

struct LoopEnd {
    int status;               // 0 after Esc, 1 after a failed save or the end of key input
    std::string_view message; // a failed save's, to be written where the cursor stands
    Failure failure = {};     // and why it failed
};

// Runs until Esc, a failed save, or the terminal going away or a signal ending key input.
// The page of start must be on screen with start's cell highlighted. Value entry changes
// the file's bytes; a successful save marks them as saved.
LoopEnd keyLoop(Terminal& terminal, EditedFile& file, std::int32_t pages, const CursorModel& start);

// Where the cursor stands on the byte at offset: its page, and its cell there.
CursorModel cursorAt(std::int32_t offset);

// The number of pages that fileSize bytes fill, a partial page counting as one.
std::int32_t pageCount(std::int32_t fileSize);

// 1 when offset lies at or beyond size, outside the data; 0 when it is a byte of it.
int checkMove(std::int32_t offset, std::int32_t size);

// What a key does in the key loop.
enum class KeyAction { none, quit, stepUp, stepLeft, stepRight, stepDown, nextPage, previousPage, enterValue, save };

// The key table: what key does, none for every key the table does not name.
KeyAction keyAction(Key key);
