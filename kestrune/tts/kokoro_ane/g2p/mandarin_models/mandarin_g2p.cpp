#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_context_readings.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_erhua.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_number_normalizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/address_dots.hpp"
#include "kestrune/tts/shared/area_and_volume_units.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

const AppLogger& mandarinG2PLogger() {
    static const AppLogger instance("MandarinG2P");
    return instance;
}

char32_t firstScalar(std::string_view character) {
    std::size_t position = 0;
    return character.empty() ? U'\0' : platform::unicode::decodeNext(character, position);
}

bool isAllowedPunctuation(const std::string& character) {
    return MandarinBopomofoMap::allowedPunctuation().contains(character);
}

constexpr char32_t erhuaCharacter = 0x513F;  // 儿

// The phrase dictionary's readings of a 儿 that ends a word: "r", or "er" in the neutral tone.
bool isSuffixReading(const std::string& reading) {
    const auto syllable = MandarinPinyinNormalizer::normalize(reading);
    return syllable.base == MandarinErhua::suffix || (syllable.base == "er" && syllable.tone == 5);
}

// A phrase's readings with each suffix 儿 written as the suffix the erhua merge takes. The first
// character never is one (儿子, 儿童), and a 儿 the phrase reads in full (混血儿) stays a syllable.
std::vector<std::string> withErhuaSuffixes(std::vector<std::string> readings,
                                           const std::vector<std::string_view>& characters) {
    if (readings.size() != characters.size()) return readings;
    for (std::size_t k = 1; k < readings.size(); ++k) {
        if (firstScalar(characters[k]) == erhuaCharacter && isSuffixReading(readings[k]))
            readings[k] = MandarinErhua::suffix;
    }
    return readings;
}

// Characters after which a 儿 ending a word is "child" or "person", a syllable of its own, not the
// diminutive: 女儿, 婴儿, 孤儿, 幼儿, 胎儿, 健儿, 宠儿, 男儿, 少儿, 育儿, 患儿, 妻儿, 弃儿, 乳儿,
// 犬儿, 新生儿, 早产儿, 弄潮儿, 混血儿.
bool makesErASyllable(std::string_view previous) {
    static const std::u32string characters = U"女婴孤幼胎健宠男少育患妻弃乳犬生产潮血";
    return characters.find(firstScalar(previous)) != std::u32string::npos;
}

bool isDigitCharacter(std::string_view character) {
    return std::u32string_view(U"零〇一二三四五六七八九").find(firstScalar(character)) != std::u32string_view::npos;
}

bool isNumberUnit(std::string_view character) {
    return std::u32string_view(U"十百千万亿两").find(firstScalar(character)) != std::u32string_view::npos;
}

bool isAsciiLetter(std::string_view character) {
    return character.size() == 1 && std::isalpha(static_cast<unsigned char>(character[0])) != 0;
}

// A unit in Latin letters after a number (5kg, 一百 km, 30s) in the characters Chinese says it
// with; the letters' names (ㄎㄞ4ㄐㄧ4) are no reading of a measure. Data sizes stay letters, as
// they are said (G B). Longest first where one unit begins another.
void sayingUnitsAfterNumbers(std::vector<std::string>& chars) {
    static constexpr std::pair<std::string_view, std::string_view> units[] = {
        {"km/h", "公里每小时"}, {"kWh", "千瓦时"}, {"mAh", "毫安时"}, {"kHz", "千赫"}, {"MHz", "兆赫"},
        {"GHz", "吉赫"},       {"Hz", "赫兹"},    {"km", "公里"},     {"cm", "厘米"}, {"mm", "毫米"},
        {"nm", "纳米"},        {"kg", "公斤"},    {"mg", "毫克"},     {"ml", "毫升"}, {"mL", "毫升"},
        {"ms", "毫秒"},        {"min", "分钟"},   {"kW", "千瓦"},     {"mA", "毫安"}, {"m", "米"},
        {"g", "克"},           {"L", "升"},       {"l", "升"},        {"t", "吨"},    {"s", "秒"},
        {"h", "小时"},         {"W", "瓦"},       {"V", "伏"},
    };
    const auto isNumeral = [&](std::string_view character) {
        return (character.size() == 1 && std::isdigit(static_cast<unsigned char>(character[0])) != 0) ||
               isDigitCharacter(character) || isNumberUnit(character);
    };
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (!isAsciiLetter(chars[i]) || isAsciiLetter(chars[i - 1])) continue;
        const bool spaced = chars[i - 1] == " ";
        const std::size_t before = spaced && i >= 2 ? i - 2 : i - 1;
        if (!isNumeral(chars[before])) continue;
        // A number inside a name (enp3s0, x86), a format (%.1g) or a manual's section (zip(1L)) has
        // no unit.
        std::size_t first = before;
        while (first > 0 && (isNumeral(chars[first - 1]) || chars[first - 1] == "." || chars[first - 1] == "点")) --first;
        if (first > 0 && (isAsciiLetter(chars[first - 1]) || chars[first - 1] == "%" || chars[first - 1] == "." ||
                          (chars[first - 1] == "(" && first > 1 && isAsciiLetter(chars[first - 2]))))
            continue;
        for (const auto& [unit, said] : units) {
            const std::size_t end = i + unit.size();
            if (end > chars.size() || (end < chars.size() && (isAsciiLetter(chars[end]) || isNumeral(chars[end])))) continue;
            if (spaced && unit.size() == 1) continue;  // 7 h: a letter apart from the number is no unit
            std::string written;
            for (std::size_t k = i; k < end; ++k) written += chars[k];
            if (written != unit) continue;
            std::vector<std::string> hanzi;
            for (std::string_view character : platform::unicode::graphemes(said)) hanzi.emplace_back(character);
            chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(before + 1), chars.begin() + static_cast<std::ptrdiff_t>(end));
            chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(before + 1), hanzi.begin(), hanzi.end());
            break;
        }
    }
}

// The length of the string of digits read one by one that starts at `at`, 0 when none does: three
// or more digits outside a number (a telephone number, a year), or two or more after a decimal
// point. Their 一 keeps its tone, and is yāo except in a year or after the point.
std::size_t digitStringLength(const std::vector<std::string>& chars, std::size_t at, bool& yao) {
    if (at >= chars.size() || !isDigitCharacter(chars[at]) || (at > 0 && isDigitCharacter(chars[at - 1]))) return 0;
    std::size_t end = at;
    while (end < chars.size() && isDigitCharacter(chars[end])) ++end;
    if ((at > 0 && isNumberUnit(chars[at - 1])) || (end < chars.size() && isNumberUnit(chars[end]))) return 0;
    const bool decimals = at >= 2 && chars[at - 1] == "点" && (isDigitCharacter(chars[at - 2]) || isNumberUnit(chars[at - 2]));
    if (end - at < (decimals ? 2 : 3)) return 0;
    yao = !decimals && !(end < chars.size() && chars[end] == "年");
    return end - at;
}

std::string digitString(const std::vector<std::string>& chars, std::size_t at, std::size_t length, bool yao) {
    static const std::unordered_map<char32_t, std::pair<const char*, int>> readings = {
        {U'零', {"ling", 2}}, {U'〇', {"ling", 2}}, {U'二', {"er", 4}}, {U'三', {"san", 1}}, {U'四', {"si", 4}},
        {U'五', {"wu", 3}},   {U'六', {"liu", 4}},  {U'七', {"qi", 1}}, {U'八', {"ba", 1}},  {U'九', {"jiu", 3}},
    };
    std::string out;
    for (std::size_t k = at; k < at + length; ++k) {
        const char32_t digit = firstScalar(chars[k]);
        const auto [base, tone] = digit == U'一' ? std::pair{yao ? "yao" : "yi", 1} : readings.at(digit);
        out += MandarinBopomofoMap::encode(base, tone, false).value_or("");
    }
    return out;
}

// A sign the voice has no sound for, said as Chinese names it (phoneme_text::signWord says which
// are said, by the text around it); one that is not stays as written.
std::string signInBopomofo(std::string_view text, std::size_t at) {
    const auto said = [](std::initializer_list<std::pair<const char*, int>> syllables) {
        std::string out;
        for (const auto& [base, tone] : syllables) out += MandarinBopomofoMap::encode(base, tone, false).value_or("");
        return out;
    };
    static const std::string plus = said({{"jia", 1}}), equals = said({{"deng", 3}, {"yu", 2}}),
                             percent = said({{"bai", 3}, {"fen", 1}, {"hao", 4}}), ampersand = said({{"he", 2}}),
                             underscore = said({{"xia", 4}, {"hua", 2}, {"xian", 4}}),
                             hash = said({{"jing", 3}, {"hao", 4}}), atSign = said({{"ai", 4}, {"te", 4}}),
                             dollar = said({{"mei", 3}, {"yuan", 2}}), less = said({{"xiao", 3}, {"yu", 2}}),
                             greater = said({{"da", 4}, {"yu", 2}}), asterisk = said({{"xing", 1}, {"hao", 4}}),
                             tilde = said({{"bo", 1}, {"lang", 4}, {"hao", 4}}), bar = said({{"shu", 4}, {"xian", 4}}),
                             caret = said({{"tuo", 1}, {"zi", 4}, {"fu", 2}}),
                             backslash = said({{"fan", 3}, {"xie", 2}, {"gang", 4}}),
                             backquote = said({{"fan", 3}, {"yin", 3}, {"hao", 4}});
    static constexpr std::string_view speakingOfTheSign[] = {"符号", "键", "或", "两次"};
    static const phoneme_text::SignWords words{
        .plus = plus, .equals = equals, .percent = percent, .ampersand = ampersand, .underscore = underscore,
        .hash = hash, .at = atSign, .dollar = dollar, .less = less, .greater = greater, .asterisk = asterisk,
        .tilde = tilde, .bar = bar, .caret = caret, .backslash = backslash, .backquote = backquote,
        .speakingOfTheSign = speakingOfTheSign, .bracesAsBrackets = true, .pause = ","};
    const std::string_view word = phoneme_text::signWord(text, at, words);
    return word.empty() ? std::string(1, text[at]) : std::string(word);
}

// Signs the voice has no sound for, said as Chinese reads them: a sharp or flat after a note's
// letter goes before it (F♯ 升F, B♭ 降B, c# 小调 升c小调), alone it is named (升号, 降号); a number
// after # is a number's 号 (滤镜 #2 滤镜2号). Other uses of # (#000000, C#) stay for the signs' reader.
// `text` itself when it holds none of them (most text), else `storage` holding what is said.
std::string_view sayingMusicalAndNumberSigns(std::string_view text, std::string& storage) {
    if (text.find('#') == std::string_view::npos && text.find("\xE2\x99") == std::string_view::npos) return text;
    const auto isAsciiAlnum = [&](std::size_t at) {
        return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at])) != 0;
    };
    // The sign at `at`: 1 flat, 2 natural, 3 sharp (♭ ♮ ♯), 0 none.
    const auto noteSign = [&](std::size_t at) -> int {
        if (text.compare(at, 2, "\xE2\x99") != 0 || at + 2 >= text.size()) return 0;
        const unsigned char last = static_cast<unsigned char>(text[at + 2]);
        return last >= 0xAD && last <= 0xAF ? last - 0xAC : 0;
    };
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const bool noteLetter = ((c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g')) && !(k > 0 && isAsciiAlnum(k - 1));
        if (noteLetter && k + 1 < text.size()) {
            const int sign = noteSign(k + 1);
            if (sign == 1 || sign == 3) {
                out += sign == 1 ? "降" : "升";
                out += c;
                k += 3;
                continue;
            }
            // C# is also the language: # is a sharp only before a key's or a note's word (f# 小调).
            std::size_t word = k + 2;
            if (word < text.size() && text[word] == ' ') ++word;
            const std::string_view after = text.substr(std::min(word, text.size()));
            if (text[k + 1] == '#' && (after.starts_with("大调") || after.starts_with("小调") ||
                                       after.starts_with("调") || after.starts_with("音"))) {
                out += "升";
                out += c;
                k += 1;
                continue;
            }
        }
        if (const int sign = noteSign(k)) {
            out += sign == 1 ? "降号" : sign == 2 ? "还原号" : "升号";
            k += 2;
            continue;
        }
        // The number in digits or, after the text normalizer, in numerals (#三, #十二); a colour
        // (#000000, #零零零零零零) is no number.
        if (c == '#' && !(k > 0 && isAsciiAlnum(k - 1))) {
            constexpr std::u32string_view numerals = U"一二三四五六七八九十百零两";
            std::size_t end = k + 1, count = 0;
            if (end < text.size() && text[end] >= '1' && text[end] <= '9') {
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++count;
            } else {
                for (std::size_t next = end; next < text.size(); end = next, ++count) {
                    const char32_t numeral = platform::unicode::decodeNext(text, next);
                    if (numerals.find(numeral) == std::u32string_view::npos || (count == 0 && numeral == U'零')) break;
                }
            }
            if (count > 0 && count <= 4 && !isAsciiAlnum(end)) {
                out.append(text, k + 1, end - k - 1);
                const std::size_t word = end < text.size() && text[end] == ' ' ? end + 1 : end;
                if (text.compare(word, std::string_view("号").size(), "号") != 0) out += "号";  // 第 #2 号
                k = end - 1;
                continue;
            }
        }
        out += c;
    }
    storage = std::move(out);
    return storage;
}

// The measures that 同一, 划一 and 合一 count (同一个, 同一天, 划一道线).
constexpr std::u32string_view measuresCountedByOne = U"个种次条份件位张本家批组套台部类样项回场届名只天年道";

// 一 that counts nothing before the next word is yī, outside the tone change before the next
// syllable: an ordinal, a weekday or the last digit of a number (第一行, 第一次, 星期一上午,
// 十一月, 二十一个, 一百零一, but 零一百 counts hundreds) and the end of the words that end in it
// (统一标准, 唯一, 之一); elsewhere a word ending in 一 counts what follows (每一对, 和一条).
// The segmenter often leaves those words inside a longer one (统一格式, 万一出错, 独一无二), so
// the ones that never count are read in full wherever they stand in a word (`insideWord`: the
// character before is of the same word; 系统一般 and 简单一些 count); 同一, 万一, 划一 and 合一
// can count (同一个, 三万一千, 划一道线) and are read so only at a word's end, 同一 also before
// anything but a measure.
bool saysOneInFull(const std::vector<std::string>& chars, std::size_t at, bool insideWord, bool endsWord) {
    if (firstScalar(chars[at]) != U'一') return false;
    const auto isOneOf = [](char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; };
    const auto nextIs = [&](std::size_t ahead, std::string_view character) {
        return at + ahead < chars.size() && chars[at + ahead] == character;
    };
    // A name rather than a count: one by one (一一列举), the first month (一月份), the first of a
    // month or a number's 号 (五月一号, 一号线), a first prize, grade or floor (一等奖, 一年级, 一楼).
    // A count of months keeps the change (下一月, 每一月).
    const bool countsMonths = at > 0 && isOneOf(firstScalar(chars[at - 1]), U"上下前后这那每哪某");
    if (nextIs(1, "一") || nextIs(1, "号") || nextIs(1, "楼") || (nextIs(1, "月") && !nextIs(2, "之") && !countsMonths) ||
        (nextIs(1, "年") && nextIs(2, "级")) ||
        (nextIs(1, "等") && at + 2 < chars.size() && isOneOf(firstScalar(chars[at + 2]), U"奖座功品舱")))
        return true;
    // An operand of arithmetic, said as written: before its operation (一乘二, 一加一, 一除以三) or
    // after one, before the next or the result (二加一等于三, 三乘一乘五).
    const auto isNumeral = [&](std::size_t k) {
        return k < chars.size() && isOneOf(firstScalar(chars[k]), U"零〇一二两三四五六七八九十百千万亿0123456789");
    };
    const auto operationAt = [&](std::size_t k) {
        if (k >= chars.size() || !isOneOf(firstScalar(chars[k]), U"乘加减除")) return false;
        return isNumeral(k + 1) || (k + 1 < chars.size() && chars[k + 1] == "以" && isNumeral(k + 2));
    };
    const bool resultFollows = nextIs(1, "等") && nextIs(2, "于");
    if (operationAt(at + 1) ||
        (resultFollows && at > 0 && (isOneOf(firstScalar(chars[at - 1]), U"乘加减") || chars[at - 1] == "以")))
        return true;
    if (at == 0) return false;
    const char32_t previous = firstScalar(chars[at - 1]);
    // The second of 一一, unless the first ends a word (统一一下).
    if (previous == U'一' && !(at >= 2 && isOneOf(firstScalar(chars[at - 2]), U"统唯单之逐专归独同万划合第十其周零〇")))
        return true;
    if (previous == U'月' && nextIs(1, "日")) return true;  // 一月一日
    // Monday, but not once a week (每周一次).
    if (previous == U'周' && !(at + 1 < chars.size() && isOneOf(firstScalar(chars[at + 1]), measuresCountedByOne)))
        return true;
    // One of them, ending its clause (选其一, 其一是价格); 与其一起 and 其一生 count.
    if (previous == U'其' && !(at >= 2 && chars[at - 2] == "与") &&
        (at + 1 == chars.size() || nextIs(1, "是") || firstScalar(chars[at + 1]) < 0x3400 || isAllowedPunctuation(chars[at + 1])))
        return true;
    const auto beforeUnit = [&] { return at + 1 < chars.size() && isOneOf(firstScalar(chars[at + 1]), U"十百千万亿"); };
    if (insideWord && isOneOf(previous, U"统唯单之逐专归独")) return !beforeUnit();
    // 万一 (in case) starts no number: nothing that counts stands before its 万.
    if (insideWord && previous == U'万' && !beforeUnit() &&
        (at < 2 || !isOneOf(firstScalar(chars[at - 2]), U"零〇一二两三四五六七八九十百千0123456789")))
        return true;
    if (endsWord && isOneOf(previous, U"同万划合")) return true;
    // The segmenter often parts 同 from its 一 (在同 一时刻): 同一 before anything but a measure is
    // the same, unless the 同 ends a word of its own (不同一般, 共同).
    if (previous == U'同' && at + 1 < chars.size() && !beforeUnit() && !isOneOf(firstScalar(chars[at + 1]), measuresCountedByOne) &&
        (at < 2 || !isOneOf(firstScalar(chars[at - 2]), U"不相共如等认陪连协会伙异混随雷赞")))
        return true;
    if (previous == U'第' || previous == U'十') return true;
    if (isOneOf(previous, U"零〇")) return at + 1 >= chars.size() || !isOneOf(firstScalar(chars[at + 1]), U"十百千万亿");
    return at >= 2 && ((chars[at - 2] == "星" && chars[at - 1] == "期") || (chars[at - 2] == "礼" && chars[at - 1] == "拜"));
}

// 一 at `at` is a number's digit: before the point of a decimal (一点五) or after it (三点一四,
// 一点一), or one o'clock (下午一点); a little (一点儿, 有一点慢, 一点一滴, 一点一点), a quarter
// (三点一刻) and a count after the point (十二点一百) are not.
bool oneIsADigit(const std::vector<std::string>& chars, std::size_t at) {
    const auto is = [&](std::size_t k, std::u32string_view set) {
        return k < chars.size() && set.find(firstScalar(chars[k])) != std::u32string_view::npos;
    };
    constexpr std::u32string_view digits = U"零〇一二三四五六七八九";
    if (is(at + 1, U"点")) return (is(at + 2, digits) && !is(at + 3, U"滴点")) || (at > 0 && chars[at - 1] == "午");
    return at >= 2 && chars[at - 1] == "点" && !is(at + 1, U"刻滴点十百千万亿") && (is(at - 2, digits) || is(at - 2, U"十百千万亿"));
}

// 一 at `at` ends a word with the character before it that the phrase table lacks: 统一, 唯一, 之一
// and the like, 万一 but after a digit or before a unit (三万一千), and 同一, 划一 and 合一 but
// before a measure, which they count (同一个, 同一天, 划一道线).
bool endsWordWithOne(const std::vector<std::string>& chars, std::size_t at) {
    if (at == 0 || at + 1 >= chars.size() || firstScalar(chars[at]) != U'一') return false;
    const auto isOneOf = [](char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; };
    const char32_t previous = firstScalar(chars[at - 1]), next = firstScalar(chars[at + 1]);
    if (isOneOf(next, U"十百千万亿")) return false;
    if (isOneOf(previous, U"统唯单之逐专归独")) return true;
    if (previous == U'万')
        return at < 2 || !isOneOf(firstScalar(chars[at - 2]), U"零〇一二两三四五六七八九十百千0123456789");
    return isOneOf(previous, U"同划合") && !isOneOf(next, measuresCountedByOne);
}

// A service number dialled or named (拨打110, 打120报警, 119火警, 或120) in Chinese digits, which the
// front end says one by one (yāo yāo líng) where the text normalizer would read a hundred and ten.
// Only where the words beside it say so: 110个人 and 120平方米 are counts.
std::string dialledNumbersDigitByDigit(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::string(text);
    static constexpr std::string_view dialling[] = {"拨打", "拨通", "致电", "呼叫", "拨", "打", "或", "和"};
    static constexpr std::string_view named[] = {"报警", "急救", "火警", "电话", "热线", "求助", "求救", "查号"};
    static constexpr std::string_view digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    out.reserve(text.size() + 16);
    bool previousDialled = false;
    for (std::size_t k = 0; k < text.size();) {
        if (!(text[k] >= '0' && text[k] <= '9')) {
            out += text[k++];
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        const std::string_view before = text.substr(0, k), after = text.substr(end);
        const auto endsWith = [&](std::string_view word) {
            return before.ends_with(word) || (before.ends_with("了") && before.substr(0, before.size() - 3).ends_with(word));
        };
        const bool alone = !(k > 0 && std::string_view(".,-+:/#").find(text[k - 1]) != std::string_view::npos) &&
                           !(end < text.size() && std::string_view(".,-:/%").find(text[end]) != std::string_view::npos);
        const bool namedAfter = std::any_of(std::begin(named), std::end(named), [&](std::string_view w) { return after.starts_with(w); });
        // After a verb of dialling (or after 或 and 和 beside a number dialled), a service number is
        // not a count: no measure follows it.
        const auto dialledBy = [&](std::size_t from, std::size_t to) {
            return std::any_of(std::begin(dialling) + static_cast<std::ptrdiff_t>(from), std::begin(dialling) + static_cast<std::ptrdiff_t>(to),
                               [&](std::string_view w) { return endsWith(w); });
        };
        const bool dialled = dialledBy(0, 6) || (previousDialled && dialledBy(6, 8));
        static constexpr std::u32string_view measures = U"个分秒元块次米斤克岁人名位号楼层年月日天周点多余万千百亿下回";
        std::size_t next = 0;
        const bool measureAfter = !after.empty() && measures.find(platform::unicode::decodeNext(after, next)) != std::u32string_view::npos;
        const bool service = alone && end - k >= 3 && end - k <= 5 && (namedAfter || (dialled && !measureAfter));
        previousDialled = service;
        if (!service) {
            out.append(text, k, end - k);
            k = end;
            continue;
        }
        for (std::size_t d = k; d < end; ++d) out += digits[static_cast<std::size_t>(text[d] - '0')];
        k = end;
    }
    return out;
}

bool endsInSyllables(const std::vector<MandarinG2P::Segment>& segments) {
    return !segments.empty() && (std::holds_alternative<MandarinG2P::Pinyin>(segments.back()) ||
                                 std::holds_alternative<MandarinG2P::Syllables>(segments.back()));
}

}  // namespace

MandarinG2P::MandarinG2P(MandarinPinyinDict dict, std::optional<MandarinJiebaHmm> jiebaHmm,
                         std::shared_ptr<const MandarinG2pwModel> g2pw)
    : dict_(std::move(dict)), jiebaHmm_(std::move(jiebaHmm)), g2pw_(std::move(g2pw)),
      customLexicon_(MandarinCustomLexicon::empty()) {}

MandarinG2P::MandarinG2P(MandarinPinyinDict dict, MandarinCustomLexicon customLexicon)
    : dict_(std::move(dict)), customLexicon_(std::move(customLexicon)) {}

bool MandarinG2P::looksLikeHanzi(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = platform::unicode::decodeNext(text, position);
        if (c == 0x3007 || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F) || (c >= 0x30000 && c <= 0x3134F))
            return true;
    }
    return false;
}

std::string MandarinG2P::foldingFullWidthForms(std::string_view text) {
    // Most text holds none: a full-width form starts with the bytes EF BC or EF BD.
    if (text.find("\xEF\xBC") == std::string_view::npos && text.find("\xEF\xBD") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = platform::unicode::decodeNext(text, position);
        const bool folds = (c >= U'０' && c <= U'９') || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ') ||
                           std::u32string_view(U"％＃＠＆＋＝").find(c) != std::u32string_view::npos;
        // A full stop between full-width digits is their decimal point (５．７５).
        bool point = false;
        if (c == U'．' && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) != 0 && position < text.size()) {
            std::size_t after = position;
            const char32_t next = platform::unicode::decodeNext(text, after);
            point = next >= U'０' && next <= U'９';
        }
        if (folds || point) out += static_cast<char>(c - 0xFEE0);
        else out.append(text, start, position - start);
    }
    return out;
}

std::string MandarinG2P::joiningPercentToNumber(std::string_view text) {
    std::size_t sign = text.find('%');
    if (sign == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    for (; sign != std::string_view::npos; sign = text.find('%', sign + 1)) {
        // Back over the blanks before the sign: spaces, no-break and thin spaces.
        std::size_t blanks = sign;
        for (;;) {
            if (blanks >= 1 && text[blanks - 1] == ' ') --blanks;
            else if (blanks >= 2 && text.substr(blanks - 2, 2) == "\xC2\xA0") blanks -= 2;
            else if (blanks >= 3 && (text.substr(blanks - 3, 3) == "\xE2\x80\xAF" || text.substr(blanks - 3, 3) == "\xE2\x80\x89"))
                blanks -= 3;
            else break;
        }
        if (blanks == sign || blanks == 0 || std::isdigit(static_cast<unsigned char>(text[blanks - 1])) == 0) continue;
        // What may follow a percentage: the end, a blank, a sentence's punctuation or a character
        // beyond ASCII; a letter, a digit or a flag makes the sign a format's conversion.
        const std::size_t after = sign + 1;
        const bool ends = after >= text.size() || static_cast<unsigned char>(text[after]) >= 0x80 ||
                          std::string_view(" \t,;:!?)]\"").find(text[after]) != std::string_view::npos ||
                          (text[after] == '.' && (after + 1 >= text.size() ||
                                                  std::isdigit(static_cast<unsigned char>(text[after + 1])) == 0));
        if (!ends) continue;
        out.append(text, copied, blanks - copied);
        copied = sign;
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied);
    return out;
}

std::string MandarinG2P::beforeNormalizing(std::string_view text) {
    static constexpr phoneme_text::MathSignWords signs{.root = "根号", .plusMinus = "正负", .times = "乘", .dividedBy = "除以",
                                                       .minus = "减", .negative = "负", .approximately = "约等于"};
    std::string folded = foldingFullWidthForms(text);
    if (folded.find('/') != std::string::npos) folded = phoneme_text::versionsAfterName(folded);
    folded = dialledNumbersDigitByDigit(sayingAddressDots(sayingAreaAndVolumeUnits(folded, AreaAndVolumeWords::chinese()), "点"));
    return phoneme_text::sayingMathSigns(joiningPercentToNumber(folded), signs);
}

std::string MandarinG2P::normalizeText(std::string_view text) {
    static const std::unordered_map<std::string_view, std::string_view> replacements{
        {"，", ","}, {"、", ","}, {"。", "."}, {"！", "!"}, {"？", "?"}, {"；", ";"}, {"：", ":"},
        {"（", "("}, {"）", ")"}, {"／", "/"}, {"「", "\u201C"}, {"『", "\u201C"}, {"」", "\u201D"}, {"』", "\u201D"},
    };
    std::string out;
    out.reserve(text.size());
    bool lastWasSpace = false;
    for (std::string_view character : platform::unicode::graphemes(text)) {
        if (auto found = replacements.find(character); found != replacements.end()) {
            out += found->second;
            lastWasSpace = false;
        } else if (platform::unicode::isWhiteSpace(firstScalar(character))) {
            if (!lastWasSpace && !out.empty()) out += ' ';
            lastWasSpace = true;
        } else {
            out += character;
            lastWasSpace = false;
        }
    }
    return std::string(platform::unicode::trimmingWhiteSpace(out));
}

void MandarinG2P::emitLexiconHit(const std::vector<MandarinCustomLexicon::Token>& tokens,
                                 std::vector<Segment>& segments) {
    std::vector<Syllable> syllables;
    std::string text;
    for (const auto& token : tokens) {
        if (const auto* syllable = std::get_if<Syllable>(&token)) {
            if (!text.empty()) segments.emplace_back(Literal{std::exchange(text, {})});
            syllables.push_back(*syllable);
        } else {
            if (!syllables.empty()) segments.emplace_back(Syllables{std::exchange(syllables, {})});
            text += std::get<MandarinCustomLexicon::Bopomofo>(token).symbols;
        }
    }
    if (!syllables.empty()) segments.emplace_back(Syllables{std::move(syllables)});
    if (!text.empty()) segments.emplace_back(Literal{std::move(text)});
}

MandarinG2P::SegmentResult MandarinG2P::segment(const std::vector<std::string>& chars, const std::stop_token& stop,
                                                const LatinWords& latinWords) const {
    SegmentResult result;
    auto& segments = result.segments;
    std::string literal;
    std::size_t literalStart = 0;
    std::string run;
    std::size_t runStart = 0;
    // The piece's text and where each character starts in it: a sign is said or not by its
    // neighbours, which a literal may not hold (# 标题, a < b).
    std::string text;
    std::vector<std::size_t> starts;
    const auto byteOffset = [&](std::size_t character) {
        if (starts.empty()) {
            for (const auto& c : chars) {
                starts.push_back(text.size());
                text += c;
            }
        }
        return starts[character];
    };
    const std::size_t maxLength = static_cast<std::size_t>(std::max<std::int64_t>(dict_.maxPhraseCharCount(), 2));
    const std::size_t n = chars.size();

    const auto flushLiteral = [&] {
        if (literal.empty()) return;
        // A word in Latin letters is said as English says it, else by the letters' Chinese names,
        // whatever its length.
        std::string said;
        for (std::size_t at = 0; at < literal.size();) {
            std::size_t end = at;
            while (end < literal.size() && std::isalpha(static_cast<unsigned char>(literal[end]))) ++end;
            if (end == at) {
                // A sign left out for a blank (the mark of { $name }) adds none beside another.
                const std::string sign = signInBopomofo(text, byteOffset(literalStart) + at);
                if (sign != " " || (!said.empty() && said.back() != ' ')) said += sign;
                at += phoneme_text::isEscapedBreak(literal, at) ? 2 : 1;  // the escape's letter is its pause
                continue;
            }
            // A contraction or a possessive (doesn't, Debian's) is one word when English says it so.
            if (latinWords && end + 1 < literal.size() && literal[end] == '\'' &&
                std::isalpha(static_cast<unsigned char>(literal[end + 1]))) {
                std::size_t past = end + 1;
                while (past < literal.size() && std::isalpha(static_cast<unsigned char>(literal[past]))) ++past;
                if (auto english = latinWords(std::string_view(literal).substr(at, past - at))) {
                    said += *english;
                    at = past;
                    continue;
                }
            }
            const std::string_view word = std::string_view(literal).substr(at, end - at);
            if (auto english = latinWords ? latinWords(word) : std::nullopt) {
                said += *english;
                at = end;
                continue;
            }
            // A name joined from words (hostApplication, getElementById, XMLHttpRequest), read word
            // by word when English says each of them; a lone capital is its letter (XPath), a lone
            // small letter no word (\uHHHH).
            if (latinWords) {
                std::vector<std::string> saids;
                const std::vector<std::string_view> parts = phoneme_text::mixedCaseParts(word);
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    const std::string_view part = parts[k];
                    auto english = part.size() >= 2 || std::isupper(static_cast<unsigned char>(part[0])) != 0
                                       ? latinWords(part)
                                       : std::nullopt;
                    // A part without a vowel (Http, Msg) is its letters, said in English as the
                    // name's other parts are.
                    if (!english && part.size() >= 2 && part.size() <= 5 &&
                        part.find_first_of("aeiouyAEIOUY") == std::string_view::npos)
                        english = latinWords(platform::unicode::asciiUppercased(part));
                    // A word in capitals but its last letter (NAVi of NAViLink) is split before its
                    // last capital: the two parts are one word, when English says them as one (not
                    // PCIe, which it spells).
                    const bool capitals = k > 0 && std::all_of(parts[k - 1].begin(), parts[k - 1].end(), [](char c) {
                        return c >= 'A' && c <= 'Z';
                    });
                    if (!english && capitals && part.size() == 2) {
                        std::string joined = platform::unicode::asciiLowercased(std::string(parts[k - 1]) + std::string(part));
                        joined[0] = static_cast<char>(joined[0] - 'a' + 'A');
                        auto word = latinWords(joined);
                        if (word && word->find(' ') == std::string::npos) {
                            english = std::move(word);
                            saids.pop_back();
                        }
                    }
                    // Capitals and a small letter the two-letter part ends in (PCIe, PCIeSlot), and a
                    // lone small letter before a capitalised word (iPhone, eMovix; not the unit hPa):
                    // letters, said in English as the name's other parts are.
                    // So is one before two or three capitals (iOS, eID; not the escape \uHHHH).
                    const bool capitalised =
                        k == 0 && part.size() == 1 && parts.size() > 1 &&
                        ((parts[1].size() >= 3 && parts[1].find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) ||
                         (parts[1].size() <= 3 && std::all_of(parts[1].begin(), parts[1].end(), [](char c) { return c >= 'A' && c <= 'Z'; })));
                    if (!english && ((capitals && part.size() == 2) || capitalised))
                        english = latinWords(platform::unicode::asciiUppercased(part));
                    if (!english) {
                        saids.clear();
                        break;
                    }
                    saids.push_back(std::move(*english));
                }
                if (!saids.empty()) {
                    for (std::size_t k = 0; k < saids.size(); ++k) said += (k > 0 ? " " : "") + saids[k];
                    at = end;
                    continue;
                }
            }
            const auto names = MandarinContextReadings::letterNames(word);
            if (names) {
                for (const auto& name : *names) {
                    const auto syllable = MandarinPinyinNormalizer::parseDigitForm(name);
                    if (syllable) said += MandarinBopomofoMap::encode(syllable->base, syllable->tone, false).value_or("");
                }
            } else {
                said.append(literal, at, end - at);
            }
            at = end;
        }
        literal.clear();
        segments.emplace_back(Literal{std::move(said)});
    };
    // A polyphone whose neighbours decide it, else the dictionary's.
    // Takes its readings by value: a single character's are made for the call and moved in, not copied.
    const auto inContext = [&](std::vector<std::string> readings, std::size_t first) {
        for (std::size_t k = 0; k < readings.size(); ++k)
            if (auto reading = MandarinContextReadings::reading(chars, first + k)) readings[k] = std::move(*reading);
        return readings;
    };
    // A word's syllables from `first`, its `inWord`th character, on (`wordEnds`: its last is the
    // word's end). A syllable that
    // only sounds like 不 or 一, and 一 said in full, go apart, keeping their tones.
    const auto emitPinyin = [&](std::vector<std::string> readings, std::size_t first, std::size_t inWord,
                                std::size_t count, bool wordEnds) {
        std::size_t from = 0;
        for (std::size_t k = 0; k < readings.size() && readings.size() == count; ++k) {
            // Only a yi or a bu is looked at further.
            if (readings[k].empty() || (readings[k][0] != 'y' && readings[k][0] != 'b')) continue;
            const char32_t character = firstScalar(chars[first + k]);
            std::optional<Syllable> kept;
            if (character == U'一') {
                // The phrase table writes the tone change into its words (一致 yízhì, 一般 yìbān), so
                // a yī it keeps before another syllable is said so (一一对应, 一次函数, 单一市场); its
                // words of two match across words too often (上一和弦) to be trusted so.
                const bool keptByPhrase = count > 2 && k + 1 < count && std::string_view(readings[k]) == std::string_view("yī") &&
                                          MandarinPinyinNormalizer::normalize(readings[k + 1]).tone != 5;
                // Not in a word that holds more than a number (一点一滴).
                const bool numberWord = std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(first),
                                                    chars.begin() + static_cast<std::ptrdiff_t>(first + count), [](const std::string& c) {
                                                        return c == "点" || std::u32string_view(U"零〇一二两三四五六七八九十百千万亿午")
                                                                                    .find(firstScalar(c)) != std::u32string_view::npos;
                                                    });
                if (keptByPhrase || saysOneInFull(chars, first + k, inWord + k > 0, wordEnds && k + 1 == count) ||
                    (numberWord && oneIsADigit(chars, first + k)))
                    kept = Syllable{"yi", 1};
            } else if ((std::string_view(readings[k]) == std::string_view("bù") && character != U'不') ||
                       std::string_view(readings[k]) == std::string_view("yī")) {
                kept = MandarinPinyinNormalizer::normalize(readings[k]);
            }
            if (!kept) continue;
            kept->keepsTone = true;
            if (k > from) {
                segments.emplace_back(Pinyin{std::vector<std::string>(readings.begin() + static_cast<std::ptrdiff_t>(from),
                                                                      readings.begin() + static_cast<std::ptrdiff_t>(k)),
                                             static_cast<std::int64_t>(k - from)});
            }
            segments.emplace_back(Syllables{{*kept}});
            from = k + 1;
        }
        if (from == 0) {
            segments.emplace_back(Pinyin{std::move(readings), static_cast<std::int64_t>(count)});
        } else if (from < readings.size()) {
            segments.emplace_back(Pinyin{std::vector<std::string>(readings.begin() + static_cast<std::ptrdiff_t>(from), readings.end()),
                                         static_cast<std::int64_t>(readings.size() - from)});
        }
    };
    const auto phraseReadings = [&](const std::string& text) -> const std::vector<std::string>* {
        auto found = dict_.phrases().find(nfcText(text));
        return found == dict_.phrases().end() ? nullptr : &found->second;
    };
    // Whether the segmenter takes `character` into the word the run ends in (统一, but 系统 一般).
    const auto joinsWordBefore = [&](const std::string& character) {
        if (!jiebaHmm_) return false;
        const std::vector<std::string> words = jiebaHmm_->segment(run + character);
        return !words.empty() && words.back().size() > character.size();
    };
    // The longest phrase that starts at `at`: its length, 0 when none does, and its readings.
    const auto longestPhraseAt = [&](std::size_t at) -> std::pair<std::size_t, const std::vector<std::string>*> {
        if (at >= n || n - at < 2) return {0, nullptr};
        for (std::size_t length = std::min(n - at, maxLength); length >= 2; --length) {
            std::string text;
            for (std::size_t k = at; k < at + length; ++k) text += chars[k];
            if (const auto* readings = phraseReadings(text)) return {length, readings};
        }
        return {0, nullptr};
    };
    const auto flushRun = [&] {
        if (run.empty()) return;
        flushLiteral();
        std::vector<std::string> words;
        if (jiebaHmm_) {
            words = jiebaHmm_->segment(run);
        } else {
            for (std::string_view character : platform::unicode::graphemes(run)) words.emplace_back(character);
        }
        std::size_t offset = 0;
        for (const auto& word : words) {
            const auto characters = platform::unicode::graphemes(word);
            const auto* readings = characters.size() > 1 ? phraseReadings(word) : nullptr;
            if (readings != nullptr) {
                emitPinyin(withErhuaSuffixes(inContext(*readings, runStart + offset), characters), runStart + offset, 0,
                           characters.size(), true);
            } else {
                for (std::size_t j = 0; j < characters.size(); ++j) {
                    // 儿 read on its own after a syllable is the suffix when it ends its word, unless
                    // it means a child or a person there.
                    const std::size_t at = runStart + offset + j;
                    if (firstScalar(characters[j]) == erhuaCharacter && j + 1 == characters.size() &&
                        endsInSyllables(segments) && !(at > 0 && makesErASyllable(chars[at - 1]))) {
                        segments.emplace_back(Pinyin{{MandarinErhua::suffix}, 1});
                        continue;
                    }
                    auto found = dict_.singles().find(static_cast<std::uint32_t>(firstScalar(characters[j])));
                    if (found == dict_.singles().end() || found->second.empty()) {
                        segments.emplace_back(Literal{std::string(characters[j])});
                        continue;
                    }
                    // A reading the neighbours decide stands: the classifier is asked only about the rest.
                    auto decided = MandarinContextReadings::reading(chars, at);
                    if (found->second.size() >= 2 && !decided)
                        result.targets.push_back({static_cast<std::int64_t>(segments.size()),
                                                  static_cast<std::int64_t>(runStart + offset + j)});
                    emitPinyin({decided ? std::move(*decided) : found->second.front()}, at, j, 1,
                               characters.size() > 1 && j + 1 == characters.size());
                }
            }
            offset += characters.size();
        }
        run.clear();
    };

    for (std::size_t i = 0; i < n;) {
        throwIfStopRequested(stop);
        const std::string& c = chars[i];
        if (firstScalar(c) < 0x80 || isAllowedPunctuation(c)) {
            flushRun();
            if (isAllowedPunctuation(c)) {
                flushLiteral();
                segments.emplace_back(Punctuation{c});
            } else {
                if (literal.empty()) literalStart = i;
                literal += c;
            }
            ++i;
            continue;
        }
        if (auto match = customLexicon_.longestMatch(chars, i)) {
            flushRun();
            flushLiteral();
            emitLexiconHit(match->tokens, segments);
            i += static_cast<std::size_t>(match->length);
            continue;
        }
        bool yao = false;
        if (const std::size_t length = digitStringLength(chars, i, yao); length > 0) {
            // Written as it is said, outside the tone changes of the words around it.
            flushRun();
            flushLiteral();
            segments.emplace_back(Literal{digitString(chars, i, length, yao)});
            i += length;
            continue;
        }
        const auto [length, readings] = longestPhraseAt(i);
        // A word ending in 一 that the phrase table lacks (统一, 万一, 同一) would lose its 一 to a
        // phrase starting there that takes the next word's first character (统一行动 as 统 一行 动,
        // 万一发生, 同一时间): the 一 ends that word, said in full.
        if (length > 0 && !run.empty() && endsWordWithOne(chars, i) && joinsWordBefore(c)) {
            flushRun();
            Syllable one{"yi", 1};
            one.keepsTone = true;
            segments.emplace_back(Syllables{{one}});
            ++i;
            continue;
        }
        if (length > 0) {
            flushRun();
            flushLiteral();
            const std::vector<std::string_view> phrase(chars.begin() + static_cast<std::ptrdiff_t>(i),
                                                       chars.begin() + static_cast<std::ptrdiff_t>(i + length));
            emitPinyin(withErhuaSuffixes(inContext(*readings, i), phrase), i, 0, length, true);
            i += length;
            continue;
        }
        if (run.empty()) runStart = i;
        run += c;
        ++i;
    }
    flushRun();
    flushLiteral();
    return result;
}

std::string MandarinG2P::phonemize(std::string_view text, const std::stop_token& stop, const LatinWords& latinWords) const {
    std::string output;
    bool blank = true;
    // A piece at a time, so that a paragraph without 。 is stopped between its pieces.
    std::string storage;
    const std::string_view read = phoneme_text::withoutMarkup(text, storage);
    // Looked for once over the whole text: most lines hold no such sign, and their pieces are not searched again.
    const bool signs = read.find('#') != std::string_view::npos || read.find("\xE2\x99") != std::string_view::npos;
    std::string signsSaid;
    for (const std::string_view piece : ideographicPieces(read)) {
        throwIfStopRequested(stop);
        const std::string normalized =
            normalizeText(MandarinNumberNormalizer::normalize(signs ? sayingMusicalAndNumberSigns(piece, signsSaid) : piece));
        if (normalized.empty()) continue;
        blank = false;
        output += phonemizePiece(normalized, stop, latinWords);
    }
    if (blank) throw KokoroAneError::inputProcessingFailed("(empty input)");
    if (output.empty())
        throw KokoroAneError::inputProcessingFailed("Mandarin G2P produced no phonemes for input '" + std::string(text) +
                                                    "'");
    return output;
}

std::string MandarinG2P::phonemizePiece(const std::string& normalized, const std::stop_token& stop,
                                        const LatinWords& latinWords) const {
    std::vector<std::string> chars;
    for (std::string_view character : platform::unicode::graphemes(normalized)) chars.emplace_back(character);
    sayingUnitsAfterNumbers(chars);
    auto [segments, targets] = segment(chars, stop, latinWords);

    if (g2pw_ && !targets.empty()) {
        throwIfStopRequested(stop);
        std::vector<std::int64_t> positions;
        positions.reserve(targets.size());
        for (const auto& target : targets) positions.push_back(target.charPos);
        try {
            const auto answers = g2pw_->disambiguate(chars, positions);
            for (const auto& target : targets) {
                auto found = answers.find(target.charPos);
                if (found == answers.end()) continue;
                segments[static_cast<std::size_t>(target.segmentIdx)] =
                    BopomofoOverride{MandarinPolyphoneCatalog::toneDigitForm(found->second)};
            }
        } catch (const std::exception& error) {
            mandarinG2PLogger().warning(std::string("g2pW disambiguation failed (") + error.what() +
                             ") \u2014 falling back to dict pick");
        }
    }

    std::string output;
    std::vector<Syllable> pending;
    const auto flush = [&] {
        if (pending.empty()) return;
        MandarinErhua::merge(pending);
        MandarinToneSandhi::apply(pending);
        for (const auto& syllable : pending) {
            if (auto written = MandarinBopomofoMap::encode(syllable.base, syllable.tone, syllable.erhua)) {
                output += *written;
            } else {
                mandarinG2PLogger().warning("Mandarin G2P dropped untranslatable syllable '" + syllable.base +
                                 std::to_string(syllable.tone) + "'");
            }
        }
        pending.clear();
    };
    for (const auto& segment : segments) {
        throwIfStopRequested(stop);
        if (const auto* pinyin = std::get_if<Pinyin>(&segment)) {
            for (const auto& reading : pinyin->readings) pending.push_back(MandarinPinyinNormalizer::normalize(reading));
        } else if (const auto* syllables = std::get_if<Syllables>(&segment)) {
            pending.insert(pending.end(), syllables->syllables.begin(), syllables->syllables.end());
        } else {
            flush();
            std::visit(
                [&](const auto& piece) {
                    if constexpr (requires { piece.text; }) output += piece.text;
                },
                segment);
        }
    }
    flush();
    return output;
}

}  // namespace kestrune::tts
