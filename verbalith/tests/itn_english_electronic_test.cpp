// English spoken-to-written e-mail and web addresses.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/electronic.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishElectronic, WritesAddresses) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"first dot last at alpha dot beta", "first.last@alpha.beta"},
        {"t o p at q mail dot beta", "t0p@qmail.beta"},
        {"support underscore team at alpha dot co dot uk", "support_team@alpha.co.uk"},
        {"h t t p s colon slash slash alpha dot beta slash docs", "https://alpha.beta/docs"},
        {"http colon slash slash alpha dash beta dot net", "http://alpha-beta.net"},
        {"w w w dot alpha dot org", "www.alpha.org"},
        {"w w w. alpha dot beta", "www.alpha.beta"},
        // As the written-to-spoken side says it: "WWW" one word, also after a scheme.
        {"WWW dot alpha dot org", "www.alpha.org"},
        {"HTTPS colon slash slash WWW dot alpha dot org slash doc", "https://www.alpha.org/doc"},
        {"alpha dot beta", "alpha.beta"},
        {"alpha dot beta is great", "alpha.beta is great"},
        {"alpha dot x is great", "alpha.xisgreat"},
        {"x ray dot beta", "xray.beta"},
        {"x dot beta", "x.beta"},
        {"dot info at alpha dot beta", "dot info@alpha.beta"},
        {"Alpha dot BETA", "Alpha.BETA"},
        {"one two three at alpha dot beta", "123@alpha.beta"},
        {"meet me at noon", std::nullopt},
        {"info at alpha", std::nullopt},
        {"hello there", std::nullopt},
        // Lower-casing "\xC3\x89" changes nothing in length, but "\xE2\x84\xAA" (Kelvin sign) does.
        {"\xE2\x84\xAA dot beta", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(electronic::parse(spoken), written) << spoken;
    EXPECT_EQ(electronic::parse_domain_part_with_case("alpha dot beta 3x of"), "alpha.beta 3x of");
}

TEST(ItnEnglishElectronic, AWindowIsAnAddressOnlyWhenItHoldsNothingElse) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"john dot smith at gmail dot com", "john.smith@gmail.com"},
        {"t o p at q mail dot beta", "t0p@qmail.beta"},
        {"w w w dot alpha dot org", "www.alpha.org"},
        {"john one two at alpha dot beta", "john12@alpha.beta"},
        // Words of the sentence before or after the address would be glued into it.
        {"is john dot smith at gmail dot com", std::nullopt},
        {"visit w w w dot alpha dot org", std::nullopt},
        {"alpha dot beta tomorrow", std::nullopt},
        {"alpha dot beta is great", std::nullopt},
        {"me at j o h n at alpha dot beta", std::nullopt},
        // A spoken symbol at either end belongs to the sentence.
        {"a dot", std::nullopt},
        {"dot com", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(electronic::parse_whole_address(spoken), written) << spoken;
}

TEST(ItnEnglishElectronic, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence("alpha dot beta is great")), "alpha.beta is great");
    EXPECT_EQ(take(roro_normalize("w w w dot alpha dot org")), "www.alpha.org");
    EXPECT_EQ(take(roro_normalize("meet me at noon")), "meet me at noon");
}

}  // namespace
}  // namespace verbalith::itn::en
