// Hindi spoken-to-written dates: number words around a month name, a year keyword
// or an era become Devanagari digits ("पंद्रह अगस्त उन्नीस सौ सैंतालीस" is "१५
// अगस्त, १९४७", "उन्नीस सौ सैंतालीस से उन्नीस सौ पचास तक" "१९४७-१९५० तक",
// "पांच सौ ईसा पूर्व" "५०० ई.पू."). Month names stay words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::date {

bool is_month(std::string_view word);

// The longest run of numeric words from `start` and its value; (start, nothing)
// when the run is empty or does not read as one number.
std::pair<std::size_t, std::optional<std::int64_t>> find_number_span(std::span<const std::string_view> words,
                                                                     std::size_t start);

// The index behind an era phrase at `index` and its mark ("ई.पू.", "ई."), or
// (index, nothing).
std::pair<std::size_t, std::optional<std::string_view>> find_era_suffix(std::span<const std::string_view> words,
                                                                        std::size_t index);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::date
