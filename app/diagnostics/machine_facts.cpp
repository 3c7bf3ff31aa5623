#include "app/diagnostics/machine_facts.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include "platform/base/file_io.hpp"
#include "platform/base/machine_model.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"

namespace quorvane::diagnostics {
namespace {

std::string readOrEmpty(const char* path) {
    try {
        return platform::readFile(path);
    } catch (const platform::FileError&) {
        return {};
    }
}

std::string operatingSystemVersionString() {
    std::string name = prettyNameFromOsRelease(readOrEmpty("/etc/os-release"));
    if (name.empty()) name = prettyNameFromOsRelease(readOrEmpty("/usr/lib/os-release"));
    if (name.empty()) name = "Linux";
    struct utsname system {};
    if (::uname(&system) == 0) name += std::string(" (kernel ") + system.release + ")";
    return name;
}

std::string modelIdentifier() {
    for (const char* source : platform::machineModelFiles) {
        const std::string model = modelFromBytes(platform::firmwareText(source));
        if (model != "unknown") return model;
    }
    return "unknown";
}

std::uint64_t installedMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages < 0 || pageSize < 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace

MachineFacts MachineFacts::current() {
    return {BundleInfo::main(), operatingSystemVersionString(), modelIdentifier(), installedMemory()};
}

std::string MachineFacts::displayedOperatingSystemVersion() const {
    return platform::unicode::replacingOccurrences(operatingSystemVersion, "Version ", "");
}

std::string prettyNameFromOsRelease(std::string_view osRelease) {
    constexpr std::string_view key = "PRETTY_NAME=";
    std::size_t start = 0;
    while (start < osRelease.size()) {
        std::size_t end = osRelease.find('\n', start);
        if (end == std::string_view::npos) end = osRelease.size();
        const std::string_view line = osRelease.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(key)) continue;
        std::string_view value = line.substr(key.size());
        std::string text;
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const char quote = value.front();
            for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
                if (value[i] == '\\' && quote == '"' && i + 1 < value.size()) ++i;
                text += value[i];
            }
        } else {
            text = value;
        }
        return text;
    }
    return {};
}

std::string modelFromBytes(std::string_view bytes) {
    const std::string_view text = platform::firmwareTextOf(bytes);
    if (text.empty()) return "unknown";
    return platform::unicode::decodeUtf8Lossy(text);
}

}  // namespace quorvane::diagnostics
