#include "kestrune/shared/system_info.hpp"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/unicode/whitespace.hpp"

namespace kestrune {
namespace {

// The blanks around the fields of /proc and /sys files.
std::string trimmed(std::string_view text) { return std::string(platform::unicode::trimmingAscii(text, " \t\r\n")); }

// The value after "key" and the separator on the first line that starts with the key.
std::optional<std::string> field(const std::filesystem::path& file, const std::string& key, char separator) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(separator);
        if (at == std::string::npos || trimmed(line.substr(0, at)) != key) continue;
        return trimmed(line.substr(at + 1));
    }
    return std::nullopt;
}

std::string unquoted(std::string text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// A "1234 kB" field as bytes; nothing when missing, malformed or too large.
std::optional<std::uint64_t> kilobytes(const std::filesystem::path& file, const std::string& key) {
    const auto value = field(file, key, ':');
    if (!value) return std::nullopt;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') break;
        if (number > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
    }
    if (digits == 0 || number > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
    return number * 1024;
}

std::string osVersion(const SystemInfo::Sources& sources) {
    std::string version;
    utsname names{};
    if (uname(&names) == 0) version = names.release;
    if (auto pretty = field(sources.osRelease, "PRETTY_NAME", '=')) {
        version += (version.empty() ? "" : " ") + ("(" + unquoted(*pretty) + ")");
    }
    return version;
}

std::string chip(const SystemInfo::Sources& sources) {
    for (const char* key : {"model name", "Model", "Hardware"}) {
        if (auto name = field(sources.cpuInfo, key, ':'); name && !name->empty()) return *name;
    }
    std::ifstream product(sources.productName);
    std::string name;
    if (std::getline(product, name) && !trimmed(name).empty()) return trimmed(name);
    return "UnknownChip";
}

constexpr const char* buildArchitecture() {
#if defined(__aarch64__)
    return "arm64";
#elif defined(__x86_64__)
    return "x86_64";
#else
    return "unknown";
#endif
}

}  // namespace

std::string SystemInfo::memoryCount(std::uint64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes), bytes == 1 ? "byte" : "bytes");
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
        std::string number(text);
        if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0) number.resize(number.size() - 2);
        std::snprintf(text, sizeof text, "%s %s", number.c_str(), units[unit]);
    }
    return text;
}

std::string SystemInfo::summary(const Sources& sources) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    const auto memory = kilobytes(sources.memInfo, "MemTotal");
    // Linux runs no translated processes of another architecture the way this flag means.
    const bool translated = false;
    return "Linux " + osVersion(sources) + ", arch=" + buildArchitecture() + ", chip=" + chip(sources) +
           ", cores=" + std::to_string(online) + "/" + std::to_string(configured) +
           ", mem=" + memoryCount(memory.value_or(0)) + ", rosetta=" + (translated ? "true" : "false");
}

void SystemInfo::logOnce(const AppLogger& logger) { SystemInfoReporter::shared().logIfNeeded(logger); }

std::optional<std::uint64_t> SystemInfo::physicalMemoryBytes(const Sources& sources) {
    return kilobytes(sources.memInfo, "MemTotal");
}

std::optional<std::uint64_t> SystemInfo::currentResidentMemoryBytes(const Sources& sources) {
    return kilobytes(sources.processStatus, "VmRSS");
}

std::optional<std::uint64_t> SystemInfo::peakResidentMemoryBytes(const Sources& sources) {
    return kilobytes(sources.processStatus, "VmHWM");
}

SystemInfoReporter& SystemInfoReporter::shared() {
    static SystemInfoReporter instance;
    return instance;
}

void SystemInfoReporter::logIfNeeded(const AppLogger& logger, const SystemInfo::Sources& sources) {
    std::lock_guard guard(lock_);
    if (didLog_) return;
    didLog_ = true;
    logger.info("Host environment: " + SystemInfo::summary(sources));
}

}  // namespace kestrune
