// Small steps the English spoken-to-written taggers share: the cardinal reader's value
// as a 64-bit integer, suffix tests and stripping, and the span's own spelling of a
// piece found in its lower-cased form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en {

// `cardinal::words_to_number` within the signed 64-bit range.
std::optional<std::int64_t> words_to_int64(std::string_view text);

// The scale words that stay written as words after a number ("2.5 million", "$3
// billion") run from "thousand" (power 1) to "trillion".
inline constexpr int largestWrittenScalePower = 4;

// The power of a thousand of such a scale word, 0 for any other word.
int writtenScalePower(std::string_view word);

// True when `number` holds such a scale word as large as `scale` or larger: in "one
// million two hundred thousand" the thousands are no count of their own.
bool holdsScaleFrom(std::string_view number, std::string_view scale);

bool endsWith(std::string_view text, std::string_view suffix);
bool startsWith(std::string_view text, std::string_view prefix);

// The text with every trailing `suffix` removed.
std::string_view stripAll(std::string_view text, std::string_view suffix);

// The bytes [begin, end) of the trimmed span when lower-casing kept its byte length,
// so positions found in the lower-cased text hold there too; nothing otherwise.
std::optional<std::string> asWritten(std::string_view trimmedSpan, const std::string& lowered, std::size_t begin,
                                     std::size_t end);

}  // namespace verbalith::itn::en
