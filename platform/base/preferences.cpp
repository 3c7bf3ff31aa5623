#include "platform/base/preferences.hpp"


#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/xdg_folders.hpp"
#include "platform/unicode/whitespace.hpp"

namespace platform {
namespace {

// On disk every value is a one-member object naming its type:
// {"bool" : true}, {"integer" : 7}, {"double" : 0.5}, {"string" : "x"},
// {"date" : "2026-03-03T06:05:09.5Z"}, {"data" : "<base64>"},
// {"array" : [...]}, {"dictionary" : {...}}.
JsonValue encode(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> JsonValue {
            using T = std::decay_t<decltype(v)>;
            JsonValue tagged = JsonValue::object();
            if constexpr (std::is_same_v<T, bool>) {
                tagged.set("bool", v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                tagged.set("integer", v);
            } else if constexpr (std::is_same_v<T, double>) {
                // A double that is not finite cannot be JSON; it is kept as text.
                if (std::isfinite(v)) tagged.set("double", v);
                else tagged.set("double", std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf"));
            } else if constexpr (std::is_same_v<T, std::string>) {
                tagged.set("string", v);
            } else if constexpr (std::is_same_v<T, Date>) {
                tagged.set("date", formatIso8601WithFraction(v));
            } else if constexpr (std::is_same_v<T, PreferenceData>) {
                tagged.set("data", base64Encode(v.bytes));
            } else if constexpr (std::is_same_v<T, PreferenceValue::Array>) {
                JsonValue items = JsonValue::array();
                for (const auto& item : v) items.push(encode(item));
                tagged.set("array", std::move(items));
            } else {
                JsonValue members = JsonValue::object();
                for (const auto& [key, item] : v) members.asObject().emplace_back(key, encode(item));
                tagged.set("dictionary", std::move(members));
            }
            return tagged;
        },
        value.storage());
}

std::optional<PreferenceValue> decode(const JsonValue& tagged) {
    if (!tagged.isObject() || tagged.asObject().size() != 1) return std::nullopt;
    const auto& [type, v] = tagged.asObject().front();
    try {
        if (type == "bool") return PreferenceValue(v.asBool());
        if (type == "integer") return PreferenceValue(v.asInt64());
        if (type == "double") {
            if (v.isString()) {
                const auto& text = v.asString();
                if (text == "nan") return PreferenceValue(std::nan(""));
                if (text == "inf" || text == "-inf") return PreferenceValue(text == "inf" ? INFINITY : -INFINITY);
                return std::nullopt;
            }
            return PreferenceValue(v.asDouble());
        }
        if (type == "string") return PreferenceValue(v.asString());
        if (type == "date") {
            if (auto date = parseIso8601(v.asString())) return PreferenceValue(*date);
            return std::nullopt;
        }
        if (type == "data") {
            if (auto bytes = base64Decode(v.asString())) return PreferenceValue(PreferenceData{*bytes});
            return std::nullopt;
        }
        if (type == "array") {
            PreferenceValue::Array items;
            for (const auto& item : v.asArray()) {
                auto decoded = decode(item);
                if (!decoded) return std::nullopt;
                items.push_back(std::move(*decoded));
            }
            return PreferenceValue(std::move(items));
        }
        if (type == "dictionary") {
            PreferenceValue::Dictionary members;
            for (const auto& [key, item] : v.asObject()) {
                auto decoded = decode(item);
                if (!decoded) return std::nullopt;
                members.insert_or_assign(key, std::move(*decoded));
            }
            return PreferenceValue(std::move(members));
        }
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

std::mutex standardMutex;
std::shared_ptr<Preferences> standardStore;

}  // namespace

PreferenceValue::PreferenceValue(const std::vector<std::string>& strings) : storage_(Array(strings.begin(), strings.end())) {}

namespace {

using Values = std::map<std::string, PreferenceValue, std::less<>>;

// Our writer puts each top-level member on lines of its own, the first starting
// with two spaces and a quote: each such piece is read on its own, so damage in
// one member (or a file cut short) costs only what it touches.
void salvage(const std::string& text, Values& values, Preferences::Damage& damage) {
    std::vector<std::size_t> starts;
    for (std::size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1)) {
        starts.push_back(at + 3);
    }
    const auto opening = text.find_first_not_of(" \t\r\n");
    if (starts.empty() || opening == std::string::npos || text[opening] != '{' ||
        text.find_first_not_of(" \t\r\n", opening + 1) != starts.front()) {
        damage.unnamedLost = true;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 3 : text.size();
        // Starts at its key's quote; then its trailing comma, or the document's closing
        // brace after the last member.
        std::string piece(
            platform::unicode::trimmingAscii(std::string_view(text).substr(starts[i], end - starts[i]), " \t\r\n"));
        if (!piece.empty() && piece.back() == ',') {
            piece.pop_back();
        } else if (i + 1 == starts.size() && !piece.empty() && piece.back() == '}') {
            piece.pop_back();
        } else if (i + 1 == starts.size()) {
            damage.unnamedLost = true;  // cut short: members after this one may be gone
        }
        try {
            const JsonValue member = parseJson("{" + piece + "}");
            if (member.asObject().size() != 1) throw JsonError("not one member");
            const auto& [key, tagged] = member.asObject().front();
            if (auto value = decode(tagged)) {
                values.insert_or_assign(key, std::move(*value));
            } else {
                damage.lostKeys.push_back(key);
            }
        } catch (const std::exception&) {
            // The key, when its quoted name at least is whole.
            std::string key;
            bool closed = false;
            for (std::size_t at = 1; at < piece.size(); ++at) {
                if (piece[at] == '\\' || piece[at] < 0x20) break;  // an escape or a control: not trusted
                if (piece[at] == '"') {
                    closed = true;
                    break;
                }
                key += piece[at];
            }
            if (closed && !key.empty()) {
                damage.lostKeys.push_back(key);
            } else {
                damage.unnamedLost = true;
            }
        }
    }
}

// The values of the file's text; when it is damaged, what can be read of it, and
// `damage` says what could not.
Values parse(const std::string& text, std::optional<Preferences::Damage>& damage) {
    Values values;
    try {
        const JsonValue root = parseJson(text);
        for (const auto& [key, tagged] : root.asObject()) {
            // A value of a type this build does not know is skipped, not fatal.
            if (auto value = decode(tagged)) values.insert_or_assign(key, std::move(*value));
        }
    } catch (const JsonError& error) {
        values.clear();
        damage = Preferences::Damage{error.what(), {}, {}, false};
        salvage(text, values, *damage);
    }
    return values;
}

// Empty when no copy could be written.
std::filesystem::path keepDamagedCopy(const std::filesystem::path& file, const std::string& text) {
    try {
        const auto copy = damagedCopyName(file, Date::clock::now());
        writeFileAtomically(copy, text);
        return copy;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::string text;
    try {
        // Bounded: a file this store wrote is kilobytes, and one of a terabyte would be read whole.
        text = readTextFile(file_);
    } catch (const FileError& error) {
        if (error.code() != std::errc::no_such_file_or_directory) damage_ = Damage{error.what(), {}, {}, true};
        return;
    }
    seen_ = text;
    std::optional<Damage> damage;
    values_ = parse(text, damage);
    if (!damage) return;
    damage->keptCopy = keepDamagedCopy(file_, text);
    // With the damaged text safe in its copy, the file holds what was kept, so the
    // next start finds it whole and the damage is told once.
    if (!damage->keptCopy.empty()) {
        std::lock_guard lock(mutex_);
        save();
    }
    damage_ = std::move(damage);
}

std::filesystem::path Preferences::defaultFile() { return xdg::preferencesFolder() / "preferences.json"; }

std::shared_ptr<Preferences> Preferences::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardStore) standardStore = std::make_shared<Preferences>(defaultFile());
    return standardStore;
}

void Preferences::setStandard(std::shared_ptr<Preferences> preferences) {
    std::lock_guard lock(standardMutex);
    standardStore = std::move(preferences);
}

std::optional<PreferenceValue> Preferences::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

namespace {
template <typename T>
std::optional<T> typed(const std::optional<PreferenceValue>& value) {
    if (!value) return std::nullopt;
    if (const T* v = value->get<T>()) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<bool> Preferences::boolean(std::string_view key) const { return typed<bool>(object(key)); }
std::optional<std::int64_t> Preferences::integer(std::string_view key) const { return typed<std::int64_t>(object(key)); }
std::optional<std::string> Preferences::string(std::string_view key) const { return typed<std::string>(object(key)); }
std::optional<Date> Preferences::date(std::string_view key) const { return typed<Date>(object(key)); }

std::optional<double> Preferences::number(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    if (const auto* d = value->get<double>()) return *d;
    if (const auto* i = value->get<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::string> Preferences::data(std::string_view key) const {
    const auto value = typed<PreferenceData>(object(key));
    if (!value) return std::nullopt;
    return value->bytes;
}

std::optional<std::vector<std::string>> Preferences::stringArray(std::string_view key) const {
    const auto value = typed<PreferenceValue::Array>(object(key));
    if (!value) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& item : *value) {
        const auto* text = item.get<std::string>();
        if (text == nullptr) return std::nullopt;
        strings.push_back(*text);
    }
    return strings;
}

void Preferences::set(std::string_view key, PreferenceValue value) {
    std::shared_ptr<const ChangeHook> hook;
    std::vector<std::string> taken;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(key);
        changed = it == values_.end() || !(it->second == value);
        pending_.insert_or_assign(std::string(key), value);
        values_.insert_or_assign(std::string(key), std::move(value));
        save();
        taken = std::exchange(takenFromDisk_, {});
        if (changed || !taken.empty()) hook = hook_;
    }
    // Outside the lock: the hook may read the store.
    if (!hook || !*hook) return;
    if (changed) (*hook)(std::string(key));
    for (const auto& other : taken) {
        if (other != key) (*hook)(other);
    }
}

void Preferences::remove(std::string_view key) {
    std::shared_ptr<const ChangeHook> hook;
    std::vector<std::string> taken;
    {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        pending_.insert_or_assign(std::string(key), std::nullopt);
        save();
        taken = std::exchange(takenFromDisk_, {});
        hook = hook_;
    }
    if (!hook || !*hook) return;
    (*hook)(std::string(key));
    for (const auto& other : taken) {
        if (other != key) (*hook)(other);
    }
}

void Preferences::setChangeHook(ChangeHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::make_shared<const ChangeHook>(std::move(hook));
}

std::optional<std::string> Preferences::lastWriteError() const {
    std::lock_guard lock(mutex_);
    return lastWriteError_;
}

// Another program (a restored backup, a sync, an editor) may have replaced the
// file since this store last read or wrote it: then its values are taken as they
// are now, and only the changes this store has not yet written go on top.
bool Preferences::takeChangesOnDisk() {
    std::optional<std::string> now;
    try {
        now = readTextFile(file_);
    } catch (const FileError& error) {
        // Unreadable: nothing to take, and the write tells whether the place can be written.
        if (error.code() != std::errc::no_such_file_or_directory) return true;
    }
    if (now == seen_) return true;
    std::optional<Damage> damage;
    Values disk = now ? parse(*now, damage) : Values{};
    if (damage) {
        const auto copy = keepDamagedCopy(file_, *now);
        if (copy.empty()) {
            lastWriteError_ = "couldn't keep a copy of " + file_.string() + ", which cannot be read (" +
                              damage->reason + "); it is left as it is";
            std::fprintf(stderr, "preferences: %s\n", lastWriteError_->c_str());
            return false;
        }
        std::fprintf(stderr, "preferences: %s was replaced by a file that cannot be read (%s); it is kept as %s\n",
                     file_.c_str(), damage->reason.c_str(), copy.c_str());
    }
    for (auto& [key, value] : pending_) {
        if (value) disk.insert_or_assign(key, *value);
        else disk.erase(key);
    }
    // The keys whose values the other program changed, for the hook.
    for (const auto& [key, value] : disk) {
        const auto old = values_.find(key);
        if (old == values_.end() || !(old->second == value)) takenFromDisk_.push_back(key);
    }
    for (const auto& [key, value] : values_) {
        if (!disk.contains(key)) takenFromDisk_.push_back(key);
    }
    values_ = std::move(disk);
    seen_ = std::move(now);
    return true;
}

void Preferences::save() {
    if (!takeChangesOnDisk()) return;
    JsonValue root = JsonValue::object();
    for (const auto& [key, value] : values_) root.asObject().emplace_back(key, encode(value));
    try {
        const std::string text = writeJson(root, JsonWriteOptions::documents()) + "\n";
        createPrivateDirectories(file_.parent_path());
        writeFileAtomically(file_, text);
        seen_ = text;
        pending_.clear();
        lastWriteError_.reset();
    } catch (const std::exception& error) {
        lastWriteError_ = error.what();
    }
}

}  // namespace platform
