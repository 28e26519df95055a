/*
 * Runs a console window driver under Wine as a child process and talks to it over two pipes. Each
 * request is one line in, and each answer comes back closed by a line holding a lone dot. Session
 * starts the driver in its constructor and tries once more if it ends without a word. endDriver
 * closes the driver's input, waits for it, kills its process group if it lingers, and resets every
 * field so a new start can follow. screen, send, resize, resizeWindow and waitExit all go through
 * request, and pending_ keeps any bytes read past one answer for the next call.
 */
#include "tests/endToEnd/consoleWindowSession.h"

#include "tests/endToEnd/terminalSession.h"
#include "tests/endToEnd/wineSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

// Handed to execve so that Wine and the driver see the test's own environment, DISPLAY among it.
extern char** environ;

namespace consoleWindow {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Wine's start in a window is slow on a busy machine; a request is quick once it runs.
constexpr auto driverStart = std::chrono::seconds(180);
constexpr auto driverRequest = std::chrono::seconds(30);
// How long endDriver waits for the driver to end by itself before it kills the whole process
// group.
constexpr auto driverEnd = std::chrono::seconds(30);
// The pause between polls, both while endDriver waits for the driver and between the screen reads
// of waitFor.
constexpr auto pollPause = milliseconds(50);

// Every failure here throws, and Session's constructor catches it to end the driver before passing
// it on.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The time left until the deadline, clamped at zero: poll reads a negative timeout as waiting
// forever, so a deadline already past must give 0.
milliseconds remaining(Clock::time_point deadline) {
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
}

// A letter's virtual-key code is its capital, so 'q' gives 0x51, the code of 'Q'. Digits and the
// space are their own codes, and '\r' is Return.
std::uint16_t virtualKeyOf(char16_t character) {
    if (character >= u'a' && character <= u'z') return static_cast<std::uint16_t>(character - u'a' + u'A');
    if ((character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9') || character == u' ') {
        return static_cast<std::uint16_t>(character);
    }
    if (character == u'\r') return vkReturn;
    return 0; // as a character pasted, or made by a way the keyboard does not name
}

// The UTF-8 characters of a line, one a cell.
std::vector<std::string> charactersOf(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80) ++next;
        characters.emplace_back(text.substr(at, next - at));
        at = next;
    }
    return characters;
}

// The answer has one header line with nine numbers, then a "T " line of text and an "A " line of
// attributes for each row, and a "process exited" line once the program has ended; any other line
// is skipped.
Screen parseScreen(const std::string& answer) {
    Screen screen;
    std::istringstream lines(answer);
    std::string line;
    while (std::getline(lines, line)) {
        int visible = 0;
        long long status = 0;
        if (std::sscanf(line.c_str(), "window %d %d %d %d buffer %d %d cursor %d %d %d", &screen.left, &screen.top,
                        &screen.right, &screen.bottom, &screen.bufferColumns, &screen.bufferLines, &screen.cursorX,
                        &screen.cursorY, &visible) == 9) {
            // Only a header in which all nine numbers were read sets the cursor's visibility;
            // otherwise the line falls through to the other forms.
            screen.cursorVisible = visible != 0;
        } else if (line.starts_with("T ")) {
            screen.cells.push_back(charactersOf(std::string_view(line).substr(2)));
        } else if (line.starts_with("A ")) {
            std::vector<std::uint16_t> attributes;
            // Four hexadecimal digits per cell, so "A 0007001F" gives 0x0007 and 0x001F, and
            // trailing characters short of four are dropped.
            for (std::size_t at = 2; at + 4 <= line.size(); at += 4) {
                attributes.push_back(static_cast<std::uint16_t>(std::stoul(line.substr(at, 4), nullptr, 16)));
            }
            screen.attributes.push_back(std::move(attributes));
        } else if (std::sscanf(line.c_str(), "process exited %lld", &status) == 1) {
            screen.exitStatus = status;
        }
    }
    return screen;
}

} // namespace

std::vector<KeyEvent> pressed(std::uint16_t virtualKey, char16_t character, std::uint32_t state,
                              std::uint16_t repeatCount) {
    // The press carries the repeat count and the release always carries 1.
    return {{true, virtualKey, character, state, repeatCount}, {false, virtualKey, character, state, 1}};
}

std::vector<KeyEvent> typed(std::u16string_view text) {
    std::vector<KeyEvent> events;
    for (const char16_t character : text) events = events + pressed(virtualKeyOf(character), character);
    return events;
}

std::vector<KeyEvent> operator+(std::vector<KeyEvent> first, const std::vector<KeyEvent>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Lines and columns count from 1. A line out of range gives "", and the text stops at the row's
// end; a column below 1 gives "" at once, because the loop condition fails on its first test.
std::string Screen::text(int line, int column, int length) const {
    std::string text;
    if (line < 1 || line > static_cast<int>(cells.size())) return text;
    const std::vector<std::string>& row = cells[static_cast<std::size_t>(line - 1)];
    for (int at = column; at < column + length && at >= 1 && at <= static_cast<int>(row.size()); ++at) {
        text += row[static_cast<std::size_t>(at - 1)];
    }
    return text;
}

std::string Screen::line(int line) const {
    std::string text = this->text(line, 1, columns());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// 0 for any line or column outside what the driver sent.
std::uint16_t Screen::attribute(int line, int column) const {
    if (line < 1 || line > static_cast<int>(attributes.size())) return 0;
    const std::vector<std::uint16_t>& row = attributes[static_cast<std::size_t>(line - 1)];
    return column >= 1 && column <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column - 1)] : 0;
}

// The buffer cursor made relative to the window: with left 0 and cursorX 5 it stands in column 6.
CursorPosition Screen::cursor() const { return {cursorY - top + 1, cursorX - left + 1}; }

std::string Screen::dump() const {
    std::ostringstream out;
    out << "window: columns " << left << " to " << right << ", lines " << top << " to " << bottom << " of a buffer "
        << bufferColumns << " by " << bufferLines << "; cursor at " << cursor() << "; ";
    if (exitStatus)
        out << "the program ended with " << *exitStatus << "\n";
    else
        out << "the program runs\n";
    for (int number = 1; number <= static_cast<int>(cells.size()); ++number) {
        // Line numbers below 10 get a leading space so that the bars line up.
        out << (number < 10 ? " " : "") << number << "|" << line(number) << "\n";
    }
    return out.str();
}

Session::Session(std::vector<std::string> commandLine, int columns, int lines) {
    // The driver goes first after Wine's launcher, then --window only when both sizes are given,
    // then the program's own command line.
    std::vector<std::string> arguments = {wineSession::wineLauncher(), driverProgram()};
    if (columns > 0 && lines > 0)
        arguments.insert(arguments.end(), {"--window", std::to_string(columns), std::to_string(lines)});
    arguments.insert(arguments.end(), commandLine.begin(), commandLine.end());
    // Now and then Wine itself ends at once, before the driver says a word: that is no
    // program's doing, and a second start is made. Whatever the driver says is its answer.
    try {
        // A constructor that throws runs no destructor, so the catch below must end the driver
        // itself; endDriver resets the fields so that the second start begins clean.
        if (startDriver(arguments)) return;
        endDriver();
        if (!startDriver(arguments)) {
            fail("the console window driver ended twice without a word; on standard error:\n" + errorLog_.bytes());
        }
    } catch (...) {
        endDriver();
        throw;
    }
}

// The arguments are taken by value so that the strings argv points into live until execve.
bool Session::startDriver(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // What Wine and the driver say on standard error, for a failure to show.
    const int errors = open(errorLog_.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    int toDriver[2], fromDriver[2];
    if (pipe2(toDriver, O_CLOEXEC) != 0 || pipe2(fromDriver, O_CLOEXEC) != 0)
        fail(std::string("pipe2: ") + std::strerror(errno));
    pid_ = fork();
    // dup2 clears close-on-exec on the new descriptor, so the program keeps only its standard
    // input, output and error; every pipe end is closed at execve.
    if (pid_ == 0) {
        // No terminal: Wine gives the window a console of its own, not one on a terminal.
        setsid();
        dup2(toDriver[0], STDIN_FILENO);
        dup2(fromDriver[1], STDOUT_FILENO);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        execve(argv[0], argv.data(), environ);
        // 127 when execve fails; the parent then reads end of file and treats it as a driver that
        // ended.
        _exit(127);
    }
    // Without closing the child's ends here, read would never see end of file when the driver
    // exits.
    close(toDriver[0]);
    close(fromDriver[1]);
    if (errors >= 0) close(errors);
    toDriver_ = toDriver[1];
    fromDriver_ = fromDriver[0];
    // On a fork failure the descriptors are already stored, so endDriver still closes them.
    if (pid_ < 0) fail(std::string("fork: ") + std::strerror(errno));
    std::string started;
    try {
        started = answer(driverStart);
    } catch (const std::runtime_error&) {
        // Only an end of output with nothing read counts as an end without a word; a timeout, or
        // partial output, is passed on as the failure.
        if (!driverEnded_ || !pending_.empty()) throw;
        return false;
    }
    if (started != "started\n") fail("the console window driver did not start the program: " + started);
    return true;
}

Session::~Session() { endDriver(); }

// Each step tolerates a driver that never started, and all fields return to their starting values.
void Session::endDriver() {
    // The driver ends a program still running once its requests end, and then itself.
    close(toDriver_);
    toDriver_ = -1;
    const auto deadline = Clock::now() + driverEnd;
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            // The negative pid reaches the whole group that setsid made, Wine's processes
            // included.
            kill(-pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(pollPause);
    }
    pid_ = -1;
    close(fromDriver_);
    fromDriver_ = -1;
    pending_.clear();
    driverEnded_ = false;
}

std::string Session::answer(milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (const std::size_t close = pending_.find("\n.\n");
            close != std::string::npos || pending_.starts_with(".\n")) {
            const std::size_t length = pending_.starts_with(".\n") ? 0 : close + 1;
            std::string text = pending_.substr(0, length);
            pending_.erase(0, length + 2);
            return text;
        }
        pollfd watch{fromDriver_, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(remaining(end).count()));
        // A poll or read interrupted by a signal goes round again, still against the same end
        // time.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0)
            fail("the console window driver gave no answer within " + std::to_string(deadline.count()) + " ms");
        char buffer[65536];
        const ssize_t got = read(fromDriver_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Set before the throw, so that startDriver can tell an ended driver from a silent
            // one.
            driverEnded_ = true;
            fail("the console window driver ended: " + pending_ + "; on standard error:\n" + errorLog_.bytes());
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string Session::request(const std::string& line, milliseconds deadline) {
    const std::string text = line + "\n";
    // The whole line in one write, or the request fails.
    if (write(toDriver_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        fail("cannot write to the console window driver");
    }
    return answer(deadline);
}

Screen Session::screen() { return parseScreen(request("screen", driverRequest)); }

int Session::send(const std::vector<KeyEvent>& events) {
    std::string line = "keys";
    for (const KeyEvent& event : events) {
        char text[64];
        // Each event is " down,key,character,state,count" in hexadecimal; pressed(0x41, u'a')
        // gives " 1,41,61,0,1 0,41,61,0,1".
        std::snprintf(text, sizeof text, " %x,%x,%x,%x,%x", event.down ? 1 : 0, event.virtualKey,
                      static_cast<unsigned>(event.character), event.controlKeyState, event.repeatCount);
        line += text;
    }
    int written = -1;
    const std::string reply = request(line, driverRequest);
    if (std::sscanf(reply.c_str(), "written %d", &written) != 1) fail("keys not written: " + reply);
    return written;
}

bool Session::resize(int columns, int lines) {
    // Any reply other than exactly "resized 1" is false.
    return request("resize " + std::to_string(columns) + " " + std::to_string(lines), driverRequest) == "resized 1\n";
}

bool Session::resizeWindow(int columns, int lines) {
    return request("window " + std::to_string(columns) + " " + std::to_string(lines), driverRequest) == "resized 1\n";
}

std::optional<long long> Session::waitExit(milliseconds deadline) {
    // The driver itself waits up to the deadline, so the answer is given a further driverRequest
    // on top of it.
    const std::string reply = request("wait " + std::to_string(deadline.count()), deadline + driverRequest);
    long long status = 0;
    if (std::sscanf(reply.c_str(), "exited %lld", &status) == 1) return status;
    return std::nullopt;
}

testing::AssertionResult Session::waitFor(const std::function<testing::AssertionResult(const Screen&)>& check,
                                          std::string_view what, milliseconds deadline) {
    const auto start = Clock::now();
    const auto end = start + deadline;
    for (;;) {
        // The screen is read at least once, even with a zero deadline, and the last screen read is
        // the one dumped on failure.
        const Screen shown = screen();
        const testing::AssertionResult result = check(shown);
        if (result) return result;
        if (Clock::now() >= end) {
            const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
            return testing::AssertionFailure()
                   << what << "\ndid not hold after " << waited.count() << " ms; last mismatch:\n"
                   << result.message() << "\n"
                   << shown.dump();
        }
        std::this_thread::sleep_for(pollPause);
    }
}

} // namespace consoleWindow
