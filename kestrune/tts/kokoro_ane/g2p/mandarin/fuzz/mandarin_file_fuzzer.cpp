// Reads arbitrary bytes as each Mandarin file a user or a download supplies: the two pinyin
// dictionaries and the custom lexicon. Whatever loads must keep its promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_custom_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/unicode/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::tts;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto singles = MandarinPinyinDict::parseSingles(bytes);
        for (const auto& [codePoint, readings] : singles)
            for (const auto& reading : readings)
                if (reading.size() > 255 || !platform::unicode::isValidUtf8(reading)) std::abort();
    } catch (const MandarinPinyinDict::LoadError&) {
    }
    try {
        const MandarinPinyinDict dict(MandarinPinyinDict::parsePhrases(bytes), {});
        if (dict.maxPhraseCharCount() < 1) std::abort();
    } catch (const MandarinPinyinDict::LoadError&) {
    }
    if (!platform::unicode::isValidUtf8(bytes)) return 0;
    try {
        const auto lexicon = MandarinCustomLexicon::parse(bytes);
        for (const auto& [word, tokens] : lexicon.entries()) {
            if (word.empty() || tokens.empty()) std::abort();
            for (const auto& token : tokens) {
                // Every syllable token was checked to be writable.
                if (const auto* syllable = std::get_if<MandarinPinyinNormalizer::Syllable>(&token))
                    if (!MandarinBopomofoMap::encode(syllable->base, syllable->tone, false)) std::abort();
            }
        }
    } catch (const KokoroAneError&) {
    }
    return 0;
}
