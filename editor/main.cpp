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
#include "editor/fileSystem.h"
#include "editor/keyLoop.h"
#include "editor/rescue.h"
#include "editor/screen.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* noArgumentMessage = "No input file specified\n";
constexpr const char* noTerminalMessage = "hexpage needs a terminal to read keys from\n";
constexpr const char* noOutputTerminalMessage = "hexpage needs a terminal on standard output\n";

int fail(std::string_view message, int status) {
    terminalWrite(message);
    terminalFlush();
    return status;
}

// The terminal cannot show the screen: it gets its modes back before the word why.
int refuseTerminal(EditedFile& file, std::string_view message) {
    terminalRestore();
    releaseFile(file);
    return fail(message, 1);
}

// The edits would be lost with the process: they go to a rescue file, and the line after
// whatever stands on the input line says where, or why they could not be kept.
void rescueEdits(const EditedFile& file, std::string_view message) {
    if (message.empty() || message.back() != '\n') terminalWrite("\n");
    const RescueResult rescue = keepEdits(file, temporaryDirectory());
    if (rescue.kept) {
        terminalPrintf("Edits kept in %s\n", rescue.path.c_str());
    } else {
        terminalPrintf("Edits not kept: %s\n", rescue.reason.c_str());
    }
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
    // Drawn into a file, the screen would be invisible while s still saved.
    if (!outputIsTerminal()) return refuseTerminal(file, noOutputTerminalMessage);
    // Rows would wrap and the prompt land in the grid.
    if (const TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines)) {
        return refuseTerminal(file, sizeNeededMessage() + "\n");
    }

    screenInit();
    printPage(0, file.fileBuffer, file.fileSize);
    setCursor(0, 0, 0, file.fileBuffer, file.fileSize);
    const std::int32_t pages = pageCount(file.fileSize);
    // With no positioning of its own it lands where the first highlight left the cursor,
    // right behind the first cell, and stands there until that part of the page is drawn
    // again.
    terminalPrintf("pt: %d\n", pages);

    const LoopEnd end = keyLoop(file, pages);
    terminalWrite(end.message);
    // Esc is the user's say that the edits may go.
    if (end.status != 0 && file.unsavedEdits) rescueEdits(file, end.message);
    terminalRestore();
    releaseFile(file);
    if (const int signal = endingSignal()) endBySignal(signal);
    return end.status;
}
