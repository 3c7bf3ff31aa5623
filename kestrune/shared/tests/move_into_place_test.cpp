#include "kestrune/shared/move_into_place.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A compiled model's folder: two files, one in a sub-folder.
fs::path compiledModel(const fs::path& at) {
    write(at / "model.mil", "program");
    write(at / "weights" / "weight.bin", "weights");
    return at;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MoveIntoPlace : public ::testing::Test {
protected:
    platform::TemporaryFolder folder{"kestrune-move-"};
    fs::path target() const { return folder.path() / "models" / "encoder.mlmodelc"; }
};

TEST_F(MoveIntoPlace, ReplacesWhatWasThere) {
    for (const auto move : {&moveIntoPlace, &copyIntoPlace}) {
        const auto source = compiledModel(folder.path() / "compiled" / "encoder.mlmodelc");
        write(target() / "stale.bin", "old");
        move(source, target());
        EXPECT_EQ(namesIn(target()), (std::vector<std::string>{"model.mil", "weights"}));
        EXPECT_EQ(platform::readFile(target() / "weights" / "weight.bin"), "weights");
        EXPECT_FALSE(fs::exists(source));
        // Nothing but the model beside it.
        EXPECT_EQ(namesIn(target().parent_path()), (std::vector<std::string>{"encoder.mlmodelc"}));
    }
}

TEST_F(MoveIntoPlace, ACopyThatFailsHalfWayLeavesNoPartialModel) {
    const auto source = compiledModel(folder.path() / "compiled" / "encoder.mlmodelc");
    // A named pipe is not copied: the copy stops after the files before it.
    ASSERT_EQ(::mkfifo((source / "weights" / "pipe").c_str(), 0600), 0);
    write(target() / "model.mil", "old");
    EXPECT_THROW(copyIntoPlace(source, target()), fs::filesystem_error);
    EXPECT_EQ(namesIn(target()), (std::vector<std::string>{"model.mil"}));
    EXPECT_EQ(platform::readFile(target() / "model.mil"), "old");
    EXPECT_EQ(namesIn(target().parent_path()), (std::vector<std::string>{"encoder.mlmodelc"}));
    EXPECT_EQ(platform::readFile(source / "model.mil"), "program");
}

}  // namespace
}  // namespace kestrune
