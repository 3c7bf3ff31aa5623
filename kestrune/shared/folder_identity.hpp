#pragma once

#include <sys/types.h>

#include <filesystem>

namespace kestrune {

// Which folder a path named when a load began. The models in a folder are each read through a
// handle of their own, its other files by path: a folder replaced while it loads (deleted and
// another renamed to its name, as an update moves a model into place) would give the
// configuration of one with the models of the other. A load that asks `isStillNamed()` after
// its last read knows that everything it read came from the one folder.
class FolderIdentity {
public:
    explicit FolderIdentity(const std::filesystem::path& folder);

    // Whether the path still names the folder it named when this was made (false when it names
    // nothing now, or named nothing then).
    bool isStillNamed() const;

private:
    std::filesystem::path folder_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool known_ = false;
};

}  // namespace kestrune
