// German, Spanish and French spoken-to-written decimals and scaled numbers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/decimal.hpp"
#include "verbalith/itn/es/decimal.hpp"
#include "verbalith/itn/fr/decimal.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn {
namespace {

using verbalith::tests::take;

TEST(ItnDecimals, WriteDecimalsInEachLanguage) {
    const SpanTagger de = &de::decimal::parse, es = &es::decimal::parse, fr = &fr::decimal::parse;
    const WritingCase cases[] = {
        {de, "drei komma eins vier", "3,14"}, {de, "minus null komma f\xC3\xBCnf", "-0,5"},
        {de, "zwei komma f\xC3\xBCnf millionen", "2,5 millionen"}, {de, "zwei komma vier millionen", "2,4 millionen"},
        {de, "null komma null", "0,0"}, {de, "zwei millionen", "2 millionen"},
        {de, "kommandant", std::nullopt}, {de, "drei komma", std::nullopt},
        {de, "zwei komma f\xC3\xBCnfundzwanzig", std::nullopt}, {de, "millionen", std::nullopt},
        {es, "menos dos coma cinco", "-2,5"}, {es, "tres punto catorce", "3.14"}, {es, "cero coma cero cinco", "0,05"},
        {es, "dos coma cinco millones", "2,5 millones"}, {es, "dos millones", "2 millones"},
        {es, "tres coma ciento veinte", "3,120"}, {es, "uno coma treinta y dos", "1,32"}, {es, "punto cinco", ".5"},
        {es, "mil doscientos millones", "1200 millones"},
        // Without its accent as with it ("veintidós").
        {es, "uno coma veintidos", "1,22"}, {es, "coma cinco", std::nullopt}, {es, "cinco", std::nullopt},
        {fr, "trois virgule un quatre un cinq neuf", "3,141 59"},
        {fr, "mille deux cent trente-quatre virgule cinq", "1 234,5"}, {fr, "moins deux virgule cinq", "-2,5"},
        {fr, "z\xC3\xA9ro virgule cinq", "0,5"}, {fr, "deux virgule cinq millions", "2,5 millions"},
        {fr, "deux mille", "2 mille"}, {fr, "deux Millions", "2 Millions"}, {fr, "virgule cinq", ",5"},
        {fr, "deux virgule vingt-cinq", "2,25"},
        {fr, "deux virgule", std::nullopt}, {fr, "deux pommes", std::nullopt},
    };
    for (const auto& [tagger, spoken, written] : cases) EXPECT_EQ(tagger(spoken), written) << spoken;
}

// A count before a scale word is written as a count of that scale only while it is
// smaller than the scale; a larger one ("un million deux cent" before "mille") means the
// scale word closes one longer number, written whole with its true value.
TEST(ItnDecimals, ACountAsLargeAsItsScaleWordIsPartOfOneNumber) {
    const SpanTagger de = &de::decimal::parse, es = &es::decimal::parse, fr = &fr::decimal::parse;
    const WritingCase taggers[] = {
        {de, "eine milliarde zwei millionen", std::nullopt}, {de, "zwei milliarden fuenfhundert millionen", std::nullopt},
        {de, "neunhundertneunundneunzig millionen", "999 millionen"},
        {es, "mil millones doscientos millones", std::nullopt}, {es, "novecientos mil millones", "900000 millones"},
        {fr, "un million deux cent mille", std::nullopt}, {fr, "trois millions cinq cent mille", std::nullopt},
        {fr, "un milliard deux millions", std::nullopt}, {fr, "neuf cent quatre-vingt-dix-neuf mille", "999 mille"},
    };
    for (const auto& [tagger, spoken, written] : taggers) EXPECT_EQ(tagger(spoken), written) << spoken;
    const struct {
        const char* code;
        const char* spoken;
        const char* written;
    } sentences[] = {
        {"de", "Es gibt eine milliarde zwei millionen Sterne.", "Es gibt 1002000000 Sterne."},
        {"de", "Es leben zwei milliarden fuenfhundert millionen Menschen dort.", "Es leben 2500000000 Menschen dort."},
        {"fr", "Il y a un million deux cent mille personnes.", "Il y a 1200000 personnes."},
        {"fr", "La ville compte trois millions cinq cent mille habitants.", "La ville compte 3500000 habitants."},
        {"fr", "Il y a un milliard deux cent millions de dollars.", "Il y a 1200000000 de dollars."},
        {"fr", "Il a gagné deux millions de dollars.", "Il a gagné 2 millions de dollars."},
        {"es", "Hay mil millones doscientos millones de personas.", "Hay 1200000000 de personas."},
        {"es", "Hay dos mil millones de personas.", "Hay 2000 millones de personas."},
    };
    for (const auto& c : sentences) EXPECT_EQ(take(roro_normalize_sentence_lang(c.spoken, c.code)), c.written) << c.spoken;
}

// A Spanish thousand after a decimal's fraction scales it, alone or before "millones",
// as "3,5 mil millones" is written; the fraction's digits are not read into it.
TEST(ItnDecimals, ASpanishThousandAfterTheFractionScalesIt) {
    const WritingCase taggers[] = {
        {&es::decimal::parse, "tres coma cinco mil millones", "3,5 mil millones"},
        {&es::decimal::parse, "dos coma cinco mil", "2,5 mil"},
        {&es::decimal::parse, "tres punto cinco mil millones", "3.5 mil millones"},
        {&es::decimal::parse, "tres coma mil", std::nullopt},
    };
    for (const auto& [tagger, spoken, written] : taggers) EXPECT_EQ(tagger(spoken), written) << spoken;
    const std::pair<const char*, const char*> sentences[] = {
        {"tres coma cinco mil millones de euros", "3,5 mil millones de euros"},
        {"unos dos coma cinco mil habitantes", "unos 2,5 mil habitantes"},
        {"una deuda de cuatro coma dos mil millones", "una deuda de 4,2 mil millones"},
        {"menos dos coma cinco mil", "-2,5 mil"},
    };
    for (const auto& [spoken, written] : sentences) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

TEST(ItnDecimals, SentencesReachTheDecimalTaggers) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("drei komma eins vier", "de")), "3,14");
    EXPECT_EQ(take(roro_normalize_sentence_lang("dos millones", "es")), "2 millones");
    EXPECT_EQ(take(roro_normalize_sentence_lang("deux Millions", "fr")), "2 Millions");
}

}  // namespace
}  // namespace verbalith::itn
