#pragma once

#include <QObject>
#include <atomic>

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/library/voice_matcher.hpp"
#include "app/library/voice_profile.hpp"
#include "app/storage/recording_meta.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "app/transcription/engine_kind.hpp"
#include "app/transcription/speaker_diarizer.hpp"
#include "app/transcription/transcription_engine.hpp"
#include "app/transcription/whisper_language.hpp"
#include "platform/base/date.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::transcription {

// The list of transcription jobs the user asked for. Jobs run one at a time,
// oldest first, each on a thread of its own; their phases and progress come
// back to the main thread through its event loop, and a job leaves the list
// when its thread ends (done, failed or cancelled). Every job leaves one
// transcript reference in its recording's meta.json, except a cancelled one.
//
// Main thread only (the thread of a running Qt event loop).
class TranscriptionQueue : public QObject {
    Q_OBJECT

public:
    struct Job {
        struct Phase {
            enum class Kind { transcribing, diarizing, queued, waitingForModel };
            Kind kind = Kind::queued;
            storage::Transcript::Speaker speaker = storage::Transcript::Speaker::others();  // transcribing only
            double progress = 0;  // 0 to 1; transcribing and diarizing only

            static Phase queued() { return {}; }
            static Phase waitingForModel() { return {Kind::waitingForModel}; }
            static Phase transcribing(storage::Transcript::Speaker speaker, double progress) {
                return {Kind::transcribing, speaker, progress};
            }
            static Phase diarizing(double progress) { return {Kind::diarizing, storage::Transcript::Speaker::others(), progress}; }
            friend bool operator==(const Phase&, const Phase&) = default;
        };

        platform::Uuid id;
        platform::Uuid recordingID;
        std::filesystem::path folder;
        EngineKind engine = EngineKind::whisper;
        std::optional<std::string> language;  // Whisper only; none means detected per speech range
        Phase phase;
        friend bool operator==(const Job&, const Job&) = default;
    };

    // What a job needs from the rest of the application. Functions marked
    // "job thread" are called from a job's own thread, never the main thread.
    struct Services {
        // Whether the four Whisper model files are present.
        std::function<bool()> isModelDownloaded;
        // Job thread: returns once the Whisper model is ready; throws the
        // store's TranscriptionError, or CancellationError on `stop`.
        std::function<void(std::stop_token)> waitUntilModelReady;
        // The language of the next Whisper job; none for automatic detection
        // (also when the function is empty).
        std::function<std::optional<std::string>()> whisperLanguage;
        // Job thread: the engine of a job (Whisper from the ready model, or the system transcriber).
        std::function<std::unique_ptr<TranscriptionEngine>(const Job&)> makeEngine;
        // Job thread: a compressed track as 16 kHz mono samples.
        std::function<std::vector<float>(const std::filesystem::path&, std::stop_token)> loadAudio;
        // Job thread: the other side split into speakers.
        std::function<SpeakerDiarizer::Result(std::span<const float>, const std::function<void(double)>&,
                                              std::stop_token)>
            diarize;
        // Job thread: the stored voice profiles; an empty function when the
        // library has no database. May throw.
        std::function<std::vector<library::VoiceProfile>()> voiceProfiles;
        // Job thread: how closely a voice must match a profile to be suggested.
        std::function<double()> voiceThreshold = [] { return library::VoiceMatcher::defaultThreshold; };
        // Main thread, after every meta.json record that got as far as writing.
        std::function<void()> reloadLibrary;
        std::function<platform::Date()> now = [] { return std::chrono::system_clock::now(); };
        // The locale of transcripts made by the system transcriber.
        std::string appleLocale = "en-US";
    };

    explicit TranscriptionQueue(Services services, QObject* parent = nullptr);
    // Cancels the running job and waits for its thread; logs each listed job as ended by the quit.
    ~TranscriptionQueue() override;

    const std::vector<Job>& jobs() const { return jobs_; }
    std::vector<Job> jobs(const platform::Uuid& recordingID) const;
    bool canRun(EngineKind engine, const storage::RecordingStore::Entry& entry) const;
    void enqueue(const storage::RecordingStore::Entry& entry, EngineKind engine);
    void cancel(const Job& job);
    // Whether the recording's finished transcripts all name a non-English locale.
    static bool isNonEnglish(const storage::RecordingStore::Entry& entry);
    // Whether a job is running or waiting (the worker is present).
    bool isWorking() const { return working_; }

    // The recording's last run when its meta.json couldn't take it (a full disk, a folder moved
    // or renamed while it ran), with why;
    // none once a later run is recorded. Nothing else tells of it until the next start.
    struct Unrecorded {
        storage::RecordingMeta::TranscriptRef reference;
        std::string why;
    };
    std::optional<Unrecorded> unrecorded(const platform::Uuid& recordingID) const;

signals:
    void jobsChanged();
    // A run's reference couldn't be written, or one was written after that.
    void unrecordedChanged();
    // The worker found the list empty and stopped.
    void idle();

private:
    // What a job's thread hands back to the main thread.
    struct Outcome {
        std::optional<storage::Transcript> transcript;
        std::exception_ptr error;
        double seconds = 0;
    };

    void setJobs(std::vector<Job> jobs);
    void runNext();
    void finished(const Job& job, Outcome outcome);
    // Job thread: the whole job up to the written transcript file.
    storage::Transcript run(const Job& job, std::stop_token stop);
    std::optional<SpeakerDiarizer::Result> diarize(std::span<const float> samples, const Job& job,
                                                   std::stop_token stop);
    std::vector<storage::Transcript::Participant> suggestNames(std::vector<storage::Transcript::Participant> participants);
    // Posts a phase change of a job to the main thread; dropped when the job has left.
    void postPhase(const platform::Uuid& id, Job::Phase phase);
    void setPhase(const platform::Uuid& id, Job::Phase phase);
    void record(storage::RecordingMeta::TranscriptRef::Status status, const Job& job,
                const std::optional<storage::Transcript>& transcript, const std::optional<std::string>& error);

    Services services_;
    std::vector<Job> jobs_;
    std::map<platform::Uuid, Unrecorded> unrecorded_;
    bool working_ = false;
    std::optional<platform::Uuid> currentID_;
    // Told once per run: every job would otherwise say it again.
    std::atomic<bool> missingSpeakerModelTold_{false};
    std::jthread current_;
};

}  // namespace quorvane::transcription
