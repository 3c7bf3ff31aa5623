#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/ui/transcript/participant_control.hpp"
#include "app/ui/transcript/speaker_color.hpp"

namespace quorvane::ui {
namespace {

using Participant = storage::Transcript::Participant;
using Speaker = storage::Transcript::Speaker;

Participant participant(std::int64_t number, std::optional<std::string> name = std::nullopt,
                        std::optional<Participant::Suggestion> suggestion = std::nullopt) {
    Participant p;
    p.number = number;
    p.name = std::move(name);
    p.suggestion = std::move(suggestion);
    return p;
}

TEST(SpeakerColor, ParticipantsCycleThroughEightColoursFromOrange) {
    struct Case { std::int64_t number; int index; };
    for (const Case c : {Case{1, 0}, Case{8, 7}, Case{9, 0}, Case{16, 7}, Case{0, 7}, Case{-3, 4},
                         Case{std::numeric_limits<std::int64_t>::min(), 7},
                         Case{std::numeric_limits<std::int64_t>::max(), 6}})
        EXPECT_EQ(SpeakerColor::paletteIndex(c.number), c.index) << "participant " << c.number;
    EXPECT_EQ(SpeakerColor::palette(0), QColor(0xFF, 0x95, 0x00)) << "orange";
    EXPECT_EQ(SpeakerColor::palette(7), QColor(0xFF, 0xCC, 0x00)) << "yellow";
}

struct PercentCase { double similarity; const char* text; };
class SimilarityPercent : public testing::TestWithParam<PercentCase> {};
TEST_P(SimilarityPercent, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(ParticipantControl::percent(GetParam().similarity), GetParam().text) << GetParam().similarity;
}
INSTANTIATE_TEST_SUITE_P(Values, SimilarityPercent, testing::Values(
    PercentCase{0.873, "87"}, PercentCase{0.875, "88"}, PercentCase{0.8749, "87"}, PercentCase{0.005, "1"},
    PercentCase{-0.005, "-1"}, PercentCase{1.0, "100"},
    PercentCase{std::numeric_limits<double>::quiet_NaN(), "?"},
    PercentCase{std::numeric_limits<double>::infinity(), "?"}, PercentCase{3e7, "?"}));

TEST(ParticipantControl, APendingSuggestionAsksToConfirmOrCorrect) {
    const Participant anna = participant(3, std::nullopt, Participant::Suggestion{"Anna", 0.873});
    const ParticipantControl plain = ParticipantControl::make(anna, 1, {});
    EXPECT_EQ(plain.kind, ParticipantControl::Kind::suggestion) << "even alone in the bar";
    EXPECT_EQ(plain.help, "Sounds like Anna (87 % alike). Confirm or correct.");
    EXPECT_EQ(plain.acceptText, "Yes, This Is Anna");
    EXPECT_EQ(plain.rejectText, "Not Anna");

    const ParticipantControl tagged = ParticipantControl::make(anna, 3, {{3, {"T"}}, {4, {"U"}}});
    EXPECT_EQ(tagged.help, "Sounds like Anna (T) (87 % alike). Confirm or correct.");
    EXPECT_EQ(tagged.acceptText, "Yes, This Is Anna (T)");
    EXPECT_EQ(tagged.rejectText, "Not Anna") << "the reject item names the suggestion alone";
}

TEST(ParticipantControl, TheNumberOfParticipantsChoosesButtonOrMenu) {
    struct Case {
        const char* name;
        Participant participant;
        std::size_t count;
        ParticipantTags tags;
        ParticipantControl::Kind kind;
        const char* help;
    };
    const Participant::Suggestion suggestion{"Bob", 0.9};
    const Case cases[] = {
        {"alone, named, tagged", participant(1, "Anna"), 1, {{1, {"T1", "T2"}}}, ParticipantControl::Kind::button,
         "Anna (T1, T2). Rename this speaker"},
        {"alone, named, no tags", participant(1, "Anna"), 1, {{2, {"T"}}}, ParticipantControl::Kind::button,
         "Rename this speaker"},
        {"alone, unnamed with tags", participant(1), 1, {{1, {"T"}}}, ParticipantControl::Kind::button,
         "Rename this speaker"},
        {"named with a stale suggestion", participant(2, "Anna", suggestion), 2, {},
         ParticipantControl::Kind::menu,
         "Rename this speaker, or merge it into another one if it's the same person"},
        {"one of two, tagged", participant(2, "Anna"), 2, {{2, {"T"}}}, ParticipantControl::Kind::menu,
         "Anna (T). Rename this speaker, or merge it into another one if it's the same person"},
    };
    for (const Case& c : cases) {
        const ParticipantControl control = ParticipantControl::make(c.participant, c.count, c.tags);
        EXPECT_EQ(control.kind, c.kind) << c.name;
        EXPECT_EQ(control.help, c.help) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::ui
