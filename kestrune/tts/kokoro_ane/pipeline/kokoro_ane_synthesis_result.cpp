#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesis_result.hpp"

namespace kestrune::tts {

KokoroAneSynthesisResult KokoroAneSynthesisResult::concatenating(const std::vector<KokoroAneSynthesisResult>& results) {
    KokoroAneSynthesisResult joined;
    if (!results.empty()) joined.sampleRate = results.front().sampleRate;
    for (const auto& result : results) {
        joined.samples.insert(joined.samples.end(), result.samples.begin(), result.samples.end());
        joined.inputIds.insert(joined.inputIds.end(), result.inputIds.begin(), result.inputIds.end());
        joined.predictedDurations.insert(joined.predictedDurations.end(), result.predictedDurations.begin(),
                                         result.predictedDurations.end());
        joined.encoderTokens += result.encoderTokens;
        joined.acousticFrames += result.acousticFrames;
        joined.timings.albert += result.timings.albert;
        joined.timings.postAlbert += result.timings.postAlbert;
        joined.timings.alignment += result.timings.alignment;
        joined.timings.prosody += result.timings.prosody;
        joined.timings.noise += result.timings.noise;
        joined.timings.vocoder += result.timings.vocoder;
        joined.timings.tail += result.timings.tail;
    }
    return joined;
}

}  // namespace kestrune::tts
