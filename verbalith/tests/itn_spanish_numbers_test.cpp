// Spanish spoken-to-written numbers: the reader and the cardinal tagger.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/tests/number_word_rows.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::es {
namespace {

using verbalith::tests::take;

TEST(ItnSpanishCardinal, ReadsNumberWords) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"mil novecientos noventa y nueve", "1999"}, {"dos millones trescientos mil", "2300000"}, {"mil", "1000"},
        {"mill\xC3\xB3n", "1000000"}, {"veinti\xC3\xBAn mil", "21000"}, {"dos mil millones", "2000000000"},
        {"mil billones", "1000000000000000"}, {"cero", "0"}, {" cero ", "0"}, {"cero cero", std::nullopt},
        {"", std::nullopt}, {"y", std::nullopt}, {"manzanas", std::nullopt},
        // The words the way there says without their accents.
        {"veintidos", "22"}, {"dieciseis", "16"}, {"dos mil dieciseis", "2016"}, {"veintitres", "23"},
        {"veintiseis mil", "26000"}, {"veintiun mil", "21000"}, {"mil novecientos veintidos", "1922"},
        {"un millon cuarenta y ocho mil quinientos setenta y seis", "1048576"}, {"millon", "1000000"},
        {"un billon doscientos", "1000000000200"},
        // Thirteen "mil" in a row pass 128 bits: declined, not wrapped.
        {"mil mil mil mil mil mil mil mil mil mil mil mil mil", std::nullopt},
    };
    tests::expectWordsReadAs(cases, &cardinal::words_to_number);
    EXPECT_EQ(cardinal::word_to_digit("una"), 1);
    EXPECT_EQ(cardinal::word_to_digit("diez"), std::nullopt);
    EXPECT_TRUE(cardinal::contains_heavy_structure("dos mil"));
    EXPECT_FALSE(cardinal::contains_heavy_structure("veinte treinta"));
}

TEST(ItnSpanishCardinal, TagsCardinals) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"ciento veinte", "120"}, {"mil novecientos noventa y nueve", "1999"}, {"dos mil millones", "2000000000"},
        {"menos cinco", "-5"}, {", veinte", ", 20"}, {", dos", ", dos"}, {"un", "1"}, {"cero", "cero"},
        {"once", "11"}, {"veintitr\xC3\xA9s", "23"}, {"cien", "100"}, {"treinta y cinco", "35"},
        {"entre cinco y diez", "entre 5 y 10"}, {"Entre cinco y diez", "Entre 5 y 10"}, {"ENTRE QUINCE Y TREINTA", "ENTRE 15 Y 30"},
        {"Entre treinta y seis", "Entre 36"},
        // The first " y " inside "treinta y cinco" is no range cut.
        {"entre treinta y cinco y cuarenta", "entre 35 y 40"},
        // Every " y " joins a tens word and a unit: one number, no range.
        {"entre treinta y cinco", "entre 35"}, {"entre doscientos cuarenta y dos", "entre 242"},
        {"entre treinta y cuarenta", "entre 30 y 40"}, {"entre veinte y cinco", "entre 20 y 5"},
        {"uno dos", std::nullopt}, {"cinco menos dos", std::nullopt},
        {"veinte treinta cuarenta cincuenta", std::nullopt}, {"entre cinco y manzanas", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(cardinal::parse(span), written) << span;
}

TEST(ItnSpanishCardinal, SentencesInSpanish) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("tengo ciento veinte libros", "es")), "tengo 120 libros");
    EXPECT_EQ(take(roro_normalize_sentence_lang("entre treinta y seis personas", "es")), "entre 36 personas");
    EXPECT_EQ(take(roro_normalize_sentence_lang("se dividi\xC3\xB3 entre noventa y uno", "es")), "se dividi\xC3\xB3 entre 91");
}

// Numbers the way there says without their accents come back whole, in a year, a range,
// a count and a date.
TEST(ItnSpanishCardinal, ComeBackFromTheirSpokenForm) {
    const char* const cases[] = {
        "Copyright 2016 Software Freedom Conservancy Inc.", "Daniel Mustieles, 2014-2016", "Solo im\xC3\xA1genes de 12 y de 16 bits.",
        "Hay 22 estrellas y 26 planetas.", "Son 1923 casas.", "Copyright 2010, 2026", "un factor de 24 o 16.",
        "Mano izquierda, 16 registros", "Entre 1996 y 2023 se publicaron.", "Entre 35 y 40 personas.",
        "Tama\xC3\xB1o: 1048576 bytes", "Quedan 1500000 bytes libres.", "Son 3001000000000 bytes.",
    };
    tests::expectBothRoutesComeBack(cases, true, "es");
}

// An English line in a Spanish text says "once" as the adverb: it comes back as a word;
// in a Spanish sentence it is still 11.
TEST(ItnSpanishCardinal, OnceInAnEnglishLineStaysAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"Once the package is built, upload it to the archive.", "Once the package is built, upload it to the archive."},
        {"Once you have the key, sign the file with it.", "Once you have the key, sign the file with it."},
        {"The hook runs once for each package in the list.", "The hook runs once for each package in the list."},
        {"It is read only once, when the daemon starts.", "It is read only once, when the daemon starts."},
        {"You only need to do this once.", "You only need to do this once."},
        {"Once set, the flag cannot be cleared until the next boot.", "Once set, the flag cannot be cleared until the next boot."},
        // After a name it is the number the name counts.
        {"It has been removed from Debian once and it is gone.", "It has been removed from Debian 11 and it is gone."},
        {"Llegaron once personas a la reuni\xC3\xB3n.", "Llegaron 11 personas a la reuni\xC3\xB3n."},
        {"El tren sale a las once de la noche.", "El tren sale a las 11 de la noche."},
        {"Once jugadores forman un equipo de f\xC3\xBAtbol.", "11 jugadores forman un equipo de f\xC3\xBAtbol."},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

}  // namespace
}  // namespace verbalith::itn::es
