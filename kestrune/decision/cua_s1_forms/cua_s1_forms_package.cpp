#include "kestrune/decision/cua_s1_forms/cua_s1_forms_package.hpp"

#include "kestrune/decision/cua_s1_forms/cua_s1_forms_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/uuid.hpp"
#include "platform/ml/folder_path.hpp"

namespace kestrune {

namespace fs = std::filesystem;

CuaS1FormsPackage CuaS1FormsPackage::prepare(const fs::path& package) {
    const fs::path resolved = fs::canonical(package);
    bool hasLinks = false;
    std::error_code walkError;
    for (fs::recursive_directory_iterator it(resolved, walkError), end; !walkError && it != end; it.increment(walkError)) {
        if (it->is_symlink()) {
            hasLinks = true;
            break;
        }
    }
    if (!hasLinks) return {resolved, std::nullopt};

    const fs::path root = fs::temp_directory_path() / platform::Uuid::random().toString();
    platform::createPrivateDirectory(root);
    const fs::path destination = root / package.filename();
    try {
        copyResolvingLinks(resolved, destination, {});
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        throw;
    }
    return {destination, root};
}

void CuaS1FormsPackage::copyResolvingLinks(const fs::path& from, const fs::path& to, std::set<fs::path> ancestors) {
    std::error_code unresolved;
    const fs::path resolved = fs::canonical(from, unresolved);
    if (unresolved) {
        throw CuaS1FormsError::invalidModel(from.string() + " cannot be resolved: " +
                                            platform::ml::unresolvedLinkReason(unresolved));
    }
    if (!fs::is_directory(resolved)) {
        fs::copy_file(resolved, to);  // a linked file becomes a plain copy of its target
        return;
    }
    // Only the folders on the current path count: a folder reached twice is copied twice.
    if (ancestors.contains(resolved)) throw CuaS1FormsError::invalidModel("Package contains a symbolic-link cycle at " + from.string());
    ancestors.insert(resolved);
    fs::create_directory(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(resolved))
        copyResolvingLinks(entry.path(), to / entry.path().filename(), ancestors);
}

void CuaS1FormsPackage::cleanup() const {
    if (!temporaryDirectory) return;
    std::error_code ignored;
    fs::remove_all(*temporaryDirectory, ignored);
}

}  // namespace kestrune
