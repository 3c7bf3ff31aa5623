#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/date.hpp"

namespace platform {

// Raw bytes stored as a preference (kept apart from text, as the types must survive).
struct PreferenceData {
    std::string bytes;
    friend bool operator==(const PreferenceData&, const PreferenceData&) = default;
};

// One stored preference: a Boolean, an integer, a double, a text, a date,
// bytes, or an array or dictionary of these.
class PreferenceValue {
public:
    using Array = std::vector<PreferenceValue>;
    using Dictionary = std::map<std::string, PreferenceValue, std::less<>>;
    using Storage = std::variant<bool, std::int64_t, double, std::string, Date, PreferenceData, Array, Dictionary>;

    PreferenceValue(bool value) : storage_(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PreferenceValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
    PreferenceValue(double value) : storage_(value) {}
    PreferenceValue(std::string value) : storage_(std::move(value)) {}
    PreferenceValue(const char* value) : storage_(std::string(value)) {}
    PreferenceValue(Date value) : storage_(value) {}
    PreferenceValue(PreferenceData value) : storage_(std::move(value)) {}
    PreferenceValue(Array value) : storage_(std::move(value)) {}
    PreferenceValue(Dictionary value) : storage_(std::move(value)) {}
    PreferenceValue(const std::vector<std::string>& strings);

    const Storage& storage() const { return storage_; }
    template <typename T>
    const T* get() const { return std::get_if<T>(&storage_); }

    friend bool operator==(const PreferenceValue&, const PreferenceValue&) = default;

private:
    Storage storage_;
};

// The application's typed key-value preferences, kept in one JSON file that
// records each value's type, so a Boolean stays a Boolean and the text "false"
// stays text. Every change rewrites the file atomically (0600, folder 0700).
//
// The typed getters return nullopt both when the key is absent and when it
// holds another type: callers apply their own defaults to both. Thread-safe.
//
// A damaged file (not JSON, cut short, overwritten in part) is never simply
// replaced: a copy is kept beside it (damagedCopyName), the values that can
// still be read are kept and written back in its place, and damage() says what
// was lost, for the program to tell the user.
//
// Another program may replace the file while this one runs: a change is then
// written on top of what the file holds now, so the keys this store did not
// change keep the file's values (a file gone counts as empty). One that cannot
// be read is first kept aside, as at loading, and a line on stderr tells so.
class Preferences {
public:
    // What loading found wrong with the file.
    struct Damage {
        std::string reason;                 // the reader's
        std::filesystem::path keptCopy;     // empty when no copy could be written
        std::vector<std::string> lostKeys;  // named in the damaged text but unreadable, in file order
        bool unnamedLost = false;           // parts of the text name no key: what they held is unknown
        friend bool operator==(const Damage&, const Damage&) = default;
    };

    // Loads `file`; a missing file gives an empty store, a damaged one what can
    // be read of it (see damage()).
    explicit Preferences(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Quorvane/preferences.json
    static std::filesystem::path defaultFile();
    // The process-wide store over defaultFile(), loaded on first use.
    static std::shared_ptr<Preferences> standard();
    // Replaces the process-wide store (tests point it at a temporary file).
    static void setStandard(std::shared_ptr<Preferences> preferences);

    std::optional<PreferenceValue> object(std::string_view key) const;
    bool contains(std::string_view key) const { return object(key).has_value(); }
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    // An integer or a double, as a double.
    std::optional<double> number(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<Date> date(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;
    // Only an array whose items are all texts.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;

    // Stores or removes a value and rewrites the file. A failed write keeps the
    // value in memory for this run and is reported by lastWriteError().
    void set(std::string_view key, PreferenceValue value);
    void remove(std::string_view key);
    std::optional<std::string> lastWriteError() const;

    // Called with the key after a set() or remove() that changed a value, on
    // the writer's thread, once the value is stored, and then with each key whose
    // value that write took from a file another program replaced; one hook per
    // store (the user interface's; a new one replaces it, none removes it).
    using ChangeHook = std::function<void(const std::string& key)>;
    void setChangeHook(ChangeHook hook);

    const std::filesystem::path& file() const { return file_; }
    // None when the file was missing or whole.
    const std::optional<Damage>& damage() const { return damage_; }

private:
    // Both with mutex_ held. save() writes values_; before, takeChangesOnDisk()
    // takes the file's values when another program changed it, and says false
    // when it must not be written over.
    void save();
    bool takeChangesOnDisk();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    // Changes not yet written (nullopt: removed), and the file's text as last
    // read or written (nullopt: none, or unreadable).
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> pending_;
    std::optional<std::string> seen_;
    std::optional<std::string> lastWriteError_;
    std::shared_ptr<const ChangeHook> hook_;
    // Keys whose values came from another program's file at the last save().
    std::vector<std::string> takenFromDisk_;
    std::optional<Damage> damage_;
};

}  // namespace platform
