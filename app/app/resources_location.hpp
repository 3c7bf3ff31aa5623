#pragma once

#include <filesystem>

namespace quorvane::app {

// Where the program finds its read-only resources (the voice-activity and
// speaker models). An installed program looks under its own prefix, so a
// package, a DESTDIR copy or a moved prefix finds the folder installed with
// it; a program run from its build folder looks where an install would put
// them; a build that names a folder always uses that one. Plain value; any thread.
struct ResourcesLocation {
    std::filesystem::path configured;     // the build's chosen folder; empty when none was chosen
    std::filesystem::path installPrefix;  // the prefix the build installs into
    std::filesystem::path programFolder;  // below a prefix: the installed program's folder ("bin")
    std::filesystem::path resources;      // below a prefix: the resources folder ("share/quorvane/Resources")

    // The values this program was built with.
    static ResourcesLocation ofThisBuild();

    // The resources folder of the program at `executable` (an absolute path).
    std::filesystem::path folderFor(const std::filesystem::path& executable) const;
    // The prefix the program at `executable` is installed under: its folder
    // ends in the program folder's parts. Empty for a program elsewhere (its
    // build folder).
    std::filesystem::path installedPrefix(const std::filesystem::path& executable) const;
    // The resources folder of the running program.
    std::filesystem::path folder() const;
};

}  // namespace quorvane::app
