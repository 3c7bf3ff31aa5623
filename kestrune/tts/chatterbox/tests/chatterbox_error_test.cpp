#include <gtest/gtest.h>

#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"

using kestrune::tts::ChatterboxError;

namespace {

struct MessageCase {
    ChatterboxError error;
    const char* text;
};

TEST(ChatterboxError, DescriptionsCarryTheUserFacingTexts) {
    const MessageCase cases[] = {
        {ChatterboxError::downloadFailed("offline"), "Chatterbox download failed: offline"},
        {ChatterboxError::modelNotFound("Flow"), "Chatterbox model not found: Flow"},
        {ChatterboxError::malformedAsset("tables dimensions mismatch"),
         "Chatterbox asset is malformed: tables dimensions mismatch"},
        {ChatterboxError::unsupportedLanguage("zh"),
         "Chatterbox language 'zh' is not supported by the Kestrune frontend yet (needs language-specific text "
         "preprocessing). Supported: ar, da, de, el, en, es, fi, fr, hi, it, ms, nl, no, pl, pt, sv, sw, tr"},
        {ChatterboxError::textTooLong(221, 220),
         "Text tokenizes to 221 BPE tokens but the usable budget is 220 (the prefill window minus the voice's "
         "conditioning); split the text"},
        {ChatterboxError::generationTooLong(620, 466),
         "Generated 620 speech tokens but the usable budget is 466 \u2248 18.6 s of audio (the flow bucket minus the "
         "voice's prompt tokens); split the text or load ChatterboxNanoOutputCapacity.extended (Nano only)"},
        // 1 / 25 = 0.04 rounds to one decimal.
        {ChatterboxError::generationTooLong(3, 1),
         "Generated 3 speech tokens but the usable budget is 1 \u2248 0.0 s of audio (the flow bucket minus the "
         "voice's prompt tokens); split the text or load ChatterboxNanoOutputCapacity.extended (Nano only)"},
        {ChatterboxError::processingFailed("decode"), "Chatterbox synthesis failed: decode"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(ChatterboxConstants, LanguageSetsAreDisjointAndHoldTheDefault) {
    namespace C = kestrune::tts::ChatterboxConstants;
    EXPECT_EQ(C::supportedLanguages().size(), 18u);
    EXPECT_TRUE(C::supportedLanguages().contains(C::defaultLanguage));
    for (const auto& code : C::unsupportedLanguages()) EXPECT_FALSE(C::supportedLanguages().contains(code)) << code;
}

TEST(ChatterboxConstants, LanguageCheckLowerCasesBeforeTesting) {
    namespace C = kestrune::tts::ChatterboxConstants;
    EXPECT_EQ(C::checkedLanguage("EN"), "en");
    EXPECT_EQ(C::checkedLanguage("sw"), "sw");
    for (auto [code, lowered] : {std::pair{"ZH", "zh"}, std::pair{"", ""}, std::pair{"EN-us", "en-us"}}) {
        try {
            C::checkedLanguage(code);
            ADD_FAILURE() << code;
        } catch (const ChatterboxError& e) {
            EXPECT_EQ(e.kind(), ChatterboxError::Kind::unsupportedLanguage);
            EXPECT_EQ(e.errorDescription().rfind("Chatterbox language '" + std::string(lowered) + "' is not", 0), 0u)
                << e.errorDescription();
        }
    }
}

}  // namespace
