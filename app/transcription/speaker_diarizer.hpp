#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "app/storage/transcript.hpp"
#include "app/transcription/application_resources.hpp"
#include "app/transcription/transcription_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"

namespace quorvane::transcription {

// Splits the other side of a call into speakers: loads the offline diarizer
// with the application's speaker models, runs it over the system track and
// turns its speaker segments into numbered participants and speaker turns.
// Stateless: every run makes its own diarizer and loads its own models.
class SpeakerDiarizer {
public:
    // A speaker model or its parameters that this installation lacks. Speakers are
    // a refinement the transcript can do without, so callers need not treat it as a fault.
    class MissingModel : public TranscriptionError {
    public:
        using TranscriptionError::TranscriptionError;
    };

    struct Result {
        std::vector<storage::Transcript::Participant> participants;  // by number, 1 = first to speak
        std::vector<storage::Transcript::Turn> turns;                // in time order
        friend bool operator==(const Result&, const Result&) = default;
    };

    // One diarizer segment, widened to double precision.
    struct Segment {
        std::string id;
        double start = 0;
        double end = 0;
    };

    using DiarizerFactory = std::function<std::unique_ptr<kestrune::diarizer::OfflineDiarizerManager>(
        const kestrune::diarizer::OfflineDiarizerConfig&)>;

    // What a run needs from the application.
    struct Services {
        ApplicationResources resources;
        DiarizerFactory makeDiarizer = makeOfflineDiarizer;
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    };

    // The production factory: Kestrune's offline diarizer with the given configuration.
    static std::unique_ptr<kestrune::diarizer::OfflineDiarizerManager> makeOfflineDiarizer(
        const kestrune::diarizer::OfflineDiarizerConfig& config);

    // `samples` is the other side's track, 16 kHz mono, read in place; `progress`
    // gets the fraction of the diarizer's work done, from any thread. No speech
    // gives an empty result. Throws MissingModel for a missing resource,
    // TranscriptionError for an unreadable one, CancellationError soon after `stop` is
    // requested; model, file, JSON and diarizer errors pass through unchanged.
    static Result run(std::span<const float> samples, const std::function<void(double)>& progress,
                      const Services& services, std::stop_token stop = {});

    // Participants numbered in order of first speech; a speaker's segments
    // less than 0.5 s apart form one turn.
    static Result result(const std::vector<Segment>& segments,
                         const std::map<std::string, std::vector<float>>& embeddings);

private:
    static kestrune::diarizer::OfflineDiarizerModels loadModels(const Services& services);
    static std::vector<double> pldaPsi(const ApplicationResources& resources);
};

}  // namespace quorvane::transcription
