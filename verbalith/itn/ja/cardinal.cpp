#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/itn/shared/fixed_words.hpp"
#include "verbalith/itn/shared/written_without_groups.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn::ja::cardinal {

namespace {

constexpr std::uint64_t man = 10'000, oku = 100'000'000, cho = 1'000'000'000'000ULL;

std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t position = 0;
    while (position < text.size()) out.push_back(platform::unicode::decodeNext(text, position));
    return out;
}

std::size_t find(std::span<const char32_t> text, char32_t c, std::size_t from) {
    const auto found = std::find(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), c);
    return static_cast<std::size_t>(found - text.begin());
}

}  // namespace

bool is_kanji_numeral(char32_t c) {
    // Asked of nearly every character: one switch over the places and the digits of kanji_digit.
    switch (c) {
    case U'十': case U'百': case U'千': case U'万': case U'億': case U'兆':
    case U'〇': case U'零': case U'一': case U'二': case U'三': case U'四': case U'五': case U'六': case U'七':
    case U'八': case U'九':
        return true;
    default:
        return false;
    }
}

std::optional<std::uint64_t> kanji_digit(char32_t c) {
    switch (c) {
    case U'〇': case U'零': return 0;
    case U'一': return 1;
    case U'二': return 2;
    case U'三': return 3;
    case U'四': return 4;
    case U'五': return 5;
    case U'六': return 6;
    case U'七': return 7;
    case U'八': return 8;
    case U'九': return 9;
    default: return std::nullopt;
    }
}

std::optional<std::uint64_t> parse_sub_man(std::span<const char32_t> group) {
    std::uint64_t value = 0;
    std::size_t position = 0;
    for (const auto& [unit, scale] : {std::pair{U'千', 1000}, {U'百', 100}, {U'十', 10}}) {
        const std::size_t at = find(group, unit, position);
        if (at == group.size()) continue;
        if (at == position) {
            value += static_cast<std::uint64_t>(scale);
        } else {
            const std::optional<std::uint64_t> digit = kanji_digit(group[position]);
            if (at != position + 1 || !digit) return std::nullopt;
            value += *digit * static_cast<std::uint64_t>(scale);
        }
        position = at + 1;
    }
    if (position == group.size()) return value;
    const std::optional<std::uint64_t> ones = kanji_digit(group[position]);
    if (position + 1 != group.size() || !ones) return std::nullopt;
    return value + *ones;
}

std::optional<std::uint64_t> kanji_to_number(std::string_view text) {
    const std::vector<char32_t> all = characters(text);
    if (all.empty() || !std::all_of(all.begin(), all.end(), is_kanji_numeral)) return std::nullopt;
    const std::span<const char32_t> chars(all);
    std::uint64_t value = 0;
    std::size_t position = 0;
    for (const auto& [unit, scale] : {std::pair{U'兆', cho}, {U'億', oku}, {U'万', man}}) {
        const std::size_t at = find(chars, unit, position);
        if (at == chars.size()) continue;
        std::uint64_t multiplier = 1;
        if (at != position) {
            const std::optional<std::uint64_t> group = parse_sub_man(chars.subspan(position, at - position));
            if (!group) return std::nullopt;
            multiplier = *group;
        }
        value += multiplier * scale;
        position = at + 1;
    }
    if (position == chars.size()) return value;
    const std::optional<std::uint64_t> rest = parse_sub_man(chars.subspan(position));
    if (!rest) return std::nullopt;
    return value + *rest;
}

std::string sub_man_kanji(std::uint64_t n) {
    static constexpr std::string_view digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    for (const auto& [unit, scale] : {std::pair{"千", 1000}, {"百", 100}, {"十", 10}}) {
        const std::uint64_t count = n / static_cast<std::uint64_t>(scale);
        n %= static_cast<std::uint64_t>(scale);
        if (count > 1) out += digits[count];
        if (count > 0) out += unit;
    }
    return out + std::string(digits[n]);
}

std::string format_with_commas(std::int64_t n) {
    // The magnitude of the most negative value only fits the unsigned type.
    std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) out.push_back(',');
        out.push_back(digits[k]);
    }
    return n < 0 ? "-" + out : out;
}

std::size_t trailing_numeral_run(std::string_view text) {
    std::size_t begin = text.size();
    while (begin > 0) {
        std::size_t start = begin;
        if (!is_kanji_numeral(platform::unicode::decodePrevious(text, start))) break;
        begin = start;
    }
    return text.size() - begin;
}

std::size_t leading_numeral_run(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t position = end;
        if (!is_kanji_numeral(platform::unicode::decodeNext(text, position))) break;
        end = position;
    }
    return end;
}

std::string digits_or_run(std::string_view run) {
    const std::optional<std::uint64_t> value = kanji_to_number(run);
    return value ? std::to_string(*value) : std::string(run);
}

std::string convert_before(std::string_view text, std::string_view marker, std::string_view unless_followed_by) {
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t cursor = 0;
    for (; at != std::string_view::npos; at = text.find(marker, cursor)) {
        const std::string_view before = text.substr(cursor, at - cursor);
        cursor = at + marker.size();
        if (!unless_followed_by.empty() && text.substr(cursor).starts_with(unless_followed_by)) {
            out += before;
        } else {
            const std::size_t run = trailing_numeral_run(before);
            out += before.substr(0, before.size() - run);
            if (run > 0) out += digits_or_run(before.substr(before.size() - run));
        }
        out += marker;
    }
    out += text.substr(cursor);
    return out;
}

void convert_before_in_place(std::string& text, std::string_view marker, std::string_view unless_followed_by) {
    // The passes ask for several markers in turn, and most texts hold none of them.
    if (text.find(marker) != std::string::npos) text = convert_before(text, marker, unless_followed_by);
}

namespace {

// 単一 (single): looked up at the numeral rather than at every 単 of the text.
bool afterSingle(char32_t previous) {
    return previous == U'単';
}

// 目一杯 (to the full), looked up at the numeral rather than at every 目.
bool afterEye(char32_t previous) {
    return previous == U'目';
}

// Words that hold a numeral without naming a number, where the characters around
// would not tell (a counter follows in 万歳, 同一人物).
const FixedWords& fixedWords() {
    static const FixedWords table = {
        {"一生懸命"}, {"一石二鳥"}, {"一期一会"}, {"一緒"}, {"一番", "線"}, {"一応"}, {"一体"}, {"一般"},
        {"一部", "屋"}, {"一致"},     {"一気"},     {"一瞬"}, {"一層", "目"},     {"一旦"}, {"一方"}, {"一切"},
        {"唯一"},     {"統一"},     {"万一"},     {"万歳"}, {"同一"},   {"一種", "類"}, {"一通り"},   {"一", {}, nullptr, &afterSingle}, {"一人暮らし"},
        // Idioms and set phrases: "十人十色" to each their own. (Every entry begins with a
        // kanji: a kana first byte would send every kana to the table.)
        {"十人十色"}, {"一長一短"}, {"一進一退"}, {"一喜一憂"}, {"十中八九"}, {"一朝一夕"}, {"千差万別"},
        {"一心同体"}, {"一目瞭然"}, {"八方美人"}, {"七転八起"}, {"一人一人"}, {"一度も"},   {"一度に"},
        {"一貫"},     {"一か八か"}, {"二束三文"}, {"三人寄れば"}, {"二度あることは三度ある"}, {"一件落着"},
        {"二人三脚"}, {"百発百中"}, {"一目散"},   {"一人前"},   {"一人っ子"}, {"一面の"}, {"一文無し"},
        // Words: binary (二項演算子), a series (一連の), full (画面一杯に), one by one.
        {"二項"},     {"一連"},     {"一杯に"}, {"一つ一つ"}, {"一回一回"},
        // Just in case, to the full, at a glance, in a day or two.
        {"万が一"},   {"一杯", {}, nullptr, &afterEye}, {"一目で"}, {"一両日"},
        // Managed in one place; the thousands separator (千桁区切り).
        {"一元管理"}, {"千桁"},
        // Once (but 一度目, the first time), never again, third time lucky; one-way and two-way
        // layouts of an analysis of variance; Shikoku.
        {"一度", "目"}, {"二度と"}, {"三度目の正直"}, {"一元配置"}, {"二元配置"},
        {"四国"},
        // Step by step, all the more, a house of its own.
        {"一歩一歩"}, {"一段と"}, {"一戸建て"},
    };
    return table;
}

// "一時" (temporary) before the noun it qualifies: a word in katakana or Latin letters
// ("一時ファイル", "一時 def ファイル") or one of the kanji nouns it is said with.
bool qualifiedByTemporary(std::string_view rest) {
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    const char c = rest[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    std::size_t end = 0;
    const char32_t next = platform::unicode::decodeNext(rest, end);
    if ((next >= U'ァ' && next <= U'ヺ') || next == U'ー') return true;
    static constexpr std::u32string_view nouns = U"環保停中的金預記退避休解帰払統変格置領閉凍待作";
    return nouns.find(next) != std::u32string_view::npos;
}

// 数 that says "some" begins its phrase: not after a kanji of a noun of 数 (引数, 回数, 約数).
bool beforeSomeHundreds(char32_t previous) {
    return !(previous >= 0x4E00 && previous <= 0x9FFF);
}

bool afterMou(char32_t previous) {
    return previous == U'う';
}

// 何 before a place asks or says many ("何千年も", "何十万ドル") as 数 does: looked up at
// the numeral, not at every 何 of a text.
bool afterWhat(char32_t previous) {
    return previous == U'何';
}

// 十分 and 一杯 after a particle say how much: "メモリーが十分で" enough memory, "ディスクが
// 一杯で" the disk is full ("十分後", "コーヒーを一杯" count minutes and cups).
bool afterParticleOfMeasure(char32_t previous) {
    return std::u32string_view(U"がはばくで").find(previous) != std::u32string_view::npos;
}

// 十分 also after も and だけ where it ends what is said: "容量も十分です" there is room
// enough too, "保存するだけ十分だ" saving is enough ("少なくとも十分ぶん" counts minutes, and
// a cup is counted after も: "ビールも一杯").
bool afterMoOrDake(char32_t previous) {
    return previous == U'も' || previous == U'け';
}

// 十分 before an adjective it raises ("十分大きい" large enough) or denied ("十分ではない",
// not enough).
bool beforeAdjective(std::string_view rest) {
    static constexpr std::string_view adjectives[] = {"大き", "小さ", "早", "長", "高", "多", "低", "短", "ではな", "でな"};
    return std::any_of(std::begin(adjectives), std::end(adjectives), [&](std::string_view a) { return rest.starts_with(a); });
}

// 十分 that says "enough" before the verb, adjective or noun it raises ("十分注意して",
// "十分可能", "十分な", "十分に"): not where the words after it count minutes ("十分後",
// "十分おき", "十分かかる", "十分の一") nor where a particle or the end follows, which
// the entries after a particle decide.
bool raisedByEnough(std::string_view rest) {
    static constexpr std::string_view minutes[] = {"おき", "ほど", "ごと", "くらい", "ぐらい", "かか", "すると", "して", "たっ", "経"};
    // "十分強力" strong enough, "十分近い" close enough ("十分強" a little over ten minutes).
    if (rest.starts_with("強力") || rest.starts_with("近い")) return true;
    if (std::any_of(std::begin(minutes), std::end(minutes), [&](std::string_view m) { return rest.starts_with(m); })) return false;
    std::size_t end = 0;
    const char32_t next = rest.empty() ? 0 : platform::unicode::decodeNext(rest, end);
    if ((next >= U'ァ' && next <= U'ヺ') || next == U'お' || next == U'な' || next == U'に' || next == U'す') return true;
    static constexpr std::u32string_view counting = U"後間前以程置毎位過遅早足弱強掛待半刻頃近余超未少";
    return next >= 0x4E00 && next <= 0x9FFF && counting.find(next) == std::u32string_view::npos;
}

// After an hour or a word that counts ("三時十分", "約十分", "毎十分") 十分 is minutes.
bool notAfterCountingWord(char32_t previous) {
    return std::u32string_view(U"時約毎各計第り").find(previous) == std::u32string_view::npos;
}

// The 一 that ends single, unified, same and only (単一, 統一, 同一, 唯一): the date and
// time passes would read it with what follows (同一日付, 統一時刻, 単一年度). Only before
// what those passes read is it cut from the text, which most often reads on.
bool endsWordOfOne(char32_t previous) {
    return std::u32string_view(U"単單統同唯").find(previous) != std::u32string_view::npos;
}

bool beforeDateOrTime(std::string_view rest) {
    if (rest.empty()) return false;
    std::size_t end = 0;
    return std::u32string_view(U"日月年時分点番世").find(platform::unicode::decodeNext(rest, end)) != std::u32string_view::npos;
}

// Fixed words that the date and time passes would read before the kanji numbers are:
// "一日二日" a day or two, 一時 "temporary" before what it qualifies, 十分 "enough".
const FixedWords& wordsOfEveryPass() {
    static const FixedWords table = {
        {"一", {}, &beforeDateOrTime, &endsWordOfOne},
        {"一日二日"}, {"三日坊主"}, {"一時", {}, &qualifiedByTemporary}, {"不十分"}, {"十分", {}, &raisedByEnough, &notAfterCountingWord},
        {"五分五分"}, {"一日千秋"}, {"十年一昔"}, {"九分九厘"},
        // 数 before a place says some tens or hundreds, no number (数十分, 数百台).
        {"数十", {}, nullptr, &beforeSomeHundreds}, {"数百", {}, nullptr, &beforeSomeHundreds}, {"数千", {}, nullptr, &beforeSomeHundreds},
        {"数万", {}, nullptr, &beforeSomeHundreds}, {"数十万", {}, nullptr, &beforeSomeHundreds}, {"数百万", {}, nullptr, &beforeSomeHundreds},
        {"数千万", {}, nullptr, &beforeSomeHundreds}, {"数億", {}, nullptr, &beforeSomeHundreds}, {"数十億", {}, nullptr, &beforeSomeHundreds},
        // A third party; once more (もう一度, looked up at the numeral); enough already (もう十分です).
        {"第三者"}, {"一度", {}, nullptr, &afterMou}, {"十分で", {}, nullptr, &afterMou}, {"十分だ", {}, nullptr, &afterMou},
        {"十分", "間", nullptr, &afterParticleOfMeasure}, {"十分で", {}, nullptr, &afterMoOrDake},
        {"十分だ", {}, nullptr, &afterMoOrDake}, {"十分あ", {}, nullptr, &afterMoOrDake}, {"十分", {}, &beforeAdjective},
        {"一杯", {}, nullptr, &afterParticleOfMeasure},
        // A binary tree, the percentile and quartile, the dash-dot lines: no minutes, no points.
        {"二分木"}, {"百分位"}, {"四分位"}, {"一点鎖線"}, {"二点鎖線"}, {"一点長鎖線"}, {"二点長鎖線"},
        {"十", {}, nullptr, &afterWhat}, {"百", {}, nullptr, &afterWhat}, {"千", {}, nullptr, &afterWhat},
        {"万", {}, nullptr, &afterWhat}, {"億", {}, nullptr, &afterWhat}, {"十万", {}, nullptr, &afterWhat},
        {"百万", {}, nullptr, &afterWhat}, {"千万", {}, nullptr, &afterWhat}, {"十億", {}, nullptr, &afterWhat},
        {"百億", {}, nullptr, &afterWhat},
        // The percentage, a quadrant, a fountain pen. (The values of notes are written in
        // digits as often as not, "4 分音符": they are read.)
        {"百分率"}, {"四分円"}, {"万年筆"},
        // But the longest values are named in kanji (四倍全音符 a longa); folds, the
        // dihedral angle, a clan.
        {"二倍全音符"}, {"四倍全音符"}, {"二つ折り"}, {"三つ折り"}, {"四つ折り"},
        {"二面角"}, {"二面体"}, {"一族"}, {"五線"}, {"一線", "譜"}, {"三線", "譜"},
        // Peerless and repeatedly: a lone numeral that ends a word.
        {"唯一無二"}, {"無二"}, {"不二"}, {"再三"}, {"瓜二つ"},
        // At a standstill (二進も三進も), no base of a number.
        {"二進も三進も"},
        // Places named with a numeral, which the date and the measure passes would read.
        {"十日町"}, {"四日市"}, {"九十九里"},
    };
    return table;
}

bool isIdeograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || c == U'々';
}

// Counters and units, the kanji that follow a number ("三個", "二十平方メートル"), the
// characters of a text ("三十文字") and the base of a number ("十六進数" is 16進数, as the
// texts write a base five times as often as in kanji).
// The groups of the periodic table, the strings of an instrument, the holes of a
// harmonica and the lines of a staff are written in digits ("14 族", "7弦ギター", "10穴",
// "3線譜"; but 五線譜, the staff itself).
bool countsAfterNumber(char32_t c) {
    static const std::u32string counters = [] {
        std::u32string sorted =
            U"円人個本枚回年月日時分秒歳才階番件台匹頭冊杯点度倍割位名軒通泊週曲問行列品社校章節話巻号部組足着羽"
            U"機隻発票席歩周期代世箱袋缶錠粒滴種色桁段面局戦勝敗寸尺里畳坪合升斤貫両銭元厘丁目区市県国箇条項室棟戸"
            U"店皿束対株基柱門筆選限便膳脚輪連平立万億兆千百十文族弦穴線層進";
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return std::binary_search(counters.begin(), counters.end(), c);
}

// The points and lines of geometry are counted without a counter ("三頂点", "二直線の交点").
bool countedFigureFollows(std::string_view after) {
    return after.starts_with("頂点") || after.starts_with("直線");
}

// A bound after a number ("三以上", "二十五以降", "十未満") counts it like a counter.
bool boundsFollow(std::string_view after) {
    static constexpr std::string_view bounds[] = {"以上", "以下", "以降", "以内", "以前", "以後", "以外", "未満"};
    return std::any_of(std::begin(bounds), std::end(bounds), [&](std::string_view b) { return after.starts_with(b); });
}

// Kanji after which a lone numeral is still a number ("約三", "第一").
bool opensNumber(char32_t c) {
    static constexpr std::u32string_view prefixes = U"第約計各全満総毎築翌初最延残合共昨去今来前後午例";
    return prefixes.find(c) != std::u32string_view::npos;
}

// The least or the most before a lone numeral counts it ("最低一つ" at least one, "最大一つ").
bool afterLeastOrMost(std::string_view before) {
    static constexpr std::string_view bounds[] = {"最低", "最大", "最小", "最多", "最少"};
    return std::any_of(std::begin(bounds), std::end(bounds), [&](std::string_view b) { return before.ends_with(b); });
}

char32_t characterBefore(std::string_view text, std::size_t position) {
    if (position == 0) return 0;
    return platform::unicode::decodePrevious(text, position);
}

char32_t characterAt(std::string_view text, std::size_t position) {
    if (position >= text.size()) return 0;
    return platform::unicode::decodeNext(text, position);
}

bool isUnit(char32_t c) {
    return c == U'十' || c == U'百' || c == U'千' || c == U'万' || c == U'億' || c == U'兆';
}

// The 数 right before `position` ends a noun (関数, 変数, 素因数, 個数): the kanji before it is
// one of those nouns' first halves. Any other kanji leaves a vague count (常時数十個, 一千数百万).
bool endsNounOfNumber(std::string_view text, std::size_t position) {
    static constexpr std::u32string_view nounHeads = U"関変因引個素係定整実乗指回件点枚行列桁人小倍分次度波語字項台年日秒頁部本冊階段層色";
    const char32_t head = characterBefore(text, position - std::string_view("\xE6\x95\xB0").size());
    return head != 0 && nounHeads.find(head) != std::u32string_view::npos;
}

// A numeral run at [position, end) that is part of a word rather than a number: a
// kanji other than a counter follows it (一休み, 八百屋, 千葉), or a lone numeral
// stands between a kanji that neither opens a number nor counts one and anything but
// a counter (世界一の, 無二の; not 約三の, 五年三組), or it follows 数, 何 or 幾 (数百人).
bool partOfWord(std::string_view text, std::size_t position, std::size_t end) {
    // 〇 alone is zero in any word ("在庫〇", "〇以上"); only 一 to 九 make up words.
    if (text.substr(position, end - position) == "〇") return false;
    // After a sign glued to a Latin name (X.509, PKCS#7, #10, POSIX.1) the numeral is the
    // name's number: no word of numerals follows a Latin letter's dot or a number sign.
    if (position > 0 && text[position - 1] == '#') return false;
    if (position > 1 && text[position - 1] == '.') {
        const char c = text[position - 2];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return false;
    }
    // A number of ten thousand or more is said with its digit (一万, 三億): a run that opens
    // with 万, 億 or 兆 is a word (万里, 万人 everyone, 兆し a sign).
    const char32_t first = characterAt(text, position);
    if (first == U'万' || first == U'億' || first == U'兆') return true;
    const char32_t next = characterAt(text, end);
    // A run of four numerals or more ("九百七十六不明な") is a number before any kanji: the
    // words of numerals hold three at most (八百屋, 三十三間堂).
    const bool longRun = end - position >= 4 * std::string_view("一").size();
    if (isIdeograph(next) && !countsAfterNumber(next) && !longRun && !((next == U'以' || next == U'未') && boundsFollow(text.substr(end))) &&
        !countedFigureFollows(text.substr(end)))
        return true;
    const char32_t previous = characterBefore(text, position);
    // "数百人", "何十回": a vague count, no number; but 変数二 is variable 2, and the 数 that
    // ends a noun (関数十, 素因数十九, 引数十二個) names what the number counts.
    if ((previous == U'数' && isUnit(first) && !endsNounOfNumber(text, position)) || previous == U'何' || previous == U'幾') return true;
    std::size_t second = position;
    platform::unicode::decodeNext(text, second);
    const bool lone = second == end;
    // 日本一 is Japan's best, as 世界一 is the world's; a counter ending any other word
    // counts the numeral after it ("条件2", "三本一緒"), so only this word is told apart.
    if (lone && previous == U'本' && text.substr(position, end - position) == "一" && text.substr(0, position).ends_with("日本")) return true;
    // A lone 二 to 九 that ends a word numbers what the word names (人物二, 変数二に): the
    // words that end in one (無二, 再三) are fixed; 一 ends many (世界一, 統一, 同一).
    if (lone && first != U'一' && !isIdeograph(next)) return false;
    return lone && isIdeograph(previous) && !opensNumber(previous) && !countsAfterNumber(previous) &&
           !countsAfterNumber(next) && !boundsFollow(text.substr(end)) && !afterLeastOrMost(text.substr(0, position));
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of places and units alone after a number and a space is that number's unit, as
// written: "1 億 5 千万 km", "約 4 百万 人".
bool unitOfNumberBefore(std::string_view text, std::size_t position, std::size_t end) {
    if (position < 2 || text[position - 1] != ' ') return false;
    for (std::size_t at = position; at < end;)
        if (!isUnit(platform::unicode::decodeNext(text, at))) return false;
    // A digit before the space: after a place ("X百 百dpi") the run is a number of its own.
    const char before = text[position - 2];
    return (before >= '0' && before <= '9') || kanji_digit(characterBefore(text, position - 1)).value_or(0) > 0;
}

struct MixedNumber {
    std::optional<std::uint64_t> value;  // none: the characters stay as written
    std::size_t end;
};

std::size_t asciiDigitsEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && isAsciiDigit(text[from])) ++from;
    return from;
}

// A number written in ASCII digits right before kanji units, as recognizers write it
// ("3億", "12万5千", "3.2億"), from `position`, where the ASCII digits start; nothing
// when no unit follows them. Each ASCII group stands where kanji digits would; a
// decimal only before one large unit, and only when the product is a whole number.
std::optional<MixedNumber> mixedNumber(std::string_view text, std::size_t position) {
    const std::size_t wholeEnd = asciiDigitsEnd(text, position);
    std::size_t digitsEnd = wholeEnd;
    if (wholeEnd + 1 < text.size() && text[wholeEnd] == '.' && isAsciiDigit(text[wholeEnd + 1])) {
        digitsEnd = asciiDigitsEnd(text, wholeEnd + 1);
    }
    const std::size_t firstRun = leading_numeral_run(text.substr(digitsEnd));
    std::size_t unitAt = digitsEnd;
    if (firstRun == 0 || !isUnit(platform::unicode::decodeNext(text, unitAt))) return std::nullopt;
    MixedNumber out{std::nullopt, digitsEnd + firstRun};
    constexpr std::size_t longestGroup = 4, longestDecimal = 18;
    if (digitsEnd > wholeEnd) {
        // "3.2億" is 320,000,000.
        const std::optional<std::uint64_t> unit = kanji_to_number(text.substr(digitsEnd, firstRun));
        if (digitsEnd - position > longestDecimal || unitAt != out.end || !unit || *unit < man) return out;
        std::string digits(text.substr(position, wholeEnd - position));
        digits += text.substr(wholeEnd + 1, digitsEnd - wholeEnd - 1);
        std::uint64_t scale = 1;
        for (std::size_t k = wholeEnd + 1; k < digitsEnd; ++k) scale *= 10;
        const unsigned __int128 product = static_cast<unsigned __int128>(std::stoull(digits)) * *unit;
        constexpr std::uint64_t largest = 9'999'999'999'999'999;  // the largest the reader writes
        if (product % scale == 0 && product / scale <= largest) out.value = static_cast<std::uint64_t>(product / scale);
        return out;
    }
    // "12万5千" reads as 十二万五千.
    std::string kanji;
    std::size_t cursor = position;
    while (cursor < text.size() && isAsciiDigit(text[cursor])) {
        const std::size_t groupEnd = asciiDigitsEnd(text, cursor);
        const std::string_view group = text.substr(cursor, groupEnd - cursor);
        if (group.size() > longestGroup || std::stoull(std::string(group)) == 0) return out;
        kanji += sub_man_kanji(std::stoull(std::string(group)));
        const std::size_t run = leading_numeral_run(text.substr(groupEnd));
        kanji += text.substr(groupEnd, run);
        cursor = groupEnd + run;
        out.end = cursor;
        if (run == 0) break;
    }
    out.value = kanji_to_number(kanji);
    return out;
}

}  // namespace

const FixedWords& fixed_words_of_every_pass() {
    return wordsOfEveryPass();
}

namespace {

// Two digit kanji or more led by 〇 ("〇〇七", "〇六四四") are a digit string read
// digit by digit, written back whole with its zeros.
bool appendZeroLedDigits(std::string_view run, std::string& out) {
    const std::size_t start = out.size();
    for (std::size_t at = 0; at < run.size();) {
        const std::optional<std::uint64_t> digit = kanji_digit(platform::unicode::decodeNext(run, at));
        if (!digit) {
            out.resize(start);
            return false;
        }
        out.push_back(static_cast<char>('0' + *digit));
    }
    return true;
}

}  // namespace

std::string replace_kanji_numbers(std::string_view text) {
    std::string out;
    // text[copied, position) is copied as it is when something else is written.
    std::size_t copied = 0;
    const auto write = [&](std::size_t position, std::string_view written) {
        out.append(text, copied, position - copied);
        out += written;
    };
    std::size_t position = 0;
    bool afterNumeral = false;
    while (position < text.size()) {
        if (!afterNumeral) {
            if (const std::size_t fixed = fixedWords().at(text.substr(0, position), text.substr(position))) {
                position += fixed;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[position]);
        if (isAsciiDigit(text[position]) && (position == 0 || !(isAsciiDigit(text[position - 1]) || text[position - 1] == '.'))) {
            if (const std::optional<MixedNumber> mixed = mixedNumber(text, position)) {
                if (mixed->value && !partOfWord(text, position, mixed->end)) {
                    write(position, format_with_commas(static_cast<std::int64_t>(*mixed->value)));
                    copied = mixed->end;
                }
                position = mixed->end;
                afterNumeral = true;
                continue;
            }
        }
        // No numeral begins with a byte below 0x80.
        const std::size_t run = byte < 0x80 ? 0 : leading_numeral_run(text.substr(position));
        afterNumeral = run > 0;
        if (run > 0) {
            const std::string_view numeral = text.substr(position, run);
            if (numeral.size() > 3 && numeral.starts_with("〇")) {
                out.append(text, copied, position - copied);
                copied = position;
                if (appendZeroLedDigits(numeral, out)) {
                    position += run;
                    copied = position;
                    continue;
                }
            }
            const std::optional<std::uint64_t> value = kanji_to_number(numeral);
            if (value && !partOfWord(text, position, position + run) && !unitOfNumberBefore(text, position, position + run)) {
                write(position, written_without_groups(text.substr(0, position)) ? std::to_string(*value)
                                                                                 : format_with_commas(static_cast<std::int64_t>(*value)));
                copied = position + run;
            }
            position += run;
            continue;
        }
        if (byte < 0x80) {
            ++position;
        } else {
            platform::unicode::decodeNext(text, position);
        }
    }
    out.append(text, copied, text.size() - copied);
    return out;
}

const NumeralIdioms& numeral_idioms() {
    static const NumeralIdioms idioms(japanese_numeral_idiom_words(), &is_kanji_numeral);
    return idioms;
}

}  // namespace verbalith::itn::ja::cardinal
