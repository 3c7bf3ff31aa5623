#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/transcription/transcription_engine.hpp"

namespace quorvane::transcription {

// The system's own speech recognizer as the alternative to Whisper: offline
// US-English recognition on the system's PocketSphinx model, no download of
// its own. Each utterance the recognizer finalizes becomes one segment with
// word timings and a confidence. The engine id and locale stay those stored
// in existing documents.
class AppleEngine : public TranscriptionEngine {
public:
    // One piece of recognized text: a word with its time range and posterior,
    // or (without a range) text that belongs to the previous word.
    struct TextRun {
        std::string text;
        std::optional<double> start;  // seconds; start and end are present together
        std::optional<double> end;
        std::optional<double> confidence;
    };

    static constexpr std::size_t chunkSamples = 16000;  // one second per analyzer input

    // The system's model folder ("en-us", "en-us.lm.bin", "cmudict-en-us.dict").
    static std::filesystem::path systemModelFolder();
    // The locale transcribed in; also the locale of its transcripts.
    static const std::string& locale();

    explicit AppleEngine(std::filesystem::path modelFolder = systemModelFolder());

    std::string id() const override { return "apple-speechtranscriber"; }
    // Throws TranscriptionError when the English model is missing,
    // CancellationError once `stop` is requested.
    std::vector<RawSegment> transcribe(const std::vector<float>& samples, const std::function<void(double)>& progress,
                                       std::stop_token stop = {}) override;

    // One finalized result as a segment: its range, the trimmed text, the
    // confidence weighted by each run's characters, one word per timed run.
    static RawSegment segment(const std::vector<TextRun>& runs, double start, double end);

private:
    std::filesystem::path modelFolder_;
};

}  // namespace quorvane::transcription
