#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_english_kana.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

}  // namespace kestrune::tts::JapaneseEnglishKana
