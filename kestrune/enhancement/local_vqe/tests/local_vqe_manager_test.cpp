#include "kestrune/enhancement/local_vqe/local_vqe_manager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "kestrune/enhancement/local_vqe/tests/local_vqe_test_model.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

LocalVqeConfig configFor(LocalVqeChunk chunk) {
    LocalVqeConfig config;
    config.chunk = chunk;
    return config;
}

std::vector<float> varied(std::size_t count, std::size_t seed = 0) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = float((i * 7 + seed) % 101) / 128.0f - 0.4f;
    return samples;
}

void writeWav(const fs::path& file, const std::vector<float>& samples) {
    platform::audio::PcmBuffer buffer({16000, 1}, std::uint32_t(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(std::uint32_t(samples.size()));
    platform::audio::writeWavFile(file.string(), buffer, platform::audio::WavSampleType::float32);
}

std::string errorText(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

class LocalVqeManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> model(std::int64_t n) {
        return platform::ml::Model::load(
            testing::writeDelayLineModel(folder.path() / std::to_string(n), "line", {.samplesPerCall = n}));
    }
    platform::TemporaryFolder folder;
};

TEST_F(LocalVqeManagerTest, ReturnsTheMicrophoneForEveryLengthUnderASilentReference) {
    for (const LocalVqeChunk chunk : allLocalVqeChunks) {
        const auto delayLine = model(samplesPerCall(chunk));
        LocalVqeManager manager(configFor(chunk), delayLine);
        EXPECT_TRUE(manager.isAvailable());
        for (std::size_t length : {0, 1, 100, 255, 256, 257, 1000, 4097}) {
            const std::vector<float> mic = varied(length);
            EXPECT_EQ(manager.process(mic), mic) << rawValue(chunk) << " " << length;
            if (length == 0) {
                EXPECT_EQ(delayLine->predictionCount(), 0);
            }
        }
        const std::vector<float> mic = varied(1000);
        EXPECT_EQ(manager.process(mic, varied(1000, 5)), manager.process(mic, varied(1000, 5)));
    }
}

TEST_F(LocalVqeManagerTest, MismatchedLengthsFailBeforeAnyModelWork) {
    const auto delayLine = model(4096);
    LocalVqeManager manager(LocalVqeConfig::defaultConfig(), delayLine);
    EXPECT_EQ(errorText([&] { manager.process(varied(16000), varied(15999)); }),
              "LocalVQE mic (16000) and reference (15999) sample counts differ");
    EXPECT_EQ(delayLine->predictionCount(), 0);
}

TEST_F(LocalVqeManagerTest, AModelOfAnotherCallSizeLoadsButCannotProcess) {
    LocalVqeManager manager(configFor(LocalVqeChunk::realtime16ms), model(4096));
    EXPECT_TRUE(manager.isAvailable());
    const std::string expected = "Failed to load LocalVQE model: model consumes 4096 samples per call, expected 256";
    EXPECT_EQ(errorText([&] { manager.process(varied(10)); }), expected);
    EXPECT_EQ(errorText([&] { manager.makeStream(); }), expected);

    LocalVqeManager none(LocalVqeConfig::defaultConfig(), std::shared_ptr<platform::ml::Model>());
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(errorText([&] { none.process(varied(10)); }), "LocalVQE not initialized");
}

TEST_F(LocalVqeManagerTest, LoadsTheConfiguredFileFromAFolder) {
    const LocalVqeConfig config = configFor(LocalVqeChunk::realtime16ms);
    const fs::path models = folder.path() / "models";
    const fs::path expectedFile = models / "localvqe-v1.3-4.8M-16ms.mlmodelc";
    const std::string missing = errorText([&] { LocalVqeManager(config, models); });
    EXPECT_TRUE(missing.starts_with("Failed to load LocalVQE model: " + expectedFile.string() + ": ")) << missing;
    EXPECT_GT(missing.size(), ("Failed to load LocalVQE model: " + expectedFile.string() + ": ").size());

    testing::writeDelayLineModel(models, "localvqe-v1.3-4.8M-16ms");
    LocalVqeManager manager(config, models);
    EXPECT_EQ(manager.config(), config);
    EXPECT_EQ(manager.makeStream()->samplesPerCall(), 256);
    EXPECT_EQ(manager.process(varied(300)), varied(300));
}

TEST_F(LocalVqeManagerTest, FilesAreReadAt16kHzAndTheReferenceFitToTheMicrophone) {
    LocalVqeManager manager(configFor(LocalVqeChunk::realtime16ms), model(256));
    const std::vector<float> mic = varied(1000), reference = varied(1500, 3);
    writeWav(folder.path() / "mic.wav", mic);
    writeWav(folder.path() / "short.wav", std::vector<float>(reference.begin(), reference.begin() + 600));
    writeWav(folder.path() / "long.wav", reference);

    EXPECT_EQ(manager.process(folder.path() / "mic.wav", std::nullopt), manager.process(mic));
    std::vector<float> padded(reference.begin(), reference.begin() + 600);
    padded.resize(1000, 0.0f);
    EXPECT_EQ(manager.process(folder.path() / "mic.wav", folder.path() / "short.wav"), manager.process(mic, padded));
    const std::vector<float> cut(reference.begin(), reference.begin() + 1000);
    EXPECT_EQ(manager.process(folder.path() / "mic.wav", folder.path() / "long.wav"), manager.process(mic, cut));
    EXPECT_FALSE(errorText([&] { manager.process(folder.path() / "absent.wav", std::nullopt); }).empty());
}

class LocalVqeManagerHubTest : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        if (const char* previous = std::getenv("XDG_DATA_HOME")) previousDataHome = previous;
        setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
    }
    void TearDown() override {
        if (previousDataHome) {
            setenv("XDG_DATA_HOME", previousDataHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        HubFixture::TearDown();
    }
    std::optional<std::string> previousDataHome;
};

TEST_F(LocalVqeManagerHubTest, DownloadsTheConfiguredModelAndLogsTheLoadTime) {
    const fs::path built = testing::writeDelayLineModel(temp.path() / "built", "localvqe-v1.3-4.8M-256ms",
                                                        {.samplesPerCall = 4096});
    const std::string name = built.filename().string();
    ASSERT_EQ(name, "localvqe-v1.3-4.8M-256ms.mlmodelc");
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
        if (entry.is_regular_file())
            hub.addFile("Ambrevo/localvqe-coreml", name + "/" + fs::relative(entry.path(), built).string(),
                        platform::readFile(entry.path()));
    }
    std::vector<double> fractions;
    LocalVqeManager manager(LocalVqeConfig::defaultConfig(),
                            [&](const DownloadProgress& progress) { fractions.push_back(progress.fractionCompleted); });
    EXPECT_TRUE(manager.isAvailable());
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(fs::exists(temp.path() / "data" / "Kestrune" / "Models" / "localvqe" / name / "model.mil"));
    EXPECT_FALSE(requestsFor("/resolve/").empty());
    bool logged = false;
    for (const auto& entry : captured.log().entries()) {
        if (entry.category == "LocalVqeManager" &&
            std::regex_match(entry.message, std::regex(R"(LocalVQE v1\.3/256ms loaded in \d+\.\d\ds)")))
            logged = true;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(manager.process(varied(5000)), varied(5000));

    // A second manager finds the model in the cache.
    hub.clearRequests();
    LocalVqeManager cached;
    EXPECT_TRUE(requestsFor("/resolve/").empty());
}

TEST_F(LocalVqeManagerTest, ACancelledCallerGetsTheCancellationError) {
    LocalVqeManager manager(LocalVqeConfig::defaultConfig(), model(4096));
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(manager.process(varied(5000), stopped.get_token()), CancellationError);
    EXPECT_EQ(manager.process(varied(5000)), varied(5000));
}

}  // namespace
}  // namespace kestrune
