#include <gtest/gtest.h>

#include "app/app/resources_location.hpp"

namespace quorvane::app {
namespace {

TEST(ResourcesLocation, AnInstalledProgramLooksUnderItsOwnPrefix) {
    struct Case {
        const char* name;
        const char* configured;
        const char* executable;
        const char* folder;
    };
    const Case cases[] = {
        {"the package's prefix", "", "/usr/bin/quorvane", "/usr/share/quorvane/Resources"},
        {"a DESTDIR copy", "", "/tmp/root/usr/local/bin/quorvane", "/tmp/root/usr/local/share/quorvane/Resources"},
        {"a path with dots", "", "/opt/q/bin/../bin/./quorvane", "/opt/q/share/quorvane/Resources"},
        {"the root as prefix", "", "/bin/quorvane", "/share/quorvane/Resources"},
        {"the build folder", "", "/src/quorvane/build/app/ui/shell/quorvane", "/usr/local/share/quorvane/Resources"},
        {"a folder named like the program folder's parent", "", "/usr/local/share/quorvane",
         "/usr/local/share/quorvane/Resources"},
        {"no program path", "", "", "/usr/local/share/quorvane/Resources"},
        {"a chosen folder", "/srv/models", "/usr/bin/quorvane", "/srv/models"},
    };
    for (const auto& testCase : cases) {
        const ResourcesLocation location{testCase.configured, "/usr/local", "bin", "share/quorvane/Resources"};
        EXPECT_EQ(location.folderFor(testCase.executable), testCase.folder) << testCase.name;
    }
}

TEST(ResourcesLocation, AProgramFolderOfSeveralPartsMustMatchThemAll) {
    const ResourcesLocation location{"", "/usr/local", "lib/quorvane", "share/quorvane/Resources"};
    EXPECT_EQ(location.folderFor("/opt/lib/quorvane/quorvane"), "/opt/share/quorvane/Resources");
    EXPECT_EQ(location.folderFor("/opt/bin/quorvane/quorvane"), "/usr/local/share/quorvane/Resources");
}

// The values the build compiled in fit together: the program installed under
// any prefix finds the folder the install rules put under it.
TEST(ResourcesLocation, ThisBuildsInstalledProgramFindsTheInstalledFolder) {
    const auto location = ResourcesLocation::ofThisBuild();
    if (!location.configured.empty()) GTEST_SKIP() << "this build names its resources folder";
    EXPECT_EQ(location.folderFor("/opt/q/bin/quorvane"), "/opt/q/share/quorvane/Resources");
}

}  // namespace
}  // namespace quorvane::app
