#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/whitespace.hpp"

#include <string_view>

namespace kestrune::asr {
namespace {


}  // namespace

ASRResult ASRResult::withRescoring(std::string newText, std::optional<std::vector<std::string>> detected,
                                   std::optional<std::vector<std::string>> applied) const {
    ASRResult copy = *this;
    copy.text = std::move(newText);
    copy.ctcDetectedTerms = std::move(detected);
    copy.ctcAppliedTerms = std::move(applied);
    return copy;
}

std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokens) {
    std::vector<WordTiming> words;
    WordTiming current;
    auto flush = [&] {
        const auto trimmed = platform::unicode::trimmingSpacesAndTabs(current.word);
        if (!trimmed.empty()) words.push_back({std::string(trimmed), current.startTime, current.endTime});
    };
    for (const auto& token : tokens) {
        const std::string_view text = token.token;
        if (text.empty() || text == "<blank>" || text == "<pad>") continue;
        constexpr std::string_view wordBoundary = ASRConstants::sentencePieceWordBoundary;
        const std::size_t mark = text.starts_with(wordBoundary) ? wordBoundary.size() : text.starts_with(' ') ? 1 : 0;
        if (mark > 0 || current.word.empty()) {
            flush();
            current = {std::string(text.substr(mark)), token.startTime, token.endTime};
        } else {
            current.word += text;
            current.endTime = token.endTime;
        }
    }
    flush();
    return words;
}

void to_json(nlohmann::json& json, const TokenTiming& timing) {
    json = {{"token", timing.token},
            {"tokenId", timing.tokenId},
            {"startTime", timing.startTime},
            {"endTime", timing.endTime},
            {"confidence", timing.confidence}};
}

void from_json(const nlohmann::json& json, TokenTiming& timing) {
    timing.token = json.at("token").get<std::string>();
    timing.tokenId = json.at("tokenId").get<std::int64_t>();
    timing.startTime = json.at("startTime").get<double>();
    timing.endTime = json.at("endTime").get<double>();
    timing.confidence = json.at("confidence").get<float>();
}

void to_json(nlohmann::json& json, const WordTiming& timing) {
    json = {{"word", timing.word}, {"startTime", timing.startTime}, {"endTime", timing.endTime}};
}

void from_json(const nlohmann::json& json, WordTiming& timing) {
    timing.word = json.at("word").get<std::string>();
    timing.startTime = json.at("startTime").get<double>();
    timing.endTime = json.at("endTime").get<double>();
}

void to_json(nlohmann::json& json, const ASRResult& result) {
    json = nlohmann::json::object();
    json["text"] = result.text;
    json["confidence"] = result.confidence;
    json["duration"] = result.duration;
    json["processingTime"] = result.processingTime;
    if (result.tokenTimings) json["tokenTimings"] = *result.tokenTimings;
    if (result.performanceMetrics) json["performanceMetrics"] = *result.performanceMetrics;
    if (result.ctcDetectedTerms) json["ctcDetectedTerms"] = *result.ctcDetectedTerms;
    if (result.ctcAppliedTerms) json["ctcAppliedTerms"] = *result.ctcAppliedTerms;
}

namespace {

template <typename T>
std::optional<T> optionalMember(const nlohmann::json& json, const char* key) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null()) return std::nullopt;
    return found->get<T>();
}

}  // namespace

void from_json(const nlohmann::json& json, ASRResult& result) {
    result.text = json.at("text").get<std::string>();
    result.confidence = json.at("confidence").get<float>();
    result.duration = json.at("duration").get<double>();
    result.processingTime = json.at("processingTime").get<double>();
    result.tokenTimings = optionalMember<std::vector<TokenTiming>>(json, "tokenTimings");
    result.performanceMetrics = optionalMember<ASRPerformanceMetrics>(json, "performanceMetrics");
    result.ctcDetectedTerms = optionalMember<std::vector<std::string>>(json, "ctcDetectedTerms");
    result.ctcAppliedTerms = optionalMember<std::vector<std::string>>(json, "ctcAppliedTerms");
}

}  // namespace kestrune::asr
