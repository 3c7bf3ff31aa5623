#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"

namespace platform {
namespace {

using namespace std::chrono;

class PreferencesTest : public testing::Test {
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "config" / "Quorvane" / "preferences.json";
};

TEST_F(PreferencesTest, TypedValuesSurviveAReload) {
    const Date launched = Date{sys_days{2026y / 3 / 3} + hours{6} + milliseconds{123}};
    {
        Preferences prefs(file);
        prefs.set("QVNShowInDock", false);
        prefs.set("QVNRawRetentionDays", 7);
        prefs.set("QVNVoiceThreshold", 0.6);
        prefs.set("QVNWhole", 48000.0);
        prefs.set("QVNTermsAcceptedVersion", "1 November 2026");
        prefs.set("QVNLaunchedAt", launched);
        prefs.set("QVNPendingCrashReports", std::vector<std::string>{"a.ips", "b/c.ips"});
        prefs.set("MicMute.mutedByUs", PreferenceData{std::string("{\"x\":1}\0\xFF", 9)});
        prefs.set("Nested", PreferenceValue::Dictionary{{"k", PreferenceValue::Array{1, "two", true}}});
        EXPECT_EQ(prefs.lastWriteError(), std::nullopt);
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.boolean("QVNShowInDock"), false);
    EXPECT_EQ(prefs.integer("QVNRawRetentionDays"), 7);
    EXPECT_EQ(prefs.number("QVNRawRetentionDays"), 7.0);
    EXPECT_EQ(prefs.number("QVNVoiceThreshold"), 0.6);
    // A whole double stays a double, though JSON writes it without a point.
    EXPECT_EQ(prefs.integer("QVNWhole"), std::nullopt);
    EXPECT_EQ(prefs.number("QVNWhole"), 48000.0);
    EXPECT_EQ(prefs.string("QVNTermsAcceptedVersion"), "1 November 2026");
    EXPECT_EQ(prefs.date("QVNLaunchedAt"), launched);
    EXPECT_EQ(prefs.stringArray("QVNPendingCrashReports"), (std::vector<std::string>{"a.ips", "b/c.ips"}));
    EXPECT_EQ(prefs.data("MicMute.mutedByUs"), std::string("{\"x\":1}\0\xFF", 9));
    EXPECT_EQ(prefs.object("Nested"), PreferenceValue(PreferenceValue::Dictionary{{"k", PreferenceValue::Array{1, "two", true}}}));
}

TEST_F(PreferencesTest, AValueOfAnotherTypeReadsAsAbsent) {
    Preferences prefs(file);
    prefs.set("QVNShowInDock", "false");
    prefs.set("Mixed", PreferenceValue::Array{"a", 1});
    EXPECT_EQ(prefs.boolean("QVNShowInDock"), std::nullopt);
    EXPECT_EQ(prefs.string("QVNShowInDock"), "false");
    EXPECT_EQ(prefs.number("QVNShowInDock"), std::nullopt);
    EXPECT_EQ(prefs.stringArray("Mixed"), std::nullopt);
    EXPECT_EQ(prefs.date("QVNShowInDock"), std::nullopt);
    EXPECT_EQ(prefs.boolean("absent"), std::nullopt);
}

TEST_F(PreferencesTest, RemoveAndOverwritePersist) {
    {
        Preferences prefs(file);
        prefs.set("a", 1);
        prefs.set("b", 2);
        prefs.set("a", "now text");
        prefs.remove("b");
        prefs.remove("never there");
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.string("a"), "now text");
    EXPECT_FALSE(prefs.contains("b"));
}

TEST_F(PreferencesTest, TheChangeHookHearsRealChangesAfterTheyAreStored) {
    Preferences prefs(file);
    std::vector<std::string> heard;
    prefs.setChangeHook([&](const std::string& key) {
        const auto number = prefs.integer(key);
        heard.push_back(key + "=" + (number ? std::to_string(*number) : prefs.string(key).value_or("gone")));
    });
    prefs.set("a", 1);
    prefs.set("a", 1);         // same value: no change
    prefs.set("a", "one");     // another type: a change
    prefs.set("b", 2);
    prefs.remove("b");
    prefs.remove("b");         // already gone
    prefs.set("a", 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"a=1", "a=one", "b=2", "b=gone", "a=3"}));
}

TEST_F(PreferencesTest, FileAndFolderArePrivate) {
    Preferences prefs(file);
    prefs.set("a", true);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PreferencesTest, BrokenFileStartsEmptyAndUnknownTypesAreSkipped) {
    createPrivateDirectories(file.parent_path());
    writeFileAtomically(file, "{ not json");
    EXPECT_FALSE(Preferences(file).contains("a"));

    writeFileAtomically(file, R"({"a":{"bool":true},"b":{"colour":"red"},"c":{"integer":"7"},"d":{"date":"yesterday"}})");
    Preferences prefs(file);
    EXPECT_EQ(prefs.boolean("a"), true);
    EXPECT_FALSE(prefs.contains("b"));
    EXPECT_FALSE(prefs.contains("c"));
    EXPECT_FALSE(prefs.contains("d"));
}

// A damaged file is kept beside it, what can be read of it stays (and is written back in its
// place), and the damage names what was lost.
TEST_F(PreferencesTest, ADamagedFileKeepsACopyAndWhatCanBeReadAndNamesWhatWasLost) {
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        std::vector<std::string> kept;
        std::vector<std::string> lost;
        bool unnamedLost;
    };
    const Case cases[] = {
        {"cut short in a value", [](std::string text) { return text.substr(0, text.find("Calls") + 3); },
         {"MicMute.enabled", "QVNDefaultEngine"}, {"QVNRecordingsFolder"}, true},
        {"cut short in a name", [](std::string text) { return text.substr(0, text.find("QVNRecordingsFolder") + 3); },
         {"MicMute.enabled", "QVNDefaultEngine"}, {}, true},
        {"zeros over a value",
         [](std::string text) {
             const auto at = text.find("\"whisper\"");
             return text.replace(at, 9, std::string(9, '\0'));
         },
         {"MicMute.enabled", "QVNRecordingsFolder", "QVNSetupCompleted"}, {"QVNDefaultEngine"}, false},
        {"a comma gone", [](std::string text) { return text.replace(text.find("},\n  \"QVNRecordingsFolder"), 2, "}"); },
         {"MicMute.enabled", "QVNDefaultEngine", "QVNRecordingsFolder", "QVNSetupCompleted"}, {}, false},
        {"garbage", [](std::string) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"); }, {}, {}, true},
        {"empty", [](std::string) { return std::string(); }, {}, {}, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file.parent_path());
        {
            Preferences whole(file);
            whole.set("MicMute.enabled", false);
            whole.set("QVNDefaultEngine", "whisper");
            whole.set("QVNRecordingsFolder", "Calls");
            whole.set("QVNSetupCompleted", true);
            EXPECT_EQ(Preferences(file).damage(), std::nullopt) << c.name;
        }
        const std::string damaged = c.damage(readFile(file));
        writeFileAtomically(file, damaged);

        Preferences prefs(file);
        ASSERT_TRUE(prefs.damage()) << c.name;
        const auto& damage = *prefs.damage();
        EXPECT_FALSE(damage.reason.empty()) << c.name;
        EXPECT_EQ(damage.lostKeys, c.lost) << c.name;
        EXPECT_EQ(damage.unnamedLost, c.unnamedLost) << c.name;
        for (const char* key : {"MicMute.enabled", "QVNDefaultEngine", "QVNRecordingsFolder", "QVNSetupCompleted"}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), key) != c.kept.end();
            EXPECT_EQ(prefs.contains(key), kept) << c.name << ": " << key;
        }
        if (!c.kept.empty()) {
            EXPECT_EQ(prefs.boolean("MicMute.enabled"), false) << c.name;
        }
        ASSERT_FALSE(damage.keptCopy.empty()) << c.name;
        EXPECT_EQ(damage.keptCopy.parent_path(), file.parent_path()) << c.name;
        EXPECT_TRUE(damage.keptCopy.filename().string().starts_with("preferences (damaged ")) << damage.keptCopy;
        EXPECT_EQ(damage.keptCopy.extension(), ".json");
        EXPECT_EQ(readFile(damage.keptCopy), damaged) << c.name;
        // The file holds what was kept: the next start finds nothing to tell.
        Preferences next(file);
        EXPECT_EQ(next.damage(), std::nullopt) << c.name;
        for (const auto& key : c.kept) EXPECT_TRUE(next.contains(key)) << c.name << ": " << key;
    }
}

// What stands in the file's place is told as damage naming the file, at once and without
// reading it: the store starts empty and the program with it.
TEST_F(PreferencesTest, ASpecialOrVastFileInItsPlaceIsDamageNotAHangOrACrash) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is a named pipe, not a regular file"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); },
         "it is a character device, not a regular file"},
        {"sparse file of a terabyte",
         [&] {
             writeFileAtomically(file, "");
             std::filesystem::resize_file(file, std::uintmax_t{1} << 40);
         },
         "more than the"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file.parent_path());
        createPrivateDirectories(file.parent_path());
        c.make();
        const Preferences prefs(file);
        ASSERT_TRUE(prefs.damage()) << c.name;
        EXPECT_NE(prefs.damage()->reason.find("couldn't read " + file.string() + ": "), std::string::npos)
            << c.name << ": " << prefs.damage()->reason;
        EXPECT_NE(prefs.damage()->reason.find(c.reason), std::string::npos) << c.name << ": " << prefs.damage()->reason;
        EXPECT_FALSE(prefs.contains("QVNDefaultEngine")) << c.name;
    }
}

// Another program replaces the file while the store runs (a restored backup, a sync): the
// next change goes on top of what the file holds then, and what the other wrote stays.
TEST_F(PreferencesTest, AChangeAfterTheFileWasReplacedKeepsWhatTheReplacementHolds) {
    struct Case {
        const char* name;
        std::function<void()> replace;
        std::map<std::string, std::int64_t> after;  // the file's integers after the store sets c=3
        bool keptAside;                             // the replacement is kept as a damaged copy
        std::vector<std::string> heard;             // by the change hook: the key set, then those the file changed
    };
    const auto replaceWith = [&](std::map<std::string, std::int64_t> values) {
        Preferences other(folder.path() / "elsewhere.json");
        for (const auto& [key, value] : values) other.set(key, value);
        std::filesystem::rename(other.file(), file);
    };
    const Case cases[] = {
        {"replaced, with another key", [&] { replaceWith({{"b", 20}}); }, {{"b", 20}, {"c", 3}}, false, {"c", "b", "a"}},
        {"replaced, the same key changed", [&] { replaceWith({{"a", 10}}); }, {{"a", 10}, {"c", 3}}, false, {"c", "a"}},
        // Written in place, as a copy over it does: same file, same size.
        {"rewritten in place, same size",
         [&] {
             std::string text = readFile(file);
             text.replace(text.find("\"integer\" : 1"), 13, "\"integer\" : 9");
             std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
         },
         {{"a", 9}, {"c", 3}}, false, {"c", "a"}},
        {"deleted", [&] { std::filesystem::remove(file); }, {{"c", 3}}, false, {"c", "a"}},
        {"replaced by unreadable text", [&] { writeFileAtomically(file, "a=10\nb=20\n"); }, {{"c", 3}}, true, {"c", "a"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        Preferences prefs(file);
        prefs.set("a", 1);
        c.replace();
        const std::string replacement = std::filesystem::exists(file) ? readFile(file) : "";
        std::vector<std::string> heard;
        prefs.setChangeHook([&](const std::string& key) { heard.push_back(key); });

        prefs.set("c", 3);
        EXPECT_EQ(prefs.lastWriteError(), std::nullopt) << c.name;
        EXPECT_EQ(heard, c.heard) << c.name;
        const Preferences reread(file);
        ASSERT_EQ(reread.damage(), std::nullopt) << c.name;
        std::map<std::string, std::int64_t> stored;
        for (const char* key : {"a", "b", "c"}) {
            if (const auto value = reread.integer(key)) stored[key] = *value;
        }
        EXPECT_EQ(stored, c.after) << c.name;
        // The store reads as what it wrote.
        for (const char* key : {"a", "b", "c"}) EXPECT_EQ(prefs.integer(key), reread.integer(key)) << c.name << ": " << key;

        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with("preferences (damaged ")) copies.push_back(readFile(entry.path()));
        }
        EXPECT_EQ(copies, c.keptAside ? std::vector<std::string>{replacement} : std::vector<std::string>{}) << c.name;
    }
}

// A change that could not be written, then a replaced file: the change still goes on top.
TEST_F(PreferencesTest, AChangeNotYetWrittenGoesOnTopOfAReplacedFile) {
    Preferences prefs(file);
    prefs.set("a", 1);
    // A folder in the file's place: the write fails.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    prefs.set("c", 3);
    ASSERT_TRUE(prefs.lastWriteError());
    std::filesystem::remove(file);
    Preferences other(folder.path() / "elsewhere.json");
    other.set("b", 20);
    std::filesystem::rename(other.file(), file);

    prefs.set("d", 4);
    const Preferences reread(file);
    EXPECT_FALSE(reread.contains("a"));
    EXPECT_EQ(reread.integer("b"), 20);
    EXPECT_EQ(reread.integer("c"), 3);
    EXPECT_EQ(reread.integer("d"), 4);
}

TEST_F(PreferencesTest, AFailedWriteIsReportedAndTheValueKeptForTheRun) {
    createPrivateDirectories(folder.path() / "config");
    writeFileAtomically(folder.path() / "config" / "Quorvane", "a file where the folder should be");
    Preferences prefs(file);
    prefs.set("a", 5);
    EXPECT_EQ(prefs.integer("a"), 5);
    ASSERT_TRUE(prefs.lastWriteError());
    EXPECT_NE(prefs.lastWriteError()->find("Quorvane"), std::string::npos);
}

TEST_F(PreferencesTest, TheStandardStoreCanBeReplaced) {
    auto mine = std::make_shared<Preferences>(file);
    Preferences::setStandard(mine);
    EXPECT_EQ(Preferences::standard(), mine);
    Preferences::setStandard(nullptr);
}

}  // namespace
}  // namespace platform
