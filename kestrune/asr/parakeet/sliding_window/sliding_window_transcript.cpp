#include "kestrune/asr/parakeet/sliding_window/sliding_window_transcript.hpp"

#include "platform/base/number_description.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/words.hpp"

namespace kestrune::asr {

namespace {

// Lower-cased, white space and punctuation trimmed at both ends.
std::string comparable(const std::string& word) {
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    std::size_t first = std::string::npos, last = 0;
    for (std::size_t position = 0; position < word.size();) {
        const std::size_t begin = position;
        const char32_t c = platform::unicode::decodeNext(word, position);
        if (!platform::unicode::isWhiteSpace(c) && !platform::unicode::isPunctuation(c)) {
            if (first == std::string::npos) first = begin;
            last = position;
        }
    }
    if (first == std::string::npos) return "";
    return platform::unicode::lowercased(std::string_view(word).substr(first, last - first));
}

// `text` ends with a space and `candidate`: cut both.
bool cutTrailingWord(std::string& text, const std::string& candidate) {
    if (text == candidate) {
        text.clear();
        return true;
    }
    const std::string suffix = " " + candidate;
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        text.resize(text.size() - suffix.size());
        return true;
    }
    return false;
}

}  // namespace

bool SlidingWindowTranscript::shouldConfirm(float confidence, double contextSeconds,
                                            const SlidingWindowAsrConfig& config) {
    return double(confidence) >= config.confirmationThreshold && contextSeconds >= config.minContextForConfirmation;
}

void SlidingWindowTranscript::update(const std::string& windowText, float confidence, bool confirmed,
                                     double contextSeconds, const SlidingWindowAsrConfig& config,
                                     const AppLogger& logger) {
    if (confirmed) {
        if (!volatileTranscript.empty())
            confirmedTranscript = appendingVolatile(confirmedTranscript, volatileTranscript);
        volatileTranscript = windowText;
        logger.debug("CONFIRMED (" + platform::numberDescription(confidence) + ", " +
                     platform::fixedText(contextSeconds, 1) + "s context): promoted to confirmed; new volatile '" +
                     windowText + "'");
        return;
    }
    volatileTranscript = appendingVolatile(volatileTranscript, windowText);
    const std::string reason = config.minContextForConfirmation > contextSeconds
                                   ? "insufficient context (" + platform::fixedText(contextSeconds, 1) + "s)"
                                   : "low confidence";
    logger.debug("VOLATILE (" + platform::numberDescription(confidence) + "): " + reason + " - updated volatile '" +
                 windowText + "'");
}

void SlidingWindowTranscript::removeTakenBack(const std::string& removedText) {
    if (removedText.empty()) return;
    std::vector<std::string> candidates = {removedText};
    if (lastWindowRenderedLastWord) candidates.push_back(*lastWindowRenderedLastWord);
    for (const auto& candidate : candidates) {
        if (candidate.empty()) continue;
        if (cutTrailingWord(volatileTranscript, candidate) || cutTrailingWord(confirmedTranscript, candidate)) return;
    }
}

std::vector<std::int64_t> SlidingWindowTranscript::applyGlobalFrameOffset(std::vector<std::int64_t> frames,
                                                                          std::int64_t windowStartSample) {
    if (frames.empty() || (windowStartSample > -1280 && windowStartSample < 1280)) return frames;
    for (auto& frame : frames) frame += windowStartSample / 1280;
    return frames;
}

std::string SlidingWindowTranscript::appendingVolatile(const std::string& volatileText, const std::string& text) {
    if (volatileText.empty()) return text;
    if (text.empty()) return volatileText;
    return volatileText + " " + text;
}

std::optional<std::string> SlidingWindowTranscript::renderedLastWord(
    const std::string& rawText, const std::string& renderedText,
    const std::vector<VocabularyRescorer::RescoringResult>& replacements) {
    const auto raw = platform::unicode::splitDroppingEmpty(rawText, ' ');
    if (raw.empty()) return std::nullopt;
    const std::string last = comparable(std::string(raw.back()));
    for (auto replacement = replacements.rbegin(); replacement != replacements.rend(); ++replacement) {
        if (!replacement->shouldReplace || comparable(replacement->originalWord) != last) continue;
        if (replacement->replacementWord && !replacement->replacementWord->empty()) return replacement->replacementWord;
        break;
    }
    const auto rendered = platform::unicode::splitDroppingEmpty(renderedText, ' ');
    if (rendered.empty()) return std::nullopt;
    return std::string(rendered.back());
}

}  // namespace kestrune::asr
