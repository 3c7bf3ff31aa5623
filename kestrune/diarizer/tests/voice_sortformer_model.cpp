#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

using namespace test_support::ml;

namespace {

constexpr std::int64_t melBands = 128;

}  // namespace

std::int64_t sortformerVoiceBand(int voice) {
    static const auto filterbank = AudioMelSpectrogram::createMelFilterbank(512, melBands, 16000, 0, 8000);
    const auto bin = static_cast<std::size_t>(std::lround(sortformerVoiceFrequency(voice) / 31.25));
    std::int64_t best = 0;
    for (std::int64_t m = 1; m < melBands; ++m)
        if (filterbank[static_cast<std::size_t>(m)][bin] > filterbank[static_cast<std::size_t>(best)][bin]) best = m;
    return best;
}

namespace {

// `x` [1, rows, 512] to probabilities [1, rows, 4].
std::string addReadout(FunctionBuilder& main, const std::string& x, std::int64_t rows, const std::string& output) {
    main.op("linear", {{"x", var(x)}, {"weight", var("readout_weight")}, {"bias", var("readout_bias")}},
            {"fp32", {1, rows, sortformerVoices}}, output + "_logits");
    return main.op("sigmoid", {{"x", var(output + "_logits")}}, {"fp32", {1, rows, sortformerVoices}}, output);
}

}  // namespace

void addPackedRows(FunctionBuilder& main, const std::string& stacked, std::int64_t K, std::int64_t F, std::int64_t N,
                   std::int64_t width, const std::string& output) {
    std::vector<double> rows(static_cast<std::size_t>(N));
    for (std::int64_t r = 0; r < N; ++r) rows[static_cast<std::size_t>(r)] = static_cast<double>(r);
    main.constant("rows", {"int32", {N}}, rows);
    main.op("add", {{"x", var("spkcache_lengths")}, {"y", var("fifo_lengths")}}, {"int32", {1}}, "cache_and_fifo");
    main.op("add", {{"x", var("rows")}, {"y", i32(K)}}, {"int32", {N}}, "rows_k");
    main.op("sub", {{"x", var("rows_k")}, {"y", var("spkcache_lengths")}}, {"int32", {N}}, "fifo_rows");
    main.op("add", {{"x", var("rows")}, {"y", i32(K + F)}}, {"int32", {N}}, "rows_kf");
    main.op("sub", {{"x", var("rows_kf")}, {"y", var("cache_and_fifo")}}, {"int32", {N}}, "chunk_rows");
    main.op("less", {{"x", var("rows")}, {"y", var("spkcache_lengths")}}, {"bool", {N}}, "in_cache");
    main.op("less", {{"x", var("rows")}, {"y", var("cache_and_fifo")}}, {"bool", {N}}, "in_fifo");
    main.op("select", {{"cond", var("in_fifo")}, {"a", var("fifo_rows")}, {"b", var("chunk_rows")}}, {"int32", {N}},
            "after_cache");
    main.op("select", {{"cond", var("in_cache")}, {"a", var("rows")}, {"b", var("after_cache")}}, {"int32", {N}},
            "source_rows");
    main.op("minimum", {{"x", var("source_rows")}, {"y", i32(N - 1)}}, {"int32", {N}}, "clamped_rows");
    main.op("gather", {{"x", var(stacked)}, {"indices", var("clamped_rows")}, {"axis", i32(1)}},
            {"fp32", {1, N, width}}, output);
}

double sortformerVoiceFrequency(int voice) {
    static constexpr double frequencies[sortformerVoices] = {250.0, 625.0, 1250.0, 2500.0};
    return frequencies[voice];
}

std::map<std::string, std::string> sortformerMetadata(const SortformerConfig& config) {
    return {{"chunk_len", std::to_string(config.chunkLen)},
            {"chunk_left_context", std::to_string(config.chunkLeftContext)},
            {"chunk_right_context", std::to_string(config.chunkRightContext)},
            {"fifo_len", std::to_string(config.fifoLen)},
            {"spkcache_len", std::to_string(config.spkcacheLen)}};
}

std::filesystem::path writeSortformerVoiceModel(const std::filesystem::path& folder,
                                                const SortformerVoiceModelOptions& options, bool asPackage) {
    const auto& config = options.config;
    const std::int64_t C = config.chunkMelFrames(), O = C / config.subsamplingFactor;
    const std::int64_t D = config.preEncoderDims, K = config.spkcacheLen, F = config.fifoLen;
    const std::int64_t N = K + F + O;
    ModelBuilder builder(options.name);
    for (const auto& [key, value] : options.metadata) builder.userMetadata(key, value);
    auto& main = builder.function("main");
    main.input("chunk", {"fp32", {1, C, melBands}});
    main.input("chunk_lengths", {"int32", {1}});
    main.input("spkcache", {"fp32", {1, K, D}});
    main.input("spkcache_lengths", {"int32", {1}});
    main.input("fifo", {"fp32", {1, F, D}});
    main.input("fifo_lengths", {"int32", {1}});

    // Embeddings: the mean log-mel of each voice band over the output frame's 8 mel frames.
    main.op("reshape", {{"x", var("chunk")}, {"shape", i32s({1, O, config.subsamplingFactor, melBands})}},
            {"fp32", {1, O, config.subsamplingFactor, melBands}}, "framed");
    main.op("reduce_mean", {{"x", var("framed")}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}},
            {"fp32", {1, O, melBands}}, "frame_mel");
    std::vector<double> embedWeight(static_cast<std::size_t>(D * melBands), 0.0), embedBias(static_cast<std::size_t>(D), 0.0);
    for (int v = 0; v < sortformerVoices; ++v) {
        embedWeight[static_cast<std::size_t>(v * melBands + sortformerVoiceBand(v))] = 1.0;
        embedBias[static_cast<std::size_t>(v)] = -silentLogMel;
    }
    main.weight("embed_weight", {"fp32", {D, melBands}}, embedWeight);
    main.weight("embed_bias", {"fp32", {D}}, embedBias);
    const std::string embsName = "chunk_pre_encoder_embs" + options.outputSuffix;
    const std::string embs = options.float16Embeddings ? "embs" : embsName;
    main.op("linear", {{"x", var("frame_mel")}, {"weight", var("embed_weight")}, {"bias", var("embed_bias")}},
            {"fp32", {1, O, D}}, embs);
    if (options.float16Embeddings)
        main.op("cast", {{"x", var("embs")}, {"dtype", str("fp16")}}, {"fp16", {1, O, D}}, "chunk_pre_encoder_embs_out");

    // Probabilities of the cache, FIFO and chunk rows, then packed by the valid lengths.
    std::vector<double> readoutWeight(static_cast<std::size_t>(sortformerVoices * D), 0.0);
    for (int v = 0; v < sortformerVoices; ++v) readoutWeight[static_cast<std::size_t>(v * D + v)] = 1.0;
    main.weight("readout_weight", {"fp32", {sortformerVoices, D}}, readoutWeight);
    main.weight("readout_bias", {"fp32", {sortformerVoices}}, std::vector<double>(sortformerVoices, -8.0));
    addReadout(main, "spkcache", K, "cache_preds");
    addReadout(main, "fifo", F, "fifo_preds");
    addReadout(main, embs, O, "chunk_preds");
    main.op("concat", {{"values", list({"cache_preds", "fifo_preds", "chunk_preds"})}, {"axis", i32(1)},
                       {"interleave", boolean(false)}},
            {"fp32", {1, N, sortformerVoices}}, "all_preds");
    addPackedRows(main, "all_preds", K, F, N, sortformerVoices, "speaker_preds" + options.outputSuffix);

    // Pre-encoder frames: the chunk's valid mel frames in eighths, rounded up.
    main.op("add", {{"x", var("chunk_lengths")}, {"y", i32(config.subsamplingFactor - 1)}}, {"int32", {1}},
            "lengths_up");
    main.op("floor_div", {{"x", var("lengths_up")}, {"y", i32(config.subsamplingFactor)}}, {"int32", {1}},
            "chunk_pre_encoder_lengths" + options.outputSuffix);

    main.output("speaker_preds" + options.outputSuffix);
    main.output("chunk_pre_encoder_embs" + (options.float16Embeddings ? std::string("_out") : options.outputSuffix));
    main.output("chunk_pre_encoder_lengths" + options.outputSuffix);
    return asPackage ? builder.writePackage(folder) : builder.write(folder);
}

std::filesystem::path writeOfflineSortformerVoiceModel(const std::filesystem::path& folder,
                                                       const OfflineSortformerVoiceModelOptions& options) {
    constexpr std::int64_t T = 3072, O = 384, sub = 8;
    ModelBuilder builder(options.name);
    auto& main = builder.function("main");
    main.input("mel", {"fp32", {1, melBands, T}});
    main.input("mel_length", {"int32", {1}});
    std::string mel = "mel";
    if (options.maskByLength) {
        std::vector<double> frames(static_cast<std::size_t>(T));
        for (std::int64_t t = 0; t < T; ++t) frames[static_cast<std::size_t>(t)] = static_cast<double>(t);
        main.constant("frames", {"int32", {T}}, frames);
        main.op("less", {{"x", var("frames")}, {"y", var("mel_length")}}, {"bool", {T}}, "in_length");
        main.op("cast", {{"x", var("in_length")}, {"dtype", str("fp32")}}, {"fp32", {T}}, "valid");
        // valid x mel + (1 - valid) x the log floor.
        main.op("mul", {{"x", var("mel")}, {"y", var("valid")}}, {"fp32", {1, melBands, T}}, "kept");
        main.op("sub", {{"x", var("valid")}, {"y", f32(1.0)}}, {"fp32", {T}}, "invalid");
        main.op("mul", {{"x", var("invalid")}, {"y", f32(-silentLogMel)}}, {"fp32", {T}}, "floor");
        mel = main.op("add", {{"x", var("kept")}, {"y", var("floor")}}, {"fp32", {1, melBands, T}}, "masked");
    }
    main.op("reshape", {{"x", var(mel)}, {"shape", i32s({1, melBands, O, sub})}}, {"fp32", {1, melBands, O, sub}},
            "framed");
    main.op("reduce_mean", {{"x", var("framed")}, {"axes", i32s({3})}, {"keep_dims", boolean(false)}},
            {"fp32", {1, melBands, O}}, "band_means");
    main.op("transpose", {{"x", var("band_means")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, O, melBands}},
            "frame_mel");
    std::vector<double> weight(static_cast<std::size_t>(sortformerVoices * melBands), 0.0);
    for (int v = 0; v < sortformerVoices; ++v) weight[static_cast<std::size_t>(v * melBands + sortformerVoiceBand(v))] = 1.0;
    main.weight("band_weight", {"fp32", {sortformerVoices, melBands}}, weight);
    main.weight("band_bias", {"fp32", {sortformerVoices}}, std::vector<double>(sortformerVoices, -silentLogMel - 8.0));
    main.op("linear", {{"x", var("frame_mel")}, {"weight", var("band_weight")}, {"bias", var("band_bias")}},
            {"fp32", {1, O, sortformerVoices}}, "logits");
    const std::string probabilities = options.swapShortWindows ? "window_preds" : options.outputName;
    main.op("sigmoid", {{"x", var("logits")}}, {"fp32", {1, O, sortformerVoices}}, probabilities);
    if (options.swapShortWindows) {
        // preds x (1 - short) + preds with columns 0 and 1 swapped x short.
        main.op("less", {{"x", var("mel_length")}, {"y", i32(T)}}, {"bool", {1}}, "is_short");
        main.op("cast", {{"x", var("is_short")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "short");
        main.op("sub", {{"x", f32(1.0)}, {"y", var("short")}}, {"fp32", {1}}, "full");
        main.op("gather", {{"x", var(probabilities)}, {"indices", i32s({1, 0, 2, 3})}, {"axis", i32(2)}},
                {"fp32", {1, O, sortformerVoices}}, "swapped");
        main.op("mul", {{"x", var(probabilities)}, {"y", var("full")}}, {"fp32", {1, O, sortformerVoices}}, "kept_preds");
        main.op("mul", {{"x", var("swapped")}, {"y", var("short")}}, {"fp32", {1, O, sortformerVoices}}, "swapped_preds");
        main.op("add", {{"x", var("kept_preds")}, {"y", var("swapped_preds")}}, {"fp32", {1, O, sortformerVoices}},
                options.outputName);
    }
    main.output(options.outputName);
    return options.asPackage ? builder.writePackage(folder) : builder.write(folder);
}

std::vector<float> sortformerVoiceScript(double totalSeconds, const std::vector<SortformerTurn>& turns) {
    std::vector<float> samples(static_cast<std::size_t>(std::lround(totalSeconds * 16000)), 0.0f);
    for (const auto& turn : turns) {
        const auto first = static_cast<std::size_t>(std::lround(turn.start * 16000));
        const auto end = std::min(samples.size(), static_cast<std::size_t>(std::lround(turn.end * 16000)));
        const double step = 2 * std::numbers::pi * sortformerVoiceFrequency(turn.voice) / 16000;
        // 10 ms raised-cosine ramps: an abrupt edge would splash into every band.
        constexpr double ramp = 160;
        for (std::size_t i = first; i < end; ++i) {
            const double edge = std::min(static_cast<double>(i - first), static_cast<double>(end - 1 - i));
            const double gain = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp);
            samples[i] += static_cast<float>(0.5 * gain * std::cos(step * static_cast<double>(i)));
        }
    }
    return samples;
}

}  // namespace kestrune::diarizer::testing
