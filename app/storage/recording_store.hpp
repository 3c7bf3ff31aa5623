#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage/recording_meta.hpp"
#include "platform/base/date.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::storage {

// The recordings root: one folder per recording plus "groups.json". A small
// value that keeps nothing but the root's location and reads the disk on every
// call; choosing another folder makes another store.
class RecordingStore {
public:
    // A "meta.json" written by a newer version: never decoded, never written.
    class NewerFormat : public std::runtime_error {
    public:
        explicit NewerFormat(std::int64_t version);
        std::int64_t version() const { return version_; }

    private:
        std::int64_t version_;
    };

    struct Entry {
        std::filesystem::path folder;
        RecordingMeta meta;
    };

    // A recording whose meta.json could not be read: the damaged file was kept
    // aside (keptCopy) and a new one written from what of it still reads and
    // the folder's audio, or, when
    // that failed, the recording stays unlisted and `error` says why.
    struct Repair {
        std::filesystem::path folder;
        std::string reason;  // why the document could not be read
        std::optional<std::filesystem::path> keptCopy;
        std::optional<std::string> error;
        // The details of the user's that came from the damaged document, and those
        // it held that could not be read (lost or spoilt; one a whole document does
        // not hold is neither). What is not kept is new: a title after the time the
        // recording began, no group, no length.
        struct Details {
            bool title = false;
            bool group = false;
            bool length = false;
            bool transcripts = false;  // the list of the transcripts
        };
        Details kept;
        Details unread;
        bool transcriptFilesListed = false;  // transcripts found in the folder and listed
    };

    struct ScanResult {
        std::vector<Entry> entries;  // newest first
        std::int64_t newer = 0;      // hidden recordings of a newer format
        std::vector<Repair> repairs;  // recordings whose meta.json was damaged
    };

    explicit RecordingStore(std::filesystem::path recordingsURL) : recordingsURL_(std::move(recordingsURL)) {}
    const std::filesystem::path& recordingsURL() const { return recordingsURL_; }

    // The application's folder ($XDG_DATA_HOME/Quorvane), which also holds
    // "Models" and "Library.sqlite". Computed, not created.
    static std::filesystem::path defaultRoot();
    static constexpr std::string_view recordingsFolderKey = "QVNRecordingsFolder";

    // The store of the preference recordingsFolderKey when it holds an
    // absolute path, else of defaultRoot()/"Recordings".
    static RecordingStore configured(const platform::Preferences& defaults);

    // Creates the root when needed and a new folder for a recording started at
    // `startedAt`, named "2026-03-03T06-05-09Z", or "…Z-2", "…Z-3" when the
    // name is taken. New folders are 0700. Throws platform::FileError.
    std::filesystem::path createSessionFolder(platform::Date startedAt) const;

    // All readable recordings; never fails (an absent root scans to nothing).
    // A folder whose meta.json is there but unreadable is repaired (see
    // Repair) and listed when it holds audio or the document's id, title or group
    // still reads; any other folder without a readable document is
    // not a recording and is skipped, and one whose damaged document says a
    // newer version wrote it is counted in `newer`.
    ScanResult scan() const;

    // Reads a recording's "meta.json" applying the version rule. Throws
    // NewerFormat above version 1, platform::FileError when it cannot be read (as
    // platform::readTextFile: no regular file, or larger than any document),
    // platform::JsonError when it does not decode.
    static RecordingMeta readMeta(const std::filesystem::path& folder);

    // Writes "groups.json" in the given order (not sorted, trimmed or
    // de-duplicated). Throws platform::FileError; the old file then stays.
    void writeGroups(const std::vector<std::string>& groups) const;
    // The saved names, or none when the file is missing or broken.
    std::vector<std::string> readGroups() const;

    // The group list the library shows: the saved names in their order, then
    // the names only recordings carry, sorted as a file browser would; names
    // equal but for case appear once (first spelling wins); empty names dropped.
    static std::vector<std::string> groupNames(const std::vector<std::string>& saved, const std::vector<Entry>& entries);

    // The segment files of track `base` ("system", "mic") in `folder`, in
    // playing order: "mic.caf", then "mic-NNN.caf" by number (mic-999 before
    // mic-1000), then other "mic-….caf" names in code-point order.
    static std::vector<std::string> segmentFiles(std::string_view base, const std::filesystem::path& folder);

private:
    std::filesystem::path recordingsURL_;
};

}  // namespace quorvane::storage
