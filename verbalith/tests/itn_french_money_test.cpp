// French spoken-to-written money.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/fr/money.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::fr {
namespace {

using verbalith::tests::take;

TEST(ItnFrenchMoney, WritesAmountsWithTheSymbolAfter) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"cinq euros", "5 \xE2\x82\xAC"}, {"un euro", "1 \xE2\x82\xAC"}, {"z\xC3\xA9ro euro", "0 \xE2\x82\xAC"},
        {"cinq euros et cinquante centimes", "5,50 \xE2\x82\xAC"}, {"cinq euros et cinquante", "5,50 \xE2\x82\xAC"},
        {"cinq euros cinquante", "5,50 \xE2\x82\xAC"}, {"cinq euros et cinq centimes", "5,05 \xE2\x82\xAC"},
        {"cinquante centimes", "0,50 \xE2\x82\xAC"}, {"cinq pence", "0,05 \xC2\xA3"},
        {"mille deux cents dollars", "1 200 $"}, {"deux virgule cinq euros", "2,5 \xE2\x82\xAC"},
        {"cinq francs suisses", "5 CHF"}, {"cinq livres et dix pence", "5,10 \xC2\xA3"},
        // "un livre" is a book; the pound is feminine.
        {"un livre", std::nullopt}, {"une livre", "1 \xC2\xA3"}, {"vingt et un livres", "21 \xC2\xA3"},
        {"deux millions d'euros", "2 millions d'euros"}, {"deux-millions de dollars", "2 millions de dollars"},
        {"trois milliards de personnes", "3 milliards de personnes"},
        {"deux millions d\xE2\x80\x99" "euros", "2 millions d\xE2\x80\x99" "euros"},
        {"cent centimes", std::nullopt}, {"euros", std::nullopt},
        // A count of 100 or more is no subunit: no amount with three digits after the comma.
        {"cinq euros cent cinquante", std::nullopt}, {"cinq euros et cent cinquante centimes", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(money::parse(spoken), written) << spoken;
    EXPECT_EQ(money::parse_money_number("un million deux cent mille"), "1 200 000");
}

TEST(ItnFrenchMoney, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("cinq euros et cinquante centimes", "fr")), "5,50 \xE2\x82\xAC");
}

}  // namespace
}  // namespace verbalith::itn::fr
