#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <limits>

#include "app/transcription/speaker_diarizer.hpp"
#include "app/transcription/transcription_error.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/ml/model_builder.hpp"

namespace quorvane::transcription {
namespace {

using namespace kestrune::diarizer;
using storage::Transcript;
using Segments = std::vector<SpeakerDiarizer::Segment>;
using Turns = std::vector<Transcript::Turn>;

// Stands in for the offline diarizer: keeps what it was given, reports the
// progress it is told to and answers with a prepared result or error.
struct StandIn {
    std::optional<OfflineDiarizerModels> models;
    std::size_t samplesSeen = 0;
    std::vector<std::pair<int, int>> progressReports;
    DiarizationResult answer;
    std::function<void()> fail;

    class Diarizer : public OfflineDiarizerManager {
    public:
        explicit Diarizer(StandIn& owner) : owner_(owner) {}
        void initialize(OfflineDiarizerModels models) override { owner_.models = std::move(models); }
        DiarizationResult process(std::shared_ptr<const kestrune::AudioSampleSource> audio, double,
                                  ProgressCallback progressCallback, std::stop_token) override {
            owner_.samplesSeen = static_cast<std::size_t>(audio->sampleCount());
            for (const auto& [done, total] : owner_.progressReports) progressCallback(done, total);
            if (owner_.fail) owner_.fail();
            return owner_.answer;
        }

    private:
        StandIn& owner_;
    };
};

// A float32 tensor as the parameter file stores it.
std::string base64Floats(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());  // the test machine is little-endian
    return platform::base64Encode(bytes);
}

class SpeakerDiarizerRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Segmentation", "FBank", "Embedding", "PldaRho"}) writeModel(name);
        writeParameters(R"({"tensors": {"other": {"data_base64": "AAAA"}, "psi": {"data_base64": ")" +
                        base64Floats({0.5f, -2.0f, 3.25f}) + R"("}}, "version": 1})");
    }

    void writeModel(const char* name) {
        test_support::ml::ModelBuilder builder(name);
        auto& f = builder.function("main");
        f.input("x", {"fp32", {1, 4}});
        f.op("add", {{"x", test_support::ml::var("x")}, {"y", test_support::ml::f32(1)}}, {"fp32", {1, 4}}, "y");
        f.output("y");
        builder.write(resources.path());
    }

    void writeParameters(const std::string& text) {
        std::ofstream(resources.path() / "plda-parameters.json", std::ios::binary) << text;
    }

    SpeakerDiarizer::Services services() {
        SpeakerDiarizer::Services result{ApplicationResources(resources.path()),
                                         [this](const OfflineDiarizerConfig&) {
                                             return std::make_unique<StandIn::Diarizer>(standIn);
                                         }};
        // Each reading of the clock is 1.5 s after the one before.
        result.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(1500 * ++ticks)); };
        return result;
    }

    std::string errorOfRun() {
        try {
            SpeakerDiarizer::run(samples, {}, services());
        } catch (const TranscriptionError& error) {
            return error.what();
        }
        return "no error";
    }

    platform::TemporaryFolder resources{"quorvane-diarizer-"};
    StandIn standIn;
    std::vector<float> samples = std::vector<float>(1600, 0.0f);
    int ticks = 0;
    test_support::AppLogLines transcriptionLog{"transcription"};
};

TEST_F(SpeakerDiarizerRun, LoadsTheResourcesAndNumbersSpeakersByFirstSpeech) {
    standIn.answer.segments = {{"S7", {}, 3.0f, 4.0f, 1.0f}, {"S2", {}, 1.0f, 2.0f, 1.0f},
                               {"S7", {}, 4.25f, 5.0f, 1.0f}};
    standIn.answer.speakerDatabase = std::map<std::string, std::vector<float>>{{"S2", {0.25f, 0.5f}}};
    standIn.progressReports = {{0, 0}, {1, 4}, {4, 4}};
    std::vector<double> reported;
    const auto result = SpeakerDiarizer::run(samples, [&](double f) { reported.push_back(f); }, services());

    ASSERT_TRUE(standIn.models);
    const auto& models = *standIn.models;
    EXPECT_EQ(models.segmentationModel->name(), "Segmentation");
    EXPECT_EQ(models.fbankModel->name(), "FBank");
    EXPECT_EQ(models.embeddingModel->name(), "Embedding");
    EXPECT_EQ(models.pldaRhoModel->name(), "PldaRho");
    EXPECT_EQ(models.fbankModel->configuration().computeUnits, platform::ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(models.segmentationModel->configuration().computeUnits, platform::ml::ComputeUnits::all);
    EXPECT_EQ(models.pldaPsi, (std::vector<double>{0.5, -2.0, 3.25}));
    EXPECT_DOUBLE_EQ(models.compilationDuration, 1.5);
    EXPECT_EQ(standIn.samplesSeen, samples.size());
    EXPECT_EQ(reported, (std::vector<double>{0.25, 1.0})) << "a report of total 0 is not passed on";

    Transcript::Participant first;
    first.number = 1;
    first.speechSec = 1;
    first.embedding = std::vector<float>{0.25f, 0.5f};
    Transcript::Participant second;
    second.number = 2;
    second.speechSec = 2;  // one turn 3 to 5: 0.25 s apart
    EXPECT_EQ(result, (SpeakerDiarizer::Result{{first, second}, {{1, 1, 2}, {2, 3, 5}}}));

    // Four clock readings 1.5 s apart: 4.5 s from start to end, whole seconds.
    EXPECT_EQ(transcriptionLog.messages().back(), "diarization: 2 speakers, 2 turns in 4s");
}

TEST_F(SpeakerDiarizerRun, NoSpeechIsAnEmptyResultAndNoLogLine) {
    standIn.fail = [] { throw OfflineDiarizationError::noSpeechDetected(); };
    const auto linesBefore = transcriptionLog.messages().size();
    EXPECT_EQ(SpeakerDiarizer::run(samples, {}, services()), SpeakerDiarizer::Result{});
    EXPECT_EQ(transcriptionLog.messages().size(), linesBefore);
}

TEST_F(SpeakerDiarizerRun, OtherDiarizerErrorsPassThrough) {
    standIn.fail = [] { throw std::runtime_error("segmentation failed"); };
    EXPECT_THROW(SpeakerDiarizer::run(samples, {}, services()), std::runtime_error);
}

TEST_F(SpeakerDiarizerRun, MissingModelsAreNamed) {
    for (const char* name : {"PldaRho", "Embedding", "FBank", "Segmentation"}) {
        std::filesystem::remove_all(resources.path() / (std::string(name) + ".mlmodelc"));
        EXPECT_EQ(errorOfRun(), "The speaker model " + std::string(name) + " is missing from the app.");
        EXPECT_THROW(SpeakerDiarizer::run(samples, {}, services()), SpeakerDiarizer::MissingModel) << name;
    }
}

TEST_F(SpeakerDiarizerRun, ParameterFile) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file
        std::string error;
    };
    const std::string tenBytes = platform::base64Encode(std::string("\0\0\x80\x3f\0\0\0\x40\x01\x02", 10));
    const Case cases[] = {
        {"missing", std::nullopt, "The speaker model parameters are missing from the app."},
        {"no psi tensor", R"({"tensors": {"rho": {"data_base64": "AACAPw=="}}})",
         "The speaker model parameters are unreadable."},
        {"bad base64", R"({"tensors": {"psi": {"data_base64": "AACAP"}}})",
         "The speaker model parameters are unreadable."},
        {"under four bytes", R"({"tensors": {"psi": {"data_base64": "AAA="}}})",
         "The speaker model parameters are unreadable."},
        {"line breaks are skipped", R"({"tensors": {"psi": {"data_base64": "AACA\nPw==\r\n"}}})", "no error"},
        {"ten bytes", R"({"tensors": {"psi": {"data_base64": ")" + tenBytes + R"("}}})", "no error"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(resources.path() / "plda-parameters.json");
        if (c.file) writeParameters(*c.file);
        EXPECT_EQ(errorOfRun(), c.error) << c.name;
    }
    EXPECT_EQ(standIn.models->pldaPsi, (std::vector<double>{1.0, 2.0})) << "ten bytes: two floats, two bytes left over";
}

// The parameters ship with the models; a pipe in their place must not hang the transcription.
TEST_F(SpeakerDiarizerRun, AParameterFileThatIsNoRegularFileIsRefused) {
    const auto file = resources.path() / "plda-parameters.json";
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    try {
        SpeakerDiarizer::run(samples, {}, services());
        ADD_FAILURE() << "a named pipe was read as the parameters";
    } catch (const platform::FileError& error) {
        EXPECT_NE(std::string(error.what()).find("named pipe"), std::string::npos) << error.what();
    }
}

TEST_F(SpeakerDiarizerRun, MalformedParameterDocumentsPassTheirErrorOn) {
    for (const char* text : {"[1, 2]", R"({"tensor": {}})", R"({"tensors": {"psi": {"data": "AACAPw=="}}})",
                             R"({"tensors": {"psi": {"data_base64": 5}}})", "not json"}) {
        writeParameters(text);
        EXPECT_THROW(SpeakerDiarizer::run(samples, {}, services()), platform::JsonError) << text;
    }
}

TEST(SpeakerDiarizerResult, TurnsAndParticipants) {
    struct Case {
        const char* name;
        Segments segments;
        Turns turns;
    };
    const Case cases[] = {
        {"segments 0.49 s apart form one turn", {{"A", 1, 2}, {"A", 2.49, 3}}, {{1, 1, 3}}},
        {"segments 0.5 s apart form two", {{"A", 1, 2}, {"A", 2.5, 3}}, {{1, 1, 2}, {1, 2.5, 3}}},
        {"overlapping segments join and keep the later end", {{"A", 1, 4}, {"A", 2, 3}}, {{1, 1, 4}}},
        {"another speaker in between keeps them apart", {{"A", 1, 2}, {"B", 2.1, 2.2}, {"A", 2.3, 3}},
         {{1, 1, 2}, {2, 2.1, 2.2}, {1, 2.3, 3}}},
        {"first to speak is participant 1", {{"Z", 5, 6}, {"A", 7, 8}, {"B", 1, 2}}, {{1, 1, 2}, {2, 5, 6}, {3, 7, 8}}},
        {"equal starts keep the diarizer's order", {{"B", 1, 2}, {"A", 1, 3}}, {{1, 1, 2}, {2, 1, 3}}},
        {"empty and reversed segments are ignored", {{"X", 1, 1}, {"Y", 3, 2}, {"A", 4, 5}}, {{1, 4, 5}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeakerDiarizer::result(c.segments, {}).turns, c.turns) << c.name;
}

TEST(SpeakerDiarizerResult, SpeechTimeAndEmbeddings) {
    const auto result = SpeakerDiarizer::result({{"B", 0, 2}, {"A", 3, 4}, {"B", 5, 5.5}, {"ghost", 6, 6}},
                                                {{"A", {1.0f}}, {"ghost", {2.0f}}});
    ASSERT_EQ(result.participants.size(), 2u) << "a speaker with only empty segments is no participant";
    EXPECT_EQ(result.participants[0].number, 1);
    EXPECT_DOUBLE_EQ(result.participants[0].speechSec, 2.5);
    EXPECT_FALSE(result.participants[0].embedding) << "B is not in the speaker database";
    EXPECT_EQ(result.participants[1].number, 2);
    EXPECT_EQ(result.participants[1].embedding, std::vector<float>{1.0f});
    EXPECT_FALSE(result.participants[1].name);
    EXPECT_FALSE(result.participants[1].suggestion);
}

TEST(SpeakerDiarizerResult, ValuesThatAreNotFiniteNeverReachTheTranscript) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    test_support::AppLogLines log{"transcription"};
    const auto result = SpeakerDiarizer::result(
        {{"A", 0, 2}, {"B", 3, 4}, {"C", 5, 6}, {"D", 1, infinity}, {"D", -infinity, 1}},
        {{"A", {1.0f, nan}}, {"B", {std::numeric_limits<float>::infinity()}}, {"C", {0.5f, 0.5f}}});
    ASSERT_EQ(result.participants.size(), 3u) << "D has no finite segment";
    EXPECT_FALSE(result.participants[0].embedding);
    EXPECT_FALSE(result.participants[1].embedding);
    EXPECT_EQ(result.participants[2].embedding, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(result.turns, (Turns{{1, 0, 2}, {2, 3, 4}, {3, 5, 6}}));
    EXPECT_EQ(log.messages(), std::vector<std::string>{
                                  "diarization: 2 speaker voice(s) held values that are not finite numbers; written "
                                  "without them"});
}

}  // namespace
}  // namespace quorvane::transcription
