#include "platform/ml/folder_path.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform::ml {

namespace {

// Whether `path`, named below `folder`, resolves beneath the folder it names now, judged through
// one handle of it: a folder renamed meanwhile (read through /proc/self/fd, its name is read
// afresh at each look) is the same folder. False when that cannot tell, such as for a link that
// leads out and perhaps back in, or on a kernel without openat2.
bool resolvesBeneath(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path relative = path.lexically_relative(folder);
    const std::string text = relative.generic_string();
    if (text.empty() || text == "." || text.rfind("..", 0) == 0) return false;
    const int base = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return false;
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long file = ::syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how);
    ::close(base);
    if (file < 0) return false;
    ::close(static_cast<int>(file));
    return true;
}

}  // namespace

std::string unresolvedLinkReason(std::error_code error) {
    if (error == std::errc::too_many_symbolic_link_levels) return "a loop of symbolic links";
    return error.message();
}

FolderPath FolderPath::resolve(const std::filesystem::path& path, const std::filesystem::path& folder) {
    FolderPath result;
    if (resolvesBeneath(path, folder)) {
        result.place = Place::inside;
        return result;
    }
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
