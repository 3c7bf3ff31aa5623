#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "app/library_model/library.hpp"
#include "app/storage/transcript.hpp"

namespace quorvane::ui::testing_support {

using library::testing_support::runUntil;
using storage::RecordingMeta;

using library::testing_support::id;

// A recordings folder on disk (meta.json and transcripts as the application
// writes them), a library database beside it, and the library over both.
struct RecordingsFolder : library::testing_support::RecordingsFixture {
    // Recording `number` is id(number); its transcript, when it has phrases
    // (one per 10 s, spoken by "me"), is id(number + 100).
    void add(int number, const std::string& title, const std::string& startedAt,
             RecordingMeta::Status status = RecordingMeta::Status::done, std::optional<std::string> group = {},
             std::optional<double> durationSec = {}, const std::vector<std::string>& phrases = {}) {
        auto meta = document(id(number), *platform::parseIso8601(startedAt), status, std::move(group));
        meta.title = title;
        meta.durationSec = durationSec;
        const auto folder = root() / ("recording-" + std::to_string(number));
        std::filesystem::create_directories(folder);
        if (!phrases.empty()) {
            storage::Transcript transcript;
            transcript.id = id(number + 100);
            transcript.engine = "whisper";
            transcript.createdAt = meta.startedAt;
            for (std::size_t i = 0; i < phrases.size(); ++i) {
                storage::Transcript::Segment segment;
                segment.speaker = storage::Transcript::Speaker::me();
                segment.start = 10.0 * static_cast<double>(i);
                segment.end = segment.start + 5;
                segment.text = phrases[i];
                transcript.segments.push_back(segment);
            }
            transcript.write(folder);
            meta.transcripts = std::vector<RecordingMeta::TranscriptRef>{
                {transcript.id, "whisper", meta.startedAt, RecordingMeta::TranscriptRef::Status::done, "en",
                 std::nullopt}};
        }
        meta.write(folder);
    }
    std::filesystem::path folderOf(int number) const { return root() / ("recording-" + std::to_string(number)); }

    // The library with its database, once the first index synchronisation is done.
    library::Library& open(bool withDatabase = true) {
        std::optional<library::LibraryDatabase> database;
        if (withDatabase) database = library::LibraryDatabase::open(temporary / "Library.sqlite");
        library = std::make_unique<library::Library>(store(), preferences, database, false);
        if (withDatabase) runUntil([&] { return library->indexVersion() >= 1; });
        return *library;
    }

    std::unique_ptr<library::Library> library;
};

}  // namespace quorvane::ui::testing_support
