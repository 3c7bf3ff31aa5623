#include "platform/base/json_reader.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Builds the value with an explicit stack, so deep input cannot exhaust the
// call stack while reading; the depth limit also bounds the destructor's recursion.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonValue result;
    std::string error;

    bool null() override { return add(JsonValue()); }
    bool boolean(bool value) override { return add(JsonValue(value)); }
    bool number_integer(number_integer_t value) override { return add(JsonValue(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        if (value > static_cast<number_unsigned_t>(INT64_MAX)) return add(JsonValue(static_cast<double>(value)));
        return add(JsonValue(static_cast<std::int64_t>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(JsonValue(value)); }
    bool string(string_t& value) override { return add(JsonValue(std::move(value))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(JsonValue::object()); }
    bool key(string_t& value) override {
        keys_.back() = std::move(value);
        return true;
    }
    bool end_object() override {
        dropDuplicateKeys(stack_.back().asObject());
        return close();
    }
    bool start_array(std::size_t) override { return open(JsonValue::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

private:
    std::vector<JsonValue> stack_;
    std::vector<std::string> keys_;

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool add(JsonValue value) {
        if (stack_.empty()) {
            result = std::move(value);
        } else if (stack_.back().isArray()) {
            stack_.back().asArray().push_back(std::move(value));
        } else {
            stack_.back().asObject().emplace_back(std::move(keys_.back()), std::move(value));
        }
        return true;
    }

    bool open(JsonValue container) {
        if (stack_.size() >= static_cast<std::size_t>(maxJsonDepth)) {
            return fail("JSON nested deeper than " + std::to_string(maxJsonDepth) + " levels");
        }
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        JsonValue done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    static void dropDuplicateKeys(JsonValue::Object& members) {
        if (members.size() < 2) return;
        std::unordered_map<std::string_view, std::size_t> firstIndex;
        bool duplicates = false;
        for (std::size_t i = 0; i < members.size(); ++i) {
            auto [it, inserted] = firstIndex.emplace(members[i].first, i);
            if (!inserted) duplicates = true;
        }
        if (!duplicates) return;
        firstIndex.clear();
        JsonValue::Object kept;
        kept.reserve(members.size());  // the map holds views of these keys
        for (auto& member : members) {
            auto it = firstIndex.find(member.first);
            if (it == firstIndex.end()) {
                kept.push_back(std::move(member));
                firstIndex.emplace(kept.back().first, kept.size() - 1);
            } else {
                kept[it->second].second = std::move(member.second);
            }
        }
        members = std::move(kept);
    }
};

}  // namespace

JsonValue parseJson(std::string_view text) {
    Builder builder;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json, true, false);
    if (!ok) throw JsonError(builder.error.empty() ? "not valid JSON" : builder.error);
    return std::move(builder.result);
}

}  // namespace platform
