// English spoken-to-written money and decimals: tables of spoken span and written form
// (or a decline), and the sentence scanner reaching them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/money.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishMoney, WritesAmounts) {
    expectWritings(&money::parse, {
        {"twenty dollars", "$20"},
        {"five dollars and five cents", "$5.05"},
        {"one dollar and one cent", "$1.01"},
        {"one dollar", "$1"},
        {"one cent", "$0.01"},
        {"two cents", "$0.02"},
        {"fifty cents", "$0.50"},
        {"Five Million Dollars", "$5 Million"},
        {"FIVE MILLION WON", "\xE2\x82\xA9" "5 million"},
        {"three billion yen", "\xC2\xA5" "3 billion"},
        {"two point five million yuan", "2.5 million yuan"},
        {"ten million yuan", "10 million yuan"},
        {"two point five million dollars", "$2.5 million"},
        {"fifteen hundred dollars", "$1500"},
        {"twenty three hundred dollars", "$2300"},
        {"three thousand five hundred dollars", "$3500"},
        {"a thousand five hundred dollars", "$1500"},
        {"two thousand three hundred dollar", "$2300"},
        {"two million three hundred dollars", "$2000300"},
        {"nine hundred thousand nine hundred dollars", "$900900"},
        {"one hundred dollars", "$100"},
        {"five hundred thousand dollars", "$500000"},
        {"one fifty dollars", "$150"},
        {"five point two five dollars", "$5.25"},
        {"five point five dollars", "$5.5"},
        {"point five dollars", "$.5"},
        {"five dollars fifty", "$5.50"},
        {"five dollars and fifty", "$5.50"},
        {"five dollars ninety nine", "$5.99"},
        {"ten united states dollars and five cents", "$10.05"},
        // Hundreds said in pairs before cents, as the whole dollars read them.
        {"one twenty five dollars and ten cents", "$125.10"},
        {"three forty dollars and fifty cents", "$340.50"},
        {"two fifty five dollars and one cent", "$255.01"},
        {"nine ninety nine dollars ninety nine", "$999.99"},
    });
    expectWritings(&money::parse, {
        {"one dollars", declines}, {"two cent", declines}, {"five won", declines}, {"five yen", declines},
        {"five dollars one hundred", declines}, {"dollars", declines}, {"twenty", declines},
        // Cents of 100 or more would change the amount once written after the point.
        {"one hundred fifty cents", declines}, {"five dollars and one hundred cents", declines},
        {"ten quintillion dollars", declines},
        // Words that make no one number are no sum of them.
        {"one twenty twenty dollars", declines}, {"five ten ten dollars", declines}, {"thirty forty dollars", declines},
        {"one twenty twenty five dollars", declines}, {"one twenty twenty dollars and ten cents", declines},
    });
}

TEST(ItnEnglishDecimal, WritesDecimalsAndScaledNumbers) {
    expectWritings(&decimal::parse, {
        {"zero point five", "0.5"},
        {"minus two point five", "-2.5"},
        {"negative point five", "-.5"},
        {"minus point five", "-.5"},
        {"point five", ".5"},
        {"one point oh five", "1.05"},
        {"one point five six seven", "1.567"},
        {"one point twenty five", "1.205"},
        {"five point five million", "5.5 million"},
        {"five million", "5 million"},
        {"one hundred Thousand", "100 Thousand"},
        // The parts of a version: no sum of words that make no one number.
        {"ten point twenty twenty point one", "10.2020.1"},
        {"one point thirty forty point two", "1.3040.2"},
        {"one twenty point five point two", "120.5.2"},
        {"ten point twenty point one", "10.20.1"},
        {"four point two point one", "4.2.1"},
        {"two point twenty one point three", "2.21.3"},
        // A name's number said before the version is written apart from it.
        {"eighty six four point three point zero", "86 4.3.0"},
        {"twelve two point three point zero", "12 2.3.0"},
        {"eighty six four point three point zero-one", "86 4.3.0-1"},
    });
    expectWritings(&decimal::parse, {{"five", declines}, {"million", declines}, {"point", declines},
                                     {"one point", declines}, {"one point apple", declines}});
}

TEST(ItnEnglishMoney, SentencesAndWholeSpans) {
    EXPECT_EQ(take(roro_normalize_sentence("i paid twenty dollars today")), "i paid $20 today");
    EXPECT_EQ(take(roro_normalize_sentence("it cost four thousand six hundred dollars")), "it cost $4600");
    const std::pair<const char*, const char*> spans[] = {
        {"five dollars and five cents", "$5.05"}, {"one dollar", "$1"}, {"Five Million Dollars", "$5 Million"},
        {"FIVE MILLION WON", "\xE2\x82\xA9" "5 million"}, {"two point five million dollars", "$2.5 million"},
        {"fifteen hundred dollars", "$1500"}, {"one dollars", "one dollars"}, {"point five", ".5"},
        {"one point oh five", "1.05"}, {"minus two point five", "-2.5"}, {"a hundred dollars", "$100"},
        {"a thousand dollars", "$1000"},
    };
    for (const auto& [spoken, written] : spans) EXPECT_EQ(take(roro_normalize(spoken)), written) << spoken;
}

// Cents after an amount in another currency are that currency's, never dollars.
TEST(ItnEnglishMoney, KeepsTheCentsOfAnotherCurrency) {
    const std::pair<const char*, const char*> sentences[] = {
        {"it costs nine euros fifty cents", "it costs 9 euros 50 cents"},
        {"it came to forty euros and fifty cents", "it came to 40 euros and 50 cents"},
        {"the fee is five francs ten cents", "the fee is 5 francs 10 cents"},
        {"ten euros one cent", "10 euros 1 cent"},
        // Dollars and cents alone keep the dollar sign.
        {"twenty dollars fifty cents", "$20.50"},
        {"a stamp is fifty cents", "a stamp is $0.50"},
    };
    for (const auto& [spoken, written] : sentences) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
}

// A debit said with "minus" is written with the sign before the currency's, the cents
// kept with their dollars.
TEST(ItnEnglishMoney, WritesADebitWithItsSign) {
    const std::pair<const char*, const char*> sentences[] = {
        {"the refund was minus seven dollars fifty cents today", "the refund was -$7.50 today"},
        {"a fee of minus three dollars applies", "a fee of -$3 applies"},
        {"balance: minus ninety nine cents now", "balance: -$0.99 now"},
        {"loss of minus two thousand five hundred dollars seventy five cents", "loss of -$2500.75"},
        {"minus five degrees and five dollars", "-5 degrees and $5"},
    };
    for (const auto& [spoken, written] : sentences) EXPECT_EQ(take(roro_normalize_sentence(spoken)), written) << spoken;
    expectWritings(&money::parse, {
        {"minus twelve dollars and twenty five cents", "-$12.25"},
        {"minus minus five dollars", declines},
        {"minus five", declines},
    });
}

}  // namespace
}  // namespace verbalith::itn::en
