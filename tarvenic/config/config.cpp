#include "tarvenic/config/config.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace tarvenic::hub {

namespace unicode = platform::unicode;

namespace {

const std::shared_ptr<const Config::Data>& sharedNull() {
    static const auto null = std::make_shared<const Config::Data>();
    return null;
}

template <typename T>
const T* payload(const Config& node) {
    return std::get_if<T>(&node.value().storage());
}

template <typename T>
std::optional<T> payloadCopy(const Config& node) {
    if (const auto* value = payload<T>(node)) return *value;
    return std::nullopt;
}

// Whole numbers within the signed 64-bit range, however they were written.
std::optional<std::int64_t> exactInteger(double value) {
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    // 2^63 itself is out of range; every double below it converts exactly.
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// A JSON number: an integer where it is a whole one within the signed 64-bit range, a float otherwise.
Config fromNumber(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Config(static_cast<std::int64_t>(unsignedValue));
        }
        return Config(static_cast<float>(unsignedValue));
    }
    if (value.is_number_integer()) return Config(value.get<std::int64_t>());
    const double real = value.get<double>();
    if (const auto whole = exactInteger(real)) return Config(*whole);
    return Config(static_cast<float>(real));
}

std::string floatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Feeds 64-bit words into an FNV-1a state.
struct Hasher {
    std::uint64_t state = 1469598103934665603ull;
    void feed(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            state ^= (word >> (8 * i)) & 0xFF;
            state *= 1099511628211ull;
        }
    }
    void feed(const BinaryDistinctString& text) {
        feed(text.value().size());
        for (const char16_t unit : text.value()) feed(unit);
    }
};

}  // namespace

Config::Config() : data_(sharedNull()) {}
Config::Config(Data data) : data_(std::make_shared<const Data>(std::move(data))) {}
Config::Config(std::int64_t value) : Config(Data(Data::Storage(value))) {}
Config::Config(bool value) : Config(Data(Data::Storage(value))) {}
Config::Config(float value) : Config(Data(Data::Storage(value))) {}
Config::Config(const BinaryDistinctString& value) : Config(Data(Data::Storage(value))) {}

Config Config::fromArray(Array elements) { return Config(Data(Data::Storage(std::move(elements)))); }

Config Config::fromPairs(std::vector<std::pair<BinaryDistinctString, Config>> pairs) {
    Dictionary entries;
    entries.reserve(pairs.size());
    for (auto& [key, value] : pairs) entries.insert_or_assign(std::move(key), std::move(value));
    return fromDictionary(std::move(entries));
}

Config Config::fromDictionary(Dictionary entries) { return Config(Data(Data::Storage(std::move(entries)))); }

Config Config::fromToken(std::uint64_t id, const BinaryDistinctString& text) {
    return Config(Data(Data::Storage(Token{id, text})));
}

Config::Kind Config::kind() const { return data_->kind(); }

Config Config::convertToBinaryDistinctKeys(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        Dictionary entries;
        entries.reserve(value.size());
        for (const auto& [key, child] : value.items()) {
            entries.insert_or_assign(BinaryDistinctString(key), convertToBinaryDistinctKeys(child));
        }
        return fromDictionary(std::move(entries));
    }
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(value.size());
        for (const auto& child : value) elements.push_back(convertToBinaryDistinctKeys(child));
        return fromArray(std::move(elements));
    }
    case nlohmann::json::value_t::string:
        return Config(BinaryDistinctString(value.get_ref<const std::string&>()));
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return fromNumber(value);
    case nlohmann::json::value_t::boolean:
        // The platform reader hands JSON booleans over as the numbers 1 and 0.
        return Config(static_cast<std::int64_t>(value.get<bool>() ? 1 : 0));
    default:
        return Config();
    }
}

Config Config::decode(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return Config();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return fromNumber(value);
    case nlohmann::json::value_t::boolean:
        return Config(value.get<bool>());
    case nlohmann::json::value_t::string:
        return Config(BinaryDistinctString(value.get_ref<const std::string&>()));
    case nlohmann::json::value_t::array: {
        if (value.size() == 2 && value[1].is_string() && value[0].is_number()) {
            const nlohmann::json& id = value[0];
            std::optional<std::uint64_t> unsignedId;
            if (id.is_number_unsigned()) unsignedId = id.get<std::uint64_t>();
            if (id.is_number_integer() && id.get<std::int64_t>() >= 0) unsignedId = id.get<std::uint64_t>();
            if (id.is_number_float()) {
                const double number = id.get<double>();
                if (const auto whole = exactInteger(number); whole && *whole >= 0) unsignedId = *whole;
            }
            if (unsignedId) return fromToken(*unsignedId, BinaryDistinctString(value[1].get_ref<const std::string&>()));
        }
        Array elements;
        elements.reserve(value.size());
        for (const auto& child : value) elements.push_back(decode(child));
        return fromArray(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        Dictionary entries;
        entries.reserve(value.size());
        for (const auto& [key, child] : value.items()) entries.insert_or_assign(BinaryDistinctString(key), decode(child));
        return fromDictionary(std::move(entries));
    }
    default:
        return Config();
    }
}

nlohmann::json Config::encode() const {
    return std::visit(
        [](const auto& payloadValue) -> nlohmann::json {
            using T = std::decay_t<decltype(payloadValue)>;
            if constexpr (std::is_same_v<T, BinaryDistinctString>) {
                return payloadValue.string();
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                nlohmann::json object = nlohmann::json::object();
                for (const auto& [key, child] : payloadValue) object[key.string()] = child.encode();
                return object;
            } else if constexpr (std::is_same_v<T, Array>) {
                nlohmann::json list = nlohmann::json::array();
                for (const auto& child : payloadValue) list.push_back(child.encode());
                return list;
            } else if constexpr (std::is_same_v<T, Token>) {
                return nlohmann::json::array({payloadValue.id, payloadValue.text.string()});
            } else if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else {
                return payloadValue;
            }
        },
        data_->storage());
}

Config Config::operator[](const BinaryDistinctString& key) const {
    const auto* entries = payload<Dictionary>(*this);
    if (entries == nullptr) return Config();
    if (const auto found = entries->find(key); found != entries->end()) return found->second;
    if (const auto found = entries->find(uncamelCase(key)); found != entries->end()) return found->second;
    return Config();
}

std::optional<Config> Config::optionalMember(std::string_view memberName) const {
    if (kind() != Kind::dictionary) return std::nullopt;
    return (*this)[memberName];
}

BinaryDistinctString Config::uncamelCase(const BinaryDistinctString& key) {
    const std::string text = key.string();
    std::string out;
    out.reserve(text.size() + 4);
    bool previousNotUppercase = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = unicode::decodeNext(text, position);
        if (unicode::isUppercaseLetter(c)) {
            if (previousNotUppercase) out += '_';
            out += unicode::lowercased(text.substr(start, position - start));
            previousNotUppercase = false;
        } else {
            out.append(text, start, position - start);
            previousNotUppercase = true;
        }
    }
    return BinaryDistinctString(out);
}

std::optional<std::string> Config::string() const {
    if (const auto* text = payload<BinaryDistinctString>(*this)) return text->string();
    return std::nullopt;
}

std::optional<BinaryDistinctString> Config::binaryDistinctString() const { return payloadCopy<BinaryDistinctString>(*this); }

std::optional<std::int64_t> Config::integer() const { return payloadCopy<std::int64_t>(*this); }

std::optional<float> Config::floating() const {
    if (const auto* value = payload<float>(*this)) return *value;
    if (const auto* value = payload<std::int64_t>(*this)) return static_cast<float>(*value);
    return std::nullopt;
}

std::optional<bool> Config::boolean() const { return data_->boolean(); }

std::optional<Config::Array> Config::array() const { return payloadCopy<Array>(*this); }

Config::Array Config::array(Array fallback) const { return array().value_or(std::move(fallback)); }

std::optional<Config::Dictionary> Config::dictionary() const { return payloadCopy<Dictionary>(*this); }

Config::Dictionary Config::dictionary(Dictionary fallback) const { return dictionary().value_or(std::move(fallback)); }

std::optional<std::vector<std::string>> Config::get() const {
    const auto* elements = payload<Array>(*this);
    if (elements == nullptr) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *elements) {
        if (auto text = element.string()) texts.push_back(std::move(*text));
    }
    return texts;
}

std::optional<std::pair<std::uint64_t, std::string>> Config::token() const {
    if (const auto* value = payload<Token>(*this)) return std::make_pair(value->id, value->text.string());
    const auto* elements = payload<Array>(*this);
    if (elements == nullptr || elements->size() != 2) return std::nullopt;
    const auto text = (*elements)[0].string();
    const auto id = (*elements)[1].integer();
    // A negative id cannot name a token.
    if (!text || !id || *id < 0) return std::nullopt;
    return std::make_pair(static_cast<std::uint64_t>(*id), *text);
}

bool Config::operator==(const Config& other) const { return *data_ == *other.data_; }

std::size_t Config::hash() const { return data_->hash(); }

std::string Config::description() const { return data_->description(); }

std::optional<bool> Config::Data::boolean() const {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return *value == 1;
    if (const auto* value = std::get_if<BinaryDistinctString>(&storage_)) {
        const std::string text = unicode::lowercased(value->string());
        if (text == "true" || text == "t" || text == "1") return true;
        if (text == "false" || text == "f" || text == "0") return false;
    }
    return std::nullopt;
}

bool Config::Data::operator==(const Data& other) const {
    const Kind left = kind();
    const Kind right = other.kind();
    if (left == Kind::boolean || right == Kind::boolean) {
        const Data& booleanSide = left == Kind::boolean ? *this : other;
        const Data& otherSide = left == Kind::boolean ? other : *this;
        const Kind otherKind = otherSide.kind();
        if (otherKind != Kind::boolean && otherKind != Kind::integer && otherKind != Kind::string) return false;
        const auto otherValue = otherSide.boolean();
        return otherValue && *otherValue == std::get<bool>(booleanSide.storage_);
    }
    if (left == Kind::integer && right == Kind::floating) {
        return static_cast<float>(std::get<std::int64_t>(storage_)) == std::get<float>(other.storage_);
    }
    if (left == Kind::floating && right == Kind::integer) {
        return std::get<float>(storage_) == static_cast<float>(std::get<std::int64_t>(other.storage_));
    }
    if (left != right) return false;
    switch (left) {
    case Kind::string: return std::get<BinaryDistinctString>(storage_) == std::get<BinaryDistinctString>(other.storage_);
    case Kind::integer: return std::get<std::int64_t>(storage_) == std::get<std::int64_t>(other.storage_);
    case Kind::floating: return std::get<float>(storage_) == std::get<float>(other.storage_);
    case Kind::dictionary: {
        const auto& a = std::get<Dictionary>(storage_);
        const auto& b = std::get<Dictionary>(other.storage_);
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            const auto found = b.find(key);
            if (found == b.end() || !(value == found->second)) return false;
        }
        return true;
    }
    case Kind::array: {
        const auto& a = std::get<Array>(storage_);
        const auto& b = std::get<Array>(other.storage_);
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }
    case Kind::token: {
        const auto& a = std::get<Token>(storage_);
        const auto& b = std::get<Token>(other.storage_);
        return a.id == b.id && a.text == b.text;
    }
    case Kind::null: return true;
    case Kind::boolean: break;
    }
    return false;
}

std::size_t Config::Data::hash() const {
    static constexpr std::uint64_t kindNumbers[] = {1, 2, 3, 4, 5, 6, 7, 0};  // by Kind order
    Hasher hasher;
    hasher.feed(kindNumbers[storage_.index()]);
    std::visit(
        [&hasher](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, BinaryDistinctString>) {
                hasher.feed(value);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                hasher.feed(static_cast<std::uint64_t>(value));
            } else if constexpr (std::is_same_v<T, bool>) {
                hasher.feed(value ? 1 : 0);
            } else if constexpr (std::is_same_v<T, float>) {
                std::uint32_t bits = 0;
                if (value != 0.0f) std::memcpy(&bits, &value, sizeof bits);  // both zeros hash alike
                hasher.feed(bits);
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                std::uint64_t combined = 0;  // order-independent
                for (const auto& [key, child] : value) {
                    Hasher entry;
                    entry.feed(key);
                    entry.feed(child.hash());
                    combined += entry.state;
                }
                hasher.feed(combined);
            } else if constexpr (std::is_same_v<T, Array>) {
                for (const auto& child : value) hasher.feed(child.hash());
            } else if constexpr (std::is_same_v<T, Token>) {
                hasher.feed(value.id);
                hasher.feed(value.text);
            }
        },
        storage_);
    return static_cast<std::size_t>(hasher.state);
}

std::string Config::Data::description() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, BinaryDistinctString>) {
                return "\"" + value.string() + "\"";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(value);
            } else if constexpr (std::is_same_v<T, bool>) {
                return value ? "true" : "false";
            } else if constexpr (std::is_same_v<T, float>) {
                return floatText(value);
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                if (value.empty()) return "{[:]}";
                std::string out = "{[";
                bool first = true;
                for (const auto& [key, child] : value) {
                    if (!first) out += ", ";
                    first = false;
                    out += key.string() + ": " + child.description();
                }
                return out + "]}";
            } else if constexpr (std::is_same_v<T, Array>) {
                std::string out = "[[";
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (i > 0) out += ", ";
                    out += value[i].description();
                }
                return out + "]]";
            } else if constexpr (std::is_same_v<T, Token>) {
                return "(" + std::to_string(value.id) + ", " + value.text.string() + ")";
            } else {
                return "null";
            }
        },
        storage_);
}

}  // namespace tarvenic::hub
