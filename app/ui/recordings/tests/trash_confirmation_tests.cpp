#include <gtest/gtest.h>

#include "app/ui/recordings/search_hits_text.hpp"
#include "app/ui/recordings/trash_confirmation.hpp"
#include "app/ui/recordings/tests/recordings_fixture.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::id;
using testing_support::RecordingMeta;
using testing_support::RecordingsFolder;

// 1 "Weekly sync" and 2 "Standup" are done; 3 "Live" is being recorded.
struct TrashFixture : RecordingsFolder {
    TrashFixture() {
        add(1, "Weekly sync", "2026-03-01T09:00:00Z");
        add(2, "Standup", "2026-03-02T09:00:00Z");
        add(3, "Live", "2026-03-03T09:00:00Z", RecordingMeta::Status::recording);
        open(false);
        confirmation = std::make_unique<TrashConfirmation>(*library, browser);
    }
    fs::path trashed(int number) const {
        return temporary / "data" / "Trash" / "files" / ("recording-" + std::to_string(number));
    }
    app::RecordingsBrowser browser;
    std::unique_ptr<TrashConfirmation> confirmation;
};

TEST(TrashConfirmation, OneRecordingIsNamedInTheTitle) {
    TrashFixture fixture;
    fixture.browser.setTrashing({id(1)});
    EXPECT_TRUE(fixture.confirmation->isPresented());
    EXPECT_EQ(fixture.confirmation->title(), "Move \u201CWeekly sync\u201D to the Trash?");
    EXPECT_EQ(fixture.confirmation->message(), "All audio files of this recording go to the Trash.");
}

TEST(TrashConfirmation, ARecordingBeingRecordedStaysAndIsCounted) {
    TrashFixture fixture;
    fixture.browser.setTrashing({id(1), id(2), id(3)});
    EXPECT_EQ(fixture.confirmation->title(), "Move 2 recordings to the Trash?");
    EXPECT_EQ(fixture.confirmation->message(),
              "All audio files of these recordings go to the Trash. 1 being recorded or processed will stay.");
    fixture.confirmation->confirm();
    EXPECT_TRUE(fixture.browser.trashing().empty());
    EXPECT_TRUE(fs::exists(fixture.trashed(1) / "meta.json"));
    EXPECT_TRUE(fs::exists(fixture.trashed(2) / "meta.json"));
    EXPECT_TRUE(fs::exists(fixture.folderOf(3) / "meta.json"));
    EXPECT_EQ(fixture.confirmation->error(), std::nullopt);
    EXPECT_FALSE(fixture.confirmation->isPresented());
}

TEST(TrashConfirmation, MarksThatCannotGoShowNothingAndStay) {
    TrashFixture fixture;
    int shown = 0;
    QObject::connect(fixture.confirmation.get(), &TrashConfirmation::presentedChanged, [&] { ++shown; });
    fixture.browser.setTrashing({id(3), id(99)});
    EXPECT_FALSE(fixture.confirmation->isPresented());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(fixture.browser.trashing().size(), 2u);
}

TEST(TrashConfirmation, CancellingEmptiesTheMarksAndMovesNothing) {
    TrashFixture fixture;
    fixture.browser.setTrashing({id(1), id(2)});
    EXPECT_EQ(fixture.confirmation->message(), "All audio files of these recordings go to the Trash.");
    fixture.confirmation->cancel();
    EXPECT_TRUE(fixture.browser.trashing().empty());
    EXPECT_FALSE(fixture.confirmation->isPresented());
    EXPECT_TRUE(fs::exists(fixture.folderOf(1) / "meta.json"));
    EXPECT_EQ(fixture.library->entries().size(), 3u);
}

TEST(TrashConfirmation, AFailureKeepsItsTextForTheAlert) {
    TrashFixture fixture;
    const auto trash = fixture.temporary / "data" / "Trash";
    fs::create_directories(trash);
    platform::writeFileAtomically(trash / "info", "in the way");
    fixture.browser.setTrashing({id(1)});
    fixture.confirmation->confirm();
    ASSERT_TRUE(fixture.confirmation->error());
    EXPECT_FALSE(fixture.confirmation->error()->empty());
    EXPECT_TRUE(fs::exists(fixture.folderOf(1) / "meta.json"));
    fixture.confirmation->clearError();
    EXPECT_EQ(fixture.confirmation->error(), std::nullopt);
}

struct HighlightCase {
    const char* snippet;
    std::vector<SnippetRun> runs;
};

class Highlighted : public testing::TestWithParam<HighlightCase> {};

TEST_P(Highlighted, AlternatesAtEveryMark) { EXPECT_EQ(highlighted(GetParam().snippet), GetParam().runs); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Highlighted,
    testing::Values(HighlightCase{"plain words", {{"plain words", false}}},
                    HighlightCase{"\u0001Hello\u0002 world", {{"", false}, {"Hello", true}, {" world", false}}},
                    HighlightCase{"\u0001a\u0002 \u0001b\u0002",
                                  {{"", false}, {"a", true}, {" ", false}, {"b", true}, {"", false}}},
                    // Which mark ends a run does not matter, only that one does.
                    HighlightCase{"x\u0002y\u0002z", {{"x", false}, {"y", true}, {"z", false}}},
                    HighlightCase{"\u2026caf\u00e9 \u0001bar\u0002",
                                  {{"\u2026caf\u00e9 ", false}, {"bar", true}, {"", false}}}));

TEST(SearchHitsText, NamesHowManyMorePhrasesMatched) {
    library::LibraryDatabase::Hit hit{1, id(1), id(2), 0, "x"};
    EXPECT_EQ(moreHitsText({{hit, hit, hit}, 5}), "2 more in this recording");
    EXPECT_EQ(moreHitsText({{hit, hit, hit}, 3}), std::nullopt);
    EXPECT_EQ(moreHitsText({{hit}, 0}), std::nullopt);
}

}  // namespace
}  // namespace quorvane::ui
