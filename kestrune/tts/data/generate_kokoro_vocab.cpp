// Build step: generate_kokoro_vocab <vocab.json>
// No Kokoro model set ships with the system, so the build writes the phoneme vocabulary itself:
// every symbol the five front ends and the generated lexicons can emit, ids from 1 in code-point
// order (0 stays the boundary id).
#include <iostream>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrune/tts/data/generated_file.hpp"
#include "platform/unicode/utf8.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_kokoro_vocab <vocab.json>\n";
        return 2;
    }
    const char* const alphabets[] = {
        // English: the lexicon's IPA, the diphthong letters A I O W Y, the reduced ᵻ, stress marks
        "ɑæəʌɔɛɜɹɪiuʊbʧdðfɡhʤklmnŋpsʃtθvwjzʒAIOWYᵻˈˌ",
        // French: vowels, nasal tilde, consonants, length mark
        "aeiouyøœɛɔɑəɜ\u0303bdfɡklmnpstvzʃʒʁjwɲŋɥː",
        // Spanish: letters of the rules, their symbols and the allophones
        "abdefijklmnoprstuwxʝʧθɡʎɾɲŋɛɪʊIAWOβðɣː",
        // Japanese: the kana readings, the moraic nasals, glottal stop and length mark
        "aiɯeokʲɡsɕɨʣʥzʨʦtdnɲhçɸbpmɾjβvᵝʔɴŋː",
        // Mandarin: bopomofo initials and finals, the compound-final characters, tone digits
        "ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦㄧㄨㄩㄭ"
        "十月压言阳要阴应用又中穵外万王为文瓮我元云12345",
        // punctuation the front ends keep, and the space between words
        " !\"'(),-./:;?[]¡«»¿—…“”",
    };
    std::set<char32_t> symbols;
    for (const std::string_view alphabet : alphabets)
        for (std::size_t position = 0; position < alphabet.size();)
            symbols.insert(platform::unicode::decodeNext(alphabet, position));
    nlohmann::json vocabulary = nlohmann::json::object();
    int id = 0;
    for (const char32_t symbol : symbols) {
        std::string text;
        platform::unicode::appendUtf8(text, symbol);
        vocabulary[text] = ++id;
    }
    return kestrune::tts::writeGeneratedFile(argv[1], vocabulary.dump(), "generate_kokoro_vocab") ? 0 : 1;
}
