#include "app/diagnostics/crash_handler.hpp"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "platform/base/file_io.hpp"

namespace quorvane::diagnostics::crashHandler {
namespace {

// Everything the handler needs is made at install time: it may only call
// async-signal-safe functions, so no allocation, no stdio, no locale.
constexpr std::size_t textSize = 4096;
char reportsFolder[textSize];
char namePrefix[256];
char header[textSize];
constexpr std::size_t alternateStackSize = 64 * 1024;
char alternateStack[alternateStackSize];
std::atomic<bool> installed{false};

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        case SIGSYS: return "SIGSYS";
        default: return "signal";
    }
}

// A bounded string builder on a caller's buffer.
struct Text {
    char* data;
    std::size_t capacity;
    std::size_t size = 0;

    Text& add(const char* text) {
        while (*text != '\0' && size + 1 < capacity) data[size++] = *text++;
        data[size] = '\0';
        return *this;
    }
    Text& number(unsigned long long value, int width = 1, int base = 10) {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        while (count < width) digits[count++] = '0';
        char reversed[33];
        for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        return add(reversed);
    }
};

struct Civil {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970 to a proleptic Gregorian date (Howard Hinnant's algorithm):
// gmtime is not safe in a signal handler.
Civil civilFrom(long long secondsSinceEpoch) {
    long long days = secondsSinceEpoch / 86400;
    long long rest = secondsSinceEpoch % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
            static_cast<unsigned>(rest % 60)};
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

int createReport(const Civil& time) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        char pathBuffer[textSize + 300];
        Text path{pathBuffer, sizeof pathBuffer};
        path.add(reportsFolder).add("/").add(namePrefix).add("-");
        path.number(static_cast<unsigned long long>(time.year), 4).add("-").number(time.month, 2).add("-");
        path.number(time.day, 2).add("-").number(time.hour, 2).number(time.minute, 2).number(time.second, 2);
        if (attempt > 0) path.add("-").number(static_cast<unsigned long long>(attempt));  // two crashes in a second
        path.add(".ips");
        const int fd = ::open(pathBuffer, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void handle(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const Civil time = civilFrom(now.tv_sec);

    const int fd = createReport(time);
    if (fd >= 0) {
        char buffer[2048];
        Text text{buffer, sizeof buffer};
        text.add(header);
        text.add("Date: ").number(static_cast<unsigned long long>(time.year), 4).add("-").number(time.month, 2);
        text.add("-").number(time.day, 2).add("T").number(time.hour, 2).add(":").number(time.minute, 2);
        text.add(":").number(time.second, 2).add("Z\n");
        text.add("PID: ").number(static_cast<unsigned long long>(::getpid())).add("\n");
        text.add("Signal: ").add(signalName(signal)).add(" (").number(static_cast<unsigned long long>(signal));
        text.add("), code ").number(static_cast<unsigned long long>(info != nullptr ? info->si_code : 0));
        text.add("\nAddress: 0x");
        text.number(reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr), 1, 16);
        text.add("\n\nBacktrace:\n");
        writeAll(fd, buffer, text.size);

        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was reset to the default action on entry; the signal is
    // blocked until we return and then ends the process with its usual status.
    ::raise(signal);
}

// Threads do not inherit an alternate signal stack, and a stack overflow leaves
// the handler no other: every thread started after install() gets its own
// while it runs.
class ThreadSignalStack {
public:
    ThreadSignalStack() {
        void* memory = ::mmap(nullptr, alternateStackSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = alternateStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, alternateStackSize);
            return;
        }
        memory_ = memory;
    }
    ~ThreadSignalStack() {
        if (memory_ == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory_, alternateStackSize);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* runWithSignalStack(void* raw) {
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    const ThreadSignalStack stack;  // also released when the thread exits or is cancelled
    return start.routine(start.argument);
}

void copy(char* target, std::size_t capacity, std::string_view text) {
    const std::size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

}  // namespace

bool install(const std::filesystem::path& reportsDirectory, std::string_view processName,
             std::string_view description) {
    try {
        platform::createPrivateDirectories(reportsDirectory);
    } catch (const platform::FileError&) {
        return false;
    }
    copy(reportsFolder, sizeof reportsFolder, reportsDirectory.string());
    copy(namePrefix, sizeof namePrefix, processName);
    std::string text = "Process: " + std::string(processName) + "\n" + std::string(description);
    if (!text.empty() && text.back() != '\n') text += '\n';
    copy(header, sizeof header, text);

    // backtrace() loads its unwinder on first use, which allocates: do it now.
    void* frame[1];
    ::backtrace(frame, 1);

    // A stack overflow leaves no stack for the handler but this one.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = handle;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals) ::sigaction(signal, &action, nullptr);
    installed.store(true, std::memory_order_release);
    return true;
}

}  // namespace quorvane::diagnostics::crashHandler

// Every thread of the process is started here, also those of Qt, the C++ library
// and the audio and model libraries, so each one gets its signal stack. Address
// sanitizer builds keep the sanitizer's own interceptor.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVANE_SANITIZED 1
#endif
#endif

#ifndef QUORVANE_SANITIZED
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                              void* (*routine)(void*), void* __restrict argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (next == nullptr) return EAGAIN;
    using quorvane::diagnostics::crashHandler::installed;
    using quorvane::diagnostics::crashHandler::runWithSignalStack;
    using quorvane::diagnostics::crashHandler::ThreadStart;
    if (!installed.load(std::memory_order_acquire)) return next(thread, attributes, routine, argument);
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (start == nullptr) return next(thread, attributes, routine, argument);
    const int result = next(thread, attributes, runWithSignalStack, start);
    if (result != 0) delete start;
    return result;
}
#endif
