// A tiny language pack in the local model cache and a store loaded from it, with no hub:
// the cached-pack path finds every file in place.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::testing {

class LocalPackTest : public ::testing::Test {
protected:
    std::shared_ptr<PocketTtsModelStore> loadStore(const tiny_pocket_tts::PackOptions& options = {},
                                                   PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu) {
        const auto base = dir.path() / ("base" + std::to_string(stores_++));
        tiny_pocket_tts::writePack(base / "Models" / "pocket-tts" / "v2.1" / "english", options);
        auto store = std::make_shared<PocketTtsModelStore>(PocketTtsLanguage::english, base, PocketTtsPrecision::fp16,
                                                           placement, PocketTtsComputeUnits{});
        store->loadIfNeeded();
        return store;
    }
    // Cache positions a chunk's normalized text takes.
    static int64_t tokens(const PocketTtsModelStore& store, const std::string& chunk, bool midSentence = false) {
        const auto normalized = PocketTtsSynthesizer::normalizeText(chunk, midSentence, PocketTtsLanguage::english);
        return int64_t(store.constants()->tokenizer.encode(normalized.text).size());
    }
    static PocketTtsVoiceData clonedVoice(int64_t frames) {
        PocketTtsVoiceData voice;
        voice.audioPrompt.assign(size_t(frames * 1024), 0.01f);
        voice.promptLength = frames;
        return voice;
    }
    static std::vector<PocketTtsSynthesizer::AudioFrame> drain(const PocketTtsSynthesizer::FrameStream& stream) {
        std::vector<PocketTtsSynthesizer::AudioFrame> frames;
        while (auto frame = stream.next()) frames.push_back(std::move(*frame));
        return frames;
    }
    static std::string failure(const std::function<void()>& action) { return testing::failure(action); }
    std::vector<std::string> messagesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& message : captured.log().messages()) {
            if (message.rfind(prefix, 0) == 0) found.push_back(message);
        }
        return found;
    }

    test_support::ml::TempDir dir;
    kestrune::testing::CapturedLog captured;

private:
    int stores_ = 0;
};

}  // namespace kestrune::tts::testing
