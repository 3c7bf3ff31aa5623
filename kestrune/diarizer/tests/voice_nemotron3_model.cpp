#include "kestrune/diarizer/tests/voice_nemotron3_model.hpp"

#include <cmath>
#include <cstring>

#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

using namespace test_support::ml;

namespace {

constexpr std::int64_t bands = 128;

std::string bytesOf(const std::vector<float>& values) {
    std::string bytes(values.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// `rows` [1, count, 512] to probabilities [1, count, 8].
void addEightSpeakerReadout(FunctionBuilder& main, const std::string& rows, std::int64_t count, const std::string& output) {
    main.op("linear", {{"x", var(rows)}, {"weight", var("readout_weight")}, {"bias", var("readout_bias")}},
            {"fp32", {1, count, 8}}, output + "_logits");
    main.op("sigmoid", {{"x", var(output + "_logits")}}, {"fp32", {1, count, 8}}, output);
}

// "speaker_preds" from `preds` [1, P, 8] (one row longer when refusing backings) and the 10 ms copies.
void addPredictionOutputs(FunctionBuilder& main, const std::string& preds, std::int64_t P, bool refuseBackings) {
    main.op("reshape", {{"x", var(preds)}, {"shape", i32s({1, P, 1, 8})}}, {"fp32", {1, P, 1, 8}}, "pred_rows");
    main.op("tile", {{"x", var("pred_rows")}, {"reps", i32s({1, 1, 8, 1})}}, {"fp32", {1, P, 8, 8}}, "copies");
    main.op("reshape", {{"x", var("copies")}, {"shape", i32s({1, P * 8, 8})}}, {"fp32", {1, P * 8, 8}}, "speaker_preds_10ms");
    if (refuseBackings) {
        main.constant("extra_row", {"fp32", {1, 1, 8}}, std::vector<double>(8, 0.0));
        main.op("concat", {{"values", list({preds, "extra_row"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
                {"fp32", {1, P + 1, 8}}, "speaker_preds");
    } else {
        main.op("identity", {{"x", var(preds)}}, {"fp32", {1, P, 8}}, "speaker_preds");
    }
    main.output("speaker_preds");
    main.output("speaker_preds_10ms");
}

}  // namespace

std::vector<float> nemotron3VoiceSilence() {
    std::vector<float> silence(512, 0.0f);
    for (int v = 0; v < sortformerVoices; ++v) silence[static_cast<std::size_t>(v)] = static_cast<float>(silentLogMel);
    return silence;
}

void writeNemotron3VoiceModel(const std::filesystem::path& folder, const Nemotron3Config& config,
                              const Nemotron3VoiceModelOptions& options) {
    const std::int64_t C = config.chunkMelFrames(), E = config.chunkEncFrames(), D = config.preEncoderDims;
    const std::int64_t K = config.spkcacheLen, F = config.fifoLen, P = config.packedFrames();
    const std::string name = std::filesystem::path(config.modelFileName).stem().string();
    ModelBuilder builder(name);
    auto& main = builder.function("main");
    std::vector<double> readoutWeight(static_cast<std::size_t>(8 * D), 0.0), readoutBias(8, -20.0);
    for (int v = 0; v < sortformerVoices; ++v) {
        readoutWeight[static_cast<std::size_t>(v * D + v)] = 1.0;
        readoutBias[static_cast<std::size_t>(v)] = -silentLogMel - 8.0;
    }
    main.weight("readout_weight", {"fp32", {8, D}}, readoutWeight);
    main.weight("readout_bias", {"fp32", {8}}, readoutBias);

    if (config.splitGraph) {
        main.input("packed", {"fp32", {1, P, D}});
        main.input("attn_bias", {"fp32", {1, 1, 1, P}});
        main.input("output_mask", {"fp32", {1, P, 1}});
        addEightSpeakerReadout(main, "packed", P, "all_preds");
        main.op("mul", {{"x", var("all_preds")}, {"y", var("output_mask")}}, {"fp32", {1, P, 8}}, "masked_preds");
        addPredictionOutputs(main, "masked_preds", P, options.refuseBackings);
    } else {
        main.input("chunk", {"fp32", {1, C, bands}});
        main.input("chunk_lengths", {"int32", {1}});
        main.input("spkcache", {"fp32", {1, K, D}});
        main.input("spkcache_lengths", {"int32", {1}});
        main.input("fifo", {"fp32", {1, F, D}});
        main.input("fifo_lengths", {"int32", {1}});
        // Mel frames past the valid length read as the log floor.
        std::vector<double> frames(static_cast<std::size_t>(C));
        for (std::int64_t t = 0; t < C; ++t) frames[static_cast<std::size_t>(t)] = static_cast<double>(t);
        main.constant("frames", {"int32", {C}}, frames);
        main.op("less", {{"x", var("frames")}, {"y", var("chunk_lengths")}}, {"bool", {C}}, "in_length");
        main.op("cast", {{"x", var("in_length")}, {"dtype", str("fp32")}}, {"fp32", {C}}, "valid");
        main.op("reshape", {{"x", var("valid")}, {"shape", i32s({C, 1})}}, {"fp32", {C, 1}}, "valid_rows");
        main.op("mul", {{"x", var("chunk")}, {"y", var("valid_rows")}}, {"fp32", {1, C, bands}}, "kept");
        main.op("sub", {{"x", var("valid_rows")}, {"y", f32(1.0)}}, {"fp32", {C, 1}}, "invalid");
        main.op("mul", {{"x", var("invalid")}, {"y", f32(-silentLogMel)}}, {"fp32", {C, 1}}, "floor");
        main.op("add", {{"x", var("kept")}, {"y", var("floor")}}, {"fp32", {1, C, bands}}, "mel");
        main.op("reshape", {{"x", var("mel")}, {"shape", i32s({1, E, 8, bands})}}, {"fp32", {1, E, 8, bands}}, "framed");
        main.op("reduce_mean", {{"x", var("framed")}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}},
                {"fp32", {1, E, bands}}, "frame_mel");
        std::vector<double> embedWeight(static_cast<std::size_t>(D * bands), 0.0);
        for (int v = 0; v < sortformerVoices; ++v) embedWeight[static_cast<std::size_t>(v * bands + sortformerVoiceBand(v))] = 1.0;
        main.weight("embed_weight", {"fp32", {D, bands}}, embedWeight);
        main.op("linear", {{"x", var("frame_mel")}, {"weight", var("embed_weight")}}, {"fp32", {1, E, D}},
                "chunk_pre_encode_embs");
        addEightSpeakerReadout(main, "spkcache", K, "cache_preds");
        addEightSpeakerReadout(main, "fifo", F, "fifo_preds");
        addEightSpeakerReadout(main, "chunk_pre_encode_embs", E, "chunk_preds");
        main.op("concat", {{"values", list({"cache_preds", "fifo_preds", "chunk_preds"})}, {"axis", i32(1)},
                           {"interleave", boolean(false)}},
                {"fp32", {1, P, 8}}, "stacked_preds");
        addPackedRows(main, "stacked_preds", K, F, P, 8, "packed_preds");
        addPredictionOutputs(main, "packed_preds", P, options.refuseBackings);
        main.output("chunk_pre_encode_embs");
    }
    options.asPackage ? builder.writePackage(folder) : builder.write(folder);
    if (!options.withWeights) return;
    platform::writeFileAtomically(folder / std::string(ModelNames::Nemotron3::silenceEmbeddingFile),
                                  bytesOf(nemotron3VoiceSilence()));
    if (config.splitGraph) {
        // Row frame x 128 + band: each voice band's mean over the 8 stacked frames.
        std::vector<float> projection(1024 * 512, 0.0f);
        for (int v = 0; v < sortformerVoices; ++v)
            for (int frame = 0; frame < 8; ++frame)
                projection[static_cast<std::size_t>((frame * bands + sortformerVoiceBand(v)) * 512 + v)] = 1.0f / 8;
        platform::writeFileAtomically(folder / std::string(ModelNames::Nemotron3::preEncodeProjectionFile),
                                      bytesOf(projection));
    }
}

}  // namespace kestrune::diarizer::testing
