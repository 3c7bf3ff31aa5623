#include "kestrune/tts/tts_error.hpp"

#include <gtest/gtest.h>

#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {
namespace {

TEST(TTSError, DescriptionsJoinTheFixedTextsAndThePayload) {
    const std::pair<TTSError, const char*> cases[] = {
        {TTSError::modelNotFound("flowlm_step"), "Model flowlm_step not found"},
        {TTSError::corruptedModel(""), "Model  is corrupted"},
        {TTSError::downloadFailed(""), "Download failed: "},
        {TTSError::processingFailed("x"), "Processing failed: x"},
    };
    for (const auto& [error, text] : cases) EXPECT_STREQ(error.what(), text);
    EXPECT_EQ(PocketTTSError::modelNotFound("flowlm_step").errorDescription(),
              TTSError::modelNotFound("flowlm_step").errorDescription());
}

TEST(TTSError, TheTwoTypesAreNeverCaughtForEachOther) {
    const auto catchesAsTTSError = [](auto thrower) {
        try {
            thrower();
        } catch (const TTSError&) {
            return true;
        } catch (...) {
            return false;
        }
        return false;
    };
    EXPECT_FALSE(catchesAsTTSError([] { throw PocketTTSError::processingFailed("p"); }));
    EXPECT_TRUE(catchesAsTTSError([] { throw TTSError::processingFailed("p"); }));
    try {
        throw TTSError::downloadFailed("d");
    } catch (const PocketTTSError&) {
        FAIL();
    } catch (const TTSError& error) {
        EXPECT_EQ(error.kind(), TTSError::Kind::downloadFailed);
        EXPECT_EQ(error.message(), "d");
    }
}

}  // namespace
}  // namespace kestrune::tts
