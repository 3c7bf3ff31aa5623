// One line describing the host, logged once per process next to the first model load, and the
// process's resident memory.
//
//   "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm)), arch=x86_64, chip=AMD EPYC 7B13,
//    cores=8/8, mem=31.3 GB, rosetta=false"
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune {

// Where the host facts come from; tests point these at files of their own.
struct SystemInfoSources {
    std::filesystem::path osRelease = "/etc/os-release";
    std::filesystem::path cpuInfo = "/proc/cpuinfo";
    std::filesystem::path productName = "/sys/devices/virtual/dmi/id/product_name";
    std::filesystem::path memInfo = "/proc/meminfo";
    std::filesystem::path processStatus = "/proc/self/status";
};

class SystemInfo {
public:
    using Sources = SystemInfoSources;

    static std::string summary(const Sources& sources = {});
    // Logs "Host environment: " and the summary at info level, the first time in the process.
    static void logOnce(const AppLogger& logger);

    // The machine's physical memory (MemTotal); absent when it cannot be read.
    static std::optional<std::uint64_t> physicalMemoryBytes(const Sources& sources = {});
    static std::optional<std::uint64_t> currentResidentMemoryBytes(const Sources& sources = {});
    static std::optional<std::uint64_t> peakResidentMemoryBytes(const Sources& sources = {});

    // Binary units as memory sizes are shown: "16 GB", "31.3 GB", "512 MB".
    static std::string memoryCount(std::uint64_t bytes);
};

// The once-per-process guard behind `SystemInfo::logOnce`.
class SystemInfoReporter {
public:
    static SystemInfoReporter& shared();
    void logIfNeeded(const AppLogger& logger, const SystemInfo::Sources& sources = {});

private:
    std::mutex lock_;
    bool didLog_ = false;
};

}  // namespace kestrune
