#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "app/storage/tests/document_fixtures.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing_fixtures::utc;

RecordingMeta document(platform::Date startedAt, std::optional<std::string> group = std::nullopt) {
    RecordingMeta meta;
    meta.id = platform::Uuid::random();
    meta.startedAt = startedAt;
    meta.title = "t";
    meta.system = {.sampleRate = 48000, .channels = 2, .segments = {"system.caf"}, .segmentInfo = {}};
    meta.mic = {.sampleRate = 48000, .channels = 1, .segments = {"mic.caf"}, .segmentInfo = {}};
    meta.group = std::move(group);
    return meta;
}

void touch(const fs::path& file, std::string_view content = "") {
    platform::createPrivateDirectories(file.parent_path());
    platform::writeFileAtomically(file, content);
}

class RecordingStoreTest : public testing::Test {
protected:
    platform::TemporaryFolder temporary;
    fs::path root = temporary.path() / "missing" / "Recordings";
    RecordingStore store{root};

    fs::path addRecording(const std::string& name, const RecordingMeta& meta) {
        platform::createPrivateDirectories(root / name);
        meta.write(root / name);
        return root / name;
    }
};

TEST_F(RecordingStoreTest, SessionFoldersAreNamedFromTheStartAndNeverReused) {
    const platform::Date start = utc(2026, 3, 3, 6, 5, 9) + milliseconds{400};
    EXPECT_EQ(store.createSessionFolder(start), root / "2026-03-03T06-05-09Z");
    EXPECT_EQ(store.createSessionFolder(start), root / "2026-03-03T06-05-09Z-2");
    EXPECT_EQ(store.createSessionFolder(start), root / "2026-03-03T06-05-09Z-3");
    struct stat info {};
    ASSERT_EQ(::stat((root / "2026-03-03T06-05-09Z-2").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RecordingStoreTest, APlainFileOrALinkWithTheNameAlsoTakesIt) {
    touch(root / "2026-03-03T06-05-09Z");
    fs::create_symlink(temporary.path() / "nowhere", root / "2026-03-03T06-05-09Z-2");
    EXPECT_EQ(store.createSessionFolder(utc(2026, 3, 3, 6, 5, 9)), root / "2026-03-03T06-05-09Z-3");
}

TEST_F(RecordingStoreTest, ARootThatCannotBeMadeIsAnError) {
    touch(temporary.path() / "missing");
    EXPECT_THROW(store.createSessionFolder(utc(2026, 3, 3, 6, 5, 9)), platform::FileError);
}

TEST_F(RecordingStoreTest, ScanOfAMissingRootFindsNothing) {
    const auto result = store.scan();
    EXPECT_TRUE(result.entries.empty());
    EXPECT_EQ(result.newer, 0);
}

TEST_F(RecordingStoreTest, ScanKeepsReadableRecordingsNewestFirstAndCountsNewerOnes) {
    const RecordingMeta older = document(utc(2026, 1, 1, 9, 0));
    const RecordingMeta newest = document(utc(2026, 3, 1, 9, 0));
    const RecordingMeta middle = document(utc(2026, 2, 1, 9, 0));
    addRecording("a", older);
    addRecording("b", newest);
    addRecording("c", middle);
    RecordingMeta copy = middle;  // a copied folder keeps its id; both are listed
    addRecording("c copy", copy);
    addRecording(".hidden", document(utc(2026, 4, 1, 9, 0)));

    const std::string valid = older.encoded();
    auto withVersion = [&](const std::string& version) {
        std::string text = valid;
        text.replace(text.find("\"version\" : 1"), 13, "\"version\" : " + version);
        return text;
    };
    touch(root / "v3" / "meta.json", withVersion("3"));
    touch(root / "v2" / "meta.json", withVersion("2"));
    touch(root / "text-version" / "meta.json", withVersion("\"2\""));
    touch(root / "no-meta" / "mic.caf");
    touch(root / "not-json" / "meta.json", "{");
    touch(root / "plain-file");

    const auto result = store.scan();
    EXPECT_EQ(result.newer, 2);
    ASSERT_EQ(result.entries.size(), 4u);
    EXPECT_EQ(result.entries[0].folder, root / "b");
    EXPECT_EQ(result.entries[0].meta, newest);
    EXPECT_EQ(result.entries[1].meta.id, middle.id);
    EXPECT_EQ(result.entries[2].meta.id, middle.id);
    EXPECT_EQ(result.entries[3].folder, root / "a");
    // Hidden recordings of a newer format are left untouched.
    EXPECT_EQ(platform::readFile(root / "v3" / "meta.json"), withVersion("3"));
}

TEST_F(RecordingStoreTest, ANewerDocumentIsRefusedWithItsVersion) {
    std::string text = document(utc(2026, 1, 1, 9, 0)).encoded();
    text.replace(text.find("\"version\" : 1"), 13, "\"version\" : 2");
    touch(root / "x" / "meta.json", text);
    try {
        RecordingStore::readMeta(root / "x");
        FAIL() << "expected NewerFormat";
    } catch (const RecordingStore::NewerFormat& error) {
        EXPECT_EQ(error.version(), 2);
        EXPECT_STREQ(error.what(), "meta.json version 2 is newer than this app reads.");
    }
    // The probe needs only the version: a newer document need not decode otherwise.
    touch(root / "y" / "meta.json", R"({"version": 7, "status": "something new"})");
    EXPECT_THROW(RecordingStore::readMeta(root / "y"), RecordingStore::NewerFormat);
}

// A named pipe would hang the scan (and the start of the program with it), a device or a vast
// sparse file would fill memory: each is refused, without being read, by an error naming the
// file, and the scan goes on to the recordings that are whole.
TEST_F(RecordingStoreTest, WhatStandsInADocumentsPlaceIsRefusedWithoutReadingIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "it is a named pipe, not a regular file"},
        {"link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "it is a character device, not a regular file"},
        {"sparse file of a terabyte",
         [](const fs::path& file) {
             touch(file);
             fs::resize_file(file, std::uintmax_t{1} << 40);
         },
         "more than the"},
    };
    const RecordingMeta whole = document(utc(2026, 1, 1, 9, 0));
    addRecording("whole", whole);
    const platform::Uuid transcriptId = platform::Uuid::random();
    for (const auto& c : cases) {
        const fs::path folder = root / c.name;
        platform::createPrivateDirectories(folder);
        c.make(folder / "meta.json");
        c.make(folder / Transcript::fileName(transcriptId));
        for (const auto& read : std::vector<std::function<void()>>{[&] { RecordingStore::readMeta(folder); },
                                                                   [&] { Transcript::read(folder, transcriptId); }}) {
            try {
                read();
                ADD_FAILURE() << c.name << ": expected FileError";
            } catch (const platform::FileError& error) {
                EXPECT_NE(std::string(error.what()).find("couldn't read " + folder.string() + "/"), std::string::npos)
                    << c.name << ": " << error.what();
                EXPECT_NE(error.reason().find(c.reason), std::string::npos) << c.name << ": " << error.reason();
            }
        }
    }
    const auto result = store.scan();
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].meta, whole);

    for (const auto& c : cases) {
        fs::remove(root / "groups.json");
        c.make(root / "groups.json");
        EXPECT_TRUE(store.readGroups().empty()) << c.name;
    }
}

// A meta.json that does not read must not take the recording's audio out of
// the library: the damaged file is kept aside as it was, a new document is
// written from the audio in the folder, and the scan says so once.
TEST_F(RecordingStoreTest, ADamagedDocumentBesideAudioIsKeptAsideAndWrittenAgain) {
    const std::string valid = document(utc(2026, 1, 1, 9, 0)).encoded();
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: a folder stands in the file's place
        std::vector<std::string> audio;
        RecordingMeta::Status status;
    };
    const Case cases[] = {
        {"2026-03-03T06-05-09Z", valid.substr(0, valid.size() / 2), {"system.caf", "mic.caf", "mic-001.caf"},
         RecordingMeta::Status::processing},
        {"2026-03-04T10-00-00Z-2", "not json at all", {"system.caf", "mic.caf"}, RecordingMeta::Status::processing},
        {"2026-03-05T10-00-00Z", replaced("\"title\" : \"t\"", "\"title\" : 7"), {"mix.m4a", "system.caf"},
         RecordingMeta::Status::done},
        {"2026-03-06T10-00-00Z", replaced("\"version\" : 1", "\"version\" : 1, \"durationSec\" : 1e999"),
         {"mic.caf"}, RecordingMeta::Status::processing},
        {"2026-03-07T10-00-00Z", "", {"system.m4a", "mic.m4a", "mix.m4a"}, RecordingMeta::Status::done},
        {"copied call", std::nullopt, {"mic.caf"}, RecordingMeta::Status::processing},
    };
    const RecordingMeta whole = document(utc(2026, 1, 1, 9, 0));
    addRecording("whole", whole);
    touch(root / "no audio" / "meta.json", "{");
    for (const auto& c : cases) {
        const fs::path folder = root / c.name;
        platform::createPrivateDirectories(folder);
        if (c.bytes) {
            touch(folder / "meta.json", *c.bytes);
        } else {
            platform::createPrivateDirectories(folder / "meta.json" / "inside");
        }
        for (const auto& name : c.audio) touch(folder / name, "audio");
    }

    const auto result = store.scan();
    ASSERT_EQ(result.entries.size(), std::size(cases) + 1);
    ASSERT_EQ(result.repairs.size(), std::size(cases));
    for (const auto& c : cases) {
        const fs::path folder = root / c.name;
        const auto repair = std::find_if(result.repairs.begin(), result.repairs.end(),
                                         [&](const auto& r) { return r.folder == folder; });
        ASSERT_NE(repair, result.repairs.end()) << c.name;
        EXPECT_FALSE(repair->error) << c.name << ": " << repair->error.value_or("");
        EXPECT_NE(repair->reason.find(folder.string()), std::string::npos) << c.name << ": " << repair->reason;
        ASSERT_TRUE(repair->keptCopy) << c.name;
        EXPECT_EQ(repair->keptCopy->parent_path(), folder) << c.name;
        if (c.bytes) {
            EXPECT_EQ(platform::readFile(*repair->keptCopy), *c.bytes) << c.name;
        } else {
            EXPECT_TRUE(fs::is_directory(*repair->keptCopy / "inside")) << c.name;
        }
        for (const auto& name : c.audio) EXPECT_EQ(platform::readFile(folder / name), "audio") << c.name;

        const auto entry = std::find_if(result.entries.begin(), result.entries.end(),
                                        [&](const auto& e) { return e.folder == folder; });
        ASSERT_NE(entry, result.entries.end()) << c.name;
        EXPECT_EQ(RecordingStore::readMeta(folder), entry->meta) << c.name;
        EXPECT_EQ(entry->meta.status, c.status) << c.name;
        EXPECT_EQ(entry->meta.system.segments, RecordingStore::segmentFiles("system", folder)) << c.name;
        EXPECT_EQ(entry->meta.mic.segments, RecordingStore::segmentFiles("mic", folder)) << c.name;
        EXPECT_FALSE(entry->meta.durationSec) << c.name;
    }
    const auto startOf = [&](const char* name) {
        for (const auto& entry : result.entries)
            if (entry.folder == root / name) return entry.meta.startedAt;
        return platform::Date{};
    };
    EXPECT_EQ(startOf("2026-03-03T06-05-09Z"), utc(2026, 3, 3, 6, 5, 9));
    EXPECT_EQ(startOf("2026-03-04T10-00-00Z-2"), utc(2026, 3, 4, 10, 0, 0));
    // A folder without audio is no recording: left as it was.
    EXPECT_EQ(platform::readFile(root / "no audio" / "meta.json"), "{");

    // Repaired once: the next scan reads the new documents and reports nothing.
    const auto again = store.scan();
    EXPECT_TRUE(again.repairs.empty());
    ASSERT_EQ(again.entries.size(), result.entries.size());
    for (std::size_t i = 0; i < again.entries.size(); ++i) EXPECT_EQ(again.entries[i].meta.id, result.entries[i].meta.id);
}

// When the damaged file cannot be moved aside, nothing is written over it: the
// recording is reported, unlisted, with why.
TEST_F(RecordingStoreTest, ADamagedDocumentThatCannotBeKeptAsideIsReportedAndLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path folder = root / "2026-03-03T06-05-09Z";
    touch(folder / "meta.json", "{\"version\": 1");
    touch(folder / "mic.caf", "audio");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = store.scan();
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(result.entries.empty());
    ASSERT_EQ(result.repairs.size(), 1u);
    EXPECT_FALSE(result.repairs[0].keptCopy);
    EXPECT_NE(result.repairs[0].error.value_or("").find("Permission denied"), std::string::npos)
        << result.repairs[0].error.value_or("");
    EXPECT_EQ(platform::readFile(folder / "meta.json"), "{\"version\": 1");
}

TEST_F(RecordingStoreTest, GroupsAreWrittenAsGivenInOrder) {
    store.writeGroups({"Work", " work ", "Work", "Clients/2026", "Ünïcode"});
    EXPECT_EQ(platform::readFile(root / "groups.json"),
              "{\n"
              "  \"groups\" : [\n"
              "    \"Work\",\n"
              "    \" work \",\n"
              "    \"Work\",\n"
              "    \"Clients\\/2026\",\n"
              "    \"Ünïcode\"\n"
              "  ],\n"
              "  \"version\" : 1\n"
              "}");
    EXPECT_EQ(store.readGroups(), (std::vector<std::string>{"Work", " work ", "Work", "Clients/2026", "Ünïcode"}));
}

TEST_F(RecordingStoreTest, GroupsFileIsReadLeniently) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"groups":["a","b"],"version":5})", {"a", "b"}},
        {R"({"groups":["a"]})", {}},
        {R"({"version":1})", {}},
        {R"({"groups":["a",2],"version":1})", {}},
        {R"({"groups":null,"version":1})", {}},
        {"not json", {}},
    };
    for (const auto& [text, expected] : cases) {
        touch(root / "groups.json", text);
        EXPECT_EQ(store.readGroups(), expected) << text;
    }
    fs::remove(root / "groups.json");
    EXPECT_TRUE(store.readGroups().empty());
}

TEST(RecordingStoreGroupNames, SavedFirstThenCarriedSortedWithoutCaseDuplicates) {
    const auto entries = [](std::vector<std::optional<std::string>> groups) {
        std::vector<RecordingStore::Entry> list;
        for (auto& group : groups) list.push_back({"/x", document(utc(2026, 1, 1, 0, 0), group)});
        return list;
    };
    EXPECT_EQ(RecordingStore::groupNames({"Work", "work"}, {}), (std::vector<std::string>{"Work"}));
    EXPECT_EQ(RecordingStore::groupNames({}, entries({"Team 10", "Team 9", std::nullopt, "alpha", "Team 9"})),
              (std::vector<std::string>{"alpha", "Team 9", "Team 10"}));
    EXPECT_EQ(RecordingStore::groupNames({"", "Zed", "Beta"}, entries({"zed", "", "Alpha", "beta "})),
              (std::vector<std::string>{"Zed", "Beta", "Alpha", "beta "}));
}

TEST(RecordingStoreSegmentFiles, ListsOneTrackInPlayingOrder) {
    platform::TemporaryFolder folder;
    for (const char* name : {"mic.caf", "mic-010.caf", "mic-002.caf", "mic.m4a", "microphone.caf", "system.caf",
                             "mic-extra.caf", "mic-1000.caf", "mic-999.caf", ".mic.caf", "mic-003.caf.part"}) {
        touch(folder.path() / name);
    }
    EXPECT_EQ(RecordingStore::segmentFiles("mic", folder.path()),
              (std::vector<std::string>{"mic.caf", "mic-002.caf", "mic-010.caf", "mic-999.caf", "mic-1000.caf",
                                        "mic-extra.caf"}));
    EXPECT_EQ(RecordingStore::segmentFiles("system", folder.path()), (std::vector<std::string>{"system.caf"}));
}

TEST(RecordingStoreSegmentFiles, WithoutAFirstSegmentOrAFolder) {
    platform::TemporaryFolder folder;
    touch(folder.path() / "mic-002.caf");
    EXPECT_EQ(RecordingStore::segmentFiles("mic", folder.path()), (std::vector<std::string>{"mic-002.caf"}));
    EXPECT_TRUE(RecordingStore::segmentFiles("mic", folder.path() / "absent").empty());
}

TEST(RecordingStoreConfigured, UsesTheChosenFolderOrTheDefault) {
    platform::TemporaryFolder folder;
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", "/data", 1);
    platform::Preferences prefs(folder.path() / "prefs.json");
    EXPECT_EQ(RecordingStore::defaultRoot(), "/data/Quorvane");
    EXPECT_EQ(RecordingStore::configured(prefs).recordingsURL(), "/data/Quorvane/Recordings");
    prefs.set(RecordingStore::recordingsFolderKey, "/media/calls");
    EXPECT_EQ(RecordingStore::configured(prefs).recordingsURL(), "/media/calls");
    prefs.set(RecordingStore::recordingsFolderKey, "relative/calls");
    EXPECT_EQ(RecordingStore::configured(prefs).recordingsURL(), "/data/Quorvane/Recordings");
    prefs.set(RecordingStore::recordingsFolderKey, true);
    EXPECT_EQ(RecordingStore::configured(prefs).recordingsURL(), "/data/Quorvane/Recordings");
    if (previous) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace quorvane::storage
