// Runs a program on a pseudo-terminal the way a person would and reads its
// screen back through libvterm, so end-to-end tests assert on what is seen
// rather than on the escape sequences that produced it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TempFile;
struct VTerm;
struct VTermScreen;

struct SessionOptions {
    // The self-test runs /bin/sh here; everything else runs the real program.
    std::string program = HEXPAGE_BINARY;
    std::vector<std::string> args; // argv[1..]
    // NAME=value, each in the program's environment in place of the test's own NAME: the
    // locale, say.
    std::vector<std::string> environment;
    std::string stdinPath; // empty: stdin is the terminal, as when a person runs it
    // Empty: standard error goes where standard output goes. Otherwise the file it is
    // written to, so that a test can tell the two apart.
    std::string standardErrorPath;
    rlim_t fileSizeLimit = RLIM_INFINITY; // RLIMIT_FSIZE in the child, to make saving fail on demand
    // false: the child runs in a session of its own without any terminal,
    // stdin from /dev/null (or stdinPath), stdout and stderr into output().
    bool controllingTerminal = true;
    // Signals the child starts with ignored, as under nohup or in a background job.
    std::vector<int> ignoredSignals;
    // Run as the unprivileged user nobody, for whom file permissions hold even in CI
    // where the tests run as root.
    bool unprivileged = false;
    // Run the program as a job-control shell runs a foreground job: in a process group
    // of its own, under a parent that stays in the session. Only then can it be stopped
    // (a process group with no such parent is orphaned, and the kernel drops SIGTSTP).
    bool foregroundJob = false;
    // The terminal answers what the program asks of it (where its cursor stands, say), as
    // every terminal emulator does; false: it keeps quiet, as some terminals do.
    bool answersQueries = true;
    // How fast the terminal reads what the program writes, as a serial line or a slow link
    // carries it; 0: as fast as it comes.
    int outputBytesPerSecond = 0;
    int rows = 24;
    int columns = 80;
    // The size the terminal reports to the program, when it is not the size of the screen
    // the test reads (0: the same).
    int reportedRows = 0;
    int reportedColumns = 0;
};

struct ScreenCell {
    std::string text; // UTF-8; " " for a cell nothing was drawn in
    // Palette index as set (SGR 30-37/40-47: 0-7, 90-97/100-107: 8-15, 38;5;n: n),
    // defaultColour for the terminal's own colour. Default and explicit black must
    // stay apart, so neither is folded into 0.
    int foreground;
    int background;
    bool bold;
    bool reverse; // libvterm keeps reverse video as an attribute; it never swaps the colours
    bool underline;
};

inline constexpr int defaultColour = -1;

// Where the cursor stands, in the order every screen coordinate here takes: line, then
// column, both counted from 1.
struct CursorPosition {
    int line = 0;
    int column = 0;
    bool operator==(const CursorPosition&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPosition& position);

class TerminalSession {
public:
    explicit TerminalSession(SessionOptions options);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // All bytes in a single write(), so an escape sequence arrives as one
    // burst just as a terminal sends a key. Until the program switches the
    // terminal out of canonical mode, what is sent is echoed and held back
    // until a newline: wait for its first screen before typing.
    void send(std::string_view bytes);

    // Each wait feeds the child's output to the screen until its condition
    // holds, and gives up with false at the deadline, never later, or as soon
    // as the program has ended and all it wrote is read, since then nothing
    // can change any more.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Exit status, or 128 + signal number as a shell reports it; nullopt at the deadline.
    std::optional<int> waitExit(std::chrono::milliseconds deadline = std::chrono::seconds(10));

    // Screen coordinates are 1-based, as in the escape sequences.
    std::string text(int line, int column, int length) const;
    std::string line(int line) const; // trailing blanks trimmed
    ScreenCell cell(int line, int column) const;
    CursorPosition cursor() const;
    int columns() const { return options_.columns; }
    int rows() const { return options_.rows; }

    const std::string& output() const { return output_; } // every byte the child wrote, raw
    // Bytes shown on the screen as if another program had written them to the terminal:
    // stale text, or what a shell writes after the program.
    void injectIntoScreen(std::string_view bytes);
    termios terminalModes() const;               // of the pty, also after the child is gone
    void setTerminalModes(const termios& modes); // as a shell does while a job is stopped
    // The terminal changes its size, as a window does when it is resized: the screen read
    // back is resized too, keeping what it shows, and the program gets SIGWINCH.
    void resize(int rows, int columns);
    std::size_t unreadInput() const; // bytes typed that the program has not read yet
    pid_t pid() const { return pid_; }
    pid_t programPid() const; // the program itself, also as a foreground job
    bool stopped() const;     // the program is stopped by job control
    bool sleeping() const;    // the program waits in a call, not running
    void closeMaster();       // the terminal goes away: the child is hung up on

    // The terminal stops reading what the program writes, as a frozen window or a
    // suspended ssh client does, and later carries on. While it is paused, nothing
    // arrives on the screen and the waits only wait.
    void pauseOutput() { outputPaused_ = true; }
    void resumeOutput() { outputPaused_ = false; }
    std::size_t unreadOutput() const; // bytes written and not yet read
    // Another program writes to the terminal until it takes no more: while output is
    // paused, whatever the program writes next finds no room.
    void fillOutput();

    // Screen with line numbers, cursor, exit status and the tail of the raw
    // output: what a failed check shows along with its mismatch.
    std::string dump() const;

private:
    void start();
    bool pump(std::chrono::milliseconds timeout);
    std::size_t readAllowance(std::chrono::milliseconds& timeout);
    void answerQueries();
    void drainAfterExit();
    bool reap(bool block);
    void checkPosition(int line, int column) const;

    SessionOptions options_;
    std::unique_ptr<TempFile> programCopy_; // what an unprivileged run executes
    pid_t pid_ = -1;
    int outputFd_ = -1; // pty master, or the read end of the pipe without a terminal
    bool outputEnded_ = false;
    bool outputPaused_ = false;
    // Answers not yet written: a terminal writes them after the keys it is sending, never
    // into the middle of one.
    std::string answers_;
    bool sending_ = false;
    // What a terminal reading at outputBytesPerSecond may still read, and since when.
    double readCredit_ = 0;
    std::chrono::steady_clock::time_point creditSince_ = std::chrono::steady_clock::now();
    std::optional<int> exitStatus_;
    std::string output_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// Bytes in double quotes, with escapes for the backslash and every control byte, so
// blanks, line ends and escape sequences can be told apart in a failure message.
std::string quoted(std::string_view bytes);

// A file with chosen bytes alone in a fresh directory, so a test may also let
// the program create files beside it; the whole directory goes on destruction.
class TempFile {
public:
    explicit TempFile(std::string_view bytes, std::string_view name = "data.bin");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& directory() const { return directory_; }
    std::string bytes() const; // read afresh each time

private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
};
