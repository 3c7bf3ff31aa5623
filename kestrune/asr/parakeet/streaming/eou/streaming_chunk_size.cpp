#include "kestrune/asr/parakeet/streaming/eou/streaming_chunk_size.hpp"

#include "kestrune/shared/asr_constants.hpp"

#include <cmath>

namespace kestrune::asr {

std::int64_t StreamingChunkSizeInfo::frameDurationMs() const {
    return std::int64_t(
        std::lround(1000.0 * double(shiftSamples) / (double(ASRConstants::sampleRate) * double(validOutputLen))));
}

const StreamingChunkSizeInfo& info(StreamingChunkSize size) {
    static const StreamingChunkSizeInfo ms160{2560, 1280, 160, 17, 2, 16, "160ms"};
    static const StreamingChunkSizeInfo ms320{10080, 5120, 630, 64, 4, 9, "320ms"};
    static const StreamingChunkSizeInfo ms1280{20480, 20480, 1280, 129, 16, 16, "1280ms"};
    switch (size) {
    case StreamingChunkSize::ms160: return ms160;
    case StreamingChunkSize::ms320: return ms320;
    case StreamingChunkSize::ms1280: return ms1280;
    }
    return ms160;
}

Repo repo(StreamingChunkSize size) {
    switch (size) {
    case StreamingChunkSize::ms160: return Repo::parakeetEou160;
    case StreamingChunkSize::ms320: return Repo::parakeetEou320;
    case StreamingChunkSize::ms1280: return Repo::parakeetEou1280;
    }
    return Repo::parakeetEou160;
}

}  // namespace kestrune::asr
