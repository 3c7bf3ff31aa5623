#include "kestrune/asr/paraformer/paraformer_cif.hpp"

#include "kestrune/asr/paraformer/paraformer_config.hpp"

namespace kestrune::asr {

ParaformerCif::Result ParaformerCif::integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows,
                                                                     const std::vector<float>& alphas) {
    const std::size_t rows = encRows.size();
    const std::size_t width = rows == 0 ? std::size_t(ParaformerConfig::encoderDim) : encRows.front().size();
    const std::vector<float> tailRow(width, 0.0f);
    Result result;
    float integrated = 0.0f;
    std::vector<float> accumulated(width, 0.0f);
    for (std::size_t i = 0; i <= rows; ++i) {
        const float weight = i < rows ? alphas[i] : ParaformerConfig::cifTailThreshold;
        const auto& row = i < rows ? encRows[i] : tailRow;
        integrated += weight;
        if (integrated < ParaformerConfig::cifThreshold) {
            for (std::size_t d = 0; d < width; ++d) accumulated[d] += weight * row[d];
            continue;
        }
        integrated -= ParaformerConfig::cifThreshold;
        const float completing = weight - integrated;
        for (std::size_t d = 0; d < width; ++d) accumulated[d] += completing * row[d];
        result.embeds.push_back(std::move(accumulated));
        result.fireFrames.push_back(std::int64_t(i));
        const float remainder = weight - completing;
        accumulated.assign(width, 0.0f);
        for (std::size_t d = 0; d < width; ++d) accumulated[d] = remainder * row[d];
    }
    return result;
}

}  // namespace kestrune::asr
