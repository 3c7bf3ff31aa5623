// The engine's transcription and detection entry points, run on the tiny speaking Whisper:
// real models, real tokenizer, real window loop.
#include "osmilune/core/osmilune.hpp"

#include "osmilune/core/audio/audio_chunker.hpp"
#include "osmilune/core/audio/energy_vad.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/model_utilities.hpp"
#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/test_audio.hpp"
#include "osmilune/utilities/low_priority_worker.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/whisper_speech_models.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

namespace osmilune {
namespace {

namespace speech = test_support::ml::whisper::speech;
using Results = Osmilune::Results;

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    }
}

// The model folder and the tokenizer under its base, made once for the whole suite.
class SpeakingWhisper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new platform::TemporaryFolder();
        for (auto variant : {ModelVariant::largev3, ModelVariant::tinyEn}) {
            ids_ = speech::writeTokenizer(base() / "models" / ModelUtilities::tokenizerNameForVariant(variant));
        }
        speech::writeModelFolder(modelFolder(), ids_);
        speech::writeModelFolder(englishOnlyFolder(), ids_, 51864);
        speech::writeModelFolder(breakingFolder(), ids_, speech::vocabulary, breakingPeak);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path base() { return folder_->path() / "base"; }
    static std::filesystem::path modelFolder() { return base() / "whisper"; }
    static std::filesystem::path englishOnlyFolder() { return base() / "whisper.en"; }
    // Its mel model fails on windows as loud as this.
    static std::filesystem::path breakingFolder() { return base() / "whisper.breaking"; }
    static constexpr double breakingPeak = 0.75;

    static OsmiluneConfig config(const std::filesystem::path& folder = modelFolder()) {
        OsmiluneConfig value;
        value.modelFolder = folder.string();
        value.tokenizerFolder = base();
        value.load = true;
        return value;
    }
    template <typename Engine = Osmilune>
    static std::shared_ptr<Engine> engine(const OsmiluneConfig& value = config()) {
        return Osmilune::create<Engine>(value);
    }

    // The application's options: chunking at silences, word timings, language given.
    static DecodingOptions applicationOptions() {
        DecodingOptions options;
        options.language = "en";
        options.wordTimestamps = true;
        options.chunkingStrategy = ChunkingStrategy::vad;
        return options;
    }
    static DecodingOptions plainOptions() {
        DecodingOptions options;
        options.language = "en";
        return options;
    }

    static std::vector<float> padded(std::vector<float> samples, std::size_t count) {
        samples.resize(count, 0.0f);
        return samples;
    }

    static inline platform::TemporaryFolder* folder_ = nullptr;
    static inline speech::Ids ids_{};
};

TEST_F(SpeakingWhisper, HearsFiveWordsWithTheirTimesAndDetectsEnglish) {
    auto whisper = engine();
    EXPECT_EQ(whisper->modelVariant(), ModelVariant::largev3);
    EXPECT_TRUE(whisper->textDecoder()->isModelMultilingual());

    const auto results = whisper->transcribe(speech::burstAudio(), applicationOptions());
    ASSERT_EQ(results.size(), 1u);
    const auto& result = *results[0];
    EXPECT_EQ(result.text(), "Hello world how are you");
    EXPECT_EQ(result.language(), "en");
    const auto segments = result.segments();
    ASSERT_EQ(segments.size(), 2u);
    struct Expected {
        const char* word;
        float start, end;
    };
    const std::vector<std::vector<Expected>> expected{
        {{" Hello", 0.18f, 0.70f}, {" world", 0.70f, 1.08f}},
        {{" how", 1.38f, 1.80f}, {" are", 1.80f, 2.30f}, {" you", 2.30f, 2.80f}}};
    for (std::size_t s = 0; s < segments.size(); ++s) {
        ASSERT_TRUE(segments[s].words) << s;
        const auto& words = *segments[s].words;
        ASSERT_EQ(words.size(), expected[s].size()) << s;
        EXPECT_NEAR(segments[s].start, expected[s].front().start, 0.02) << s;
        EXPECT_NEAR(segments[s].end, expected[s].back().end, 0.02) << s;
        for (std::size_t w = 0; w < words.size(); ++w) {
            EXPECT_EQ(words[w].word, expected[s][w].word);
            EXPECT_NEAR(words[w].start, expected[s][w].start, 0.02) << words[w].word;
            EXPECT_NEAR(words[w].end, expected[s][w].end, 0.02) << words[w].word;
            EXPECT_NEAR(words[w].probability, 1.0f, 1e-3) << words[w].word;
        }
    }
    EXPECT_EQ(result.timings().totalDecodingLoops, 12);
    EXPECT_EQ(result.timings().totalKVUpdateRuns, 11);

    const auto detected = whisper->detectLangauge(speech::burstAudio());
    EXPECT_EQ(detected.language, "en");
    EXPECT_EQ(detected.langProbs.size(), 1u);
}


// A model folder given is used as given: its own tokenizer comes before the hub copy of the
// variant its vocabulary size names, and a damaged one is reported, never downloaded again.
TEST_F(SpeakingWhisper, AModelFolderKeepsItsOwnTokenizerAndADamagedOneIsReported) {
    const tarvenic::hub::testing_support::NetworkMonitorOff monitorOff;
    test_support::FakeModelHub hub;
    const tarvenic::hub::testing_support::ScopedEnvironment endpoint{"HUB_ENDPOINT", hub.endpoint()};
    const auto folderOf = [](const std::shared_ptr<WhisperTokenizer>& tokenizer) {
        const auto* wrapper = dynamic_cast<const WhisperTokenizerWrapper*>(tokenizer.get());
        return wrapper ? wrapper->tokenizerFolder().value_or("") : std::filesystem::path();
    };
    const auto own = base() / "whisper.own";
    speech::writeModelFolder(own, ids_);
    const auto cached = base() / "models" / ModelUtilities::tokenizerNameForVariant(ModelVariant::largev3);
    for (const auto& file : std::filesystem::directory_iterator(cached))
        std::filesystem::copy_file(file.path(), own / file.path().filename());
    EXPECT_EQ(folderOf(engine(config(own))->tokenizer()), own);

    const platform::TemporaryFolder noCache;
    for (const std::string damaged : {"{", "[]", R"({"model": {"type": "BPE", "vocab": 7}})"}) {
        platform::writeFileAtomically(own / "tokenizer.json", damaged);
        for (const auto& tokenizers : {base(), noCache.path()}) {
            auto settings = config(own);
            settings.tokenizerFolder = tokenizers;
            try {
                engine(settings);
                ADD_FAILURE() << damaged << " was read";
            } catch (const WhisperError& error) {
                EXPECT_EQ(error.kind(), WhisperError::Kind::tokenizerUnavailable) << error.what();
                EXPECT_TRUE(std::string(error.what()).starts_with("Tokenizer at " + (own / "tokenizer.json").string() +
                                                                  " is damaged: "))
                    << error.what();
            }
        }
    }
    EXPECT_TRUE(hub.requests().empty());
}

// A model folder whose own tokenizer lacks a word the decoder gives: the rest of the text comes
// back, and the gap is said once at load and the word's id once though it is decoded twice.
TEST_F(SpeakingWhisper, ATokenizerWithoutAWordTheModelDecodesSaysSo) {
    const auto own = base() / "whisper.without-world";
    speech::writeModelFolder(own, ids_);
    auto description = nlohmann::json::parse(speech::tokenizer().json);
    auto& vocabulary = description["model"]["vocab"];
    for (auto entry = vocabulary.begin(); entry != vocabulary.end(); ++entry) {
        if (entry.value() != ids_.word[1]) continue;
        auto& merges = description["model"]["merges"];
        merges.erase(std::find_if(merges.begin(), merges.end(), [&](const nlohmann::json& merge) {
            const std::string pair = merge;
            return pair.substr(0, pair.find(' ')) + pair.substr(pair.find(' ') + 1) == entry.key();
        }));
        vocabulary.erase(entry);
        break;
    }
    platform::writeFileAtomically(own / "tokenizer.json", description.dump());
    platform::writeFileAtomically(own / "tokenizer_config.json", speech::tokenizer().config);

    std::vector<std::string> lines;
    tarvenic::Logging::updateCallback([&](const std::string& line) { lines.push_back(line); });
    auto settings = config(own);
    settings.verbose = true;
    settings.logLevel = tarvenic::Logging::LogLevel::error;
    const auto whisper = engine(settings);
    std::vector<std::string> texts;
    for (int pass = 0; pass < 2; ++pass) texts.push_back(whisper->transcribe(speech::burstAudio(), plainOptions())[0]->text());
    tarvenic::Logging::updateCallback({});
    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);

    EXPECT_EQ(texts, (std::vector<std::string>{"Hello how are you", "Hello how are you"}));
    const auto said = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    const auto id = std::to_string(ids_.word[1]);
    EXPECT_EQ(said("tokenizer.json has no piece for 1 of the model's 51866 token ids (the first is " + id +
                   "); a text with them leaves them out"),
              1);
    EXPECT_EQ(said("tokenizer.json has no piece for the decoded token id " + id + "; the text leaves it out"), 1);
}

TEST_F(SpeakingWhisper, TheVocabularySizeTellsEnglishOnlyModelsFromMultilingualOnes) {
    struct Case {
        std::filesystem::path folder;
        bool multilingual;
        ModelVariant variant;
    };
    for (const auto& row : {Case{modelFolder(), true, ModelVariant::largev3},
                            Case{englishOnlyFolder(), false, ModelVariant::tinyEn}}) {
        auto whisper = engine(config(row.folder));
        EXPECT_EQ(whisper->textDecoder()->isModelMultilingual(), row.multilingual) << row.folder;
        EXPECT_EQ(whisper->modelVariant(), row.variant) << row.folder;
    }
}

TEST_F(SpeakingWhisper, OnlyAudioLongerThanOneWindowWithVadOptionsIsChunked) {
    auto whisper = engine();
    std::vector<std::vector<TranscriptionSegment>> discovered;
    whisper->setSegmentDiscoveryCallback(
        [&](const std::vector<TranscriptionSegment>& segments) { discovered.push_back(segments); });
    int callerSegments = 0;
    const auto callerCallback = [&](const std::vector<TranscriptionSegment>&) { ++callerSegments; };

    // A whole window, with vad: one direct run, reported to the caller's callback.
    auto results = whisper->transcribe(padded(speech::burstAudio(), 480000), applicationOptions(), {}, callerCallback);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_GT(callerSegments, 0);
    EXPECT_TRUE(discovered.empty());
    // One sample more without options: still direct, to the engine's callback.
    callerSegments = 0;
    results = whisper->transcribe(padded(speech::burstAudio(), 480001));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(discovered.empty());

    // With vad: one result per chunk, each moved to its chunk's start; the callbacks see the
    // chunk offsets plus the array's offset, the caller's own callback nothing.
    auto audio = padded(speech::burstAudio(), 480001);
    const auto tail = speech::burstAudio();
    std::copy(tail.begin(), tail.end(), audio.begin() + 400000);
    const auto chunks = VADAudioChunker(16000, std::make_shared<EnergyVAD>()).chunkAll(audio, 480000,
                                                                                      applicationOptions());
    ASSERT_GE(chunks.size(), 2u);
    discovered.clear();
    callerSegments = 0;
    results = whisper->transcribe(audio, std::int64_t{32000}, applicationOptions(), {}, callerCallback);
    EXPECT_EQ(callerSegments, 0);
    ASSERT_EQ(results.size(), chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const float chunkStart = static_cast<float>(chunks[i].seekOffsetIndex) / 16000.0f;
        EXPECT_FLOAT_EQ(results[i]->seekTime().value_or(-1), chunkStart) << i;
        for (const auto& segment : results[i]->segments()) {
            EXPECT_GE(segment.start, chunkStart) << i;
            EXPECT_GE(segment.seek, chunks[i].seekOffsetIndex) << i;
        }
    }
    std::vector<float> reportedStarts, returnedStarts;
    for (const auto& window : discovered) {
        for (const auto& segment : window) reportedStarts.push_back(segment.start);
    }
    for (const auto& result : results) {
        for (const auto& segment : result->segments()) returnedStarts.push_back(segment.start);
    }
    std::sort(reportedStarts.begin(), reportedStarts.end());
    ASSERT_EQ(reportedStarts.size(), returnedStarts.size());
    for (std::size_t i = 0; i < returnedStarts.size(); ++i) {
        EXPECT_NEAR(reportedStarts[i], returnedStarts[i] + 2.0f, 1e-3) << i;
    }
}

TEST_F(SpeakingWhisper, AnOffsetMovesOnlyTheReportedSegmentsOfTheDirectRoad) {
    auto whisper = engine();
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{32000}}) {
        std::vector<TranscriptionSegment> reported;
        const auto results = whisper->transcribe(
            speech::burstAudio(), offset, applicationOptions(), {},
            [&](const std::vector<TranscriptionSegment>& segments) { reported = segments; });
        ASSERT_EQ(results.size(), 1u);
        const auto returned = results[0]->segments();
        ASSERT_EQ(reported.size(), returned.size());
        const float seconds = static_cast<float>(offset) / 16000.0f;
        for (std::size_t i = 0; i < returned.size(); ++i) {
            EXPECT_EQ(reported[i].seek, returned[i].seek + offset);
            EXPECT_FLOAT_EQ(reported[i].start, returned[i].start + seconds);
            EXPECT_FLOAT_EQ(reported[i].end, returned[i].end + seconds);
            ASSERT_TRUE(reported[i].words && returned[i].words);
            EXPECT_FLOAT_EQ(reported[i].words->front().start, returned[i].words->front().start + seconds);
        }
        EXPECT_NEAR(returned.front().start, 0.18f, 0.02f);  // returned times stay on the array's line
    }
}

// A chunk whose model run fails is returned to the caller with its place and error and left out
// of the results; a stopped run returns every chunk it left out.
TEST_F(SpeakingWhisper, EveryLeftOutChunkIsToldWithItsPlaceAndError) {
    auto whisper = engine(config(breakingFolder()));

    // Quiet words at the start, loud ones (past the model's limit) in the second chunk.
    auto audio = padded(speech::burstAudio(), 480001);
    const auto tail = speech::burstAudio();
    std::transform(tail.begin(), tail.end(), audio.begin() + 400000, [](float x) { return x * 1.8f; });
    const auto chunks = VADAudioChunker(16000, std::make_shared<EnergyVAD>()).chunkAll(audio, 480000,
                                                                                      applicationOptions());
    ASSERT_EQ(chunks.size(), 2u);
    ASSERT_GT(chunks[1].seekOffsetIndex, 0);
    const auto [results, leftOut] = whisper->transcribeArray(audio, std::int64_t{32000}, applicationOptions());
    auto failures = leftOut;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FLOAT_EQ(results[0]->seekTime().value_or(-1), 0.0f) << "the quiet chunk's result";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].startSample, 32000 + chunks[1].seekOffsetIndex);
    EXPECT_EQ(failures[0].sampleCount, static_cast<std::int64_t>(chunks[1].audioSamples.size()));
    EXPECT_TRUE(messageOf(failures[0].error).ends_with("index 1 is out of range for a dimension of 1"))
        << messageOf(failures[0].error);

    // Stopped: both chunks are left out and told, as cancellations; the direct road tells nothing.
    failures.clear();
    std::stop_source stop;
    stop.request_stop();
    auto stopped = whisper->transcribeArray(audio, 0, applicationOptions(), {}, {}, stop.get_token());
    failures = stopped.leftOut;
    EXPECT_TRUE(stopped.results.empty());
    ASSERT_EQ(failures.size(), 2u);
    for (const auto& failure : failures) {
        EXPECT_THROW(std::rethrow_exception(failure.error), tarvenic::hub::CancellationError);
    }
    EXPECT_EQ(failures[1].startSample, chunks[1].seekOffsetIndex);
    failures.clear();
    EXPECT_THROW(failures = whisper->transcribeArray(speech::burstAudio(), 0, applicationOptions(), {}, {},
                                                     stop.get_token())
                                .leftOut,
                 tarvenic::hub::CancellationError);
    EXPECT_TRUE(failures.empty());
}

// Models whose weights went bad: the run fails naming the model and the output, instead of
// hearing silence or noise in numbers that are no numbers.
TEST_F(SpeakingWhisper, AModelOutputThatIsNotANumberFailsTheRun) {
    const struct {
        const char* model;
        const char* output;
        double factor;
    } cases[] = {{"MelSpectrogram", "melspectrogram_features", std::nan("")},
                 {"AudioEncoder", "encoder_output_embeds", std::nan("")},
                 {"TextDecoder", "logits", HUGE_VAL},
                 {"TextDecoder", "key_cache_updates", -HUGE_VAL}};
    for (const auto& c : cases) {
        const auto folder = base() / (std::string("whisper.broken.") + c.model + "." + c.output);
        speech::writeModelFolder(folder, ids_);
        test_support::ml::scaleOutput(folder / (std::string(c.model) + ".mlmodelc"), c.output, c.factor);
        auto whisper = engine(config(folder));
        try {
            whisper->transcribe(speech::burstAudio(), plainOptions());
            ADD_FAILURE() << c.model << " " << c.output << " was heard";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("Prediction failed for model '") + c.model +
                                                     "': non-finite values in '" + c.output + "'"),
                      std::string::npos)
                << error.what();
        }
    }
}

// Holds each mel run until `group` runs are in (or all of them), so that a batch that runs
// more arrays at once than allowed shows it; records how many ran at once and their sizes.
class CountingExtractor : public FeatureExtractor {
public:
    int group = 1;
    int total = 0;
    int most = 0;
    std::vector<std::int64_t> sizes;

    std::optional<platform::ml::MultiArray> logMelSpectrogram(const platform::ml::MultiArray& audio,
                                                              std::stop_token stop) override {
        {
            std::unique_lock guard(lock_);
            sizes.push_back(audio.count());
            ++active_;
            most = std::max(most, active_);
            const int entered = ++entered_;
            const int groupEnd = std::min(((entered - 1) / group + 1) * group, total);
            changed_.notify_all();
            // A guard against a hang, not a measure: a correct run never waits long.
            changed_.wait_for(guard, std::chrono::seconds(30), [&] { return entered_ >= groupEnd; });
        }
        auto result = FeatureExtractor::logMelSpectrogram(audio, stop);
        std::lock_guard guard(lock_);
        --active_;
        return result;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int active_ = 0;
    int entered_ = 0;
};

TEST_F(SpeakingWhisper, BatchesRunAtMostTheWorkerCountAtOnceAndKeepTheInputOrder) {
    auto extractor = std::make_shared<CountingExtractor>();
    extractor->group = 2;
    extractor->total = 5;
    auto value = config();
    value.featureExtractor = extractor;
    auto whisper = engine(value);

    std::vector<std::vector<float>> arrays;
    // One window each (the decoder moves the seek to 3.0 s), of lengths 3.0 ... 4.0 s.
    for (std::size_t i = 0; i < 5; ++i) arrays.push_back(padded(speech::burstAudio(), 48000 + i * 4000));
    auto options = plainOptions();
    options.concurrentWorkerCount = 2;
    std::mutex lock;
    std::set<std::int64_t> windowIds;
    const auto outcomes = whisper->transcribeWithResults(arrays, options, [&](const TranscriptionProgress& progress) {
        std::lock_guard guard(lock);
        windowIds.insert(progress.windowId);
        return std::optional<bool>();
    });
    LowPriorityWorker::shared().waitUntilIdle();
    EXPECT_EQ(extractor->most, 2);
    EXPECT_EQ(windowIds, (std::set<std::int64_t>{0, 1, 2, 3, 4}));
    ASSERT_EQ(outcomes.size(), 5u);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_FALSE(outcomes[i].error) << messageOf(outcomes[i].error);
        ASSERT_EQ(outcomes[i].results.size(), 1u);
        EXPECT_DOUBLE_EQ(outcomes[i].results[0]->timings().inputAudioSeconds, 3.0 + 0.25 * double(i));
    }
}

TEST_F(SpeakingWhisper, BatchesRefuseUnbalancedInputsAndReturnNothingForNothing) {
    auto whisper = engine();
    const std::vector<std::vector<float>> three(3, speech::burstAudio());
    struct Case {
        std::vector<std::optional<DecodingOptions>> options;
        std::optional<std::vector<std::int64_t>> offsets;
        const char* message;
    };
    for (const auto& row : {Case{{plainOptions(), plainOptions()}, std::nullopt,
                                 "The number of audio arrays and decoding options must be balanced."},
                            Case{{plainOptions(), plainOptions(), plainOptions()}, std::vector<std::int64_t>{0},
                                 "The number of audio arrays and seek offset indexes must be balanced."}}) {
        const auto outcomes = whisper->transcribeWithOptions(three, row.options, row.offsets);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(messageOf(outcomes[0].error), row.message);
    }
    EXPECT_TRUE(whisper->transcribeWithResults(std::vector<std::vector<float>>{}, plainOptions()).empty());
    EXPECT_TRUE(whisper->transcribe(std::vector<std::vector<float>>{}).empty());
}

TEST_F(SpeakingWhisper, AnEngineLetGoDuringABatchFailsTheArraysStillToCome) {
    auto whisper = engine();
    whisper->setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>&) { whisper.reset(); });
    auto options = plainOptions();
    options.concurrentWorkerCount = 1;
    auto* raw = whisper.get();
    const auto outcomes = raw->transcribe(std::vector<std::vector<float>>(2, speech::burstAudio()), options);
    EXPECT_FALSE(whisper);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].has_value());
    EXPECT_FALSE(outcomes[1].has_value());

    auto again = engine();
    again->setSegmentDiscoveryCallback([&](const std::vector<TranscriptionSegment>&) { again.reset(); });
    auto* second = again.get();
    const auto detailed = second->transcribeWithResults(std::vector<std::vector<float>>(2, speech::burstAudio()),
                                                        options);
    ASSERT_EQ(detailed.size(), 2u);
    EXPECT_EQ(messageOf(detailed[1].error), "Osmilune instance was deallocated");
}

TEST_F(SpeakingWhisper, AStoppedRunThrowsTheCancellationAndStartsAFreshProgress) {
    auto whisper = engine();
    const auto before = whisper->progress();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(whisper->transcribe(speech::burstAudio(), plainOptions(), {}, {}, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_NE(whisper->progress(), before);
    EXPECT_EQ(whisper->progress()->totalUnitCount(), 0);

    // On the chunked road every chunk fails: no results, nothing thrown.
    auto options = applicationOptions();
    EXPECT_TRUE(whisper->transcribe(padded(speech::burstAudio(), 480001), options, {}, {}, stop.get_token()).empty());
}

class SpeakingWhisperFiles : public SpeakingWhisper {
protected:
    std::string wav(const std::string& name, const std::vector<float>& samples) {
        const auto path = files.file(name);
        testing_support::writeWav(path, 16000, {samples});
        return path;
    }
    std::shared_ptr<Osmilune> watchedEngine() {
        auto whisper = engine();
        whisper->setTranscriptionStateCallback([this](TranscriptionState state) { states.push_back(state); });
        return whisper;
    }

    testing_support::TemporaryFolder files;
    std::vector<TranscriptionState> states;
};

using State = TranscriptionState;

TEST_F(SpeakingWhisperFiles, FullFilesKeepTheirPlacesWhenOneIsMissing) {
    auto whisper = watchedEngine();
    const auto ok = wav("ok.wav", speech::burstAudio());
    const auto results = whisper->transcribe(std::vector<std::string>{ok, files.file("missing.wav"), ok}, std::nullopt,
                                             plainOptions());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0] && results[2]);
    EXPECT_FALSE(results[1]);
    EXPECT_EQ((*results[0])[0]->text(), "Hello world how are you");
    EXPECT_EQ(states, (std::vector<State>{State::convertingAudio, State::transcribing, State::finished}));
    EXPECT_GT(whisper->currentTimings().audioLoading, 0);

    states.clear();
    EXPECT_TRUE(whisper->transcribe(std::vector<std::string>{}).empty());
    EXPECT_EQ(states, (std::vector<State>{State::convertingAudio, State::transcribing, State::finished}));
    states.clear();
    AudioInputOptions incremental;
    incremental.audioLoadingMode = AudioInputOptions::AudioLoadingMode::incrementalMode();
    EXPECT_TRUE(whisper->transcribe(std::vector<std::string>{}, incremental).empty());
    EXPECT_EQ(states, (std::vector<State>{State::transcribing, State::finished}));

    // A single missing file: its error after the conversion state only.
    states.clear();
    EXPECT_ANY_THROW(whisper->transcribe(files.file("missing.wav"), std::nullopt, plainOptions()));
    EXPECT_EQ(states, (std::vector<State>{State::convertingAudio}));
}

TEST_F(SpeakingWhisperFiles, StreamedChunksComeBackOnTheFilesTimeLine) {
    auto whisper = watchedEngine();
    // 40 s with speech at its start and at 32 s: two chunks of at most one window.
    auto twice = padded(speech::burstAudio(), 40 * 16000);
    const auto second = speech::burstAudio();
    std::copy(second.begin(), second.end(), twice.begin() + 32 * 16000);
    const auto path = wav("twice.wav", twice);
    AudioInputOptions incremental;
    incremental.audioLoadingMode = AudioInputOptions::AudioLoadingMode::incrementalMode(20.0, 1);

    auto clipped = plainOptions();
    clipped.clipTimestamps = {1.0f};
    try {
        whisper->transcribe(path, incremental, clipped);
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.message(),
                  "clipTimestamps is not supported with AudioLoadingMode.incremental. Use .fullFile, or transcribe "
                  "the desired range as a separate call.");
    }
    EXPECT_TRUE(states.empty());

    const auto results = whisper->transcribe(path, incremental, plainOptions());
    EXPECT_EQ(states, (std::vector<State>{State::transcribing, State::finished}));
    ASSERT_GE(results.size(), 2u);
    for (std::size_t i = 1; i < results.size(); ++i) {
        EXPECT_LE(results[i - 1]->seekTime().value_or(0), results[i]->seekTime().value_or(0));
    }
    const auto last = results.back()->segments();
    ASSERT_FALSE(last.empty());
    // The later chunk's segments are on the file's line: past its start, which lies past 15 s.
    EXPECT_GT(results.back()->seekTime().value_or(0), 15.0f);
    EXPECT_GE(last.front().start, *results.back()->seekTime());

    // Several files streamed: the states once for the call, the total time as processing time.
    states.clear();
    const auto outcomes = whisper->transcribeWithResults(std::vector<std::string>{path, files.file("missing.wav")},
                                                         incremental, plainOptions());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].results.size(), results.size());
    EXPECT_TRUE(outcomes[1].error);
    EXPECT_EQ(states, (std::vector<State>{State::transcribing, State::finished}));
    EXPECT_GT(whisper->currentTimings().audioProcessing, 0);

    // A failing chunk: its error after transcribing and finished.
    states.clear();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(whisper->transcribe(path, incremental, plainOptions(), {}, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_EQ(states, (std::vector<State>{State::transcribing, State::finished}));
}

TEST_F(SpeakingWhisperFiles, DetectionRefusesWhatItCannotJudge) {
    auto englishOnly = engine(config(englishOnlyFolder()));
    auto whisper = engine();
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases{
        {[&] { englishOnly->detectLangauge({}); }, "Language detection not supported for this model"},
        {[&] { whisper->detectLangauge({}); }, "Audio samples are nil"},
        {[&] { whisper->detectLanguage(files.file("nowhere.wav")); },
         "Resource path does not exist " + files.file("nowhere.wav")},
    };
    for (const auto& row : cases) {
        try {
            row.call();
            ADD_FAILURE() << row.message;
        } catch (const WhisperError& error) {
            EXPECT_EQ(error.message(), row.message);
        }
    }
}

// A decoder whose language step fails the way a broken model output would.
class BrokenLanguageStep : public TextDecoder {
public:
    DecodingResult detectLanguage(const platform::ml::MultiArray&, DecodingInputs&, TokenSampling&,
                                  const DecodingOptions&, platform::ml::Float16, std::stop_token) override {
        throw WhisperError::decodingFailed("Invalid model output");
    }
};

TEST_F(SpeakingWhisperFiles, DetectionJudgesTheFirstWindowOfAMixedFile) {
    auto extractor = std::make_shared<CountingExtractor>();
    auto value = config();
    value.featureExtractor = extractor;
    auto whisper = engine(value);
    // Stereo, 40 s: only the first window is read and judged.
    const auto long_ = padded(speech::burstAudio(), 40 * 16000);
    const auto path = files.file("stereo.wav");
    testing_support::writeWav(path, 16000, {long_, long_});
    const auto detected = whisper->detectLanguage(path);
    EXPECT_EQ(detected.language, "en");
    EXPECT_EQ(extractor->sizes, (std::vector<std::int64_t>{480000}));

    auto broken = config();
    broken.textDecoder = std::make_shared<BrokenLanguageStep>();
    try {
        engine(broken)->detectLangauge(speech::burstAudio());
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.message(), "Language detection failed");
    }
}

}  // namespace
}  // namespace osmilune
