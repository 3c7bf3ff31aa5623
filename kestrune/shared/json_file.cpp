#include "kestrune/shared/json_file.hpp"

#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    const std::string text = platform::readTextFile(file);
    return namingJsonErrors(file, [&] { return platform::parseJsonTree(text); });
}

}  // namespace kestrune
