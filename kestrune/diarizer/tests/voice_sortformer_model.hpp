// The streaming end-to-end diarizer's test model in the real format, on four voice bands: voice
// v is a 0.5-amplitude tone whose energy falls into one mel band. Per output frame (8 mel
// frames) the mean log-mel of band v, raised so that the log floor reads 0, is channel v of the
// 512-wide embedding (the other channels are 0); speaker v's probability is the sigmoid of that
// channel minus 8. Cache and FIFO rows are read out the same way, so a voice keeps its slot
// wherever its embeddings sit. The predictions are packed as the model family packs them: the
// valid cache rows, the valid FIFO rows, then the chunk's frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/shared/sortformer_config.hpp"
#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

struct SortformerVoiceModelOptions {
    SortformerConfig config = SortformerConfig::defaultConfig();  // the input geometry
    std::string name = "Sortformer";
    std::string outputSuffix = "_out";  // "" names the outputs without it
    bool float16Embeddings = false;     // embeddings only as fp16 "chunk_pre_encoder_embs_out"
    std::map<std::string, std::string> metadata;
};

// The geometry keys a model declares for `config`.
std::map<std::string, std::string> sortformerMetadata(const SortformerConfig& config);

// <folder>/<name>.mlmodelc, or <folder>/<name>.mlpackage.
std::filesystem::path writeSortformerVoiceModel(const std::filesystem::path& folder,
                                                const SortformerVoiceModelOptions& options = {},
                                                bool asPackage = false);

// The offline model: "mel" [1, 128, 3072] band-major and "mel_length" [1] to "speaker_preds"
// [1, 384, 4], each output frame read out from its 8 mel frames as above.
struct OfflineSortformerVoiceModelOptions {
    std::string name = "SortformerOffline";
    bool maskByLength = true;  // frames from "mel_length" on read as silence; else as they are
                               // (a log-mel of 0 reads as all four voices)
    bool asPackage = false;
    std::string outputName = "speaker_preds";
    bool swapShortWindows = false;  // columns 0 and 1 swapped in windows of fewer than 3,072 frames
};
std::filesystem::path writeOfflineSortformerVoiceModel(const std::filesystem::path& folder,
                                                       const OfflineSortformerVoiceModelOptions& options = {});

// Ops of `main` that gather `stacked` [1, N, width] (K cache rows, F FIFO rows, then chunk rows)
// into `output` in packed order: the valid cache rows ("spkcache_lengths"), the valid FIFO rows
// ("fifo_lengths"), then the chunk rows.
void addPackedRows(test_support::ml::FunctionBuilder& main, const std::string& stacked, std::int64_t K,
                   std::int64_t F, std::int64_t N, std::int64_t width, const std::string& output);

// The voices the test models tell apart, and the log-mel of a band with no energy (ln 2^-24).
inline constexpr int sortformerVoices = 4;
inline const double silentLogMel = std::log(5.96046448e-08);

// The voice whose probability in `frame` of `preds` (frames x 4) passes 0.5: -1 for none, -2 for several.
inline int speakerIn(const std::vector<float>& preds, std::size_t frame) {
    int found = -1;
    for (int s = 0; s < sortformerVoices; ++s)
        if (preds[frame * sortformerVoices + static_cast<std::size_t>(s)] > 0.5f) found = found == -1 ? s : -2;
    return found;
}

// The frequency of voice v (0 to 3), on a bin of the 512-point transform, and the band of 128
// mel bands (0 to 8 kHz) that its energy falls into.
double sortformerVoiceFrequency(int voice);
std::int64_t sortformerVoiceBand(int voice);

struct SortformerTurn {
    int voice;
    double start, end;  // seconds
};
// `totalSeconds` of 16 kHz audio: each turn a 0.5-amplitude tone of its voice with 10 ms ramps at
// its ends, silence elsewhere.
std::vector<float> sortformerVoiceScript(double totalSeconds, const std::vector<SortformerTurn>& turns);

}  // namespace kestrune::diarizer::testing
