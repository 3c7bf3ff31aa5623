#include "kestrune/shared/folder_identity.hpp"

#include <sys/stat.h>

namespace kestrune {

FolderIdentity::FolderIdentity(const std::filesystem::path& folder) : folder_(folder) {
    struct stat now {};
    if (::stat(folder_.c_str(), &now) != 0) return;
    device_ = now.st_dev;
    inode_ = now.st_ino;
    known_ = true;
}

bool FolderIdentity::isStillNamed() const {
    struct stat now {};
    return known_ && ::stat(folder_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

}  // namespace kestrune
