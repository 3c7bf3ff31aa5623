#include "kestrune/enhancement/local_vqe/local_vqe_stream.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "kestrune/enhancement/local_vqe/local_vqe_error.hpp"
#include "kestrune/enhancement/local_vqe/tests/local_vqe_test_model.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {

// Holds the stream's operation token the way a running operation does.
struct LocalVqeStreamTesting {
    static void acquire(LocalVqeStream& stream) { stream.acquireOperation({}); }
    static void release(LocalVqeStream& stream) { stream.releaseOperation(); }
};

namespace {

std::vector<float> ramp(std::size_t count, float from = 1.0f) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = from + float(i) * 0.25f;
    return samples;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lets other threads run until the stream has this many operations holding or waiting.
void waitForOperations(const LocalVqeStream& stream, std::size_t count) {
    while (stream.operationCount() != count) std::this_thread::yield();
}

class LocalVqeStreamTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> model(const std::string& name, const testing::DelayLineModel& shape = {}) {
        return platform::ml::Model::load(testing::writeDelayLineModel(folder.path(), name, shape));
    }
    std::string constructionError(const testing::DelayLineModel& shape, const std::string& name,
                                  std::int64_t samplesPerCall = 256) {
        try {
            LocalVqeStream stream(model(name, shape), samplesPerCall);
        } catch (const LocalVqeError& error) {
            EXPECT_EQ(error.kind(), LocalVqeError::Kind::modelLoadingFailed);
            return error.what();
        }
        return "";
    }
    platform::TemporaryFolder folder;
};

TEST_F(LocalVqeStreamTest, BuffersWholeCallsAndTakesTheDelayOut) {
    const auto delayLine = model("line");
    LocalVqeStream stream(delayLine, 256);
    EXPECT_EQ(stream.samplesPerCall(), 256);
    EXPECT_EQ(stream.stateCount(), 1u);
    const std::vector<float> first = ramp(256), second = ramp(256, -50.0f), silence(256, 0.0f);
    EXPECT_TRUE(stream.enhance(first, silence).empty());
    EXPECT_EQ(stream.enhance(second, silence), first);
    EXPECT_EQ(stream.flush(), second);
    EXPECT_EQ(delayLine->predictionCount(), 3);

    // A new clip starts from zero states.
    EXPECT_TRUE(stream.enhance(first, silence).empty());
    EXPECT_EQ(stream.flush(), first);
}

TEST_F(LocalVqeStreamTest, FlushPadsToWholeCallsPastTheDelay) {
    for (const auto& [n, calls] : {std::pair<std::int64_t, std::int64_t>{256, 2}, {4096, 1}}) {
        const auto delayLine = model("line" + std::to_string(n), {.samplesPerCall = n});
        LocalVqeStream stream(delayLine, n);
        const std::vector<float> mic = ramp(100), reference = ramp(100, 3.0f);
        EXPECT_TRUE(stream.enhance(mic, reference).empty());
        std::vector<float> expected(100);
        for (std::size_t i = 0; i < 100; ++i) expected[i] = mic[i] + reference[i];
        EXPECT_EQ(stream.flush(), expected) << n;
        EXPECT_EQ(delayLine->predictionCount(), calls) << n;

        EXPECT_TRUE(stream.flush().empty()) << n;
        EXPECT_EQ(delayLine->predictionCount(), calls) << n;
    }
}

TEST_F(LocalVqeStreamTest, HowTheInputIsSplitDoesNotChangeTheOutput) {
    const std::vector<float> mic = ramp(1000);
    const std::vector<float> silence(1000, 0.0f);
    for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(500)}) {
        LocalVqeStream stream(model("line" + std::to_string(split)), 256);
        std::vector<float> output;
        if (split > 0) output = stream.enhance(std::span(mic).first(split), std::span(silence).first(split));
        output = joined(output, stream.enhance(std::span(mic).subspan(split), std::span(silence).subspan(split)));
        output = joined(output, stream.flush());
        EXPECT_EQ(output, mic) << split;
    }
}

TEST_F(LocalVqeStreamTest, ALengthMismatchChangesNothing) {
    const auto delayLine = model("line");
    LocalVqeStream stream(delayLine, 256);
    const std::vector<float> mic = ramp(300);
    EXPECT_EQ(stream.enhance(std::span(mic).first(200), std::vector<float>(200, 0.0f)), std::vector<float>{});
    try {
        stream.enhance(ramp(10), ramp(9));
        FAIL();
    } catch (const LocalVqeError& error) {
        EXPECT_EQ(error.kind(), LocalVqeError::Kind::lengthMismatch);
        EXPECT_STREQ(error.what(), "LocalVQE mic (10) and reference (9) sample counts differ");
    }
    std::vector<float> output = stream.enhance(std::span(mic).subspan(200), std::vector<float>(100, 0.0f));
    output = joined(output, stream.flush());
    EXPECT_EQ(output, mic);
}

TEST_F(LocalVqeStreamTest, ModelsOutsideTheContractAreRefused) {
    using Shape = testing::DelayLineModel;
    EXPECT_EQ(constructionError({.samplesPerCall = 4096}, "big"), "Failed to load LocalVQE model: model consumes 4096 samples per call, expected 256");
    EXPECT_EQ(constructionError({.refLength = 128}, "shortref"), "Failed to load LocalVQE model: model consumes 256 samples per call, expected 256");
    EXPECT_EQ(constructionError({.refInput = "reference"}, "noref"), "Failed to load LocalVQE model: model lacks 'mic'/'ref' inputs");
    EXPECT_EQ(constructionError(Shape{.stateInput = "", .stateOutput = ""}, "stateless"),
              "Failed to load LocalVQE model: model exposes no in_*/out_* state tensors");
    EXPECT_EQ(constructionError(Shape{.stateInput = "in_h", .stateOutput = "out_delay"}, "unmatched"),
              "Failed to load LocalVQE model: state 'h' has no matching output");
}

// The shapes are the metadata's: a product that overflows is refused, never wrapped to a count.
// The program leaves those sizes open, so the metadata's shapes are ones it could take.
TEST_F(LocalVqeStreamTest, AShapeWhoseProductOverflowsIsRefused) {
    const auto path = testing::writeDelayLineModel(folder.path(), "huge");
    const auto replaced = [&](const char* file, const std::string& from, const std::string& to) {
        std::string content = platform::readTextFile(path / file);
        for (std::size_t at; (at = content.find(from)) != std::string::npos;) content.replace(at, from.size(), to);
        platform::writeFileAtomically(path / file, content);
    };
    replaced("model.mil", "fp32, [1, 256]", "fp32, [?, ?]");
    replaced("metadata.json", "\"[1, 256]\"", "\"[4294967296, 4294967296]\"");
    try {
        LocalVqeStream stream(platform::ml::Model::load(path), 256);
        FAIL() << "a model of 2^64 samples per call was taken";
    } catch (const LocalVqeError& error) {
        EXPECT_NE(std::string(error.what()).find("input 'mic'"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
}

TEST_F(LocalVqeStreamTest, AShortEnhancedOutputIsPaddedWithZeros) {
    LocalVqeStream stream(model("short", {.enhancedLength = 200}), 256);
    const std::vector<float> mic = ramp(512), silence(512, 0.0f);
    // Call outputs: 200 zeros (the state) + 56 zeros, then mic[0..200) + 56 zeros.
    std::vector<float> expected(mic.begin(), mic.begin() + 200);
    expected.resize(256, 0.0f);
    EXPECT_EQ(stream.enhance(mic, silence), expected);
}

TEST_F(LocalVqeStreamTest, AFailedCallDiscardsTheClip) {
    // The state comes back with another shape than it goes in, so the second call fails.
    test_support::ml::ModelBuilder builder("broken");
    auto& f = builder.function("main");
    f.input("mic", {"fp32", {1, 256}});
    f.input("ref", {"fp32", {1, 256}});
    f.input("in_h", {"fp32", {1, 4}});
    f.op("identity", {{"x", test_support::ml::var("mic")}}, {"fp32", {1, 256}}, "enhanced");
    f.op("slice_by_size",
         {{"x", test_support::ml::var("mic")}, {"begin", test_support::ml::i32s({0, 0})}, {"size", test_support::ml::i32s({1, 2})}},
         {"fp32", {1, 2}}, "out_h");
    f.output("enhanced").output("out_h");
    const auto broken = platform::ml::Model::load(builder.write(folder.path()));
    LocalVqeStream stream(broken, 256);
    const std::vector<float> mic = ramp(256), silence(256, 0.0f);
    EXPECT_TRUE(stream.enhance(mic, silence).empty());
    try {
        stream.enhance(mic, silence);
        FAIL();
    } catch (const LocalVqeError& error) {
        EXPECT_EQ(error.kind(), LocalVqeError::Kind::modelProcessingFailed);
        EXPECT_TRUE(std::string(error.what()).starts_with("LocalVQE processing failed: ")) << error.what();
    }
    EXPECT_TRUE(stream.flush().empty());  // nothing of the clip is left
    EXPECT_EQ(stream.operationCount(), 0u);
    EXPECT_TRUE(stream.enhance(mic, silence).empty());  // zero states again
}

TEST_F(LocalVqeStreamTest, WaitingCallersAreServedInArrivalOrderAndCanBeCancelled) {
    LocalVqeStream stream(model("line"), 256);
    const std::vector<float> silence(256, 0.0f);
    const std::vector<std::vector<float>> inputs = {ramp(256, 1.0f), ramp(256, 100.0f), ramp(256, 200.0f)};
    std::vector<std::stop_source> stops(3);
    std::vector<std::future<std::vector<float>>> results;

    LocalVqeStreamTesting::acquire(stream);
    for (std::size_t k = 0; k < 3; ++k) {
        results.push_back(std::async(std::launch::async, [&, k] {
            return stream.enhance(inputs[k], silence, stops[k].get_token());
        }));
        waitForOperations(stream, k + 2);
    }
    stops[1].request_stop();
    EXPECT_THROW(results[1].get(), CancellationError);
    EXPECT_EQ(stream.operationCount(), 3u);
    LocalVqeStreamTesting::release(stream);

    // Each call hands back the one before it: the delay of one 256-sample call.
    EXPECT_TRUE(results[0].get().empty());
    EXPECT_EQ(results[2].get(), inputs[0]);
    EXPECT_EQ(stream.flush(), inputs[2]);
    EXPECT_EQ(stream.operationCount(), 0u);
}

TEST_F(LocalVqeStreamTest, AQueuedResetRunsAfterTheRunningOperation) {
    LocalVqeStream stream(model("line"), 256);
    const std::vector<float> mic = ramp(300), silence(300, 0.0f);
    LocalVqeStreamTesting::acquire(stream);
    auto enhanced = std::async(std::launch::async, [&] { return stream.enhance(mic, silence); });
    waitForOperations(stream, 2);
    auto reset = std::async(std::launch::async, [&] { stream.reset(); });
    waitForOperations(stream, 3);
    LocalVqeStreamTesting::release(stream);
    EXPECT_EQ(enhanced.get().size(), 0u);
    reset.get();
    EXPECT_TRUE(stream.flush().empty());  // the reset dropped the 300 samples
}

TEST_F(LocalVqeStreamTest, ACancelledCallerFailsWithoutTouchingTheClip) {
    LocalVqeStream stream(model("line"), 256);
    const std::vector<float> mic = ramp(100), silence(100, 0.0f);
    EXPECT_TRUE(stream.enhance(mic, silence).empty());
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(stream.enhance(mic, silence, stopped.get_token()), CancellationError);
    EXPECT_THROW(stream.flush(stopped.get_token()), CancellationError);
    EXPECT_THROW(stream.reset(stopped.get_token()), CancellationError);
    EXPECT_EQ(stream.operationCount(), 0u);
    EXPECT_EQ(stream.flush(), mic);
}

TEST_F(LocalVqeStreamTest, FloatsCopyOrConvertTheLeadingValues) {
    platform::ml::MultiArray single({2, 2}, platform::ml::MultiArrayDataType::Float32);
    single.assign({1, 2, 3, 4});
    EXPECT_EQ(LocalVqeStream::floats(single, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(LocalVqeStream::floats(single, 6), (std::vector<float>{1, 2, 3, 4, 0, 0}));
    platform::ml::MultiArray halves({3}, platform::ml::MultiArrayDataType::Float16);
    halves.assign({0.5f, -2, 8});
    EXPECT_EQ(LocalVqeStream::floats(halves, 4), (std::vector<float>{0.5f, -2, 8, 0}));
    EXPECT_TRUE(LocalVqeStream::floats(single, 0).empty());
}

}  // namespace
}  // namespace kestrune
