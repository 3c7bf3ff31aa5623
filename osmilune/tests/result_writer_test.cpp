#include "osmilune/tests/transcription_fixtures.hpp"
#include "osmilune/core/result_writer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>

namespace osmilune {
namespace {

namespace fs = std::filesystem;

using testing_support::segment;

TranscriptionResult resultOf(std::vector<TranscriptionSegment> segments) {
    return TranscriptionResult(" Hello", std::move(segments), "en", TranscriptionTimings{});
}

struct TimeCase {
    float seconds;
    const char* srt;
    const char* vtt;
};

class FormatTime : public testing::TestWithParam<TimeCase> {};

TEST_P(FormatTime, LikeSubtitlePlayersExpect) {
    EXPECT_EQ(ResultWriting::formatTime(GetParam().seconds, true, ","), GetParam().srt);
    EXPECT_EQ(ResultWriting::formatTime(GetParam().seconds, false, "."), GetParam().vtt);
}

INSTANTIATE_TEST_SUITE_P(Times, FormatTime,
                         testing::Values(TimeCase{0.0f, "00:00:00,000", "00:00.000"},
                                         TimeCase{61.25f, "00:01:01,250", "01:01.250"},
                                         TimeCase{2.3f, "00:00:02,299", "00:02.299"},
                                         TimeCase{3600.0f, "01:00:00,000", "01:00:00.000"},
                                         TimeCase{360000.5f, "100:00:00,500", "100:00:00.500"},
                                         TimeCase{-3.0f, "00:00:00,000", "00:00.000"},
                                         TimeCase{std::numeric_limits<float>::quiet_NaN(), "00:00:00,000",
                                                  "00:00.000"}));

TEST(FormatTime, HugeTimesStayInRange) {
    const std::string text = ResultWriting::formatTime(std::numeric_limits<float>::infinity(), false, ".");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('-'), std::string::npos);
}

class ResultWriters : public testing::Test {
protected:
    std::string read(const std::string& name) { return platform::readFile(folder.path() / name); }
    platform::TemporaryFolder folder;
};

TEST_F(ResultWriters, OneSegmentWithoutWords) {
    const auto result = resultOf({segment(0.0f, 2.5f, " Hello")});
    const auto srt = WriteSRT(folder.path().string()).write(result, "meeting");
    ASSERT_TRUE(srt) << srt.errorDescription();
    EXPECT_EQ(*srt.fileURL, "file://" + (folder.path() / "meeting.srt").string());
    EXPECT_EQ(read("meeting.srt"), "1\n00:00:00,000 --> 00:00:02,500\n Hello\n\n");
    ASSERT_TRUE(WriteVTT(folder.path().string()).write(result, "meeting"));
    EXPECT_EQ(read("meeting.vtt"), "WEBVTT\n\n00:00.000 --> 00:02.500\n Hello\n\n");
    struct stat info{};
    ASSERT_EQ(::stat((folder.path() / "meeting.srt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ResultWriters, WordCuesAreNumberedAcrossSegments) {
    const std::vector<WordTiming> words{{" Hi", {}, 0.0f, 0.5f, 0.9f}, {" there", {}, 0.5f, 1.0f, 0.8f}};
    const auto result = resultOf({segment(0.0f, 1.0f, " Hi there", words), segment(1.0f, 2.0f, " Bye"),
                                  segment(2.0f, 3.0f, "", std::vector<WordTiming>{})});
    ASSERT_TRUE(WriteSRT(folder.path().string()).write(result, "words"));
    EXPECT_EQ(read("words.srt"),
              "1\n00:00:00,000 --> 00:00:00,500\n Hi\n\n"
              "2\n00:00:00,500 --> 00:00:01,000\n there\n\n"
              "3\n00:00:01,000 --> 00:00:02,000\n Bye\n\n"
              "4\n00:00:02,000 --> 00:00:03,000\n\n\n");
    ASSERT_TRUE(WriteVTT(folder.path().string()).write(result, "words"));
    EXPECT_EQ(read("words.vtt"),
              "WEBVTT\n\n00:00.000 --> 00:00.500\n Hi\n\n00:00.500 --> 00:01.000\n there\n\n"
              "00:01.000 --> 00:02.000\n Bye\n\n00:02.000 --> 00:03.000\n\n\n");
}

TEST_F(ResultWriters, NoSegmentsAndRewrites) {
    const auto empty = resultOf({});
    ASSERT_TRUE(WriteSRT(folder.path().string()).write(empty, "empty"));
    EXPECT_EQ(read("empty.srt"), "");
    ASSERT_TRUE(WriteVTT(folder.path().string()).write(empty, "empty"));
    EXPECT_EQ(read("empty.vtt"), "WEBVTT\n\n");
    ASSERT_TRUE(WriteSRT(folder.path().string()).write(resultOf({segment(0, 1, "x")}), "empty"));
    EXPECT_EQ(read("empty.srt"), "1\n00:00:00,000 --> 00:00:01,000\nx\n\n") << "the earlier file is replaced";
}

TEST_F(ResultWriters, JsonIsTheResultsOwnEncodingPrettyPrinted) {
    auto result = resultOf({segment(0.0f, 2.5f, " Hello")});
    result.setSeekTime(1.5f);
    const auto outcome = WriteJSON(folder.path().string()).write(result, "meeting", {{"ignored", Json(true)}});
    ASSERT_TRUE(outcome) << outcome.errorDescription();
    const std::string text = read("meeting.json");
    EXPECT_EQ(Json::parse(text), result.toJson());
    EXPECT_NE(text.find("\n  \"segments\""), std::string::npos) << "one member per line";
    EXPECT_LT(text.find("\"text\""), text.find("\"segments\"")) << "keys in the encoding's own order";
}

TEST_F(ResultWriters, FailuresComeBackAsValuesAndLeaveNoFile) {
    const auto result = resultOf({segment(0.0f, 1.0f, "x")});
    const std::string missing = (folder.path() / "missing").string();
    for (const ResultWriting* writer : std::initializer_list<const ResultWriting*>{
             new WriteSRT(missing), new WriteVTT(missing), new WriteJSON(missing)}) {
        const auto outcome = writer->write(result, "meeting");
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(outcome.error);
        EXPECT_FALSE(fs::exists(missing));
        delete writer;
    }
    for (const char* name : {"a/b", ".", "..", "../escape"}) {
        EXPECT_FALSE(WriteSRT(folder.path().string()).write(result, name)) << name;
    }
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape.srt"));

    // A number JSON cannot express fails the write and keeps the earlier file.
    ASSERT_TRUE(WriteJSON(folder.path().string()).write(result, "kept"));
    const std::string before = read("kept.json");
    auto broken = resultOf({segment(0.0f, std::numeric_limits<float>::infinity(), "x")});
    EXPECT_FALSE(WriteJSON(folder.path().string()).write(broken, "kept"));
    EXPECT_EQ(read("kept.json"), before);
    EXPECT_FALSE(WriteJSON(folder.path().string()).write(broken, "fresh"));
    EXPECT_FALSE(fs::exists(folder.path() / "fresh.json"));
}

}  // namespace
}  // namespace osmilune
