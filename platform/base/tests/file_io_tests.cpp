#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Runs the body with a permissive umask, to show our modes do not depend on it.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

TEST(AtomicWrite, ReplacesTheFileWhollyAndPrivately) {
    TemporaryFolder folder;
    UmaskScope umask(0);
    const fs::path file = folder.path() / "meta.json";
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second, longer");
    EXPECT_EQ(readFile(file), "second, longer");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST(AtomicWrite, FailureKeepsTheOldFileAndLeavesNoTemporary) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TemporaryFolder folder;
    const fs::path file = folder.path() / "meta.json";
    writeFileAtomically(file, "old");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(writeFileAtomically(file, "new"), FileError);
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, FailureOverAFolderKeepsItAndNamesThePath) {
    TemporaryFolder folder;
    const fs::path target = folder.path() / "meta.json";
    fs::create_directory(target);
    fs::create_directory(target / "child");  // rename() cannot replace a non-empty folder, even as root
    try {
        writeFileAtomically(target, "x");
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("couldn't write " + target.string() + ": "), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_directory(target / "child"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ReadFile, MissingFileThrowsWithTheErrno) {
    TemporaryFolder folder;
    try {
        readFile(folder.path() / "absent");
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(PrivateFolders, NewFoldersAre0700AndExistingOnesAreLeftAlone) {
    TemporaryFolder folder;
    UmaskScope umask(0);
    fs::create_directory(folder.path() / "existing");
    fs::permissions(folder.path() / "existing", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    createPrivateDirectories(folder.path() / "existing" / "a" / "b");
    createPrivateDirectories(folder.path() / "existing" / "a" / "b");  // again: no error
    EXPECT_EQ(modeOf(folder.path() / "existing"), 0750u);
    EXPECT_EQ(modeOf(folder.path() / "existing" / "a"), 0700u);
    EXPECT_EQ(modeOf(folder.path() / "existing" / "a" / "b"), 0700u);
}

TEST(PrivateFolders, AFileInTheWayIsAnError) {
    TemporaryFolder folder;
    writeFileAtomically(folder.path() / "file", "");
    EXPECT_THROW(createPrivateDirectories(folder.path() / "file" / "sub"), FileError);
}

TEST(PrivateFolders, SingleFolderCreationRefusesAnExistingEntry) {
    TemporaryFolder folder;
    UmaskScope umask(0);
    createPrivateDirectory(folder.path() / "one");
    EXPECT_EQ(modeOf(folder.path() / "one"), 0700u);
    try {
        createPrivateDirectory(folder.path() / "one");
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_THROW(createPrivateDirectory(folder.path() / "missing" / "two"), FileError);
}

TEST(TemporaryFolderTest, IsPrivateAndRemovedWithItsContent) {
    fs::path path;
    {
        TemporaryFolder folder("qvn-probe-");
        path = folder.path();
        EXPECT_EQ(path.filename().string().rfind("qvn-probe-", 0), 0u);
        EXPECT_EQ(modeOf(path), 0700u);
        createPrivateDirectories(path / "a" / "b");
        writeFileAtomically(path / "a" / "b" / "f", "x");
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace platform
