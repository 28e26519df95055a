// hexpage: shows one file as pages of 128 bytes in hexadecimal and replaces bytes in place.
//
//   hexpage FILE
//
// Exit status: 0 after Esc; 1 when the file cannot be loaded or saved, or there is no
// terminal, or it is too small for the screen; 2 when no file is named.

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "editor/commandLine.h"
#include "editor/fileBuffer.h"
#include "editor/keyLoop.h"

#include <string_view>

namespace {

constexpr const char* noArgumentMessage = "No input file specified\n";
constexpr const char* noTerminalMessage = "hexpage needs a terminal to read keys from\n";

int fail(std::string_view message, int status) {
    terminalWrite(message);
    terminalFlush();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = answerCommandLineRequest(argc, argv)) return *status;
    if (argc <= 1) return fail(noArgumentMessage, 2);

    EditedFile file;
    if (const LoadResult loaded = loadFile(argv[1], file); loaded != LoadResult::loaded) {
        return fail(resultMessage(loaded), 1);
    }
    if (!terminalOpen()) {
        releaseFile(file);
        return fail(noTerminalMessage, 1);
    }
    if (const TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines)) {
        terminalRestore();
        releaseFile(file);
        terminalPrintf("hexpage needs a terminal of at least %d columns and %d lines\n", screenColumns, screenLines);
        terminalFlush();
        return 1;
    }

    screenInit();
    printPage(0, file.fileBuffer, file.fileSize);
    setCursor(0, 0, 0, file.fileBuffer, file.fileSize);
    const std::int32_t pages = pageCount(file.fileSize);
    // With no positioning of its own it lands where the first highlight left the cursor,
    // right behind the first cell, and stands there until that part of the page is drawn
    // again.
    terminalPrintf("pt: %d\n", pages);

    const int status = keyLoop(file, pages);
    terminalRestore();
    releaseFile(file);
    if (const int signal = endingSignal()) endBySignal(signal);
    return status;
}
