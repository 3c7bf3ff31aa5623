// Processing after a recording, launch recovery and raw-file retention.
#include <algorithm>
#include <filesystem>
#include <set>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/library/library_log.hpp"
#include "app/library_model/compressed_audio_check.hpp"
#include "app/library_model/library.hpp"
#include "app/library_model/recording_document.hpp"
#include "app/storage/space_reserve.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::library {

namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using storage::RecordingStore;
using diagnostics::publicValue;

constexpr const char* compressedFiles[] = {"system.m4a", "mic.m4a", "mix.m4a"};

// The id a transcript file name carries: only the exact form our writer
// gives ("transcript-<UPPER-CASE ID>.json"), so the reference finds the file.
std::optional<platform::Uuid> transcriptID(const std::string& name) {
    constexpr std::string_view prefix = "transcript-";
    constexpr std::string_view suffix = ".json";
    if (name.size() != prefix.size() + 36 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    auto id = platform::Uuid::parse(std::string_view(name).substr(prefix.size(), 36));
    if (!id || storage::Transcript::fileName(*id) != name) return std::nullopt;
    return id;
}

// Transcript files of `folder` that no reference in its meta.json names, in
// name order; none when the folder cannot be listed.
std::vector<std::pair<std::string, platform::Uuid>> unnamedTranscriptFiles(const fs::path& folder,
                                                                           const RecordingMeta& meta) {
    std::set<platform::Uuid> named;
    if (meta.transcripts) {
        for (const auto& reference : *meta.transcripts) named.insert(reference.id);
    }
    std::vector<std::pair<std::string, platform::Uuid>> files;
    try {
        for (const auto& file : fs::directory_iterator(folder)) {
            std::string name = file.path().filename().string();
            auto id = transcriptID(name);
            if (id && !named.contains(*id) && file.is_regular_file()) files.emplace_back(std::move(name), *id);
        }
    } catch (const fs::filesystem_error&) {
        return {};
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A finished transcription whose meta.json could not be updated leaves its
// transcript file without a reference: add the reference the run would have
// written. A missing, broken or newer meta.json is left alone. Returns whether
// meta.json was rewritten.
bool reattachTranscripts(const fs::path& folder) {
    auto document = readRecordingDocument(folder);
    if (!document.meta) return false;
    RecordingMeta meta = std::move(*document.meta);
    const std::string folderName = folder.filename().string();

    std::vector<storage::Transcript> orphans;
    for (const auto& [name, id] : unnamedTranscriptFiles(folder, meta)) {
        try {
            auto transcript = storage::Transcript::read(folder, id);
            if (transcript.id != id) throw std::runtime_error("its id differs from its file name");
            orphans.push_back(std::move(transcript));
        } catch (const std::exception& error) {
            libraryLog().error(
                {"couldn't re-attach ", publicValue(name), " to ", publicValue(folderName), ": ", publicValue(error)});
        }
    }
    if (orphans.empty()) return false;

    // References stand in the order the runs ended; creation time is the best trace of it.
    std::stable_sort(orphans.begin(), orphans.end(),
                     [](const auto& left, const auto& right) { return left.createdAt < right.createdAt; });
    if (!meta.transcripts) meta.transcripts.emplace();
    for (const auto& transcript : orphans) {
        RecordingMeta::TranscriptRef reference;
        reference.id = transcript.id;
        reference.engine = transcript.engine;
        reference.createdAt = transcript.createdAt;
        reference.status = RecordingMeta::TranscriptRef::Status::done;
        reference.locale = transcript.locale;
        meta.transcripts->push_back(std::move(reference));
    }
    try {
        meta.write(folder);
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't write meta.json for ", publicValue(folderName), ": ", publicValue(error)});
        return false;
    }
    for (const auto& transcript : orphans) {
        libraryLog().notice({"re-attached ", publicValue(storage::Transcript::fileName(transcript.id)), " to ",
                             publicValue(folderName)});
    }
    return true;
}

}  // namespace

void Library::process(const fs::path& folder, std::function<void()> finished) {
    auto document = readRecordingDocument(folder);
    if (!document.meta) {
        if (finished) finished();
        return;
    }
    RecordingMeta meta = std::move(*document.meta);
    if (processing_.contains(meta.id)) {
        if (finished) finished();
        return;
    }
    auto processing = processing_;
    processing.insert(meta.id);
    exportFailures_.erase(meta.id);
    setProcessing(std::move(processing));

    if (meta.status == RecordingMeta::Status::recording) {
        // The capture ended without its final document: take the segments the folder
        // holds, and give back the room it kept for that document.
        storage::SpaceReserve::release(folder);
        meta.system.segments = RecordingStore::segmentFiles("system", folder);
        meta.mic.segments = RecordingStore::segmentFiles("mic", folder);
    }
    // With its raw files gone (after the retention period) there is nothing to
    // export again: whole compressed files stand, whatever meta.json says.
    if (RecordingStore::segmentFiles("system", folder).empty() && RecordingStore::segmentFiles("mic", folder).empty() &&
        std::all_of(std::begin(compressedFiles), std::end(compressedFiles),
                    [&](const char* name) { return isCompleteAudio(folder / name); })) {
        libraryLog().notice({"kept the compressed files of ", publicValue(folder.filename().string()),
                             ": its raw files are gone, nothing to export again"});
        onMainThread([this, meta = std::move(meta), folder, finished = std::move(finished)] {
            ExportOutcome kept;
            kept.keptCompressedFiles = true;
            finishProcessing(meta, folder, kept);
            if (finished) finished();
        });
        return;
    }
    meta.status = RecordingMeta::Status::processing;
    try {
        meta.write(folder);
    } catch (const std::exception&) {
        // The export still runs and the final write is attempted.
    }
    reload();

    exportQueue_.async([this, meta, folder, exporter = exporter_, finished = std::move(finished)]() mutable {
        ExportOutcome outcome;
        try {
            outcome.summary = exporter(meta, folder);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        onMainThread([this, meta = std::move(meta), folder, outcome, finished = std::move(finished)] {
            finishProcessing(meta, folder, outcome);
            if (finished) finished();
        });
    });
}

std::optional<std::string> Library::exportFailure(const platform::Uuid& id) const {
    const auto found = exportFailures_.find(id);
    if (found == exportFailures_.end()) return std::nullopt;
    return found->second;
}

void Library::finishProcessing(const RecordingMeta& written, const fs::path& folder, const ExportOutcome& outcome) {
    const std::string folderName = folder.filename().string();
    // Read again: a title or group written while the export ran is kept.
    auto document = readRecordingDocument(folder);
    if (outcome.error) {
        exportFailures_[written.id] = describe(outcome.error);
        libraryLog().error({"export failed for ", publicValue(folderName), ": ", publicValue(exportFailures_[written.id])});
    }
    if (!document.newer) {
        RecordingMeta meta = document.meta ? std::move(*document.meta) : written;
        if (outcome.summary || outcome.keptCompressedFiles) {
            meta.status = RecordingMeta::Status::done;
            if (!meta.durationSec && outcome.summary) meta.durationSec = outcome.summary->durationSec;
        } else {
            meta.status = RecordingMeta::Status::failed;
        }
        try {
            meta.write(folder);
        } catch (const std::exception& error) {
            libraryLog().error(
                {"couldn't write meta.json for ", publicValue(folderName), ": ", publicValue(error)});
        }
    }
    auto processing = processing_;
    processing.erase(written.id);
    setProcessing(std::move(processing));
    reload();
}

void Library::recoverOnLaunch(std::function<void()> finished) {
    // At launch no transcription runs, so a transcript file without a
    // reference is one whose run could not record it.
    bool reattached = false;
    for (const auto& entry : entries_) reattached = reattachTranscripts(entry.folder) || reattached;
    if (reattached) reload();

    auto folders = std::make_shared<std::vector<fs::path>>();
    for (const auto& entry : entries_) {
        const auto status = entry.meta.status;
        const bool unfinished =
            status == RecordingMeta::Status::recording || status == RecordingMeta::Status::processing;
        const bool mixMissing = status == RecordingMeta::Status::done && !fs::exists(entry.folder / "mix.m4a") &&
                                !RecordingStore::segmentFiles("system", entry.folder).empty();
        if (unfinished || mixMissing) folders->push_back(entry.folder);
    }
    if (!folders->empty()) {
        libraryLog().notice({"recovering ", publicValue(folders->size()), " session(s) on launch"});
    }
    onMainThread([this, folders, finished = std::move(finished)]() mutable {
        processInTurn(folders, 0, std::move(finished));
    });
}

void Library::processInTurn(std::shared_ptr<std::vector<fs::path>> folders, std::size_t next,
                            std::function<void()> finished) {
    if (next == folders->size()) {
        deleteExpiredRawFiles(clock_->now());
        if (finished) finished();
        return;
    }
    const fs::path folder = (*folders)[next];
    process(folder, [this, folders, next, finished = std::move(finished)]() mutable {
        processInTurn(folders, next + 1, std::move(finished));
    });
}

void Library::deleteExpiredRawFiles(platform::Date now) {
    // Clamped to a century, so the product below cannot overflow.
    const auto days = preferences_->integer(retentionDaysKey);
    const std::int64_t kept = days ? std::clamp<std::int64_t>(*days, 0, 36'500) : 7;
    const auto interval = std::chrono::seconds(kept * 86'400);
    const platform::Date cutOff = now - interval;
    for (const auto& entry : entries_) {
        if (entry.meta.status != RecordingMeta::Status::done || !(entry.meta.startedAt < cutOff)) continue;
        bool allPresent = true;
        for (const char* name : compressedFiles) allPresent = allPresent && fs::exists(entry.folder / name);
        if (!allPresent) continue;
        auto raw = RecordingStore::segmentFiles("system", entry.folder);
        for (auto& name : RecordingStore::segmentFiles("mic", entry.folder)) raw.push_back(std::move(name));
        if (raw.empty()) continue;
        // The segment files may be the only copy of the call: keep them unless
        // every compressed file really decodes to its end.
        bool allComplete = true;
        for (const char* name : compressedFiles) allComplete = allComplete && isCompleteAudio(entry.folder / name);
        if (!allComplete) {
            libraryLog().error({"kept the raw files of ", publicValue(entry.folder.filename().string()),
                                ": a compressed file is incomplete"});
            continue;
        }
        for (const auto& name : raw) {
            std::error_code ignored;
            fs::remove(entry.folder / name, ignored);
        }
        libraryLog().notice({"deleted ", publicValue(raw.size()), " raw file(s) of ",
                             publicValue(entry.folder.filename().string())});
    }
}

}  // namespace quorvane::library
