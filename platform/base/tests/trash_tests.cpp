#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/base/trash.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Points $XDG_DATA_HOME into a temporary folder (same volume as the items) for one test.
class HomeTrash : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = getenv("XDG_DATA_HOME")) saved_ = old;
        setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
    fs::path trash() const { return folder.path() / "data" / "Trash"; }
    fs::path makeRecording(const std::string& name) const {
        const fs::path item = folder.path() / "Recordings" / name;
        fs::create_directories(item);
        std::ofstream(item / "meta.json") << "{}";
        return item;
    }

    TemporaryFolder folder;
    std::optional<std::string> saved_;
};

TEST_F(HomeTrash, MovesTheWholeFolderAndRecordsWhereItCameFrom) {
    const fs::path item = makeRecording("2026-03-03T06-05-09Z");
    const fs::path moved = moveToTrash(item);

    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(moved, trash() / "files" / "2026-03-03T06-05-09Z");
    EXPECT_TRUE(fs::exists(moved / "meta.json"));
    const std::string info = readFile(trash() / "info" / "2026-03-03T06-05-09Z.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + item.string() + "\nDeletionDate=")) << info;
    EXPECT_EQ(fs::status(trash()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(HomeTrash, GivesASecondItemOfTheSameNameAnotherName) {
    moveToTrash(makeRecording("Call"));
    const fs::path second = moveToTrash(makeRecording("Call"));
    EXPECT_EQ(second, trash() / "files" / "Call.2");
    EXPECT_TRUE(fs::exists(trash() / "info" / "Call.2.trashinfo"));
    EXPECT_TRUE(fs::exists(trash() / "files" / "Call" / "meta.json"));
}

TEST_F(HomeTrash, EscapesThePathAsAUrl) {
    const fs::path item = makeRecording("Team 9 %ü");
    moveToTrash(item);
    const std::string info = readFile(trash() / "info" / "Team 9 %ü.trashinfo");
    EXPECT_NE(info.find("/Recordings/Team%209%20%25%C3%BC\n"), std::string::npos) << info;
}

TEST_F(HomeTrash, RefusesWithoutDeletingWhenTheTrashCannotTakeIt) {
    const fs::path item = makeRecording("Call");
    fs::create_directories(trash());
    std::ofstream(trash() / "info") << "not a folder";

    EXPECT_THROW(moveToTrash(item), FileError);
    EXPECT_TRUE(fs::exists(item / "meta.json"));
}

TEST_F(HomeTrash, RefusesAMissingItem) {
    EXPECT_THROW(moveToTrash(folder.path() / "absent"), FileError);
    EXPECT_FALSE(fs::exists(trash() / "info"));
}

}  // namespace
}  // namespace platform
