#include "app/transcription/transcription_queue.hpp"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/diagnostics/app_log.hpp"
#include "app/library/voice_matcher.hpp"
#include "app/storage/space_reserve.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcript_merger.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_log.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::transcription {

namespace {

using diagnostics::privateValue;
using diagnostics::publicValue;
using storage::RecordingMeta;
using storage::RecordingStore;
using storage::Transcript;
using Speaker = Transcript::Speaker;

struct Track {
    Speaker speaker;
    const char* file;
};
// The other side always goes first: its speaker turns split its phrases.
const std::array<Track, 2> trackTable = {Track{Speaker::others(), "system.m4a"}, Track{Speaker::me(), "mic.m4a"}};

std::string folderName(const std::filesystem::path& folder) {
    const auto name = folder.filename();
    return (name.empty() ? folder.parent_path().filename() : name).string();
}

}  // namespace

TranscriptionQueue::TranscriptionQueue(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

TranscriptionQueue::~TranscriptionQueue() {
    // Nothing records these jobs: the log at least says the quit ended them.
    for (const auto& job : jobs_) {
        log().notice({"transcription stopped at quit: ", publicValue(folderName(job.folder))});
    }
    current_.request_stop();
    if (current_.joinable()) current_.join();
    // The running job's room for its transcript, which its end here would have given back.
    if (currentID_ && !jobs_.empty() && jobs_.front().id == *currentID_) {
        storage::SpaceReserve::release(jobs_.front().folder);
    }
}

std::vector<TranscriptionQueue::Job> TranscriptionQueue::jobs(const platform::Uuid& recordingID) const {
    std::vector<Job> result;
    for (const auto& job : jobs_) {
        if (job.recordingID == recordingID) result.push_back(job);
    }
    return result;
}

bool TranscriptionQueue::canRun(EngineKind engine, const RecordingStore::Entry& entry) const {
    if (entry.meta.status != RecordingMeta::Status::done) return false;
    std::error_code error;
    if (!std::filesystem::exists(entry.folder / "mic.m4a", error)) return false;
    if (!std::filesystem::exists(entry.folder / "system.m4a", error)) return false;
    const bool listed = std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) {
        return job.recordingID == entry.meta.id && job.engine == engine;
    });
    if (listed) return false;
    if (engine == EngineKind::whisper) return services_.isModelDownloaded && services_.isModelDownloaded();
    return !isNonEnglish(entry);
}

bool TranscriptionQueue::isNonEnglish(const RecordingStore::Entry& entry) {
    std::vector<std::string> locales;
    for (const auto& reference : entry.meta.transcripts.value_or(std::vector<RecordingMeta::TranscriptRef>{})) {
        if (reference.status == RecordingMeta::TranscriptRef::Status::done && reference.locale) {
            locales.push_back(*reference.locale);
        }
    }
    return !locales.empty() &&
           std::none_of(locales.begin(), locales.end(), [](const std::string& locale) { return locale.starts_with("en"); });
}

void TranscriptionQueue::enqueue(const RecordingStore::Entry& entry, EngineKind engine) {
    if (!canRun(engine, entry)) return;
    Job job;
    job.id = platform::Uuid::random();
    job.recordingID = entry.meta.id;
    job.folder = entry.folder;
    job.engine = engine;
    if (engine == EngineKind::whisper && services_.whisperLanguage) job.language = services_.whisperLanguage();
    auto jobs = jobs_;
    jobs.push_back(job);
    setJobs(std::move(jobs));

    const std::string language = engine == EngineKind::apple ? "-" : job.language.value_or("auto");
    log().notice({"transcription queued: ", publicValue(folderName(job.folder)), " with ",
                  publicValue(rawValue(engine)), " (", publicValue(language), ")"});
    if (!working_) {
        working_ = true;
        runNext();
    }
}

void TranscriptionQueue::cancel(const Job& listedJob) {
    const Job job = listedJob;  // callers often pass an element of jobs_, which changes below
    if (!jobs_.empty() && jobs_.front().id == job.id && currentID_ == job.id) {
        current_.request_stop();
        // Given back now, not when the thread ends: the folder may be on its way to
        // the Trash, which would take the room along.
        storage::SpaceReserve::release(job.folder);
    } else {
        auto jobs = jobs_;
        std::erase_if(jobs, [&](const Job& listed) { return listed.id == job.id; });
        setJobs(std::move(jobs));
    }
    log().notice({"transcription cancelled: ", publicValue(folderName(job.folder))});
}

void TranscriptionQueue::setJobs(std::vector<Job> jobs) {
    if (jobs == jobs_) return;
    jobs_ = std::move(jobs);
    emit jobsChanged();
}

void TranscriptionQueue::runNext() {
    if (jobs_.empty()) {
        working_ = false;
        emit idle();
        return;
    }
    const Job job = jobs_.front();
    currentID_ = job.id;
    // Room kept while the job runs, so that a disk filled meanwhile still takes
    // its transcript, or at least meta.json's word of what happened to it.
    storage::SpaceReserve::claim(job.folder);
    current_ = std::jthread([this, job](std::stop_token stop) {
        Outcome outcome;
        const auto start = services_.now();
        try {
            outcome.transcript = run(job, stop);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.seconds = std::chrono::duration<double>(services_.now() - start).count();
        // The queue joins this thread before it goes away, so `this` is alive here.
        QMetaObject::invokeMethod(
            this, [this, job, outcome] { finished(job, outcome); }, Qt::QueuedConnection);
    });
}

void TranscriptionQueue::finished(const Job& job, Outcome outcome) {
    if (current_.joinable()) current_.join();
    currentID_.reset();
    storage::SpaceReserve::release(job.folder);
    auto jobs = jobs_;
    std::erase_if(jobs, [&](const Job& listed) { return listed.id == job.id; });
    setJobs(std::move(jobs));

    if (outcome.error) {
        if (!isCancellation(outcome.error)) {
            record(RecordingMeta::TranscriptRef::Status::failed, job, std::nullopt, describe(outcome.error));
        }
    } else {
        const auto& transcript = *outcome.transcript;
        record(RecordingMeta::TranscriptRef::Status::done, job, transcript, std::nullopt);
        const auto kept = static_cast<std::int64_t>(transcript.visibleSegments().size());
        const auto total = static_cast<std::int64_t>(transcript.segments.size());
        const auto speakers = static_cast<std::int64_t>(transcript.participants ? transcript.participants->size() : 0);
        log().notice({"transcribed ", publicValue(folderName(job.folder)), " with ", publicValue(transcript.engine),
                      " in ", publicValue(static_cast<std::int64_t>(outcome.seconds)), "s: ", publicValue(kept),
                      " of ", publicValue(total), " segments kept, language ",
                      publicValue(transcript.locale.value_or("-")), ", ", publicValue(speakers), " speakers"});
    }
    runNext();
}

std::optional<TranscriptionQueue::Unrecorded> TranscriptionQueue::unrecorded(const platform::Uuid& recordingID) const {
    const auto found = unrecorded_.find(recordingID);
    if (found == unrecorded_.end()) return std::nullopt;
    return found->second;
}

void TranscriptionQueue::postPhase(const platform::Uuid& id, Job::Phase phase) {
    // Queued to the main thread; Qt drops it when the queue is gone.
    QMetaObject::invokeMethod(this, [this, id, phase] { setPhase(id, phase); }, Qt::QueuedConnection);
}

void TranscriptionQueue::setPhase(const platform::Uuid& id, Job::Phase phase) {
    auto jobs = jobs_;
    const auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job& job) { return job.id == id; });
    if (found == jobs.end()) return;
    found->phase = phase;
    setJobs(std::move(jobs));
}

Transcript TranscriptionQueue::run(const Job& job, std::stop_token stop) {
    if (job.engine == EngineKind::whisper) {
        postPhase(job.id, Job::Phase::waitingForModel());
        services_.waitUntilModelReady(stop);
    }
    const auto engine = services_.makeEngine(job);

    std::vector<RawSegment> me;
    std::vector<RawSegment> others;
    std::optional<SpeakerDiarizer::Result> diarization;
    for (const auto& track : trackTable) {
        throwIfStopped(stop);
        postPhase(job.id, Job::Phase::transcribing(track.speaker, 0));
        const auto samples = services_.loadAudio(job.folder / track.file, stop);
        const auto speaker = track.speaker;
        std::vector<RawSegment> segments;
        try {
            segments = engine->transcribe(
                samples, [this, id = job.id, speaker](double p) { postPhase(id, Job::Phase::transcribing(speaker, p)); },
                stop);
        } catch (const UntranscribedSpeechError& lost) {
            // The user's words for the track: the transcript calls them "you" and "the other side".
            throw TranscriptionError(lost.describeFor(speaker == Speaker::me() ? "Your" : "The other side's"));
        }
        if (speaker == Speaker::others()) {
            others = std::move(segments);
            diarization = diarize(samples, job, stop);
        } else {
            me = std::move(segments);
        }
    }
    // Past this check the job no longer waits for anything and always completes.
    throwIfStopped(stop);

    const auto turns = diarization ? diarization->turns : std::vector<Transcript::Turn>{};
    const auto split = TranscriptMerger::splitAtTurns(others, turns);
    auto languages = TranscriptMerger::languages();
    if (job.language) languages.insert(*job.language);
    const auto merged = TranscriptMerger::merge(me, split, job.engine == EngineKind::whisper, languages);

    Transcript transcript;
    transcript.id = platform::Uuid::random();
    transcript.engine = engine->id();
    transcript.createdAt = services_.now();
    transcript.segments = TranscriptMerger::assignParticipants(merged, turns);
    transcript.locale = job.engine == EngineKind::apple ? std::optional<std::string>(services_.appleLocale)
                                                        : TranscriptMerger::mainLanguage(transcript.segments);
    if (diarization && !diarization->participants.empty()) {
        transcript.participants = suggestNames(diarization->participants);
        transcript.turns = diarization->turns;
    }
    storage::SpaceReserve::release(job.folder);
    transcript.write(job.folder);
    return transcript;
}

std::optional<SpeakerDiarizer::Result> TranscriptionQueue::diarize(std::span<const float> samples, const Job& job,
                                                                   std::stop_token stop) {
    postPhase(job.id, Job::Phase::diarizing(0));
    try {
        return services_.diarize(
            samples, [this, id = job.id](double p) { postPhase(id, Job::Phase::diarizing(p)); }, stop);
    } catch (const CancellationError&) {
        throw;
    } catch (const SpeakerDiarizer::MissingModel& missing) {
        // An installation without the speaker models: expected, not a failure.
        if (!missingSpeakerModelTold_.exchange(true)) {
            log().notice({"transcripts are made without speakers: ", publicValue(missing.what())});
        }
        return std::nullopt;
    } catch (...) {
        // Speakers are a refinement: without them the transcript still stands.
        log().error({"diarization failed for ", publicValue(folderName(job.folder)), ": ",
                     publicValue(describe(std::current_exception()))});
        return std::nullopt;
    }
}

std::vector<Transcript::Participant> TranscriptionQueue::suggestNames(std::vector<Transcript::Participant> participants) {
    if (!services_.voiceProfiles) return participants;
    std::vector<library::VoiceProfile> profiles;
    try {
        profiles = services_.voiceProfiles();
    } catch (...) {
        log().error({"couldn't read voice profiles: ", publicValue(describe(std::current_exception()))});
        return participants;
    }
    if (profiles.empty()) return participants;
    auto result = library::VoiceMatcher::suggest(std::move(participants), profiles, services_.voiceThreshold());
    std::string suggestions;
    for (const auto& participant : result) {
        if (!participant.suggestion) continue;
        char similarity[32];
        std::snprintf(similarity, sizeof similarity, "%.2f", participant.suggestion->similarity);
        if (!suggestions.empty()) suggestions += ", ";
        suggestions += participant.suggestion->name + " " + similarity;
    }
    log().notice({"voice profiles: ", publicValue(static_cast<std::int64_t>(profiles.size())), ", suggested: ",
                  privateValue(suggestions)});
    return result;
}

void TranscriptionQueue::record(RecordingMeta::TranscriptRef::Status status, const Job& job,
                                const std::optional<Transcript>& transcript, const std::optional<std::string>& error) {
    if (error) {
        log().error({"transcription failed for ", publicValue(folderName(job.folder)), ": ", publicValue(*error)});
    }
    RecordingMeta::TranscriptRef reference;
    reference.id = transcript ? transcript->id : platform::Uuid::random();
    reference.engine = transcript ? transcript->engine : std::string(engineID(job.engine));
    reference.createdAt = transcript ? transcript->createdAt : services_.now();
    reference.status = status;
    reference.locale = transcript ? transcript->locale : std::nullopt;
    reference.error = error;

    RecordingMeta meta;
    try {
        meta = RecordingStore::readMeta(job.folder);
    } catch (const RecordingStore::NewerFormat&) {
        return;  // a newer version's document is never rewritten
    } catch (const std::exception& exception) {
        // Not silent: a written transcript would otherwise be orphaned unnoticed, and the run
        // (its folder moved or renamed while it ran) is shown as a document that can't take it is.
        log().error({"couldn't record the transcript of ", publicValue(folderName(job.folder)), ": ",
                     publicValue(exception.what())});
        unrecorded_[job.recordingID] = {std::move(reference), exception.what()};
        emit unrecordedChanged();
        // Moved away: the library finds it again under its new name.
        std::error_code unknown;
        if (services_.reloadLibrary && !std::filesystem::exists(job.folder, unknown) && !unknown) {
            services_.reloadLibrary();
        }
        return;
    }

    if (!meta.transcripts) meta.transcripts.emplace();
    meta.transcripts->push_back(reference);
    try {
        meta.write(job.folder);
        if (unrecorded_.erase(job.recordingID) > 0) emit unrecordedChanged();
    } catch (const std::exception& exception) {
        log().error({"couldn't write meta.json: ", publicValue(exception.what())});
        unrecorded_[job.recordingID] = {std::move(reference), exception.what()};
        emit unrecordedChanged();
    }
    if (services_.reloadLibrary) services_.reloadLibrary();
}

}  // namespace quorvane::transcription
