// Rows of spoken numbers and the value a language's reader gives them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::tests {

// Each case's words read as its value in decimal digits, or as no number.
inline void expectWordsReadAs(std::span<const std::pair<const char*, std::optional<std::string>>> cases,
                              std::optional<Int128> (*read)(std::string_view)) {
    for (const auto& [text, value] : cases) {
        const std::optional<Int128> n = read(text);
        EXPECT_EQ(n ? std::optional<std::string>(decimalString(*n)) : std::nullopt, value) << text;
    }
}

}  // namespace verbalith::tests
