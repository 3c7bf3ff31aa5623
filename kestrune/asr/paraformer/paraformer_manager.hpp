// Kestrune's offline recognizer for the Chinese Paraformer model: one window of at most 512
// feature frames runs the preprocessor, the encoder (at a fixed bucket length), the CIF weight
// model, integrate-and-fire (one embedding per token) and the decoder once each; longer audio is
// cut. Calls on one manager run one at a time.
//
//   auto manager = kestrune::asr::ParaformerManager::load(kestrune::asr::ParaformerPrecision::int8);
//   std::string text = manager->transcribe(samples);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kestrune/asr/paraformer/paraformer_models.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

class ParaformerManager {
public:
    explicit ParaformerManager(ParaformerModels models) : models_(std::move(models)) {}

    static std::unique_ptr<ParaformerManager> load(ParaformerPrecision precision,
                                                   const DownloadProgressHandler& progressHandler = {});

    // Converted to 16 kHz mono first; converter errors pass on.
    std::string transcribe(const std::filesystem::path& audioURL);
    std::string transcribe(std::span<const float> audio);

    // The text of the ids: the blank, start and end ids and ids without a piece are skipped; a
    // piece ending in "@@" joins the next piece (whose word mark is dropped).
    static std::string decodeTokenIds(const std::vector<std::int64_t>& ids,
                                      const std::map<std::int64_t, std::string>& vocabulary);
    // `count` rows of `width` values, row r at r times the dimension-1 stride.
    static std::vector<std::vector<float>> rows(const platform::ml::MultiArray& array, std::int64_t count,
                                                std::int64_t width);

private:
    ParaformerModels models_;
    std::mutex lock_;
};

}  // namespace kestrune::asr
