#include "kestrune/diarizer/tests/voice_lseend_model.hpp"

#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

using namespace test_support::ml;

LSEENDMetadata lseendVoiceMetadata() {
    LSEENDMetadata m;
    m.chunkSize = 10;
    m.frameDurationSeconds = 0.1f;
    m.maxSpeakers = 4;
    m.sampleRate = 16000;
    m.maxNspks = 6;
    m.hopLength = 160;
    m.winLength = 400;
    m.nMels = 128;
    m.contextSize = 9;
    m.subsampling = 10;
    m.convDelay = 2;
    m.nUnits = 4;
    m.nHeads = 1;
    m.encNLayers = 1;
    m.decNLayers = 1;
    m.convKernelSize = 2;
    return m;
}

std::filesystem::path writeLSEENDVoiceModel(const std::filesystem::path& folder, const std::string& name,
                                            const std::optional<std::string>& config) {
    const auto m = lseendVoiceMetadata();
    const std::int64_t C = m.chunkSize, sub = m.subsampling, bands = m.nMels, speakers = m.maxSpeakers;
    ModelBuilder builder(name);
    if (config) builder.userMetadata("config", *config);
    auto& main = builder.function("main");
    main.input("features", {"fp32", {1, m.melFrames(), bands}});
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>> states{
        {"enc_kv", {m.encNLayers, 1, m.nHeads, m.headDim(), m.headDim()}},
        {"enc_scale", {m.encNLayers, 1}},
        {"enc_conv_cache", {m.encNLayers, 1, m.convKernelSize, m.nUnits}},
        {"cnn_window", {1, m.nUnits, 2 * m.convDelay}},
        {"dec_kv", {m.decNLayers, m.maxNspks, m.nHeads, m.headDim(), m.headDim()}},
        {"dec_scale", {m.decNLayers, 1}},
    };
    for (const auto& [state, shape] : states) main.input(state, {"fp32", shape});
    main.input("valid_mask", {"fp32", {C}});

    // The core mel frames of each output frame, averaged, read out per voice band.
    main.op("slice_by_size", {{"x", var("features")}, {"begin", i32s({0, m.contextSize, 0})}, {"size", i32s({1, C * sub, bands})}},
            {"fp32", {1, C * sub, bands}}, "core");
    main.op("reshape", {{"x", var("core")}, {"shape", i32s({1, C, sub, bands})}}, {"fp32", {1, C, sub, bands}}, "framed");
    main.op("reduce_mean", {{"x", var("framed")}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}},
            {"fp32", {1, C, bands}}, "frame_mel");
    std::vector<double> weight(static_cast<std::size_t>(speakers * bands), 0.0);
    for (int v = 0; v < speakers; ++v) weight[static_cast<std::size_t>(v * bands + sortformerVoiceBand(v))] = 1.0;
    main.weight("band_weight", {"fp32", {speakers, bands}}, weight);
    main.op("linear", {{"x", var("frame_mel")}, {"weight", var("band_weight")}}, {"fp32", {1, C, speakers}}, "voices");
    // A voice speaks when its band stands above every other voice's: a tone leaks into the
    // other bands far above the log floor, and the running mean moves with every turn.
    // Each voice's lead over every other voice, and its own value (silence after speech leaves
    // every band below its mean, the farthest one least).
    std::vector<double> pairs;
    for (int v = 0; v < speakers; ++v)
        for (int u = 0; u < speakers; ++u) {
            std::vector<double> row(static_cast<std::size_t>(speakers), 0.0);
            row[static_cast<std::size_t>(v)] = 1.0;
            if (u != v) row[static_cast<std::size_t>(u)] = -1.0;
            pairs.insert(pairs.end(), row.begin(), row.end());
        }
    const std::int64_t others = speakers;
    main.weight("pair_weight", {"fp32", {speakers * others, speakers}}, pairs);
    main.op("linear", {{"x", var("voices")}, {"weight", var("pair_weight")}}, {"fp32", {1, C, speakers * others}},
            "differences");
    main.op("reshape", {{"x", var("differences")}, {"shape", i32s({1, C, speakers, others})}},
            {"fp32", {1, C, speakers, others}}, "paired");
    main.op("reduce_min", {{"x", var("paired")}, {"axes", i32s({3})}, {"keep_dims", boolean(false)}},
            {"fp32", {1, C, speakers}}, "lead");
    main.op("sub", {{"x", var("lead")}, {"y", f32(1.0)}}, {"fp32", {1, C, speakers}}, "margin");
    main.op("mul", {{"x", var("margin")}, {"y", f32(4.0)}}, {"fp32", {1, C, speakers}}, "logits");
    main.op("sigmoid", {{"x", var("logits")}}, {"fp32", {1, C, speakers}}, "current");
    // The output lags the input by the convolution delay: the last two frames wait in the first
    // two columns of "cnn_window" for the next call.
    const std::int64_t delay = m.convDelay;
    main.op("slice_by_size", {{"x", var("cnn_window")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, speakers, delay})}},
            {"fp32", {1, speakers, delay}}, "held_columns");
    main.op("transpose", {{"x", var("held_columns")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, delay, speakers}}, "held");
    main.op("concat", {{"values", list({"held", "current"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
            {"fp32", {1, C + delay, speakers}}, "delayed");
    main.op("slice_by_size", {{"x", var("delayed")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, C, speakers})}},
            {"fp32", {1, C, speakers}}, "probs");
    main.op("slice_by_size", {{"x", var("delayed")}, {"begin", i32s({0, C, 0})}, {"size", i32s({1, delay, speakers})}},
            {"fp32", {1, delay, speakers}}, "tail");
    main.op("transpose", {{"x", var("tail")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, speakers, delay}}, "tail_columns");
    main.constant("spare_columns", {"fp32", {1, speakers, delay}}, std::vector<double>(static_cast<std::size_t>(speakers * delay), 0.0));
    main.op("concat", {{"values", list({"tail_columns", "spare_columns"})}, {"axis", i32(2)}, {"interleave", boolean(false)}},
            {"fp32", {1, speakers, 2 * delay}}, "cnn_window_new");
    main.output("probs");
    for (const auto& [state, shape] : states) {
        if (state != "cnn_window") main.op("add", {{"x", var(state)}, {"y", f32(1.0)}}, {"fp32", shape}, state + "_new");
        main.output(state + "_new");
    }
    return builder.write(folder);
}

}  // namespace kestrune::diarizer::testing
