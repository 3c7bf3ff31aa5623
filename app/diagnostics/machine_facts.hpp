#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/diagnostics/bundle_info.hpp"

namespace quorvane::diagnostics {

// What a problem report and the feedback window say about the application and
// the machine. Tests make their own values.
struct MachineFacts {
    BundleInfo bundle;
    std::string operatingSystemVersion;  // as the system states it
    std::string model;                   // "unknown" when it cannot be read
    std::uint64_t physicalMemory = 0;    // bytes

    // This machine: PRETTY_NAME of /etc/os-release with the kernel release,
    // the DMI product name (or the device-tree model) and the physical memory.
    static MachineFacts current();

    // The operating system's version text with every "Version " removed, as
    // every message shows it.
    std::string displayedOperatingSystemVersion() const;
};

// The PRETTY_NAME value of an os-release file's text (quotes and escapes
// undone); empty when there is none.
std::string prettyNameFromOsRelease(std::string_view osRelease);

// A model text read from the system: the bytes up to the first zero byte,
// without a trailing line feed, as UTF-8 with ill-formed bytes replaced;
// "unknown" when nothing is left.
std::string modelFromBytes(std::string_view bytes);

}  // namespace quorvane::diagnostics
