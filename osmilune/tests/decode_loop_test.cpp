#include "osmilune/core/text/greedy_token_sampler.hpp"
#include "osmilune/core/text/suppress_tokens_filter.hpp"
#include "osmilune/core/text/timestamp_rules_filter.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/fake_whisper_tokenizer.hpp"
#include "osmilune/utilities/low_priority_worker.hpp"
#include "osmilune/utilities/text_utilities.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/log_lines.hpp"
#include "test_support/ml/whisper_models.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace osmilune {
namespace {

using namespace testing_support;
namespace whisper = test_support::ml::whisper;
using Tokens = std::vector<std::int64_t>;
constexpr std::int64_t encoderFrames = 6;
constexpr std::int64_t sot = 9, en = 10, fr = 11, transcribe = 13, previous = 14, noTimestamps = 16;
constexpr std::int64_t flat = -1;

// Row p favours script[p] (flat: every logit equal); rows past the script favour `rest`.
std::vector<double> scriptTable(const Tokens& script, std::int64_t rows, std::int64_t rest = 4) {
    std::vector<double> table(static_cast<std::size_t>(rows * V), 0.0);
    for (std::int64_t p = 0; p < rows; ++p) {
        const std::int64_t favourite = p < static_cast<std::int64_t>(script.size()) ? script[p] : rest;
        if (favourite != flat) table[p * V + favourite] = 10.0;
    }
    return table;
}

// Waits for the progress jobs before chosen steps, so a stop request lands deterministically;
// first it sets `release`, which a callback may hold its answer back for.
class WaitingSampler : public TokenSampling {
public:
    explicit WaitingSampler(std::int64_t waitFromCall, std::atomic<bool>* release = nullptr)
        : waitFromCall_(waitFromCall), release_(release) {}
    SamplingResult update(const Tokens& tokens, const MultiArray& logits, const std::vector<float>& logProbs) override {
        if (calls_++ >= waitFromCall_) {
            if (release_) release_->store(true);
            LowPriorityWorker::shared().waitUntilIdle();
        }
        return greedy_.update(tokens, logits, logProbs);
    }
    SamplingResult finalize(const Tokens& tokens, const std::vector<float>& logProbs) override {
        return greedy_.finalize(tokens, logProbs);
    }

private:
    GreedyTokenSampler greedy_{Float16(0.0f), E, DecodingOptions{}};
    std::int64_t waitFromCall_;
    std::atomic<bool>* release_;
    std::int64_t calls_ = 0;
};

class DecodeLoop : public testing::Test {
protected:
    // A loaded counting decoder whose rows follow the script.
    std::unique_ptr<TextDecoder> decoder(const Tokens& script, std::int64_t sequenceLength = 224,
                                         bool multilingual = true) {
        return decoderWithTable(scriptTable(script, sequenceLength), sequenceLength, multilingual);
    }
    std::unique_ptr<TextDecoder> decoderWithTable(const std::vector<double>& table, std::int64_t sequenceLength = 224,
                                                  bool multilingual = true) {
        const auto parent = folder.path() / std::to_string(models++);
        std::filesystem::create_directories(parent);
        whisper::DecoderSizes sizes{
            .embedDim = 4, .sequenceLength = sequenceLength, .windowSize = encoderFrames, .vocabulary = V};
        auto result = std::make_unique<TextDecoder>();
        result->loadModel(whisper::writeCountingDecoder(parent, sizes, table),
                          platform::ml::ComputeUnits::cpuOnly, false);
        result->setTokenizer(tokenizer);
        result->setIsModelMultilingual(multilingual);
        return result;
    }

    DecodingResult decode(TextDecoder& target, const Tokens& prompt, const DecodingOptions& options,
                          const TranscriptionCallback& callback = {}, TokenSampling* sampler = nullptr) {
        inputs = std::make_unique<DecodingInputs>(target.prepareDecoderInputs(prompt));
        GreedyTokenSampler greedy(Float16(0.0f), E, options);
        return target.decodeText(encoderOutput, *inputs, sampler ? *sampler : greedy, options, callback);
    }

    static DecodingOptions plain() {
        DecodingOptions options;
        options.withoutTimestamps = true;
        return options;
    }

    platform::TemporaryFolder folder;
    int models = 0;
    std::shared_ptr<FakeWhisperTokenizer> tokenizer = std::make_shared<FakeWhisperTokenizer>();
    MultiArray encoderOutput{{1, 2, 1, encoderFrames}, MultiArrayDataType::Float16};
    std::unique_ptr<DecodingInputs> inputs;
};

const Tokens fourTokenPrompt{sot, en, transcribe, noTimestamps};

TEST_F(DecodeLoop, AOneTokenPromptWithoutSampleLengthPredictsNothing) {
    auto target = decoder({});
    auto options = plain();
    options.sampleLength = 0;
    const auto result = decode(*target, {sot}, options);
    EXPECT_EQ(result.tokens, (Tokens{sot, E}));
    EXPECT_EQ(result.avgLogProb, 0.0f);
    EXPECT_EQ(target->model()->predictionCount(), 0);
    EXPECT_EQ(result.timings->totalDecodingLoops, 0);
}

TEST_F(DecodeLoop, ForcesThePromptThenSamplesUntilTheEndToken) {
    // A completion predicted at a prompt step (row 0) is ignored; the sampled end (row 5) is not
    // appended, finalize adds it with 0.
    auto target = decoder({E, 1, 2, 5, 6, E});
    const auto result = decode(*target, fourTokenPrompt, plain());
    EXPECT_EQ(result.tokens, (Tokens{sot, en, transcribe, noTimestamps, 5, 6, E}));
    ASSERT_EQ(result.tokenLogProbs.size(), 7u);
    EXPECT_EQ(result.tokenLogProbs[0].at(sot), 0.0f);
    EXPECT_EQ(result.tokenLogProbs[6].at(E), 0.0f);
    const float sampledLogProb = result.tokenLogProbs[4].at(5);
    EXPECT_LT(sampledLogProb, 0.0f);
    EXPECT_FLOAT_EQ(result.avgLogProb, 2 * sampledLogProb / 7);
    EXPECT_EQ(result.text, "<|startoftranscript|><|en|><|transcribe|><|notimestamps|>w5w6<|endoftext|>");
    EXPECT_EQ(result.language, "en");
    EXPECT_EQ(result.temperature, 0.0f);
    EXPECT_EQ(result.noSpeechProb, 0.0f);
    EXPECT_FALSE(result.fallback);
    EXPECT_EQ(result.timings->totalDecodingLoops, 6);
    EXPECT_EQ(result.timings->totalKVUpdateRuns, 5) << "the stopping step writes no cache";
    ASSERT_TRUE(result.cache);
    EXPECT_TRUE(result.cache->alignmentWeights);
    // Every fed token sits in the value cache at its position.
    for (std::int64_t p = 0; p < 5; ++p) {
        EXPECT_EQ(inputs->valueCache.valueAt({0, 0, 0, p}), double(Tokens{sot, en, transcribe, noTimestamps, 5}[p]));
    }
}

TEST_F(DecodeLoop, RunsAtMostTheTokenContextAndTheCache) {
    auto full = decoder({});
    const auto result = decode(*full, fourTokenPrompt, plain());
    EXPECT_EQ(full->model()->predictionCount(), 223);
    EXPECT_EQ(result.timings->totalDecodingLoops, 223);
    EXPECT_EQ(result.tokens.size(), 224u);
    EXPECT_EQ(result.tokens.back(), E);

    // A cache of 100 positions: 99 steps, nothing written past it.
    auto shortCache = decoder({}, 100);
    const auto capped = decode(*shortCache, fourTokenPrompt, plain());
    EXPECT_EQ(shortCache->model()->predictionCount(), 99);
    EXPECT_EQ(capped.tokens.size(), 4u + 96u + 1u);
}

TEST_F(DecodeLoop, AnImprobableFirstTokenEndsTheWindowForAFallback) {
    auto target = decoder({1, 2, 3, flat});
    const auto result = decode(*target, fourTokenPrompt, plain());
    EXPECT_EQ(result.tokens, (Tokens{sot, en, transcribe, noTimestamps, E}));
    ASSERT_TRUE(result.fallback);
    EXPECT_TRUE(result.fallback->needsFallback);
    EXPECT_EQ(result.fallback->fallbackReason, "firstTokenLogProbThreshold");

    auto options = plain();
    options.noSpeechThreshold = -0.5f;
    auto fluent = decoder({1, 2, 3, 5, E});
    const auto silent = decode(*fluent, fourTokenPrompt, options);
    ASSERT_TRUE(silent.fallback);
    EXPECT_FALSE(silent.fallback->needsFallback);
    EXPECT_EQ(silent.fallback->fallbackReason, "silence");
}

TEST_F(DecodeLoop, LanguageOfTheResult) {
    auto target = decoder({1, 2, 3, 5, E});
    auto french = plain();
    french.language = "fr";
    auto result = decode(*target, fourTokenPrompt, french);
    EXPECT_EQ(result.language, "fr");
    EXPECT_EQ(result.languageProbs, (std::map<std::string, float>{{"fr", 0.0f}}));

    result = decode(*target, {sot, fr, transcribe, noTimestamps}, plain());
    EXPECT_EQ(result.language, "fr");
    EXPECT_EQ(result.languageProbs, (std::map<std::string, float>{{"fr", 0.0f}}));

    auto english = decoder({1, 5, E});
    result = decode(*english, {sot, noTimestamps}, plain());
    EXPECT_EQ(result.language, "en");
    EXPECT_EQ(result.languageProbs, (std::map<std::string, float>{{"en", 0.0f}}));
}

TEST_F(DecodeLoop, APreviousTextPromptStaysOutOfTheResultAndTheAlignmentRows) {
    const Tokens sampled{5, 6, 7};
    Tokens script{1, 2, 3};
    script.insert(script.end(), sampled.begin(), sampled.end());
    script.push_back(E);
    auto plainDecoder = decoder(script);
    const auto without = decode(*plainDecoder, fourTokenPrompt, plain());
    const auto rowsWithout = inputs->alignmentWeights.toFloats();

    Tokens shifted{0, 0, 0};
    shifted.insert(shifted.end(), script.begin(), script.end());
    auto promptedDecoder = decoder(shifted);
    Tokens prompt{previous, 1, 2};
    prompt.insert(prompt.end(), fourTokenPrompt.begin(), fourTokenPrompt.end());
    const auto with = decode(*promptedDecoder, prompt, plain());
    EXPECT_EQ(with.tokens, without.tokens);
    EXPECT_EQ(with.text, without.text);
    EXPECT_EQ(with.avgLogProb, without.avgLogProb);
    // Row r (r >= 1) is written by the step predicting result token r, except the stopping
    // step's end token; it holds that step's position + frame, 3 later with the prompt.
    const std::size_t resultLength = with.tokens.size();
    for (std::size_t r = 0; r < resultLength + 2; ++r) {
        const bool written = r >= 1 && r + 1 < resultLength;
        const double rowStart = inputs->alignmentWeights.valueAt({static_cast<std::int64_t>(r), 0});
        EXPECT_EQ(rowStart, written ? double(r - 1 + 3) : 0.0) << "row " << r;
        EXPECT_EQ(rowsWithout[r * encoderFrames], written ? float(r - 1) : 0.0f) << "row " << r;
    }
}

TEST_F(DecodeLoop, AModelTimestampReplacesThePromptsTimestamp) {
    auto target = decoder({T + 3, 5, E}, 224, false);
    DecodingOptions options;  // timestamps on: prompt [sot, T + 0]
    const auto result = decode(*target, {sot, T}, options);
    EXPECT_EQ(result.tokens, (Tokens{sot, T + 3, 5, E}));
    EXPECT_EQ(inputs->valueCache.valueAt({0, 0, 0, 1}), double(T + 3)) << "the prediction is what the model was fed";
}

TEST_F(DecodeLoop, FilterListFollowsTheOptions) {
    auto target = decoder({});
    DecodingOptions options;
    options.maxInitialTimestamp = 1.0f;
    options.suppressTokens = {8, 9};
    options.suppressBlank = true;
    const auto filters = target->createLogitsFilters(options, 4, *tokenizer);
    ASSERT_EQ(filters.size(), 3u);
    const auto* suppress = dynamic_cast<const SuppressTokensFilter*>(filters[1].get());
    ASSERT_TRUE(suppress);
    EXPECT_TRUE(suppress->suppressTokens.empty()) << "special ids are left out";
    const auto* timestamps = dynamic_cast<const TimestampRulesFilter*>(filters[2].get());
    ASSERT_TRUE(timestamps);
    EXPECT_EQ(timestamps->maxInitialTimestampIndex, 50);
    EXPECT_EQ(timestamps->sampleBegin, 4);
    EXPECT_TRUE(timestamps->isModelMultilingual);
    EXPECT_TRUE(target->createLogitsFilters(plain(), 4, *tokenizer).empty());
}

TEST_F(DecodeLoop, ACallbacksFalseAtASampledStepStopsTheWindow) {
    auto target = decoder({});
    // The answer for the first sampled token is held back until the next step's sampling, which
    // then waits for it: the loop's own check after that first step never sees it early.
    std::atomic<bool> released{false};
    const auto stopAtFirstSampled = [&released](const TranscriptionProgress& progress) -> std::optional<bool> {
        if (progress.tokens.size() != fourTokenPrompt.size() + 1) return true;
        while (!released.load()) std::this_thread::yield();
        return false;
    };
    WaitingSampler stopping(4, &released);
    const auto stopped = decode(*target, fourTokenPrompt, plain(), stopAtFirstSampled, &stopping);
    EXPECT_EQ(stopped.tokens.size(), fourTokenPrompt.size() + 3) << "two sampled tokens and the end";

    const auto falseAtPrompt = [](const TranscriptionProgress& progress) -> std::optional<bool> {
        return progress.tokens.size() == fourTokenPrompt.size() ? std::optional(false) : std::nullopt;
    };
    auto finishing = decoder({1, 2, 3, 5, 6, 7, E});
    WaitingSampler waiting(0);
    tarvenic::hub::testing_support::LogLines log;
    const auto full = decode(*finishing, fourTokenPrompt, plain(), falseAtPrompt, &waiting);
    EXPECT_EQ(full.tokens, (Tokens{sot, en, transcribe, noTimestamps, 5, 6, 7, E}));
    LowPriorityWorker::shared().waitUntilIdle();
    EXPECT_TRUE(log.startingWith("Early stop flag not found").empty());
    EXPECT_TRUE(log.contains("Early stopping") == false);
}

// Samples greedily and says when the window's last token was sampled.
class CompletionFlagSampler : public TokenSampling {
public:
    explicit CompletionFlagSampler(std::atomic<bool>& completed) : completed_(completed) {}
    SamplingResult update(const Tokens& tokens, const MultiArray& logits, const std::vector<float>& logProbs) override {
        auto result = greedy_.update(tokens, logits, logProbs);
        if (result.completed) completed_.store(true);
        return result;
    }
    SamplingResult finalize(const Tokens& tokens, const std::vector<float>& logProbs) override {
        return greedy_.finalize(tokens, logProbs);
    }

private:
    GreedyTokenSampler greedy_{Float16(0.0f), E, DecodingOptions{}};
    std::atomic<bool>& completed_;
};

TEST_F(DecodeLoop, NoProgressCallbackRunsAfterTheWindowReturns) {
    // The first callback holds the worker until the decoder has sampled its last token, so
    // every step's job is still queued when the loop ends; a caller may free what its
    // callback uses as soon as the window returns.
    auto target = decoder({1, 2, 3, 5, 6, E});
    std::atomic<bool> completed{false};
    std::atomic<int> calls{0};
    const auto slow = [&](const TranscriptionProgress&) -> std::optional<bool> {
        if (calls.fetch_add(1) == 0) {
            while (!completed.load()) std::this_thread::yield();
        }
        return std::nullopt;
    };
    CompletionFlagSampler sampler(completed);
    decode(*target, fourTokenPrompt, plain(), slow, &sampler);
    EXPECT_EQ(calls.load(), 5) << "progress jobs were left to run after the window returned";
}

TEST_F(DecodeLoop, ProgressShowsTheTokensSoFar) {
    auto target = decoder({1, 2, 3, 5, 6, E});
    std::mutex lock;
    std::vector<TranscriptionProgress> seen;
    const auto record = [&](const TranscriptionProgress& progress) -> std::optional<bool> {
        std::lock_guard guard(lock);
        seen.push_back(progress);
        return std::nullopt;
    };
    auto options = plain();
    options.skipSpecialTokens = true;
    decode(*target, fourTokenPrompt, options, record);
    LowPriorityWorker::shared().waitUntilIdle();
    ASSERT_EQ(seen.size(), 5u) << "every step but the stopping one";
    EXPECT_EQ(seen.back().text, "w5w6");
    EXPECT_EQ(seen.back().tokens, (Tokens{sot, en, transcribe, noTimestamps, 5, 6}));
    EXPECT_FALSE(seen.back().temperature);
    EXPECT_EQ(seen.back().compressionRatio, TextUtilities::compressionRatio(seen.back().tokens));
    EXPECT_EQ(seen.back().timings.totalKVUpdateRuns, 5);
    EXPECT_EQ(seen.back().timings.totalDecodingLoops, 4) << "this step's loop is not counted yet";
}

TEST_F(DecodeLoop, DumpsTheFirstFourStepsWithinTheArrays) {
    auto target = decoder({1, 2, 3, 5, E});
    tarvenic::hub::testing_support::LogLines log;
    decode(*target, fourTokenPrompt, plain());
    const auto lines = log.all();
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "--------------- DECODER INPUTS DEBUG ---------------") headers.push_back(i);
    }
    ASSERT_EQ(headers.size(), 4u) << "steps 0 to 3 only";
    const std::size_t step3 = headers[3];
    ASSERT_GT(lines.size(), step3 + 6);
    EXPECT_EQ(lines[step3 + 1], "Cache Length:  3 Input Token:   16");
    // Row i of the alignment weights (i x encoderFrames): step 2 wrote row 3 with its position 2.
    char expected[160];
    std::snprintf(expected, sizeof expected, "%9.6f | %9.6f | %9.6f | %11.0f | %12.0f | %d", 0.0, 0.0, 2.0, 1.0, 0.0, 3);
    EXPECT_EQ(lines[step3 + 6], expected);
    std::snprintf(expected, sizeof expected, "%9.6f | %9.6f | %9.6f | %11.0f | %12.0f | %d", 1.0, double(en), 0.0, 0.0,
                  0.0, 1);
    EXPECT_EQ(lines[step3 + 4], expected);
}

TEST_F(DecodeLoop, FailsWithoutTokenizerPromptOrModel) {
    auto target = decoder({});
    auto prepared = target->prepareDecoderInputs({});
    GreedyTokenSampler sampler(Float16(0.0f), E, plain());
    try {
        target->decodeText(encoderOutput, prepared, sampler, plain());
        ADD_FAILURE() << "an empty prompt decoded";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error, WhisperError::prepareDecoderInputsFailed("Initial prompt must not be empty"));
    }
    prepared.initialPrompt = fourTokenPrompt;
    target->unloadModel();
    try {
        target->decodeText(encoderOutput, prepared, sampler, plain());
        ADD_FAILURE() << "decoded without a model";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error, WhisperError::decodingLogitsFailed("Unable to decode logits"));
    }
    TextDecoder bare;
    try {
        bare.decodeText(encoderOutput, prepared, sampler, plain());
        ADD_FAILURE() << "decoded without a tokenizer";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error, WhisperError::tokenizerUnavailable("Tokenizer is unavailable"));
    }
}

// ---- Language detection step

TEST_F(DecodeLoop, DetectsTheLanguageFromOneStep) {
    // Text outweighs every language token in the model's row; the filter leaves languages only.
    auto table = scriptTable({5}, 224);
    table[fr] = 2.0;
    table[en] = 1.0;
    auto target = decoderWithTable(table);
    auto prepared = target->prepareDecoderInputs({sot});
    GreedyTokenSampler sampler(Float16(0.0f), E, plain());
    auto options = plain();
    options.language = "en";
    const auto result = target->detectLanguage(encoderOutput, prepared, sampler, options, Float16(0.7f));
    EXPECT_EQ(result.language, "fr");
    ASSERT_EQ(result.languageProbs.size(), 1u);
    EXPECT_LE(result.languageProbs.at("fr"), 0.0f);
    EXPECT_TRUE(result.tokens.empty());
    EXPECT_FALSE(result.cache);
    EXPECT_EQ(target->model()->predictionCount(), 1);
    EXPECT_EQ(prepared.inputIds.value(0), double(sot));
    const auto keys = prepared.keyCache.toFloats();
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](float v) { return v == 0; })) << "caches untouched";
    const auto kept = target->languageLogitsFilter();
    ASSERT_TRUE(kept);
    target->detectLanguage(encoderOutput, prepared, sampler, options, Float16(0.0f));
    EXPECT_EQ(target->languageLogitsFilter(), kept) << "made once per decoder";
}

TEST_F(DecodeLoop, AnUnknownLanguageCodeFallsBackToEnglish) {
    tokenizer->vocabulary.erase("<|fr|>");
    tokenizer->vocabulary["<|zz|>"] = fr;
    auto target = decoder({fr});
    auto prepared = target->prepareDecoderInputs({sot});
    GreedyTokenSampler sampler(Float16(0.0f), E, plain());
    tarvenic::hub::testing_support::LogLines log;
    const auto result = target->detectLanguage(encoderOutput, prepared, sampler, plain(), Float16(0.0f));
    EXPECT_EQ(result.language, "en");
    EXPECT_TRUE(result.languageProbs.contains("zz"));
    EXPECT_TRUE(log.contains("Detected language zz is not supported, defaulting to en"));
}

TEST_F(DecodeLoop, DetectionNeedsAModel) {
    TextDecoder bare;
    bare.setTokenizer(tokenizer);
    DecodingInputs prepared = DecodingInputs::create({sot}, 4, 8, encoderFrames);
    GreedyTokenSampler sampler(Float16(0.0f), E, plain());
    try {
        bare.detectLanguage(encoderOutput, prepared, sampler, plain(), Float16(0.0f));
        ADD_FAILURE() << "detected without a model";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error, WhisperError::modelsUnavailable("Failed to read logits size from model"));
    }
}

}  // namespace
}  // namespace osmilune
