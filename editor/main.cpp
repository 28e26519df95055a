// hexpage: shows one file as pages of 128 bytes in hexadecimal and replaces bytes in place.
//
//   hexpage FILE
//
// Exit status: 0 after Esc; 1 when the file cannot be loaded or saved, or there is no
// terminal, or it is too small for the screen; 2 when no file is named.

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "editor/arguments.h"
#include "editor/commandLine.h"
#include "editor/diagnostic.h"
#include "editor/files/fileBuffer.h"
#include "editor/files/fileSystem.h"
#include "editor/files/rescue.h"
#include "editor/keyLoop.h"
#include "editor/nameQuoting.h"
#include "editor/screen.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* noArgumentMessage = "No input file specified\n";
constexpr const char* noTerminalMessage = "hexpage needs a terminal to read keys from\n";
constexpr const char* noOutputTerminalMessage = "hexpage needs a terminal on standard output\n";

bool endsLine(std::string_view text) { return !text.empty() && text.back() == '\n'; }

int fail(std::string_view message, int status) {
    terminalWrite(message);
    terminalFlush();
    return status;
}

// After the fixed message, which scripts may compare, the file and the system's reason on
// standard error; on a line of its own where both show on one screen.
void tellWhy(const char* path, const Failure& failure, bool outputEndedLine) {
    writeDiagnostic(diagnosticLine(path, describe(failure), !outputEndedLine && standardErrorSharesOutput()));
}

// The terminal cannot show the screen: it gets its modes back before the message that
// says why, so that the message reads as any other line.
int refuseTerminal(std::string_view message) {
    terminalRestore();
    return fail(message, 1);
}

// How the program ends: its status, and whether it wrote something for the user to read
// on its way out.
struct Ending {
    int status = 0;
    bool messageWritten = true;
};

// The edits would be lost with the process: they go to a rescue file, and the line after
// whatever stands on the input line says where, or why they could not be kept.
void rescueEdits(const EditedFile& file, std::string_view message) {
    const char* home = homeDirectory();
    const RescueResult rescue = keepEdits(file, {home != nullptr ? home : "", temporaryDirectory()});
    if (!endsLine(message)) terminalWrite("\n");
    if (rescue.kept) {
        terminalWrite("Edits kept in " + quotedName(rescue.path, Quoting::whenNeeded) + "\n");
    } else {
        terminalWrite("Edits not kept: " + rescue.reason + "\n");
    }
}

// Everything from the command line to the last message; arguments: the program's, held by
// the caller to the end, since the file is saved, and named, by its path.
Ending run(const std::vector<std::string>& arguments) {
    if (const std::optional<int> status = answerCommandLineRequest(arguments)) return {*status};
    if (arguments.size() <= 1) return {fail(noArgumentMessage, 2)};
    const char* path = arguments[1].c_str();

    EditedFile file;
    if (const LoadReport loaded = loadFile(path, file); loaded.result != LoadResult::loaded) {
        const std::string_view message = resultMessage(loaded.result);
        fail(message, 1);
        tellWhy(path, loaded.failure, endsLine(message));
        return {1};
    }
    if (!terminalOpen()) return {fail(noTerminalMessage, 1)};
    // Drawn into a file, the screen would be invisible while s still saved. The file may
    // be read only later, so the terminal is told as well.
    if (!outputIsTerminal()) {
        if (!standardErrorSharesOutput()) writeDiagnostic(noOutputTerminalMessage);
        return {refuseTerminal(noOutputTerminalMessage)};
    }
    // Rows would wrap and the prompt land in the grid.
    if (const TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines)) {
        return {refuseTerminal(sizeNeededMessage() + "\n")};
    }

    screenInit();
    printPage(0, file.fileBuffer.get(), file.fileSize);
    setCursor(0, 0, 0, file.fileBuffer.get(), file.fileSize);
    const std::int32_t pages = pageCount(file.fileSize);
    // With no positioning of its own it lands where the first highlight left the cursor,
    // right behind the first cell, and stands there until that part of the page is drawn
    // again.
    terminalPrintf("pt: %d\n", pages);

    const LoopEnd end = keyLoop(file, pages);
    terminalWrite(end.message);
    // The modes come back before the edits are kept, which may take seconds: a kill
    // meanwhile leaves a usable terminal.
    terminalRestore();
    bool outputEndedLine = endsLine(end.message);
    // Esc is the one end the user chose knowing the edits were not saved: they go with it.
    const bool rescued = end.status != 0 && file.unsavedEdits;
    if (rescued) {
        rescueEdits(file, end.message);
        outputEndedLine = true;
    }
    terminalFlush();
    if (!end.message.empty()) tellWhy(file.path, end.failure, outputEndedLine);
    return {end.status, rescued || !end.message.empty()};
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = programArguments(argc, argv);
    const Ending ending = run(arguments);
    if (ending.messageWritten) waitBeforeWindowCloses();
    if (const int signal = endingSignal()) endBySignal(signal);
    return ending.status;
}
