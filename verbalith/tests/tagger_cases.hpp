// Tables of spans and what one written-to-spoken tagger gives for each, as the tests
// of every language's taggers write them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn {

using SpanTagger = std::optional<std::string> (*)(std::string_view);

struct TaggerCase {
    SpanTagger tagger;
    const char* written;
    std::optional<std::string> spoken;  // nothing: the tagger declines
};

inline void expectReadings(std::initializer_list<TaggerCase> cases) {
    for (const auto& [tagger, written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << "'" << written << "'";
}

}  // namespace verbalith::tn
