#include "verbalith/itn/zh/cardinal.hpp"
#include "verbalith/itn/shared/fixed_words.hpp"
#include "verbalith/itn/shared/written_without_groups.hpp"

#include <algorithm>
#include <iterator>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn::zh::cardinal {

namespace {

struct Place {
    char32_t ordinary;
    char32_t financial;
    std::int64_t value;
};
constexpr Place places[] = {{U'千', U'仟', 1000}, {U'百', U'佰', 100}, {U'十', U'拾', 10}};

constexpr std::int64_t wan = 10'000;
constexpr std::int64_t yi = 100'000'000;

bool isLargeUnit(char32_t c) {
    return is_wan_unit(c) || is_yi_unit(c);
}

// Empty counts `empty`; otherwise the group's value.
std::optional<std::int64_t> groupOr(std::u32string_view chars, std::int64_t empty) {
    if (chars.empty()) return empty;
    return parse_sub_wan(chars.data(), chars.size());
}

std::u32string_view skipOneZero(std::u32string_view chars) {
    if (!chars.empty() && chars.front() == U'零') chars.remove_prefix(1);
    return chars;
}

// Nothing after the unit, or a single 零: the unit is kept as written.
bool endsTheText(std::u32string_view chars, std::size_t unit) {
    return unit + 1 == chars.size() || (unit + 2 == chars.size() && chars[unit + 1] == U'零');
}

bool allNumerals(std::u32string_view chars) {
    return !chars.empty() && std::all_of(chars.begin(), chars.end(), is_zh_numeral_char);
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    std::size_t position = 0;
    while (position < text.size()) out.push_back(platform::unicode::decodeNext(text, position));
    return out;
}

std::string encode(char32_t c) {
    std::string out;
    platform::unicode::appendUtf8(out, c);
    return out;
}

// Plain digits up to 999, grouped from 1000 on, before a kept unit.
std::string keptUnit(std::int64_t value, char32_t unit) {
    return (value <= 999 ? std::to_string(value) : format_with_commas(value)) + encode(unit);
}

std::optional<std::string> formatCardinal(std::u32string_view chars) {
    if (!allNumerals(chars) || std::all_of(chars.begin(), chars.end(), isLargeUnit)) return std::nullopt;
    const std::size_t yiAt = std::find_if(chars.begin(), chars.end(), is_yi_unit) - chars.begin();
    const std::size_t wanAt = std::find_if(chars.begin(), chars.end(), is_wan_unit) - chars.begin();
    if (yiAt == chars.size() && wanAt == chars.size()) {
        const std::optional<std::int64_t> value = groupOr(chars, 0);
        if (!value) return std::nullopt;
        return format_with_commas(*value);
    }
    if (yiAt == chars.size()) {
        const std::optional<std::int64_t> head = groupOr(chars.substr(0, wanAt), 1);
        if (!head) return std::nullopt;
        if (endsTheText(chars, wanAt)) return keptUnit(*head, chars[wanAt]);
        const std::optional<std::int64_t> rest = groupOr(skipOneZero(chars.substr(wanAt + 1)), 0);
        if (!rest) return std::nullopt;
        return format_with_commas(*head * wan + *rest);
    }
    // One group before the yi unit: a wan unit there is not written.
    const std::optional<std::int64_t> head = groupOr(chars.substr(0, yiAt), 1);
    if (!head) return std::nullopt;
    if (endsTheText(chars, yiAt)) return keptUnit(*head, chars[yiAt]);
    const std::u32string_view rest = skipOneZero(chars.substr(yiAt + 1));
    std::int64_t total = *head * yi;
    const std::size_t restWan = std::find_if(rest.begin(), rest.end(), is_wan_unit) - rest.begin();
    if (restWan == rest.size()) {
        const std::optional<std::int64_t> tail = groupOr(rest, 0);
        if (!tail) return std::nullopt;
        return format_with_commas(total + *tail);
    }
    const std::optional<std::int64_t> wans = groupOr(rest.substr(0, restWan), 1);
    if (!wans) return std::nullopt;
    total += *wans * wan;
    if (!endsTheText(rest, restWan)) {
        const std::optional<std::int64_t> tail = groupOr(skipOneZero(rest.substr(restWan + 1)), 0);
        if (!tail) return std::nullopt;
        total += *tail;
    }
    return format_with_commas(total);
}

std::optional<std::string> formatOrdinal(std::u32string_view chars) {
    if (!allNumerals(chars)) return std::nullopt;
    for (bool (*isUnit)(char32_t) : {&is_yi_unit, &is_wan_unit}) {
        const std::size_t at = std::find_if(chars.begin(), chars.end(), isUnit) - chars.begin();
        if (at == chars.size()) continue;
        const std::optional<std::int64_t> head = groupOr(chars.substr(0, at), 1);
        if (!head) return std::nullopt;
        if (endsTheText(chars, at)) return std::to_string(*head) + encode(chars[at]);
        const std::optional<std::int64_t> value = zh_to_number(chars);
        if (!value) return std::nullopt;
        return std::to_string(*value);
    }
    const std::optional<std::int64_t> value = groupOr(chars, 0);
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

}  // namespace

bool is_wan_unit(char32_t c) {
    return c == U'万' || c == U'萬';
}

bool is_yi_unit(char32_t c) {
    return c == U'亿' || c == U'億';
}

std::optional<int> zh_digit_value(char32_t c) {
    // Asked of nearly every character of a text: a switch, not a search of the table.
    switch (c) {
    case U'〇': case U'零': return 0;
    case U'一': case U'壹': return 1;
    case U'二': case U'两': case U'兩': case U'贰': case U'貳': return 2;
    case U'三': case U'叁': case U'參': return 3;
    case U'四': case U'肆': return 4;
    case U'五': case U'伍': return 5;
    case U'六': case U'陆': case U'陸': return 6;
    case U'七': case U'柒': return 7;
    case U'八': case U'捌': return 8;
    case U'九': case U'玖': return 9;
    default: return std::nullopt;
    }
}

bool is_zh_numeral_char(char32_t c) {
    // Asked of nearly every character by every pass: one switch over the digits of
    // zh_digit_value, the places and the large units, not a search of each in turn.
    switch (c) {
    case U'〇': case U'零': case U'一': case U'壹': case U'二': case U'两': case U'兩': case U'贰': case U'貳':
    case U'三': case U'叁': case U'參': case U'四': case U'肆': case U'五': case U'伍': case U'六': case U'陆':
    case U'陸': case U'七': case U'柒': case U'八': case U'捌': case U'九': case U'玖':
    case U'十': case U'拾': case U'百': case U'佰': case U'千': case U'仟':
    case U'万': case U'萬': case U'亿': case U'億': return true;
    default: return false;
    }
}

std::optional<std::int64_t> parse_sub_wan(const char32_t* chars, std::size_t count) {
    if (count == 0) return std::nullopt;
    if (count == 1 && chars[0] == U'零') return 0;
    std::size_t position = count > 1 && chars[0] == U'零' ? 1 : 0;
    std::int64_t value = 0;
    for (const Place& place : places) {
        std::size_t at = position;
        while (at < count && chars[at] != place.ordinary && chars[at] != place.financial) ++at;
        if (at == count) continue;
        if (at == position) {
            value += place.value;
        } else if (at == position + 1) {
            const std::optional<int> digit = zh_digit_value(chars[position]);
            if (!digit) return std::nullopt;
            value += *digit * place.value;
        } else {
            return std::nullopt;
        }
        position = at + 1;
        if (place.value != 10 && position < count && chars[position] == U'零') ++position;
    }
    if (position == count) return value;
    if (position + 1 != count) return std::nullopt;
    const std::optional<int> digit = zh_digit_value(chars[position]);
    if (!digit) return std::nullopt;
    return value + *digit;
}

std::optional<std::int64_t> zh_to_number(std::u32string_view chars) {
    if (!allNumerals(chars) || std::all_of(chars.begin(), chars.end(), isLargeUnit)) return std::nullopt;
    std::int64_t total = 0;
    std::u32string_view rest = chars;
    if (const std::size_t yiAt = std::find_if(rest.begin(), rest.end(), is_yi_unit) - rest.begin(); yiAt < rest.size()) {
        const std::u32string_view head = rest.substr(0, yiAt);
        std::optional<std::int64_t> headValue;
        const std::size_t wanAt = std::find_if(head.begin(), head.end(), is_wan_unit) - head.begin();
        if (head.empty()) {
            headValue = 1;
        } else if (wanAt == head.size()) {
            headValue = groupOr(head, 1);
        } else {
            const std::optional<std::int64_t> before = groupOr(head.substr(0, wanAt), 1);
            const std::optional<std::int64_t> after = groupOr(skipOneZero(head.substr(wanAt + 1)), 0);
            if (before && after) headValue = *before * wan + *after;
        }
        if (!headValue) return std::nullopt;
        total = *headValue * yi;
        rest = skipOneZero(rest.substr(yiAt + 1));
    }
    if (const std::size_t wanAt = std::find_if(rest.begin(), rest.end(), is_wan_unit) - rest.begin(); wanAt < rest.size()) {
        const std::optional<std::int64_t> before = groupOr(rest.substr(0, wanAt), 1);
        if (!before) return std::nullopt;
        total += *before * wan;
        rest = skipOneZero(rest.substr(wanAt + 1));
    }
    if (!rest.empty()) {
        const std::optional<std::int64_t> group = parse_sub_wan(rest.data(), rest.size());
        if (!group) return std::nullopt;
        total += *group;
    }
    return total;
}

std::optional<std::int64_t> zh_to_number(std::string_view text) {
    return zh_to_number(decode(text));
}

std::string format_with_commas(std::int64_t value) {
    if (value == 0) return "0";
    std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return value < 0 ? "-" + out : out;
}

std::optional<std::string> format_zh_cardinal(std::string_view text) {
    return formatCardinal(decode(text));
}

std::optional<std::string> format_zh_ordinal(std::string_view text) {
    return formatOrdinal(decode(text));
}

std::optional<std::string> format_zh_money(std::string_view text) {
    const std::optional<std::int64_t> value = zh_to_number(text);
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

namespace {

// Whether `rest` starts with one of `words`.
template <std::size_t N>
bool startsWithAny(std::string_view rest, const std::string_view (&words)[N]) {
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return rest.starts_with(word); });
}

// 进一步 further; 任一 any one, 另一 another: looked up at the numeral, the only place
// the pass looks, rather than at every 进 任 另 of the text.
bool afterAdvance(char32_t previous) {
    return previous == U'进' || previous == U'進';
}

bool afterAnyOrAnother(char32_t previous) {
    return previous == U'任' || previous == U'另';
}

// 上一 the previous, 下一 the next (上一次, 下一行, 下一步), and after a word that points
// at one (这一点 this point, 那一天, 每一行 every line, 某一 a certain, 哪一), unless a
// number goes on (向下一百米, down a hundred metres; 每一百米).
// "一开始" is at first, but 从一开始 counts from one, and so does "从 一开始" as the
// grammar route says "从 1开始".
bool notAfterFrom(char32_t previous) {
    return previous != U'从' && previous != U'從' && previous != U' ';
}

// 数 that says "some" is no last character of a noun of 数 (参数, 倒数, 次数, 行数).
bool beforeSomeHundreds(char32_t previous) {
    return std::u32string_view(U"参參函次个個总總倒整行位字页頁人基奇偶分指系乘除底常复複多少无無半级級小负負正实實虚虛对對素质質约約倍岁歲度帧幀核计計算点點条條项項码碼变變")
               .find(previous) == std::u32string_view::npos;
}

bool afterTitle(char32_t previous) {
    return previous == U'》' || previous == U'」' || previous == U'”';
}

// 不一 (uneven), looked up at the numeral rather than at every 不 of the text.
bool afterNot(char32_t previous) {
    return previous == U'不';
}

// 前一 the previous, 后一 the next and 最后一 the last (前一页, 后一小节), but not the
// time between (提前一天 a day early, 之后一年 a year later).
bool notAfterAheadOf(char32_t previous) {
    return std::u32string_view(U"提之以向往朝").find(previous) == std::u32string_view::npos;
}

bool notAfterLater(char32_t previous) {
    return std::u32string_view(U"之然以随隨此过過").find(previous) == std::u32string_view::npos;
}

bool notAfterOrdinalMark(char32_t previous) {
    return previous != U'第';
}

// The 一 that ends single, unified, same and only (单一, 统一, 同一, 唯一): the money, date
// and time passes would read it with what follows (单一欧元, 同一日期, 统一元数据). Only
// before what those passes read is it cut from the text, which most often reads on.
bool endsWordOfOne(char32_t previous) {
    return std::u32string_view(U"单單统統同唯惟").find(previous) != std::u32string_view::npos;
}

bool beforeMoneyDateOrTime(std::string_view rest) {
    if (rest.empty()) return false;
    std::size_t end = 0;
    return std::u32string_view(U"元欧歐美英日港块塊年月号號点點时時分秒").find(platform::unicode::decodeNext(rest, end)) !=
           std::u32string_view::npos;
}

bool afterUpOrDown(char32_t previous) {
    return std::u32string_view(U"上下这這那每某哪").find(previous) != std::u32string_view::npos;
}

// 千万 before a word that forbids or urges: "by all means" (千万不要, 千万别).
bool beforeNegation(std::string_view rest) {
    static constexpr std::string_view words[] = {"不", "别", "別", "要", "莫"};
    return startsWithAny(rest, words);
}

// 乍一看 (at first glance), 最小二乘 (least squares), 上百 (upwards of a hundred): looked up
// at the numeral rather than at every 乍, 小 and 上 of the text.
bool afterSuddenly(char32_t previous) {
    return previous == U'乍';
}

bool afterSmall(char32_t previous) {
    return previous == U'小';
}

bool afterUp(char32_t previous) {
    return previous == U'上';
}

// The simplified and the traditional form of a word that follows: one exception each.
bool startsWithEither(std::string_view rest, std::string_view simplified, std::string_view traditional) {
    return rest.starts_with(simplified) || rest.starts_with(traditional);
}

bool notBeforePrice(std::string_view rest) {
    return !startsWithEither(rest, "价", "價");
}

bool notBeforeMoney(std::string_view rest) {
    return !startsWithEither(rest, "钱", "錢");
}

bool notBeforeGrade(std::string_view rest) {
    return !startsWithEither(rest, "级", "級");
}

// "一段时间" a while, also with a word of length between (一段短时间, 一段最短时间); but
// 一段音频, one stretch of audio.
bool beforeSpanOfTime(std::string_view rest) {
    static constexpr std::u32string_view lengths = U"短长長较較最很相当當漫的";
    for (int modifiers = 0; modifiers <= 3; ++modifiers) {
        for (const std::string_view time : {"时间", "時間", "日子", "时期", "時期"})
            if (rest.starts_with(time)) return true;
        std::size_t next = 0;
        if (rest.empty() || lengths.find(platform::unicode::decodeNext(rest, next)) == std::u32string_view::npos) return false;
        rest.remove_prefix(next);
    }
    return false;
}

// A musical interval is named by its quality and its number: 纯五度 a perfect fifth, 大三度
// a major third.
bool afterIntervalQuality(char32_t previous) {
    return std::u32string_view(U"纯純大小增减減").find(previous) != std::u32string_view::npos;
}

// "零填充" is zero padding, but 用零填充 fills with a zero, and so does 数字零填充 (the
// digit zero).
bool notAfterWith(char32_t previous) {
    return previous != U'用' && previous != U'以' && previous != U'字';
}

// The levels of headings and of a table of contents: 二级标题 is the second heading.
bool beforeHeading(std::string_view rest) {
    return startsWithEither(rest, "标题", "標題") || startsWithEither(rest, "目录", "目錄");
}

// "一道" is together before what is done together (一道使用, 一道去); one of a dish or a
// streak elsewhere (一道菜, 一道光).
bool beforeDoneTogether(std::string_view rest) {
    for (const std::string_view done : {"使用", "去", "来", "來", "走", "前往", "出发", "出發", "工作", "参加", "參加", "运行", "運行"})
        if (rest.starts_with(done)) return true;
    return false;
}

bool beforeNoNumeral(std::string_view rest) {
    if (rest.empty()) return true;
    std::size_t end = 0;
    return !is_zh_numeral_char(platform::unicode::decodeNext(rest, end));
}

// Day names and words that hold a numeral without naming a number.
const FixedWords& fixedWords() {
    static const FixedWords table = {
        {"星期一"}, {"星期二"}, {"星期三"}, {"星期四"}, {"星期五"}, {"星期六"},
        {"礼拜一"}, {"礼拜二"}, {"礼拜三"}, {"礼拜四"}, {"礼拜五"}, {"礼拜六"},
        {"周一"},   {"周二"},   {"周三"},   {"周四"},   {"周五"},   {"周六"},
        {"一模一样"}, {"一心一意"}, {"一五一十"}, {"乱七八糟"}, {"七上八下"}, {"三心二意"},
        {"一点儿"}, {"一点点"}, {"一会儿"}, {"一块儿"}, {"一辈子"}, {"一部分"}, {"一部份"}, {"一方面"}, {"一口气"},
        // One-to-one, integrated, "such as" after what it sums up (处理器一类的; 第一类 is the first class).
        {"一对一"}, {"一對一"}, {"一体化"}, {"一體化"}, {"一类的", {}, nullptr, &notAfterOrdinalMark},
        {"一類的", {}, nullptr, &notAfterOrdinalMark},
        {"一些"},   {"一样"},   {"一起"},   {"一直"},   {"一定"},   {"一般"},   {"一切"},   {"一下"},
        {"一会"},   {"一边"},   {"一旦"},   {"一致"},   {"一向"},   {"一再"},   {"一同"},   {"一律"},
        {"一味"},   {"一路"},   {"一半"},   {"一共"},   {"一生"},   {"一旁"},   {"一阵"},   {"万一"},
        {"统一"},   {"唯一"},   {"单一"},   {"同一"},   {"十分", "钟"}, {"零下"},
        // Idioms and set phrases: their numerals count nothing.
        {"十人十色"}, {"一举两得"}, {"一舉兩得"}, {"成百上千"}, {"成千上万"}, {"成千上萬"}, {"千方百计"},
        {"千军万马"}, {"万无一失"}, {"萬無一失"}, {"独一无二"}, {"獨一無二"}, {"一清二楚"}, {"接二连三"},
        {"三言两语"}, {"四面八方"}, {"五颜六色"}, {"七嘴八舌"}, {"九牛一毛"}, {"十全十美"}, {"百发百中"},
        {"一石二鸟"}, {"一箭双雕"}, {"一刀两断"}, {"三番五次"}, {"千篇一律"}, {"万众一心"}, {"一目了然"},
        {"一帆风顺"}, {"一路平安"}, {"说一不二"}, {"数一数二"}, {"不三不四"}, {"五花八门"}, {"一日千里"},
        {"一见钟情"}, {"一言为定"}, {"一无所有"}, {"一针见血"}, {"一丝不苟"}, {"三心两意"}, {"千里迢迢"},
        {"三长两短"}, {"一干二净"}, {"一穷二白"}, {"四分五裂"}, {"八仙过海"}, {"九死一生"}, {"十拿九稳"},
        {"百里挑一"}, {"千钧一发"}, {"一知半解"}, {"一寸光阴"}, {"三顾茅庐"}, {"三十六计"}, {"六神无主"},
        {"五体投地"}, {"四平八稳"}, {"七手八脚"}, {"一鸣惊人"}, {"一窍不通"}, {"一败涂地"}, {"一落千丈"},
        {"一诺千金"}, {"一刻值千金"}, {"一刻千金"}, {"两全其美"}, {"一分为二"}, {"一气呵成"}, {"万紫千红"},
        {"千山万水"}, {"千变万化"}, {"千丝万缕"}, {"十万火急"}, {"百闻不如一见"}, {"一年之计"}, {"一举一动"},
        {"二话不说"}, {"三思而行"}, {"一毛不拔"}, {"一波三折"}, {"一见如故"}, {"一马当先"}, {"一览无余"},
        {"九霄云外"}, {"七情六欲"}, {"五湖四海"}, {"八面玲珑"}, {"一劳永逸"}, {"一成不变"}, {"一去不复返"},
        {"一本万利"}, {"三天打鱼"}, {"两天晒网"}, {"一表人才"}, {"一本正经"}, {"一寸光阴一寸金"}, {"两者"},
        {"模棱两可"}, {"四舍五入"}, {"一夜之间"}, {"一夜之間"}, {"从零开始"}, {"從零開始"}, {"一开始", {}, nullptr, &notAfterFrom},
        {"一開始", {}, nullptr, &notAfterFrom},
        // "从一开始就" is from the very start: no counting starts at one before 就.
        {"一开始就"}, {"一開始就"},
        {"逐一"},     {"惟一"},     {"值得一提"}, {"一贯"},     {"一貫"},     {"一流"},     {"一概"},   {"一如既往"},
        // Both, the lily, "by all means" before a word that forbids or urges.
        {"二者"},     {"百合"},     {"千万", {}, &beforeNegation},
        // Words: one of (原因之一), withered, verse forms of five and seven characters, a
        // thousand li (far), a bout of, a thought.
        // 数 before a place says some tens or hundreds, no number (数百位, 数以百万).
        {"数十", {}, nullptr, &beforeSomeHundreds}, {"数百", {}, nullptr, &beforeSomeHundreds}, {"数千", {}, nullptr, &beforeSomeHundreds},
        {"数万", {}, nullptr, &beforeSomeHundreds}, {"数十万", {}, nullptr, &beforeSomeHundreds}, {"数百万", {}, nullptr, &beforeSomeHundreds},
        {"数千万", {}, nullptr, &beforeSomeHundreds}, {"数亿", {}, nullptr, &beforeSomeHundreds}, {"数十亿", {}, nullptr, &beforeSomeHundreds},
        {"数以百万", {}, nullptr, &beforeSomeHundreds}, {"数以千万", {}, nullptr, &beforeSomeHundreds}, {"数以万计", {}, nullptr, &beforeSomeHundreds},
        {"数以千计", {}, nullptr, &beforeSomeHundreds}, {"数以百计", {}, nullptr, &beforeSomeHundreds}, {"數十", {}, nullptr, &beforeSomeHundreds},
        {"數百", {}, nullptr, &beforeSomeHundreds}, {"數千", {}, nullptr, &beforeSomeHundreds}, {"數萬", {}, nullptr, &beforeSomeHundreds},
        {"數十萬", {}, nullptr, &beforeSomeHundreds}, {"數百萬", {}, nullptr, &beforeSomeHundreds}, {"數億", {}, nullptr, &beforeSomeHundreds},
        {"之一"},     {"零落"},     {"七律"},     {"五律"},     {"七绝"},     {"五绝"},     {"七言"},
        {"五言"},     {"千里"},     {"一番"},     {"一念"},     {"十万八千里"},
        // Words whose numeral is part of the word: "a" (一个, unless a decimal follows), binary,
        // parameter (參 is also a financial three), encyclopedia.
        {"一个", "点"}, {"一個", "點"}, {"一种"},   {"一種"},   {"二进制"}, {"二進制"}, {"參數"}, {"參考"},
        {"參加"},   {"參與"},   {"參見"},   {"百科"},   {"百货"},   {"百姓"},   {"万物"},   {"萬物"},
        // Number bases and the thousands place, unit prefixes said alone (gigabit,
        // kilogram), the QR code, binomial, and words whose numeral is part of the word:
        // further, one-off, crossroads (but 十字节, ten bytes),
        // Bermuda, triangle, sandwich, hardware, gossip, parts, retail, percentage, the percent
        // sign, a series, any one, another, everywhere (but 四处理器, four processors),
        // bisection, together with.
        {"十六进制"}, {"十六進制"}, {"十进制"}, {"十進制"}, {"八进制"}, {"八進制"}, {"十进位"}, {"十進位"},
        {"八进位"},   {"八進位"},   {"千位"},   {"二维码"}, {"二維碼"}, {"二项式"}, {"二項式"}, {"千兆"},
        {"千克"},     {"千米"},     {"千瓦"},   {"千字节"}, {"千赫"},   {"一次性"}, {"十字", "节"},
        {"百慕大"},   {"百慕达"},   {"百慕達"},   {"三角形"},   {"三明治"}, {"五金"},   {"八卦"},   {"零件"},   {"零售"},
        {"零钱"},     {"零食"},     {"零散"},   {"零星"},   {"百分比"}, {"一系列"}, {"四处", "理"},
        {"四處", "理"}, {"二分法"}, {"二分查找"}, {"二分搜索"}, {"百分号"}, {"一并"},
        // Dimensions, polygons, trilinear, both ends, double and triple (二重积分), the
        // quartile and percentile, and the values of notes and rests (四分音符 a crotchet).
        {"一维"}, {"一維"}, {"二维"}, {"二維"}, {"三维"}, {"三維"}, {"四维"}, {"四維"}, {"三边形"}, {"三邊形"},
        {"四边形"}, {"四邊形"}, {"五边形"}, {"五邊形"}, {"六边形"}, {"六邊形"}, {"八边形"}, {"八邊形"},
        {"三线性"}, {"三線性"}, {"两端"}, {"兩端"}, {"二重"}, {"三重"}, {"四分位"}, {"百分位"}, {"百分度"},
        {"二分音符"}, {"四分音"}, {"八分音符"}, {"十六分音符"}, {"三十二分音符"}, {"四分休止符"}, {"八分休止符"},
        // Normalization, one click, both sides, the nine-square grid, uneven (大小不一).
        {"归一化"}, {"歸一化"}, {"一键"}, {"一鍵"}, {"两侧"}, {"兩側"}, {"九宫"}, {"九宮"}, {"一", {}, nullptr, &afterNot},
        // "百分之" before no number: the share is named after it ("前百分之 N").
        {"百分之", {}, &beforeNoNumeral},
        {"一步", {}, nullptr, &afterAdvance}, {"一", {}, nullptr, &afterAnyOrAnother},
        {"一", {}, &beforeNoNumeral, &afterUpOrDown}, {"前一", {}, &beforeNoNumeral, &notAfterAheadOf},
        {"后一", {}, &beforeNoNumeral, &notAfterLater}, {"後一", {}, &beforeNoNumeral, &notAfterLater},
        // A large or a small stretch, heap or part of something: "a", no count.
        {"一大片"}, {"一大堆"}, {"一大批"}, {"一大群"}, {"一大串"}, {"一大半"}, {"一大早"}, {"一小部分"},
        // The equinoxes and solstices.
        {"二分点"}, {"二分點"}, {"二至点"}, {"二至點"},
        // Tunings named by their prime (十一调的四分音 an undecimal quarter tone), the slashed
        // zero of a font, a clan or a people (巨人一族; but 第一族, the first group).
        {"十一调"}, {"十一調"}, {"十三调"}, {"十三調"}, {"十七调"}, {"十七調"}, {"十九调"}, {"十九調"},
        {"斜杠零"}, {"斜槓零"}, {"斜线零"}, {"斜線零"}, {"一族", {}, nullptr, &notAfterOrdinalMark},
        // Zero-width, zero-length, reset to zero, all zeros; a list (一览表).
        {"零宽"}, {"零寬"}, {"零长"}, {"零長"}, {"清零"}, {"归零"}, {"歸零"}, {"全零"}, {"一览"}, {"一覽"},
        // A verb said twice around 一, "give it a try": no one of anything.
        {"试一试"}, {"試一試"}, {"看一看"}, {"想一想"}, {"等一等"}, {"听一听"}, {"聽一聽"}, {"说一说"}, {"說一說"},
        {"问一问"}, {"找一找"}, {"查一查"}, {"比一比"}, {"动一动"}, {"走一走"}, {"谈一谈"}, {"读一读"}, {"算一算"},
        // As soon as (一有空就, but 一有价证券, one security), at first glance.
        {"一有", {}, &notBeforePrice}, {"一看", {}, nullptr, &afterSuddenly},
        // Terms of mathematics, electronics and music: least squares, binarization,
        // tri-state, trigonometric (but 三角钱, three jiao), the octave, zero-copy, star
        // shapes and polygons, percentage.
        {"二乘", {}, nullptr, &afterSmall}, {"二值"}, {"三态"}, {"三態"}, {"三角", {}, &notBeforeMoney}, {"八度音"},
        {"零复制"}, {"零複製"}, {"零拷贝"}, {"零拷貝"}, {"五角形"}, {"五角星"}, {"六角形"}, {"八角形"},
        {"百分数"}, {"百分數"},
        // Things named by a numeral: a tripod, blinds, both sides; the names of firms.
        // A glance, a diode, a tee (三通阀), monotheism, a kilobit, the thousands separator.
        {"一眼"}, {"二极管"}, {"二極管"}, {"三通"}, {"一神"}, {"千比特"}, {"千分位"},
        // "A section" after the title it names (《设置》一节).
        {"一节", {}, nullptr, &afterTitle}, {"一節", {}, nullptr, &afterTitle},
        {"三脚架"}, {"三腳架"}, {"百叶窗"}, {"百葉窗"}, {"两边"}, {"兩邊"}, {"三星", {}, &notBeforeGrade}, {"百度"},
        // A trident, a fork in the road, the second in command; a city, a dish, a porridge
        // and a liquor named by a numeral; without a sound, in a puff of smoke.
        {"三叉戟"}, {"三岔"}, {"二把手"}, {"三亚"}, {"三亞"}, {"四喜丸子"}, {"八宝粥"}, {"八寶粥"},
        {"五粮液"}, {"五糧液"}, {"一声不吭"}, {"一聲不吭"}, {"一溜烟"}, {"一溜煙"},
        // Upwards of a hundred (有上百名观众; but 加上百分之五, plus five percent), of a
        // thousand, of ten million.
        {"百", "分", nullptr, &afterUp}, {"千", {}, nullptr, &afterUp}, {"千万", {}, nullptr, &afterUp},
        {"千萬", {}, nullptr, &afterUp},
        // 几 before a place says some tens or thousands, no number (几十个, 几千万年).
        {"几十"}, {"几百"}, {"几千"}, {"几万"}, {"几十万"}, {"几百万"}, {"几千万"}, {"几亿"},
        {"幾十"}, {"幾百"}, {"幾千"}, {"幾萬"}, {"幾十萬"}, {"幾百萬"}, {"幾千萬"}, {"幾億"},
        // Ages of ten million years said as a span, no count (千万年来); as soon as it
        // leaves (一离开就); together.
        {"千万年"}, {"千萬年"}, {"一离开"}, {"一離開"}, {"一道", {}, &beforeDoneTogether},
        // Two's and ones' complement.
        {"二的补码"}, {"二的補碼"}, {"一的补码"}, {"一的補碼"},
    };
    return table;
}

}  // namespace

namespace {

// "二元运算符" a binary operator, "三元组" a triple, "一元素" one element, "一元表达式" a
// unary expression, "一元化" unification: no amount of yuan.
bool beforeMathNoun(std::string_view rest) {
    static constexpr std::string_view nouns[] = {"组", "組", "运算", "運算", "函数", "函數", "操作", "关系", "關係",
                                                 "方程", "素", "条件", "條件", "表达式", "表達式", "负号", "正号", "/二元", "化",
                                                 "一次", "二次", "三次"};
    return startsWithAny(rest, nouns);
}

// The degree of a curve, a polynomial or an equation (二次曲线 a conic, 三次样条 a cubic
// spline, 二次型, 二次项): the numeral names a kind, no count of times (他来了三次). A
// project (项目) or a model (型号) after 次 is what was counted (三次项目会议).
bool beforeDegreeNoun(std::string_view rest) {
    static constexpr std::string_view nouns[] = {"曲线", "曲線", "曲面", "样条", "樣條", "贝塞尔", "貝塞爾", "多项式", "多項式",
                                                 "方程", "函数", "函數", "型", "项", "項", "插值"};
    static constexpr std::string_view counted[] = {"项目", "項目", "型号", "型號"};
    return startsWithAny(rest, nouns) && !startsWithAny(rest, counted);
}

// "一点" is a little unless a decimal or a clock time goes on ("有一点五公里", "多一点钟").
bool littleAfter(std::string_view rest) {
    if (rest.empty()) return true;
    if (rest[0] >= '0' && rest[0] <= '9') return false;
    std::size_t end = 0;
    const char32_t next = platform::unicode::decodeNext(rest, end);
    return !is_zh_numeral_char(next) && std::u32string_view(U"钟鐘半整刻").find(next) == std::u32string_view::npos;
}

// 第三方: looked up at the numeral rather than at every 第 of the text.
bool afterOrdinalPrefix(char32_t previous) {
    return previous == U'第';
}

// The words "一点" (a little) follows: 快一点 a bit faster, 有一点 somewhat.
bool qualifiedByLittle(char32_t previous) {
    return std::u32string_view(U"快慢多少大小高低早长短好近远轻重差有").find(previous) != std::u32string_view::npos;
}


// The number of a star after the name of its asterism: 一 to 九, 十 and the tens up to
// 二十九 (心宿二, 轩辕十四), after 增 for a star added to the asterism later (娄宿增六).
// Not a count (天津三年, three years in Tianjin), a decimal or a larger number.
std::size_t starNumber(std::string_view rest) {
    static constexpr std::u32string_view starDigits = U"一二三四五六七八九十";
    static constexpr std::u32string_view counted =
        U"个個颗顆名位年月日天号號次种種条條件只隻台部本张張分点點倍元块塊岁歲米度层層楼樓两兩中路区區期届屆周週等成级級段里公"
        U"克吨噸斤套份批家所座间間栋棟排行列组組对對双雙首句字篇章节節集";
    std::size_t position = rest.starts_with("增") ? std::string_view("增").size() : 0;
    std::u32string number;
    while (position < rest.size() && number.size() < 3) {
        std::size_t next = position;
        const char32_t c = platform::unicode::decodeNext(rest, next);
        if (starDigits.find(c) == std::u32string_view::npos) break;
        number.push_back(c);
        position = next;
    }
    const std::optional<std::int64_t> value = groupOr(number, 0);
    if (number.empty() || !value || *value < 1 || *value > 29) return 0;
    if (position < rest.size()) {
        if (rest[position] >= '0' && rest[position] <= '9') return 0;
        std::size_t next = position;
        const char32_t c = platform::unicode::decodeNext(rest, next);
        if (is_zh_numeral_char(c) || counted.find(c) != std::u32string_view::npos) return 0;
    }
    return position;
}

// An asterism of one character (杵, 势) names a star only with its western name or the
// name of a larger asterism after it in brackets (杵二(Tchou)), or with 增 (孙增一).
std::size_t starNumberBeforeBracket(std::string_view rest) {
    const std::size_t taken = starNumber(rest);
    if (taken == 0 || rest.starts_with("增")) return taken;
    const std::string_view after = rest.substr(taken);
    for (const std::string_view bracket : {"(", "（", "["})
        if (after.starts_with(bracket)) return taken;
    return 0;
}

}  // namespace

const FixedWords& fixed_words_of_every_pass() {
    // The ordinal, money and time passes would read these before the last pass could keep
    // them: a third party (but 第三方面, the third aspect), the yuan of a math term, nonzero
    // (非零元素, no zero yuan), "a little" after the word it qualifies (快一点 a bit faster,
    // not 下午一点 one o'clock), "this point" (这一点) and another (另一点), second-hand (第二手, 二手).
    static const FixedWords table = {
        // The dash-dot lines (两点一划线), which the decimal pass would read.
        {"一点划线"}, {"一點劃線"}, {"两点一划线"}, {"兩點一劃線"}, {"一点一划线"},
        // The year or day before, after, this one, any one (上一年, 这一年, 任一日), which the
        // date pass would read as a year or a day.
        {"一年", {}, nullptr, &afterUpOrDown}, {"一日", {}, nullptr, &afterUpOrDown}, {"一日", {}, nullptr, &afterAnyOrAnother},
        {"一", {}, &beforeMoneyDateOrTime, &endsWordOfOne},
        {"一年之计"}, {"二手"}, {"三方", "面", nullptr, &afterOrdinalPrefix}, {"一元", {}, &beforeMathNoun},
        {"二元", {}, &beforeMathNoun}, {"三元", {}, &beforeMathNoun}, {"零元", {}, &beforeMathNoun}, {"非零"},
        {"一点", {}, &littleAfter, &qualifiedByLittle}, {"一点", {}, &littleAfter, &afterUpOrDown},
        {"一点", {}, &littleAfter, &afterAnyOrAnother}, {"一點", {}, &littleAfter, &afterAnyOrAnother},
        // A while, a little time; Pentecost; the intervals of music (an octave, a tenth); the
        // levels of headings; gender, first-hand, zero padding, the three primary colours,
        // the four seasons, the number one (the leader), the staff of music, the Qixi
        // festival, a quarter circle; curves, polynomials and equations of a degree.
        {"一段", {}, &beforeSpanOfTime}, {"一点时间"}, {"一點時間"}, {"五旬节"}, {"五旬節"},
        {"一度", {}, nullptr, &afterIntervalQuality}, {"二度", {}, nullptr, &afterIntervalQuality},
        {"三度", {}, nullptr, &afterIntervalQuality}, {"四度", {}, nullptr, &afterIntervalQuality},
        {"五度", {}, nullptr, &afterIntervalQuality}, {"六度", {}, nullptr, &afterIntervalQuality},
        {"七度", {}, nullptr, &afterIntervalQuality}, {"八度", {}, nullptr, &afterIntervalQuality},
        {"八音度"}, {"十度音"},
        {"一级", {}, &beforeHeading}, {"一級", {}, &beforeHeading}, {"二级", {}, &beforeHeading}, {"二級", {}, &beforeHeading},
        {"三级", {}, &beforeHeading}, {"三級", {}, &beforeHeading}, {"四级", {}, &beforeHeading}, {"四級", {}, &beforeHeading},
        {"五级", {}, &beforeHeading}, {"五級", {}, &beforeHeading}, {"六级", {}, &beforeHeading}, {"六級", {}, &beforeHeading},
        {"两性"}, {"兩性"}, {"第一手"}, {"零填充", {}, nullptr, &notAfterWith}, {"三原色"}, {"四季"}, {"一把手"}, {"五线谱"}, {"五線譜"},
        {"七夕"}, {"四分之一圆"}, {"四分之一圓"}, {"一次", {}, &beforeDegreeNoun, &notAfterOrdinalMark},
        {"二次", {}, &beforeDegreeNoun, &notAfterOrdinalMark}, {"三次", {}, &beforeDegreeNoun, &notAfterOrdinalMark},
        {"四次", {}, &beforeDegreeNoun, &notAfterOrdinalMark}, {"五次", {}, &beforeDegreeNoun, &notAfterOrdinalMark},
        // One-stop, a leading zero, padding with zeros, "the word" after the word it names
        // (ps 一词); places named with a numeral.
        {"一站式"}, {"前导零"}, {"前導零"}, {"补零"}, {"補零"}, {"一词"}, {"一詞"},
        {"四川"}, {"九江"}, {"十堰"}, {"三明"}, {"六安"}, {"三门峡"}, {"三門峽"}, {"五台山"}, {"九寨沟"}, {"九寨溝"},
        // Chinese star names: a lunar mansion, a moon of a planet or an asterism, and the
        // number of the star in it (心宿二 Antares, 木卫二 Europa, 北斗七 Alkaid), which
        // names the star rather than counting.
        {"角宿", {}, nullptr, nullptr, &starNumber}, {"亢宿", {}, nullptr, nullptr, &starNumber},
        {"氐宿", {}, nullptr, nullptr, &starNumber}, {"房宿", {}, nullptr, nullptr, &starNumber},
        {"心宿", {}, nullptr, nullptr, &starNumber}, {"尾宿", {}, nullptr, nullptr, &starNumber},
        {"箕宿", {}, nullptr, nullptr, &starNumber}, {"斗宿", {}, nullptr, nullptr, &starNumber},
        {"牛宿", {}, nullptr, nullptr, &starNumber}, {"女宿", {}, nullptr, nullptr, &starNumber},
        {"虚宿", {}, nullptr, nullptr, &starNumber}, {"虛宿", {}, nullptr, nullptr, &starNumber},
        {"危宿", {}, nullptr, nullptr, &starNumber}, {"室宿", {}, nullptr, nullptr, &starNumber},
        {"壁宿", {}, nullptr, nullptr, &starNumber}, {"奎宿", {}, nullptr, nullptr, &starNumber},
        {"娄宿", {}, nullptr, nullptr, &starNumber}, {"婁宿", {}, nullptr, nullptr, &starNumber},
        {"胃宿", {}, nullptr, nullptr, &starNumber}, {"昴宿", {}, nullptr, nullptr, &starNumber},
        {"毕宿", {}, nullptr, nullptr, &starNumber}, {"畢宿", {}, nullptr, nullptr, &starNumber},
        {"觜宿", {}, nullptr, nullptr, &starNumber}, {"参宿", {}, nullptr, nullptr, &starNumber},
        {"參宿", {}, nullptr, nullptr, &starNumber}, {"井宿", {}, nullptr, nullptr, &starNumber},
        {"鬼宿", {}, nullptr, nullptr, &starNumber}, {"柳宿", {}, nullptr, nullptr, &starNumber},
        {"星宿", {}, nullptr, nullptr, &starNumber}, {"张宿", {}, nullptr, nullptr, &starNumber},
        {"張宿", {}, nullptr, nullptr, &starNumber}, {"翼宿", {}, nullptr, nullptr, &starNumber},
        {"轸宿", {}, nullptr, nullptr, &starNumber}, {"軫宿", {}, nullptr, nullptr, &starNumber},
        {"木卫", {}, nullptr, nullptr, &starNumber}, {"土卫", {}, nullptr, nullptr, &starNumber},
        {"天卫", {}, nullptr, nullptr, &starNumber}, {"海卫", {}, nullptr, nullptr, &starNumber},
        {"火卫", {}, nullptr, nullptr, &starNumber}, {"冥卫", {}, nullptr, nullptr, &starNumber},
        {"木衛", {}, nullptr, nullptr, &starNumber}, {"土衛", {}, nullptr, nullptr, &starNumber},
        {"天衛", {}, nullptr, nullptr, &starNumber}, {"海衛", {}, nullptr, nullptr, &starNumber},
        {"火衛", {}, nullptr, nullptr, &starNumber},
        {"北斗", {}, nullptr, nullptr, &starNumber}, {"织女", {}, nullptr, nullptr, &starNumber},
        {"織女", {}, nullptr, nullptr, &starNumber}, {"天棓", {}, nullptr, nullptr, &starNumber},
        {"天津", {}, nullptr, nullptr, &starNumber}, {"轩辕", {}, nullptr, nullptr, &starNumber},
        {"軒轅", {}, nullptr, nullptr, &starNumber}, {"大陵", {}, nullptr, nullptr, &starNumber},
        {"王良", {}, nullptr, nullptr, &starNumber}, {"造父", {}, nullptr, nullptr, &starNumber},
        {"贯索", {}, nullptr, nullptr, &starNumber}, {"貫索", {}, nullptr, nullptr, &starNumber},
        {"南河", {}, nullptr, nullptr, &starNumber}, {"北河", {}, nullptr, nullptr, &starNumber},
        {"河鼓", {}, nullptr, nullptr, &starNumber}, {"五车", {}, nullptr, nullptr, &starNumber},
        {"五車", {}, nullptr, nullptr, &starNumber}, {"天船", {}, nullptr, nullptr, &starNumber},
        {"弧矢", {}, nullptr, nullptr, &starNumber}, {"南门", {}, nullptr, nullptr, &starNumber},
        {"南門", {}, nullptr, nullptr, &starNumber}, {"马腹", {}, nullptr, nullptr, &starNumber},
        {"馬腹", {}, nullptr, nullptr, &starNumber}, {"马尾", {}, nullptr, nullptr, &starNumber},
        {"常陈", {}, nullptr, nullptr, &starNumber}, {"常陳", {}, nullptr, nullptr, &starNumber},
        {"天囷", {}, nullptr, nullptr, &starNumber}, {"瓠瓜", {}, nullptr, nullptr, &starNumber},
        {"玉井", {}, nullptr, nullptr, &starNumber}, {"天大将军", {}, nullptr, nullptr, &starNumber},
        {"天将军", {}, nullptr, nullptr, &starNumber}, {"梗河", {}, nullptr, nullptr, &starNumber},
        {"七公", {}, nullptr, nullptr, &starNumber}, {"渐台", {}, nullptr, nullptr, &starNumber},
        {"辇道", {}, nullptr, nullptr, &starNumber}, {"上卫", {}, nullptr, nullptr, &starNumber},
        {"少卫", {}, nullptr, nullptr, &starNumber}, {"败臼", {}, nullptr, nullptr, &starNumber},
        {"羽林军", {}, nullptr, nullptr, &starNumber}, {"海石", {}, nullptr, nullptr, &starNumber},
        {"南船", {}, nullptr, nullptr, &starNumber}, {"丈人", {}, nullptr, nullptr, &starNumber},
        {"天苑", {}, nullptr, nullptr, &starNumber}, {"天弁", {}, nullptr, nullptr, &starNumber},
        {"天园", {}, nullptr, nullptr, &starNumber}, {"天園", {}, nullptr, nullptr, &starNumber},
        {"右摄提", {}, nullptr, nullptr, &starNumber}, {"左摄提", {}, nullptr, nullptr, &starNumber},
        {"孔雀", {}, nullptr, nullptr, &starNumber}, {"十字架", {}, nullptr, nullptr, &starNumber},
        {"太微右垣", {}, nullptr, nullptr, &starNumber}, {"太微左垣", {}, nullptr, nullptr, &starNumber},
        {"天市右垣", {}, nullptr, nullptr, &starNumber}, {"天市左垣", {}, nullptr, nullptr, &starNumber},
        {"紫微右垣", {}, nullptr, nullptr, &starNumber}, {"紫微左垣", {}, nullptr, nullptr, &starNumber},
        {"三台", {}, nullptr, nullptr, &starNumber}, {"上台", {}, nullptr, nullptr, &starNumber},
        {"中台", {}, nullptr, nullptr, &starNumber}, {"下台", {}, nullptr, nullptr, &starNumber},
        {"刍藁", {}, nullptr, nullptr, &starNumber}, {"水委", {}, nullptr, nullptr, &starNumber},
        {"火鸟", {}, nullptr, nullptr, &starNumber}, {"天社", {}, nullptr, nullptr, &starNumber},
        {"军市", {}, nullptr, nullptr, &starNumber}, {"天关", {}, nullptr, nullptr, &starNumber},
        {"天樽", {}, nullptr, nullptr, &starNumber}, {"积水", {}, nullptr, nullptr, &starNumber},
        {"积薪", {}, nullptr, nullptr, &starNumber}, {"水位", {}, nullptr, nullptr, &starNumber},
        {"四渎", {}, nullptr, nullptr, &starNumber}, {"天仓", {}, nullptr, nullptr, &starNumber},
        {"天庾", {}, nullptr, nullptr, &starNumber}, {"土司空", {}, nullptr, nullptr, &starNumber},
        {"天钩", {}, nullptr, nullptr, &starNumber}, {"腾蛇", {}, nullptr, nullptr, &starNumber},
        {"螣蛇", {}, nullptr, nullptr, &starNumber}, {"阁道", {}, nullptr, nullptr, &starNumber},
        {"外屏", {}, nullptr, nullptr, &starNumber}, {"天廪", {}, nullptr, nullptr, &starNumber},
        {"卷舌", {}, nullptr, nullptr, &starNumber}, {"天街", {}, nullptr, nullptr, &starNumber},
        {"参旗", {}, nullptr, nullptr, &starNumber}, {"九斿", {}, nullptr, nullptr, &starNumber},
        {"座旗", {}, nullptr, nullptr, &starNumber}, {"军井", {}, nullptr, nullptr, &starNumber},
        {"三师", {}, nullptr, nullptr, &starNumber}, {"勾陈", {}, nullptr, nullptr, &starNumber},
        {"四辅", {}, nullptr, nullptr, &starNumber}, {"女史", {}, nullptr, nullptr, &starNumber},
        {"八谷", {}, nullptr, nullptr, &starNumber}, {"天枪", {}, nullptr, nullptr, &starNumber},
        {"少微", {}, nullptr, nullptr, &starNumber}, {"长垣", {}, nullptr, nullptr, &starNumber},
        {"灵台", {}, nullptr, nullptr, &starNumber}, {"郎位", {}, nullptr, nullptr, &starNumber},
        {"五诸侯", {}, nullptr, nullptr, &starNumber}, {"五帝座", {}, nullptr, nullptr, &starNumber},
        {"内屏", {}, nullptr, nullptr, &starNumber}, {"市楼", {}, nullptr, nullptr, &starNumber},
        {"天纪", {}, nullptr, nullptr, &starNumber}, {"女床", {}, nullptr, nullptr, &starNumber},
        {"库楼", {}, nullptr, nullptr, &starNumber}, {"骑官", {}, nullptr, nullptr, &starNumber},
        {"积卒", {}, nullptr, nullptr, &starNumber}, {"西咸", {}, nullptr, nullptr, &starNumber},
        {"东咸", {}, nullptr, nullptr, &starNumber}, {"钩钤", {}, nullptr, nullptr, &starNumber},
        {"傅说", {}, nullptr, nullptr, &starNumber}, {"天籥", {}, nullptr, nullptr, &starNumber},
        {"农丈人", {}, nullptr, nullptr, &starNumber}, {"天桴", {}, nullptr, nullptr, &starNumber},
        {"左旗", {}, nullptr, nullptr, &starNumber}, {"右旗", {}, nullptr, nullptr, &starNumber},
        {"离珠", {}, nullptr, nullptr, &starNumber}, {"败瓜", {}, nullptr, nullptr, &starNumber},
        {"九坎", {}, nullptr, nullptr, &starNumber}, {"天垒城", {}, nullptr, nullptr, &starNumber},
        {"司命", {}, nullptr, nullptr, &starNumber}, {"虚梁", {}, nullptr, nullptr, &starNumber},
        {"天钱", {}, nullptr, nullptr, &starNumber}, {"车府", {}, nullptr, nullptr, &starNumber},
        {"离宫", {}, nullptr, nullptr, &starNumber}, {"垒壁阵", {}, nullptr, nullptr, &starNumber},
        {"八魁", {}, nullptr, nullptr, &starNumber}, {"天纲", {}, nullptr, nullptr, &starNumber},
        {"天厩", {}, nullptr, nullptr, &starNumber}, {"右更", {}, nullptr, nullptr, &starNumber},
        {"左更", {}, nullptr, nullptr, &starNumber}, {"天溷", {}, nullptr, nullptr, &starNumber},
        {"积尸", {}, nullptr, nullptr, &starNumber}, {"天谗", {}, nullptr, nullptr, &starNumber},
        {"砺石", {}, nullptr, nullptr, &starNumber}, {"天阴", {}, nullptr, nullptr, &starNumber},
        {"天节", {}, nullptr, nullptr, &starNumber}, {"诸王", {}, nullptr, nullptr, &starNumber},
        {"附耳", {}, nullptr, nullptr, &starNumber}, {"天潢", {}, nullptr, nullptr, &starNumber},
        {"咸池", {}, nullptr, nullptr, &starNumber}, {"司怪", {}, nullptr, nullptr, &starNumber},
        {"天狼", {}, nullptr, nullptr, &starNumber}, {"外厨", {}, nullptr, nullptr, &starNumber},
        {"天记", {}, nullptr, nullptr, &starNumber}, {"酒旗", {}, nullptr, nullptr, &starNumber},
        {"内平", {}, nullptr, nullptr, &starNumber}, {"天相", {}, nullptr, nullptr, &starNumber},
        {"天稷", {}, nullptr, nullptr, &starNumber}, {"天庙", {}, nullptr, nullptr, &starNumber},
        {"东瓯", {}, nullptr, nullptr, &starNumber}, {"左辖", {}, nullptr, nullptr, &starNumber},
        {"右辖", {}, nullptr, nullptr, &starNumber}, {"青丘", {}, nullptr, nullptr, &starNumber},
        {"器府", {}, nullptr, nullptr, &starNumber}, {"军门", {}, nullptr, nullptr, &starNumber},
        {"蛇首", {}, nullptr, nullptr, &starNumber}, {"蛇腹", {}, nullptr, nullptr, &starNumber},
        {"蛇尾", {}, nullptr, nullptr, &starNumber}, {"附白", {}, nullptr, nullptr, &starNumber},
        {"夹白", {}, nullptr, nullptr, &starNumber}, {"异雀", {}, nullptr, nullptr, &starNumber},
        {"鸟喙", {}, nullptr, nullptr, &starNumber}, {"小斗", {}, nullptr, nullptr, &starNumber},
        {"蜜蜂", {}, nullptr, nullptr, &starNumber}, {"天鹅", {}, nullptr, nullptr, &starNumber},
        {"杵", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"势", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"梁", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"孙", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"鹤", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"臼", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"爟", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"钺", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"伐", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"柱", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"策", {}, nullptr, nullptr, &starNumberBeforeBracket}, {"斛", {}, nullptr, nullptr, &starNumberBeforeBracket},
        {"七台河"}, {"八达岭"}, {"八達嶺"}, {"九华山"}, {"九華山"}, {"二连浩特"}, {"二連浩特"}, {"三沙"}, {"五指山"}, {"六盘水"}, {"六盤水"},
    };
    return table;
}

bool is_lone_financial_numeral(std::u32string_view run) {
    static constexpr std::u32string_view financial = U"壹贰貳叁參肆伍陆陸柒捌玖拾佰仟";
    return run.size() == 1 && financial.find(run[0]) != std::u32string_view::npos;
}

namespace {

// Two digit words or more led by a zero ("零零七") are a digit string said digit by
// digit, written back whole with its zeros.
std::optional<std::string> zeroLedDigits(std::u32string_view run) {
    static constexpr std::u32string_view plain = U"零一二三四五六七八九";
    if (run.size() < 2 || (run[0] != U'零' && run[0] != U'〇')) return std::nullopt;
    std::string out;
    for (const char32_t c : run) {
        const std::size_t digit = c == U'〇' ? 0 : plain.find(c);
        if (digit == std::u32string_view::npos) return std::nullopt;
        out.push_back(static_cast<char>('0' + digit));
    }
    return out;
}

// A character that may stand between the lone numerals of a set phrase: an ideograph that
// is no numeral, no measure word or unit (一天一次 counts) and no word of arithmetic,
// ranges, order or comparison (一加一, 三到五, 一比一, 二的三次方).
bool wordOfSetPhrase(char32_t c) {
    if (c < 0x4E00 || c > 0x9FFF || is_zh_numeral_char(c)) return false;
    static const std::u32string counting = [] {
        std::u32string sorted =
            U"个個年月日天号號点點分秒时時钟鐘刻次回遍趟位名人口只隻条條本张張件台辆輛家座层層楼樓岁歲元块塊角毛"
            U"斤两兩里米克吨噸度倍成份种種类類项項页頁章节節行列组組对對双雙套首句字段篇部集期届屆周週步级級等代"
            U"声聲下针針排批群片根支枝颗顆粒滴杯瓶碗盘盤箱包袋桶笔筆股场場轮輪局票封幅面扇间間所栋棟把寸尺亩畝公"
            U"毫厘英小秒周季世线線路边邊方维維格帧幀像素位比到至或和与與及加减減乘除等于於为為又之第约約共每前后"
            U"後近多余餘几幾这這那各另再跟同的了是在有即也";
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return !std::binary_search(counting.begin(), counting.end(), c);
}

// The length of a set phrase of two lone numerals from `i`, where a lone numeral stands:
// a numeral, a word, a numeral, a word (一心二用, 五光十色, 百战百胜), or after a word a
// numeral, a word and a numeral (颠三倒四, 横七竖八); 0 when none.
std::size_t setPhraseAt(const CharText& t, std::size_t i) {
    const auto lone = [&](std::size_t k) {
        return k < t.size() && is_zh_numeral_char(t.chars[k]) && (k + 1 == t.size() || !is_zh_numeral_char(t.chars[k + 1])) &&
               (k == 0 || !is_zh_numeral_char(t.chars[k - 1]));
    };
    const auto word = [&](std::size_t k) { return k < t.size() && wordOfSetPhrase(t.chars[k]); };
    if (!lone(i) || !word(i + 1) || !lone(i + 2)) return 0;
    if (word(i + 3)) return 4;
    return i > 0 && word(i - 1) ? 3 : 0;
}

// A numeral that names a kind rather than counting, by the word it begins: the lines of
// a staff (六线谱), the strings of an instrument (七弦吉他), tuplets (三连音), ensembles
// (弦乐四重奏), the values of notes and rests (八分倚音, 二全音符), chords (九和弦),
// the holes of a flute, the folds of a leaflet (三折页), commas of tuning (七分号).
bool beginsAKind(std::string_view rest) {
    static constexpr std::string_view kinds[] = {
        "线谱", "線譜", "线鼓谱", "線鼓譜", "弦", "连音", "連音", "重奏", "重唱", "全音符", "全休止符", "分音符",
        "分休止符", "分倚音", "分后倚音", "分後倚音", "和弦", "折页", "折頁", "孔竖笛", "孔豎笛", "孔箫", "孔簫",
        "孔萧", "孔木箫", "打音", "重附点", "重附點", "味线", "味線", "分号", "分號"};
    return startsWithAny(rest, kinds);
}

// A number base named by its radix: 十二进制 duodecimal, 六十进位 sexagesimal, 十进分数 a
// decimal fraction.
bool namesABase(std::string_view rest) {
    // Asked after every run of numerals: most are followed by no 进 or 進 (0xE8 or 0xE9 first).
    if (rest.size() < 6 || (rest[0] != '\xe8' && rest[0] != '\xe9')) return false;
    static constexpr std::string_view bases[] = {"进制", "進制", "进位", "進位", "进数", "進數", "进分数", "進分數"};
    return startsWithAny(rest, bases);
}

// A musical interval after its direction, or an octave after its register or number: 上方
// 三度 a third above, 低八度 an octave lower, 第 3 八度 the third octave, 八度记号; but
// 升高八度 and 升高五度 rise by degrees.
bool namesAnInterval(const CharText& t, std::size_t begin, std::size_t end) {
    if (end != begin + 1 || end == t.size() || t.chars[end] != U'度' || zh_digit_value(t.chars[begin]).value_or(0) == 0) return false;
    const bool octave = t.chars[begin] == U'八';
    if (octave) {
        const std::string_view after = t.bytes.substr(t.offsets[end + 1]);
        for (const std::string_view word : {"记号", "記號", "区段", "區段", "检视器", "檢視器", "音"})
            if (after.starts_with(word)) return true;
    }
    std::size_t at = begin;
    if (at > 0 && t.chars[at - 1] == U' ') {
        --at;
        if (octave && at > 0 && t.chars[at - 1] >= U'0' && t.chars[at - 1] <= U'9') return true;
    }
    if (at == 0) return false;
    if (octave && (t.chars[at - 1] == U'升' || t.chars[at - 1] == U'降')) return true;
    const bool raisedOrLowered = at >= 2 && (t.chars[at - 2] == U'升' || t.chars[at - 2] == U'降');
    if (octave && (t.chars[at - 1] == U'高' || t.chars[at - 1] == U'低') && !raisedOrLowered) return true;
    if (at < 2) return false;
    const std::u32string_view two = std::u32string_view(t.chars).substr(at - 2, 2);
    return two == U"上方" || two == U"下方" || two == U"输入" || two == U"輸入";
}

}  // namespace

std::string replace_zh_numbers(std::string_view text) {
    const CharText t(text);
    std::string out;
    std::size_t i = 0;
    bool afterRun = false;  // a fixed word never begins inside a number ("十万一千")
    while (i < t.size()) {
        if (!afterRun) {
            if (const std::size_t fixed = fixedWords().at(t.bytes.substr(0, t.offsets[i]), t.bytes.substr(t.offsets[i]))) {
                const std::size_t end = t.offsets[i] + fixed;
                while (i < t.size() && t.offsets[i] < end) ++i;
                out += t.bytes.substr(end - fixed, fixed);
                continue;
            }
        }
        afterRun = is_zh_numeral_char(t.chars[i]);
        if (!afterRun) {
            out += t.slice(i, i + 1);
            ++i;
            continue;
        }
        if (const std::size_t phrase = setPhraseAt(t, i)) {
            out += t.slice(i, i + phrase);
            i += phrase;
            afterRun = is_zh_numeral_char(t.chars[i - 1]);
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && is_zh_numeral_char(t.chars[end])) ++end;
        const std::u32string_view run = std::u32string_view(t.chars).substr(i, end - i);
        // One numeral only: larger values of notes and strings are mostly written in digits
        // (64分音符, 12弦吉他). A base of any size is named in words (十二进制, 六十进制).
        if ((end == i + 1 && beginsAKind(t.bytes.substr(t.offsets[end]))) || namesAnInterval(t, i, end) ||
            namesABase(t.bytes.substr(t.offsets[end]))) {
            out += t.slice(i, end);
            i = end;
            continue;
        }
        std::optional<std::string> written = zeroLedDigits(run);
        if (!written && !is_lone_financial_numeral(run)) {
            written = formatCardinal(run);
            if (written && written_without_groups(t.bytes.substr(0, t.offsets[i])) && written->find(',') != std::string::npos)
                std::erase(*written, ',');
        }
        out += written ? std::string_view(*written) : t.slice(i, end);
        i = end;
    }
    return out;
}

CharText::CharText(std::string_view text) : bytes(text) {
    // Every pass splits its text anew: sized once for the most characters the bytes can
    // hold rather than grown a character at a time.
    chars.resize(text.size());
    offsets.resize(text.size() + 1);
    std::size_t count = 0, position = 0;
    while (position < text.size()) {
        offsets[count] = position;
        chars[count++] = platform::unicode::decodeNext(text, position);
    }
    offsets[count] = text.size();
    chars.resize(count);
    offsets.resize(count + 1);
}

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isPlaceOrUnit(char32_t c) {
    return c == U'十' || c == U'拾' || c == U'百' || c == U'佰' || c == U'千' || c == U'仟' || is_wan_unit(c) || is_yi_unit(c);
}

// A group below 10,000 in numeral characters as a speaker says it: 1005 is 一千零五.
std::string belowWan(int n) {
    static constexpr std::string_view digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (n == 0) return std::string(digits[0]);
    std::string out;
    bool gap = false;
    for (const auto& [place, scale] : {std::pair{"千", 1000}, {"百", 100}, {"十", 10}, {"", 1}}) {
        const int count = n / scale % 10;
        if (count == 0) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += digits[0];
        gap = false;
        // 十二 rather than 一十二 when ten leads.
        if (!(scale == 10 && count == 1 && out.empty())) out += digits[count];
        out += place;
    }
    return out;
}

}  // namespace

bool holds_number(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {
            if (isAsciiDigit(text[position])) return true;
            ++position;
            continue;
        }
        if (is_zh_numeral_char(platform::unicode::decodeNext(text, position))) return true;
    }
    return false;
}

std::string spell_ascii_before_units(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), isAsciiDigit)) return std::string(text);
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        const bool starts = isAsciiDigit(text[position]) && (position == 0 || !isAsciiDigit(text[position - 1]));
        if (!starts) {
            out.push_back(text[position++]);
            continue;
        }
        std::size_t end = position;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
        std::size_t fractionEnd = end;
        if (end + 1 < text.size() && text[end] == '.' && isAsciiDigit(text[end + 1])) {
            fractionEnd = end + 1;
            while (fractionEnd < text.size() && isAsciiDigit(text[fractionEnd])) ++fractionEnd;
        }
        std::size_t after = fractionEnd;
        const bool beforeUnit = after < text.size() && isPlaceOrUnit(platform::unicode::decodeNext(text, after));
        constexpr std::size_t longestGroup = 4;
        if (!beforeUnit || end - position > longestGroup) {
            out += text.substr(position, fractionEnd - position);
            position = fractionEnd;
            continue;
        }
        out += belowWan(std::stoi(std::string(text.substr(position, end - position))));
        if (fractionEnd > end) {
            out += "点";
            for (std::size_t k = end + 1; k < fractionEnd; ++k) out += belowWan(text[k] - '0');
        }
        position = fractionEnd;
    }
    return out;
}

const NumeralIdioms& numeral_idioms() {
    static const NumeralIdioms idioms(chinese_numeral_idiom_words(), &is_zh_numeral_char);
    return idioms;
}

}  // namespace verbalith::itn::zh::cardinal
