#include "kestrune/shared/json_file.hpp"

#include "platform/base/file_io.hpp"

namespace kestrune {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    const std::string text = platform::readTextFile(file);
    return namingJsonErrors(file, [&] { return nlohmann::json::parse(text); });
}

}  // namespace kestrune
