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
                                              const std::function<void(const std::vector<float>&)>& processChunk) {
    if (audioBuffer.empty()) return false;
    const auto chunk = static_cast<std::size_t>(std::max<std::int64_t>(chunkSamples, 0));
    // Every full chunk first: dropping them would lose the end of the stream.
    while (chunk > 0 && audioBuffer.size() > chunk) {
        processChunk(std::vector<float>(audioBuffer.begin(), audioBuffer.begin() + static_cast<std::ptrdiff_t>(chunk)));
        audioBuffer.erase(audioBuffer.begin(), audioBuffer.begin() + static_cast<std::ptrdiff_t>(chunk));
    }
    audioBuffer.resize(chunk, 0.0f);
    processChunk(audioBuffer);
    audioBuffer.clear();
    return true;
}

}  // namespace kestrune::asr
