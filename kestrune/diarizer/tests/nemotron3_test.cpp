// The Nemotron-3 diarizer's presets, models and weight cache, state update, front end and
// diarizer, on the voice-band Nemotron-3 test models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kestrune/diarizer/nemotron3/nemotron3_diarizer.hpp"
#include "kestrune/diarizer/tests/expected_error.hpp"
#include "kestrune/diarizer/tests/voice_nemotron3_model.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/ml/model_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

using namespace diarizer::testing;
using platform::ml::ComputeUnits;

template <class Action>
void expectNemotronError(Action&& action, Nemotron3Error::Kind kind, const std::string& description) {
    expectError<Nemotron3Error>(action, kind, description, &Nemotron3Error::errorDescription);
}

// The split-graph geometry of the fast preset.
Nemotron3Config fastSplit() {
    auto config = Nemotron3Config::fast;
    config.splitGraph = true;
    config.modelFileName = "Nemotron3Diarizer_fast_split.mlmodelc";
    return config;
}

TEST(Nemotron3Config, LooksUpPresetsByTheirExactNames) {
    for (const char* name : {"Offline", " fast", "ultraLow", "other-int8", "-int8", ""})
        EXPECT_EQ(Nemotron3Config::preset(name), std::nullopt) << '"' << name << '"';
    EXPECT_EQ(Nemotron3Config::preset("ultra")->modelFileName, Nemotron3Config::ultraLow.modelFileName);
    EXPECT_EQ(Nemotron3Config::preset("fast-int8")->modelFileName, "Nemotron3Diarizer_fast_int8.mlmodelc");
    EXPECT_EQ(Nemotron3Config::preset("c128-split-int8")->modelFileName, "Nemotron3Diarizer_c128_split_int8.mlmodelc");
    EXPECT_TRUE(Nemotron3Config::preset("c128-split")->splitGraph);
    EXPECT_EQ(Nemotron3Config::preset("c128-split")->hubSubdirectory(), "split");
    EXPECT_EQ(Nemotron3Config::fast.hubSubdirectory(), "monolithic/v2");
    EXPECT_EQ(Nemotron3Config::fast.packedFrames(), 317);
    EXPECT_EQ(Nemotron3Config::offline.packedFrames(), 684);
    EXPECT_EQ(Nemotron3Config::low.packedFrames(), 541);
    EXPECT_DOUBLE_EQ(Nemotron3Config::veryLow.latencySeconds(), 0.64);
    EXPECT_EQ(Nemotron3Error::invalidState("x").errorDescription(), "Invalid Nemotron 3 diarization state: x");

    const Nemotron3StreamingState state(Nemotron3Config::fast);
    EXPECT_EQ(state.spkcache.size(), 264u * 512);
    EXPECT_EQ(state.spkcachePreds.size(), 264u * 8);
    EXPECT_EQ(state.fifo.size(), 40u * 512);
    EXPECT_EQ(state.fifoPreds.size(), 40u * 8);
    EXPECT_FALSE(state.spkcacheCompressed);
}

class Nemotron3Files : public ::testing::Test {
protected:
    platform::TemporaryFolder scratch;
    kestrune::testing::CapturedLog captured;
};

TEST_F(Nemotron3Files, LoadsFoldersAndRefusesBrokenWeights) {
    const auto config = Nemotron3Config::fast;
    // Only the package: compiled on the fly.
    writeNemotron3VoiceModel(scratch.path(), config, {.asPackage = true});
    const auto models = Nemotron3Models::load(config, scratch.path(), ComputeUnits::cpuOnly);
    EXPECT_EQ(models.silenceEmbedding(), diarizer::testing::nemotron3VoiceSilence());
    EXPECT_FALSE(models.preEncodeProjection());

    const auto silence = scratch.path() / std::string(ModelNames::Nemotron3::silenceEmbeddingFile);
    platform::writeFileAtomically(silence, std::string(2052, '\0'));
    expectNemotronError([&] { Nemotron3Models::load(config, scratch.path(), ComputeUnits::cpuOnly); },
                        Nemotron3Error::Kind::modelLoadFailed,
                        "Failed to load Nemotron 3 diarization model: learnable_sil_emb.bin has 513 floats, expected 512");
    std::filesystem::remove(silence);
    expectNemotronError([&] { Nemotron3Models::load(config, scratch.path(), ComputeUnits::cpuOnly); },
                        Nemotron3Error::Kind::modelLoadFailed,
                        "Failed to load Nemotron 3 diarization model: Missing learnable_sil_emb.bin in " +
                            scratch.path().string());

    const auto split = fastSplit();
    const auto splitFolder = scratch.path() / "split";
    writeNemotron3VoiceModel(splitFolder, split);
    EXPECT_EQ(Nemotron3Models::load(split, splitFolder, ComputeUnits::cpuOnly).preEncodeProjection()->size(), 1024u * 512);
    platform::writeFileAtomically(splitFolder / std::string(ModelNames::Nemotron3::preEncodeProjectionFile),
                                  std::string(1024, '\0'));
    expectNemotronError([&] { Nemotron3Models::load(split, splitFolder, ComputeUnits::cpuOnly); },
                        Nemotron3Error::Kind::modelLoadFailed,
                        "Failed to load Nemotron 3 diarization model: Split-graph mode requires pre_encode_proj_t.bin "
                        "([1024,512] fp32) in " + splitFolder.string());
    expectNemotronError([&] { Nemotron3Models::load(Nemotron3Config::low, splitFolder, ComputeUnits::cpuOnly); },
                        Nemotron3Error::Kind::modelLoadFailed,
                        "Failed to load Nemotron 3 diarization model: Neither Nemotron3Diarizer_low.mlmodelc nor its "
                        ".mlpackage found at " + splitFolder.string());
}

TEST_F(Nemotron3Files, RenewsACacheOfAnotherRelease) {
    const auto marker = std::string(ModelNames::Nemotron3::weightsVersionFile);
    struct Case {
        std::optional<std::string> text;
        bool kept;
        std::string logged;
    };
    const Case cases[] = {
        {"ga-2026-09-23  \n\n", true, ""},
        {"ga-2026-01-01\n", false, "Cached Nemotron 3 models are from ga-2026-01-01; replacing with ga-2026-09-23."},
        {std::nullopt, false, "Cached Nemotron 3 models are from an earlier release; replacing with ga-2026-09-23."},
    };
    for (const auto& c : cases) {
        const auto folder = scratch.path() / "nemotron-3-diarization";
        std::filesystem::create_directories(folder);
        if (c.text) platform::writeFileAtomically(folder / marker, *c.text);
        const auto before = captured.log().messages().size();
        Nemotron3Models::discardStaleCache(folder);
        EXPECT_EQ(std::filesystem::exists(folder), c.kept) << c.logged;
        const auto messages = captured.log().messages();
        if (c.kept) {
            EXPECT_EQ(messages.size(), before);
        } else {
            EXPECT_EQ(messages.back(), c.logged);
        }
        std::filesystem::remove_all(folder);
    }
    Nemotron3Models::discardStaleCache(scratch.path() / "missing");  // nothing to do
}

class Nemotron3Passes : public Nemotron3Files {
protected:
    Nemotron3Models models(const Nemotron3Config& config, diarizer::testing::Nemotron3VoiceModelOptions options = {}) {
        const auto folder = scratch.path() / (config.modelFileName + (options.refuseBackings ? "-refusing" : ""));
        writeNemotron3VoiceModel(folder, config, options);
        return Nemotron3Models::load(config, folder, ComputeUnits::cpuOnly);
    }
    // A state whose cache rows hold `cache` voices and FIFO rows `fifo` voices.
    static Nemotron3StreamingState stateWith(const Nemotron3Config& config, const std::vector<int>& cache,
                                             const std::vector<int>& fifo) {
        Nemotron3StreamingState state(config);
        const auto fill = [](std::vector<float>& rows, const std::vector<int>& voices) {
            for (std::size_t r = 0; r < voices.size(); ++r) {
                for (int v = 0; v < 4; ++v) rows[r * 512 + static_cast<std::size_t>(v)] = -16.6f;
                rows[r * 512 + static_cast<std::size_t>(voices[r])] = 5.0f;
            }
        };
        fill(state.spkcache, cache);
        fill(state.fifo, fifo);
        state.spkcacheLength = static_cast<int>(cache.size());
        state.fifoLength = static_cast<int>(fifo.size());
        return state;
    }
    // The voice speaking in a row of 8 probabilities, -1 for none.
    static int speakerIn(const std::vector<float>& preds, std::size_t row) {
        int found = -1;
        for (int s = 0; s < 8; ++s)
            if (preds[row * 8 + static_cast<std::size_t>(s)] > 0.5f) found = found == -1 ? s : -2;
        return found;
    }
    // Log-mel frames of voice `v` for a whole chunk of the configuration.
    static std::vector<float> voiceChunk(const Nemotron3Config& config, int voice) {
        AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                                AudioMelSpectrogram::LogFloorMode::additive, false);
        auto frames = mel.computeFlatTransposed(sortformerVoiceScript(2, {{voice, 0, 2}}), 0.0f,
                                                AudioMelSpectrogram::PaddingMode::center)
                          .mel;
        frames.resize(static_cast<std::size_t>(config.chunkMelFrames()) * 128);
        return frames;
    }
};

TEST_F(Nemotron3Passes, PacksCacheFifoAndChunkRowsInBothModes) {
    for (const auto& config : {Nemotron3Config::fast, fastSplit()}) {
        const auto holder = models(config);
        const auto state = stateWith(config, {0, 0, 1, 1, 2}, {3, 3, 1});
        // 16 valid mel frames: two encoder frames of voice 2.
        const auto output = config.splitGraph ? holder.runSplit(voiceChunk(config, 2), 16, state)
                                              : holder.run(voiceChunk(config, 2), 16, state);
        EXPECT_EQ(output.chunkLength, 2);
        const std::vector<int> want{0, 0, 1, 1, 2, 3, 3, 1, 2, 2};
        for (std::size_t row = 0; row < want.size(); ++row)
            EXPECT_EQ(speakerIn(output.predictions, row), want[row]) << config.modelFileName << " row " << row;
        EXPECT_EQ(speakerIn(output.highResPredictions, 8 * 8 + 7), 2) << config.modelFileName;
        EXPECT_EQ(output.chunkEmbeddings.size(), 13u * 512);
        if (!config.splitGraph) continue;
        const auto packed = holder.packedInput();
        EXPECT_EQ(packed[4 * 512 + 2], 5.0f);   // the last cache row
        EXPECT_EQ(packed[7 * 512 + 1], 5.0f);   // the last FIFO row
        EXPECT_GT(packed[9 * 512 + 2], 0.0f);   // the chunk's second row
        EXPECT_EQ(packed[10 * 512 + 2], 0.0f);  // padding
        const auto bias = holder.attentionBias();
        EXPECT_EQ(bias[9], 0.0f);
        EXPECT_EQ(bias[10], -30000.0f);
        EXPECT_EQ(bias.back(), -30000.0f);
    }
    const auto mono = models(Nemotron3Config::fast);
    EXPECT_EQ(mono.run(voiceChunk(Nemotron3Config::fast, 0), 100, Nemotron3StreamingState(Nemotron3Config::fast)).chunkLength,
              13);
    expectNemotronError([&] { mono.runSplit(voiceChunk(Nemotron3Config::fast, 0), 100, Nemotron3StreamingState(Nemotron3Config::fast)); },
                        Nemotron3Error::Kind::invalidState,
                        "Invalid Nemotron 3 diarization state: runSplit called on a non-split configuration");
}

TEST_F(Nemotron3Passes, RetriesOnceWithoutRefusedBackings) {
    const auto config = Nemotron3Config::fast;
    const auto holder = models(config, {.refuseBackings = true});
    EXPECT_TRUE(holder.usesOutputBackings());
    const Nemotron3StreamingState state(config);
    for (int run = 0; run < 2; ++run) {
        const auto output = holder.run(voiceChunk(config, 1), 104, state);
        EXPECT_EQ(speakerIn(output.predictions, 0), 1);
    }
    EXPECT_FALSE(holder.usesOutputBackings());
    std::size_t warnings = 0;
    for (const auto& message : captured.log().messages())
        if (message.starts_with("Output backings rejected (") && message.ends_with("); retrying without them")) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// Outputs that are not numbers are the model's fault: the chunk fails at once, naming the model and
// the output, and the backings, which did nothing wrong, are kept.
TEST_F(Nemotron3Passes, AnOutputThatIsNotANumberKeepsTheBackings) {
    const auto config = Nemotron3Config::fast;
    const auto folder = scratch.path() / "broken";
    writeNemotron3VoiceModel(folder, config);
    test_support::ml::scaleOutput(folder / config.modelFileName, "speaker_preds", std::nan(""));
    const auto holder = Nemotron3Models::load(config, folder, ComputeUnits::cpuOnly);
    ASSERT_TRUE(holder.usesOutputBackings());
    try {
        holder.run(voiceChunk(config, 1), 104, Nemotron3StreamingState(config));
        ADD_FAILURE() << "a NaN output was read";
    } catch (const platform::ml::ModelError& error) {
        EXPECT_STREQ(error.what(),
                     "Prediction failed for model 'Nemotron3Diarizer_fast': non-finite values in 'speaker_preds'");
    }
    EXPECT_TRUE(holder.usesOutputBackings());
    for (const auto& message : captured.log().messages()) EXPECT_FALSE(message.starts_with("Output backings rejected")) << message;
}

// Predictions for `rows` packed rows where every row reads as voice `v`.
std::vector<float> voiceRows(std::size_t rows, int voice, std::size_t upsample = 1) {
    std::vector<float> preds(rows * upsample * 8, 0.0f);
    for (std::size_t r = 0; r < rows * upsample; ++r) preds[r * 8 + static_cast<std::size_t>(voice)] = 0.9f;
    return preds;
}

TEST(Nemotron3StateUpdater, PopsAtLeastAPeriodOnceTheFifoOverflows) {
    const auto config = Nemotron3Config::fast;  // FIFO 40, period 40, core 9, right context 4
    const Nemotron3StateUpdater updater(config, diarizer::testing::nemotron3VoiceSilence());
    Nemotron3StreamingState state(config);
    const std::vector<float> embeddings(13 * 512, 1.0f);
    for (int chunk = 1; chunk <= 5; ++chunk) {
        const auto rows = static_cast<std::size_t>(state.spkcacheLength + state.fifoLength + 13);
        const auto result = updater.update(state, embeddings, 13, voiceRows(rows, 1), voiceRows(rows, 1, 8), 0, 4);
        EXPECT_EQ(result.frameCount, 72);
        if (chunk < 5) {
            EXPECT_EQ(state.fifoLength, 9 * chunk);
            EXPECT_EQ(state.spkcacheLength, 0);
        }
    }
    EXPECT_EQ(state.spkcacheLength, 40);
    EXPECT_EQ(state.fifoLength, 5);

    // No core frame: the whole FIFO moves.
    const auto rows = static_cast<std::size_t>(state.spkcacheLength + state.fifoLength + 13);
    const auto empty = updater.update(state, embeddings, 0, voiceRows(rows, 1), voiceRows(rows, 1, 8), 0, 4);
    EXPECT_EQ(empty.frameCount, 0);
    EXPECT_EQ(state.fifoLength, 0);
    EXPECT_EQ(state.spkcacheLength, 45);
    // A model shorter than the layout is refused.
    EXPECT_THROW(updater.update(state, embeddings, 13, voiceRows(3, 1), voiceRows(3, 1, 8), 0, 4), Nemotron3Error);
}

TEST(Nemotron3StateUpdater, CompressionKeepsASilenceSlotPerSpeaker) {
    const auto config = Nemotron3Config::fast;
    const auto silence = diarizer::testing::nemotron3VoiceSilence();
    const Nemotron3StateUpdater updater(config, silence);
    Nemotron3StreamingState state(config);
    state.spkcacheLength = 264;
    for (std::size_t r = 0; r < 264; ++r) state.spkcache[r * 512] = static_cast<float>(r);
    state.fifoLength = 40;
    // Cache rows all voice 0 in the model's view, the FIFO voice 1; a new chunk pops 40 rows.
    auto preds = voiceRows(264, 0);
    const auto fifoAndChunk = voiceRows(40 + 13, 1);
    preds.insert(preds.end(), fifoAndChunk.begin(), fifoAndChunk.end());
    std::vector<float> highRes(preds.size() * 8, 0.0f);
    updater.update(state, std::vector<float>(13 * 512, 2.0f), 13, preds, highRes, 0, 4);
    EXPECT_TRUE(state.spkcacheCompressed);
    EXPECT_EQ(state.spkcacheLength, 264);
    // 304 frames for 264 slots, grouped by speaker: speaker 0 keeps its first 216 frames (the
    // boosted ones and the earliest of equal scores) and its silence slot, speaker 1 all 40 of
    // its frames and its silence slot, speakers 2 to 7 only theirs.
    const auto isSilence = [&](std::size_t row) {
        return std::equal(silence.begin(), silence.end(), state.spkcache.begin() + static_cast<std::ptrdiff_t>(row * 512)) &&
               std::all_of(state.spkcachePreds.begin() + static_cast<std::ptrdiff_t>(row * 8),
                           state.spkcachePreds.begin() + static_cast<std::ptrdiff_t>(row * 8 + 8),
                           [](float p) { return p == 0.0f; });
    };
    EXPECT_EQ(state.spkcache[215 * 512], 215.0f);
    EXPECT_EQ(state.spkcachePreds[215 * 8], 0.9f);
    EXPECT_TRUE(isSilence(216));
    EXPECT_EQ(state.spkcachePreds[217 * 8 + 1], 0.9f);
    EXPECT_EQ(state.spkcachePreds[256 * 8 + 1], 0.9f);
    for (std::size_t row = 257; row < 264; ++row) EXPECT_TRUE(isSilence(row)) << row;
}

TEST(Nemotron3Frontend, ComputesFramesOnceTheirTransformFrameExists) {
    const auto config = Nemotron3Config::fast;
    struct Case {
        std::size_t samples;
        bool final;
        std::int64_t frames;
    };
    for (const auto& c : {Case{255, false, 0}, Case{256, false, 1}, Case{416, false, 2}, Case{16000, true, 101},
                          Case{0, true, 0}}) {
        Nemotron3StreamingFrontend frontend(config);
        frontend.appendAudio(std::vector<float>(c.samples, 0.25f));
        frontend.nextChunk(c.final);
        EXPECT_EQ(frontend.melFramesComputed(), c.frames) << c.samples;
    }
}

TEST(Nemotron3Frontend, PiecesStreamedGiveTheWholeFileChunks) {
    const auto config = Nemotron3Config::fast;  // core 72, look-ahead 32 mel frames
    const auto audio = sortformerVoiceScript(2, {{0, 0.2, 1.0}, {3, 1.1, 1.9}});
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    auto whole = mel.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
    Nemotron3FeatureLoader loader(config, whole.mel, whole.melLength, whole.melLength);
    std::vector<Nemotron3Chunk> expected;
    while (auto chunk = loader.next()) expected.push_back(std::move(*chunk));
    ASSERT_EQ(expected.size(), 3u);  // 201 frames: cores of 72, 72 and 57

    Nemotron3StreamingFrontend frontend(config);
    std::vector<Nemotron3Chunk> streamed;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        frontend.appendAudio(std::span(audio).subspan(i, 1));
        while (auto chunk = frontend.nextChunk(false)) {
            if (streamed.empty()) {
                EXPECT_EQ(frontend.melFramesComputed(), 104);
            }
            streamed.push_back(std::move(*chunk));
        }
    }
    EXPECT_LT(frontend.retainedSamples(), 600);
    while (auto chunk = frontend.nextChunk(true)) streamed.push_back(std::move(*chunk));
    ASSERT_EQ(streamed.size(), expected.size());
    EXPECT_EQ(streamed[0].length, 104);
    EXPECT_EQ(streamed[0].rightOffset, 32);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(streamed[i].length, expected[i].length) << i;
        EXPECT_EQ(streamed[i].leftOffset, expected[i].leftOffset) << i;
        EXPECT_EQ(streamed[i].rightOffset, expected[i].rightOffset) << i;
        ASSERT_EQ(streamed[i].features.size(), expected[i].features.size());
        for (std::size_t v = 0; v < expected[i].features.size(); ++v)
            ASSERT_NEAR(streamed[i].features[v], expected[i].features[v], 1e-3) << i << " " << v;
    }

    // A last chunk of 10 core frames without look-ahead: 94 zero frames of padding.
    std::vector<float> frames(82 * 128, 1.0f);
    Nemotron3FeatureLoader tail(config, frames, 82, 82);
    tail.next();
    const auto last = tail.next();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->length, 10);
    EXPECT_EQ(last->rightOffset, 0);
    EXPECT_EQ(std::count(last->features.begin(), last->features.end(), 0.0f), 94 * 128);
    EXPECT_FALSE(Nemotron3FeatureLoader(config, {}, 0, 0).next());
}

TEST(Nemotron3Segments, KeepsRunsAboveTheThresholdLongEnough) {
    // Speaker 0: 0.6, 0.6, 0.4; speaker 1 starts with it and runs to the end.
    const std::vector<float> probabilities{0.6f, 0.7f, 0.6f, 0.7f, 0.4f, 0.5f};
    EXPECT_EQ(Nemotron3Diarizer::segments(probabilities, 3, 2, 0.5f, 0.01f, 0.02f),
              (std::vector<Nemotron3Segment>{{0, 0.0f, 0.02f}, {1, 0.0f, 0.02f}}));
    EXPECT_EQ(Nemotron3Diarizer::segments(probabilities, 3, 2, 0.5f, 0.01f, 0.03f), std::vector<Nemotron3Segment>{});
    EXPECT_EQ(Nemotron3Diarizer::segments(std::vector<float>{0.4f, 0.9f}, 2, 1, 0.5f, 0.01f, 0.0f),
              (std::vector<Nemotron3Segment>{{0, 0.01f, 0.02f}}));
}

class Nemotron3Diarizing : public Nemotron3Passes {
protected:
    Nemotron3Diarizer diarizer(const Nemotron3Config& config = Nemotron3Config::fast) {
        return Nemotron3Diarizer(config, models(config));
    }
};

TEST_F(Nemotron3Diarizing, FinishesStreamsWithinTheirFrames) {
    auto d = diarizer();
    EXPECT_TRUE(d.finishStream().empty());
    EXPECT_TRUE(d.finishStream().empty());
    expectNemotronError([&] { d.appendAudio(std::vector<float>(10, 0.0f)); }, Nemotron3Error::Kind::invalidState,
                        "Invalid Nemotron 3 diarization state: the stream is finished; call reset() to start a new one");
    d.reset();
    d.appendAudio(sortformerVoiceScript(1, {{2, 0.2, 0.8}}));
    EXPECT_TRUE(d.processBufferedAudio().empty());  // 1 s holds 98 of the 104 frames a chunk needs
    int frames = 0;
    for (const auto& result : d.finishStream()) frames += result.frameCount;
    EXPECT_GT(frames, 90);
    EXPECT_LE(frames, 101);
    EXPECT_EQ(d.streamedFrameCount(), frames);
}

TEST_F(Nemotron3Diarizing, SpeechMasksSkipSilentChunks) {
    auto d = diarizer();
    const auto empty = d.processComplete({});
    EXPECT_EQ(empty.frameCount, 0);
    EXPECT_EQ(d.lastProfile().chunkCount, 0);

    const auto audio = sortformerVoiceScript(3, {{1, 0, 3}});  // 301 frames: 5 chunks of 72-frame cores
    const auto all = d.processComplete(audio);
    EXPECT_EQ(all.frameCount, 301);
    EXPECT_EQ(d.lastProfile().chunkCount, 5);
    EXPECT_GT(all.probabilities[100 * 8 + 1], 0.5f);

    const auto silent = d.processComplete(audio, std::vector<bool>(301, false));
    EXPECT_EQ(silent.frameCount, 301);
    EXPECT_TRUE(std::all_of(silent.probabilities.begin(), silent.probabilities.end(), [](float p) { return p == 0.0f; }));
    EXPECT_EQ(d.lastProfile().chunkCount, 0);
    EXPECT_EQ(d.lastProfile().skippedChunks, 5);
    EXPECT_EQ(d.state().fifoLength, 0);

    std::vector<bool> mask(301, false);
    mask[100] = true;  // in the second core, frames 72 to 143
    const auto one = d.processComplete(audio, mask);
    EXPECT_EQ(d.lastProfile().chunkCount, 1);
    EXPECT_GT(one.probabilities[100 * 8 + 1], 0.5f);
    EXPECT_EQ(one.probabilities[10 * 8 + 1], 0.0f);
}

TEST_F(Nemotron3Diarizing, ThreeVoicesTheSameFromEveryPath) {
    // 2,000 mel frames (a whole number of encoder frames) of A, B, C, B, A turns.
    const struct {
        int voice;
        double start, end;
    } turns[] = {{0, 0.5, 4}, {1, 4.5, 8}, {2, 9, 13}, {1, 13.5, 16}, {0, 16.5, 19.5}};
    std::vector<diarizer::testing::SortformerTurn> script;
    for (const auto& t : turns) script.push_back({t.voice, t.start, t.end});
    auto audio = sortformerVoiceScript(20, script);
    audio.resize(319800);
    const auto check = [&](const std::vector<Nemotron3Segment>& segments, const std::string& path) {
        ASSERT_EQ(segments.size(), std::size(turns)) << path;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].speakerIndex, turns[i].voice) << path << " " << i;
            EXPECT_NEAR(segments[i].startSeconds, turns[i].start, 0.1) << path << " " << i;
            EXPECT_NEAR(segments[i].endSeconds, turns[i].end, 0.1) << path << " " << i;
        }
    };
    std::vector<std::vector<Nemotron3Segment>> found;
    for (const auto& config : {Nemotron3Config::fast, fastSplit()}) {
        auto d = diarizer(config);
        const auto whole = d.processComplete(audio);
        EXPECT_EQ(whole.frameCount, 2000);
        found.push_back(Nemotron3Diarizer::segments(whole.probabilities, whole.frameCount, 8, 0.5f, 0.01f, 0.2f));
        check(found.back(), config.modelFileName + " whole");

        d.reset();
        std::vector<float> streamed;
        const auto take = [&](const std::vector<Nemotron3ChunkResult>& results) {
            for (const auto& r : results) streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());
        };
        for (std::size_t start = 0; start < audio.size(); start += 8000) {
            d.appendAudio(std::span(audio).subspan(start, std::min<std::size_t>(8000, audio.size() - start)));
            take(d.processBufferedAudio());
        }
        take(d.finishStream());
        const auto frames = static_cast<int>(streamed.size() / 8);
        EXPECT_EQ(frames, d.streamedFrameCount());
        found.push_back(Nemotron3Diarizer::segments(streamed, frames, 8, 0.5f, 0.01f, 0.2f));
        check(found.back(), config.modelFileName + " streamed");
    }
    for (const auto& segments : found) EXPECT_EQ(segments, found.front());
}

class Nemotron3FromHub : public kestrune::testing::HubFixture {};

TEST_F(Nemotron3FromHub, FetchesModelAndWeightsAndMarksTheRelease) {
    const auto built = temp.path() / "built";
    writeNemotron3VoiceModel(built / "monolithic" / "v2", Nemotron3Config::fast);
    const std::string repo = Repo(Repo::nemotron3Diarization).remotePath();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
        if (!entry.is_regular_file()) continue;
        auto relative = std::filesystem::relative(entry.path(), built).string();
        // The weight files sit at the repository's root.
        if (entry.path().extension() == ".bin" && entry.path().parent_path().filename() == "v2")
            relative = entry.path().filename().string();
        hub.addFile(repo, relative, platform::readFile(entry.path()));
    }
    const auto root = temp.path() / "Models";
    const auto folder = root / "nemotron-3-diarization";
    const auto models = Nemotron3Models::loadFromHub(Nemotron3Config::fast, root, ComputeUnits::cpuOnly);
    EXPECT_EQ(models.silenceEmbedding(), diarizer::testing::nemotron3VoiceSilence());
    EXPECT_TRUE(std::filesystem::exists(folder / "monolithic" / "v2" / "Nemotron3Diarizer_fast.mlmodelc" / "coremldata.bin"));
    EXPECT_EQ(platform::readFile(folder / ".kestrune-nemotron3-weights"), "ga-2026-09-23\n");

    // A cache of another release is deleted and fetched again.
    platform::writeFileAtomically(folder / ".kestrune-nemotron3-weights", "ga-2026-01-01\n");
    platform::writeFileAtomically(folder / "stale.txt", "old");
    Nemotron3Models::loadFromHub(Nemotron3Config::fast, root, ComputeUnits::cpuOnly);
    EXPECT_FALSE(std::filesystem::exists(folder / "stale.txt"));
    EXPECT_EQ(platform::readFile(folder / ".kestrune-nemotron3-weights"), "ga-2026-09-23\n");
}

}  // namespace
}  // namespace kestrune
