#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_context_readings.hpp"

#include <algorithm>
#include <array>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::MandarinContextReadings {
namespace {

char32_t scalarAt(const std::vector<std::string>& chars, std::size_t at) {
    if (at >= chars.size() || chars[at].empty()) return 0;
    std::size_t position = 0;
    return platform::unicode::decodeNext(chars[at], position);
}

bool isOneOf(const std::vector<std::string>& chars, std::size_t at, std::u32string_view set) {
    const char32_t scalar = scalarAt(chars, at);
    return scalar != 0 && set.find(scalar) != std::u32string_view::npos;
}

// Degree words before an adjective: 很长, 太长, 真长, 最长, 更长, 挺长, 非常长, 特别长, 多长, 这么长.
bool afterDegreeWord(const std::vector<std::string>& chars, std::size_t at) {
    return at > 0 && isOneOf(chars, at - 1, U"很太真最更挺常别多么较好");
}

// The character before `at`, over the spaces that set a number apart (第 5 行).
char32_t before(const std::vector<std::string>& chars, std::size_t at) {
    while (at > 0 && chars[at - 1] == " ") --at;
    return at > 0 ? scalarAt(chars, at - 1) : 0;
}

}  // namespace

std::optional<std::string> reading(const std::vector<std::string>& chars, std::size_t at) {
    switch (scalarAt(chars, at)) {
    case U'长':
        if (afterDegreeWord(chars, at) && !isOneOf(chars, at + 1, U"得大")) return "cháng";
        // A time that is long (时间长了, 时间太长): nothing grows there.
        if (at >= 2 && isOneOf(chars, at - 2, U"时") && isOneOf(chars, at - 1, U"间") && !isOneOf(chars, at + 1, U"得大"))
            return "cháng";
        return std::nullopt;
    case U'行': {
        // A line of text after a number or a word that counts or moves through lines (360 行, 第五行,
        // 每行, 逐行, 换行, 空行), unless a word of going or doing starts there (统一行动, 一行人).
        if (isOneOf(chars, at + 1, U"动为使驶走事政人李程进星销军礼者")) return std::nullopt;
        const char32_t previous = before(chars, at);
        if (previous == 0) return std::nullopt;
        if ((previous >= U'0' && previous <= U'9') || std::u32string_view(U"一二两三四五六七八九十百千万零〇几每逐换空多首末整隔各").find(previous) != std::u32string_view::npos)
            return "háng";
        return std::nullopt;
    }
    case U'一':
        // One line, yì before háng, where the dictionary's 一行 is yí before xìng (a party of people).
        if (isOneOf(chars, at + 1, U"行") && reading(chars, at + 1) == "háng") return "yì";
        return std::nullopt;
    case U'觉':
        // Sleep: 睡觉, 好觉, 午觉, 一觉; the feeling 觉得 stays jué.
        if (at > 0 && isOneOf(chars, at - 1, U"睡好午一懒") && !isOneOf(chars, at + 1, U"得")) return "jiào";
        return std::nullopt;
    case U'得':
        // Must: after a person (我得, 你们得, 大家得) and before no 到, 了 or a noun it wins.
        if (at > 0 && isOneOf(chars, at - 1, U"我你他她它们咱家谁") &&
            !isOneOf(chars, at + 1, U"到了分奖病出知意罪益失") && at + 1 < chars.size() &&
            scalarAt(chars, at + 1) >= 0x4E00)
            return "děi";
        // The complement after a verb, before the degree it reaches (唱得非常好, 开得太长, 睡得真香),
        // but in a word of its own that gains (获得非常高的评价, 取得, 难得).
        if (at > 0 && scalarAt(chars, at - 1) >= 0x4E00 && !isOneOf(chars, at - 1, U"获取赢博求难习心所应不") &&
            isOneOf(chars, at + 1, U"非太真挺特"))
            return "de";
        return std::nullopt;
    case U'还': {
        // Return (huán) before money or a debt (还钱, 还款), or before a person and what is given
        // back or nothing (我还你钱, 还我！); still (hái) elsewhere (还是, 还好, 比你还高).
        if (isOneOf(chars, at + 1, U"钱款债")) return "huán";
        // 还给 is to give back (把书还给我, 还给他一本书), but still (hái) where 给 brings a person
        // for whom something more is done (他还给我买了书, 妈妈还给我们做饭), unless 把 or 被
        // set out what is given back.
        if (isOneOf(chars, at + 1, U"给") && isOneOf(chars, at + 2, U"我你他她它")) {
            for (std::size_t before = at; before > 0 && !isOneOf(chars, before - 1, U"。！？，；"); --before)
                if (isOneOf(chars, before - 1, U"把被")) return std::nullopt;
            std::size_t after = at + 3;
            if (isOneOf(chars, after, U"们")) ++after;
            const char32_t next = scalarAt(chars, after);
            if (next >= 0x4E00 && !isOneOf(chars, after, U"钱书东的了吧呢啊吗嘛这那一二两三四五六七八九十百千几每个本些"))
                return "hái";
            return std::nullopt;
        }
        if (!isOneOf(chars, at + 1, U"我你他她它")) return std::nullopt;
        std::size_t after = at + 2;
        if (isOneOf(chars, after, U"们")) ++after;
        const char32_t next = scalarAt(chars, after);
        if (next == 0 || next < 0x3400 || isOneOf(chars, after, U"钱书一个东债。！，？、"))
            return "huán";
        return std::nullopt;
    }
    case U'曾':
        // The surname and a name's syllable zēng: after the hyphen or dot that joins a name's
        // parts (奥包乌伊-曾普伦, 约翰·曾) and before a title (曾先生, 曾老师); elsewhere ever, céng
        // (曾经, 未曾). Not before 经理 or 总: 曾经理解, 曾总结.
        if (at > 0 && isOneOf(chars, at - 1, U"-·‧•‐")) return "zēng";
        for (const std::u32string_view title : {U"先生", U"女士", U"老师", U"小姐", U"教授", U"医生", U"同学", U"太太",
                                                U"校长", U"主任", U"博士"})
            if (scalarAt(chars, at + 1) == title[0] && scalarAt(chars, at + 2) == title[1]) return "zēng";
        return std::nullopt;
    case U'为':
        // Into or as after a verb that makes, names or turns a thing (转换为, 标为, 设置为, 另存为,
        // 导出为, 分为): wéi; for, because of, before 了, 什么 or 何 (为了, 为什么) stays wèi.
        if (at > 0 && isOneOf(chars, at - 1, U"换转标设置改变存定视称选译名出分记") && !isOneOf(chars, at + 1, U"了什何"))
            return "wéi";
        // Is, before a value (利率为百分之五, 默认值为零, 为真, 为空); for before a count of things
        // (为一个人, 为三位用户) and in 因为 stays wèi.
        if (!(at > 0 && isOneOf(chars, at - 1, U"因"))) {
            std::size_t next = at + 1;
            while (next < chars.size() && chars[next] == " ") ++next;
            if (isOneOf(chars, next, U"真假空负正")) return "wéi";
            constexpr std::u32string_view numerals = U"零〇一二两三四五六七八九十百千万亿点";
            std::size_t end = next;
            while (isOneOf(chars, end, numerals)) ++end;
            std::size_t unit = end;
            while (unit < chars.size() && chars[unit] == " ") ++unit;
            if (end > next && !isOneOf(chars, unit, U"个些位名本台件项种次条张份只家批")) return "wéi";
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<std::vector<std::string>> letterNames(std::string_view letters) {
    static constexpr std::array<std::string_view, 26> names = {
        "ei1",       "bi4",      "xi1",      "di4",  "yi4",       "ai4 fu1", "ji4",  "ai4 qi1", "ai4",
        "jie4",      "kai4",     "ai4 lu4",  "ai4 mu4", "en1",    "ou1",     "pi4",  "qiu1",    "a4",
        "ai4 si1",   "ti4",      "you1",     "wei1", "da2 bu4 liu3", "ai4 ke4 si1", "wai1", "zei4"};
    if (letters.empty()) return std::nullopt;
    std::vector<std::string> syllables;
    for (const char c : letters) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower < 'a' || lower > 'z') return std::nullopt;
        const std::string_view name = names[static_cast<std::size_t>(lower - 'a')];
        for (std::size_t start = 0; start < name.size();) {
            const std::size_t end = std::min(name.find(' ', start), name.size());
            syllables.emplace_back(name.substr(start, end - start));
            start = end + 1;
        }
    }
    return syllables;
}

}  // namespace kestrune::tts::MandarinContextReadings
