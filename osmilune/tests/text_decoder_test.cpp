#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/expected_whisper_error.hpp"
#include "osmilune/tests/fake_whisper_tokenizer.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/ml/whisper_models.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace osmilune {
namespace {

using namespace testing_support;
namespace whisper = test_support::ml::whisper;
constexpr std::int64_t embedDim = 8, sequenceLength = 224, windowSize = 1500;

// Row p favours token p % V.
std::vector<double> positionTable() {
    std::vector<double> table(static_cast<std::size_t>(sequenceLength * V), 0.0);
    for (std::int64_t p = 0; p < sequenceLength; ++p) table[p * V + p % V] = 10.0;
    return table;
}

std::int64_t argmax(const MultiArray& logits) {
    const auto values = logits.toFloats();
    return std::max_element(values.begin(), values.end()) - values.begin();
}

class TextDecoderTest : public testing::Test {
protected:
    void load(TextDecoder& target, bool alignment = true) {
        whisper::DecoderSizes sizes{.embedDim = embedDim,
                                    .sequenceLength = sequenceLength,
                                    .windowSize = windowSize,
                                    .vocabulary = V,
                                    .alignmentWeights = alignment};
        const auto parent = folder.path() / (alignment ? "with" : "without");
        std::filesystem::create_directories(parent);
        target.loadModel(whisper::writeCountingDecoder(parent, sizes, positionTable()),
                         platform::ml::ComputeUnits::cpuAndNeuralEngine, false);
        target.setTokenizer(tokenizer);
    }

    TextDecoderMLMultiArrayInputType stepInputs(const DecodingInputs& inputs) const {
        return {inputs.inputIds,          inputs.cacheLength, inputs.keyCache,
                inputs.valueCache,        inputs.kvCacheUpdateMask, encoderOutput,
                inputs.decoderKeyPaddingMask};
    }

    // What the decode loop does after a step at token index t.
    static void advance(DecodingInputs& inputs, const TextDecoderMLMultiArrayOutputType& output, std::int64_t t) {
        TextDecoding::updateKVCache(inputs.keyCache, *output.cache->keyCache, inputs.valueCache,
                                    *output.cache->valueCache, t);
        if (output.cache->alignmentWeights) {
            TextDecoding::updateAlignmentWeights(inputs.alignmentWeights, *output.cache->alignmentWeights, t);
        }
        inputs.kvCacheUpdateMask.setValue(t, 0);
        inputs.kvCacheUpdateMask.setValue(t + 1, 1);
        inputs.decoderKeyPaddingMask.setValue(t + 1, 0);
        inputs.cacheLength.setValue(0, double(t + 1));
    }

    // The logits' favourite of each of `steps` steps, feeding token 3 + t.
    std::vector<std::int64_t> run(TextDecoder& target, DecodingInputs& inputs, std::int64_t steps) {
        std::vector<std::int64_t> favourites;
        for (std::int64_t t = 0; t < steps; ++t) {
            inputs.inputIds.setValue(0, double(3 + t));
            const auto output = target.predictLogits(stepInputs(inputs));
            favourites.push_back(argmax(*output.logits));
            advance(inputs, output, t);
        }
        return favourites;
    }

    platform::TemporaryFolder folder;
    std::shared_ptr<FakeWhisperTokenizer> tokenizer = std::make_shared<FakeWhisperTokenizer>();
    MultiArray encoderOutput{{1, 2, 1, windowSize}, MultiArrayDataType::Float16};
};

TEST_F(TextDecoderTest, WithoutAModelNothingIsSizedOrRun) {
    TextDecoder decoder;
    EXPECT_FALSE(decoder.logitsSize());
    EXPECT_FALSE(decoder.kvCacheEmbedDim());
    EXPECT_FALSE(decoder.kvCacheMaxSequenceLength());
    EXPECT_FALSE(decoder.windowSize());
    EXPECT_FALSE(decoder.embedSize());
    EXPECT_FALSE(decoder.supportsWordTimestamps());
    ASSERT_TRUE(decoder.logitsFilters());
    EXPECT_TRUE(decoder.logitsFilters()->empty());
    expectWhisperError([&] { decoder.prepareDecoderInputs({9}); },
                       WhisperError::prepareDecoderInputsFailed("Unable to determine kvCacheEmbedDim"));
    const MultiArray any({1}, MultiArrayDataType::Int32);
    EXPECT_FALSE(decoder.predictLogits(any, any, any, any, any, any, any));
    const auto output = decoder.predictLogits(TextDecoderMLMultiArrayInputType{any, any, any, any, any, any, any});
    EXPECT_FALSE(output.logits);
    EXPECT_FALSE(output.cache);
}

TEST_F(TextDecoderTest, PreparesInputsSizedByTheModel) {
    TextDecoder decoder;
    load(decoder);
    EXPECT_EQ(decoder.logitsSize(), V);
    EXPECT_EQ(decoder.kvCacheEmbedDim(), embedDim);
    EXPECT_EQ(decoder.kvCacheMaxSequenceLength(), sequenceLength);
    EXPECT_EQ(decoder.windowSize(), windowSize);
    EXPECT_EQ(decoder.embedSize(), 2);
    EXPECT_TRUE(decoder.supportsWordTimestamps());

    const auto inputs = decoder.prepareDecoderInputs({9});
    EXPECT_EQ(inputs.initialPrompt, std::vector<std::int64_t>{9});
    EXPECT_EQ(inputs.keyCache.shape(), (std::vector<std::int64_t>{1, embedDim, 1, sequenceLength}));
    EXPECT_EQ(inputs.valueCache.dataType(), MultiArrayDataType::Float16);
    EXPECT_EQ(inputs.alignmentWeights.shape(), (std::vector<std::int64_t>{sequenceLength, windowSize}));
    EXPECT_EQ(inputs.inputIds.dataType(), MultiArrayDataType::Int32);
    const auto keys = inputs.keyCache.toFloats();
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(inputs.kvCacheUpdateMask.value(0), 1);
    EXPECT_EQ(inputs.kvCacheUpdateMask.value(1), 0);
    const auto* padding = inputs.decoderKeyPaddingMask.data<Float16>();
    EXPECT_EQ(padding[0].bits, 0);
    EXPECT_EQ(padding[1].bits, 0xF0E2);
    EXPECT_EQ(padding[sequenceLength - 1].bits, 0xF0E2);
}

TEST_F(TextDecoderTest, StepsFillTheCacheAndAlignmentRowsThatTheModelCountsFrom) {
    TextDecoder decoder;
    load(decoder);
    auto inputs = decoder.prepareDecoderInputs({9});
    EXPECT_EQ(run(decoder, inputs, 5), (std::vector<std::int64_t>{0, 1, 2, 3, 4})) << "step t reads row t";
    for (std::int64_t c = 0; c < embedDim; ++c) {
        for (std::int64_t p = 0; p < 6; ++p) {
            const double key = inputs.keyCache.valueAt({0, c, 0, p});
            EXPECT_EQ(key, p < 5 ? 1.0 + double(c) : 0.0) << "channel " << c << ", position " << p;
            EXPECT_EQ(inputs.valueCache.valueAt({0, c, 0, p}), p < 5 ? 3.0 + double(p) : 0.0);
        }
    }
    EXPECT_EQ(inputs.alignmentWeights.valueAt({0, 7}), 0.0) << "row 0 stays zero";
    EXPECT_EQ(inputs.alignmentWeights.valueAt({1, 7}), 7.0) << "step 0 writes row 1";
    EXPECT_EQ(inputs.alignmentWeights.valueAt({5, 1499}), 4.0 + 1499.0);
    EXPECT_EQ(inputs.alignmentWeights.valueAt({6, 3}), 0.0);
}

TEST_F(TextDecoderTest, ADecoderWithoutAlignmentWeightsStillSteps) {
    TextDecoder decoder;
    load(decoder, false);
    EXPECT_FALSE(decoder.supportsWordTimestamps());
    auto inputs = decoder.prepareDecoderInputs({9});
    const auto output = decoder.predictLogits(stepInputs(inputs));
    ASSERT_TRUE(output.cache);
    EXPECT_FALSE(output.cache->alignmentWeights);
    EXPECT_EQ(run(decoder, inputs, 3), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(TextDecoderTest, AStopBeforeAStepRunsNoModel) {
    TextDecoder decoder;
    load(decoder);
    auto inputs = decoder.prepareDecoderInputs({9});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(decoder.predictLogits(stepInputs(inputs), stop.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(decoder.model()->predictionCount(), 0);
}

TEST_F(TextDecoderTest, LogitsWithoutCacheSlicesAreAnInvalidOutput) {
    test_support::ml::ModelBuilder builder("LogitsOnly");
    auto& f = builder.function("main");
    for (const char* name : {"input_ids", "cache_length"}) f.input(name, {"int32", {1}});
    for (const char* name : {"key_cache", "value_cache"}) f.input(name, {"fp16", {1, embedDim, 1, sequenceLength}});
    f.input("kv_cache_update_mask", {"int32", {1, sequenceLength}});
    f.input("encoder_output_embeds", {"fp16", {1, 2, 1, windowSize}});
    f.input("decoder_key_padding_mask", {"fp16", {1, sequenceLength}});
    const auto table = f.weight("table", {"fp16", {1, 1, V}}, std::vector<double>(V, 1.0));
    f.op("identity", {{"x", test_support::ml::var(table)}}, {"fp16", {1, 1, V}}, "logits");
    f.output("logits");
    TextDecoder decoder;
    decoder.loadModel(builder.write(folder.path()), platform::ml::ComputeUnits::cpuOnly, false);
    const auto inputs = decoder.prepareDecoderInputs({9});
    expectWhisperError([&] { decoder.predictLogits(stepInputs(inputs)); },
                       WhisperError::decodingFailed("Invalid model output"));
}

TEST_F(TextDecoderTest, SixteenThreadsShareOneLoadedDecoder) {
    TextDecoder decoder;
    load(decoder);
    std::vector<std::vector<std::int64_t>> results(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            auto inputs = decoder.prepareDecoderInputs({9});
            results[i] = run(decoder, inputs, 6);
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
}

// A counting decoder that also projects the window (64 channels, a number of frames known
// only when it runs) and adds nothing from it to the logits: what it computes from the window
// outgrows what the model may keep, and the decoder says so in the log once.
TEST_F(TextDecoderTest, ADecoderThatCannotKeepWhatItComputesFromTheWindowSaysSoOnce) {
    using namespace test_support::ml;
    constexpr std::int64_t channels = 64, S = sequenceLength, E = embedDim;
    ModelBuilder builder("TextDecoder");
    auto& f = builder.function("main");
    f.input("input_ids", {"int32", {1}});
    f.input("cache_length", {"int32", {1}});
    f.input("key_cache", {"fp16", {1, E, 1, S}});
    f.input("value_cache", {"fp16", {1, E, 1, S}});
    f.input("kv_cache_update_mask", {"int32", {1, S}});
    f.input("encoder_output_embeds", {"fp16", {1, channels, 1, -1}}, {{1, 1}, {channels, channels}, {1, 1}, {1, windowSize}});
    f.input("decoder_key_padding_mask", {"fp16", {1, S}});
    whisper::decoderPosition(f, S);
    const auto table = f.weight("logits_table", {"fp16", {S, V}}, positionTable());
    f.op("gather", {{"x", var(table)}, {"indices", var("position")}, {"axis", i32(0)}}, {"fp16", {1, V}}, "row");
    f.op("reshape", {{"x", var("encoder_output_embeds")}, {"shape", i32s({1, channels, -1})}}, {"fp16", {1, channels, -1}}, "frames");
    f.op("transpose", {{"x", var("frames")}, {"perm", i32s({0, 2, 1})}}, {"fp16", {1, -1, channels}}, "by_frame");
    const auto w = f.weight("projection", {"fp16", {channels, channels}}, randomValues(std::size_t(channels * channels), 5, 0.1));
    f.op("linear", {{"x", var("by_frame")}, {"weight", var(w)}}, {"fp16", {1, -1, channels}}, "projected");
    f.op("reduce_sum", {{"x", var("projected")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(false)}}, {"fp16", {1}}, "total");
    f.op("mul", {{"x", var("total")}, {"y", f16(0.0)}}, {"fp16", {1}}, "nothing");
    f.op("add", {{"x", var("row")}, {"y", var("nothing")}}, {"fp16", {1, V}}, "logits_row");
    f.op("reshape", {{"x", var("logits_row")}, {"shape", i32s({1, 1, V})}}, {"fp16", {1, 1, V}}, "logits");
    whisper::decoderCacheUpdates(f, E);
    f.output("logits").output("key_cache_updates").output("value_cache_updates");
    TextDecoder decoder;
    decoder.loadModel(builder.write(folder.path()), platform::ml::ComputeUnits::cpuOnly, false);
    decoder.setTokenizer(tokenizer);

    std::vector<std::string> lines;
    tarvenic::Logging::updateCallback([&](const std::string& line) { lines.push_back(line); });
    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::error);
    MultiArray window({1, channels, 1, windowSize}, MultiArrayDataType::Float16);
    window.fill(0.5);
    auto inputs = decoder.prepareDecoderInputs({9});
    for (std::int64_t t = 0; t < 4; ++t) {
        const auto output = decoder.predictLogits({inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache,
                                                   inputs.kvCacheUpdateMask, window, inputs.decoderKeyPaddingMask});
        EXPECT_EQ(argmax(*output.logits), t);
        advance(inputs, output, t);
    }
    tarvenic::Logging::updateCallback({});
    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Text decoder: what a step computes from the window (0.2 MB) does not fit"), std::string::npos) << lines[0];
}

TEST_F(TextDecoderTest, UnloadingForgetsTheModelAndTheLanguageFilter) {
    TextDecoder decoder;
    load(decoder);
    decoder.setLanguageLogitsFilter(std::make_shared<LanguageLogitsFilter>(std::set<std::int64_t>{10}, V, 1));
    decoder.unloadModel();
    EXPECT_FALSE(decoder.model());
    EXPECT_FALSE(decoder.languageLogitsFilter());
}

// ---- Cache and alignment writes

MultiArray halfArray(std::vector<std::int64_t> shape, float fill = 0) {
    MultiArray array(std::move(shape), MultiArrayDataType::Float16);
    array.fill(fill);
    return array;
}

TEST(UpdateKVCache, WritesEveryChannelAtTheInsertPositions) {
    const auto keys = halfArray({1, 4, 1, 10});
    const auto values = halfArray({1, 4, 1, 10});
    auto keySlice = halfArray({1, 6, 1, 3});
    auto valueSlice = halfArray({1, 6, 1, 3});
    for (std::int64_t c = 0; c < 6; ++c) {
        for (std::int64_t j = 0; j < 3; ++j) {
            keySlice.setValueAt({0, c, 0, j}, double(10 * c + j));
            valueSlice.setValueAt({0, c, 0, j}, -double(10 * c + j));
        }
    }
    TextDecoding::updateKVCache(keys, keySlice, values, valueSlice, 5);
    for (std::int64_t c = 0; c < 4; ++c) {
        for (std::int64_t p = 0; p < 10; ++p) {
            const double expected = p >= 5 && p < 8 ? double(10 * c + p - 5) : 0.0;
            EXPECT_EQ(keys.valueAt({0, c, 0, p}), expected) << c << ", " << p;
            EXPECT_EQ(values.valueAt({0, c, 0, p}), -expected) << c << ", " << p;
        }
    }
    // The last positions exactly, and an empty slice writes nothing.
    TextDecoding::updateKVCache(keys, keySlice, values, valueSlice, 7);
    const auto before = keys.toFloats();
    TextDecoding::updateKVCache(keys, halfArray({1, 4, 1, 0}), values, halfArray({1, 4, 1, 0}), 10);
    EXPECT_EQ(keys.toFloats(), before);
}

TEST(UpdateKVCache, RefusesWhatWouldWriteOutsideTheCaches) {
    const auto keys = halfArray({1, 4, 1, 10});
    const auto values = halfArray({1, 4, 1, 10});
    const auto slice = halfArray({1, 4, 1, 2}, 1.0f);
    const MultiArray padded({1, 4, 1, 2}, MultiArrayDataType::Float16, {64, 16, 16, 1});
    struct Case {
        const char* name;
        MultiArray keySlice, valueSlice, valueTensor;
        std::int64_t insert;
    };
    for (const Case& c : {
             Case{"past the end", slice, slice, values, 9},
             Case{"negative position", slice, slice, values, -1},
             Case{"fewer channels", halfArray({1, 3, 1, 2}), halfArray({1, 3, 1, 2}), values, 0},
             Case{"another value layout", slice, padded, values, 0},
             Case{"another element size", MultiArray({1, 4, 1, 2}, MultiArrayDataType::Float32), slice, values, 0},
             Case{"a smaller value cache", slice, slice, halfArray({1, 4, 1, 5}), 0},
             Case{"three dimensions", halfArray({1, 4, 2}), halfArray({1, 4, 2}), values, 0},
         }) {
        expectWhisperError([&] { TextDecoding::updateKVCache(keys, c.keySlice, c.valueTensor, c.valueSlice, c.insert); },
                           WhisperError::decodingFailed("Invalid model output"));
        const auto written = keys.toFloats();
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](float v) { return v == 0; })) << c.name;
    }
}

TEST(UpdateAlignmentWeights, WritesTheRowAfterTheInsertPosition) {
    const auto matrix = halfArray({4, 3});
    auto row = halfArray({1, 5});
    for (std::int64_t j = 0; j < 5; ++j) row.setValue(j, double(j + 1));
    TextDecoding::updateAlignmentWeights(matrix, row, 0);
    EXPECT_EQ(matrix.toFloats(), (std::vector<float>{0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    TextDecoding::updateAlignmentWeights(matrix, row, 2);
    EXPECT_EQ(matrix.valueAt({3, 2}), 3.0);

    for (const auto& [slice, insert] : std::vector<std::pair<MultiArray, std::int64_t>>{
             {row, 3}, {row, -1}, {halfArray({1, 2}), 0}, {MultiArray({1, 5}, MultiArrayDataType::Float32), 0},
             {halfArray({5}), 0}}) {
        expectWhisperError([&] { TextDecoding::updateAlignmentWeights(matrix, slice, insert); },
                           WhisperError::decodingFailed("Invalid model output"));
    }
}

// ---- Prefill

struct PrefillCase {
    const char* name;
    bool multilingual;
    std::optional<DecodingOptions> options;
    std::vector<std::int64_t> prompt;
};

DecodingOptions with(std::function<void(DecodingOptions&)> change) {
    DecodingOptions options;
    change(options);
    return options;
}

std::vector<std::int64_t> ids(std::int64_t from, std::int64_t count, std::int64_t step = 1) {
    std::vector<std::int64_t> list;
    for (std::int64_t i = 0; i < count; ++i) list.push_back(from + i * step);
    return list;
}

std::vector<std::int64_t> concat(std::initializer_list<std::vector<std::int64_t>> parts) {
    std::vector<std::int64_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Ids below 8 are text; 8 and up are special.
std::vector<std::int64_t> textIds(std::int64_t count) {
    std::vector<std::int64_t> list;
    for (std::int64_t i = 0; i < count; ++i) list.push_back(i % 8);
    return list;
}

TEST_F(TextDecoderTest, PrefillBuildsTheForcedPrompt) {
    const auto previous200 = textIds(200);
    const std::vector<std::int64_t> last111(previous200.end() - 111, previous200.end());
    const auto prefix300 = textIds(300);
    const auto tail = [&](std::size_t n) { return std::vector<std::int64_t>(prefix300.end() - n, prefix300.end()); };
    const std::vector<PrefillCase> cases{
        {"no options", true, std::nullopt, {9}},
        {"english model", false, with([](auto& o) { o.language = "fr"; o.task = DecodingTask::translate; }), {9, 17}},
        {"without timestamps", true, with([](auto& o) { o.withoutTimestamps = true; }), {9, 10, 13, 16}},
        {"french", true, with([](auto& o) { o.language = "fr"; }), {9, 11, 13, 17}},
        {"unknown language", true, with([](auto& o) { o.language = "xx"; }), {9, 10, 13, 17}},
        {"translate", true, with([](auto& o) { o.task = DecodingTask::translate; }), {9, 10, 12, 17}},
        {"previous text", true, with([&](auto& o) { o.promptTokens = previous200; }),
         concat({{14}, last111, {9, 10, 13, 17}})},
        {"only special previous text", true, with([](auto& o) { o.promptTokens = ids(8, 5); }), {9, 10, 13, 17}},
        {"special tokens dropped", false, with([](auto& o) { o.promptTokens = {1, 9, 2}; o.prefixTokens = {15, 4}; }),
         {14, 1, 2, 9, 17, 4}},
        {"prefix after a 4-token prompt", true, with([&](auto& o) { o.prefixTokens = prefix300; }),
         concat({{9, 10, 13, 17}, tail(112)})},
        {"prefix after a 115-token prompt", true,
         with([&](auto& o) { o.promptTokens = textIds(110); o.prefixTokens = prefix300; }),
         concat({{14}, textIds(110), {9, 10, 13, 17}, tail(107)})},
    };
    TextDecoder decoder;
    load(decoder);
    for (const auto& c : cases) {
        decoder.setIsModelMultilingual(c.multilingual);
        auto inputs = decoder.prepareDecoderInputs({9});
        inputs.kvCacheUpdateMask.setValue(0, 0);
        inputs.decoderKeyPaddingMask.setValue(0, -10000);
        decoder.prefillDecoderInputs(inputs, c.options);
        EXPECT_EQ(inputs.initialPrompt, c.prompt) << c.name;
        EXPECT_EQ(inputs.kvCacheUpdateMask.value(0), 1) << c.name;
        EXPECT_EQ(inputs.decoderKeyPaddingMask.value(0), 0) << c.name;
    }
}

TEST_F(TextDecoderTest, PrefillEdgesOfThePromptRoom) {
    TextDecoder decoder;
    load(decoder);
    decoder.setIsModelMultilingual(true);
    auto inputs = decoder.prepareDecoderInputs({9});
    // 111 previous tokens make a prompt of 116: the prefix gets 106; at 222 it gets none.
    auto options = with([](auto& o) { o.promptTokens = textIds(111); o.prefixTokens = textIds(300); });
    decoder.prefillDecoderInputs(inputs, options);
    EXPECT_EQ(inputs.initialPrompt.size(), 116u + 106u);

    tokenizer->vocabulary.erase("<|translate|>");
    decoder.prefillDecoderInputs(inputs, with([](auto& o) { o.task = DecodingTask::translate; }));
    EXPECT_EQ(inputs.initialPrompt, (std::vector<std::int64_t>{9, 10, 13, 17})) << "no translate token";

    TextDecoder withoutTokenizer;
    const auto before = inputs.initialPrompt;
    expectWhisperError([&] { withoutTokenizer.prefillDecoderInputs(inputs, std::nullopt); },
                       WhisperError::tokenizerUnavailable("Tokenizer is unavailable"));
    EXPECT_EQ(inputs.initialPrompt, before);
}

}  // namespace
}  // namespace osmilune
