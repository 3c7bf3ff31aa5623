// Reads arbitrary bytes as the downloaded French lexicon and phonemizes its own words and
// pronunciations with it: the words alone, elided and hyphenated, with the fallback answering
// from the lexicon's pronunciations. Text and lexicon are UTF-8, so the phonemes must be too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::tts;
    static const platform::TemporaryFolder folder("kestrune-french-fuzz-");
    const auto file = folder.path() / "fr_lexicon_cache.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(reinterpret_cast<const char*>(data), size);
    KokoroAneLexicon lexicon;
    try {
        lexicon = KokoroAneLexicon::load(file);
    } catch (const KokoroAneError&) {
        return 0;
    }

    std::vector<std::string> words, pronunciations;
    for (const auto* table : {&lexicon.lower, &lexicon.caseSensitive}) {
        for (const auto& [word, phonemes] : *table) {
            if (words.size() == 24) break;
            words.push_back(word);
            pronunciations.push_back(phonemes);
        }
    }
    for (const auto& word : lexicon.hAspireWords) {
        if (words.size() == 32) break;
        words.push_back(word);
    }
    std::size_t asked = 0;
    FrenchG2P g2p(std::move(lexicon), [&](const std::string&) -> std::optional<std::string> {
        if (pronunciations.empty()) return std::nullopt;
        return pronunciations[asked++ % pronunciations.size()];
    });

    std::string plain, elided, hyphenated, spoken;
    for (const auto& word : words) {
        plain += word + " ";
        elided += "l'" + word + " d'" + word + " ";
        hyphenated += word + "-";
    }
    for (const auto& phonemes : pronunciations) spoken += phonemes + " ";
    for (const std::string& text : {plain, elided, hyphenated, spoken}) {
        if (!platform::unicode::isValidUtf8(g2p.phonemize(text))) std::abort();
    }
    return 0;
}
