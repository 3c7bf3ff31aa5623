#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_context_readings.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"

namespace kestrune::tts {
namespace {

using Word = JapaneseTokenizer::Word;
using Words = std::initializer_list<std::string_view>;

std::string_view readingOf(const Word& word) {
    return !word.pron.empty() ? word.pron : !word.kana.empty() ? word.kana : word.surface;
}

bool isOneOf(std::string_view text, Words set) { return std::find(set.begin(), set.end(), text) != set.end(); }

bool startsWithOneOf(std::string_view text, Words starts) {
    return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) { return text.starts_with(start); });
}

// Two kanji or more: a Sino-Japanese word.
bool isKanjiCompound(std::string_view surface) {
    const std::u32string kanji = phoneme_text::scalars(surface);
    return kanji.size() >= 2 && std::all_of(kanji.begin(), kanji.end(), ideographic_pieces::isHan);
}

bool isNoun(const Word* word) {
    return word != nullptr &&
           (word->charType == JapaneseRomanizer::kanjiType || word->charType == JapaneseRomanizer::katakanaType);
}

// A sign, a Latin word or nothing: the word stands alone, as a label or a field's name. Kana,
// kanji and kanji numerals are words of the sentence.
bool endsPhrase(const Word* word) {
    constexpr std::int64_t kanjiNumeralType = 8;
    return word == nullptr ||
           (word->charType != JapaneseRomanizer::kanjiType && word->charType != JapaneseRomanizer::katakanaType &&
            word->charType != JapaneseRomanizer::hiraganaType && word->charType != kanjiNumeralType);
}

bool isKatakana(const Word* word) { return word != nullptr && word->charType == JapaneseRomanizer::katakanaType; }

std::string_view surfaceOf(const Word* word) { return word == nullptr ? std::string_view() : std::string_view(word->surface); }

}  // namespace

std::optional<std::string_view> JapaneseContextReadings::reading(const std::vector<Word>& tokens, std::size_t k) {
    const std::string_view surface = tokens[k].surface;
    const std::string_view given = readingOf(tokens[k]);
    // その間 and この間 as spoken (あいだ); the dictionary's かん is the written register.
    if (surface.size() == std::string_view("その間").size() && surface.ends_with("間") && given.ends_with("カン")) {
        if (surface == "その間") return "ソノアイダ";
        if (surface == "この間") return "コノアイダ";
        if (surface == "あの間") return "アノアイダ";
        return std::nullopt;
    }
    const Word* next = k + 1 < tokens.size() ? &tokens[k + 1] : nullptr;
    // The dictionary's 空か is the stem of 空く (空かない, hungry); ending a phrase it is empty and
    // the question's か (リストは空か、もしくは). A comparison of a known length: most words have two
    // characters, and this runs for every word.
    constexpr std::string_view emptyOrQuestion = "空か";
    if (surface.size() == emptyOrQuestion.size() && std::memcmp(surface.data(), emptyOrQuestion.data(), emptyOrQuestion.size()) == 0)
        return given == "スカ" && endsPhrase(next) ? std::optional<std::string_view>("カラカ") : std::nullopt;
    // The planet, not the sumo wrestler's win over a champion (きんぼし) that the costs prefer.
    if (surface == "金星") return given == "キンボシ" ? std::optional<std::string_view>("キンセイ") : std::nullopt;
    // A setting after の (月の入り, 客の入り) is いり, not the entering はいり; before more of a verb
    // (風呂の入り方, 入りやすい) it is the verb's stem.
    if (surface == "入り") {
        return given == "ハイリ" && k > 0 && tokens[k - 1].surface == "の" &&
                       (endsPhrase(next) || isOneOf(next->surface, {"が", "を", "は", "に", "で", "と", "も", "の", "や", "まで", "から"}))
                   ? std::optional<std::string_view>("イリ")
                   : std::nullopt;
    }
    // The top of a list (一番上の行) is うえ, not the suffix じょう.
    if (surface == "上の")
        return given == "ジョーノ" && k > 0 && tokens[k - 1].surface == "一番" ? std::optional<std::string_view>("ウエノ") : std::nullopt;
    // Home (いえ) after a time spent there (一日中家で, 毎日家に), where the costs give the suffix か of
    // one who practises an art (音楽家, 専門家); 一晩中家で parts as 一 晩 中家.
    if (surface == "中家")
        return given == "チューカ" && k > 0 && isOneOf(tokens[k - 1].surface, {"晩", "日", "年", "週間", "月", "夜"}) &&
                       next != nullptr && next->charType == JapaneseRomanizer::hiraganaType
                   ? std::optional<std::string_view>("ジューイエ")
                   : std::nullopt;
    // One kanji: the particles, of the same length and most of the words here, go at once.
    if (surface.size() != std::string_view("値").size() || tokens[k].charType != JapaneseRomanizer::kanjiType) return std::nullopt;
    const Word* previous = k > 0 ? &tokens[k - 1] : nullptr;
    const Word* afterNext = k + 2 < tokens.size() ? &tokens[k + 2] : nullptr;
    if (surface == "家") {
        if (given != "カ" || previous == nullptr || next == nullptr ||
            !isOneOf(next->surface, {"で", "に", "を", "へ", "から", "まで", "が", "は", "の", "も"}))
            return std::nullopt;
        const std::string_view time = previous->surface;
        return time.ends_with("中") || isOneOf(time, {"毎日", "毎晩", "毎朝", "今日", "明日", "昨日", "今朝", "今晩", "今夜", "週末",
                                                     "休日", "終日", "平日", "土日", "毎週", "夜", "朝", "昼"})
                   ? std::optional<std::string_view>("イエ")
                   : std::nullopt;
    }
    const std::string_view before = surfaceOf(previous), after = surfaceOf(next), afterThat = surfaceOf(afterNext);

    // After a word of two kanji or more, 子 is the suffix し of a thing that does (演算子, 拡張子,
    // 書式指定子), not the child こ, and 形 the shape けい (多角形, 楕円形), not the native がた; the
    // words with こ and がた are the dictionary's own (双子, 親子, 人形, 山形).
    if (surface == "子") return given == "コ" && isKanjiCompound(before) ? std::optional<std::string_view>("シ") : std::nullopt;
    if (surface == "形")
        return (given == "ガタ" || given == "カタ") && isKanjiCompound(before) ? std::optional<std::string_view>("ケイ")
                                                                               : std::nullopt;
    // A value (あたい) is what text means by 値; the price ね only in its idioms (値が張る, 値を付ける).
    if (surface == "値") {
        const std::string_view head = isOneOf(after, {"が", "を", "は", "も", "の"}) ? afterThat : after;
        return given == "ネ" && !startsWithOneOf(head, {"張", "付", "崩", "打", "切"}) ? std::optional<std::string_view>("アタイ")
                                                                                    : std::nullopt;
    }
    // Empty (から) where 空 is said of a thing: made or become so (空にする, 空になる, 空にはできません),
    // a predicate (空です, 空で, 空な, 空か), a label alone, or before the thing (空の文字列, 空ボックス,
    // 空箱, 空瓶: a kanji of its own the dictionary does not join to the sky's words); the sky
    // keeps そら (空を飛ぶ, 空の色, 空には星).
    if (surface == "空") {
        if (given != "ソラ") return std::nullopt;
        const std::string_view madeOrBecome =
            after == "に" && afterThat == "は" ? surfaceOf(k + 3 < tokens.size() ? &tokens[k + 3] : nullptr) : afterThat;
        // Before a kanji word the dictionary does not join it to: one kanji (空箱), a compound (空小節)
        // or a verb's noun (空騒ぎ, 空回り); the sky's own words are the dictionary's (空模様, 空色), and
        // before a verb or an adjective it is the sky (空飛ぶ, 空高く).
        const std::vector<std::string> nextCharacters = next == nullptr ? std::vector<std::string>() : phoneme_text::characters(after);
        const bool singleKanji =
            next != nullptr && next->charType == JapaneseRomanizer::kanjiType &&
            (nextCharacters.size() == 1 || isKanjiCompound(after) ||
             (nextCharacters.size() == 2 && isOneOf(nextCharacters[1], {"ぎ", "り", "き", "ち", "し", "び", "み"})));
        const bool empty =
            (after == "に" && startsWithOneOf(madeOrBecome, {"す", "し", "さ", "でき", "な"})) ||
            isOneOf(after, {"です", "だ", "で", "でし", "じゃ", "なら", "だっ", "な", "か", "かも"}) || endsPhrase(next) ||
            isKatakana(next) || singleKanji ||
            (after == "の" && afterNext != nullptr &&
             !startsWithOneOf(afterThat, {"色", "下", "上", "旅", "星", "雲", "彼方", "果て", "青", "向こう", "景色",
                                          "模様", "様子", "光", "高", "便", "王"}));
        return empty ? std::optional<std::string_view>("カラ") : std::nullopt;
    }
    // Between (あいだ) after の, an adnominal or a verb (AとBの間に, その間, 押している間); the
    // suffix かん after a noun (ワード間) and 間に合う keep theirs.
    if (surface == "間") {
        if ((given != "マ" && given != "カン") || previous == nullptr ||
            previous->charType != JapaneseRomanizer::hiraganaType || (after == "に" && afterThat.starts_with("合")))
            return std::nullopt;
        const std::vector<std::string> last = phoneme_text::characters(before);
        return !last.empty() && isOneOf(last.back(), {"の", "な", "る", "た", "い", "だ", "う"})
                   ? std::optional<std::string_view>("アイダ")
                   : std::nullopt;
    }
    // Now (いま) before an act said with する (今選択している, 今保存した, 今実行中); the prefix こん
    // of the current one stays before a noun (今大会, 今世紀, 今シーズン).
    if (surface == "今")
        return given == "コン" && next != nullptr && isKanjiCompound(after) &&
                       (startsWithOneOf(afterThat, {"し", "す", "さ", "せ", "でき"}) || afterThat == "中")
                   ? std::optional<std::string_view>("イマ")
                   : std::nullopt;
    // The prefix おもて before a noun is the table ひょう there (表計算, 表一覧).
    if (surface == "表") return given == "オモテ" && isNoun(next) ? std::optional<std::string_view>("ヒョー") : std::nullopt;
    // Below (した): the prefix しも wins before a noun (下矢印, 下ページ), and the suffix か after a
    // direction or a thing one sees (右下, 画面下) or toward it (1行分下へ); under a rule (管理下,
    // 影響下) stays か.
    if (surface == "下") {
        if (given == "シモ") return "シタ";
        return given == "カ" && (previous == nullptr || endsPhrase(previous) || isKatakana(previous) ||
                                isOneOf(before, {"右", "左", "真", "画面", "上", "/", "一番"}) || after == "へ")
                   ? std::optional<std::string_view>("シタ")
                   : std::nullopt;
    }
    // Above (うえ) after a direction (右上, 真上) or the most (一番上), not the suffix じょう that
    // the costs give there; 画面上 and 理論上 keep it.
    if (surface == "上")
        return given == "ジョー" && isOneOf(before, {"右", "左", "真", "一番"}) ? std::optional<std::string_view>("ウエ")
                                                                           : std::nullopt;
    // A rising after or before の (月の出, 出の時刻) is で; the prefix しゅつ stays in its words (出力).
    if (surface == "出")
        return given == "シュツ" && (before == "の" || after == "の") ? std::optional<std::string_view>("デ") : std::nullopt;
    // 負 alone is negative (負の数 ふ); losing is written 負け.
    if (surface == "負") return given == "マケ" ? std::optional<std::string_view>("フ") : std::nullopt;
    // 改 before a noun is the prefix かい (改ページ).
    if (surface == "改") return given == "アラタメ" && isNoun(next) ? std::optional<std::string_view>("カイ") : std::nullopt;
    // Years of age after a blank for a number (%(age)s 歳, its letter written in katakana by then)
    // or a word that asks or counts (何歳, 満歳).
    if (surface == "歳")
        return given == "トシ" && (endsPhrase(previous) || isKatakana(previous) || isOneOf(before, {"何", "数", "満", "幾"}))
                   ? std::optional<std::string_view>("サイ")
                   : std::nullopt;
    // After an event or a thing (保存した後, 名前の後に): あと; the literary のち is a time later.
    // Later than a thing (その日よりも後に, %s より後): あと, not the suffix ご of a noun's after.
    if (surface == "後")
        return (given == "ノチ" && isOneOf(before, {"た", "だ", "の", "て", "で", "も", "より"})) ||
                       (given == "ゴ" && isOneOf(before, {"も", "より"}))
                   ? std::optional<std::string_view>("アト")
                   : std::nullopt;
    // The voiced ぼし only ends a word (流れ星, 一番星): at a label's start, after a sign, a star is ほし.
    if (surface == "星") return given == "ボシ" && endsPhrase(previous) ? std::optional<std::string_view>("ホシ") : std::nullopt;
    // Done, after a noun, is the voiced ずみ (照合済, 接続済, 保存済).
    if (surface == "済") return given == "スミ" && isNoun(previous) ? std::optional<std::string_view>("ズミ") : std::nullopt;
    // 高 before a kanji noun is the prefix こう (高品質, 高域); 高さ keeps たか.
    if (surface == "高")
        return (given == "ダカ" || given == "タカ") && next != nullptr && next->charType == JapaneseRomanizer::kanjiType
                   ? std::optional<std::string_view>("コー")
                   : std::nullopt;
    // 次 is the next (つぎ) unless a number makes it an order (二次, 三次元) or a noun follows.
    if (surface == "次") {
        const std::vector<std::string> last = phoneme_text::characters(before);
        return given == "ジ" && !isNoun(next) && (last.empty() || !JapaneseNumberReader::isKanjiNumeral(last.back()))
                   ? std::optional<std::string_view>("ツギ")
                   : std::nullopt;
    }
    // Before (まえ) after の or an act (文字の前, 実行前:, 変更前); the prefix ぜん of a former thing
    // stays before its noun (前パートナー).
    if (surface == "前")
        return given == "ゼン" && !isNoun(next) && (before == "の" || isKanjiCompound(before))
                   ? std::optional<std::string_view>("マエ")
                   : std::nullopt;
    // A colour named in katakana or standing alone (デフォルト色, リンク色, スタイル/色) is いろ.
    if (surface == "色")
        return given == "ショク" && (isKatakana(previous) || endsPhrase(previous)) ? std::optional<std::string_view>("イロ")
                                                                                 : std::nullopt;
    // A year as a field or a label (年、月, 四桁の年) is ねん.
    // So is a year before the noun it qualifies (年単位, 年表示, 年ビュー), but not 年毎 (としごと),
    // and a year things are sorted by (年の順, 年の降順).
    if (surface == "年")
        return given == "トシ" && (endsPhrase(next) || (isNoun(next) && !after.starts_with("毎")) ||
                                 (after == "の" && startsWithOneOf(afterThat, {"順", "昇順", "降順"})))
                   ? std::optional<std::string_view>("ネン")
                   : std::nullopt;
    // A day as a field after a sign (年-月-日, 年/月/日) or a format's blank, written in katakana
    // by then (%s 日 after パーセントエス): にち; the voiced び only ends a word (ユリウス日), and a
    // date (• 日付) is ひづけ.
    if (surface == "日") {
        const bool blank = isKatakana(previous) && before.starts_with("パーセント");
        if (given != "ビ" || previous == nullptr || !(endsPhrase(previous) || blank)) return std::nullopt;
        return after.starts_with("付") ? std::optional<std::string_view>("ヒ") : std::optional<std::string_view>("ニチ");
    }
    // 他 standing alone before a particle is the other (他の ほかの, 他に); the dictionary's た is
    // the written register, kept in its words (その他, 他社, 自他).
    if (surface == "他")
        return given == "タ" && next != nullptr && next->charType == JapaneseRomanizer::hiraganaType
                   ? std::optional<std::string_view>("ホカ")
                   : std::nullopt;
    return std::nullopt;
}

}  // namespace kestrune::tts
