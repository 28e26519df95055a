// hexpage: shows one file as pages of 128 bytes in hexadecimal and replaces bytes in place.
//
//   hexpage [-s OFFSET] FILE
//
// Exit status: 0 after Esc; 1 when the file cannot be loaded or saved, or there is no
// terminal, or it is too small for the screen; 2 when no file is named, or the command
// line asks for an offset that is none or that the file does not reach.

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "editor/arguments.h"
#include "editor/commandLine.h"
#include "editor/cursorModel.h"
#include "editor/diagnostic.h"
#include "editor/files/fileBuffer.h"
#include "editor/files/fileSystem.h"
#include "editor/files/rescue.h"
#include "editor/keyLoop.h"
#include "editor/localeCharset.h"
#include "editor/nameQuoting.h"
#include "editor/screen.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* noArgumentMessage = "No input file specified\n";
// Where a person who typed a command line hexpage cannot follow finds how it goes; beside
// the fixed message when no file is named, which scripts may compare.
constexpr const char* usageHint = "Try 'hexpage --help'.\n";
constexpr const char* noTerminalMessage = "hexpage needs a terminal to read keys from\n";
constexpr const char* noOutputTerminalMessage = "hexpage needs a terminal on standard output\n";

bool endsLine(std::string_view text) { return !text.empty() && text.back() == '\n'; }

int fail(std::string_view message, int status) {
    sendToTerminal(message);
    return status;
}

// After the fixed message, which scripts may compare, the file and the system's reason on
// standard error; on a line of its own where both show on one screen.
void tellWhy(std::string_view path, const Failure& failure, bool outputEndedLine) {
    terminalWriteError(
        diagnosticLine(path, describe(failure), !outputEndedLine && standardErrorSharesOutput(), localeCharset()));
}

// A command line hexpage cannot follow: what is wrong with it, and where the usage is.
int refuseCommandLine(std::string_view what) {
    terminalWriteError(std::string(programName) + ": " + std::string(what) + "\n" + usageHint);
    return 2;
}

// An offset the file does not reach is refused before the screen is touched.
int refuseOffset(std::string_view path, std::string_view offset, std::int32_t fileSize) {
    const std::string reason = "No byte at offset " + std::string(offset) + ": it holds " + std::to_string(fileSize) +
                               (fileSize == 1 ? " byte" : " bytes");
    terminalWriteError(diagnosticLine(path, reason, false, localeCharset()));
    return 2;
}

// The frame, the start's page, and the page count where it has always stood, behind the
// page's first cell: with no positioning of its own it lands where the first highlight
// left the cursor, and stands there until that part of the page is drawn again. A start at
// another cell then moves the highlight there, as arrows from the first cell would.
void drawFirstScreen(Terminal& terminal, const EditedFile& file, const CursorModel& start, std::int32_t pages) {
    ScreenModel& screen = terminal.screen;
    drawScreen(terminal, file, cursorAt(start.page * bytesPerPage));
    writeText(screen, "pt: ");
    printNumber(screen, pages);
    writeText(screen, "\n");
    if (start.row != 0 || start.column != 0) {
        setCursor(screen, {0, 0}, start.page, start.row, start.column, file.fileBuffer.get(), file.fileSize);
    }
}

// The terminal cannot show the screen: it gets its modes back before the message that
// says why, so that the message reads as any other line.
int refuseTerminal(Terminal& terminal, std::string_view message) {
    terminalRestore(terminal);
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
void rescueEdits(ScreenModel& screen, const EditedFile& file, std::string_view message) {
    const char* home = homeDirectory();
    const RescueResult rescue = keepEdits(file, {home != nullptr ? home : "", temporaryDirectory()});
    if (!endsLine(message)) writeText(screen, "\n");
    const std::string place = quotedName(rescue.path, Quoting::whenNeeded, localeCharset());
    if (rescue.kept) {
        writeText(screen, "Edits kept in " + place + "\n");
        if (!rescue.notBeside.empty()) writeText(screen, "Not beside the file: " + rescue.notBeside + "\n");
    } else {
        writeText(screen, "Edits not kept: " + place + ": " + rescue.reason + "\n");
    }
}

// Everything from the program's arguments to the last message, and how the program ends.
Ending run(const std::vector<std::string>& arguments) {
    if (const std::optional<int> status = answerCommandLineRequest(arguments)) return {*status};
    const FileArguments named = fileArguments(arguments, arguments.size() > 1 && nameTaken(arguments[1].c_str()));
    if (named.offsetMissing) return {refuseCommandLine(arguments[1] + " needs an offset")};
    std::optional<SeekOffset> seek;
    if (named.offset) {
        seek = parseOffset(*named.offset);
        if (!seek) {
            return {refuseCommandLine(quotedName(*named.offset, Quoting::always, localeCharset()) +
                                      " is not an offset: decimal without leading zeros, or hexadecimal after 0x")};
        }
    }
    if (named.pathIndex >= arguments.size()) {
        fail(noArgumentMessage, 2);
        terminalWriteError(usageHint);
        return {2};
    }
    const std::string& path = arguments[named.pathIndex];

    EditedFile file;
    if (const LoadReport loaded = loadFile(path.c_str(), file); loaded.result != LoadResult::loaded) {
        const std::string_view message = resultMessage(loaded.result);
        fail(message, 1);
        tellWhy(path, loaded.failure, endsLine(message));
        return {1};
    }
    CursorModel start;
    if (seek) {
        const std::optional<std::int32_t> target = seekTarget(*seek, file.fileSize);
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): seek is set only from named.offset, above
        if (!target) return {refuseOffset(file.path, *named.offset, file.fileSize)};
        start = cursorAt(*target);
    }
    Terminal terminal;
    if (!terminalOpen(terminal)) return {fail(noTerminalMessage, 1)};
    // Drawn into a file, the screen would be invisible while s still saved. The file may
    // be read only later, so the terminal is told as well.
    if (!outputIsTerminal()) {
        if (!standardErrorSharesOutput()) terminalWriteError(noOutputTerminalMessage);
        return {refuseTerminal(terminal, noOutputTerminalMessage)};
    }
    // Rows would wrap and the prompt land in the grid.
    if (const TerminalSize size = terminalSize(); !screenFits(size.columns, size.lines)) {
        return {refuseTerminal(terminal, sizeNeededMessage() + "\n")};
    }

    const std::int32_t pages = pageCount(file.fileSize);
    drawFirstScreen(terminal, file, start, pages);

    const LoopEnd end = keyLoop(terminal, file, pages, start);
    ScreenModel& screen = terminal.screen;
    writeText(screen, end.message);
    // The modes come back before the edits are kept, which may take seconds: a kill
    // meanwhile leaves a usable terminal.
    terminalRestore(terminal);
    bool outputEndedLine = endsLine(end.message);
    // Esc is the one end the user chose knowing the edits were not saved: they go with it.
    const bool rescued = end.status != 0 && file.unsavedEdits;
    if (rescued) {
        rescueEdits(screen, file, end.message);
        outputEndedLine = true;
    }
    terminalFlush(terminal);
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
