// A fault under hexpage's signal handling still reaches the action that was there before
// (a sanitizer's report, the default core dump) as it came: a real fault with its own
// address and code, a signal that was sent as sent.
#include "console/terminal/posix/posixBackend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the earlier action saw.
struct Seen {
    int number;
    int code;
    void* address;
};

int reportFd = -1;

void recordAndExit(int number, siginfo_t* info, void*) {
    const Seen seen{number, info->si_code, info->si_addr};
    (void)!write(reportFd, &seen, sizeof seen);
    _exit(0);
}

// Runs fault in a child in which recordAndExit is the action of signal number, with
// hexpage's signals caught over it or not, and returns what that action saw, if it ran.
std::optional<Seen> seenAfter(int number, void (*fault)(), bool hexpageCatches) {
    int report[2];
    if (pipe(report) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        reportFd = report[1];
        struct sigaction earlier {};
        earlier.sa_sigaction = recordAndExit;
        earlier.sa_flags = SA_SIGINFO;
        sigemptyset(&earlier.sa_mask);
        sigaction(number, &earlier, nullptr);
        if (hexpageCatches) catchSignals();
        fault();
        _exit(1);
    }
    close(report[1]);
    Seen seen{};
    const bool reported = read(report[0], &seen, sizeof seen) == sizeof seen;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!reported) return std::nullopt;
    return seen;
}

// A code of 0 or less is a signal that was sent (kill, raise, abort); hexpage sends a sent
// one again, so the earlier action sees it sent, by whom no longer matters.
constexpr int sent = 0;
int origin(const Seen& seen) { return seen.code > 0 ? seen.code : sent; }
// Where a fault happened; a sent signal has no such address.
void* faultAddress(const Seen& seen) { return seen.code > 0 ? seen.address : nullptr; }

void* protectedPage = nullptr;

__attribute__((no_sanitize("address", "undefined"))) void writeToProtectedPage() {
    *static_cast<volatile char*>(protectedPage) = 1;
}

volatile int dividend = 1;
volatile int zero = 0;

__attribute__((no_sanitize("undefined"))) void divideByZero() { zero = dividend / zero; }

void sendSegmentationFault() { kill(getpid(), SIGSEGV); }

void abortProgram() { abort(); }

// Each fault as the earlier action sees it with hexpage's handler in between, and as it
// sees it alone: the same signal, the same code (or sent as sent), the same address.
TEST(FaultSignals, TheEarlierActionSeesTheFaultAsItCame) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    protectedPage = mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(protectedPage, MAP_FAILED);

    const struct {
        const char* name;
        int number;
        void (*fault)();
        int code;
    } cases[] = {
        {"a write to a protected page", SIGSEGV, writeToProtectedPage, SEGV_ACCERR},
        {"an integer division by zero", SIGFPE, divideByZero, FPE_INTDIV},
        {"SIGSEGV sent by kill", SIGSEGV, sendSegmentationFault, sent},
        {"abort", SIGABRT, abortProgram, sent},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<Seen> alone = seenAfter(row.number, row.fault, false);
        const std::optional<Seen> seen = seenAfter(row.number, row.fault, true);
        ASSERT_TRUE(alone.has_value() && seen.has_value()) << "the earlier action never ran";
        EXPECT_EQ(seen->number, row.number);
        EXPECT_EQ(origin(*seen), row.code);
        EXPECT_EQ(faultAddress(*seen), faultAddress(*alone));
    }
    munmap(protectedPage, static_cast<std::size_t>(pageSize));
}

// GCC tells of AddressSanitizer with a macro; clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HEXPAGE_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEXPAGE_ADDRESS_SANITIZER
#endif
#endif

// Under AddressSanitizer its own handler is the earlier action, and its report names the
// address that faulted.
TEST(FaultSignals, TheSanitizersReportNamesTheAddressThatFaulted) {
#if defined(HEXPAGE_ADDRESS_SANITIZER)
    const long pageSize = sysconf(_SC_PAGESIZE);
    protectedPage = mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(protectedPage, MAP_FAILED);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(report[1], STDERR_FILENO);
        catchSignals();
        writeToProtectedPage();
        _exit(0);
    }
    close(report[1]);
    std::string written;
    char buffer[4096];
    for (ssize_t count; (count = read(report[0], buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<std::size_t>(count));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    char address[32];
    std::snprintf(address, sizeof address, "%p", protectedPage);
    EXPECT_NE(written.find(std::string("SEGV on unknown address ") + address), std::string::npos) << written;
    munmap(protectedPage, static_cast<std::size_t>(pageSize));
#else
    GTEST_SKIP() << "not built with AddressSanitizer";
#endif
}

} // namespace
