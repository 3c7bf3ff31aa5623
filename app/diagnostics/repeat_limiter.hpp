#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvane::diagnostics {

// Keeps a flood of like lines from drowning the log (a library that complains
// once per damaged packet, thousands of times a file). Lines are alike when
// they differ only in their numbers. Of each kind, in each window of time: the
// first line keeps its level, the next few go at debug level, the rest are left
// out and only counted; the first line of the next window carries that count.
// Thread-safe.
//
//     RepeatLimiter repeats;
//     const auto said = repeats.admit(line);
//     if (said.leftOutBefore > 0) log.debug({...});
//     if (said.level == RepeatLimiter::Level::asIs) log.notice({line});
class RepeatLimiter {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    enum class Level { asIs, debug, leftOut };
    struct Admission {
        Level level = Level::asIs;
        std::int64_t leftOutBefore = 0;  // of this kind in its window before, told once
    };

    static constexpr int debugLines = 5;
    static constexpr std::chrono::seconds window{60};

    explicit RepeatLimiter(Now now = [] { return std::chrono::steady_clock::now(); });

    Admission admit(std::string_view line);
    // The line with every run of hexadecimal digits that holds a decimal digit as "#":
    // "[caf @ 0x55ac9301] size 12" gives "[caf @ #x#] size #".
    static std::string kindOf(std::string_view line);

private:
    struct Kind {
        std::chrono::steady_clock::time_point since;
        int said = 0;
        std::int64_t leftOut = 0;
    };

    Now now_;
    std::mutex mutex_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace quorvane::diagnostics
