#include "test_support/hub/hub_folder.hpp"

#include "platform/base/file_io.hpp"

namespace test_support {

void addFolder(FakeModelHub& hub, const std::string& repoId, const std::filesystem::path& folder,
               const std::string& pathPrefix) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(item.path(), folder).generic_string();
        hub.addFile(repoId, pathPrefix + relative, platform::readFile(item.path()));
    }
}

void addRepositories(FakeModelHub& hub, const std::filesystem::path& root) {
    for (const auto& owner : std::filesystem::directory_iterator(root)) {
        if (!owner.is_directory()) continue;
        for (const auto& name : std::filesystem::directory_iterator(owner.path())) {
            if (!name.is_directory()) continue;
            addFolder(hub, owner.path().filename().string() + "/" + name.path().filename().string(), name.path());
        }
    }
}

}  // namespace test_support
