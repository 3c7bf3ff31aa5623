// Tiny Vavazuz model folders in the real compiled format, following the models' contract:
// the encoder gives "m_p" and "logs_p" of [1, C, 512] (the means follow the token ids) and
// "logw" of [1, 1, 512] with one log duration everywhere; each "synthesizer_f<B>" maps "z_p"
// [1, C, B] to "audio" of B x 256 samples through one stride-256 transposed convolution.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::tts::testing {

struct TinyVavazuzEncoder {
    int channels = 128;
    double logDuration = std::log(1.5);  // every token lasts ceil(1.5) = 2 frames
    int statisticsLength = 512;          // fewer breaks the contract
    std::string durationName = "logw";   // another name leaves "logw" missing
    std::string meansType = "fp32";      // "fp16", or "int32" for an unusable type
    double logScale = -3;                // large enough, the noise overflows the latent
};

// The means are token id x meanScale(channel); every synthesizer's kernel is kernel(channels),
// [C, 1, 256] row after row.
double tinyVavazuzMeanScale(int channel);
std::vector<double> tinyVavazuzKernel(int channels);

void writeVavazuzEncoder(const std::filesystem::path& repository, const TinyVavazuzEncoder& encoder = {});
// All nine model folders of a repository.
void writeVavazuzModels(const std::filesystem::path& repository, int channels = 128);

}  // namespace kestrune::tts::testing
