// The streaming update: FIFO refresh and append, spills into the speaker cache, the silence
// profile, the cache compression and the size errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kestrune/diarizer/sortformer/sortformer_state_updater.hpp"

namespace kestrune {
namespace {

constexpr int S = 4;
constexpr int D = 512;

// Model output for the cache, the FIFO and a chunk: speaker `frame / 10 % 4` speaks.
std::vector<float> predsFor(int frames, int firstFrame = 0) {
    std::vector<float> preds(static_cast<std::size_t>(frames) * S, 0.0f);
    for (int t = 0; t < frames; ++t) preds[t * S + (firstFrame + t) / 10 % S] = 0.9f;
    return preds;
}

TEST(SortformerStateUpdater, DefaultPresetSpillsAtChunkSevenAndCompressesAtChunkThirtyEight) {
    const auto config = SortformerConfig::defaultConfig();
    const SortformerStateUpdater updater(config);
    SortformerStreamingState state(config);
    int firstSpill = 0, firstCompression = 0;
    for (int chunkIndex = 1; chunkIndex <= 40; ++chunkIndex) {
        const int lc = chunkIndex == 1 ? 0 : 1;
        const int frames = lc + 6 + 7;
        const std::vector<float> chunk(static_cast<std::size_t>(frames) * D, static_cast<float>(chunkIndex));
        const auto preds = predsFor(state.spkcacheLength + state.fifoLength + frames, chunkIndex * 6);
        const int cacheBefore = state.spkcacheLength;
        const int fifoBefore = state.fifoLength;
        const auto result = updater.streamingUpdate(state, chunk, preds, lc, 7);
        ASSERT_EQ(result.confirmedFrameCount(), 6);
        ASSERT_EQ(result.tentativeFrameCount(), 7);
        ASSERT_EQ(result.numSpeakers, S);
        const auto b = static_cast<std::size_t>(cacheBefore + fifoBefore + lc) * S;
        ASSERT_TRUE(std::equal(result.confirmed.begin(), result.confirmed.end(), preds.begin() + b));
        ASSERT_EQ(state.fifo.size(), static_cast<std::size_t>(state.fifoLength) * D);
        ASSERT_EQ(state.fifoPreds->size(), static_cast<std::size_t>(state.fifoLength) * S);
        ASSERT_EQ(state.spkcache.size(), static_cast<std::size_t>(state.spkcacheLength) * D);
        if (!firstSpill && state.spkcacheLength > 0) {
            firstSpill = chunkIndex;
            EXPECT_EQ(fifoBefore + 6, 42);
            EXPECT_EQ(state.spkcacheLength, 31);
            EXPECT_EQ(state.fifoLength, 11);
            EXPECT_FALSE(state.spkcachePreds);
        }
        if (!firstCompression && state.spkcachePreds) {
            firstCompression = chunkIndex;
            EXPECT_EQ(cacheBefore + 31, 217);
            EXPECT_EQ(state.spkcacheLength, 188);
            EXPECT_EQ(state.spkcachePreds->size(), std::size_t{188 * S});
        }
    }
    EXPECT_EQ(firstSpill, 7);
    EXPECT_EQ(firstCompression, 38);
    EXPECT_EQ(state.spkcacheLength, 188);
}

TEST(SortformerStateUpdater, MovesAtLeastOnePeriodAndNeverMoreThanTheFifoHolds) {
    struct Case {
        int fifoLen, period, fifoFrames, moved;
    };
    for (const auto c : {Case{40, 31, 42, 31}, Case{40, 31, 100, 60}, Case{10, 31, 20, 20}, Case{40, 31, 40, 0}}) {
        auto config = SortformerConfig::defaultConfig();
        config.fifoLen = c.fifoLen;
        config.spkcacheUpdatePeriod = c.period;
        config.spkcacheLen = 1000;
        const SortformerStateUpdater updater(config);
        SortformerStreamingState state(config);
        const std::vector<float> chunk(static_cast<std::size_t>(c.fifoFrames) * D, 1.0f);
        updater.streamingUpdate(state, chunk, predsFor(c.fifoFrames), 0, 0);
        EXPECT_EQ(state.spkcacheLength, c.moved) << c.fifoFrames;
        EXPECT_EQ(state.fifoLength, c.fifoFrames - c.moved) << c.fifoFrames;
    }
}

TEST(SortformerStateUpdater, FifoProbabilitiesAreRefreshedByEveryRun) {
    const auto config = SortformerConfig::defaultConfig();
    const SortformerStateUpdater updater(config);
    SortformerStreamingState state(config);
    const std::vector<float> chunk(13 * D, 0.0f);
    updater.streamingUpdate(state, chunk, predsFor(13), 0, 7);
    ASSERT_EQ(state.fifoLength, 6);
    const std::vector<float> next(14 * D, 0.0f);
    std::vector<float> preds(static_cast<std::size_t>(6 + 14) * S, 0.3f);
    updater.streamingUpdate(state, next, preds, 1, 7);
    EXPECT_EQ(*state.fifoPreds, std::vector<float>(12 * S, 0.3f));
}

TEST(SortformerStateUpdater, OnlyFramesStrictlyBelowTheThresholdUpdateTheSilenceMean) {
    auto config = SortformerConfig::defaultConfig();
    config.fifoLen = 0;
    config.spkcacheUpdatePeriod = 1;
    const SortformerStateUpdater updater(config);
    SortformerStreamingState state(config);
    std::vector<float> chunk(3 * D, 2.0f);
    std::fill(chunk.begin() + D, chunk.begin() + 2 * D, 4.0f);
    std::fill(chunk.begin() + 2 * D, chunk.end(), 9.0f);
    // Sums 0.19 (silent), 0.19 (silent) and 0.2 (speech).
    const std::vector<float> preds = {0.1f, 0.09f, 0, 0, 0.19f, 0, 0, 0, 0.1f, 0.1f, 0, 0};
    updater.streamingUpdate(state, chunk, preds, 0, 0);
    EXPECT_EQ(state.silenceFrameCount, 2);
    EXPECT_EQ(state.meanSilenceEmbedding, std::vector<float>(D, 3.0f));
}

// A cache of 20 frames plus 2 new ones compressed back to 20 slots. Frame f has embedding
// f + 1 and the probabilities `speakersOf(f)` give; slots of the mean silence read -1.
std::vector<float> compressedSlots(const std::function<std::vector<int>(int)>& speakersOf) {
    auto config = SortformerConfig::defaultConfig();
    config.fifoLen = 0;
    config.spkcacheUpdatePeriod = 1;
    config.spkcacheLen = 20;
    config.spkcacheSilFramesPerSpk = 1;  // quotas: strong 3, weak 6, minPos 2
    const SortformerStateUpdater updater(config);
    SortformerStreamingState state(config);
    auto embedding = [](int frames, int first) {
        std::vector<float> e(static_cast<std::size_t>(frames) * D);
        for (int t = 0; t < frames; ++t) std::fill_n(e.begin() + t * D, D, static_cast<float>(first + t + 1));
        return e;
    };
    auto probabilities = [&](int frames, int first) {
        std::vector<float> p(static_cast<std::size_t>(frames) * S, 0.0f);
        for (int t = 0; t < frames; ++t) {
            for (int s : speakersOf(first + t)) p[t * S + s] = 0.9f;
        }
        return p;
    };
    state.spkcache = embedding(20, 0);
    state.spkcacheLength = 20;
    state.spkcachePreds = probabilities(20, 0);
    state.meanSilenceEmbedding.assign(D, -1.0f);
    auto preds = probabilities(20, 0);
    const auto chunkPreds = probabilities(2, 20);
    preds.insert(preds.end(), chunkPreds.begin(), chunkPreds.end());
    updater.streamingUpdate(state, embedding(2, 20), preds, 0, 0);

    EXPECT_EQ(state.spkcacheLength, 20);
    EXPECT_EQ(state.spkcache.size(), std::size_t{20 * D});
    EXPECT_EQ(state.spkcachePreds->size(), std::size_t{20 * S});
    std::vector<float> slots;
    for (int i = 0; i < 20; ++i) {
        const float value = state.spkcache[i * D + D - 1];
        EXPECT_EQ(state.spkcache[i * D], state.spkcache[i * D + D - 1]) << "slot " << i;
        slots.push_back(value);
        // A slot carries its frame's probabilities; silence slots none.
        const bool frame = value >= 1 && value == std::floor(value);
        const auto expected = frame ? probabilities(1, static_cast<int>(value) - 1) : std::vector<float>(S, 0.0f);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), state.spkcachePreds->begin() + i * S)) << i;
    }
    return slots;
}

TEST(SortformerStateUpdater, CompressionKeepsEachSpeakersBestFramesGroupedBySpeaker) {
    // Speaker 0 speaks in frames 0-9, speaker 1 in 10-21. Speaker 0 keeps all ten frames;
    // speaker 1 the two newest and its four best-boosted, and of the equal rest the smaller
    // flat index (speaker 0's) wins.
    const auto slots = compressedSlots([](int f) { return std::vector<int>{f < 10 ? 0 : 1}; });
    EXPECT_EQ(slots, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 11, 12, 13, 14, 21, 22, -1, -1, -1}));
}

TEST(SortformerStateUpdater, OnlySpeakersWithEnoughClearFramesLoseTheirOverlappedOnes) {
    // Overlapped frames 1-4 score below zero for both speakers. Speaker 0 has one clear frame
    // (fewer than minPos) and keeps them; speaker 1 has five and drops them. Silent frames
    // are no candidates, so the slots left over hold the silence mean, here of the two new
    // silent frames (21 and 22).
    const auto slots = compressedSlots([](int f) {
        if (f == 0) return std::vector<int>{0};
        if (f < 5) return std::vector<int>{0, 1};
        if (f < 10) return std::vector<int>{1};
        return std::vector<int>{};
    });
    constexpr float m = 21.5f;
    EXPECT_EQ(slots, (std::vector<float>{1, 2, 3, 4, 5, m, 6, 7, 8, 9, 10, m, m, m, m, m, m, m, m, m}));
}

TEST(SortformerStateUpdater, CompressionWithoutSpeechFillsTheCacheWithTheSilenceMean) {
    const auto config = SortformerConfig::defaultConfig();
    const SortformerStateUpdater updater(config);
    SortformerStreamingState state(config);
    state.spkcache.assign(188 * D, 5.0f);
    state.spkcacheLength = 188;
    state.fifo.assign(40 * D, 6.0f);
    state.fifoLength = 40;
    state.fifoPreds = std::vector<float>(40 * S, 0.3f);
    state.meanSilenceEmbedding.assign(D, 0.5f);
    state.silenceFrameCount = 10;
    const std::vector<float> chunk(13 * D, 7.0f);
    const std::vector<float> preds((188 + 40 + 13) * S, 0.4f);
    updater.streamingUpdate(state, chunk, preds, 0, 7);
    EXPECT_EQ(state.spkcacheLength, 188);
    EXPECT_EQ(state.spkcache, std::vector<float>(188 * D, 0.5f));
    EXPECT_EQ(*state.spkcachePreds, std::vector<float>(188 * S, 0.0f));
    EXPECT_EQ(state.fifoLength, 46 - 31);
    EXPECT_EQ(state.silenceFrameCount, 10);  // sums of 1.6 are speech
}

TEST(SortformerStateUpdater, ShortInputsAndBrokenStatesAreErrors) {
    const auto config = SortformerConfig::defaultConfig();
    const SortformerStateUpdater updater(config);
    auto withFifo = [&](int frames) {
        SortformerStreamingState state(config);
        state.fifo.assign(static_cast<std::size_t>(frames) * D, 0.0f);
        state.fifoLength = frames;
        return state;
    };
    struct Case {
        const char* name;
        int fifoFrames;
        std::size_t chunkValues, predValues;
        int lc, rc;
        const char* message;
    };
    const Case cases[] = {
        {"fifo", 2, 13 * D, 4, 0, 7,
         "Insufficient preds length: Not enough predictions for FIFO in streaming update: 8 > 4"},
        {"exact sizes", 0, 13 * D, 52, 0, 7, nullptr},
        {"chunk frames", 0, 13 * D, 20, 0, 7,
         "Insufficient preds length: Not enough predictions for chunk in streaming update: 24 > 20"},
        {"tentative", 0, 13 * D, 40, 0, 7,
         "Insufficient preds length: Not enough predictions for tentative predictions in streaming update: 52 > 40"},
        {"contexts", 0, 5 * D, 100, 1, 7, "Invalid state: the chunk is shorter than its contexts"},
    };
    for (const auto& c : cases) {
        auto state = withFifo(c.fifoFrames);
        const std::vector<float> chunk(c.chunkValues, 0.0f);
        const std::vector<float> preds(c.predValues, 0.1f);
        if (!c.message) {
            EXPECT_NO_THROW(updater.streamingUpdate(state, chunk, preds, c.lc, c.rc)) << c.name;
            continue;
        }
        try {
            updater.streamingUpdate(state, chunk, preds, c.lc, c.rc);
            ADD_FAILURE() << c.name << " did not fail";
        } catch (const SortformerError& error) {
            EXPECT_EQ(error.errorDescription(), c.message) << c.name;
        }
    }
    SortformerStreamingState cleaned(config);
    cleaned.cleanup();
    EXPECT_THROW(updater.streamingUpdate(cleaned, std::vector<float>(13 * D), std::vector<float>(52), 0, 7),
                 SortformerError);
    // Cache probabilities that do not match the cache cannot be compressed.
    auto mismatched = withFifo(40);
    mismatched.fifoPreds = std::vector<float>(40 * S, 0.9f);
    mismatched.spkcache.assign(188 * D, 0.0f);
    mismatched.spkcacheLength = 188;
    mismatched.spkcachePreds = std::vector<float>(3, 0.9f);
    try {
        updater.streamingUpdate(mismatched, std::vector<float>(13 * D), std::vector<float>((188 + 40 + 13) * S), 0, 7);
        ADD_FAILURE() << "mismatched cache probabilities were compressed";
    } catch (const SortformerError& error) {
        EXPECT_EQ(error.kind(), SortformerError::Kind::invalidState);
    }
}

TEST(SortformerStateUpdater, SigmoidMapsLogitsToProbabilities) {
    EXPECT_EQ(SortformerStateUpdater::applySigmoid(std::vector<float>{0.0f}), std::vector<float>{0.5f});
    const auto out = SortformerStateUpdater::applySigmoid(std::vector<float>{2.0f, -2.0f});
    EXPECT_NEAR(out[0], 1.0f / (1.0f + std::exp(-2.0f)), 1e-7f);
    EXPECT_NEAR(out[0] + out[1], 1.0f, 1e-6f);
    EXPECT_TRUE(SortformerStateUpdater::applySigmoid(std::vector<float>{}).empty());
}

}  // namespace
}  // namespace kestrune
