#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "kestrune/tts/data/french_lexicon_converter.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

const std::filesystem::path repository = test_support::besideProgram(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml";

using ConvertedTokens = std::optional<std::vector<std::string>>;

TEST(KokoroLexiconDataTest, ConvertsEspeakIpaToTheFrenchNotation) {
    const std::pair<const char*, ConvertedTokens> cases[] = {
        {"bɔ̃ʒˈuʁ", ConvertedTokens({"b", "ɔ", "\u0303", "ʒ", "ˈ", "u", "ʁ"})},
        {"ˈpari", ConvertedTokens({"p", "ˈ", "a", "ʁ", "i"})},    // mark moved past the onset, r as ʁ
        {"ɡa‿ʁ ˌo", ConvertedTokens({"ɡ", "a", "ʁ", "ˌ", "o"})},  // joins and spaces dropped
        {"gˈa", ConvertedTokens({"ɡ", "ˈ", "a"})},
        {"θa", std::nullopt},                              // outside the notation
        {"pst", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [ipa, tokens] : cases) EXPECT_EQ(FrenchLexiconConverter::tokens(ipa), tokens) << ipa;

    const auto document = FrenchLexiconConverter::lexiconDocument(
        {{"Paris", "paʁˈi"}, {"chat", "ʃˈa"}, {"chat", "ʃˈat"}, {"thé", "θe"}, {"haricots", "aʁikˈo"},
         {"hiboux", "ibˈu"}});
    EXPECT_EQ(document["lower"].dump(), R"({"chat":["ʃ","ˈ","a"],"haricots":["a","ʁ","i","k","ˈ","o"],)"
                                        R"("hiboux":["i","b","ˈ","u"]})");
    EXPECT_EQ(document["caseSensitive"].dump(), R"({"Paris":["p","a","ʁ","ˈ","i"]})");
    EXPECT_TRUE(std::is_sorted(document["hAspire"].begin(), document["hAspire"].end()));
    // The plurals of the listed words the word list holds begin with the same h aspiré.
    const auto hAspire = document["hAspire"].get<std::vector<std::string>>();
    for (const char* word : {"haricot", "haricots", "hiboux"})
        EXPECT_TRUE(std::find(hAspire.begin(), hAspire.end(), word) != hAspire.end()) << word;
    EXPECT_TRUE(std::find(hAspire.begin(), hAspire.end(), "chats") == hAspire.end());
}

TEST(KokoroLexiconDataTest, GeneratedFrenchLexiconLoadsAndStaysInTheNotation) {
    const auto file = repository / "fr_lexicon_cache.json";
    const KokoroAneLexicon lexicon = KokoroAneLexicon::load(file);
    ASSERT_TRUE(lexicon.lower.contains("bonjour"));
    EXPECT_FALSE(lexicon.lower.at("bonjour").empty());
    EXPECT_GT(lexicon.lower.size(), 100000u);
    for (const char* word : {"haricot", "haricots", "hautes", "hiboux"})
        EXPECT_TRUE(lexicon.hAspireWords.contains(word)) << word;

    const auto document = nlohmann::json::parse(platform::readFile(file));
    const std::u32string& symbols = FrenchLexiconConverter::symbols();
    for (const char* member : {"lower", "caseSensitive"}) {
        for (const auto& [word, tokens] : document[member].items()) {
            for (const auto& token : tokens) {
                const std::u32string scalars = phoneme_text::scalars(token.get<std::string>());
                ASSERT_TRUE(scalars.size() == 1 && symbols.find(scalars[0]) != std::u32string::npos)
                    << word << ": " << token;
            }
        }
    }
}

TEST(KokoroLexiconDataTest, GeneratedSpanishExceptionsFeedTheFrontEnd) {
    const KokoroAneLexicon lexicon = KokoroAneLexicon::load(repository / "es_lexicon_cache.json");
    EXPECT_EQ(SpanishG2P::phonemize("una pizza", lexicon), "ˈuna pˈitsa");
    EXPECT_EQ(SpanishG2P::phonemize("un whisky", lexicon), "ˈuŋ ɡwˈiski");
    // English words of computing, as Spanish says them.
    const std::pair<const char*, const char*> borrowed[] = {
        {"el hardware", "el xˈaɾweɾ"},
        {"de Microsoft", "de mˈikɾosof"},
        {"usa Linux", "ˈusa lˈinuks"},
        {"en upstream", "en ˈapstɾim"},
        {"un snapshot", "ˈun esnˈapʧot"},
        {"el script de shell", "el eskɾˈipt ðe ʧˈel"},
        {"hace checkout", "ˈaθe ʧekˈWt"},
        {"el password", "el pˈaswoɾd"},
        {"un widget", "ˈun wˈiʝet"},
        {"Copyright de William", "kˈopiɾIt ðe wˈiljam"},
    };
    for (const auto& [text, phonemes] : borrowed) EXPECT_EQ(SpanishG2P::phonemize(text, lexicon), phonemes) << text;
}

}  // namespace
}  // namespace kestrune::tts
