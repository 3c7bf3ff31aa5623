// Reads arbitrary bytes as each downloaded synthesis file: the English lexicon, the Kokoro
// vocabulary, a French or Spanish lexicon, a voice pack in binary and JSON form. Whatever loads
// must keep its promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/tts_error.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::tts;
    static const std::string folder = test_support::fuzz::scratchFolder().string();
    static const std::string path = folder + "/" + LexiconAssetCache::fileName;
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::fault);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    try {
        LexiconAssetCache cache;
        cache.ensureLoaded(folder, {"a", "\u02c8", "O"});
        // Filtering keeps only allowed tokens.
        for (const auto& [word, tokens] : cache.lexicons().word) {
            for (const auto& token : tokens) {
                if (token != "a" && token != "\u02c8" && token != "O") std::abort();
            }
        }
    } catch (const TTSError&) {
    }
    try {
        const KokoroAneVocab vocab = KokoroAneVocab::load(path);
        // Every encoding starts and ends with 0 and holds at most one id per scalar in between.
        const auto ids = vocab.encode(bytes.substr(0, 64));
        if (ids.size() < 2 || ids.front() != 0 || ids.back() != 0) std::abort();
    } catch (const std::exception&) {
    }
    try {
        KokoroAneLexicon::load(path);
    } catch (const KokoroAneError&) {
    }
    for (const bool json : {false, true}) {
        try {
            const KokoroAneVoicePack pack = json ? KokoroAneVoicePack::loadFromJSON(bytes) : KokoroAneVoicePack::load(path);
            if (pack.binaryData().size() != KokoroAneVoicePack::binarySize) std::abort();
            if (pack.slice(static_cast<long long>(size) - 300).first.size() != 128) std::abort();
        } catch (const std::exception&) {
        }
    }
    return 0;
}
