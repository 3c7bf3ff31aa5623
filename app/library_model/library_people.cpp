// People edits, transcript edits and search.
#include <algorithm>
#include <cerrno>
#include <exception>
#include <map>
#include <utility>

#include "app/library/library_log.hpp"
#include "app/library_model/library.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/text_compare.hpp"

namespace quorvane::library {

namespace {

namespace fs = std::filesystem;
using diagnostics::publicValue;
using storage::RecordingMeta;
using storage::RecordingStore;
using storage::Transcript;

bool isMissingFile(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::FileError& caught) {
        return caught.code() == std::errc::no_such_file_or_directory;
    } catch (...) {
        return false;
    }
}

}  // namespace

void Library::editTranscript(const fs::path& folder, const platform::Uuid& transcriptID,
                             const std::set<std::int64_t>& voices, const TranscriptEdit& edit, bool indexAlways) {
    Transcript transcript = Transcript::read(folder, transcriptID);
    const bool changed = edit(transcript, voices);
    if (changed) transcript.write(folder);
    if (changed || indexAlways) database_->updateParticipants(transcript);
}

std::exception_ptr Library::walkTranscripts(const std::map<platform::Uuid, std::set<std::int64_t>>& voices,
                                            const TranscriptEdit& edit, const char* message,
                                            const std::function<void(const Entry&, const platform::Uuid&)>& failed) {
    std::exception_ptr first;
    for (const auto& entry : entries_) {
        // The list may be older than the files: the references come from meta.json itself.
        std::vector<RecordingMeta::TranscriptRef> references;
        try {
            references = RecordingStore::readMeta(entry.folder).transcripts.value_or(references);
        } catch (const std::exception&) {
            continue;
        }
        for (const auto& reference : references) {
            if (reference.status != RecordingMeta::TranscriptRef::Status::done) continue;
            const auto found = voices.find(reference.id);
            const std::set<std::int64_t> numbers = found == voices.end() ? std::set<std::int64_t>{} : found->second;
            try {
                editTranscript(entry.folder, reference.id, numbers, edit, false);
            } catch (...) {
                auto error = std::current_exception();
                libraryLog().error({message, publicValue(Transcript::fileName(reference.id)), ": ",
                                    publicValue(describe(error))});
                if (!first) first = error;
                if (failed && !isMissingFile(error)) failed(entry, reference.id);
            }
        }
    }
    return first;
}

void Library::renamePerson(const LibraryDatabase::Person& person, const std::string& name) {
    if (!database_) return;
    const auto voices = database_->voices(person.id);
    database_->renameVoiceProfile(person.id, name);
    // A merge keeps the other person's spelling. Should the lookup fail, the
    // files get the name as typed; the index synchronisation then brings them
    // in line with the database.
    std::string written = name;
    try {
        for (const auto& candidate : database_->people()) {
            if (platform::caseInsensitiveEquals(candidate.name, name)) {
                written = candidate.name;
                break;
            }
        }
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't read People after a rename: ", publicValue(error)});
    }
    // Earlier renames that did not reach every file come first, so their
    // names are in place before this one renames them further.
    retryPendingRenames();
    const std::string from = person.name;
    auto error = walkTranscripts(
        voices,
        [&](Transcript& transcript, const std::set<std::int64_t>& numbers) {
            return transcript.renamePerson(numbers, from, written);
        },
        "couldn't rename ",
        [&](const Entry& entry, const platform::Uuid& transcriptID) {
            const auto found = voices.find(transcriptID);
            pendingRenames_.push_back({entry.folder, transcriptID,
                                       found == voices.end() ? std::set<std::int64_t>{} : found->second, from, written});
        });
    incrementIndexVersion();
    if (error) std::rethrow_exception(error);
}

void Library::retryPendingRenames() {
    if (!database_ || pendingRenames_.empty()) return;
    auto pending = std::exchange(pendingRenames_, {});
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& rename = pending[i];
        try {
            // Re-indexed even without a change: the file may have been written
            // while the index update failed.
            editTranscript(
                rename.folder, rename.transcriptID, rename.voices,
                [&](Transcript& transcript, const std::set<std::int64_t>& numbers) {
                    return transcript.renamePerson(numbers, rename.from, rename.to);
                },
                true);
        } catch (...) {
            auto error = std::current_exception();
            libraryLog().error({"couldn't rename ", publicValue(Transcript::fileName(rename.transcriptID)), ": ",
                                publicValue(describe(error))});
            if (!isMissingFile(error)) {
                // Later renames of the same transcript wait behind this one.
                for (std::size_t j = i; j < pending.size(); ++j) pendingRenames_.push_back(pending[j]);
                return;
            }
        }
    }
}

void Library::repairStaleNames() {
    if (!database_) return;
    std::vector<LibraryDatabase::StaleName> stale;
    try {
        stale = database_->staleNames();
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't look for unfinished renames: ", publicValue(error)});
        return;
    }
    std::map<platform::Uuid, std::pair<platform::Uuid, std::map<std::int64_t, std::string>>> byTranscript;
    for (auto& row : stale) {
        auto& [recording, names] = byTranscript[row.transcriptID];
        recording = row.recordingID;
        names[row.participant] = std::move(row.name);
    }
    for (const auto& [transcriptID, target] : byTranscript) {
        const auto& [recordingID, names] = target;
        const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& candidate) { return candidate.meta.id == recordingID; });
        if (entry == entries_.end()) continue;
        std::set<std::int64_t> numbers;
        for (const auto& [number, name] : names) numbers.insert(number);
        try {
            editTranscript(
                entry->folder, transcriptID, numbers,
                [&](Transcript& transcript, const std::set<std::int64_t>&) {
                    if (!transcript.participants) return false;
                    bool changed = false;
                    for (auto& participant : *transcript.participants) {
                        const auto name = names.find(participant.number);
                        if (name == names.end() || !participant.hasName() || *participant.name == name->second) continue;
                        participant.name = name->second;
                        changed = true;
                    }
                    return changed;
                },
                true);
            libraryLog().notice({"finished an earlier rename in ", publicValue(Transcript::fileName(transcriptID))});
        } catch (...) {
            libraryLog().error({"couldn't rename ", publicValue(Transcript::fileName(transcriptID)), ": ",
                                publicValue(describe(std::current_exception()))});
        }
    }
}

void Library::forgetPerson(const LibraryDatabase::Person& person) {
    if (!database_) return;
    const auto voices = database_->voices(person.id);
    const std::string name = person.name;
    auto error = walkTranscripts(
        voices,
        [&](Transcript& transcript, const std::set<std::int64_t>& numbers) {
            return transcript.forgetPerson(numbers, name);
        },
        "couldn't forget a voice in ", {});
    incrementForgottenPeople();
    incrementIndexVersion();
    // The profile stays while a file still holds the voice, so forgetting can run again.
    if (error) std::rethrow_exception(error);
    database_->deleteVoiceProfile(person.id);
    incrementIndexVersion();
}

void Library::transcriptEdited(const Transcript& transcript) {
    if (!database_) return;
    try {
        database_->updateParticipants(transcript);
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't index participants: ", publicValue(error)});
    }
    incrementIndexVersion();
}

void Library::search(std::string query, std::function<void(SearchResult)> result,
                     std::vector<platform::Uuid> firstScreen) {
    if (!database_) {
        openLockedDatabase();
        onMainThread([result = std::move(result)] { result({}); });
        return;
    }
    const auto number = ++latestSearch_;
    searchQueue_.async([this, database = *database_, number, query = std::move(query), result = std::move(result),
                        firstScreen = std::move(firstScreen)] {
        const auto superseded = [&] { return latestSearch_ != number; };
        if (superseded()) return;
        if (!firstScreen.empty()) {
            SearchResult first;
            try {
                first = database.searchFirst(query, 3, firstScreen, firstScreenRecordings, superseded);
            } catch (const std::exception& error) {
                libraryLog().error({"search failed: ", publicValue(error)});
            }
            if (superseded()) return;
            if (!first.empty()) onMainThread([first = std::move(first), result] { result(first); });
        }
        SearchResult found;
        try {
            found = database.search(query, 3, superseded);
        } catch (const std::exception& error) {
            libraryLog().error({"search failed: ", publicValue(error)});
        }
        if (superseded()) return;
        onMainThread([found = std::move(found), result] { result(found); });
    });
}

}  // namespace quorvane::library
