#include "tarvenic/config/binary_distinct_string.hpp"

#include <cstdio>
#include <stdexcept>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"

namespace tarvenic::hub {

namespace unicode = platform::unicode;

BinaryDistinctCharacter::BinaryDistinctCharacter(std::string_view text) : bytes(unicode::toUtf16(text)) {}

std::string BinaryDistinctCharacter::description() const {
    std::string out = "BinaryDistinctCharacter('" + unicode::toUtf8(bytes) + "', bytes: [";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char unit[16];
        std::snprintf(unit, sizeof unit, "\"0x%02X\"", static_cast<unsigned>(bytes[i]));
        if (i > 0) out += ", ";
        out += unit;
    }
    return out + "])";
}

BinaryDistinctString::BinaryDistinctString(std::string_view text) : value_(unicode::toUtf16(text)) {}

BinaryDistinctString::BinaryDistinctString(const std::vector<BinaryDistinctCharacter>& characters) {
    for (const auto& character : characters) value_ += character.bytes;
}

std::string BinaryDistinctString::string() const { return unicode::toUtf8(value_); }

std::size_t BinaryDistinctString::count() const { return unicode::graphemeCount(string()); }

bool BinaryDistinctString::hasPrefix(const BinaryDistinctString& prefix) const {
    return prefix.value_.size() <= value_.size() && value_.compare(0, prefix.value_.size(), prefix.value_) == 0;
}

bool BinaryDistinctString::hasSuffix(const BinaryDistinctString& suffix) const {
    return suffix.value_.size() <= value_.size() &&
           value_.compare(value_.size() - suffix.value_.size(), suffix.value_.size(), suffix.value_) == 0;
}

BinaryDistinctString BinaryDistinctString::operator+(const BinaryDistinctString& other) const {
    return BinaryDistinctString(value_ + other.value_);
}

BinaryDistinctString BinaryDistinctString::lowercased() const {
    return BinaryDistinctString(unicode::lowercased(string()));
}

BinaryDistinctString BinaryDistinctString::replacingOccurrences(const BinaryDistinctString& target,
                                                                const BinaryDistinctString& replacement) const {
    return BinaryDistinctString(unicode::replacingOccurrences(string(), target.string(), replacement.string()));
}

std::size_t BinaryDistinctString::index(std::size_t position, std::ptrdiff_t offset) const {
    const auto result = static_cast<std::ptrdiff_t>(position) + offset;
    if (result < 0 || result > static_cast<std::ptrdiff_t>(count())) throw std::out_of_range("Index out of bounds");
    return static_cast<std::size_t>(result);
}

std::optional<std::ptrdiff_t> BinaryDistinctString::index(std::ptrdiff_t position, std::ptrdiff_t offset,
                                                          std::ptrdiff_t limit) const {
    const std::ptrdiff_t result = position + offset;
    if (result > limit) return std::nullopt;
    return result;
}

std::vector<BinaryDistinctCharacter> BinaryDistinctString::characters() const {
    const std::string text = string();
    std::vector<BinaryDistinctCharacter> out;
    for (const std::string_view cluster : unicode::graphemes(text)) out.emplace_back(cluster);
    return out;
}

BinaryDistinctString BinaryDistinctString::slice(std::size_t lower, std::size_t upper) const {
    const std::vector<BinaryDistinctCharacter> all = characters();
    if (lower > upper || upper > all.size()) throw std::out_of_range("Index out of bounds");
    std::u16string units;
    for (std::size_t i = lower; i < upper; ++i) units += all[i].bytes;
    return BinaryDistinctString(std::move(units));
}

BinaryDistinctString BinaryDistinctString::slice(std::size_t lower) const { return slice(lower, count()); }

std::strong_ordering BinaryDistinctString::operator<=>(const BinaryDistinctString& other) const {
    // char16_t compares as an unsigned value, so this is the code-unit order.
    return value_.compare(other.value_) <=> 0;
}

std::size_t hashValue(const BinaryDistinctString& value) {
    // FNV-1a over the count and the units.
    std::uint64_t hash = 1469598103934665603ull;
    auto feed = [&hash](std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (word >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    feed(value.value().size());
    for (const char16_t unit : value.value()) {
        hash ^= static_cast<std::uint64_t>(unit);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

}  // namespace tarvenic::hub
