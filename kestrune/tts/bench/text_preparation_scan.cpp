// Real lines through the text preparation of the front ends that hand text, not phonemes, to their
// models (Supertonic3, PocketTTS, Chatterbox, Chatterbox Nano, NeuTts), listing what a listener
// would miss: a word of the line that is not in the prepared text although no number stood at it
// (dropped or changed), a number with separators (60,000, 0,5, 3.14) that does not come out whole
// (split at its comma, or over two chunks), a Supertonic3 chunk past the encoder's width (its end is cut), and the
// signs and digits the prepared text still holds, sign by sign.
// A tool, not a test: its counts are findings (docs/benchmarks.md says how to run it).
//
//   kestrune_tts_text_preparation_scan --front-end supertonic3 --lang en [--lines N] [--print] FILE
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/supertonic3_manager.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

using namespace kestrune::tts;
namespace uc = platform::unicode;

namespace {

struct Word {
    std::string text;
    bool besideNumber = false;  // a digit in it or in the word next to it
};

bool isLetter(char32_t c) {
    const auto g = uc::generalCategory(c);
    return g <= uc::GeneralCategory::Lo;
}
bool isMark(char32_t c) {
    const auto g = uc::generalCategory(c);
    return g == uc::GeneralCategory::Mn || g == uc::GeneralCategory::Mc || g == uc::GeneralCategory::Me;
}
bool isDigit(char32_t c) { return uc::generalCategory(c) == uc::GeneralCategory::Nd; }

// Words compared without case, marks or compatibility forms: runs of letters and digits.
std::vector<Word> words(std::string_view text) {
    const std::string folded = uc::lowercased(uc::normalize(text, uc::NormalizationForm::nfkd));
    std::vector<Word> out;
    std::string current;
    bool digit = false;
    auto close = [&] {
        if (!current.empty()) out.push_back({current, digit});
        current.clear();
        digit = false;
    };
    for (std::size_t position = 0; position < folded.size();) {
        const char32_t c = uc::decodeNext(folded, position);
        if (isMark(c)) continue;
        if (isLetter(c) || isDigit(c)) {
            if (isDigit(c)) digit = true;
            uc::appendUtf8(current, c);
        } else {
            close();
        }
    }
    close();
    std::vector<Word> marked = out;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if ((k > 0 && out[k - 1].besideNumber) || (k + 1 < out.size() && out[k + 1].besideNumber)) marked[k].besideNumber = true;
    }
    return marked;
}

// Numbers with inner separators, as written: each must come out whole.
std::vector<std::string> separatedNumbers(const std::string& text) {
    static const std::regex number("[0-9]+([.,][0-9]+)+");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Whether some group of the number's digits still stands in the text on its own: the number was
// cut or half read ("fifty.0", "60, 000"), not read whole into words.
bool keepsAGroup(const std::string& text, const std::string& number) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t start = 0; start < number.size();) {
        std::size_t end = start;
        while (end < number.size() && digit(number[end])) ++end;
        const std::string group = number.substr(start, end - start);
        for (std::size_t at = text.find(group); at != std::string::npos; at = text.find(group, at + 1))
            if ((at == 0 || !digit(text[at - 1])) && (at + group.size() == text.size() || !digit(text[at + group.size()])))
                return true;
        start = end + 1;
    }
    return false;
}

bool plainPunctuation(char32_t c) {
    static const std::u32string plain = U".,!?;:'\"-()";
    return plain.find(c) != std::u32string::npos;
}

struct Prepared {
    std::vector<std::string> pieces;  // what each model pass reads
    bool cut = false;                 // a piece past the model's input width
};

PocketTtsLanguage pocketLanguage(const std::string& lang) {
    if (lang == "fr") return PocketTtsLanguage::french24L;
    if (lang == "es") return PocketTtsLanguage::spanish;
    if (lang == "de") return PocketTtsLanguage::german;
    return PocketTtsLanguage::english;
}

Prepared prepare(const std::string& frontEnd, const std::string& lang, const std::string& line) {
    Prepared out;
    if (frontEnd == "supertonic3") {
        for (const auto& chunk : Supertonic3Manager::sentenceChunks(line, lang)) {
            std::string symbols = Supertonic3UnicodeProcessor::preprocess(chunk.text, lang, {}, chunk.endsSentence);
            std::size_t count = 0;
            for (std::size_t position = 0; position < symbols.size(); ++count) uc::decodeNext(symbols, position);
            if (count > std::size_t(Supertonic3Constants::textTFixed)) out.cut = true;
            const std::string open = "<" + lang + ">", close = "</" + lang + ">";
            if (symbols.rfind(open, 0) == 0) symbols.erase(0, open.size());
            if (symbols.size() >= close.size() && symbols.compare(symbols.size() - close.size(), close.size(), close) == 0)
                symbols.resize(symbols.size() - close.size());
            out.pieces.push_back(symbols);
        }
    } else if (frontEnd == "pocket_tts") {
        out.pieces.push_back(PocketTtsSynthesizer::normalizeText(line, false, pocketLanguage(lang)).text);
    } else if (frontEnd == "chatterbox") {
        out.pieces.push_back(ChatterboxTokenizer::puncNorm(line));
    } else if (frontEnd == "chatterbox_nano") {
        out.pieces.push_back(ChatterboxNanoTokenizer::puncNorm(line));
    } else {
        out.pieces.push_back(NeuTtsPrompt::cleaned(line));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string frontEnd, lang = "en", file;
    std::size_t limit = 0;
    bool print = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--front-end") == 0 && k + 1 < argc) frontEnd = argv[++k];
        else if (std::strcmp(argv[k], "--lang") == 0 && k + 1 < argc) lang = argv[++k];
        else if (std::strcmp(argv[k], "--lines") == 0 && k + 1 < argc) limit = std::stoul(argv[++k]);
        else if (std::strcmp(argv[k], "--print") == 0) print = true;
        else file = argv[k];
    }
    static const std::set<std::string> frontEnds{"supertonic3", "pocket_tts", "chatterbox", "chatterbox_nano", "neu_tts"};
    if (!frontEnds.count(frontEnd) || file.empty()) {
        std::cerr << "usage: " << argv[0]
                  << " --front-end supertonic3|pocket_tts|chatterbox|chatterbox_nano|neu_tts [--lang L] [--lines N] [--print] FILE\n";
        return 2;
    }
    std::ifstream in(file);
    std::string line;
    std::size_t lines = 0, flagged = 0, cut = 0, changed = 0, numbers = 0, kept = 0;
    std::map<std::string, std::size_t> signs;
    while (std::getline(in, line) && (limit == 0 || lines < limit)) {
        if (line.empty() || !uc::isValidUtf8(line)) continue;
        ++lines;
        Prepared prepared;
        try {
            prepared = prepare(frontEnd, lang, line);
        } catch (const std::exception& error) {
            std::cout << "error\t" << error.what() << '\t' << line << '\n';
            ++flagged;
            continue;
        }
        std::string joined;
        for (const auto& piece : prepared.pieces) joined += (joined.empty() ? "" : " | ") + piece;

        // Each word of the line, in order, must appear in the prepared text unless a number stood at it.
        std::multiset<std::string> outputWords;
        for (const auto& w : words(joined)) outputWords.insert(w.text);
        std::vector<std::string> missing;
        for (const auto& w : words(line)) {
            auto found = outputWords.find(w.text);
            if (found != outputWords.end()) outputWords.erase(found);
            else if (!w.besideNumber) missing.push_back(w.text);
        }
        std::vector<std::string> broken;
        for (const auto& n : separatedNumbers(line))
            if (joined.find(n) == std::string::npos && keepsAGroup(joined, n)) broken.push_back(n);
        std::set<std::string> lineSigns;
        for (std::size_t position = 0; position < joined.size();) {
            const std::size_t start = position;
            const char32_t c = uc::decodeNext(joined, position);
            if (isLetter(c) || isMark(c) || uc::isWhiteSpace(c) || plainPunctuation(c) || c == U'|') continue;
            lineSigns.insert(joined.substr(start, position - start));
        }
        std::set<std::string> shown;
        for (const auto& s : lineSigns) shown.insert(s.size() == 1 && s[0] >= '0' && s[0] <= '9' ? "digit" : s);
        for (const auto& s : shown) ++signs[s];
        if (prepared.cut) ++cut;
        if (!missing.empty()) ++changed;
        if (!broken.empty()) ++numbers;
        if (!shown.empty()) ++kept;
        const bool flag = prepared.cut || !missing.empty() || !broken.empty();
        if (flag) ++flagged;
        if (print || flag) {
            std::string gone;
            for (const auto& m : missing) gone += (gone.empty() ? "" : " ") + m;
            for (const auto& n : broken) gone += (gone.empty() ? "" : " ") + n;
            std::cout << (prepared.cut ? "cut" : !broken.empty() ? "number" : "word") << '\t' << gone << '\t' << line << '\t' << joined << '\n';
        }
    }
    std::cout << "# " << frontEnd << ' ' << lang << ": lines " << lines << ", flagged " << flagged << " (cut " << cut
              << ", words lost " << changed << ", numbers broken " << numbers << "), lines keeping signs or digits " << kept << '\n';
    std::cout << "# signs kept (lines):";
    for (const auto& [sign, count] : signs) std::cout << ' ' << sign << '=' << count;
    std::cout << '\n';
    return 0;
}
