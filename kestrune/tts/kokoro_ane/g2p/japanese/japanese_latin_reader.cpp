#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_latin_reader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_english_kana.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::JapaneseLatinReader {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isUpper(c) || isLower(c); }

// Longest first where one unit begins another (km before k, mm before m).
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> units = {{
    {"km/h", "キロメートル毎時"}, {"kWh", "キロワットアワー"}, {"km", "キロメートル"}, {"cm", "センチメートル"},
    {"mΩ", "ミリオーム"},         {"mm", "ミリメートル"},       {"m", "メートル"},             {"kg", "キログラム"},   {"mg", "ミリグラム"},
    {"g", "グラム"},              {"ml", "ミリリットル"},         {"mL", "ミリリットル"}, {"l", "リットル"},
    {"L", "リットル"},            {"t", "トン"},                 {"%", "パーセント"},    {"℃", "度"},
    {"°C", "度"},                 {"°", "度"},                   {"GB", "ギガバイト"},   {"MB", "メガバイト"},
    {"TB", "テラバイト"},         {"KB", "キロバイト"},           {"GHz", "ギガヘルツ"},  {"MHz", "メガヘルツ"},
    {"kHz", "キロヘルツ"},        {"Hz", "ヘルツ"},             {"kW", "キロワット"},           {"W", "ワット"},        {"V", "ボルト"},
    {"dpi", "ディーピーアイ"},         {"kΩ", "キロオーム"},         {"MΩ", "メガオーム"},
}};

constexpr std::array<std::string_view, 26> letterNames = {
    "エー", "ビー", "シー", "ディー", "イー", "エフ", "ジー", "エイチ", "アイ", "ジェー", "ケー", "エル", "エム",
    "エヌ", "オー", "ピー", "キュー", "アール", "エス", "ティー", "ユー", "ブイ", "ダブリュー", "エックス", "ワイ", "ゼット"};

// Capitals that Japanese says as a word, as it borrowed them (コビッド, not シーオーヴイアイディー).
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> capitalWords = {{
    {"AIDS", "エイズ"},   {"ASCII", "アスキー"},   {"ASEAN", "アセアン"},   {"COVID", "コビッド"},
    {"FIFA", "フィファ"}, {"JAXA", "ジャクサ"},    {"MERS", "マーズ"},      {"NAFTA", "ナフタ"},
    {"NASA", "ナサ"},     {"NATO", "ナトー"},      {"OPEC", "オペック"},    {"SARS", "サーズ"},
    {"TOEFL", "トーフル"}, {"TOEIC", "トーイック"}, {"UNESCO", "ユネスコ"}, {"UNICEF", "ユニセフ"},
    {"UNIX", "ユニックス"}, {"NASDAQ", "ナスダック"},
}};

// Hepburn syllables, longest first within each start.
constexpr std::array<std::pair<std::string_view, std::string_view>, 104> syllables = {{
    {"kya", "きゃ"}, {"kyu", "きゅ"}, {"kyo", "きょ"}, {"gya", "ぎゃ"}, {"gyu", "ぎゅ"}, {"gyo", "ぎょ"},
    {"sha", "しゃ"}, {"shi", "し"},   {"shu", "しゅ"}, {"she", "しぇ"}, {"sho", "しょ"}, {"cha", "ちゃ"},
    {"chi", "ち"},   {"chu", "ちゅ"}, {"che", "ちぇ"}, {"cho", "ちょ"}, {"tsu", "つ"},   {"nya", "にゃ"},
    {"nyu", "にゅ"}, {"nyo", "にょ"}, {"hya", "ひゃ"}, {"hyu", "ひゅ"}, {"hyo", "ひょ"}, {"bya", "びゃ"},
    {"byu", "びゅ"}, {"byo", "びょ"}, {"pya", "ぴゃ"}, {"pyu", "ぴゅ"}, {"pyo", "ぴょ"}, {"mya", "みゃ"},
    {"myu", "みゅ"}, {"myo", "みょ"}, {"rya", "りゃ"}, {"ryu", "りゅ"}, {"ryo", "りょ"}, {"ja", "じゃ"},
    {"ji", "じ"},    {"ju", "じゅ"},  {"je", "じぇ"},  {"jo", "じょ"},  {"ka", "か"},    {"ki", "き"},
    {"ku", "く"},    {"ke", "け"},    {"ko", "こ"},    {"ga", "が"},    {"gi", "ぎ"},    {"gu", "ぐ"},
    {"ge", "げ"},    {"go", "ご"},    {"sa", "さ"},    {"su", "す"},    {"se", "せ"},    {"so", "そ"},
    {"za", "ざ"},    {"zu", "ず"},    {"ze", "ぜ"},    {"zo", "ぞ"},    {"ta", "た"},    {"te", "て"},
    {"to", "と"},    {"da", "だ"},    {"de", "で"},    {"do", "ど"},    {"na", "な"},    {"ni", "に"},
    {"nu", "ぬ"},    {"ne", "ね"},    {"no", "の"},    {"ha", "は"},    {"hi", "ひ"},    {"fu", "ふ"},
    {"he", "へ"},    {"ho", "ほ"},    {"ba", "ば"},    {"bi", "び"},    {"bu", "ぶ"},    {"be", "べ"},
    {"bo", "ぼ"},    {"pa", "ぱ"},    {"pi", "ぴ"},    {"pu", "ぷ"},    {"pe", "ぺ"},    {"po", "ぽ"},
    {"ma", "ま"},    {"mi", "み"},    {"mu", "む"},    {"me", "め"},    {"mo", "も"},    {"ya", "や"},
    {"yu", "ゆ"},    {"yo", "よ"},    {"ra", "ら"},    {"ri", "り"},    {"ru", "る"},    {"re", "れ"},
    {"ro", "ろ"},    {"wa", "わ"},    {"wo", "を"},    {"a", "あ"},     {"i", "い"},     {"u", "う"},
    {"e", "え"},     {"o", "お"},
}};

// An English word in katakana: as Japanese borrowed it, else by its pronunciation where the
// English lexicon has it, else by its spelling.
std::optional<std::string> katakana(std::string_view word, const EnglishPronunciation& english) {
    if (const auto borrowed = JapaneseEnglishKana::borrowedForm(word)) return std::string(*borrowed);
    if (english) {
        if (const auto phonemes = english(word))
            if (auto heard = JapaneseEnglishKana::fromPronunciation(word, *phonemes)) return heard;
    }
    return JapaneseEnglishKana::inKatakana(word);
}

std::string lowerCase(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A capital and small letters after it: a name or an English word at the head of a phrase.
bool isCapitalised(std::string_view word) {
    if (word.size() < 2 || !isUpper(word[0])) return false;
    for (const char c : word.substr(1))
        if (!isLower(c)) return false;
    return true;
}

bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

// A sign the voice has no sound for, said as Japanese names it (phoneme_text::signWord says
// which are said); one that is not, and any other byte, stays as written.
void appendSymbolInKana(std::string& out, std::string_view text, std::size_t at) {
    static constexpr std::string_view speakingOfTheSign[] = {"記号", "を", "または", "キー"};
    static constexpr phoneme_text::SignWords words{
        .plus = "プラス", .equals = "イコール", .percent = "パーセント", .ampersand = "アンド", .underscore = "アンダーバー",
        .hash = "シャープ", .at = "アット", .dollar = "ドル", .less = "ショーナリ", .greater = "ダイナリ",
        .asterisk = "アスタリスク", .tilde = "チルダ", .bar = "パイプ", .caret = "ハット", .backslash = "バックスラッシュ",
        .backquote = "バッククォート", .speakingOfTheSign = speakingOfTheSign, .bracesAsBrackets = true, .pause = "、"};
    const char c = text[at];
    // Kana, kanji and digits, most of the text, are no signs.
    const std::string_view word = (static_cast<unsigned char>(c) & 0x80) != 0 || (c >= '0' && c <= '9')
                                      ? std::string_view{}
                                      : phoneme_text::signWord(text, at, words);
    if (word.empty()) out += c;
    else out += word;
}

// After a numeral, in digits or in kanji, or after one blank that sets the unit apart from it (0.5 mm): a unit, not a word.
bool followsNumeral(std::string_view text, std::size_t at) {
    if (at >= 2 && text[at - 1] == ' ' && text[at - 2] != ' ') {
        // Not after a format's field (%2 V, a label after it).
        std::size_t digits = --at;
        while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
        if (digits < at && digits > 0 && (text[digits - 1] == '%' || text[digits - 1] == '$')) return false;
    }
    if (at == 0) return false;
    if (text[at - 1] >= '0' && text[at - 1] <= '9') return true;
    std::size_t back = at;
    while (back > 0 && (static_cast<unsigned char>(text[back - 1]) & 0xC0) == 0x80) --back;
    if (back == 0) return false;
    --back;
    return JapaneseNumberReader::isKanjiNumeral(text.substr(back, at - back));
}

// A word with a capital inside among lower-case letters (iPhone, YouTube, MacBook), read part by
// part (phoneme_text::mixedCaseParts) as Japanese reads such names: a lone small letter by its name (i アイ, e イー), capitals
// by theirs, the rest in katakana by its English spelling; none for any other word.
std::optional<std::string> mixedCaseInKana(std::string_view word, const EnglishPronunciation& english) {
    const std::vector<std::string_view> parts = phoneme_text::mixedCaseParts(word);
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (const std::string_view part : parts) {
        bool capitals = true;
        for (const char c : part) capitals = capitals && isUpper(c);
        if (capitals || part.size() == 1) {
            for (const char c : part) out += letterNames[static_cast<std::size_t>((isUpper(c) ? c - 'A' : c - 'a'))];
        } else if (const auto kana = katakana(part, english)) {
            out += *kana;
        } else {
            out += part;
        }
    }
    return out;
}

// Capitals said as a word: as Japanese borrowed them (NASA ナサ), else in katakana by their
// spelling where English says them as a word (LINE ライン, SONY ソニー); none for an initialism
// (API, AI, HTML).
std::optional<std::string> capitalsAsWord(std::string_view part, const EnglishPronunciation& english) {
    for (const auto& [word, kana] : capitalWords)
        if (part == word) return std::string(kana);
    if (const auto borrowed = JapaneseEnglishKana::borrowedForm(part)) return std::string(*borrowed);  // OPEN オープン
    if (EnglishPronounceableCapitals::saidAsWord(part)) return katakana(part, english);
    return std::nullopt;
}

// Letters in capitals or a lone letter: a word Japanese says, else each letter by its name.
std::string spelledInKana(std::string_view part, const EnglishPronunciation& english) {
    if (auto word = capitalsAsWord(part, english)) return *std::move(word);
    std::string out;
    for (const char c : part) out += letterNames[static_cast<std::size_t>((isUpper(c) ? c - 'A' : c - 'a'))];
    return out;
}

// Words joined by hyphens (Wi-Fi, T-shirt, e-mail, K-pop), read as one word without the
// hyphen: clipped words in i all by the i's name (Wi-Fi ワイファイ, Sci-Fi サイファイ), a single
// letter by its name, the rest in katakana. None where every part is romaji (Tokyo-Osaka, a
// route) or all are capitals or single letters (A-Z, a span), which keep their hyphens.
std::optional<std::string> hyphenatedInKana(const std::vector<std::string_view>& parts, const EnglishPronunciation& english) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> clipped = {{
        {"wi", "ワイ"}, {"fi", "ファイ"}, {"hi", "ハイ"}, {"sci", "サイ"}}};
    const auto lowered = [](std::string_view part) {
        std::string lower;
        for (const char c : part) lower += isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        return lower;
    };
    const auto clippedKana = [&](std::string_view part) -> std::optional<std::string_view> {
        for (const auto& [word, kana] : clipped)
            if (lowered(part) == word) return kana;
        return std::nullopt;
    };
    if (std::all_of(parts.begin(), parts.end(), [&](std::string_view part) { return clippedKana(part).has_value(); })) {
        std::string out;
        for (const std::string_view part : parts) out += *clippedKana(part);
        return out;
    }
    const auto capitals = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return isUpper(c); });
    };
    const auto spelled = [&](std::string_view part) { return part.size() == 1 || capitals(part); };
    if (std::all_of(parts.begin(), parts.end(), spelled) ||
        std::all_of(parts.begin(), parts.end(), [](std::string_view part) { return romajiInHiragana(part).has_value(); }))
        return std::nullopt;
    std::string out;
    for (const std::string_view part : parts) {
        if (spelled(part) && part.size() <= 6) {
            out += spelledInKana(part, english);
        } else if (const auto kana = katakana(part, english)) {
            out += *kana;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A word in small letters that is no romaji (a command, a name in a manual: patch, diff, nfds):
// without a vowel, or a lone letter, by its letters' names (nfds, xz, -p); else in katakana by its
// spelling, as a capitalised word. Left in Latin letters, the voice reads them as phonemes.
std::optional<std::string> smallLettersInKana(std::string_view word, const EnglishPronunciation& english) {
    if (!std::all_of(word.begin(), word.end(), [](char c) { return isLower(c); })) return std::nullopt;
    const bool vowel = word.find_first_of("aeiouy") != std::string_view::npos;
    // Three letters that begin with two consonants English begins no word with (dpi, ppi, cpu) are
    // an initialism's.
    const auto initialism = [&] {
        if (word.size() != 3 || isVowel(word[0]) || isVowel(word[1]) || word[1] == 'y') return false;
        const std::string cluster{static_cast<char>(word[0] - 'a' + 'A'), static_cast<char>(word[1] - 'a' + 'A')};
        return !EnglishPronounceableCapitals::beginsWords(cluster) && !(english && english(word));
    };
    if (word.size() == 1 || !vowel || initialism()) {
        std::string out;
        for (const char c : word) out += letterNames[static_cast<std::size_t>(c - 'a')];
        return out;
    }
    // A daemon's d after its name (systemd, inetd, snapd): English ends no word in it after a
    // consonant but l, n or r, so it is the letter ディー, not a syllable ド of the name; after
    // those three where the name is an English word (journald, logind).
    const std::size_t n = word.size();
    const auto daemonName = [&] {
        const char before = word[n - 2];
        if (isVowel(before) || before == 'y' || before == 'd' || before == 'h') return false;  // h: ch, gh, sh, th
        if (std::string_view("lnr").find(before) == std::string_view::npos) return true;
        return english && english(word.substr(0, n - 1)).has_value();
    };
    if (n >= 4 && word.back() == 'd' && daemonName() && !(english && english(word)))
        return katakana(word.substr(0, n - 1), english).value_or(std::string(word.substr(0, n - 1))) +
               std::string(letterNames['d' - 'a']);
    // A letter before an English word, the two no word of their own (umask, udev, emacs, xterm,
    // dbus, wget, gzip): the letter by its name, the word in katakana. A first consonant counts
    // only where English begins no word with it and the consonants after it (grep is no g+rep).
    if (english && n >= 4) {
        const std::size_t vowelAt = word.find_first_of("aeiouy");
        std::string cluster;
        for (const char c : word.substr(0, vowelAt)) cluster += static_cast<char>(c - 'a' + 'A');
        // Two letters that spell one sound (gherkin, shmem, thttpd) are no letter and a word.
        const bool digraph = vowelAt >= 2 && std::string_view("ch gh kn ph sh th wh wr").find(word.substr(0, 2)) != std::string_view::npos;
        // A first vowel before a word of four letters or more (epoll, async, umount), not o, nor
        // i before n, which begin words of their own (orig, init, inittab).
        const bool vowelLetter = std::string_view("aeiu").find(word[0]) != std::string_view::npos &&
                                 !isVowel(word[1]) && word[1] != 'y' && n >= 5 && word.substr(0, 2) != "in";
        const bool letterFirst = vowelAt == 0 ? vowelLetter : !digraph && !EnglishPronounceableCapitals::beginsWords(cluster);
        if (letterFirst && english(word.substr(1)) && !english(word))
            if (const auto rest = katakana(word.substr(1), english))
                return std::string(letterNames[static_cast<std::size_t>(word[0] - 'a')]) + *rest;
    }
    return katakana(word, english);
}

}  // namespace

std::optional<std::string> romajiInHiragana(std::string_view word) {
    std::string lower;
    for (const char c : word) lower += isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    std::string out;
    for (std::size_t at = 0; at < lower.size();) {
        const char c = lower[at];
        // A doubled consonant is the small tsu, which begins no word; n before a consonant or at the end is ん.
        if (at + 1 < lower.size() && c == lower[at + 1] && !isVowel(c) && c != 'n') {
            if (at == 0) return std::nullopt;
            out += "っ";
            ++at;
            continue;
        }
        if (c == 'n' && (at + 1 == lower.size() || (!isVowel(lower[at + 1]) && lower[at + 1] != 'y'))) {
            out += "ん";
            ++at;
            continue;
        }
        bool found = false;
        for (const auto& [romaji, kana] : syllables) {
            if (lower.compare(at, romaji.size(), romaji) == 0) {
                out += kana;
                at += romaji.size();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

std::string inKana(std::string_view text, const std::function<bool(std::string_view)>& japaneseWord,
                   const EnglishPronunciation& english) {
    std::string out;
    // Looked for once: most text holds neither a number sign nor a musical one.
    const bool hashes = text.find('#') != std::string_view::npos, musicalSigns = text.find("\xE2\x99") != std::string_view::npos;
    for (std::size_t at = 0; at < text.size();) {
        if (followsNumeral(text, at)) {
            bool matched = false;
            for (const auto& [unit, name] : units) {
                const std::size_t end = at + unit.size();
                // Set apart by a blank, a letter with a number after it is a name's (W1), no unit.
                const bool apart = text[at - 1] == ' ';
                if (text.compare(at, unit.size(), unit) == 0 &&
                    !(end < text.size() && (isLetter(text[end]) || (apart && text[end] >= '0' && text[end] <= '9')))) {
                    out += name;
                    at = end;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        // # before a number is its place in an order, the number's 番 (#1 いちばん, トラック #十二); a
        // colour (#000000), a word's # (C#) or a run of them (##1, a placeholder's) is no number.
        if (hashes && text[at] == '#' &&
            !(at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) != 0 || text[at - 1] == '#'))) {
            std::size_t end = at + 1, count = 0;
            if (end < text.size() && text[end] >= '1' && text[end] <= '9') {
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++count;
            } else {
                for (std::size_t next = end; next < text.size(); end = next, ++count) {
                    const std::size_t from = next;
                    platform::unicode::decodeNext(text, next);
                    const std::string_view numeral = text.substr(from, next - from);
                    if (!JapaneseNumberReader::isKanjiNumeral(numeral) || (count == 0 && (numeral == "〇" || numeral == "零")))
                        break;
                }
            }
            if (count > 0 && count <= 4 && !(end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])) != 0)) {
                out.append(text, at + 1, end - at - 1);
                if (text.compare(end, std::string_view("番").size(), "番") != 0) out += "番";
                at = end;
                continue;
            }
        }
        // A sharp, flat or natural sign (B♭, F♯, ♯ alone), which the voice has no sound for.
        if (musicalSigns && text[at] == '\xE2' && text.compare(at + 1, 1, "\x99") == 0 && at + 2 < text.size() &&
            text[at + 2] >= '\xAD' && text[at + 2] <= '\xAF') {
            out += text[at + 2] == '\xAD' ? "フラット" : text[at + 2] == '\xAE' ? "ナチュラル" : "シャープ";
            at += 3;
            continue;
        }
        if (!isLetter(text[at])) {
            appendSymbolInKana(out, text, at);
            at += phoneme_text::isEscapedBreak(text, at) ? 2 : 1;  // the escape's letter is its pause
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isLetter(text[end])) ++end;
        std::vector<std::string_view> parts = {text.substr(at, end - at)};
        for (std::size_t next = end; next + 1 < text.size() && text[next] == '-' && isLetter(text[next + 1]);) {
            std::size_t partEnd = next + 1;
            while (partEnd < text.size() && isLetter(text[partEnd])) ++partEnd;
            parts.push_back(text.substr(next + 1, partEnd - next - 1));
            next = partEnd;
            if (next >= text.size() || text[next] != '-') {
                if (const auto joined = hyphenatedInKana(parts, english)) {
                    out += *joined;
                    end = partEnd;
                }
                break;
            }
        }
        if (end > at + parts.front().size()) {
            at = end;
            continue;
        }
        const std::string_view word = text.substr(at, end - at);
        // A unit of frequency means nothing else: its name without a number too (周波数 (Hz)).
        if (word.ends_with("Hz"))
            if (const auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == word; });
                unit != units.end()) {
                out += unit->second;
                at = end;
                continue;
            }
        bool capitals = true;
        for (const char c : word) capitals = capitals && isUpper(c);
        if (capitals && (word.size() <= 6 || word.find_first_of("AEIOUY") == std::string_view::npos)) {
            out += spelledInKana(word, english);
        } else if (auto said = capitals ? capitalsAsWord(word, english) : std::nullopt) {
            out += *said;
        } else if (const auto spelledOut = capitals ? katakana(word, english) : std::nullopt;
                   spelledOut && word.find_first_of("AEIOUY") != std::string_view::npos) {
            out += *spelledOut;  // a long word in capitals (PRODUCTNAME, TIMEOUT) by its spelling
        } else if (const auto mixed = mixedCaseInKana(word, english)) {
            out += *mixed;
        } else if (const auto borrowed = JapaneseEnglishKana::borrowedForm(word)) {
            out += *borrowed;  // before romaji: name is ネーム, not なめ
        } else if (const auto kana = word.size() >= 2 && !capitals ? romajiInHiragana(word) : std::nullopt;
                   kana && (isCapitalised(word) || !japaneseWord || japaneseWord(*kana))) {
            out += *kana;  // a name (Tanaka) or a word Japanese has (sushi)
        } else if (const auto letters = isCapitalised(word) && word.find_first_of("AEIOUYaeiouy") == std::string_view::npos &&
                                            !(english && english(word))
                                            ? smallLettersInKana(lowerCase(word), english)
                                            : std::nullopt) {
            out += *letters;  // no vowel to say it by and no English word: its letters (Cc, Bcc, Vdd)
        } else if (const auto borrowed = isCapitalised(word) ? katakana(word, english) : std::nullopt) {
            out += *borrowed;  // Phone フォーン, Apple アップル: as the parts of iPhone are read
        } else if (const auto small = smallLettersInKana(word, english)) {
            out += *small;
        } else {
            out += word;
        }
        at = end;
    }
    return out;
}

}  // namespace kestrune::tts::JapaneseLatinReader
