// German spoken-to-written numbers: the compound splitter, the reader and the cardinal
// tagger.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// "und" between two numbers parts them unless it joins a unit to its tens or ends a
// hundred or a thousand with a remainder below a hundred: "zwischen dreihundert und zehn
// millionen" came back "zwischen 310 millionen".
TEST(ItnGermanCardinal, AndPartsTwoNumbersItDoesNotJoin) {
    const std::pair<const char*, const char*> cases[] = {
        {"Werte zwischen dreihundert und zehn millionen sind erlaubt.", "Werte zwischen 300 und 10 millionen sind erlaubt."},
        {"zwischen dreihundert und zehntausend Pixel", "zwischen 300 und 10000 Pixel"},
        {"zwischen zweihundert und f\xC3\xBCnftausend Metern", "zwischen 200 und 5000 Metern"},
        {"zwischen eintausend und zehn millionen Sternen", "zwischen 1000 und 10 millionen Sternen"},
        {"zwischen zw\xC3\xB6lfhundert und zweitausend Punkten", "zwischen 1200 und 2000 Punkten"},
        {"zwischen achthundert und zwanzigtausend Objekten", "zwischen 800 und 20000 Objekten"},
        {"zwei und zwanzig", "22"},
        {"hundert und zehn", "110"},
        {"tausend und eins", "1001"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

// "ein" before a mark that closes the clause is the verb's particle ("geben Sie ... ein"):
// no number, whole or decimal, reads it as a digit; the numeral "ein" before its noun
// and "eins" as the last digit are still read.
TEST(ItnGermanCardinal, LeavesTheVerbsParticleEinAfterANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"geben Sie zwanzig ein.", "geben Sie 20 ein."},
        {"Geben Sie zw\xC3\xB6lf komma f\xC3\xBCnf ein.", "Geben Sie 12,5 ein."},
        {"Stellen Sie zwei komma null ein.", "Stellen Sie 2,0 ein."},
        {"Sie stellen null komma f\xC3\xBCnf ein, um den Wert zu \xC3\xA4ndern", "Sie stellen 0,5 ein, um den Wert zu \xC3\xA4ndern"},
        {"Tragen Sie hier drei komma eins vier ein;", "Tragen Sie hier 3,14 ein;"},
        {"stellt den Wert auf zwei komma f\xC3\xBCnf ein)", "stellt den Wert auf 2,5 ein)"},
        {"Geben Sie f\xC3\xBCr den Zins vier komma zwei f\xC3\xBCnf ein!", "Geben Sie f\xC3\xBCr den Zins 4,25 ein!"},
        {"Der Wert ist drei komma eins.", "Der Wert ist 3,1."},
        {"Es ist ein Uhr.", "Es ist 1 Uhr."},
        {"Es gibt zwei komma eins f\xC3\xBCnf Punkte", "Es gibt 2,15 Punkte"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

}  // namespace
}  // namespace verbalith::itn::de
