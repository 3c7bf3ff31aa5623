#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"

#include <algorithm>

namespace kestrune::asr {

void StreamingAsrUtils::appendAudio(const platform::audio::PcmBuffer& buffer, const AudioConverter& converter,
                                    std::vector<float>& audioBuffer) {
    const std::vector<float> samples = converter.resampleBuffer(buffer);
    audioBuffer.insert(audioBuffer.end(), samples.begin(), samples.end());
}

void StreamingAsrUtils::resetSharedState(std::vector<float>& audioBuffer, std::vector<std::int64_t>& accumulatedTokenIds,
                                         std::int64_t& processedChunks) {
    audioBuffer.clear();
    accumulatedTokenIds.clear();
    processedChunks = 0;
}

bool StreamingAsrUtils::processRemainingAudio(std::vector<float>& audioBuffer, std::int64_t chunkSamples,
                                              std::int64_t stepSamples,
                                              const std::function<void(const std::vector<float>&)>& processChunk) {
    if (audioBuffer.empty()) return false;
    const auto chunk = static_cast<std::size_t>(std::max<std::int64_t>(chunkSamples, 0));
    const auto step = static_cast<std::size_t>(std::clamp<std::int64_t>(stepSamples, 1, std::max<std::int64_t>(chunkSamples, 1)));
    // Every buffered sample is decoded: dropping any would lose the end of the stream.
    std::size_t real = audioBuffer.size();
    while (real > 0) {
        if (audioBuffer.size() < chunk) audioBuffer.resize(chunk, 0.0f);
        processChunk(std::vector<float>(audioBuffer.begin(), audioBuffer.begin() + static_cast<std::ptrdiff_t>(chunk)));
        const std::size_t advance = std::min(step, audioBuffer.size());
        audioBuffer.erase(audioBuffer.begin(), audioBuffer.begin() + static_cast<std::ptrdiff_t>(advance));
        real = real > step ? real - step : 0;
    }
    audioBuffer.clear();
    return true;
}

}  // namespace kestrune::asr
