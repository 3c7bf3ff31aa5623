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
#include "test_support/files/without_file_rights.hpp"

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
    // A version written as text does not make it newer: the rest of that
    // document still reads, so it is listed as a damaged one.
    ASSERT_EQ(result.entries.size(), 5u);
    EXPECT_EQ(result.entries[0].folder, root / "b");
    EXPECT_EQ(result.entries[0].meta, newest);
    EXPECT_EQ(result.entries[1].meta.id, middle.id);
    EXPECT_EQ(result.entries[2].meta.id, middle.id);
    std::vector<fs::path> oldest{result.entries[3].folder, result.entries[4].folder};
    std::sort(oldest.begin(), oldest.end());
    EXPECT_EQ(oldest, (std::vector<fs::path>{root / "a", root / "text-version"}));
    ASSERT_EQ(result.repairs.size(), 1u);
    EXPECT_EQ(result.repairs[0].folder, root / "text-version");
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

// What of a damaged document still reads is kept: a file cut short keeps the
// members before the cut, a member of the wrong type only loses itself. What is
// not there is taken from the folder (its start, its audio, its transcripts).
TEST_F(RecordingStoreTest, ADamagedDocumentKeepsWhatOfItStillReads) {
    const auto id = *platform::Uuid::parse("6A1F3C2E-0B4D-4E5F-8A9B-1C2D3E4F5A6B");
    const RecordingMeta::TranscriptRef finished{*platform::Uuid::parse("11111111-2222-4333-8444-555555555555"),
                                                "whisper", utc(2026, 3, 3, 7, 0), RecordingMeta::TranscriptRef::Status::done,
                                                "en", std::nullopt};
    const RecordingMeta::TranscriptRef failed{*platform::Uuid::parse("99999999-2222-4333-8444-555555555555"),
                                              "parakeet", utc(2026, 3, 3, 7, 5),
                                              RecordingMeta::TranscriptRef::Status::failed, std::nullopt,
                                              std::string("out of memory")};
    RecordingMeta full = document(utc(2026, 3, 3, 6, 5, 9), "Sales");
    full.id = id;
    full.title = "Weekly sync";
    full.durationSec = 61.5;
    full.micOffsetSeconds = 0.25;
    full.outputDeviceUID = "alsa_output.pci-0000_00_1f.3.analog-stereo";
    full.mic.segmentInfo = std::vector<RecordingMeta::Segment>{{"mic.caf", 0.25, 61.25, 48000, 1}};
    full.transcripts = std::vector{finished, failed};
    const std::string valid = full.encoded();
    const auto before = [&](std::string_view marker) { return valid.substr(0, valid.find(marker)); };
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string newTitle = RecordingMeta::defaultTitle(utc(2026, 3, 3, 6, 5, 9), platform::TimeZone::current());
    struct Case {
        const char* name;
        std::string bytes;
        bool audio;
        bool keepsId;
        std::string title;
        std::optional<std::string> group;
        std::optional<double> duration;
        double micOffset;
        std::vector<platform::Uuid> transcripts;  // the finished one's file is in every folder
        bool placesMic;
    };
    const Case cases[] = {
        {"cut before the title", before("\"title\""), true, true, newTitle, "Sales", 61.5, 0.25, {finished.id}, true},
        {"cut inside the title", before("sync\""), true, true, newTitle, "Sales", 61.5, 0.25, {finished.id}, true},
        {"cut inside the id", before("4E5F"), true, false, newTitle, "Sales", 61.5, 0, {finished.id}, false},
        // "0.25" cut to "0": a number at the end may itself be cut
        {"cut after a number", before(".25,\n  \"outputDeviceUID\""), true, true, newTitle, "Sales", 61.5, 0, {finished.id}, true},
        {"cut after the last transcript", before("],\n  \"version\""), true, true, "Weekly sync", "Sales", 61.5, 0.25,
         {finished.id}, true},
        {"a title of the wrong type", replaced("\"Weekly sync\"", "7"), true, true, newTitle, "Sales", 61.5, 0.25,
         {finished.id, failed.id}, true},
        {"a group of the wrong type", replaced("\"Sales\"", "[\"Sales\"]"), true, true, "Weekly sync", std::nullopt,
         61.5, 0.25, {finished.id, failed.id}, true},
        {"an id that is no UUID", replaced("6A1F3C2E-", "6A1F3C2E"), true, false, "Weekly sync", "Sales", 61.5, 0.25,
         {finished.id, failed.id}, true},
        {"one transcript of the wrong shape", replaced("\"parakeet\"", "null"), true, true, "Weekly sync", "Sales", 61.5,
         0.25, {finished.id}, true},
        {"an offset beyond a double", replaced("\"micOffsetSeconds\" : 0.25", "\"micOffsetSeconds\" : 1e999"), true,
         true, newTitle, "Sales", 61.5, 0, {finished.id}, true},
        {"text after the document", valid + "\n}garbage", true, true, "Weekly sync", "Sales", 61.5, 0.25,
         {finished.id, failed.id}, true},
        {"no audio, cut before the title", before("\"title\""), false, true, newTitle, "Sales", 61.5, 0.25,
         {finished.id}, true},
        {"no audio, a title of the wrong type", replaced("\"Weekly sync\"", "7"), false, true, newTitle, "Sales",
         61.5, 0.25, {finished.id, failed.id}, true},
    };
    Transcript transcript;
    transcript.id = finished.id;
    transcript.engine = finished.engine;
    transcript.createdAt = finished.createdAt;
    transcript.locale = finished.locale;
    for (const auto& c : cases) {
        const fs::path folder = root / (std::string("2026-03-03T06-05-09Z ") + c.name);
        touch(folder / "meta.json", c.bytes);
        if (c.audio) touch(folder / "mic.caf", "audio");
        transcript.write(folder);
    }

    const auto result = store.scan();
    ASSERT_EQ(result.entries.size(), std::size(cases));
    ASSERT_EQ(result.repairs.size(), std::size(cases));
    for (const auto& c : cases) {
        const fs::path folder = root / (std::string("2026-03-03T06-05-09Z ") + c.name);
        const auto entry = std::find_if(result.entries.begin(), result.entries.end(),
                                        [&](const auto& e) { return e.folder == folder; });
        ASSERT_NE(entry, result.entries.end()) << c.name;
        const RecordingMeta& meta = entry->meta;
        EXPECT_EQ(RecordingStore::readMeta(folder), meta) << c.name;
        EXPECT_EQ(meta.id == id, c.keepsId) << c.name;
        EXPECT_EQ(meta.title, c.title) << c.name;
        EXPECT_EQ(meta.group, c.group) << c.name;
        EXPECT_EQ(meta.durationSec, c.duration) << c.name;
        EXPECT_EQ(meta.micOffsetSeconds, c.micOffset) << c.name;
        EXPECT_EQ(meta.startedAt, utc(2026, 3, 3, 6, 5, 9)) << c.name;
        std::vector<platform::Uuid> transcripts;
        for (const auto& ref : meta.transcripts.value_or(std::vector<RecordingMeta::TranscriptRef>{}))
            transcripts.push_back(ref.id);
        EXPECT_EQ(transcripts, c.transcripts) << c.name;
        if (!transcripts.empty()) {
            EXPECT_EQ(meta.transcripts->front(), finished) << c.name;
        }
        // The files are the folder's; where they sit on the timeline only for the same files.
        EXPECT_EQ(meta.mic.segments, c.audio ? std::vector<std::string>{"mic.caf"} : std::vector<std::string>{})
            << c.name;
        EXPECT_TRUE(meta.system.segments.empty()) << c.name;
        EXPECT_EQ(meta.mic.segmentInfo.has_value(), c.placesMic && c.audio) << c.name;
        EXPECT_EQ(meta.mic.sampleRate, c.placesMic ? 48000 : 0) << c.name;
        // Raw audio without a mix is exported again; the damaged document's status is not taken.
        EXPECT_EQ(meta.status, c.audio ? RecordingMeta::Status::processing : RecordingMeta::Status::done) << c.name;
        const auto repair = std::find_if(result.repairs.begin(), result.repairs.end(),
                                         [&](const auto& r) { return r.folder == folder; });
        ASSERT_NE(repair, result.repairs.end()) << c.name;
        ASSERT_TRUE(repair->keptCopy) << c.name;
        EXPECT_EQ(platform::readFile(*repair->keptCopy), c.bytes) << c.name;
    }
}

// A damaged document that says a newer version wrote it is that version's to
// mend: counted as newer and left as it was.
TEST_F(RecordingStoreTest, ADamagedDocumentOfANewerVersionIsLeftAlone) {
    std::string text = document(utc(2026, 1, 1, 9, 0)).encoded();
    text.replace(text.find("\"title\" : \"t\""), 13, "\"title\" : 7");
    text.replace(text.find("\"version\" : 1"), 13, "\"version\" : 2");
    const fs::path folder = root / "2026-01-01T09-00-00Z";
    touch(folder / "meta.json", text);
    touch(folder / "mic.caf", "audio");
    const auto result = store.scan();
    EXPECT_EQ(result.newer, 1);
    EXPECT_TRUE(result.entries.empty());
    EXPECT_TRUE(result.repairs.empty());
    EXPECT_EQ(platform::readFile(folder / "meta.json"), text);
}

// When the damaged file cannot be moved aside, nothing is written over it: the
// recording is reported, unlisted, with why.
TEST_F(RecordingStoreTest, ADamagedDocumentThatCannotBeKeptAsideIsReportedAndLeftAlone) {
    const test_support::WithoutFileRights asUser;
    if (asUser.writesIntoReadOnlyFolders()) GTEST_SKIP() << "this process writes into read-only folders";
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
