// French spoken-to-written ordinals and centuries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::fr {
namespace {

using verbalith::tests::take;

TEST(ItnFrenchOrdinal, WritesOrdinalsWithSuperscripts) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"premier", "1\u1D49\u02B3"}, {"premi\xC3\xA8re", "1\u02B3\u1D49"}, {"premi\xC3\xA8res", "1\u02B3\u1D49\u02E2"},
        {"premiers", "1\u1D49\u02B3\u02E2"}, {"second", "2\u1D48"}, {"seconde", "2\u1D48\u1D49"},
        {"secondes", "2\u1D48\u1D49\u02E2"}, {"-second", "2\u1D48"},
        {"deuxi\xC3\xA8me", "2\u1D49"}, {"deuxi\xC3\xA8mes", "2\u1D49\u02E2"}, {"quatri\xC3\xA8me", "4\u1D49"},
        {"cinqui\xC3\xA8me", "5\u1D49"}, {"neuvi\xC3\xA8me", "9\u1D49"}, {"onzi\xC3\xA8me", "11\u1D49"},
        {"vingti\xC3\xA8me", "20\u1D49"}, {"centi\xC3\xA8me", "100\u1D49"}, {"milli\xC3\xA8me", "1000\u1D49"},
        {"vingt et uni\xC3\xA8me", "21\u1D49"}, {"vingt-cinqui\xC3\xA8me", "25\u1D49"},
        {"quatre-vingt-dixi\xC3\xA8me", "90\u1D49"}, {"cinquante-et-uni\xC3\xA8me", "51\u1D49"},
        {"deux-millioni\xC3\xA8me", "2000000\u1D49"},
        {"dix-neuvi\xC3\xA8me si\xC3\xA8" "cle", "XIX\u1D49 si\xC3\xA8" "cle"},
        {"vingt et uni\xC3\xA8me si\xC3\xA8" "cle", "XXI\u1D49 si\xC3\xA8" "cle"},
        {"premier si\xC3\xA8" "cle", std::nullopt}, {"i\xC3\xA8me", std::nullopt}, {"-i\xC3\xA8me", std::nullopt},
        {"vingt", std::nullopt},
        // Roman numerals stop at 3999: a larger century is no century.
        {"deux-millioni\xC3\xA8me si\xC3\xA8" "cle", std::nullopt},
    };
    for (const auto& [span, written] : cases) EXPECT_EQ(ordinal::parse(span), written) << span;
    EXPECT_EQ(ordinal::reconstruct_cardinal("dix-neuv"), "dix neuf");
    EXPECT_EQ(ordinal::reconstruct_cardinal("vingt et un"), "vingt et un");
    EXPECT_EQ(ordinal::reconstruct_cardinal(""), std::nullopt);
}

TEST(ItnFrenchOrdinal, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("au dix-neuvi\xC3\xA8me si\xC3\xA8" "cle", "fr")),
              "au XIX\u1D49 si\xC3\xA8" "cle");
}

}  // namespace
}  // namespace verbalith::itn::fr
