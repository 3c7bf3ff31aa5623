#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/ml/model_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace quorvane::transcription {
namespace {

using namespace test_support::ml;
using Range = SileroVAD::SpeechRange;

// The voice-activity contract with arithmetic a test can follow:
// vad_output = mean(audio_in) + 0.1 * mean(hidden_state) + 0.01 * mean(cell_state),
// new_hidden_state = hidden_state + 1, new_cell_state = cell_state + 2.
void writeProbeModel(const std::filesystem::path& folder, const char* probabilityName = "vad_output") {
    ModelBuilder builder("SileroVAD");
    auto& f = builder.function("main");
    f.input("audio_in", {"fp32", {1, SileroVAD::inputLength}});
    f.input("hidden_state", {"fp32", {1, SileroVAD::stateWidth}});
    f.input("cell_state", {"fp32", {1, SileroVAD::stateWidth}});
    const std::vector<std::pair<std::string, Arg>> meanOver1 = {{"axes", i32s({1})}, {"keep_dims", boolean(true)}};
    auto mean = [&](const char* x, const char* name) {
        auto args = meanOver1;
        args.emplace_back("x", var(x));
        return f.op("reduce_mean", args, {"fp32", {1, 1}}, name);
    };
    const auto audioMean = mean("audio_in", "audio_mean");
    const auto hiddenMean = mean("hidden_state", "hidden_mean");
    const auto cellMean = mean("cell_state", "cell_mean");
    const auto hiddenPart = f.op("mul", {{"x", var(hiddenMean)}, {"y", f32(0.1)}}, {"fp32", {1, 1}}, "hidden_part");
    const auto cellPart = f.op("mul", {{"x", var(cellMean)}, {"y", f32(0.01)}}, {"fp32", {1, 1}}, "cell_part");
    const auto sum = f.op("add", {{"x", var(audioMean)}, {"y", var(hiddenPart)}}, {"fp32", {1, 1}}, "partial");
    f.op("add", {{"x", var(sum)}, {"y", var(cellPart)}}, {"fp32", {1, 1}}, probabilityName);
    f.op("add", {{"x", var("hidden_state")}, {"y", f32(1)}}, {"fp32", {1, SileroVAD::stateWidth}}, "new_hidden_state");
    f.op("add", {{"x", var("cell_state")}, {"y", f32(2)}}, {"fp32", {1, SileroVAD::stateWidth}}, "new_cell_state");
    f.output(probabilityName).output("new_hidden_state").output("new_cell_state");
    builder.write(folder);
}

class SileroVADModel : public testing::Test {
protected:
    platform::TemporaryFolder resources{"quorvane-vad-"};
};

TEST_F(SileroVADModel, MissingModelIsTheUsersError) {
    try {
        SileroVAD vad{ApplicationResources(resources.path())};
        FAIL() << "loaded a model that is not there";
    } catch (const TranscriptionError& error) {
        EXPECT_STREQ(error.what(), "The voice activity model is missing from the app.");
    }
}

TEST_F(SileroVADModel, CarriesContextAndStatesAndPadsWithTheLastSample) {
    writeProbeModel(resources.path());
    const SileroVAD vad{ApplicationResources(resources.path())};

    // Chunk 0 ends in 64 ones, chunk 1 is silent, chunk 2 is the single sample 0.5.
    std::vector<float> samples(2 * SileroVAD::chunkLength + 1, 0.0f);
    std::fill(samples.begin() + SileroVAD::chunkLength - 64, samples.begin() + SileroVAD::chunkLength, 1.0f);
    samples.back() = 0.5f;

    const double input = SileroVAD::inputLength;
    const std::vector<double> expected = {
        64 / input,                     // zero context, zero states
        64 / input + 0.1 * 1 + 0.01 * 2,  // the ones come back as context; states fed back once
        0.5 * 4096 / input + 0.1 * 2 + 0.01 * 4,  // one real sample, 4,095 copies of it
    };
    for (int call = 0; call < 2; ++call) {  // the second call starts afresh
        const auto probabilities = vad.probabilities(samples);
        ASSERT_EQ(probabilities.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(probabilities[i], expected[i], 1e-5) << "chunk " << i << ", call " << call;
        }
    }
}

// Shaped like the shipped model: the chunk's mean level drives one LSTM step
// whose states are the model's states; the probability is sigmoid(mean(h)).
// Every unit sees the same numbers, so one scalar LSTM is its reference.
void writeRecurrentModel(const std::filesystem::path& folder) {
    constexpr std::int64_t H = SileroVAD::stateWidth;
    ModelBuilder builder("SileroVAD");
    auto& f = builder.function("main");
    f.input("audio_in", {"fp32", {1, SileroVAD::inputLength}});
    f.input("hidden_state", {"fp32", {1, H}});
    f.input("cell_state", {"fp32", {1, H}});
    f.op("reduce_mean", {{"x", var("audio_in")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "level");
    f.op("reshape", {{"x", var("level")}, {"shape", i32s({1, 1, 1})}}, {"fp32", {1, 1, 1}}, "step");
    const auto wih = f.weight("wih", {"fp32", {4 * H, 1}}, std::vector<double>(4 * H, 1.0));
    const auto whh = f.weight("whh", {"fp32", {4 * H, H}}, std::vector<double>(4 * H * H, 0.01));
    f.ops("lstm",
          {{"x", var("step")}, {"initial_h", var("hidden_state")}, {"initial_c", var("cell_state")},
           {"weight_ih", var(wih)}, {"weight_hh", var(whh)}, {"direction", str("forward")},
           {"output_sequence", boolean(false)}, {"recurrent_activation", str("sigmoid")},
           {"cell_activation", str("tanh")}, {"activation", str("tanh")}},
          {{"last", {"fp32", {1, 1, H}}}, {"new_hidden_state", {"fp32", {1, H}}}, {"new_cell_state", {"fp32", {1, H}}}});
    f.op("reduce_mean", {{"x", var("new_hidden_state")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}},
         {"fp32", {1, 1}}, "mean_h");
    f.op("sigmoid", {{"x", var("mean_h")}}, {"fp32", {1, 1}}, "vad_output");
    f.output("vad_output").output("new_hidden_state").output("new_cell_state");
    builder.write(folder);
}

TEST_F(SileroVADModel, RecurrentStatesFlowFromChunkToChunk) {
    writeRecurrentModel(resources.path());
    const SileroVAD vad{ApplicationResources(resources.path())};
    const std::vector<float> samples(2 * SileroVAD::chunkLength, 0.5f);

    const auto sigmoid = [](double x) { return 1 / (1 + std::exp(-x)); };
    double h = 0, c = 0;
    std::vector<double> expected;
    for (const double level : {0.5 * 4096 / 4160, 0.5}) {  // the first context is silence
        const double gate = level + 0.01 * SileroVAD::stateWidth * h;
        c = sigmoid(gate) * c + sigmoid(gate) * std::tanh(gate);
        h = sigmoid(gate) * std::tanh(c);
        expected.push_back(sigmoid(h));
    }
    const auto first = vad.probabilities(samples);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(first[0], expected[0], 1e-5);
    EXPECT_NEAR(first[1], expected[1], 1e-5);
    EXPECT_EQ(vad.probabilities(samples), first) << "each call starts from zero states";
}

// A model whose weights went bad names itself and the output, instead of calling every chunk
// speech or silence.
TEST_F(SileroVADModel, RefusesAProbabilityOrStateThatIsNotANumber) {
    for (const auto& [output, factor] : std::vector<std::pair<std::string, double>>{
             {"vad_output", std::nan("")}, {"new_hidden_state", HUGE_VAL}, {"new_cell_state", -HUGE_VAL}}) {
        const platform::TemporaryFolder broken{"quorvane-vad-"};
        writeProbeModel(broken.path());
        scaleOutput(broken.path() / "SileroVAD.mlmodelc", output, factor);
        const SileroVAD vad{ApplicationResources(broken.path())};
        try {
            vad.probabilities(std::vector<float>(2 * SileroVAD::chunkLength, 0.1f));
            ADD_FAILURE() << output << " was read";
        } catch (const platform::ml::ModelError& error) {
            EXPECT_EQ(std::string(error.what()), "Prediction failed for model 'SileroVAD': non-finite values in '" + output + "'");
        }
    }
}

TEST_F(SileroVADModel, ChunkCountRoundsUp) {
    writeProbeModel(resources.path());
    const SileroVAD vad{ApplicationResources(resources.path())};
    for (const std::size_t n : {1u, 4096u, 4097u, 8192u}) {
        EXPECT_EQ(vad.probabilities(std::vector<float>(n, 0.1f)).size(), (n + 4095) / 4096) << n << " samples";
    }
}

TEST_F(SileroVADModel, EmptyTrackDoesNotRunTheModel) {
    writeProbeModel(resources.path(), "probability");  // would fail if it ran
    const SileroVAD vad{ApplicationResources(resources.path())};
    EXPECT_TRUE(vad.probabilities({}).empty());
}

TEST_F(SileroVADModel, OutputOfAnotherNameIsAnUnexpectedOutput) {
    writeProbeModel(resources.path(), "probability");
    const SileroVAD vad{ApplicationResources(resources.path())};
    try {
        vad.probabilities(std::vector<float>(100, 0.0f));
        FAIL() << "no error";
    } catch (const TranscriptionError& error) {
        EXPECT_STREQ(error.what(), "The voice activity model returned an unexpected output.");
    }
}

TEST_F(SileroVADModel, CancelledBeforeTheFirstChunk) {
    writeProbeModel(resources.path());
    const SileroVAD vad{ApplicationResources(resources.path())};
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(vad.probabilities(std::vector<float>(5000, 0.0f), stop.get_token()), CancellationError);
}

// The options the Whisper engine uses, with a threshold of 0.5 (lower threshold 0.35).
SileroVAD::Options whisperOptions(float threshold = 0.5f) {
    SileroVAD::Options options;
    options.threshold = threshold;
    return options;
}

struct RangesCase {
    const char* name;
    std::vector<float> probabilities;
    std::vector<Range> ranges;
    float threshold = 0.5f;
    SileroVAD::Options options = whisperOptions(threshold);
};

std::int64_t chunks(std::int64_t n) { return n * SileroVAD::chunkLength; }

TEST(SpeechRanges, Hysteresis) {
    constexpr std::int64_t pad = 4800;
    const RangesCase cases[] = {
        {"speech, four quiet chunks, speech: joined", {0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.9f, 0.9f}, {{0, 32768}}},
        {"single speech chunk is too short", {0.1f, 0.1f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {}},
        {"two speech chunks are enough",
         {0.1f, 0.1f, 0.1f, 0.9f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         {{chunks(3) - pad, chunks(5) + pad}}},
        {"0.4 lies above the lower threshold and never starts the silence",
         {0.9f, 0.9f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.2f, 0.2f, 0.2f, 0.2f},
         {{0, chunks(8) + pad}}},
        {"three quiet chunks do not end a range", {0.9f, 0.9f, 0.2f, 0.2f, 0.2f}, {{0, chunks(5)}}},
        {"a fourth ends it at the first quiet chunk", {0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f}, {{0, chunks(2) + pad}}},
        {"a middling chunk keeps the pending end",
         {0.9f, 0.9f, 0.2f, 0.4f, 0.4f, 0.2f, 0.2f},
         {{0, chunks(2) + pad}}},
        {"speech again clears the pending end",
         {0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f},
         {{0, chunks(6) + pad}}},
        {"far apart ranges stay apart",
         {0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.9f, 0.9f},
         {{0, chunks(2) + pad}, {chunks(12) - pad, chunks(14)}}},
        {"quiet start is not speech", {0.2f, 0.2f}, {}},
        {"no probabilities", {}, {}},
        {"threshold 0.1: 0.02 is no silence", {0.9f, 0.9f, 0.02f, 0.02f, 0.02f, 0.02f}, {{0, chunks(6)}}, 0.1f},
        {"threshold 0.1: 0.005 is", {0.9f, 0.9f, 0.005f, 0.005f, 0.005f, 0.005f}, {{0, chunks(2) + pad}}, 0.1f},
        {"threshold 0.16: 0.0101 is no silence", {0.9f, 0.9f, 0.0101f, 0.0101f, 0.0101f, 0.0101f}, {{0, chunks(6)}},
         0.16f},
        {"threshold 0.16: 0.0099 is", {0.9f, 0.9f, 0.0099f, 0.0099f, 0.0099f, 0.0099f}, {{0, chunks(2) + pad}},
         0.16f},
    };
    for (const auto& c : cases) {
        const auto total = static_cast<std::int64_t>(c.probabilities.size()) * SileroVAD::chunkLength;
        EXPECT_EQ(SileroVAD::speechRanges(c.probabilities, total, c.options), c.ranges) << c.name;
    }
}

TEST(SpeechRanges, LastRangeEndsAtTheTracksLastSample) {
    // 3 chunks, the last one short: 2 * 4096 + 1000 samples; padding stops at both ends.
    EXPECT_EQ(SileroVAD::speechRanges(std::vector<float>{0.2f, 0.9f, 0.9f}, 9192, whisperOptions()),
              (std::vector<Range>{{0, 9192}}));
}

TEST(SpeechRanges, DurationsCountWholeSamples) {
    SileroVAD::Options options = whisperOptions();
    options.minSpeech = 0.51205625;  // 8192.9 samples: 8192, so two chunks (8192) pass
    options.padding = 0.00006;    // 0.96 samples: none
    options.mergeGap = 0;
    EXPECT_EQ(SileroVAD::speechRanges(std::vector<float>{0.9f, 0.9f}, 8192, options), (std::vector<Range>{{0, 8192}}));
    options.minSpeech = 0.5121;  // 8193.6 samples: 8193, so two chunks are too short
    EXPECT_TRUE(SileroVAD::speechRanges(std::vector<float>{0.9f, 0.9f}, 8192, options).empty());

    options.minSpeech = std::numeric_limits<double>::infinity();
    EXPECT_THROW(SileroVAD::speechRanges(std::vector<float>{0.9f}, 4096, options), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane::transcription
