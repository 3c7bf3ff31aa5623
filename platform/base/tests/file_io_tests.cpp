#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/without_file_rights.hpp"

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
    const test_support::WithoutFileRights asUser;
    if (asUser.writesIntoReadOnlyFolders()) GTEST_SKIP() << "this process writes into read-only folders";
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

// A name the folder takes is written, however near the length limit and whatever its
// characters; a name past the limit is refused with the system's reason and leaves nothing.
TEST(AtomicWrite, NamesUpToTheLimitAreWrittenAndLongerOnesRefused) {
    std::string kanji;
    for (int i = 0; i < 85; ++i) kanji += "\xE4\xBC\x9A";  // 255 bytes
    struct Case {
        std::string name;
        bool fits;
    };
    const Case cases[] = {
        {std::string(243, 'a'), true},
        {std::string(244, 'a'), true},
        {std::string(255, 'a'), true},
        {"\xC3\xA9" + std::string(253, 'b'), true},
        {kanji, true},
        {std::string(256, 'a'), false},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const fs::path file = folder.path() / c.name;
        const std::string label = std::to_string(c.name.size()) + " bytes";
        if (c.fits) {
            try {
                writeFileAtomically(file, "first");
                writeFileAtomically(file, "second");
                EXPECT_EQ(readFile(file), "second") << label;
            } catch (const FileError& error) {
                ADD_FAILURE() << label << ": " << error.what();
                continue;
            }
        } else {
            try {
                writeFileAtomically(file, "x");
                ADD_FAILURE() << label << ": written";
            } catch (const FileError& error) {
                EXPECT_TRUE(error.code() == std::errc::filename_too_long) << label << ": " << error.what();
            }
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), c.fits ? 1 : 0)
            << label << ": no temporary file left behind";
    }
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

struct SpecialFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

class ReadOfASpecialFile : public ::testing::TestWithParam<SpecialFileCase> {};

// Each would block the reader (a pipe without a writer) or feed it without end (a device),
// also where the reader is of our own files.
TEST_P(ReadOfASpecialFile, IsRefusedBeforeAnyRead) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const fs::path file = folder.path() / "model.mil";
    c.make(file);
    for (const auto& read : std::vector<std::function<void()>>{[&] { readFile(file); }, [&] { readRegularFile(file); },
                                                               [&] { readTextFile(file); }, [&] { openRegularFile(file); }}) {
        try {
            read();
            ADD_FAILURE() << c.name << ": expected FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "couldn't read " + file.string() + ": " + c.reason) << c.name;
            EXPECT_EQ(error.reason(), c.reason) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadOfASpecialFile,
    ::testing::Values(
        SpecialFileCase{"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                        "it is a named pipe, not a regular file"},
        SpecialFileCase{"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                        "it is a character device, not a regular file"},
        SpecialFileCase{"link to a named pipe",
                        [](const fs::path& p) {
                            ASSERT_EQ(::mkfifo((p.string() + ".fifo").c_str(), 0600), 0);
                            fs::create_symlink(p.string() + ".fifo", p);
                        },
                        "it is a named pipe, not a regular file"},
        SpecialFileCase{"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder, not a regular file"},
        SpecialFileCase{"socket",
                        [](const fs::path& p) {
                            sockaddr_un address{};
                            address.sun_family = AF_UNIX;
                            ASSERT_LT(p.string().size(), sizeof address.sun_path);
                            std::strcpy(address.sun_path, p.c_str());
                            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                            ASSERT_GE(fd, 0);
                            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                            ::close(fd);
                        },
                        // A socket cannot be opened at all; its error says what it is.
                        "it is a socket, not a regular file"},
        SpecialFileCase{"link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); },
                        "it is a character device, not a regular file"},
        SpecialFileCase{"loop of links",
                        [](const fs::path& p) {
                            fs::create_symlink(p.string() + ".other", p);
                            fs::create_symlink(p, p.string() + ".other");
                        },
                        "Too many levels of symbolic links"}));

TEST(ReadFile, RefusesAFileLargerThanItsBoundWithoutReadingIt) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / "tokenizer.json";
    writeFileAtomically(file, "0123456789");
    EXPECT_EQ(readRegularFile(file, 10), "0123456789");
    try {
        readRegularFile(file, 9);
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        EXPECT_EQ(error.reason(), "it holds 10 bytes, more than the 9 it may");
    }
    // A sparse text file past the bound takes no room on disk and is never read.
    const fs::path huge = folder.path() / "vocab.json";
    writeFileAtomically(huge, "");
    fs::resize_file(huge, textFileLimit + 1);
    try {
        readTextFile(huge);
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
    }
    // So is any file read whole without a bound of its own, past the bound of all of them.
    const fs::path table = folder.path() / "table.bin";
    writeFileAtomically(table, "");
    fs::resize_file(table, wholeFileLimit + 1);
    try {
        readRegularFile(table);
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        EXPECT_EQ(std::string(error.what()), "couldn't read " + table.string() + ": it holds 2147483649 bytes, more than the 2147483648 it may");
    }
}

TEST(ReadFile, ReadsFilesWhoseSizeSaysNothing) {
    // The kernel's files report no size: the bound still holds while they are read.
    EXPECT_NE(readTextFile("/proc/self/status").find("Name:"), std::string::npos);
    try {
        readRegularFile("/proc/self/status", 4);
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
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
