#include "kestrune/shared/audio_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune {
namespace {

using Strategy = AudioStreamStartupStrategy;
using Chunking = AudioStreamChunkingStrategy;

// first, first + 1, ... as floats, so every sample tells where it came from.
std::vector<float> ramp(float first, std::size_t count) {
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

AudioStream halfSecondHop(Strategy startup, Chunking chunking = Chunking::useFixedSkip, double start = 10.0) {
    return AudioStream(1.0, 0.5, start, chunking, startup, 16000);
}

// Reads the next chunk of a ramp written from 0 into a stream that starts at 0: it begins at
// `sample`, so its first value and its start time are that sample's.
void expectNextChunkFrom(AudioStream& stream, float sample) {
    const auto chunk = stream.readChunkIfAvailable();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->chunk.front(), sample);
    EXPECT_DOUBLE_EQ(chunk->chunkStartTime, sample / 16000.0);
}

TEST(AudioStream, SizesFromDurations) {
    const AudioStream stream = halfSecondHop(Strategy::waitForFullChunk);
    EXPECT_EQ(stream.chunkSize(), 16000);
    EXPECT_EQ(stream.skipSize(), 8000);
    EXPECT_EQ(stream.capacity(), 24000);
    EXPECT_EQ(stream.overlapSize(), 8000);
    EXPECT_DOUBLE_EQ(stream.chunkOverlap(), 0.5);
    const AudioStream noSkip(1.0, std::nullopt, 0, Chunking::useFixedSkip, Strategy::startSilent, 16000);
    EXPECT_EQ(noSkip.skipSize(), 16000);
    EXPECT_EQ(noSkip.chunkOverlap(), 0);
}

TEST(AudioStream, RefusesInvalidSizesInOrder) {
    struct Case {
        double duration;
        std::optional<double> skip, capacity;
        AudioStreamError::Kind kind;
    };
    for (const Case& c : {Case{0.00001, 2.0, 0.1, AudioStreamError::Kind::invalidChunkDuration},
                          Case{1.0, 2.0, 0.1, AudioStreamError::Kind::invalidChunkSkip},
                          Case{1.0, 0.00001, std::nullopt, AudioStreamError::Kind::invalidChunkSkip},
                          Case{1.0, 0.5, 0.9, AudioStreamError::Kind::bufferTooSmall}}) {
        try {
            AudioStream(c.duration, c.skip, 0, Chunking::useFixedSkip, Strategy::startSilent, 16000, c.capacity);
            ADD_FAILURE() << "no error for duration " << c.duration;
        } catch (const AudioStreamError& error) {
            EXPECT_EQ(error, AudioStreamError(c.kind)) << c.duration;
        }
    }
}

TEST(AudioStream, StartSilentPrecedesTheStreamWithOverlapZeros) {
    AudioStream stream = halfSecondHop(Strategy::startSilent);
    stream.write(ramp(1, 7999));
    EXPECT_FALSE(stream.hasNewChunk());
    stream.write(ramp(8000, 1));
    auto first = stream.readChunkIfAvailable();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->chunk.size(), 16000u);
    EXPECT_EQ(first->chunk[7999], 0.0f);
    EXPECT_EQ(first->chunk[8000], 1.0f);
    EXPECT_EQ(first->chunk[15999], 8000.0f);
    EXPECT_DOUBLE_EQ(first->chunkStartTime, 9.5);
    EXPECT_FALSE(stream.readChunkIfAvailable());
    stream.write(ramp(8001, 8000));
    auto second = stream.readChunkIfAvailable();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->chunk.front(), 1.0f);
    EXPECT_DOUBLE_EQ(second->chunkStartTime, 10.0);
}

TEST(AudioStream, RampUpGrowsChunksFromTheStreamStart) {
    AudioStream stream = halfSecondHop(Strategy::rampUpChunkSize);
    std::vector<std::pair<std::size_t, double>> chunks;
    stream.bind([&](std::vector<float> chunk, double start) { chunks.emplace_back(chunk.size(), start); });
    for (int block = 0; block < 3; ++block) stream.write(ramp(float(block * 8000), 8000));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0], (std::pair<std::size_t, double>{8000, 10.0}));
    EXPECT_EQ(chunks[1], (std::pair<std::size_t, double>{16000, 10.0}));
    EXPECT_EQ(chunks[2], (std::pair<std::size_t, double>{16000, 10.5}));
}

TEST(AudioStream, WaitForFullChunkDeliversNothingBeforeAFullChunk) {
    AudioStream stream = halfSecondHop(Strategy::waitForFullChunk);
    stream.write(ramp(0, 15999));
    EXPECT_FALSE(stream.readChunkIfAvailable());
    stream.write(ramp(15999, 1));
    auto chunk = stream.readChunkIfAvailable();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->chunk, ramp(0, 16000));
    EXPECT_DOUBLE_EQ(chunk->chunkStartTime, 10.0);
}

TEST(AudioStream, TimestampsFillGapsWithSilenceAndOverwriteOverlaps) {
    AudioStream stream(1.0, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000, 2.0);
    stream.write(std::vector<float>{}, 5.0);  // nothing, not even time handling
    stream.write(ramp(1, 2000), 2000 / 16000.0);  // exactly on time: like an untimed write
    stream.write(ramp(10001, 2000), (2000 + 2000) / 16000.0 + 0.25);  // 4000 zeros first
    // Ends 1000 samples before the buffered end: overwrites the newest 1000 samples of the ramp.
    stream.write(ramp(20001, 9000), (2000 + 4000 + 2000 - 1000 + 9000) / 16000.0);
    auto chunk = stream.readChunkIfAvailable();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->chunk[1999], 2000.0f);
    EXPECT_EQ(chunk->chunk[2000], 0.0f);
    EXPECT_EQ(chunk->chunk[5999], 0.0f);
    EXPECT_EQ(chunk->chunk[6000], 10001.0f);
    EXPECT_EQ(chunk->chunk[6999], 11000.0f);
    EXPECT_EQ(chunk->chunk[7000], 20001.0f);
    EXPECT_EQ(chunk->chunk[15999], 29000.0f);
    EXPECT_DOUBLE_EQ(chunk->chunkStartTime, 0.0);
}

TEST(AudioStream, ABlockStartingBeforeTheBufferMovesItsStartBack) {
    AudioStream stream(1.0, std::nullopt, 1.0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    stream.write(ramp(1, 1000));
    stream.write(ramp(5001, 16000), 1.0 + 16000 / 16000.0 - 0.5);  // starts 0.5 s before the stream
    auto chunk = stream.readChunkIfAvailable();
    ASSERT_TRUE(chunk);
    EXPECT_DOUBLE_EQ(chunk->chunkStartTime, 0.5);
    EXPECT_EQ(chunk->chunk, ramp(5001, 16000));
}

TEST(AudioStream, OverflowKeepsTheNewestSamplesAndAdvancesTheStart) {
    AudioStream fixed = halfSecondHop(Strategy::waitForFullChunk, Chunking::useFixedSkip, 0);
    fixed.write(ramp(0, 30000));
    EXPECT_DOUBLE_EQ(fixed.bufferStartTime(), 6000 / 16000.0);
    auto kept = fixed.readChunkIfAvailable();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->chunk.front(), 6000.0f);

    AudioStream recent = halfSecondHop(Strategy::waitForFullChunk, Chunking::useMostRecent, 0);
    recent.write(ramp(0, 30000));
    ASSERT_NO_FATAL_FAILURE(expectNextChunkFrom(recent, 14000));
    // Only the overlap stays for the next chunk.
    recent.write(ramp(30000, 7999));
    EXPECT_FALSE(recent.hasNewChunk());
    recent.write(ramp(37999, 1));
    ASSERT_NO_FATAL_FAILURE(expectNextChunkFrom(recent, 22000));
}

TEST(AudioStream, MostRecentWithASlowConsumerTakesTheNewestChunk) {
    AudioStream stream(1.0, 0.5, 0, Chunking::useMostRecent, Strategy::waitForFullChunk, 16000, 3.0);
    stream.write(ramp(0, 20000));
    expectNextChunkFrom(stream, 4000);
}

TEST(AudioStream, AFailingCallbackIsRethrownAndLaterChunksStayBuffered) {
    AudioStream stream(1.0, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000, 3.0);
    int calls = 0;
    stream.bind([&](std::vector<float>, double) {
        ++calls;
        throw std::runtime_error("consumer failed");
    });
    EXPECT_THROW(stream.write(ramp(0, 32000)), std::runtime_error);
    EXPECT_EQ(calls, 1);
    stream.unbind();
    auto left = stream.readChunkIfAvailable();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->chunk.front(), 16000.0f);
}

TEST(AudioStream, UnbindInsideACallbackStopsDelivery) {
    AudioStream stream(1.0, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000, 3.0);
    int calls = 0;
    stream.bind([&](std::vector<float>, double) {
        ++calls;
        stream.unbind();
    });
    stream.write(ramp(0, 48000));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stream.hasNewChunk());
}

TEST(AudioStream, WithChunkHandsOverAContainerAndConsumesTheChunk) {
    AudioStream stream(0.001, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    EXPECT_FALSE(stream.withChunkIfAvailable<std::vector<double>>([](std::vector<double>, double) { return 1; }));
    stream.write(ramp(1, 16));
    auto sum = stream.withChunkIfAvailable<std::vector<double>>(
        [](std::vector<double> chunk, double) { return std::accumulate(chunk.begin(), chunk.end(), 0.0); });
    EXPECT_EQ(sum, 136.0);
    EXPECT_FALSE(stream.hasNewChunk());
}

TEST(AudioStream, WritesConvertedBuffers) {
    AudioStream stream(0.001, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    platform::audio::PcmBuffer stereo({16000, 2}, 16);
    for (int i = 0; i < 16; ++i) stereo.channel(0)[i] = 1.0f, stereo.channel(1)[i] = 0.0f;
    stereo.setFrameLength(16);
    stream.write(stereo);
    auto chunk = stream.readChunkIfAvailable();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->chunk, std::vector<float>(16, 0.5f));
    EXPECT_THROW(stream.write(platform::audio::SampleBuffer(std::nullopt, "abcd")), AudioConverterError);
    EXPECT_FALSE(stream.hasNewChunk());
}

TEST(AudioStream, ConcurrentConsumersTakeEveryChunkExactlyOnce) {
    AudioStream stream(0.01, 0.005, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000, 10.0);
    constexpr int blocks = 2000;
    std::atomic<bool> done = false;
    std::mutex lock;
    std::multiset<float> firsts;
    auto consume = [&] {
        while (true) {
            const bool finished = done.load();
            while (auto chunk = stream.readChunkIfAvailable()) {
                std::lock_guard guard(lock);
                firsts.insert(chunk->chunk.front());
            }
            if (finished) return;
            std::this_thread::yield();
        }
    };
    std::thread a(consume), b(consume);
    std::thread writer([&] {
        for (int i = 0; i < blocks; ++i) stream.write(ramp(float(i * 80), 80));
        done = true;
    });
    writer.join();
    a.join();
    b.join();
    // Chunks of 160 every 80 samples: starts 0, 80, ... up to the last full chunk.
    ASSERT_EQ(firsts.size(), std::size_t(blocks - 1));
    float expected = 0;
    for (float first : firsts) {
        EXPECT_EQ(first, expected);
        expected += 80;
    }
}

TEST(AudioStream, AsynchronousCallbacksReceiveEveryChunk) {
    AudioStream stream(0.001, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    std::mutex lock;
    std::condition_variable arrived;
    std::map<double, std::size_t> chunks;
    const auto writer = std::this_thread::get_id();
    std::atomic<bool> onWriterThread = false;
    stream.bind(TaskPriority::utility, [&](std::vector<float> chunk, double start) {
        if (std::this_thread::get_id() == writer) onWriterThread = true;
        std::lock_guard guard(lock);
        chunks[start] = chunk.size();
        arrived.notify_all();
    });
    for (int block = 0; block < 5; ++block) stream.write(ramp(float(block * 16), 16));
    std::unique_lock guard(lock);
    // A deadlock guard only: the chunks come at once.
    ASSERT_TRUE(arrived.wait_for(guard, std::chrono::minutes(1), [&] { return chunks.size() == 5; }));
    EXPECT_FALSE(onWriterThread);
    EXPECT_EQ(chunks.begin()->second, 16u);
    EXPECT_DOUBLE_EQ(chunks.rbegin()->first, 64 / 16000.0);
}

// The first chunk's callback waits until every block is written: a thread per chunk would let
// the later ones overtake it.
TEST(AudioStream, AsynchronousCallbacksRunInOrderOnOneWorker) {
    AudioStream stream(0.001, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    constexpr int blocks = 40;
    std::mutex lock;
    std::condition_variable changed;
    bool written = false;
    std::vector<double> starts;
    std::set<std::thread::id> threads;
    stream.bind(TaskPriority::background, [&](std::vector<float>, double start) {
        std::unique_lock guard(lock);
        if (starts.empty()) changed.wait(guard, [&] { return written; });
        starts.push_back(start);
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    });
    for (int block = 0; block < blocks; ++block) stream.write(ramp(float(block * 16), 16));
    std::unique_lock guard(lock);
    written = true;
    changed.notify_all();
    changed.wait(guard, [&] { return starts.size() == blocks; });
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_EQ(std::set<double>(starts.begin(), starts.end()).size(), std::size_t(blocks));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(AudioStream, AnAsynchronousCallbacksErrorIsLoggedAndTheNextChunksStillArrive) {
    kestrune::testing::CapturedLog captured;
    AudioStream stream(0.001, std::nullopt, 0, Chunking::useFixedSkip, Strategy::waitForFullChunk, 16000);
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<float> firsts;
    stream.bind(TaskPriority::utility, [&](std::vector<float> chunk, double) {
        std::lock_guard guard(lock);
        firsts.push_back(chunk.front());
        arrived.notify_all();
        if (firsts.size() == 1) throw std::runtime_error("recognizer gone");
    });
    for (int block = 0; block < 3; ++block) stream.write(ramp(float(block * 16), 16));
    std::unique_lock guard(lock);
    arrived.wait(guard, [&] { return firsts.size() == 3; });
    EXPECT_EQ(firsts, (std::vector<float>{0, 16, 32}));
    guard.unlock();
    // Logged before the next chunk is taken, so it is there once the third has arrived.
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Asynchronous chunk callback failed: recognizer gone"), 1);
}

}  // namespace
}  // namespace kestrune
