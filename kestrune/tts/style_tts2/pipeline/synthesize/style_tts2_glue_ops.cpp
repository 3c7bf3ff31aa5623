#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_glue_ops.hpp"

#include <cblas.h>

#include <cmath>
#include <string>

#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::tts::StyleTTS2GlueOps {

std::vector<std::int64_t> roundDurations(const platform::ml::MultiArray& logits) {
    const auto& shape = logits.shape();
    if (shape.size() != 3) throw StyleTTS2Error::invalidTensorShape("duration_logits", "[1, T, C]", platform::ml::shapeText(shape));
    std::vector<std::int64_t> durations;
    for (std::int64_t t = 0; t < shape[1]; ++t) {
        double sum = 0;
        for (std::int64_t c = 0; c < shape[2]; ++c) sum += 1 / (1 + std::exp(-logits.valueAt({0, t, c})));
        // A NaN logit makes the sum unroundable; it must not reach the integer conversion.
        if (!std::isfinite(sum))
            throw StyleTTS2Error::inferenceFailed("duration_predictor",
                                                  "duration of token " + std::to_string(t) + " is not finite");
        durations.push_back(std::max<std::int64_t>(1, std::llround(sum)));
    }
    return durations;
}

std::pair<std::vector<float>, std::int64_t> buildAlignmentMatrix(const std::vector<std::int64_t>& durations) {
    std::int64_t totalFrames = 0;
    for (const auto duration : durations) totalFrames += duration;
    std::vector<float> matrix(static_cast<std::size_t>(durations.size()) * static_cast<std::size_t>(totalFrames));
    std::int64_t start = 0;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        for (std::int64_t f = start; f < start + durations[i]; ++f) matrix[i * totalFrames + f] = 1.0f;
        start += durations[i];
    }
    return {std::move(matrix), totalFrames};
}

std::vector<float> matmulAligned(const std::vector<float>& features, std::int64_t channels, std::int64_t realN,
                                 const std::vector<float>& alignment, std::int64_t totalFrames) {
    std::vector<float> out(static_cast<std::size_t>(channels * totalFrames));
    if (out.empty() || realN == 0) return out;
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(channels), static_cast<int>(totalFrames),
                static_cast<int>(realN), 1.0f, features.data(), static_cast<int>(realN), alignment.data(),
                static_cast<int>(totalFrames), 0.0f, out.data(), static_cast<int>(totalFrames));
    return out;
}

std::vector<float> transposeLast2D(const std::vector<float>& values, std::int64_t rows, std::int64_t cols) {
    std::vector<float> out(values.size());
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < cols; ++j) out[j * rows + i] = values[i * cols + j];
    return out;
}

std::vector<float> hifiganShift(const std::vector<float>& values, std::int64_t channels, std::int64_t frames) {
    std::vector<float> out(values.size());
    for (std::int64_t c = 0; c < channels; ++c) {
        const float* in = values.data() + c * frames;
        float* row = out.data() + c * frames;
        row[0] = in[0];
        for (std::int64_t f = 1; f < frames; ++f) row[f] = in[f - 1];
    }
    return out;
}

std::pair<std::vector<float>, std::vector<float>> blendStyle(const std::vector<float>& sPred256,
                                                             const std::vector<float>& refS256, float alpha,
                                                             float beta) {
    constexpr int split = StyleTTS2Constants::refSplit;
    std::vector<float> ref128(split), s128(split);
    for (int i = 0; i < split; ++i) {
        ref128[i] = alpha * sPred256[i] + (1 - alpha) * refS256[i];
        s128[i] = beta * sPred256[split + i] + (1 - beta) * refS256[split + i];
    }
    return {std::move(ref128), std::move(s128)};
}

}  // namespace kestrune::tts::StyleTTS2GlueOps
