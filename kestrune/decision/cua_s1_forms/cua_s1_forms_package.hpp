// A model package made ready for compiling: used in place when it holds no symbolic links, else
// copied with every link resolved into a fresh private temporary folder that cleanup() removes.
#pragma once

#include <filesystem>
#include <optional>
#include <set>

namespace kestrune {

struct CuaS1FormsPackage {
    std::filesystem::path url;                               // what to compile
    std::optional<std::filesystem::path> temporaryDirectory;  // the copy's root, when copied

    // Throws CuaS1FormsError::invalidModel for a link cycle (leaving no copy), and the file
    // system's errors as they are.
    static CuaS1FormsPackage prepare(const std::filesystem::path& package);
    // Removes the temporary copy, if any; never fails.
    void cleanup() const;

private:
    static void copyResolvingLinks(const std::filesystem::path& from, const std::filesystem::path& to,
                                   std::set<std::filesystem::path> ancestors);
};

}  // namespace kestrune
