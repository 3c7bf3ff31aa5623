#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/base/strict_integer.hpp"

namespace platform {
namespace {

TEST(StrictInteger, OnlyASignAndDigitsRead) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    for (const Case& c : {Case{"0", 0}, Case{"42", 42}, Case{"+42", 42}, Case{"-42", -42}, Case{"007", 7},
                          Case{"9223372036854775807", INT64_MAX}, Case{"-9223372036854775808", INT64_MIN},
                          Case{"9223372036854775808", std::nullopt}, Case{"", std::nullopt}, Case{"+", std::nullopt},
                          Case{"-", std::nullopt}, Case{"+-1", std::nullopt}, Case{"--1", std::nullopt},
                          Case{"++1", std::nullopt}, Case{" 1", std::nullopt}, Case{"1 ", std::nullopt},
                          Case{"1.0", std::nullopt}, Case{"0x10", std::nullopt}}) {
        EXPECT_EQ(parseStrictInteger(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace platform
