// Text kept as its exact UTF-16 code units: two canonically equivalent but differently
// encoded texts (U+00E9 against e + U+0301) stay two different keys.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvenic::hub {

// The code units of one user-perceived character of a BinaryDistinctString.
struct BinaryDistinctCharacter {
    std::u16string bytes;  // 16-bit units despite the name

    BinaryDistinctCharacter() = default;
    explicit BinaryDistinctCharacter(std::u16string units) : bytes(std::move(units)) {}
    explicit BinaryDistinctCharacter(std::string_view text);

    // BinaryDistinctCharacter('é', bytes: ["0xE9"])
    std::string description() const;
    bool operator==(const BinaryDistinctCharacter&) const = default;
};

class BinaryDistinctString {
public:
    BinaryDistinctString() = default;
    explicit BinaryDistinctString(std::u16string codeUnits) : value_(std::move(codeUnits)) {}
    // Text given as UTF-8; the literal forms of the configuration tree go through here.
    BinaryDistinctString(std::string_view text);
    BinaryDistinctString(const std::string& text) : BinaryDistinctString(std::string_view(text)) {}
    BinaryDistinctString(const char* text) : BinaryDistinctString(std::string_view(text)) {}
    explicit BinaryDistinctString(const BinaryDistinctCharacter& character) : value_(character.bytes) {}
    explicit BinaryDistinctString(const std::vector<BinaryDistinctCharacter>& characters);

    const std::u16string& value() const { return value_; }

    // The text form, as UTF-8.
    std::string string() const;
    std::string description() const { return string(); }

    // Characters (extended grapheme clusters) of the text form, not code units.
    std::size_t count() const;
    std::size_t startIndex() const { return 0; }
    std::size_t endIndex() const { return count(); }

    bool hasPrefix(const BinaryDistinctString& prefix) const;
    bool hasSuffix(const BinaryDistinctString& suffix) const;
    BinaryDistinctString operator+(const BinaryDistinctString& other) const;
    BinaryDistinctString lowercased() const;
    // Not literal: a canonically equivalent encoding of `target` also matches.
    BinaryDistinctString replacingOccurrences(const BinaryDistinctString& target,
                                              const BinaryDistinctString& replacement) const;

    // Positions count characters. Throws std::out_of_range ("Index out of bounds") when
    // the result leaves 0...count.
    std::size_t index(std::size_t position, std::ptrdiff_t offset) const;
    // Position + offset when that is not past `limit`, else nothing; the direction of
    // travel is not considered.
    std::optional<std::ptrdiff_t> index(std::ptrdiff_t position, std::ptrdiff_t offset,
                                        std::ptrdiff_t limit) const;

    // Characters [lower, upper) and [lower, end); throws std::out_of_range outside 0...count.
    BinaryDistinctString slice(std::size_t lower, std::size_t upper) const;
    BinaryDistinctString slice(std::size_t lower) const;

    // The characters in order; the text form is decoded once per call.
    std::vector<BinaryDistinctCharacter> characters() const;

    bool operator==(const BinaryDistinctString& other) const = default;
    // Lexicographic by unsigned code unit; a proper prefix sorts first.
    std::strong_ordering operator<=>(const BinaryDistinctString& other) const;

private:
    std::u16string value_;
};

// Feeds the code-unit count and then each unit, as the configuration tree's hash does.
std::size_t hashValue(const BinaryDistinctString& value);

// Merges `other` into `target`; where a key exists, the stored value becomes
// strategy(current, incoming).
template <typename V, typename OtherKey, typename Strategy>
void merge(std::unordered_map<BinaryDistinctString, V>& target, const std::unordered_map<OtherKey, V>& other,
           Strategy strategy) {
    for (const auto& [key, incoming] : other) {
        const BinaryDistinctString converted(key);
        auto existing = target.find(converted);
        if (existing == target.end()) {
            target.emplace(converted, incoming);
        } else {
            existing->second = strategy(existing->second, incoming);
        }
    }
}

template <typename V, typename OtherKey, typename Strategy>
std::unordered_map<BinaryDistinctString, V> merging(const std::unordered_map<BinaryDistinctString, V>& target,
                                                    const std::unordered_map<OtherKey, V>& other,
                                                    Strategy strategy) {
    auto copy = target;
    merge(copy, other, strategy);
    return copy;
}

}  // namespace tarvenic::hub

template <>
struct std::hash<tarvenic::hub::BinaryDistinctString> {
    std::size_t operator()(const tarvenic::hub::BinaryDistinctString& value) const noexcept {
        return tarvenic::hub::hashValue(value);
    }
};

template <>
struct std::hash<tarvenic::hub::BinaryDistinctCharacter> {
    std::size_t operator()(const tarvenic::hub::BinaryDistinctCharacter& value) const noexcept {
        return tarvenic::hub::hashValue(tarvenic::hub::BinaryDistinctString(value));
    }
};
