#include "osmilune/core/whisper_error.hpp"
#include "test_support/hub/log_lines.hpp"

#include <gtest/gtest.h>

namespace osmilune {
namespace {

TEST(WhisperError, EqualWhenKindAndMessageAgree) {
    const auto shape = WhisperError::segmentingFailed("Invalid alignment matrix shape");
    EXPECT_EQ(shape, WhisperError::segmentingFailed("Invalid alignment matrix shape"));
    EXPECT_NE(shape, WhisperError::transcriptionFailed("Invalid alignment matrix shape"));
    EXPECT_NE(shape, WhisperError::segmentingFailed("Invalid shape in alignmentWeights"));
}

TEST(WhisperError, EveryFactoryMakesItsKind) {
    using Kind = WhisperError::Kind;
    const std::vector<std::pair<WhisperError, Kind>> cases{
        {WhisperError::tokenizerUnavailable("a"), Kind::tokenizerUnavailable},
        {WhisperError::modelsUnavailable("a"), Kind::modelsUnavailable},
        {WhisperError::audioProcessingFailed("a"), Kind::audioProcessingFailed},
        {WhisperError::decodingLogitsFailed("a"), Kind::decodingLogitsFailed},
        {WhisperError::segmentingFailed("a"), Kind::segmentingFailed},
        {WhisperError::loadAudioFailed("a"), Kind::loadAudioFailed},
        {WhisperError::prepareDecoderInputsFailed("a"), Kind::prepareDecoderInputsFailed},
        {WhisperError::transcriptionFailed("a"), Kind::transcriptionFailed},
        {WhisperError::decodingFailed("a"), Kind::decodingFailed},
        {WhisperError::microphoneUnavailable("a"), Kind::microphoneUnavailable},
        {WhisperError::initializationError("a"), Kind::initializationError},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].first.kind(), cases[i].second) << "factory " << i;
        EXPECT_STREQ(cases[i].first.what(), "a");
    }
}

TEST(WhisperError, DescriptionIsTheMessageAndIsLoggedOnEveryRead) {
    tarvenic::hub::testing_support::LogLines log;
    const auto error = WhisperError::transcriptionFailed("Audio samples are nil");
    EXPECT_STREQ(error.what(), "Audio samples are nil");
    EXPECT_TRUE(log.all().empty()) << "what() does not log";
    EXPECT_EQ(error.errorDescription(), "Audio samples are nil");
    EXPECT_EQ(error.errorDescription(), "Audio samples are nil");
    EXPECT_EQ(log.all(), (std::vector<std::string>{"Audio samples are nil", "Audio samples are nil"}));

    tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::error);
    EXPECT_EQ(WhisperError::decodingFailed("").errorDescription(), "");
    EXPECT_EQ(log.all().size(), 3u) << "written at error level";
}

}  // namespace
}  // namespace osmilune
