#include "kestrune/shared/asr_constants.hpp"

#include <cmath>

namespace kestrune {

const std::set<std::string>& ASRConstants::sentenceFinalPunctuation() {
    static const std::set<std::string> marks = {".", "?", "!", "\u3002", "\uFF1F", "\uFF01"};
    return marks;
}

std::int64_t ASRConstants::calculateEncoderFrames(std::int64_t sampleCount) {
    if (sampleCount <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(sampleCount) / samplesPerEncoderFrame));
}

int ASRConstants::minimumRequiredSamples(int sampleRate) {
    return static_cast<int>(static_cast<double>(sampleRate) * minimumAudioDurationSeconds);
}

std::set<int> ASRConstants::punctuationTokenIds(const std::map<int, std::string>& vocabulary) {
    std::set<int> ids;
    for (const auto& [id, text] : vocabulary) {
        std::string_view rest = text;
        if (rest.substr(0, sentencePieceWordBoundary.size()) == sentencePieceWordBoundary) {
            rest.remove_prefix(sentencePieceWordBoundary.size());
        } else if (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        if (sentenceFinalPunctuation().count(std::string(rest)) > 0) ids.insert(id);
    }
    return ids;
}

}  // namespace kestrune
