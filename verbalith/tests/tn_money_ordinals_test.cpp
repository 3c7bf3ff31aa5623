// German, Spanish and French written money, German and French ordinals and German
// decimals, spoken; each tagger reads the whole span or declines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/de/decimal.hpp"
#include "verbalith/tn/de/money.hpp"
#include "verbalith/tn/de/ordinal.hpp"
#include "verbalith/tn/es/money.hpp"
#include "verbalith/tn/fr/money.hpp"
#include "verbalith/tn/fr/ordinal.hpp"
#include "verbalith/tn/shared/european_money.hpp"

namespace verbalith::tn {
namespace {

using tests::take;
constexpr auto none = std::nullopt;

struct LanguageCase {
    const char* written;
    const char* code;
    const char* spoken;
};

TEST(TnMoney, German) {
    const auto m = &de::money::parse;
    expectReadings({
        {m, "\xE2\x82\xAC" "2", "zwei euro"},
        {m, "2 \xE2\x82\xAC", "zwei euro"},
        {m, "2 EUR", "zwei euro"},
        {m, "2EUR", "zwei euro"},
        {m, "$0", "null dollar"},
        {m, "\xC2\xA3" "2", "zwei pfund"},
        {m, "\xC2\xA5" "3", "drei yen"},
        {m, "\xE2\x82\xAC" "1", "ein euro"},
        {m, "\xE2\x82\xAC" "2,02", "zwei euro und zwei cent"},
        {m, "\xE2\x82\xAC" "0,02", "zwei cent"},
        {m, "\xE2\x82\xAC" "0,01", "eins cent"},
        {m, "\xC2\xA3" "0,01", "eins penny"},
        {m, "\xC2\xA3" "0,5", "fuenfzig pence"},
        {m, "\xE2\x82\xAC" "21,50", "einundzwanzig euro und fuenfzig cent"},
        {m, "\xE2\x82\xAC" "1.5", "ein euro und fuenfzig cent"},  // a lone "." is the decimal point
        {m, "\xE2\x82\xAC" "1.000,50", "eintausend euro und fuenfzig cent"},
        {m, "\xE2\x82\xAC" "1.000.000", "eine million euro"},  // twice it groups digits
        {m, "\xE2\x82\xAC" "1,000,000", "eine million euro"},
        {m, "\xE2\x82\xAC" "1 000", "eintausend euro"},
        {m, "  \xE2\x82\xAC 5 ", "fuenf euro"},
        {m, "\xE2\x82\xAC 2 millionen", "zwei millionen euro"},
        {m, "\xE2\x82\xAC 2,5 millionen", "zwei komma fuenf millionen euro"},
        {m, "\xE2\x82\xAC" "2,5millionen", "zwei komma fuenf millionen euro"},
        {m, "$1 milliarde", "eins milliarde dollar"},
        {m, "\xE2\x82\xAC" "1,5 billiarden", "eins komma fuenf billiarden euro"},
        {m, "\xE2\x82\xAC" "1.000.000 millionen", "eine million millionen euro"},
        // Only the euro trails, only with an amount of digits, spaces and separators.
        {m, "5 $", none},
        {m, "5 \xC2\xA3", none},
        {m, "5 \xC2\xA5", none},
        {m, "EUR 5", none},
        {m, "USD 5", none},
        {m, "5 eur", none},
        {m, "5 millionen \xE2\x82\xAC", none},
        {m, "ca. 5 \xE2\x82\xAC", none},
        {m, "-5 \xE2\x82\xAC", none},
        {m, "1,-5 \xE2\x82\xAC", none},
        {m, "\xE2\x82\xAC", none},
        {m, "$", none},
        {m, "EUR", none},
        {m, "\xE2\x82\xAC abc", none},
        {m, "\xE2\x82\xAC 5 \xE2\x82\xAC", none},
        {m, "\xE2\x82\xAC" ",", none},
        {m, "\xE2\x82\xAC" "1,999", "eintausend neunhundertneunundneunzig euro"},  // cents have two digits
        {m, "\xE2\x82\xAC" "0,999", none},
        {m, "\xE2\x82\xAC" "1,2345", none},
        {m, "\xE2\x82\xAC" "1.000", "eintausend euro"},
        {m, "\xE2\x82\xAC" "1,5 0", none},
        {m, "\xE2\x82\xAC" "1,000,000.50", "eine million euro und fuenfzig cent"},
        {m, "$9223372036854775808", none},
        {m, "\xE2\x82\xAC 1,5 Millionen", none},
        {m, "\xE2\x82\xAC 1 5,5 millionen", none},
        {m, "\xE2\x82\xAC" "1, millionen", none},
        {m, "\xE2\x82\xAC millionen", none},
        {m, "", none},
    });
}

TEST(TnMoney, Spanish) {
    const auto m = &es::money::parse;
    expectReadings({
        {m, "$1", "un dolar"},
        {m, "$21", "veintiun dolares"},
        {m, "$31", "treinta y un dolares"},
        {m, "$2.50", "dos dolares con cincuenta centavos"},
        {m, "$0.01", "un centavo"},
        {m, "$0", "cero dolares"},
        {m, "\xC2\xA3" "1", "una libra"},
        {m, "\xC2\xA3" "21", "veintiuno libras"},
        {m, "\xC2\xA3" "2,01", "dos libras con un penique"},
        {m, "\xC2\xA3" "0,21", "veintiun peniques"},
        {m, "\xC2\xA5" "2", "dos yenes"},
        {m, "5 \xE2\x82\xAC", "cinco euros"},
        {m, "\xE2\x82\xAC" "21000", "veintiuno mil euros"},
        {m, "\xE2\x82\xAC 2,5 millones", "dos coma cinco millones de euros"},
        {m, "\xE2\x82\xAC" "3 mil millones", "tres mil millones de euros"},
        {m, "$1 millon", "uno millon de dolares"},
        {m, "$21 millones", "veintiuno millones de dolares"},
        {m, "\xE2\x82\xAC" "1.000.000", "un millon euros"},
        {m, "5 $", none},
        {m, "$2.505", "dos mil quinientos cinco dolares"},
        {m, "$5.50", "cinco dolares con cincuenta centavos"},
        {m, "1.000 \xE2\x82\xAC", "mil euros"},
        {m, "$ 2 Millones", none},
    });
}

TEST(TnMoney, French) {
    const auto m = &fr::money::parse;
    expectReadings({
        {m, "5 \xE2\x82\xAC", "cinq euros"},
        {m, "5EUR", "cinq euros"},
        {m, "0 \xE2\x82\xAC", "zero euros"},
        {m, "0,99 \xE2\x82\xAC", "quatre-vingt-dix-neuf centimes"},
        {m, "0,01 \xE2\x82\xAC", "un centime"},
        {m, "1,50 \xE2\x82\xAC", "un euro et cinquante centimes"},
        {m, "2,01 \xE2\x82\xAC", "deux euros et un centime"},
        {m, "\xE2\x82\xAC" "1 000 000", "un million euros"},
        {m, "\xE2\x82\xAC" "1.000.000", "un million euros"},
        {m, "\xC2\xA3" "2", "deux livres"},
        {m, "\xC2\xA3" "1,01", "une livre et un penny"},
        {m, "\xC2\xA3" "1,50", "une livre et cinquante pence"},
        {m, "\xC2\xA5" "3", "trois yens"},
        {m, "$200", "deux cents dollars"},
        {m, "$2 millions", "deux millions de dollars"},
        {m, "\xC2\xA3" "1 million", "un million de livres"},
        {m, "$1,5 million", "un virgule cinq million de dollars"},
        {m, "\xE2\x82\xAC" "1,5 milliard", "un virgule cinq milliard de euros"},
        {m, "$3 mille", "trois mille de dollars"},
        {m, "$2 billions", none},
        {m, "2 millions \xE2\x82\xAC", none},
        {m, "$", none},
        {m, "5 $", none},
        {m, "5 eur", none},
        {m, "\xE2\x82\xAC" "1,999", "mille neuf cent quatre-vingt-dix-neuf euros"},
    });
}

TEST(TnMoney, AmountsPartUnitsAndCentsAtTheirSeparator) {
    struct AmountCase {
        const char* amount;
        std::optional<std::int64_t> units, cents;
    };
    const AmountCase cases[] = {
        {"1,5", 1, 50}, {"1,05", 1, 5}, {"1,99", 1, 99}, {",5", 0, 50}, {"5.50", 5, 50}, {"1.000", 1000, 0},
        {"1.000,5", 1000, 50}, {"1 000,50", 1000, 50}, {"1,000,000.50", 1000000, 50}, {"007", 7, 0},
        {"1, 5 ", none, none}, {"1,", none, none}, {"1.5.5", none, none}, {"1 2,5", none, none},
        {"1,999", 1999, 0}, {"0,999", none, none}, {"1,5.5", none, none}, {"1,2,3.4", none, none}, {" ", none, none}, {"1a", none, none},
    };
    for (const auto& [amount, units, cents] : cases) {
        const std::optional<MoneyAmount> read = read_money_amount(amount);
        ASSERT_EQ(read.has_value(), units.has_value()) << amount;
        if (!read) continue;
        EXPECT_EQ(read->units, *units) << amount;
        EXPECT_EQ(read->cents, *cents) << amount;
    }
}

TEST(TnOrdinals, German) {
    const auto o = &de::ordinal::parse;
    expectReadings({
        {o, "1.", "erste"},
        {o, "7.", "siebte"},
        {o, "8.", "achte"},
        {o, "9.", "neunte"},
        {o, "12.", "zwoelfte"},
        {o, "19.", "neunzehnte"},
        {o, "20.", "zwanzigste"},
        {o, "21.", "einundzwanzigste"},
        {o, "100.", "einhundertste"},
        {o, "101.", "einhunderteinsste"},
        {o, "103.", "einhundertdreiste"},
        {o, "1000000.", "eine millionste"},
        {o, "007.", "siebte"},
        {o, " 3. ", "dritte"},
        {o, "4294967295.", "vier milliarden zweihundertvierundneunzig millionen neunhundertsiebenundsechzigtausend "
                           "zweihundertfuenfundneunzigste"},
        {o, "4294967296.", none},
        {o, ".", none},
        {o, "1", none},
        {o, "0.", none},
        {o, "00.", none},
        {o, "-1.", none},
        {o, "1.000.", none},
        {o, "1 .", none},
        {o, "3..", none},
    });
}

TEST(TnOrdinals, French) {
    const auto o = &fr::ordinal::parse;
    expectReadings({
        {o, "1er", "premier"},
        {o, "1re", "premiere"},
        {o, "1ere", "premiere"},
        {o, "2e", "deuxieme"},
        {o, "2eme", "deuxieme"},
        {o, "2ieme", "deuxieme"},
        {o, "2nd", "second"},
        {o, "2nde", "seconde"},
        {o, "3e", "troisieme"},
        {o, "4e", "quatrieme"},
        {o, "5e", "cinquieme"},
        {o, "9e", "neuvieme"},
        {o, "11e", "onzieme"},
        {o, "19e", "dix-neuvieme"},
        {o, "21e", "vingt et unieme"},
        {o, "25e", "vingt-cinquieme"},
        {o, "30e", "trentieme"},
        {o, "80e", "quatre-vingtsieme"},
        {o, "100e", "centieme"},
        {o, "1000e", "millieme"},
        {o, "0e", none},
        {o, "e", none},
        {o, "-1e", none},
        {o, "1\xC3\xA8re", "premiere"},
        {o, "2\xC3\xA8me", "deuxieme"},
        {o, "3i\xC3\xA8me", "troisieme"},
        {o, "\xC3\xA8re", none},
        {o, "1,5e", none},
        {o, "ieme", none},
        {o, "12", none},
        {o, "", none},
    });
}

TEST(TnDecimals, German) {
    const auto d = &de::decimal::parse;
    expectReadings({
        {d, "3,14", "drei komma eins vier"},
        {d, "1,5", "eins komma fuenf"},
        {d, "-0,5", "minus null komma fuenf"},
        {d, ",5", "null komma fuenf"},
        {d, "12,50", "zwoelf komma fuenf null"},
        {d, "2,05 milliarden", "zwei komma null fuenf milliarden"},
        {d, "1,5 tausend", "eins komma fuenf tausend"},
        {d, "1,5millionen", "eins komma fuenf millionen"},
        {d, "1,5 billiarden", "eins komma fuenf billiarden"},
        {d, "1,", none},
        {d, "1,5,3", none},
        {d, "1.000,5", "eintausend komma fuenf"},
        {d, "1.5", "eins komma fuenf"},
        {d, "1.000", none},
        {d, "1,5 Millionen", none},
        {d, "millionen", none},
        {d, "1 ,5", none},
        {d, "99999999999999999999,5", none},
    });
}

// The language chains, through the C interface, and the mended forms that a tagger
// used to read only in part.
TEST(TnMoneyOrdinals, Chains) {
    const LanguageCase cases[] = {
        {"\xE2\x82\xAC" "2,02", "de", "zwei euro und zwei cent"},
        {"2 EUR", "de", "zwei euro"},
        {"2EUR", "de", "zwei euro"},
        {"\xE2\x82\xAC" "1", "de", "ein euro"},
        {"\xE2\x82\xAC" "0,02", "de", "zwei cent"},
        {"\xE2\x82\xAC 2,5 millionen", "de", "zwei komma fuenf millionen euro"},
        {"$2.50", "es", "dos dolares con cincuenta centavos"},
        {"$21", "es", "veintiun dolares"},
        {"\xC2\xA3" "1", "es", "una libra"},
        {"\xC2\xA3" "21", "es", "veintiuno libras"},
        {"\xE2\x82\xAC" "3 mil millones", "es", "tres mil millones de euros"},
        {"1,50 \xE2\x82\xAC", "fr", "un euro et cinquante centimes"},
        {"0,99 \xE2\x82\xAC", "fr", "quatre-vingt-dix-neuf centimes"},
        {"\xC2\xA3" "1,01", "fr", "une livre et un penny"},
        {"$2 millions", "fr", "deux millions de dollars"},
        {"\xC2\xA5" "3", "fr", "trois yens"},
        {"\xE2\x82\xAC" "1.000.000", "fr", "un million euros"},
        {"7.", "de", "siebte"},
        {"12.", "de", "zwoelfte"},
        {"101.", "de", "einhunderteinsste"},
        {"3,14", "de", "drei komma eins vier"},
        {"2,05 milliarden", "de", "zwei komma null fuenf milliarden"},
        {"1er", "fr", "premier"},
        {"1re", "fr", "premiere"},
        {"2nde", "fr", "seconde"},
        {"9e", "fr", "neuvieme"},
        // Declined by the money tagger, these go on down the chain or stay as written.
        {"5 $", "fr", "5 $"},
        {"EUR 5", "de", "EUR 5"},
        {"5 millionen \xE2\x82\xAC", "de", "5 millionen \xE2\x82\xAC"},
        {"2 millions \xE2\x82\xAC", "fr", "2 millions \xE2\x82\xAC"},
        {"\xE2\x82\xAC" "1,2345", "de", "\xE2\x82\xAC" "1,2345"},
        {"1,5 Millionen", "de", "1,5 Millionen"},
    };
    for (const auto& [written, code, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_lang(written, code)), spoken) << code << " " << written;
    }
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("das kostet 5 \xE2\x82\xAC heute", "de")), "das kostet fuenf euro heute");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("sie kam als 3. an", "de")), "sie kam als dritte an");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("le 21e jour pour $2 millions", "fr")),
              "le vingt et unieme jour pour deux millions de dollars");
}

// The grammars read money, ordinals and German decimals as the taggers do, also
// inside a sentence.
TEST(TnMoneyOrdinals, Grammars) {
    const LanguageCase cases[] = {
        {"\xE2\x82\xAC" "2,02", "de", "zwei euro und zwei cent"},
        {"1,50 \xE2\x82\xAC", "fr", "un euro et cinquante centimes"},
        {"7.", "de", "siebte"},
        {"das kostet \xE2\x82\xAC 2,5 millionen und 3 EUR", "de", "das kostet zwei komma fuenf millionen euro und drei euro"},
        {"son $21 y \xC2\xA3" "21", "es", "son veintiun dolares y veintiuno libras"},
        {"le 2nde et le 21e pour $1,5 million", "fr", "le seconde et le vingt et unieme pour un virgule cinq million de dollars"},
        {"am 3. Tag 3,14 mal", "de", "am dritte Tag drei komma eins vier mal"},
        {"\xE2\x82\xAC" "1.000.000", "fr", "un million euros"},
    };
    for (const auto& [written, code, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_fst(written, code)), spoken) << code << " " << written;
    }
}

}  // namespace
}  // namespace verbalith::tn
