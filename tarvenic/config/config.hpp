// A model's JSON configuration as an immutable tree. Settings are read by walking the
// tree by member name ("addedTokens" also finds "added_tokens") and reading leaves
// through typed reads that give nothing when the kind does not match. Lookups never fail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarvenic/config/binary_distinct_string.hpp"

namespace tarvenic::hub {

class Config {
public:
    class Data;
    using Dictionary = std::unordered_map<BinaryDistinctString, Config>;
    using Array = std::vector<Config>;
    struct Token {
        std::uint64_t id = 0;
        BinaryDistinctString text;
    };
    struct Null {};
    // Kinds in declaration order.
    enum class Kind { string, integer, boolean, floating, dictionary, array, token, null };

    Config();  // null
    explicit Config(Data data);
    Config(std::int64_t value);
    Config(int value) : Config(static_cast<std::int64_t>(value)) {}
    Config(bool value);
    Config(float value);
    Config(double value) : Config(static_cast<float>(value)) {}
    Config(const BinaryDistinctString& value);
    Config(std::string_view text) : Config(BinaryDistinctString(text)) {}
    Config(const std::string& text) : Config(BinaryDistinctString(text)) {}
    Config(const char* text) : Config(BinaryDistinctString(text)) {}

    static Config fromArray(Array elements);
    // Pairs inserted in order: a later pair with the same key replaces the earlier one.
    static Config fromPairs(std::vector<std::pair<BinaryDistinctString, Config>> pairs);
    static Config fromDictionary(Dictionary entries);
    static Config fromToken(std::uint64_t id, const BinaryDistinctString& text);
    static Config null() { return Config(); }

    // Parsed JSON to a tree: objects, arrays, strings and null as themselves; whole
    // numbers that fit 64 bits (also 2.0 or 1e2) become integers, true and false the
    // integers 1 and 0, every other number the nearest 32-bit float.
    static Config convertToBinaryDistinctKeys(const nlohmann::json& value);
    // Structured decoding: a two-element array [unsigned, text] becomes a token, booleans
    // stay booleans. Never fails; what cannot be read is null.
    static Config decode(const nlohmann::json& value);
    // [id, text] for a token; entries of a dictionary in its iteration order.
    nlohmann::json encode() const;

    const Data& value() const { return *data_; }
    Kind kind() const;

    // Child under `key`, else under its snake_case form, else null. Null on any node that
    // is not a dictionary.
    Config operator[](const BinaryDistinctString& key) const;
    Config operator[](std::string_view memberName) const { return (*this)[BinaryDistinctString(memberName)]; }
    Config operator[](const char* memberName) const { return (*this)[BinaryDistinctString(memberName)]; }
    Config operator[](const std::string& memberName) const { return (*this)[BinaryDistinctString(memberName)]; }
    // As operator[], but no node at all when this node is not a dictionary.
    std::optional<Config> optionalMember(std::string_view memberName) const;

    static BinaryDistinctString uncamelCase(const BinaryDistinctString& key);

    // Typed reads: nothing when the kind does not fit.
    std::optional<std::string> string() const;
    std::string string(std::string fallback) const { return string().value_or(std::move(fallback)); }
    std::optional<BinaryDistinctString> binaryDistinctString() const;
    std::optional<std::int64_t> integer() const;
    std::int64_t integer(std::int64_t fallback) const { return integer().value_or(fallback); }
    // Integers convert to the nearest float.
    std::optional<float> floating() const;
    float floating(float fallback) const { return floating().value_or(fallback); }
    std::optional<bool> boolean() const;
    bool boolean(bool fallback) const { return boolean().value_or(fallback); }
    std::optional<Array> array() const;
    Array array(Array fallback) const;
    std::optional<Dictionary> dictionary() const;
    Dictionary dictionary(Dictionary fallback) const;
    // The texts of the string elements of an array node, others skipped.
    std::optional<std::vector<std::string>> get() const;
    // A token node, or an array [text, id] with id >= 0.
    std::optional<std::pair<std::uint64_t, std::string>> token() const;

    bool isNull() const { return kind() == Kind::null; }

    // Not structural: an integer 1 equals a boolean true, a text "T" equals true.
    bool operator==(const Config& other) const;
    std::size_t hash() const;
    std::string description() const;

private:
    std::shared_ptr<const Data> data_;
};

class Config::Data {
public:
    using Storage =
        std::variant<BinaryDistinctString, std::int64_t, bool, float, Dictionary, Array, Token, Null>;

    Data() : storage_(Null{}) {}
    explicit Data(Storage storage) : storage_(std::move(storage)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    const Storage& storage() const { return storage_; }

    // true for true, the integer 1 and the texts "true", "t", "1" in any case; false for
    // false, other integers and "false", "f", "0"; nothing for anything else.
    std::optional<bool> boolean() const;

    bool operator==(const Data& other) const;
    std::size_t hash() const;
    std::string description() const;

private:
    Storage storage_;
};

}  // namespace tarvenic::hub

template <>
struct std::hash<tarvenic::hub::Config> {
    std::size_t operator()(const tarvenic::hub::Config& value) const noexcept { return value.hash(); }
};
