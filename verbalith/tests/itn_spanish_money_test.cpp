// Spanish spoken-to-written money.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/es/money.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::es {
namespace {

using verbalith::tests::take;

TEST(ItnSpanishMoney, WritesAmounts) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"cinco euros con veinte c\xC3\xA9ntimos", "\xE2\x82\xAC" "5,20"}, {"cinco euros veinte", "\xE2\x82\xAC" "5,20"},
        {"cinco euros con veinte", "\xE2\x82\xAC" "5,20"}, {"cinco d\xC3\xB3lares con veinte centavos", "$5,20"},
        {"cinco d\xC3\xB3lares y diez centavos", "$5,10"}, {"diez d\xC3\xB3lares estadounidenses", "US$10"},
        {"cinco pesos mexicanos", "Mex$5"}, {"cinco d\xC3\xB3lares y diez d\xC3\xB3lares", "$5 y $10"},
        {"dos millones de euros", "\xE2\x82\xAC" "2 millones"}, {"un mill\xC3\xB3n de euros", "\xE2\x82\xAC" "1 mill\xC3\xB3n"},
        {"dos punto cinco millones de euros", "\xE2\x82\xAC" "2.5 millones"}, {"dos mil euros", "\xE2\x82\xAC" "2000"},
        // Every scale word of the cardinal reader up to "billones", "millardos" too.
        {"tres millardos de euros", "\xE2\x82\xAC" "3 millardos"}, {"un bill\xC3\xB3n de d\xC3\xB3lares", "$1 bill\xC3\xB3n"},
        {"cien euros", "\xE2\x82\xAC" "100"}, {"veinte centavos", "$0,20"}, {"cinco c\xC3\xA9ntimos", "\xE2\x82\xAC" "0,05"},
        {"cinco chones", "\xE2\x82\xA9" "0,05"},
        // The names as the way there says them, without their accents.
        {"doce euros con cincuenta centimos", "\xE2\x82\xAC" "12,50"}, {"cincuenta centimos", "\xE2\x82\xAC" "0,50"},
        {"un centimo", "\xE2\x82\xAC" "0,01"}, {"veinticinco dolares", "$25"}, {"un dolar", "$1"},
        {"veinticinco dolares con cincuenta centavos", "$25,50"}, {"tres dolares y cinco centimos", "$3,05"},
        // A count of 100 or more is no subunit.
        {"ciento cincuenta centavos", std::nullopt}, {"cinco euros con ciento cincuenta", std::nullopt},
        {"euros", std::nullopt}, {"cinco gatos", std::nullopt},
        // A count after the name: a name of two words, one in capitals, one with its accent left out.
        {"diez d\xC3\xB3lares estadounidenses veinte", "US$10,20"}, {"tres Quetzales cincuenta", "q3,50"},
        {"cuatro dolares cinco", "$4,05"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(money::parse(spoken), written) << spoken;
}

TEST(ItnSpanishMoney, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("pago cien euros", "es")), "pago \xE2\x82\xAC" "100");
}

// "un", "una" and "veintiún" after "con" stand before a noun: no cents. They were read as
// one cent ("€140,01 15 %") or 21 cents.
TEST(ItnSpanishMoney, AnArticleAfterConIsNoCents) {
    const std::pair<const char*, const char*> cases[] = {
        {"ciento cuarenta euros con un quince por ciento de impuestos", "\xE2\x82\xAC" "140 con un 15 % de impuestos"},
        {"pag\xC3\xB3 veinte euros con un billete de cincuenta", "pag\xC3\xB3 \xE2\x82\xAC" "20 con un billete de 50"},
        {"diez euros con una tarjeta de cr\xC3\xA9" "dito", "\xE2\x82\xAC" "10 con una tarjeta de cr\xC3\xA9" "dito"},
        {"cincuenta euros con veinti\xC3\xBAn socios", "\xE2\x82\xAC" "50 con 21 socios"},
        {"dos euros con un poco de suerte", "\xE2\x82\xAC" "2 con un poco de suerte"},
        // The cents said alone, or named, still are.
        {"cinco euros con uno", "\xE2\x82\xAC" "5,01"},
        {"cinco euros con veinte", "\xE2\x82\xAC" "5,20"},
        {"treinta euros con veinti\xC3\xBAn c\xC3\xA9ntimos", "\xE2\x82\xAC" "30,21"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

// Amounts come back from both routes whole: before, the name or the subunit was left.
TEST(ItnSpanishMoney, ComeBackFromTheirSpokenForm) {
    const char* const cases[] = {
        "Cuesta $25 hoy.", "Cuesta $25,50 hoy.", "Pago $0,05 y $3.", "Gastamos \xE2\x82\xAC" "362,27 en gasolina.",
        "Total: \xE2\x82\xAC" "0,50", "Entre $12 y $40.",
    };
    tests::expectBothRoutesComeBack(cases, true, "es");
}

// A debit said with "menos" is written "-€45,20", as a ledger does: the minus was written
// on a bare number with the cents apart ("-45 euros con €0,20").
TEST(ItnSpanishMoney, WritesADebitWithItsSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"saldo: menos cuarenta y cinco euros con veinte centimos", "saldo: -\xE2\x82\xAC" "45,20"},
        {"quedan menos quince euros en la cuenta", "quedan -\xE2\x82\xAC" "15 en la cuenta"},
        {"reembolso menos veinte d\xC3\xB3lares al cliente", "reembolso -$20 al cliente"},
        {"la diferencia es menos setenta y cinco c\xC3\xA9ntimos", "la diferencia es -\xE2\x82\xAC" "0,75"},
        {"menos dos mil trescientos euros con sesenta centimos", "-\xE2\x82\xAC" "2300,60"},
        // A difference of two numbers and a bare signed number keep their readings.
        {"veinte menos cinco euros", "20 - 5 euros"},
        {"menos cinco grados", "-5 \xC2\xB0"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

}  // namespace
}  // namespace verbalith::itn::es
