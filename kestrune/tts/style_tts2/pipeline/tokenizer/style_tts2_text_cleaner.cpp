#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

const std::string& StyleTTS2TextCleaner::punctuation() {
    static const std::string marks = ";:,.!?\u00a1\u00bf\u2014\u2026\"\u00ab\u00bb\u201c\u201d ";
    return marks;
}

const std::string& StyleTTS2TextCleaner::ipaLetters() {
    static const std::string phonetic =
        "ɑɐɒæɓʙβɔɕçɗɖðʤəɘɚɛɜɝɞɟʄɡɠɢʛɦɧħɥʜɨɪʝɭɬɫɮʟɱɯɰŋɳɲɴøɵɸθœɶʘɹɺɾɻʀʁɽʂʃʈʧʉʊʋⱱʌɣɤʍχʎʏʑʐʒʔʡʕʢǀǁǂǃˈˌːˑʼʴʰʱʲʷˠˤ˞↓↑→↗↘'\u0329'ᵻ";
    return phonetic;
}

const std::vector<std::string>& StyleTTS2TextCleaner::symbols() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> all{std::string(padSymbol)};
        for (const std::string_view group : {std::string_view(punctuation()), letters, std::string_view(ipaLetters())}) {
            for (std::string_view character : platform::unicode::graphemes(group)) all.emplace_back(character);
        }
        return all;
    }();
    return table;
}

const std::unordered_map<std::string, std::int32_t>& StyleTTS2TextCleaner::dictionary() {
    static const std::unordered_map<std::string, std::int32_t> ids = [] {
        std::unordered_map<std::string, std::int32_t> map;
        for (std::size_t i = 0; i < symbols().size(); ++i) {
            map[platform::unicode::canonicalKey(symbols()[i])] = static_cast<std::int32_t>(i);
        }
        return map;
    }();
    return ids;
}

std::vector<std::int32_t> StyleTTS2TextCleaner::encode(std::string_view text, bool prependPad) {
    const std::string canonical = platform::unicode::canonicalKey(text);
    const auto characters = platform::unicode::graphemes(canonical);
    std::vector<std::int32_t> ids;
    ids.reserve(characters.size() + (prependPad ? 1 : 0));
    if (prependPad) ids.push_back(0);
    const auto& table = dictionary();
    for (std::string_view character : characters) {
        if (const auto found = table.find(std::string(character)); found != table.end()) ids.push_back(found->second);
    }
    return ids;
}

}  // namespace kestrune::tts
