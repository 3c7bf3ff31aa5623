#include <gtest/gtest.h>

#include <algorithm>

#include "app/transcription/whisper_language.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::transcription {
namespace {

struct EnabledCase {
    const char* value;
    std::vector<std::string> codes;
};
class WhisperLanguageEnabled : public testing::TestWithParam<EnabledCase> {};

TEST_P(WhisperLanguageEnabled, KeepsKnownCodesInOrder) {
    EXPECT_EQ(WhisperLanguage::enabled(GetParam().value), GetParam().codes) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, WhisperLanguageEnabled,
                         testing::Values(EnabledCase{"de,en", {"de", "en"}}, EnabledCase{"en,,de", {"en", "de"}},
                                         EnabledCase{" de", {"en"}}, EnabledCase{"xx", {"en"}},
                                         EnabledCase{"", {"en"}}, EnabledCase{"en,en", {"en", "en"}},
                                         EnabledCase{"ru,xx,de", {"ru", "de"}}));

struct CurrentCase {
    std::optional<std::string> chosen;
    std::optional<std::string> enabled;
    std::optional<std::string> expected;
};
class WhisperLanguageCurrent : public testing::TestWithParam<CurrentCase> {};

TEST_P(WhisperLanguageCurrent, FollowsTheChoiceAndTheEnabledList) {
    platform::TemporaryFolder folder;
    platform::Preferences preferences(folder.path() / "preferences.json");
    if (GetParam().chosen) preferences.set(WhisperLanguage::languageKey, *GetParam().chosen);
    if (GetParam().enabled) preferences.set(WhisperLanguage::enabledKey, *GetParam().enabled);
    EXPECT_EQ(WhisperLanguage::current(preferences), GetParam().expected)
        << GetParam().chosen.value_or("-") << " / " << GetParam().enabled.value_or("-");
}

INSTANTIATE_TEST_SUITE_P(Values, WhisperLanguageCurrent,
                         testing::Values(CurrentCase{"auto", "en,de", std::nullopt}, CurrentCase{"auto", "de", "de"},
                                         CurrentCase{"fr", "en,de", "en"}, CurrentCase{std::nullopt, std::nullopt, "en"},
                                         CurrentCase{"de", "en,de", "de"}));

TEST(WhisperLanguageAll, HasEnglishNamesSortedByName) {
    const auto& all = WhisperLanguage::all();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    const auto find = [&](const char* code) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.code == code; });
        return found == all.end() ? std::string() : found->name;
    };
    EXPECT_EQ(find("en"), "English");
    EXPECT_EQ(find("de"), "German");
    // Codes are unique although some languages have two names in the engine's table.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].code, all[j].code);
    }
}

}  // namespace
}  // namespace quorvane::transcription
