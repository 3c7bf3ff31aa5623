// The fixed words are found by their first character whatever its width in UTF-8: the
// Chinese, Japanese and Hindi tables hold mostly three-byte characters, but a table
// may start a word with ASCII, a two-byte or a four-byte character.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "verbalith/itn/shared/fixed_words.hpp"

namespace verbalith::itn {
namespace {

bool beforeDigit(std::string_view rest) {
    return !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
}

bool afterQuick(char32_t previous) {
    return previous == U'快';
}

TEST(FixedWords, AreFoundByTheirFirstCharacterOfAnyWidth) {
    const FixedWords words = {
        {"ok"},
        {"\xC3\xA9t\xC3\xA9"},                // été
        {"\xF0\xA0\x80\x80\xE4\xB8\x80"},     // 𠀀一
        {"\xF0\xA0\x80\x80"},                 // 𠀀
        {"\xE5\x8D\x81\xE5\x88\x86", "\xE9\x92\x9F"},  // 十分, but not before 钟
        {"\xE4\xB8\x80"},                     // 一 alone
        {"\xE4\xB8\x80\xE8\xB5\xB7"},         // 一起, the longer first
        {"\xE4\xB8\x80\xE6\x97\xB6", {}, &beforeDigit},  // 一时 only before a digit
        {"\xE4\xB8\x80\xE7\x82\xB9", {}, nullptr, &afterQuick},  // 一点 only after 快
    };
    struct Case {
        std::string_view before;
        std::string_view rest;
        std::size_t length;
    };
    const Case cases[] = {
        {"", "okay", 2},
        {"", "Ok", 0},
        {"", "\xC3\xA9t\xC3\xA9 chaud", 5},
        {"", "\xC3\xA9tait", 0},
        {"", "\xF0\xA0\x80\x80\xE4\xB8\x80\xE4\xBA\x8C", 7},
        {"", "\xF0\xA0\x80\x80\xE4\xBA\x8C", 4},
        {"", "\xF0\xA0\x80\x81", 0},
        {"", "\xE5\x8D\x81\xE5\x88\x86\xE5\xA5\xBD", 6},
        {"", "\xE5\x8D\x81\xE5\x88\x86\xE9\x92\x9F", 0},
        {"", "\xE4\xB8\x80\xE8\xB5\xB7\xE8\xB5\xB0", 6},
        {"", "\xE4\xB8\x80\xE6\x97\xB6" "3", 6},
        {"", "\xE4\xB8\x80\xE6\x97\xB6\xE5\x8D\x8A", 3},
        {"\xE5\xBF\xAB", "\xE4\xB8\x80\xE7\x82\xB9", 6},
        {"\xE6\x85\xA2", "\xE4\xB8\x80\xE7\x82\xB9", 3},
        {"", "\xE4\xBA\x8C", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(words.at(c.before, c.rest), c.length) << c.before << "|" << c.rest;
    }
}

}  // namespace
}  // namespace verbalith::itn
