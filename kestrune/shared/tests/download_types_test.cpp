#include "kestrune/shared/download_types.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kestrune/shared/domain_error.hpp"

namespace kestrune {
namespace {

struct DescriptionCase {
    DownloadError error;
    const char* text;
};

TEST(DownloadError, DescribesEveryCaseForTheUser) {
    const DescriptionCase cases[] = {
        {DownloadError::rateLimited(429, "Rate limited while downloading a.bin (HTTP 429)"),
         "model hub rate limit encountered: Rate limited while downloading a.bin (HTTP 429)"},
        {DownloadError::downloadFailed("a.bin", std::make_shared<DomainError>("HTTP", 404)),
         "Failed to download a.bin: The operation couldn't be completed. (HTTP error 404.)"},
        {DownloadError::modelNotFound("Encoder.mlmodelc"), "Model file not found: Encoder.mlmodelc"},
        {DownloadError::htmlErrorResponse("tree/main", "<html>busy"),
         "Model hub returned HTML instead of JSON for tree/main (rate limit or server issue): <html>busy"},
        {DownloadError::invalidArtifact("a.bin", "empty file"),
         "Downloaded artifact for a.bin is invalid (empty file); refusing to cache it."},
        {DownloadError::stalled("a.bin", 120.9),
         "Download of a.bin stalled (no meaningful progress for 120s); cancelled for retry."},
        {DownloadError::networkDisabled("download(a.bin)"), "Kestrune offline mode: download(a.bin) blocked"},
        {DownloadError::modelMissing("r", {"a", "b"}), "Kestrune offline mode: required models missing for r: a, b"},
        {DownloadError::modelMissing("r", {}), "Kestrune offline mode: required models missing for r: "},
        {DownloadError::invalidResponse(), "Received an invalid response from model hub."},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.error.what(), c.text);
        EXPECT_EQ(c.error.errorDescription(), c.text);
    }
}

TEST(DownloadError, StallWindowOfAnySizeFormatsWithoutOverflow) {
    EXPECT_STREQ(DownloadError::stalled("a", 1e20).what(),
                 "Download of a stalled (no meaningful progress for 100000000000000000000s); cancelled for retry.");
    EXPECT_STREQ(DownloadError::stalled("a", std::numeric_limits<double>::infinity()).what(),
                 "Download of a stalled (no meaningful progress for infs); cancelled for retry.");
}

TEST(DownloadConfig, DefaultsMatchTheDocumentedSettings) {
    const auto config = DownloadConfig::defaultConfig();
    EXPECT_EQ(config.timeout, 1800.0);
    EXPECT_EQ(config.minStallBytes, 1048576);
    EXPECT_EQ(config.stallWindow, 120.0);
    EXPECT_EQ(config.maxConcurrentFiles, 4);
}

}  // namespace
}  // namespace kestrune
