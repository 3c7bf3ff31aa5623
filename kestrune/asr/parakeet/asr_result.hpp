// What every Kestrune recognizer returns: the transcript with its confidence and times, per-token
// timings, optional metrics and custom-vocabulary terms; and the word timings built from tokens.
// Plain values with a JSON form whose keys are the field names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_performance_metrics.hpp"

namespace kestrune::asr {

struct TokenTiming {
    std::string token;  // the vocabulary's piece, its word-boundary mark turned into a space
    std::int64_t tokenId = 0;
    double startTime = 0;  // seconds from the start of the audio
    double endTime = 0;
    float confidence = 0;
    bool operator==(const TokenTiming&) const = default;
};

struct WordTiming {
    std::string word;
    double startTime = 0;
    double endTime = 0;
    bool operator==(const WordTiming&) const = default;
};

struct ASRResult {
    std::string text;
    float confidence = 0;
    double duration = 0;        // seconds of audio
    double processingTime = 0;  // wall seconds
    std::optional<std::vector<TokenTiming>> tokenTimings;
    std::optional<ASRPerformanceMetrics> performanceMetrics;
    std::optional<std::vector<std::string>> ctcDetectedTerms;
    std::optional<std::vector<std::string>> ctcAppliedTerms;

    // Audio seconds per processing second, in single precision (IEEE rules for zero).
    float rtfx() const { return static_cast<float>(duration) / static_cast<float>(processingTime); }
    // A copy with new text and terms; the timings are not rebuilt for the new text.
    ASRResult withRescoring(std::string newText, std::optional<std::vector<std::string>> detected,
                            std::optional<std::vector<std::string>> applied) const;
    bool operator==(const ASRResult&) const = default;
};

// Joins subword tokens into words: a "▁" or space starts a word, "<blank>" and "<pad>" are
// skipped, words are trimmed of spaces and tabs and dropped when nothing is left.
std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokens);

// Optional keys are written only when present and read as absent when missing; unknown keys
// are ignored; a missing required key or a wrong type throws nlohmann::json's error.
void to_json(nlohmann::json& json, const TokenTiming& timing);
void from_json(const nlohmann::json& json, TokenTiming& timing);
void to_json(nlohmann::json& json, const WordTiming& timing);
void from_json(const nlohmann::json& json, WordTiming& timing);
void to_json(nlohmann::json& json, const ASRResult& result);
void from_json(const nlohmann::json& json, ASRResult& result);

}  // namespace kestrune::asr
