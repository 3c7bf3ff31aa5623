#include "platform/base/machine_model.hpp"

#include "platform/base/file_io.hpp"
#include "platform/unicode/whitespace.hpp"

namespace platform {

std::string_view firmwareTextOf(std::string_view bytes) {
    return unicode::trimmingTrailingAscii(bytes.substr(0, bytes.find('\0')), "\n ");
}

std::string firmwareText(const std::filesystem::path& file) {
    try {
        return std::string(firmwareTextOf(readFile(file)));
    } catch (const FileError&) {
        return {};
    }
}

std::string machineModel() {
    for (const char* file : machineModelFiles) {
        if (std::string model = firmwareText(file); !model.empty()) return model;
    }
    return {};
}

}  // namespace platform
