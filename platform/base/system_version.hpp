// The operating-system version that version-dependent choices compare against. Linux
// behaves like the newest release those choices name (27); tests set other values.
//
//   if (platform::SystemVersion::major() >= 27) ...
#pragma once

#include <atomic>

namespace platform {

struct SystemVersion {
    static constexpr int newestKnownMajor = 27;

    static int major() { return value().load(std::memory_order_relaxed); }
    static int minor() { return minorValue().load(std::memory_order_relaxed); }
    // Return the previous value so a test can put it back.
    static int setMajor(int major) { return value().exchange(major, std::memory_order_relaxed); }
    static int setMinor(int minor) { return minorValue().exchange(minor, std::memory_order_relaxed); }

private:
    static std::atomic<int>& value() {
        static std::atomic<int> current{newestKnownMajor};
        return current;
    }
    static std::atomic<int>& minorValue() {
        static std::atomic<int> current{0};
        return current;
    }
};

}  // namespace platform
