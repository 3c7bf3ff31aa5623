#include "platform/ml/folder_path.hpp"

#include <cerrno>

namespace platform::ml {

std::string unresolvedLinkReason(std::error_code error) {
    if (error == std::errc::too_many_symbolic_link_levels) return "a loop of symbolic links";
    return error.message();
}

FolderPath FolderPath::resolve(const std::filesystem::path& path, const std::filesystem::path& folder) {
    FolderPath result;
    const auto base = std::filesystem::weakly_canonical(folder, result.error);
    if (result.error) return result;
    const auto file = std::filesystem::weakly_canonical(path, result.error);
    if (result.error) return result;
    const auto relative = file.lexically_relative(base).generic_string();
    const bool inside = !relative.empty() && relative != "." && relative.rfind("..", 0) != 0;
    result.place = inside ? Place::inside : Place::outside;
    return result;
}

}  // namespace platform::ml
