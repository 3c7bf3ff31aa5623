// German spoken-to-written money.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/money.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::de {
namespace {

using verbalith::tests::take;

TEST(ItnGermanMoney, WritesAmounts) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"zwei euro und f\xC3\xBCnfzig cent", "\xE2\x82\xAC" "2,50"}, {"zwei dollar und f\xC3\xBCnf cent", "$2,05"},
        {"zwei pfund und zehn pence", "\xC2\xA3" "2,10"}, {"zwei euro f\xC3\xBCnf cent", "\xE2\x82\xAC" "2,05"},
        {"zwei euro zwei und zwanzig cent", "\xE2\x82\xAC" "2,22"}, {"zwei euro f\xC3\xBCnfzig", "\xE2\x82\xAC" "2,50"},
        {"f\xC3\xBCnf euro", "\xE2\x82\xAC" "5"}, {"f\xC3\xBCnfzig cent", "\xE2\x82\xAC" "0,50"},
        {"zehn pence", "\xC2\xA3" "0,10"}, {"drei millionen dollar", "$3 millionen"},
        {"zwei komma f\xC3\xBCnf millionen euro", "\xE2\x82\xAC" "2,5 millionen"},
        {"zwei komma f\xC3\xBCnf null euro", "\xE2\x82\xAC" "2,50"},
        {"zwei euro und hundertf\xC3\xBCnfzig cent", "\xE2\x82\xAC" "2 und 150 cent"},
        {"hundertf\xC3\xBCnfzig cent", "150 cent"},
        // A count of 100 or more after the currency word is no subunit: the amount stays whole.
        {"f\xC3\xBCnf euro hundert", std::nullopt},
        {"euro", std::nullopt}, {"f\xC3\xBCnf", std::nullopt}, {"zwei katzen", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(money::parse(spoken), written) << spoken;
    EXPECT_EQ(money::parse_decimal_digits("f\xC3\xBCnf null"), "50");
    EXPECT_EQ(money::parse_decimal_digits("f\xC3\xBCnfundzwanzig"), std::nullopt);
}

TEST(ItnGermanMoney, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("zwei euro und f\xC3\xBCnfzig cent", "de")), "\xE2\x82\xAC" "2,50");
    EXPECT_EQ(take(roro_normalize_sentence_lang("ich zahle f\xC3\xBCnf euro", "de")), "ich zahle \xE2\x82\xAC" "5");
}

}  // namespace
}  // namespace verbalith::itn::de
