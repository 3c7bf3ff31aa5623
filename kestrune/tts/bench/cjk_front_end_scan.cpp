// Real Japanese or Chinese lines through Kokoro's front end as the manager runs it (Verbalith, then
// the language's phonemizer), counting the lines whose phonemes keep something the voice has no
// symbol for: Latin letters outside its vocabulary, or signs, which it drops without a sound.
// A tool, not a test: its counts are findings (docs/benchmarks.md says how to run it).
//
//   kestrune_tts_cjk_front_end_scan --lang ja [--lines N] [--print] FILE
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/kokoro_ane/g2p/english_lexicon_reading.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm_tables.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "test_support/paths/beside_program.hpp"

namespace fs = std::filesystem;
using namespace kestrune::tts;

int main(int argc, char** argv) {
    std::string language;
    std::string file;
    std::size_t limit = 0;
    bool print = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--lang") == 0 && k + 1 < argc) language = argv[++k];
        else if (std::strcmp(argv[k], "--lines") == 0 && k + 1 < argc) limit = std::stoul(argv[++k]);
        else if (std::strcmp(argv[k], "--print") == 0) print = true;
        else file = argv[k];
    }
    if ((language != "ja" && language != "zh") || file.empty()) {
        std::cerr << "usage: " << argv[0] << " --lang ja|zh [--lines N] [--print] FILE\n";
        return 2;
    }
    const fs::path data = test_support::besideProgram(KESTRUNE_DATA_DIR);
    const fs::path repository = data / "Ambrevo/kokoro-82m-coreml";
    std::set<std::string, std::less<>> vocabulary, punctuation;
    {
        std::ifstream in(data / "kokoro/vocab.json");
        const nlohmann::json symbols = nlohmann::json::parse(in);
        for (const auto& [symbol, id] : symbols.items()) {
            vocabulary.insert(symbol);
            const char c = symbol.size() == 1 ? symbol[0] : 'a';
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') punctuation.insert(symbol);
        }
    }
    std::unique_ptr<JapaneseG2P> japanese;
    std::optional<MandarinG2P> mandarin;
    KokoroAneEnglishPhonemizer english;  // Latin words in Japanese and Chinese text, as the manager reads them
    {
        std::ifstream in(repository / "us_lexicon_cache.json");
        const nlohmann::json lexicon = nlohmann::json::parse(in);
        for (const auto& [word, tokens] : lexicon["lower"].items()) english.wordToPhonemes[word] = tokens;
        for (const auto& [word, tokens] : lexicon["caseSensitive"].items()) english.caseSensitiveWordToPhonemes[word] = tokens;
        english.allowedPunctuation = punctuation;
    }
    if (language == "ja") {
        japanese = std::make_unique<JapaneseG2P>(repository / "ANE-ja/assets");
    } else {
        const fs::path assets = repository / "ANE-zh/assets";
        mandarin.emplace(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                         MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    }
    std::ifstream in(file);
    std::string line;
    std::size_t lines = 0, failed = 0, latin = 0, signs = 0, passed = 0;
    std::map<std::string, std::size_t> dropped;
    while ((limit == 0 || lines < limit) && std::getline(in, line)) {
        ++lines;
        std::string normalized, phonemes;
        try {
            if (japanese) {
                normalized = verbalithNormalizePieceByPiece(JapaneseRomanizer::beforeNormalizing(line), "ja", {});
                phonemes = japanese->phonemize(normalized, {}, [&](std::string_view word) {
                    return englishWordPronunciation(english, word);
                });
            } else {
                normalized = verbalithNormalizePieceByPiece(MandarinG2P::beforeNormalizing(line), "zh", {});
                if (!MandarinG2P::looksLikeHanzi(normalized)) {
                    ++passed;  // taken for phonemes already, as the manager takes it
                    continue;
                }
                phonemes = mandarin->phonemize(normalized, {}, [&](std::string_view word) {
                    return englishLexiconReading(english, word);
                });
            }
        } catch (const std::exception& error) {
            ++failed;
            if (print) std::cout << line << '\t' << normalized << "\tERROR " << error.what() << '\n';
            continue;
        }
        bool letter = false, sign = false;
        for (const std::string& character : phoneme_text::characters(phonemes)) {
            if (character == " " || vocabulary.contains(character)) continue;
            const char c = character[0];
            if (character.size() != 1) continue;  // kana or hanzi left unread: the tokenizer's business
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letter = true;
            else if (c > ' ' && c < 0x7F && !(c >= '0' && c <= '9')) {
                sign = true;
                ++dropped[character];
            }
        }
        latin += letter ? 1 : 0;
        signs += sign ? 1 : 0;
        if (print) std::cout << line << '\t' << normalized << '\t' << phonemes << '\n';
    }
    std::cerr << "lines " << lines << " (" << passed << " without a Chinese character, passed on), failed " << failed << ", with Latin letters the voice lacks " << latin
              << ", with signs it drops " << signs << "\n";
    for (const auto& [sign, count] : dropped) std::cerr << "  " << sign << ' ' << count << '\n';
    return 0;
}
