#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_context_readings.hpp"

#include <algorithm>
#include <cctype>
#include <array>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::MandarinContextReadings {
namespace {

char32_t scalarAt(const std::vector<std::string>& chars, std::size_t at) {
    if (at >= chars.size() || chars[at].empty()) return 0;
    std::size_t position = 0;
    return platform::unicode::decodeNext(chars[at], position);
}

bool in(char32_t scalar, std::u32string_view set) { return scalar != 0 && set.find(scalar) != std::u32string_view::npos; }

bool isOneOf(const std::vector<std::string>& chars, std::size_t at, std::u32string_view set) { return in(scalarAt(chars, at), set); }

// Whether the character at `at` begins a word with the next one (one of `next`) rather than ending
// one with the character before it (one of `notAfter`).
bool beginsWord(const std::vector<std::string>& chars, std::size_t at, std::u32string_view next, std::u32string_view notAfter) {
    return isOneOf(chars, at + 1, next) && !(at > 0 && isOneOf(chars, at - 1, notAfter));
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

// Readings that the next character alone decides, where a phrase ending in the character would
// take it: blank, a space or free time kòng (非空白), current dāng (表明当前), ejecting tán (手动弹出),
// and a meter's range liàng (量程), not the measuring liáng; not where the character before
// makes a word of it (天空白云, 导弹出现, 测量程序).
struct BeforeNext {
    char32_t character;
    std::u32string_view next;
    std::u32string_view notAfter;
    std::string_view reading;
};
constexpr BeforeNext beforeNext[] = {{U'空', U"白格闲", U"天太高星夜领航真", "kòng"},
                                     {U'当', U"前", U"", "dāng"},
                                     {U'弹', U"出", U"导炮子飞核炸枪", "tán"},
                                     {U'量', U"程", U"测计估衡丈", "liàng"}};

}  // namespace

std::optional<std::string> reading(const std::vector<std::string>& chars, std::size_t at) {
    const char32_t character = scalarAt(chars, at);
    // Taking a thing as another (应当作十六进制读取: 应 当作), where 应当 would take the 当; 应当作出,
    // 作为 and 作好 keep should.
    if (character == U'当' && at > 0 && isOneOf(chars, at - 1, U"应") && isOneOf(chars, at + 1, U"作") &&
        scalarAt(chars, at + 2) >= 0x4E00 && !isOneOf(chars, at + 2, U"为出好证答业者战用"))
        return "dàng";
    for (const auto& rule : beforeNext)
        if (rule.character == character)
            return beginsWord(chars, at, rule.next, rule.notAfter) ? std::optional<std::string>(rule.reading) : std::nullopt;
    switch (character) {
    case U'二': {
        // Two of a thing counted (二个, 二小时, 二块五, 下午二点): liǎng; a number's digit (十二个,
        // 二十), an order (第二个, 周二, a placeholder's 第%2个, 共%2个), a month, a day, a fraction and a
        // decimal (二月, 二分之一, 二点五) keep èr, as do the words that begin with 二 before a measure
        // (二次协商, 二道贩子, 二套房, 二元运算符).
        if (at > 0 && (isOneOf(chars, at - 1, U"零〇一二两三四五六七八九十百千万亿点第初周期拜之老号") ||
                       (scalarAt(chars, at - 1) < 0x80 && chars[at - 1] != " ")))
            return std::nullopt;
        const char32_t next = scalarAt(chars, at + 1), then = scalarAt(chars, at + 2);
        if (in(next, U"个本只张条件辆台双对份座栋首篇句页封杯瓶碗盒包袋箱支根颗粒片朵棵匹架艘斤克米升吨块角毛天周岁倍遍趟种样场顿秒"))
            return "liǎng";
        // Money, not the binary of 二元运算符.
        if (next == U'元' && !(then >= 0x4E00 && then <= 0x9FFF && !in(then, U"钱的一二三四五六七八九多左")))
            return "liǎng";
        if ((next == U'小' && then == U'时') || (next == U'分' && then == U'钟') || (next == U'公' && in(then, U"斤里")) ||
            (next == U'千' && in(then, U"克米")) || (next == U'星' && then == U'期') || (next == U'个' && then == U'月') ||
            (next == U'年' && then != U'级'))
            return "liǎng";
        // Two o'clock (二点, 二点半, 二点三十分), not two point something (二点五).
        if (next == U'点') {
            std::size_t end = at + 2;
            while (isOneOf(chars, end, U"零一二三四五六七八九十")) ++end;
            if (end == at + 2 || isOneOf(chars, end, U"分钟")) return "liǎng";
        }
        return std::nullopt;
    }
    case U'长': {
        // A length or a time before what it measures (长二小时, 长六千公里, 长达三小时, 长约五米);
        // not a gain in weight or age (长两斤, 长一岁), nor 达成.
        if (in(scalarAt(chars, at + 1), U"达约") && !isOneOf(chars, at + 2, U"成")) return "cháng";
        if (isOneOf(chars, at + 1, U"一二两三四五六七八九十百千几半")) {
            std::size_t end = at + 1;
            while (isOneOf(chars, end, U"零一二两三四五六七八九十百千万点几半")) ++end;
            if (!isOneOf(chars, end, U"斤岁磅克") && !(isOneOf(chars, end, U"公千") && isOneOf(chars, end + 1, U"斤克")))
                return "cháng";
        }
        // A length (轨道长度): 长度 wins over a word that ends in 长 (道长, 队长).
        if (isOneOf(chars, at + 1, U"度")) return "cháng";
        // Long before the thing that is (长名, 长轴, 长边), not a head's name (校长名单, 队长名字).
        if (beginsWord(chars, at, U"轴边名", U"校队班部局处省市厂院社家族首团组科股站所船机州县区镇村师兄酋会署行军连排营乡事议学车书馆庭台舰"))
            return "cháng";
        // 长大 grows, but not before 于 or 小 (步长大于十, 步长大小).
        const bool grows = isOneOf(chars, at + 1, U"得出成官") || (isOneOf(chars, at + 1, U"大") && !isOneOf(chars, at + 2, U"于小"));
        if (afterDegreeWord(chars, at) && !isOneOf(chars, at + 1, U"得大")) return "cháng";
        // A time that is long (时间长了, 时间太长): nothing grows there.
        if (at >= 2 && isOneOf(chars, at - 2, U"时") && isOneOf(chars, at - 1, U"间") && !isOneOf(chars, at + 1, U"得大"))
            return "cháng";
        // A length after what it measures (时长, 步长, 波长, 弧长, 延长, 日长, 总长), but not where a
        // thing grows (同时长出, 时长大).
        if (at > 0 && isOneOf(chars, at - 1, U"时步波边弧周延加拉变定字码日夜总") && !grows) return "cháng";
        return std::nullopt;
    }
    case U'行': {
        // A line of text after a number or a word that counts or moves through lines (360 行, 第五行,
        // 每行, 逐行, 换行, 空行, 单行), unless a word of going or doing starts there (统一行动, 一行人).
        if (isOneOf(chars, at + 1, U"动为使驶走事政人李程进星销军礼者")) return std::nullopt;
        if (before(chars, at) == U'单' && isOneOf(chars, at + 1, U"道本")) return std::nullopt;  // 单行道, 单行本
        const char32_t previous = before(chars, at);
        if (previous == 0) return std::nullopt;
        // The command line (命令行), and a line's end or start (在行尾, 行首).
        if (previous == U'令') return "háng";
        if (isOneOf(chars, at + 1, U"尾首") && !isOneOf(chars, at - 1, U"执进运举实流通发施推并平旅履飞步航出")) return "háng";
        if ((previous >= U'0' && previous <= U'9') || std::u32string_view(U"一二两三四五六七八九十百千万零〇几每逐换空多首末整隔各单").find(previous) != std::u32string_view::npos)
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
    case U'得': {
        // Learning or drawing a thing (来得知, 会得出): 得知 and 得出 win over 来得 and 会得, but
        // not the complement of a verb that can (看得出, 算得出).
        // A word that ends in 得 before them keeps its de (值得知道, 觉得出), and 就得出发 is must.
        if (isOneOf(chars, at + 1, U"知出") && at > 0 && isOneOf(chars, at - 1, U"值觉记晓懂显免舍省使")) return "de";
        if (isOneOf(chars, at + 1, U"出") && isOneOf(chars, at + 2, U"发门")) return "děi";
        if (isOneOf(chars, at + 1, U"知")) return "dé";
        if (isOneOf(chars, at + 1, U"出") && at > 0 && isOneOf(chars, at - 1, U"会将能来而并才就可以从")) return "dé";
        // Must: after a person (我得, 你们得, 大家得) or at least (至少得, 起码得) and before no 到,
        // 了 or a noun it wins.
        const bool atLeast = at > 1 && ((isOneOf(chars, at - 1, U"少") && isOneOf(chars, at - 2, U"至最")) ||
                                        (isOneOf(chars, at - 1, U"码") && isOneOf(chars, at - 2, U"起")));
        if (at > 0 && (atLeast || isOneOf(chars, at - 1, U"我你他她它们咱家谁")) &&
            !isOneOf(chars, at + 1, U"到了分奖病出知意罪益失") && at + 1 < chars.size() &&
            scalarAt(chars, at + 1) >= 0x4E00)
            return "děi";
        // The complement after a verb, before the degree it reaches (唱得非常好, 开得太长, 睡得真香),
        // but in a word of its own that gains (获得非常高的评价, 取得, 难得).
        if (at > 0 && scalarAt(chars, at - 1) >= 0x4E00 && !isOneOf(chars, at - 1, U"获取赢博求难习心所应不") &&
            isOneOf(chars, at + 1, U"非太真挺特更很较越"))
            return "de";
        return std::nullopt;
    }
    case U'还': {
        // Return (huán) before money or a debt (还钱, 还款), or before a person and what is given
        // back or nothing (我还你钱, 还我！); still (hái) elsewhere (还是, 还好, 比你还高).
        if (isOneOf(chars, at + 1, U"钱款债贷")) return "huán";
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
    case U'为': {
        const char32_t previous = at > 0 ? scalarAt(chars, at - 1) : 0, next = scalarAt(chars, at + 1);
        if (in(next, U"了什何") || previous == U'因') return std::nullopt;
        const char32_t second = at > 1 ? scalarAt(chars, at - 2) : 0;
        // For, after 可以 before the one it is done for (可以为您, 可以为此账户), where 以为 would be to think.
        constexpr std::u32string_view beneficiaries = U"您你他她它我此该这那每某其各";
        if (second == U'可' && previous == U'以' && (in(next, beneficiaries) || next == U'自')) return "wèi";
        // Into or as after a verb that makes, names, turns or keeps a thing (转换为, 标为, 设置为,
        // 另存为, 显示为, 合并为, 识别为, 保留为, 是否为, 则为): wéi, whoever follows.
        // For after 特别, 坚持 and 保证 (特别为您准备, 坚持为人民服务).
        if ((previous == U'别' && second == U'特') || (previous == U'持' && second == U'坚') || (previous == U'证' && second == U'保'))
            return "wèi";
        if (in(previous, U"换转标设置改变存定视称选译名出分记示别整留入证持择化加认否则") || (previous == U'并' && second == U'合'))
            return "wéi";
        // For before one who is given or served (该软件为用户提供, 经理为员工争取): a verb of it
        // a few characters on.
        const auto givingFollows = [&] {
            static constexpr std::u32string_view giving[] = {U"提供", U"服务", U"争取", U"准备", U"带来", U"打造", U"解决", U"推出", U"定制"};
            for (std::size_t verb = at + 2; verb + 1 < chars.size() && verb <= at + 5; ++verb) {
                if (in(scalarAt(chars, verb - 1), U"，。；！？、")) return false;
                for (const std::u32string_view pair : giving)
                    if (scalarAt(chars, verb) == pair[0] && scalarAt(chars, verb + 1) == pair[1]) return true;
            }
            return false;
        };
        // Is, after a noun that names what the value is of (格式为, 长度为, 程序为, 盒子为最佳), but
        // for before the one it is done for (盒子为您下载, 经理为此, 为大家, 为自己).
        // A person who must do a thing does it for another (您必须为用户指定).
        // So after a verb that ends in what it makes of a thing (限制为, 绘制为, 打印为, 定义为, 计为,
        // 标注为, 称其为, 通常为, 画面为).
        const bool personMust = previous == U'须' && at > 2 && in(scalarAt(chars, at - 3), U"您你我他她们");
        if (in(previous, U"式缀度须值位型态色量例率果向码期间历源序络子形数径址字本目件理复宽高制印义计注限其常面节方") && !personMust &&
            !in(next, beneficiaries) &&
            !(next == U'大' && scalarAt(chars, at + 2) == U'家') && !(next == U'自' && scalarAt(chars, at + 2) == U'己') &&
            !(next == U'别' && scalarAt(chars, at + 2) == U'人'))
            return givingFollows() ? "wèi" : "wéi";
        // A unit a thing is counted in (用时为单位, 使用了点为单位).
        if (next == U'单' && scalarAt(chars, at + 2) == U'位' && !givingFollows()) return "wéi";
        // Is, after a number named as a choice (1 为静态缩放, 2 为自适应缩放).
        if (in(before(chars, at), U"零〇一二三四五六七八九十") && !in(next, beneficiaries)) return "wéi";
        // So does a verb that sets a thing to another (设置滑动条为默认值, 切换该轨道为目标, 保存游戏为),
        // over a name in Latin letters (重置 Aggressiveness 滑动条为), but not one a conjunction
        // leaves behind (指定一个类或者为子类型定义).
        static constexpr std::u32string_view settingVerbs[] = {U"设置", U"重置", U"设定", U"转换", U"替换", U"更改", U"切换",
                                                               U"标记", U"指定", U"保存", U"导出", U"定义", U"修改"};
        if (!in(next, beneficiaries)) {
            std::size_t back = at, hanzi = 0;
            while (back > 1 && hanzi < 10) {
                const char32_t c = scalarAt(chars, back - 1);
                if (c < 0x80 && c != 0 && (c == U' ' || std::isalnum(static_cast<unsigned char>(c)) != 0)) {
                    --back;
                    continue;
                }
                if (c == 0 || in(c, U"。！？，；、：,.;:!?或者并再且而后")) break;
                for (const std::u32string_view verb : settingVerbs)
                    if (back < at && scalarAt(chars, back - 2) == verb[0] && c == verb[1] && !givingFollows()) return "wéi";
                --back;
                ++hanzi;
            }
        }
        // 以 … 为 takes a thing as another (以此点为中心, 以分钟为单位), where 以 begins the phrase
        // (not 可以, 所以, 以便, 以后, 数以百计), and not before the one a thing is done for.
        for (std::size_t back = at; back > 0 && at - back < 10 && !in(next, beneficiaries); --back) {
            const char32_t c = scalarAt(chars, back - 1);
            if (c == U'以') {
                if (!(back > 1 && isOneOf(chars, back - 2, U"可所难足予加得用借是之数")) &&
                    !isOneOf(chars, back, U"及便后前上下外来免至内为致百千万亿"))
                    return "wéi";
            } else if (c == 0 || in(c, U"。！？，；、：,.;:!? ")) {
                break;
            }
        }
        // Is, before a value (利率为百分之五, 默认值为零, 为真, 为空); for before a count of things
        // (为一个人, 为三位用户).
        std::size_t value = at + 1;
        while (value < chars.size() && chars[value] == " ") ++value;
        if (isOneOf(chars, value, U"真假空负正否") || (isOneOf(chars, value, U"只") && isOneOf(chars, value + 1, U"读"))) return "wéi";
        constexpr std::u32string_view numerals = U"零〇一二两三四五六七八九十百千万亿点";
        std::size_t end = value;
        while (isOneOf(chars, end, numerals)) ++end;
        std::size_t unit = end;
        while (unit < chars.size() && chars[unit] == " ") ++unit;
        if (end > value && !isOneOf(chars, unit, U"个些位名本台件项种次条张份只家批")) return "wéi";
        return std::nullopt;
    }
    case U'重':
        // Again, before a verb of doing a thing over (重新, 重复, 重命名, 重置, 重启, 重试, 重绘),
        // but not where 重 ends a word of weight (尊重, 严重, 权重, 比重 before 新 or 用).
        return beginsWord(chars, at, U"新复命置启试绘建做写装载连播放排算组构演填输选编叠现设定映用发拨申审来回返开合",
                          U"尊注严加隆慎着比体超负权贵稳庄厚沉笨繁轻偏侧保珍看敬倚凝过郑")
                   ? std::optional<std::string>("chóng")
                   : std::nullopt;
    case U'似':
        // Like, sì; shì only in 似的 after what a thing is like (像雪似的), not in 类似的, 相似的.
        if (isOneOf(chars, at + 1, U"的") && !(at > 0 && isOneOf(chars, at - 1, U"类相近酷疑貌恰神形"))) return std::nullopt;
        return "sì";
    case U'度':
        // A measure, dù (月度, 年度); duó only in 揣度 and 忖度.
        return at > 0 && isOneOf(chars, at - 1, U"揣忖") ? std::nullopt : std::optional<std::string>("dù");
    case U'差':
        // A difference, chā, after the word it is of (误差, 偏差, 方差, 时差, 矢量差).
        // Not 变差 or 质量差, grown or being poor (chà); a vector's difference keeps chā (矢量差).
        if (at > 0 && isOneOf(chars, at - 1, U"误偏公时温落级价视色等方")) return "chā";
        if (at > 1 && ((isOneOf(chars, at - 1, U"量") && isOneOf(chars, at - 2, U"矢向")) ||
                       (isOneOf(chars, at - 1, U"变") && isOneOf(chars, at - 2, U"总"))))
            return "chā";  // and a function's total variation (总变差)
        return std::nullopt;
    case U'中':
        // In, before 选择 or 选取 (从列表中选择), where 中选 would be elected.
        if (isOneOf(chars, at + 1, U"选") && isOneOf(chars, at + 2, U"择取")) return "zhōng";
        return std::nullopt;
    case U'将':
        // Will, before a verb, where the character before would make a general of it (搜索中将包含,
        // 签名将无法, 动点将会).
        if (at > 0 && isOneOf(chars, at - 1, U"中名点上大少主") && !isOneOf(chars, at + 1, U"军领士帅官") &&
            !(at > 1 && isOneOf(chars, at - 2, U"军")) &&  // 海军上将, a general
            scalarAt(chars, at + 1) >= 0x4E00)
            return "jiāng";
        return std::nullopt;
    case U'的':
        // The particle after a word ending in 目 or 标 (项目的, 鼠标的, 坐标的) and before 确切, where
        // 目的, 标的 and 的确 would take it.
        if (isOneOf(chars, at + 1, U"确") && isOneOf(chars, at + 2, U"切")) return "de";
        if (at > 1 && isOneOf(chars, at - 1, U"目") && isOneOf(chars, at - 2, U"项条帐账节题栏科书数")) return "de";
        if (at > 1 && isOneOf(chars, at - 1, U"标") && isOneOf(chars, at - 2, U"鼠坐光指目商图路座航")) return "de";
        return std::nullopt;
    case U'相':
        // Each other, xiāng, before the word it makes (多边形相交, 产生相似形), where 形相 or 面相
        // would take it.
        if (isOneOf(chars, at + 1, U"交似关应对同等切连邻互") && !(at > 0 && isOneOf(chars, at - 1, U"首丞宰真")))
            return "xiāng";  // not 首相对此
        return std::nullopt;
    case U'分': {
        constexpr std::u32string_view dividing = U"类隔支组开割配析钟享离别布辨期区页栏段级解拆账录数册";
        // Dividing, fēn, before the word it makes (默认分类, 文本分隔符, 稳定分支), where 认分, 本分
        // or 定分 would take it; not after 部, 成 or 充 (部分, 成分, 充分).
        // 分析 even after 过 (经过分析), where 过分 is too much; a rank keeps fèn (辈分数).
        if (isOneOf(chars, at + 1, U"析") && !(at > 0 && isOneOf(chars, at - 1, U"部成充水养缘天身辈"))) return "fēn";
        // After a part of a thing (底部分组, 顶部分隔线), where 部分 would take it.
        if (at > 1 && isOneOf(chars, at - 1, U"部") && isOneOf(chars, at - 2, U"底顶头尾背腹局") && isOneOf(chars, at + 1, dividing))
            return "fēn";
        return beginsWord(chars, at, dividing, U"部成充过水养缘天身辈")
                   ? std::optional<std::string>("fēn")
                   : std::nullopt;
    }
    case U'载':
        // Loading down, up or in (下载, 上载, 载入) is zài, as 加载 and 装载 are; a record or a print
        // (记载, 转载, 连载) is zǎi.
        if ((at > 0 && isOneOf(chars, at - 1, U"下上")) || isOneOf(chars, at + 1, U"入")) return "zài";
        return at > 0 && isOneOf(chars, at - 1, U"记登刊转连") ? std::optional<std::string>("zǎi") : std::nullopt;
    case U'佛':
        // The Buddha's fó, and a name's syllable (佛罗里达, 哈佛, 丹佛); fú only in 仿佛.
        return at > 0 && isOneOf(chars, at - 1, U"仿髣") ? std::optional<std::string>("fú") : std::optional<std::string>("fó");
    case U'调': {
        // Adjusting, tiáo (调整, 调试, 微调, 大小调整), where 小调 or 时调 would take it as a tune; a
        // pitch (音调控制, 声调) and a key (小调和弦) keep diào.
        const char32_t previous = at > 0 ? scalarAt(chars, at - 1) : 0, next = scalarAt(chars, at + 1);
        if (previous == U'微') return "tiáo";
        if (in(previous, U"音声语曲腔强")) return std::nullopt;  // 强调 stresses
        if (in(next, U"整试节制谐控校")) return "tiáo";
        if (next == U'和' && !in(previous, U"小大") && scalarAt(chars, at + 2) != U'弦') return "tiáo";
        return std::nullopt;
    }
    case U'应':
        // Applying, an application (应用程序, 应用更改): yìng; should, yīng, after 理 or 本 (理应用).
        // Should before 用心 (应用心学习).
        if (isOneOf(chars, at + 1, U"用") && isOneOf(chars, at + 2, U"心")) return "yīng";
        if (isOneOf(chars, at + 1, U"用") && !(at > 0 && isOneOf(chars, at - 1, U"理本"))) return "yìng";
        return std::nullopt;
    case U'处':
        // Handling (如何处理, 来处理, 最大处理器, 增益处理), where 何处, 来处, 大处 or 益处 would take
        // it as a place.
        if (isOneOf(chars, at + 1, U"理") && !isOneOf(chars, at + 2, U"解")) return "chǔ";
        return std::nullopt;
    case U'数':
        // A number of things after the thing counted (文件数量, 事件数据, 件数目), not 件数 counted.
        if (at > 0 && isOneOf(chars, at - 1, U"件") && isOneOf(chars, at + 1, U"量据目值字")) return "shù";
        return std::nullopt;
    case U'曲':
        // A piece of music, qǔ: its list, name or store (全部曲目, 曲名, 曲库), and the next or last
        // one played (下一曲); a curve (一曲线) stays qū.
        if (isOneOf(chars, at + 1, U"目名库谱")) return "qǔ";
        if (at > 1 && isOneOf(chars, at - 1, U"一") && isOneOf(chars, at - 2, U"上下前后") &&
            !isOneOf(chars, at + 1, U"线率面折")) return "qǔ";
        return std::nullopt;
    case U'会':
        // Accounting (下一会计年度), where 一会 would be a while; not will count, plan or be counted
        // in (会计算, 会计入).
        if (isOneOf(chars, at + 1, U"计") && !isOneOf(chars, at + 2, U"算划时数较入")) return "kuài";
        return std::nullopt;
    case U'地':
        // A place in a name the dictionary lacks (火地岛, 印地安那): dì, not the adverb's de.
        // Not the adverb before a verb (正确地安装).
        if (isOneOf(chars, at + 1, U"岛") || (at > 0 && isOneOf(chars, at - 1, U"印") && isOneOf(chars, at + 1, U"安"))) return "dì";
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
