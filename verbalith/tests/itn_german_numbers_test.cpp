// German spoken-to-written numbers: the compound splitter, the reader and the cardinal
// tagger.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/tests/number_word_rows.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::de {
namespace {

using verbalith::tests::take;

TEST(ItnGermanCardinal, SplitsCompoundsLongestPieceFirst) {
    EXPECT_EQ(cardinal::decompose_compound("dreihundertf\xC3\xBCnfundzwanzigtausend"),
              "drei hundert f\xC3\xBCnf und zwanzig tausend");
    EXPECT_EQ(cardinal::decompose_compound("achtzehnhundertneunundneunzig"), "achtzehn hundert neun und neunzig");
    EXPECT_EQ(cardinal::decompose_compound("zehntausend"), "zehn tausend");
    EXPECT_EQ(cardinal::decompose_compound("einundzwanzigste"), "einundzwanzigste");
    EXPECT_EQ(cardinal::decompose_compound("zwei-und-zwanzig"), "zwei und zwanzig");
}

TEST(ItnGermanCardinal, ReadsNumberWords) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"zweihundertdreiundvierzig", "243"}, {"tausendzwei", "1002"}, {"achtzehnhundertneunundneunzig", "1899"},
        {"zwei millionen dreihunderttausend", "2300000"}, {"ein-und-zwanzig", "21"}, {"  zehn  ", "10"},
        {"null", std::nullopt}, {"hundert", std::nullopt}, {"tausend", std::nullopt}, {"", std::nullopt},
        {"zwei \xC3\xA4pfel", std::nullopt},
        // Twenty "hundert" in a row pass 128 bits: declined, not wrapped.
        {"zwei hundert hundert hundert hundert hundert hundert hundert hundert hundert hundert hundert hundert "
         "hundert hundert hundert hundert hundert hundert hundert hundert hundert", std::nullopt},
    };
    tests::expectWordsReadAs(cases, &cardinal::words_to_number);
}

TEST(ItnGermanCardinal, TagsCardinals) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"zweiundzwanzig", "22"}, {"zwei und zwanzig", "22"}, {"zwei-und-zwanzig", "22"}, {"Zwei", "zwei"},
        {"zehn", "10"}, {"elf", "11"}, {"zwanzig", "20"}, {"einhundert", "100"}, {"ein hundert", "100"},
        {"eintausend", "1000"}, {"eine million", "1000000"}, {"zwei millionen dreihunderttausend", "2300000"},
        {"minus einundzwanzig", "-21"}, {"minus zwei", "-2"}, {"drei\xC3\x9Fig", "30"}, {"DREISSIG", "30"},
        {"minus null", std::nullopt}, {"minus", std::nullopt}, {"zwei drei", std::nullopt}, {"zwanzig f\xC3\xBCnf", std::nullopt},
        {"hundert", std::nullopt}, {"tausend", std::nullopt}, {"und drei", std::nullopt},
        {"zweihundert \xC3\xA4pfel", std::nullopt}, {"einundzwanzigste", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(cardinal::parse(span), written) << span;
}

TEST(ItnGermanCardinal, SentencesInGerman) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("zwei und zwanzig", "de")), "22");
    EXPECT_EQ(take(roro_normalize_sentence_lang("ich habe zweiundzwanzig katzen", "de")), "ich habe 22 katzen");
}

}  // namespace
}  // namespace verbalith::itn::de
