#include <gtest/gtest.h>

#include <filesystem>

#include "app/storage/recording_store.hpp"
#include "app/storage/segment_file_name.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::storage {
namespace {

struct NameCase {
    const char* base;
    int index;
    const char* name;
};

class SegmentFileName : public testing::TestWithParam<NameCase> {};

TEST_P(SegmentFileName, NumbersFromTheSecondSegment) {
    EXPECT_EQ(segmentFileName(GetParam().base, GetParam().index), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentFileName,
                         testing::Values(NameCase{"system", 0, "system.caf"}, NameCase{"mic", 1, "mic-002.caf"},
                                         NameCase{"mic", 98, "mic-099.caf"}, NameCase{"mic", 998, "mic-999.caf"},
                                         NameCase{"mic", 999, "mic-1000.caf"}));

TEST(SegmentFileNameTest, TheStoreListsNamesBackInTheOrderTheyWereMade) {
    platform::TemporaryFolder folder;
    std::vector<std::string> made;
    for (int index : {0, 1, 2, 9, 99, 100, 998, 999, 1000, 12345}) {
        made.push_back(segmentFileName("system", index));
        platform::writeFileAtomically(folder.path() / made.back(), "");
    }
    EXPECT_EQ(RecordingStore::segmentFiles("system", folder.path()), made);
}

}  // namespace
}  // namespace quorvane::storage
