#include "verbalith/core/sentence_full_stop.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace verbalith {
namespace {

TEST(SentenceFullStop, IsTheLastCharacterBeforeClosingMarksInATextOfTwoWords) {
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"It was 1999.", 11},
        {"It was 1999.  ", 11},
        {"(It was 1999.)", 12},
        {"He said \"it was 1999.\"", 20},
        {"Er sagte: \xE2\x80\x9E" "Es war 1999.\xE2\x80\x9C", 24},
        {"Il a dit \xC2\xAB c'est 1999. \xC2\xBB", 22},
        {"It was 1999.' )", 11},
        // One word is no sentence; a mark other than a closing one ends no sentence.
        {"1999.", std::nullopt},
        {"(1999.)", std::nullopt},
        {"It was 1999", std::nullopt},
        {"Was it 1999?", std::nullopt},
        {"It was 1999.!", std::nullopt},
        {"It was 1999. Then", std::nullopt},
        {"", std::nullopt},
        {" \")", std::nullopt},
    };
    for (const auto& [text, stop] : cases) EXPECT_EQ(sentence_full_stop(text), stop) << text;
}

}  // namespace
}  // namespace verbalith
