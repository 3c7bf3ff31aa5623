// French spoken-to-written numbers: the reader, the cardinal tagger and the two-word
// rule of whole-text French.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/api/normalize.hpp"
#include "verbalith/capi/roro.h"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/tests/number_word_rows.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::fr {
namespace {

using verbalith::tests::take;

TEST(ItnFrenchCardinal, ReadsNumberWords) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"quatre-vingt-dix-sept", "97"}, {"soixante-dix", "70"}, {"soixante et onze", "71"}, {"vingt et un", "21"},
        {"cent quatre-vingts", "180"}, {"deux cents", "200"}, {"mille deux cents", "1200"},
        {"un million deux cent mille", "1200000"}, {"cent", "100"}, {"mille", "1000"}, {"trois vingts", "60"},
        {"trois cent vingt", "320"}, {"zero", std::nullopt}, {"  ", std::nullopt}, {"mil", std::nullopt},
        {"cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent cent",
         std::nullopt},
    };
    tests::expectWordsReadAs(cases, &cardinal::words_to_number);
}

TEST(ItnFrenchCardinal, TagsCardinals) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"quatre-vingt-dix-neuf", "99"}, {"soixante et onze", "71"}, {"vingt et un", "21"}, {"septante-cinq", "75"},
        {"deux mille vingt-quatre", "2024"}, {"moins vingt-deux", "-22"}, {"moins cinq", "-5"}, {"zero", "zero"},
        {"dix", "10"}, {"seize", "16"}, {"dix-sept", "17"}, {"vingt-deux", "22"}, {"quatre-vingts", "80"},
        {"octante", "80"}, {"cent", "100"},
        {"vingt deux", std::nullopt}, {"cinq", std::nullopt}, {"un", std::nullopt}, {"z\xC3\xA9ro", std::nullopt},
        {"mil neuf cent", std::nullopt}, {"moins vingt deux", std::nullopt}, {"vingt pourcent", std::nullopt},
        {"quatre vingt dix", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(cardinal::parse(span), written) << span;
}

TEST(ItnFrenchCardinal, WholeTextTwoWordRule) {
    EXPECT_EQ(normalize_with_lang("vingt pommes", "fr"), "20 pommes");
    EXPECT_EQ(normalize_with_lang("neuf pommes", "fr"), "neuf pommes");
    EXPECT_EQ(normalize_with_lang("vingt-deux", "fr"), "22");
    EXPECT_EQ(take(roro_normalize_sentence_lang("il a vingt-deux ans", "fr")), "il a 22 ans");
}

}  // namespace
}  // namespace verbalith::itn::fr
