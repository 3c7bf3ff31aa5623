// German, Spanish and French spoken-to-written fractions and mixed numbers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/fraction.hpp"
#include "verbalith/itn/es/fraction.hpp"
#include "verbalith/itn/fr/fraction.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn {
namespace {

using verbalith::tests::take;

TEST(ItnFractions, WriteFractionsInEachLanguage) {
    const SpanTagger de = &de::fraction::parse, es = &es::fraction::parse, fr = &fr::fraction::parse;
    const WritingCase cases[] = {
        {de, "drei viertel", "3/4"}, {de, "ein halb", "1/2"}, {de, "ein halbes", "1/2"}, {de, "null drittel", "0/3"},
        {de, "minus zwei drittel", "-2/3"}, {de, "zwei drei viertel", "2 3/4"}, {de, "ein hundertstel", "1/100"},
        {de, "drei zwei hundertstel", "3/200"}, {de, "Drei Viertel", "3/4"},
        {de, "zwei und drei viertel", "2 3/4"}, {de, "Ein und ein halb", "1 1/2"}, {de, "und ein halb", std::nullopt},
        {de, "halb", std::nullopt}, {de, "ein tausendstel", std::nullopt}, {de, "drei katzen", std::nullopt},
        {es, "tres cuartos", "3/4"}, {es, "menos un medio", "-1/2"}, {es, "dos y tres cuartos", "2 3/4"},
        {es, "una quinta", "1/5"}, {es, "un cientotresavos", "1/103"}, {es, "un treintaiunavo", "1/31"},
        {es, "un medio", "un medio"}, {es, "media", "media"}, {es, "un tercio", "un tercio"},
        {es, "dos sextas", std::nullopt}, {es, "tres gatos", std::nullopt},
        {fr, "demi", "1/2"}, {fr, "un tiers", "1/3"}, {fr, "trois quarts", "3/4"},
        {fr, "deux cinqui\xC3\xA8mes", "2/5"}, {fr, "une quatre-vingt-dixi\xC3\xA8me", "1/90"},
        {fr, "deux et demi", "2 1/2"}, {fr, "un et demi", "1 1/2"},
        {fr, "cinqui\xC3\xA8me", std::nullopt}, {fr, "un deuxi\xC3\xA8me", std::nullopt},
    };
    for (const auto& [tagger, spoken, written] : cases) EXPECT_EQ(tagger(spoken), written) << spoken;
}

// "un tiers" after a preposition that takes a person is a third party, unless what is
// divided follows it.
TEST(ItnFractions, AThirdPartyIsNoFraction) {
    const std::pair<const char*, const char*> rows[] = {
        {"Ce service est fourni par un tiers.", "Ce service est fourni par un tiers."},
        {"Ne transmettez rien \xC3\xA0 un tiers", "Ne transmettez rien \xC3\xA0 un tiers"},
        {"maintenu par un tiers externe", "maintenu par un tiers externe"},
        {"confier la cl\xC3\xA9 \xC3\xA0 un tiers de confiance", "confier la cl\xC3\xA9 \xC3\xA0 un tiers de confiance"},
        {"Partager avec un tiers, puis fermer", "Partager avec un tiers, puis fermer"},
        {"envoy\xC3\xA9" "es chez un tiers (un h\xC3\xA9" "bergeur)", "envoy\xC3\xA9" "es chez un tiers (un h\xC3\xA9" "bergeur)"},
        {"Cela compte pour un tiers des voix.", "Cela compte pour 1/3 des voix."},
        {"Pour un tiers de l'\xC3\xA9" "cran", "Pour 1/3 de l'\xC3\xA9" "cran"},
        {"avec un tiers de quatre-vingt-dix", "avec 1/3 de 90"},
        {"il en coupe un tiers", "il en coupe 1/3"},
        {"par deux tiers", "par 2/3"},
    };
    for (const auto& [spoken, written] : rows) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "fr")), written) << spoken;
}

// Quarters before the noun of a set phrase are no figure; quarters of a thing measured
// or divided still are.
TEST(ItnFractions, QuartersOfASetPhraseAreNoFraction) {
    const std::pair<const char*, const char*> rows[] = {
        {"La m\xC3\xA9lodie monte d'un quart de ton.", "La m\xC3\xA9lodie monte d'un quart de ton."},
        {"Attendez un quart d'heure.", "Attendez un quart d'heure."},
        {"La pause dure un quart d\xE2\x80\x99heure.", "La pause dure un quart d\xE2\x80\x99heure."},
        {"Il reste trois quarts d'heure avant le d\xC3\xA9part.", "Il reste trois quarts d'heure avant le d\xC3\xA9part."},
        {"L'\xC3\xA9quipe joue un quart de finale.", "L'\xC3\xA9quipe joue un quart de finale."},
        {"Un quart de si\xC3\xA8" "cle plus tard", "Un quart de si\xC3\xA8" "cle plus tard"},
        {"Tournez la vis d'un quart de tour.", "Tournez la vis d'un quart de tour."},
        {"Il se trompe les trois quarts du temps.", "Il se trompe les trois quarts du temps."},
        {"Versez trois quarts de litre.", "Versez 3/4 de litre."},
        {"Un quart des voix suffit.", "1/4 des voix suffit."},
    };
    for (const auto& [spoken, written] : rows) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "fr")), written) << spoken;
}

TEST(ItnFractions, SentencesReachTheFractionTaggers) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("drei viertel", "de")), "3/4");
    EXPECT_EQ(take(roro_normalize_sentence_lang("tres cuartos", "es")), "3/4");
    EXPECT_EQ(take(roro_normalize_sentence_lang("un tiers", "fr")), "1/3");
}

}  // namespace
}  // namespace verbalith::itn
