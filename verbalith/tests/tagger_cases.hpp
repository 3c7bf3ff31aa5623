// Tables of spans and what one tagger gives for each, as the tests of every
// language's taggers write them (written to spoken and spoken to written).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith {

using SpanTagger = std::optional<std::string> (*)(std::string_view);

// The expected result of a span the tagger leaves alone.
inline const std::optional<std::string> declines;

}  // namespace verbalith

namespace verbalith::tn {

struct TaggerCase {
    SpanTagger tagger;
    const char* written;
    std::optional<std::string> spoken;  // nothing: the tagger declines
};

inline void expectReadings(std::initializer_list<TaggerCase> cases) {
    for (const auto& [tagger, written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << "'" << written << "'";
}

// One tagger's readings.
struct ReadingCase {
    const char* written;
    std::optional<std::string> spoken;
};

inline void expectReadings(SpanTagger tagger, std::initializer_list<ReadingCase> cases) {
    for (const auto& [written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << written;
}

}  // namespace verbalith::tn

namespace verbalith::itn {

struct WritingCase {
    SpanTagger tagger;
    const char* spoken;
    std::optional<std::string> written;  // nothing: the tagger declines
};

// One tagger's writings.
struct SpokenCase {
    const char* spoken;
    std::optional<std::string> written;
};

inline void expectWritings(SpanTagger tagger, std::initializer_list<SpokenCase> cases) {
    for (const auto& [spoken, written] : cases) EXPECT_EQ(tagger(spoken), written) << spoken;
}

}  // namespace verbalith::itn
