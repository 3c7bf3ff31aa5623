#include "osmilune/core/transcribe_task.hpp"
#include "osmilune/core/text/segment_seeker.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/whisper_models.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/fake_whisper_tokenizer.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <limits>

namespace osmilune {
namespace {

using namespace testing_support;

DecodingResult decoded(std::vector<std::int64_t> tokens, std::optional<DecodingFallback> fallback = std::nullopt) {
    DecodingResult result;
    for (auto token : tokens) result.tokenLogProbs.push_back({{token, -0.1f}});
    result.tokens = std::move(tokens);
    result.language = "en";
    result.fallback = std::move(fallback);
    result.timings = TranscriptionTimings{};
    return result;
}

// Hands out chosen results, then the last one again; records what each call saw.
class ScriptedDecoder : public TextDecoding {
public:
    std::deque<DecodingResult> script;
    DecodingResult repeat = decoded({T, 3, T + 50, E});
    int decodeCalls = 0;
    std::vector<std::int64_t> cacheLengthsAtDecode;
    std::shared_ptr<const WhisperTokenizer> words = std::make_shared<FakeWhisperTokenizer>();

    std::shared_ptr<const WhisperTokenizer> tokenizer() const override { return words; }
    void setTokenizer(std::shared_ptr<const WhisperTokenizer> tokenizer) override { words = std::move(tokenizer); }
    bool isModelMultilingual() const override { return false; }
    void setIsModelMultilingual(bool) override {}
    bool supportsWordTimestamps() const override { return false; }
    std::optional<std::int64_t> logitsSize() const override { return FakeWhisperTokenizer::vocabularySize; }
    std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> logitsFilters() const override { return {}; }
    void setLogitsFilters(std::optional<std::vector<std::shared_ptr<LogitsFiltering>>>) override {}
    std::optional<std::int64_t> kvCacheEmbedDim() const override { return 2; }
    std::optional<std::int64_t> kvCacheMaxSequenceLength() const override { return 16; }
    std::optional<std::int64_t> windowSize() const override { return 4; }
    std::optional<std::int64_t> embedSize() const override { return 2; }
    TextDecoderMLMultiArrayOutputType predictLogits(const TextDecoderMLMultiArrayInputType&, std::stop_token) override {
        throw WhisperError::decodingFailed("not used");
    }
    DecodingResult decodeText(const MultiArray&, DecodingInputs& inputs, TokenSampling&, const DecodingOptions&,
                              const TranscriptionCallback& callback, std::stop_token) override {
        ++decodeCalls;
        cacheLengthsAtDecode.push_back(inputs.cacheLength.value(0));
        inputs.cacheLength.setValue(0, 5);  // as a decode would leave it
        if (callback) callback(TranscriptionProgress{});
        if (script.empty()) return repeat;
        auto result = script.front();
        script.pop_front();
        return result;
    }
    DecodingResult detectLanguage(const MultiArray&, DecodingInputs&, TokenSampling&, const DecodingOptions&, Float16,
                                  std::stop_token) override {
        return decoded({});
    }
};

class FakeFeatures : public FeatureExtracting {
public:
    int runs = 0;
    std::optional<std::int64_t> melCount() const override { return 80; }
    std::optional<std::int64_t> windowSamples() const override { return std::nullopt; }
    std::optional<MultiArray> logMelSpectrogram(const MultiArray& audio, std::stop_token) override {
        ++runs;
        EXPECT_EQ(audio.count(), 480000);
        return MultiArray({1}, MultiArrayDataType::Float16);
    }
};

class FakeEncoder : public AudioEncoding {
public:
    std::optional<std::int64_t> embedSize() const override { return 2; }
    std::optional<MultiArray> encodeFeatures(const MultiArray&, std::stop_token) override {
        return MultiArray({1}, MultiArrayDataType::Float16);
    }
};

struct TaskFixture {
    std::shared_ptr<ScriptedDecoder> decoder = std::make_shared<ScriptedDecoder>();
    std::shared_ptr<FakeFeatures> features = std::make_shared<FakeFeatures>();
    std::shared_ptr<tarvenic::hub::Progress> progress = std::make_shared<tarvenic::hub::Progress>(0);
    TranscribeTask task{TranscriptionTimings{}, progress, nullptr, std::make_shared<FakeEncoder>(), features,
                        std::make_shared<SegmentSeeker>(), decoder, decoder->words};
};

DecodingFallback retry(std::string reason) { return {true, std::move(reason)}; }

class CapturedLog {
public:
    CapturedLog(tarvenic::Logging::LogLevel level = tarvenic::Logging::LogLevel::debug) {
        tarvenic::Logging::updateLogLevel(level);
        tarvenic::Logging::updateCallback([this](const std::string& line) { lines.push_back(line); });
    }
    ~CapturedLog() {
        tarvenic::Logging::updateCallback({});
        tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);
    }
    bool has(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::vector<std::string> lines;
};

TEST(TranscribeTaskTest, TemperatureScheduleIsComputedInHalfPrecision) {
    DecodingOptions options;
    options.temperatureIncrementOnFallback = 0.1f;
    std::vector<float> values;
    for (auto t : TranscribeTask::temperatureSchedule(options)) values.push_back(static_cast<float>(t));
    EXPECT_EQ(values, (std::vector<float>{0, 0.0999755859375f, 0.199951171875f, 0.2998046875f, 0.39990234375f, 0.5f}));
    EXPECT_EQ(TranscribeTask::describeTemperatures(TranscribeTask::temperatureSchedule(DecodingOptions{})),
              "[0.0, 0.2, 0.4, 0.6, 0.8, 1.0]");
    options.temperatureFallbackCount = -3;
    EXPECT_EQ(TranscribeTask::temperatureSchedule(options).size(), 1u);
}

TEST(TranscribeTaskTest, FallsBackThroughEveryTemperatureAndKeepsTheLastResult) {
    CapturedLog log(tarvenic::Logging::LogLevel::info);
    TaskFixture fixture;
    for (int i = 0; i < 6; ++i) {
        auto result = decoded({T, 3, T + 50, E}, retry("compressionRatioThreshold"));
        result.temperature = static_cast<float>(i);
        fixture.decoder->script.push_back(result);
    }
    fixture.decoder->script.push_back(decoded({T, 4, T + 50, E}));
    std::vector<std::int64_t> windowIds;
    const auto result = fixture.task.run(std::vector<float>(32000, 0.0f), DecodingOptions{},
                                         [&](const TranscriptionProgress& progress) {
                                             windowIds.push_back(progress.windowId);
                                             return std::optional<bool>();
                                         });
    // One window of 2 s: six attempts, the sixth kept although it asks for another.
    EXPECT_EQ(fixture.decoder->decodeCalls, 6);
    ASSERT_EQ(result->segments().size(), 1u);
    EXPECT_FLOAT_EQ(result->segments()[0].temperature, 5.0f);
    EXPECT_EQ(result->timings().totalDecodingFallbacks, 5);
    EXPECT_EQ(result->timings().totalDecodingWindows, 1);
    EXPECT_EQ(windowIds, std::vector<std::int64_t>(6, 0));
    // Every attempt after a fallback starts from a reset cache.
    EXPECT_EQ(fixture.decoder->cacheLengthsAtDecode, std::vector<std::int64_t>(6, 0));
    EXPECT_TRUE(log.has("Fallback #1 (compressionRatioThreshold)"));
    EXPECT_TRUE(log.has("Fallback #6 (compressionRatioThreshold)"));
}

TEST(TranscribeTaskTest, ACountOfZeroStillDoesTheFallbackBookkeeping) {
    TaskFixture fixture;
    fixture.decoder->script.push_back(decoded({T, 3, T + 50, E}, retry("logProbThreshold")));
    DecodingOptions options;
    options.temperatureFallbackCount = 0;
    const auto result = fixture.task.run(std::vector<float>(32000, 0.0f), options, {});
    EXPECT_EQ(fixture.decoder->decodeCalls, 1);
    EXPECT_EQ(result->timings().totalDecodingFallbacks, 0);
    EXPECT_GE(result->timings().decodingFallback, 0);
}

TEST(TranscribeTaskTest, EmptyAndShortArraysGiveNoWindow) {
    for (std::size_t samples : {std::size_t{0}, std::size_t{12800}}) {
        TaskFixture fixture;
        const auto result = fixture.task.run(std::vector<float>(samples, 0.0f), std::nullopt, {});
        EXPECT_EQ(result->text(), "");
        EXPECT_EQ(result->language(), "en");
        EXPECT_TRUE(result->segments().empty());
        EXPECT_EQ(fixture.decoder->decodeCalls, 0);
        EXPECT_EQ(fixture.progress->totalUnitCount(), static_cast<std::int64_t>(samples));
        EXPECT_EQ(fixture.progress->completedUnitCount(), static_cast<std::int64_t>(samples));
    }
}

TEST(TranscribeTaskTest, ClipTimestampsSetTheProgressTotalAndInputLength) {
    struct Case {
        std::vector<float> clips;
        std::int64_t total;
        double inputSeconds;
    };
    for (const auto& testCase : std::vector<Case>{{{10.0f}, 800000, 50.0},
                                                  {{0, 5, 10, 15}, 160000, 60.0},
                                                  {{50, 70, 80, 90}, 160000, 10.0}}) {
        TaskFixture fixture;
        DecodingOptions options;
        options.clipTimestamps = testCase.clips;
        const auto result = fixture.task.run(std::vector<float>(960000, 0.0f), options, {});
        EXPECT_EQ(fixture.progress->totalUnitCount(), testCase.total);
        EXPECT_EQ(fixture.progress->completedUnitCount(), testCase.total);
        EXPECT_DOUBLE_EQ(result->timings().inputAudioSeconds, testCase.inputSeconds);
    }
}

TEST(TranscribeTaskTest, SeeksFromTheTimestampsAndCapsAtMaxWindowSeek) {
    TaskFixture fixture;
    fixture.decoder->repeat = decoded({T, 3, T + 600, T + 600, 4, T + 1500, E});  // seeks 30 s
    DecodingOptions options;
    options.maxWindowSeek = 160000;
    std::vector<std::int64_t> seeks;
    fixture.task.setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>& segments) {
        seeks.push_back(segments.front().seek);
    });
    const auto result = fixture.task.run(std::vector<float>(960000, 0.0f), options, {});
    EXPECT_EQ(seeks, (std::vector<std::int64_t>{0, 160000, 320000, 480000, 640000, 800000}));
    EXPECT_EQ(result->segments().size(), 12u);
    EXPECT_EQ(result->segments()[2].id, 2);
    EXPECT_EQ(result->text(), "w3w4w3w4w3w4w3w4w3w4w3w4");
}

TEST(TranscribeTaskTest, AWindowThatDoesNotAdvanceMovesOnByItsSize) {
    TaskFixture fixture;
    fixture.decoder->repeat = decoded({3, 4, T, T});
    const auto result = fixture.task.run(std::vector<float>(960000, 0.0f), DecodingOptions{}, {});
    EXPECT_EQ(fixture.decoder->decodeCalls, 2);
    EXPECT_EQ(result->segments().size(), 2u);
}

TEST(TranscribeTaskTest, SilentWindowsChangeNothing) {
    TaskFixture fixture;
    auto silent = decoded({T, 3, T + 50, E});
    silent.noSpeechProb = 0.9f;
    silent.avgLogProb = -2;
    fixture.decoder->repeat = silent;
    int discovered = 0;
    fixture.task.setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>&) { ++discovered; });
    std::vector<std::int64_t> completedDuringRun;
    const auto result = fixture.task.run(std::vector<float>(960000, 0.0f), DecodingOptions{},
                                         [&](const TranscriptionProgress&) {
                                             completedDuringRun.push_back(fixture.progress->completedUnitCount());
                                             return std::optional<bool>();
                                         });
    EXPECT_EQ(fixture.decoder->decodeCalls, 2);
    EXPECT_EQ(discovered, 0);
    EXPECT_EQ(result->timings().totalDecodingWindows, 0);
    EXPECT_EQ(completedDuringRun, (std::vector<std::int64_t>{0, 0}));
    EXPECT_TRUE(result->segments().empty());
}

TEST(TranscribeTaskTest, VerboseFollowsTheLogLevel) {
    CapturedLog log(tarvenic::Logging::LogLevel::none);
    TaskFixture fixture;
    DecodingOptions options;
    options.verbose = true;
    fixture.task.run(std::vector<float>(32000, 0.0f), options, {});
    EXPECT_TRUE(log.lines.empty());
}

TEST(TranscribeTaskTest, CancellationStopsBeforeTheModels) {
    TaskFixture fixture;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(fixture.task.run(std::vector<float>(32000, 0.0f), DecodingOptions{}, {}, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_EQ(fixture.features->runs, 0);
}

}  // namespace
}  // namespace osmilune

namespace osmilune {
namespace {

namespace whisper = test_support::ml::whisper;

// Tiny compiled models, 12-sample windows of 6 encoder frames, and a task over them; the
// decoder's logits at position p are row p of `table` (counting decoders).
struct TinyWhisper {
    platform::TemporaryFolder folder;
    std::shared_ptr<FeatureExtractor> features = std::make_shared<FeatureExtractor>();
    std::shared_ptr<AudioEncoder> encoder = std::make_shared<AudioEncoder>();
    std::shared_ptr<TextDecoder> decoder = std::make_shared<TextDecoder>();
    std::shared_ptr<FakeWhisperTokenizer> tokenizer = std::make_shared<FakeWhisperTokenizer>();
    std::unique_ptr<TranscribeTask> task;

    // Decodes 0, 3, 4 and a timestamp, then ends (row 0 is forced by the prompt).
    static std::vector<double> table() {
        const std::vector<std::int64_t> script{0, 3, 4, T + 3, E};
        std::vector<double> rows(static_cast<std::size_t>(224 * V), 0.0);
        for (std::size_t p = 0; p < 224; ++p) rows[p * V + (p < script.size() ? script[p] : E)] = 10.0;
        return rows;
    }

    template <class WriteDecoder>
    explicit TinyWhisper(WriteDecoder&& writeDecoder) {
        const whisper::MelSizes melSizes{.windowSamples = 12, .melCount = 2};
        const auto cpu = platform::ml::ComputeUnits::cpuOnly;
        features->loadModel(whisper::writeMelSpectrogram(folder.path(), melSizes), cpu, false);
        encoder->loadModel(whisper::writeAudioEncoder(folder.path(), melSizes), cpu, false);
        decoder->loadModel(writeDecoder(folder.path(), table()), cpu, false);
        decoder->setTokenizer(tokenizer);
        decoder->setIsModelMultilingual(false);
        task = std::make_unique<TranscribeTask>(TranscriptionTimings{}, nullptr, nullptr, encoder, features,
                                                std::make_shared<SegmentSeeker>(), decoder, tokenizer);
    }
};

// The whole loop over the tiny models.
TEST(TranscribeTaskModelsTest, TranscribesWindowsThroughTheModels) {
    TinyWhisper models([](const std::filesystem::path& parent, const std::vector<double>& table) {
        return whisper::writeCountingDecoder(parent, {.embedDim = 4, .windowSize = 6, .vocabulary = V}, table);
    });
    auto& task = *models.task;
    DecodingOptions options;
    options.windowClipTime = 0;
    const auto result = task.run(std::vector<float>(24, 0.5f), options, {});
    ASSERT_EQ(result->segments().size(), 2u);
    EXPECT_EQ(result->segments()[1].seek, 12);
    EXPECT_EQ(result->text(), "w3w4w3w4");
    EXPECT_EQ(task.progress()->completedUnitCount(), 24);
}

// A window clip time that is no length of audio (as a decoding options document may carry) is
// refused before any window, instead of becoming an undefined sample count.
TEST(TranscribeTaskModelsTest, AWindowClipTimeThatIsNoLengthIsRefused) {
    TinyWhisper models([](const std::filesystem::path& parent, const std::vector<double>& table) {
        return whisper::writeCountingDecoder(parent, {.embedDim = 4, .windowSize = 6, .vocabulary = V}, table);
    });
    const float infinite = std::numeric_limits<float>::infinity();
    struct Case {
        float seconds;
        const char* refusal;
    };
    for (const auto& c : {Case{std::numeric_limits<float>::quiet_NaN(), "nan s"}, Case{infinite, "inf s"},
                          Case{-infinite, "-inf s"}, Case{1e30f, "1e+30 s"}, Case{-1.0f, "-1.0 s"}}) {
        DecodingOptions options;
        options.windowClipTime = c.seconds;
        try {
            models.task->run(std::vector<float>(24, 0.5f), options, {});
            ADD_FAILURE() << c.seconds << " transcribed";
        } catch (const WhisperError& error) {
            EXPECT_EQ(error.kind(), WhisperError::Kind::transcriptionFailed) << c.seconds;
            EXPECT_EQ(std::string(error.what()), std::string("windowClipTime of ") + c.refusal +
                                                     " is not a length from 0 to 9223372036854775807 samples");
        }
    }
}

// The counting decoder with keys projected from the encoder output, as a decoder's
// cross-attention has them (a product no step of a window changes), added to the logits as
// zeros: each step after a window's first takes them from the step before.
std::filesystem::path writeDecoderWithCrossKeys(const std::filesystem::path& parent, const std::vector<double>& table) {
    constexpr std::int64_t embed = 4, S = 224, W = 6, width = 2, keyWidth = 64;
    test_support::ml::ModelBuilder builder("TextDecoder");
    auto& f = builder.function("main");
    using test_support::ml::i32;
    using test_support::ml::i32s;
    using test_support::ml::var;
    whisper::decoderInputs(f, embed, S, width, W);
    whisper::decoderPosition(f, S);
    const auto logitsTable = f.weight("logits_table", {"fp16", {S, V}}, table);
    f.op("gather", {{"x", var(logitsTable)}, {"indices", var("position")}, {"axis", i32(0)}}, {"fp16", {1, V}},
         "logits_row");
    f.op("reshape", {{"x", var("encoder_output_embeds")}, {"shape", i32s({width, W})}}, {"fp16", {width, W}},
         "encoder_rows");
    f.op("transpose", {{"x", var("encoder_rows")}, {"perm", i32s({1, 0})}}, {"fp16", {W, width}}, "encoder_frames");
    const auto projection =
        f.weight("cross_key_weight", {"fp16", {keyWidth, width}}, std::vector<double>(keyWidth * width, 0.01));
    f.op("linear", {{"x", var("encoder_frames")}, {"weight", var(projection)}}, {"fp16", {W, keyWidth}}, "cross_keys");
    f.op("reduce_sum",
         {{"x", var("cross_keys")}, {"axes", i32s({0, 1})}, {"keep_dims", test_support::ml::boolean(true)}},
         {"fp16", {1, 1}}, "key_sum");
    f.op("mul", {{"x", var("key_sum")}, {"y", test_support::ml::f16(0.0)}}, {"fp16", {1, 1}}, "zeros");
    f.op("add", {{"x", var("logits_row")}, {"y", var("zeros")}}, {"fp16", {1, V}}, "logits_summed");
    f.op("reshape", {{"x", var("logits_summed")}, {"shape", i32s({1, 1, V})}}, {"fp16", {1, 1, V}}, "logits");
    whisper::decoderCacheUpdates(f, embed);
    f.output("logits").output("key_cache_updates").output("value_cache_updates");
    return builder.write(parent);
}

// One debug line per window says what its predictions took from the values the models keep.
TEST(TranscribeTaskModelsTest, LogsTheReuseOfEachWindow) {
    TinyWhisper models(writeDecoderWithCrossKeys);
    auto& task = *models.task;
    const auto& decoder = models.decoder;
    // The decoder's own counters at the end of each window.
    struct Window {
        std::int64_t decoderSteps = 0;
        std::size_t keptBytes = 0;
    };
    std::vector<Window> windows;
    std::int64_t stepsBefore = 0;
    task.setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>&) {
        const auto model = decoder->model();
        windows.push_back({model->predictionCount() - stepsBefore, model->keptBytes()});
        stepsBefore = model->predictionCount();
    });
    // Each window its own loudness, so no window finds the keys of another.
    std::vector<float> audio(36);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * static_cast<float>(i / 12 + 1);
    DecodingOptions options;
    options.windowClipTime = 0;
    std::vector<std::string> lines;
    {
        CapturedLog log;
        task.run(audio, options, {});
        for (const auto& line : log.lines) {
            if (line.rfind("Reuse in window ", 0) == 0) lines.push_back(line);
        }
    }
    ASSERT_EQ(windows.size(), 3u);
    ASSERT_EQ(lines.size(), windows.size());
    for (std::size_t w = 0; w < windows.size(); ++w) {
        ASSERT_GT(windows[w].decoderSteps, 1) << w;
        EXPECT_GT(windows[w].keptBytes, 0u) << w;
        // The mel spectrogram, the encoder, the decoder's steps: all but its first take the keys.
        const std::string figures = std::to_string(windows[w].decoderSteps - 1) + " regions reused in " +
                                    std::to_string(windows[w].decoderSteps + 2) + " predictions, " +
                                    std::to_string(windows[w].keptBytes) + " bytes kept";
        EXPECT_NE(lines[w].find(figures), std::string::npos) << lines[w] << " (want " << figures << ")";
    }
}

// What the decoder keeps for a window (its encoder output's keys) goes once the window is done:
// each window ends with its own keys alone kept, the transcription with nothing kept. A
// fallback of the window still takes the keys its first attempt computed.
TEST(TranscribeTaskModelsTest, AWindowsKeptKeysGoWhenItIsDone) {
    struct Case {
        const char* name;
        std::int64_t fallbacks;
    };
    std::int64_t attemptSteps = 0;  // a window's decoder steps in one attempt
    for (const auto& c : {Case{"one attempt", 0}, Case{"a fallback", 1}}) {
        TinyWhisper models(writeDecoderWithCrossKeys);
        const auto model = models.decoder->model();
        struct Window {
            std::int64_t decoderSteps = 0, reused = 0;
            std::size_t keptBytes = 0;
        };
        std::vector<Window> windows;
        std::int64_t stepsBefore = 0, reusedBefore = 0;
        models.task->setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>&) {
            windows.push_back({model->predictionCount() - stepsBefore, model->reusedRegionCount() - reusedBefore,
                               model->keptBytes()});
            stepsBefore = model->predictionCount();
            reusedBefore = model->reusedRegionCount();
        });
        // Each window its own loudness, so no window finds the keys of another.
        std::vector<float> audio(36);
        for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * static_cast<float>(i / 12 + 1);
        DecodingOptions options;
        options.windowClipTime = 0;
        options.temperatureFallbackCount = c.fallbacks;
        options.logProbThreshold = 0.0f;  // every attempt asks for another
        models.task->run(audio, options, {});
        ASSERT_EQ(windows.size(), 3u) << c.name;
        if (!attemptSteps) attemptSteps = windows[0].decoderSteps;
        for (std::size_t w = 0; w < windows.size(); ++w) {
            EXPECT_EQ(windows[w].decoderSteps, (c.fallbacks + 1) * attemptSteps) << c.name << ", window " << w;
            EXPECT_EQ(windows[w].reused, windows[w].decoderSteps - 1) << c.name << ", window " << w;
            EXPECT_GT(windows[w].keptBytes, 0u) << c.name << ", window " << w;
            EXPECT_EQ(windows[w].keptBytes, windows[0].keptBytes) << c.name << ", window " << w;
        }
        EXPECT_EQ(model->keptBytes(), 0u) << c.name;
    }
}

}  // namespace
}  // namespace osmilune
