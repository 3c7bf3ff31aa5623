#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_english_kana.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"

namespace kestrune::tts::JapaneseEnglishKana {
namespace {

bool isVowelLetter(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The katakana of a consonant sound before each of the five vowels a, i, u, e, o.
struct Row {
    std::string_view consonant;
    std::array<std::string_view, 5> kana;
};
constexpr std::array<Row, 22> rows = {{
    {"", {"ア", "イ", "ウ", "エ", "オ"}},           {"k", {"カ", "キ", "ク", "ケ", "コ"}},
    {"g", {"ガ", "ギ", "グ", "ゲ", "ゴ"}},           {"s", {"サ", "シ", "ス", "セ", "ソ"}},
    {"z", {"ザ", "ジ", "ズ", "ゼ", "ゾ"}},           {"t", {"タ", "ティ", "トゥ", "テ", "ト"}},
    {"d", {"ダ", "ディ", "ドゥ", "デ", "ド"}},       {"n", {"ナ", "ニ", "ヌ", "ネ", "ノ"}},
    {"h", {"ハ", "ヒ", "フ", "ヘ", "ホ"}},           {"b", {"バ", "ビ", "ブ", "ベ", "ボ"}},
    {"p", {"パ", "ピ", "プ", "ペ", "ポ"}},           {"m", {"マ", "ミ", "ム", "メ", "モ"}},
    {"y", {"ヤ", "イ", "ユ", "イェ", "ヨ"}},         {"r", {"ラ", "リ", "ル", "レ", "ロ"}},
    {"l", {"ラ", "リ", "ル", "レ", "ロ"}},           {"w", {"ワ", "ウィ", "ウ", "ウェ", "ウォ"}},
    {"f", {"ファ", "フィ", "フ", "フェ", "フォ"}},   {"v", {"バ", "ビ", "ブ", "ベ", "ボ"}},
    {"j", {"ジャ", "ジ", "ジュ", "ジェ", "ジョ"}},   {"ch", {"チャ", "チ", "チュ", "チェ", "チョ"}},
    {"sh", {"シャ", "シ", "シュ", "シェ", "ショ"}},  {"th", {"サ", "シ", "ス", "セ", "ソ"}},
}};

const Row* row(std::string_view consonant) {
    for (const Row& candidate : rows)
        if (candidate.consonant == consonant) return &candidate;
    return nullptr;
}

std::size_t vowelIndex(char vowel) {
    switch (vowel) {
    case 'a': return 0;
    case 'i': return 1;
    case 'u': return 2;
    case 'e': return 3;
    default: return 4;
    }
}

// A consonant with no vowel after it: with the u Japanese adds (o after t and d), n as ン.
std::string bare(std::string_view consonant) {
    if (consonant == "n") return "ン";
    if (consonant == "t") return "ト";
    if (consonant == "d") return "ド";
    if (consonant == "ch") return "チ";
    if (consonant == "j") return "ジ";
    if (consonant == "sh") return "シュ";
    const Row* found = row(consonant);
    return found == nullptr ? std::string() : std::string(found->kana[2]);
}

// The word's letters as sounds: consonants (one or two letters' worth) and vowels.
struct Sound {
    std::string consonant;  // empty for a vowel
    char vowel = 0;
    bool longVowel = false;
    std::string_view spelledVowel;  // a vowel written with two letters or more: "ay", "oo"
};

// Borrowed words of signs, menus and manuals, as Japanese writes them.
constexpr std::pair<std::string_view, std::string_view> borrowedWords[] = {
    {"address", "アドレス"}, {"buffer", "バッファ"},   {"cache", "キャッシュ"}, {"cancel", "キャンセル"},
    {"close", "クローズ"},   {"code", "コード"},       {"color", "カラー"},     {"command", "コマンド"},
    {"cmd", "コマンド"},     {"ctrl", "コントロール"},
    {"data", "データ"},      {"default", "デフォルト"}, {"delete", "デリート"}, {"device", "デバイス"},
    {"driver", "ドライバ"},  {"enter", "エンター"},    {"error", "エラー"},     {"false", "フォルス"},
    {"file", "ファイル"},    {"format", "フォーマット"}, {"free", "フリー"},   {"game", "ゲーム"},
    {"group", "グループ"},   {"home", "ホーム"},       {"image", "イメージ"},   {"kernel", "カーネル"},
    {"key", "キー"},         {"level", "レベル"},      {"library", "ライブラリ"}, {"line", "ライン"},
    {"link", "リンク"},      {"list", "リスト"},       {"login", "ログイン"},   {"mail", "メール"},
    {"memory", "メモリ"},    {"menu", "メニュー"},     {"message", "メッセージ"}, {"mode", "モード"},
    {"module", "モジュール"}, {"name", "ネーム"},      {"network", "ネットワーク"}, {"new", "ニュー"},
    {"news", "ニュース"},    {"null", "ヌル"},         {"number", "ナンバー"},  {"off", "オフ"},
    {"on", "オン"},          {"open", "オープン"},     {"option", "オプション"}, {"package", "パッケージ"},
    {"page", "ページ"},      {"password", "パスワード"}, {"point", "ポイント"}, {"print", "プリント"},
    {"process", "プロセス"}, {"sale", "セール"},       {"save", "セーブ"},      {"server", "サーバー"},
    {"service", "サービス"}, {"size", "サイズ"},       {"source", "ソース"},    {"space", "スペース"},
    {"start", "スタート"},   {"style", "スタイル"},    {"system", "システム"},  {"table", "テーブル"},
    {"text", "テキスト"},    {"time", "タイム"},       {"timeout", "タイムアウト"},
    {"true", "トゥルー"},    {"type", "タイプ"},
    {"update", "アップデート"}, {"user", "ユーザー"},  {"value", "バリュー"},   {"version", "バージョン"},
    {"video", "ビデオ"},     {"window", "ウィンドウ"}, {"yes", "イエス"},
    // Words whose spelling would read as romaji, or as a Japanese word (make 負け, same 鮫, are
    // あれ, in いん), English's commonest among them.
    {"an", "アン"},          {"are", "アー"},          {"be", "ビー"},          {"been", "ビーン"},
    {"date", "デート"},      {"done", "ダン"},         {"here", "ヒア"},        {"in", "イン"},
    {"main", "メイン"},      {"make", "メイク"},       {"more", "モア"},        {"no", "ノー"},
    {"node", "ノード"},      {"note", "ノート"},       {"one", "ワン"},         {"rename", "リネーム"},
    {"same", "セイム"},      {"see", "シー"},          {"share", "シェア"},     {"so", "ソー"},
    {"some", "サム"},        {"take", "テイク"},       {"to", "トゥー"},        {"token", "トークン"},
    {"tone", "トーン"},      {"unshare", "アンシェア"}, {"use", "ユーズ"},      {"you", "ユー"},
    // Borrowed apart from how they sound: the ザ, not ゼ.
    {"cookie", "クッキー"},  {"cookies", "クッキー"},  {"of", "オブ"},          {"the", "ザ"},
};

}  // namespace

std::optional<std::string_view> borrowedForm(std::string_view word) {
    std::string w;
    for (const char c : word) w += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const auto& [english, kana] : borrowedWords)
        if (w == english) return kana;
    return std::nullopt;
}

std::optional<std::string> inKatakana(std::string_view word) {
    if (const auto borrowed = borrowedForm(word)) return std::string(*borrowed);
    std::string w;
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z') w += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z') w += c;
        else return std::nullopt;
    }
    if (w.empty()) return std::nullopt;
    if (w == "you") return std::string("ユー");
    // Letters to sounds.
    std::vector<Sound> sounds;
    for (std::size_t at = 0; at < w.size();) {
        const auto rest = std::string_view(w).substr(at);
        const auto next = [&](std::size_t k) { return at + k < w.size() ? w[at + k] : '\0'; };
        static constexpr std::pair<std::string_view, std::pair<char, bool>> vowels[] = {
            {"oo", {'u', true}}, {"ee", {'i', true}}, {"ea", {'i', true}}, {"ai", {'E', true}}, {"ay", {'E', true}},
            {"oa", {'o', true}}, {"ou", {'W', true}}, {"ow", {'W', true}}, {"oi", {'O', true}}, {"oy", {'O', true}},
            {"au", {'o', true}}, {"aw", {'o', true}}, {"ar", {'a', true}}, {"er", {'R', true}}, {"ir", {'R', true}},
            {"ur", {'R', true}}, {"or", {'o', true}}};
        bool matched = false;
        for (const auto& [spelled, vowel] : vowels) {
            // "ar", "er" and the like only before a consonant or at the end.
            const bool rColoured = spelled[1] == 'r';
            if (!rest.starts_with(spelled) || (rColoured && isVowelLetter(next(2)))) continue;
            // A short oo before a last k: book, look.
            const bool shortOo = spelled == "oo" && at + 3 == w.size() && w[at + 2] == 'k';
            // A last ow (or ows) after another vowel or two consonants is a long o: window,
            // follow, show, snow, Windows (how, now and cow keep au).
            const bool lastOw = spelled == "ow" && (at + 2 == w.size() || (at + 3 == w.size() && w[at + 2] == 's'));
            const bool vowelBefore = std::any_of(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(at), isVowelLetter);
            const bool twoConsonantsBefore = at >= 2 && !isVowelLetter(w[at - 1]) && !isVowelLetter(w[at - 2]);
            if (lastOw && (vowelBefore || twoConsonantsBefore)) {
                sounds.push_back({"", 'o', true, {}});
                at += spelled.size();
                matched = true;
                break;
            }
            sounds.push_back({"", vowel.first, vowel.second && !shortOo, spelled});
            at += spelled.size();
            matched = true;
            break;
        }
        if (matched) continue;
        const char c = w[at];
        if (isVowelLetter(c)) {
            sounds.push_back({"", c, false, {}});
            ++at;
            continue;
        }
        if (c == 'y' && at > 0 && !isVowelLetter(next(1))) {  // happy, system
            sounds.push_back({"", 'i', at + 1 == w.size(), {}});
            ++at;
            continue;
        }
        static constexpr std::pair<std::string_view, std::string_view> digraphs[] = {
            {"tch", "ch"}, {"ph", "f"}, {"ck", "k"}, {"sh", "sh"}, {"ch", "ch"}, {"th", "th"}, {"wh", "w"},
            {"gh", ""},    {"qu", "kw"}, {"kn", "n"}, {"wr", "r"}};
        for (const auto& [spelled, sound] : digraphs) {
            if (!rest.starts_with(spelled)) continue;
            if (sound == "kw") {
                sounds.push_back({"k", 0, false, {}});
                sounds.push_back({"w", 0, false, {}});
            } else if (!sound.empty()) {
                sounds.push_back({std::string(sound), 0, false, {}});
            } else if (at == 0) {
                sounds.push_back({"g", 0, false, {}});  // gh is silent but at the start: ghost, Ghidra
            }
            at += spelled.size();
            matched = true;
            break;
        }
        if (matched) continue;
        const bool soft = next(1) == 'e' || next(1) == 'i' || next(1) == 'y';
        if (c == 'c' && soft && at > 0 && w[at - 1] == 'x') {  // the x already says it: excel, except
            ++at;
            continue;
        }
        if (c == 'c') sounds.push_back({soft ? "s" : "k", 0, false, {}});
        else if (c == 'x' && at == 0 && (next(1) == 'e' || next(1) == 'y'))
            sounds.push_back({"z", 0, false, {}});  // a word begins with it as with z: Xen, xylophone, Xerox
        else if (c == 'x') {
            sounds.push_back({"k", 0, false, {}});
            sounds.push_back({"s", 0, false, {}});
        } else if (c == 'q') sounds.push_back({"k", 0, false, {}});
        else if (at + 1 < w.size() && w[at + 1] == c) {  // a doubled consonant is one
            ++at;
            continue;
        } else sounds.push_back({std::string(1, c), 0, false, {}});
        ++at;
    }
    // A final e after one consonant lengthens the vowel before (phone, tube) and is silent; any
    // other final e is silent too.
    if (sounds.size() >= 2 && sounds.back().vowel == 'e' && sounds.back().spelledVowel.empty()) {
        const std::size_t n = sounds.size();
        if (n >= 3 && !sounds[n - 2].consonant.empty() && sounds[n - 3].vowel != 0 && sounds[n - 3].spelledVowel.empty())
            sounds[n - 3].longVowel = true;
        sounds.pop_back();
    }
    // Sounds to kana.
    std::string out;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const Sound& sound = sounds[k];
        if (sound.vowel == 0) {
            const bool beforeVowel = k + 1 < sounds.size() && sounds[k + 1].vowel != 0;
            if (beforeVowel) continue;  // said with its vowel
            // A short vowel before a last k, t, p, d, g or ch doubles it: Mac, Git, Pad, patch.
            const bool last = k + 1 == sounds.size();
            if (last && k > 0 && sounds[k - 1].vowel != 0 && !sounds[k - 1].longVowel &&
                (sound.consonant == "k" || sound.consonant == "t" || sound.consonant == "p" || sound.consonant == "d" ||
                 sound.consonant == "g" || sound.consonant == "ch"))
                out += "ッ";
            out += bare(sound.consonant);
            continue;
        }
        const std::string consonant = k > 0 && sounds[k - 1].vowel == 0 ? sounds[k - 1].consonant : "";
        const Row* found = row(consonant);
        if (found == nullptr) return std::nullopt;
        const auto syllable = [&](char vowel) { return std::string(found->kana[vowelIndex(vowel)]); };
        switch (sound.vowel) {
        case 'E': out += syllable('e') + "イ"; break;                    // bay, main
        case 'W': out += syllable('a') + "ウ"; break;                    // power, house
        case 'O': out += syllable('o') + "イ"; break;                    // point, boy
        case 'R': out += syllable('a') + "ー"; break;                    // her, turn
        case 'u':
            if (sound.spelledVowel == "oo") {
                out += syllable('u') + (sound.longVowel ? "ー" : "");  // moon, book
            } else if (sound.longVowel) {
                // tube, cute, use: yu after the consonant
                if (consonant.empty()) out += "ユー";
                else if (consonant == "t") out += "チュー";
                else if (consonant == "d") out += "デュー";
                else out += syllable('i') + "ュー";
            } else {
                out += syllable('a');  // hub, cut: a short u is a
            }
            break;
        case 'a': out += sound.longVowel && sound.spelledVowel.empty() ? syllable('e') + "イ" : syllable('a') + (sound.longVowel ? "ー" : ""); break;
        case 'i': out += sound.longVowel && sound.spelledVowel.empty() && k + 1 < sounds.size() ? syllable('a') + "イ" : syllable('i') + (sound.longVowel ? "ー" : ""); break;
        case 'e': out += sound.longVowel ? syllable('i') + "ー" : syllable('e'); break;
        default: out += syllable('o') + (sound.longVowel ? "ー" : ""); break;
        }
    }
    return out.empty() ? std::nullopt : std::optional(out);
}

namespace {

bool isVowelSymbol(char32_t c) {
    switch (c) {
    case U'æ': case U'ɑ': case U'ɔ': case U'ə': case U'ɛ': case U'ɪ': case U'i': case U'u': case U'ʊ': case U'ʌ':
    case U'ɜ': case U'A': case U'I': case U'O': case U'W': case U'Y': case U'ᵊ': case U'ɐ': case U'ᵻ': return true;
    default: return false;
    }
}

// The kana row of a consonant symbol; "" for none known.
std::string_view consonantRow(char32_t c) {
    switch (c) {
    case U'p': return "p"; case U'b': return "b"; case U't': case U'ɾ': return "t"; case U'd': return "d";
    case U'k': return "k"; case U'ɡ': case U'g': return "g"; case U'f': return "f"; case U'v': return "v";
    case U's': return "s"; case U'z': case U'ð': return "z"; case U'h': return "h"; case U'm': return "m";
    case U'n': return "n"; case U'l': return "l"; case U'ɹ': case U'r': return "r"; case U'w': return "w";
    case U'j': return "y"; case U'ʃ': return "sh"; case U'ʒ': case U'ʤ': return "j"; case U'ʧ': return "ch";
    case U'θ': return "th"; default: return "";
    }
}

// The spelling's vowel letters, one per run (area: a, ea), without a last silent e.
std::vector<char> spelledVowels(std::string_view word) {
    std::string w;
    for (const char c : word) w += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const auto vowelAt = [&](std::size_t k) {
        if (k >= w.size()) return false;
        if (isVowelLetter(w[k])) return true;
        return w[k] == 'y' && k > 0 && !(k + 1 < w.size() && isVowelLetter(w[k + 1]));
    };
    std::vector<char> runs;
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (!vowelAt(k)) continue;
        if (k == 0 || !vowelAt(k - 1)) {
            runs.push_back(w[k]);
            starts.push_back(k);
        }
    }
    if (runs.size() >= 2 && starts.back() + 1 == w.size() && w.back() == 'e') runs.pop_back();
    return runs;
}

}  // namespace

std::optional<std::string> fromPronunciation(std::string_view word, std::string_view phonemes) {
    struct Symbol {
        char32_t c;
        bool stressed;
    };
    std::vector<Symbol> symbols;
    bool stress = false;
    for (const char32_t c : phoneme_text::scalars(phonemes)) {
        if (phoneme_text::isStressMark(c)) {
            stress = true;
            continue;
        }
        if (c == U'ʔ' || c == U' ') continue;
        if (!isVowelSymbol(c) && consonantRow(c).empty() && c != U'ŋ') return std::nullopt;
        symbols.push_back({c, isVowelSymbol(c) && stress});
        if (isVowelSymbol(c)) stress = false;
    }
    if (symbols.empty()) return std::nullopt;
    const auto at = [&](std::size_t k) { return k < symbols.size() ? symbols[k].c : U'\0'; };
    const auto vowel = [&](std::size_t k) { return k < symbols.size() && isVowelSymbol(symbols[k].c); };
    // A last "-le" after a consonant is a syllabic l: little リトル, table テーブル.
    std::string lower;
    for (const char c : word) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.size() >= 3 && lower.ends_with("le") && !isVowelLetter(lower[lower.size() - 3]) && symbols.size() >= 3 &&
        symbols.back().c == U'l' && symbols[symbols.size() - 2].c == U'ə' && !vowel(symbols.size() - 3))
        symbols.erase(symbols.end() - 2);
    std::vector<char> letters = spelledVowels(word);
    const auto vowels = static_cast<std::size_t>(std::count_if(symbols.begin(), symbols.end(), [](const Symbol& s) { return isVowelSymbol(s.c); }));
    // An ending -ed or -es said without its vowel (received, scales).
    if (letters.size() == vowels + 1 && lower.size() >= 4 && (lower.ends_with("ed") || lower.ends_with("es")) &&
        letters.back() == 'e' && !vowel(symbols.size() - 2))
        letters.pop_back();
    const bool aligned = letters.size() == vowels;
    const auto isShort = [](char32_t c) {
        return c == U'æ' || c == U'ɑ' || c == U'ɔ' || c == U'ɛ' || c == U'ɪ' || c == U'ʊ' || c == U'ʌ' || c == U'ə';
    };
    std::string out;
    std::size_t vowelNumber = 0;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const char32_t c = symbols[k].c;
        if (isVowelSymbol(c)) {
            const char letter = aligned ? letters[vowelNumber] : '\0';
            ++vowelNumber;
            // An r after the vowel and before no vowel colours it and is not said.
            const bool rColoured = at(k + 1) == U'ɹ' && !vowel(k + 2);
            // The consonant said with this vowel, and a glide between them (pj u: ピュ).
            std::string_view consonant;
            bool glide = false;
            char32_t consonantSymbol = 0;
            if (k > 0 && !vowel(k - 1)) {
                consonantSymbol = at(k - 1);
                if (consonantSymbol == U'j' && k > 1 && !vowel(k - 2) && at(k - 2) != U'j' && !consonantRow(at(k - 2)).empty() &&
                    at(k - 2) != U'ŋ') {
                    glide = true;
                    consonantSymbol = at(k - 2);
                }
                consonant = consonantRow(consonantSymbol);
            }
            char v = 'a';
            bool spelledA = false;
            std::string tail;
            switch (c) {
            case U'æ': v = 'a'; break;
            case U'ɑ': v = letter == 'o' ? 'o' : 'a'; if (rColoured) tail = "ー"; break;
            case U'ɔ': v = 'o'; if (rColoured || letter == 'a') tail = "ー"; break;
            case U'ɛ':
                v = 'e';
                if (rColoured) tail = "ア";
                else if (letter == 'a' && at(k + 1) == U'ɹ') spelledA = true;  // character キャラクター, parameter
                break;
            case U'ɪ': case U'ᵻ':
                // Unstressed, it is written as spelled with a or o (character キャラクター).
                v = !symbols[k].stressed && (letter == 'a' || letter == 'o' || letter == 'e') && at(k + 1) != U'ʤ' ? letter : 'i';
                if (rColoured) tail = "ア";
                break;
            case U'i': v = 'i'; if (symbols[k].stressed || k + 1 == symbols.size()) tail = "ー"; break;
            case U'u': v = 'u'; if (symbols[k].stressed || k + 1 == symbols.size()) tail = "ー"; break;
            case U'ʊ': v = 'u'; if (rColoured) tail = "ア"; break;
            case U'ʌ': v = 'a'; break;
            case U'ɜ': v = 'a'; tail = "ー"; break;
            case U'A':
                v = 'e';
                // Short before a nasal and a consonant (change チェンジ, range レンジ).
                if (k + 1 == symbols.size()) tail = "イ";
                else if (!((at(k + 1) == U'n' || at(k + 1) == U'm') && k + 2 < symbols.size() && !vowel(k + 2))) tail = "ー";
                break;
            case U'I': v = 'a'; tail = "イ"; break;
            case U'O': v = 'o'; if (!vowel(k + 1)) tail = "ー"; break;
            case U'W': v = 'a'; tail = "ウ"; break;
            case U'Y': v = 'o'; tail = "イ"; break;
            default: {  // a weak vowel, written as spelled
                const bool sh = consonantSymbol == U'ʃ' || consonantSymbol == U'ʒ' || consonantSymbol == U'ʧ' || consonantSymbol == U'ʤ';
                if (rColoured) {
                    // -er and -or at the end are アー; an o inside is オー (record レコード).
                    v = letter == 'o' && k + 2 < symbols.size() ? 'o' : 'a';
                    tail = "ー";
                } else if (glide) {
                    v = 'u';  // document ドキュメント, regular
                } else if (sh && at(k + 1) == U'n' &&
                           (k + 2 == symbols.size() || (k + 3 == symbols.size() && (at(k + 2) == U'z' || at(k + 2) == U's')))) {
                    v = 'o';  // -tion ション, -sion ジョン
                } else {
                    v = letter == 'e' ? 'e' : letter == 'i' || letter == 'y' ? 'i' : letter == 'o' ? 'o' : 'a';
                }
            }
            }
            if (spelledA) v = 'a';
            if (consonantSymbol == U'ð' && v == 'i') {
                out += "ディ";
            } else if (glide) {
                const Row* found = row(consonant);
                if (found == nullptr) return std::nullopt;
                out += found->kana[1];
                out += v == 'a' ? "ャ" : v == 'u' ? "ュ" : v == 'o' ? "ョ" : v == 'e' ? "ェ" : "";
            } else if ((consonantSymbol == U'k' || consonantSymbol == U'ɡ') && (c == U'æ' || spelledA)) {
                out += consonantSymbol == U'k' ? "キャ" : "ギャ";  // cache キャッシュ
            } else {
                const Row* found = row(consonant);
                if (found == nullptr) return std::nullopt;
                out += found->kana[vowelIndex(v)];
            }
            out += tail;
            if (rColoured) ++k;
            continue;
        }
        // A consonant: said with the vowel after it, or bare.
        if (vowel(k + 1)) continue;
        if (vowel(k + 2) && at(k + 1) == U'j' && c != U'j' && c != U'ŋ') continue;  // a glide joins them
        if (c == U'ŋ') {
            out += at(k + 1) == U'k' || at(k + 1) == U'ɡ' ? "ン" : "ング";
            continue;
        }
        if (c == U'n') {
            out += "ン";
            continue;
        }
        if (c == U'm') {
            out += at(k + 1) == U'p' || at(k + 1) == U'b' || at(k + 1) == U'm' ? "ン" : "ム";
            continue;
        }
        if (c == U'h') continue;
        if (c == U'j') {
            out += "イ";
            continue;
        }
        if (c == U'w') {
            out += "ウ";
            continue;
        }
        // A stop after a short vowel at the word's end is held: cat キャット, thread スレッド.
        const bool stop = c == U'p' || c == U't' || c == U'k' || c == U'd' || c == U'ɡ' || c == U'ʧ' || c == U'ʃ' ||
                          c == U'ʤ' || c == U'ɾ';
        const bool voiceless = c == U'p' || c == U't' || c == U'k' || c == U'ʧ' || c == U'ʃ';
        const bool last = k + 1 == symbols.size() ||
                          (voiceless && k + 2 == symbols.size() && (at(k + 1) == U's' || at(k + 1) == U'z'));
        if (stop && last && k > 0 && isShort(at(k - 1))) out += "ッ";
        switch (c) {
        case U't': case U'ɾ': out += "ト"; break;
        case U'd': out += "ド"; break;
        case U'ʧ': out += "チ"; break;
        case U'ʤ': case U'ʒ': out += "ジ"; break;
        case U'ʃ': out += "シュ"; break;
        case U'θ': case U's': out += "ス"; break;
        case U'ð': case U'z': out += "ズ"; break;
        default: {
            const Row* found = row(consonantRow(c));
            if (found == nullptr) return std::nullopt;
            out += found->kana[2];
        }
        }
    }
    return out.empty() ? std::nullopt : std::optional(out);
}

}  // namespace kestrune::tts::JapaneseEnglishKana
