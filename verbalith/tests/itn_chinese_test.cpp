// Spoken-to-written Chinese: the numeral reader, each pass by itself and the whole
// sequence through the C interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/itn/zh/cardinal.hpp"
#include "verbalith/itn/zh/date.hpp"
#include "verbalith/itn/zh/decimal.hpp"
#include "verbalith/itn/zh/fraction.hpp"
#include "verbalith/itn/zh/money.hpp"
#include "verbalith/itn/zh/ordinal.hpp"
#include "verbalith/itn/zh/time.hpp"
#include "verbalith/itn/zh/whitelist.hpp"
#include "verbalith/itn/zh/word.hpp"

namespace verbalith::itn::zh {
namespace {

using Pass = std::string (*)(std::string_view);

struct PassCase {
    Pass pass;
    const char* spoken;
    const char* written;
};

void expectRewrites(std::initializer_list<PassCase> cases) {
    for (const auto& [pass, spoken, written] : cases) EXPECT_EQ(pass(spoken), written) << spoken;
}

TEST(ChineseNumberReader, ReadsGroupsAndLargeUnits) {
    const std::pair<const char*, std::optional<std::int64_t>> numbers[] = {
        {"零", 0}, {"〇", 0}, {"十", 10}, {"一十", 10}, {"十五", 15}, {"二十", 20}, {"拾伍", 15}, {"贰佰", 200},
        {"一百零五", 105}, {"一千零五十", 1050}, {"两千", 2000}, {"一千零一十五", 1015}, {"三万", 30'000},
        {"万一", 10'001}, {"一万二", 10'002}, {"一万零五", 10'005}, {"壹万贰仟", 12'000}, {"一亿零五", 100'000'005},
        {"一万亿", 1'000'000'000'000}, {"三亿五千万", 350'000'000}, {"九千九百九十九万九千九百九十九亿九千九百九十九万九千九百九十九", 9'999'999'999'999'999},
        {"", std::nullopt}, {"万", std::nullopt}, {"亿万", std::nullopt}, {"一二三", std::nullopt},
        {"二十一百", std::nullopt}, {"零零五", std::nullopt}, {"十零", 10}, {"三a", std::nullopt},
        {"一万二万", std::nullopt}, {"1", std::nullopt},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(cardinal::zh_to_number(std::string_view(text)), value) << text;
    EXPECT_EQ(cardinal::format_with_commas(0), "0");
    EXPECT_EQ(cardinal::format_with_commas(1005), "1,005");
    EXPECT_EQ(cardinal::format_with_commas(-1234567), "-1,234,567");
    EXPECT_EQ(cardinal::format_with_commas(INT64_MIN), "-9,223,372,036,854,775,808");
    const std::pair<const char*, std::optional<std::string>> written[] = {
        {"十", "10"}, {"一千", "1,000"}, {"一千万", "1,000万"}, {"一千二百萬", "1,200萬"}, {"三万", "3万"},
        {"一万零", "1万"}, {"三万五千", "35,000"}, {"三亿", "3亿"}, {"一亿二千万", "120,000,000"},
        {"三亿零", "3亿"}, {"一亿零五", "100,000,005"}, {"一万亿", std::nullopt}, {"万", std::nullopt},
    };
    for (const auto& [text, form] : written) EXPECT_EQ(cardinal::format_zh_cardinal(text), form) << text;
    EXPECT_EQ(cardinal::format_zh_ordinal("一千二百"), "1200");
    EXPECT_EQ(cardinal::format_zh_ordinal("三万"), "3万");
    EXPECT_EQ(cardinal::format_zh_ordinal("万"), "1万");
    EXPECT_EQ(cardinal::format_zh_ordinal("一万零"), "1万");
    EXPECT_EQ(cardinal::format_zh_ordinal("一万零五"), "10005");
    EXPECT_EQ(cardinal::format_zh_ordinal("亿万"), std::nullopt);
    EXPECT_EQ(cardinal::format_zh_money("一万零五"), "10005");
    EXPECT_EQ(cardinal::format_zh_money("一二"), std::nullopt);
}

TEST(ChineseNumberReader, TellsNumeralsFromTheCharactersBesideThem) {
    // Every digit, in both its forms, every place and every large unit is a numeral.
    for (const char32_t c : std::u32string_view(U"〇零一壹二两兩贰貳三叁參四肆五伍六陆陸七柒八捌九玖十拾百佰千仟万萬亿億")) {
        EXPECT_TRUE(cardinal::is_zh_numeral_char(c)) << static_cast<std::uint32_t>(c);
    }
    // Points, counters, other scripts' numerals and ASCII digits are none.
    for (const char32_t c : std::u32string_view(U"点點个個分之第兆廿卅壱弐参〡0a 数几")) {
        EXPECT_FALSE(cardinal::is_zh_numeral_char(c)) << static_cast<std::uint32_t>(c);
    }
}

TEST(ChinesePasses, RewriteWhatTheyReadAndCopyTheRest) {
    expectRewrites({
        // Day names and fixed words keep their numerals; a numeral right before one is no
        // word boundary ("十万一千").
        {&cardinal::replace_zh_numbers, "一心一意", "一心一意"},
        {&cardinal::replace_zh_numbers, "我们星期二一起去", "我们星期二一起去"},
        {&cardinal::replace_zh_numbers, "十分感谢", "十分感谢"},
        {&cardinal::replace_zh_numbers, "十分钟", "10分钟"},
        {&cardinal::replace_zh_numbers, "十万一千", "101,000"},
        {&cardinal::replace_zh_numbers, "一些人", "一些人"},
        {&cardinal::replace_zh_numbers, "第三", "第3"},
        {&cardinal::replace_zh_numbers, "三点五", "3点5"},
        {&cardinal::replace_zh_numbers, "万 亿万 萬億", "万 亿万 萬億"},
        {&cardinal::replace_zh_numbers, "一二三和二十一百", "一二三和二十一百"},
        {&cardinal::replace_zh_numbers, "一万亿", "一万亿"},
        {&cardinal::replace_zh_numbers, "no numerals \xFF here", "no numerals \xFF here"},
        // ASCII digits before a place or large unit are said in numerals; others stay.
        {&cardinal::spell_ascii_before_units, "3亿元", "三亿元"},
        {&cardinal::spell_ascii_before_units, "12万5千名", "十二万五千名"},
        {&cardinal::spell_ascii_before_units, "1005万和3.05亿", "一千零五万和三点零五亿"},
        {&cardinal::spell_ascii_before_units, "2024年有12345万", "2024年有12345万"},
        {&decimal::process, "三点一四", "3.14"},
        {&decimal::process, "零点五", "0.5"},
        {&decimal::process, "负三点五", "-3.5"},
        {&decimal::process, "負零点五", "-0.5"},
        {&decimal::process, "一万点五", "10,000.5"},
        {&decimal::process, "一千二百三十四点五六", "1,234.56"},
        {&decimal::process, "三點五", "3.5"},
        {&decimal::process, "点五和三点", "点五和三点"},
        {&decimal::process, "三点一四十", "3.14十"},
        {&decimal::process, "十一点半", "十一点半"},
        {&decimal::process, "一个点五", "一个点五"},
        {&decimal::process, "一二三点五", "一二3.5"},
        {&decimal::process, "负号", "负号"},
        {&fraction::process, "三分之一", "1/3"},
        {&fraction::process, "十分之一", "1/10"},
        {&fraction::process, "二又三分之一", "2又1/3"},
        {&fraction::process, "又三分之一", "又1/3"},
        // Hundredths said with 百 alone are a percentage.
        {&fraction::process, "百分之五十", "50%"},
        {&fraction::process, "百分之三点五的利率", "3.5%的利率"},
        {&fraction::process, "一百分之五", "5/100"},
        {&fraction::process, "三千分之一和一万分之三", "1/3000和3/10000"},
        {&fraction::process, "万分之一", "万分之一"},
        {&fraction::process, "三分之", "三分之"},
        {&fraction::process, "分之一", "分之一"},
        {&ordinal::process, "第二第三", "第2第3"},
        {&ordinal::process, "第一千二百", "第1200"},
        {&ordinal::process, "第三万", "第3万"},
        {&ordinal::process, "第一万零", "第1万"},
        {&ordinal::process, "第", "第"},
        {&ordinal::process, "第一二三名", "第一二三名"},
        {&whitelist::process, "人力资源部", "HR部"},
        {&whitelist::process, "他是博士", "他是PhD"},
        // A phrase that begins a longer word of its own stays: a postdoc, a firm's name.
        {&whitelist::process, "博士后研究员", "博士后研究员"}, {&whitelist::process, "他在做博士後", "他在做博士後"},
        {&whitelist::process, "博士伦隐形眼镜", "博士伦隐形眼镜"}, {&whitelist::process, "博士学位和博士后", "PhD学位和博士后"},
        {&whitelist::process, "刷卡机", "POS机"},
        {&whitelist::process, "脱氧核糖核酸和核糖核酸", "DNA和RNA"},
        {&whitelist::process, "人力资源人力资源", "HRHR"},
        {&whitelist::process, "平均学分绩点三点五", "GPA三点五"},
        {&whitelist::process, "", ""},
        {&word::process, "三百美元", "三百美元"},
    });
    EXPECT_EQ(whitelist::phrases().front().second, "GMAT");
    EXPECT_EQ(whitelist::phrases().back().second, "PhD");
}

TEST(ChineseMoneyPass, WritesTheSignBeforeTheAmount) {
    expectRewrites({
        {&money::process, "三百美元", "US$300"},
        {&money::process, "五十日元", "JPY¥50"},
        {&money::process, "五千印度卢布", "₹5000"},
        {&money::process, "二十欧元", "€20"},
        {&money::process, "三点五英镑", "£3.5"},
        {&money::process, "一百韩元", "₩100"},
        {&money::process, "三万元", "¥3万"},
        {&money::process, "三万零元", "¥3万"},
        {&money::process, "一千万元", "¥1000万"},
        {&money::process, "三万五千元", "¥35000"},
        {&money::process, "三亿元", "¥300000000"},
        {&money::process, "三点五万元", "¥3.5万"},
        {&money::process, "三点五亿元", "¥3.5亿"},
        {&money::process, "三点一十元", "¥3.1"},
        {&money::process, "公元二千元", "公元¥2000"},
        {&money::process, "纪元", "纪元"},
        {&money::process, "美元和元", "美元和元"},
        {&money::process, "一二三元", "¥一二三"},
        {&money::process, "点五元", "¥点五"},
        {&money::process, "三点万元", "¥三点万"},
        {&money::process, "两块五角", "两块五角"},
        {&money::process, "我有三百元和五美元", "我有¥300和US$5"},
        // A 万 after a 亿 keeps nothing: the amount is read whole.
        {&money::process, "一亿三万元", "¥100030000"},
        {&money::process, "一亿三千万元", "¥130000000"},
    });
}

TEST(ChineseTimeAndDatePasses, WriteClockTimesYearsMonthsAndDays) {
    expectRewrites({
        {&time::process, "三点十五分", "03:15"},
        {&time::process, "三点十五分二十秒", "03:15:20"},
        {&time::process, "十二点零五分", "12:05"},
        {&time::process, "三点十五分钟", "03:15钟"},
        {&time::process, "十一点半", "11点半"},
        {&time::process, "三点一刻", "3点1刻"},
        {&time::process, "三点", "3点"},
        {&time::process, "三点钟", "3点钟"},
        {&time::process, "三点十分", "03:10"},
        {&time::process, "三点五", "三点五"},
        {&time::process, "五分钟", "5分钟"},
        {&time::process, "三十秒钟", "30秒钟"},
        {&time::process, "分钟", "分钟"},
        {&time::process, "二十五点七十分", "25:70"},
        {&time::process, "他三点走，五分钟后回", "他3点走，5分钟后回"},
        {&time::process, "点", "点"},
        {&date::process, "二零二四年", "2024年"},
        {&date::process, "一九九八年", "1998年"},
        {&date::process, "二〇〇八年", "2008年"},
        {&date::process, "两年", "2年"},
        {&date::process, "十年和今年", "十年和今年"},
        {&date::process, "十二月二十五日", "12月25日"},
        {&date::process, "三月五号", "3月五号"},
        {&date::process, "纪元前二百年", "公元前二百年"},
        {&date::process, "纪元二年", "公元2年"},
        {&date::process, "纪元三世纪", "公元三世纪"},
        {&date::process, "纪元2020年", "公元2020年"},
        // Without a year after it 纪元 is a word of its own: a new age, an era of a realm.
        {&date::process, "开创了一个新纪元", "开创了一个新纪元"},
        {&date::process, "帝国纪元，第二章", "帝国纪元，第二章"},
        {&date::process, "纪元前的历史", "纪元前的历史"},
        {&date::process, "纪元后", "纪元后"},
        {&date::process, "新纪元与纪元前五百年", "新纪元与公元前五百年"},
    });
    EXPECT_EQ(date::process_suffix("五号和六号", "号"), "5号和6号");
}

using verbalith::tests::take;

TEST(ChineseItnSequence, RunsThePassesInOrderThroughTheCInterface) {
    const std::pair<const char*, const char*> cases[] = {
        {"三百美元", "US$300"},
        {"五十日元", "JPY¥50"},
        {"五千印度卢布", "₹5000"},
        {"三点五英镑", "£3.5"},
        {"三万元", "¥3万"},
        {"公元二千元", "公元¥2000"},
        {"一二三元", "¥一二三"},
        {"人力资源部", "HR部"},
        {"脱氧核糖核酸和核糖核酸", "DNA和RNA"},
        {"他是博士", "他是PhD"},
        {"三点一四", "3.14"},
        {"负三点五", "-3.5"},
        {"一千二百三十四点五六", "1,234.56"},
        {"三分之一", "1/3"},
        {"二又三分之一", "2又1/3"},
        {"百分之五十", "50%"},
        {"温度是零下五度", "温度是零下5度"},
        {"第二第三", "第2第3"},
        {"第一千二百", "第1200"},
        {"第三万", "第3万"},
        {"点五", "点5"},
        {"三点", "3点"},
        {"一个点五", "1个点5"},
        {"三点十五分二十秒", "03:15:20"},
        {"十二点零五分", "12:05"},
        {"十一点半", "11点半"},
        {"三点一刻", "3点1刻"},
        {"五分钟", "5分钟"},
        {"二十五点七十分", "25:70"},
        {"二零二四年", "2024年"},
        {"两年", "2年"},
        {"十二月二十五日", "12月25日"},
        {"纪元前二百年", "公元前200年"},
        {"十", "10"},
        {"壹万贰仟", "12,000"},
        {"一亿二千万", "120,000,000"},
        {"一千万", "1,000万"},
        {"一万零五", "10,005"},
        {"万", "万"},
        {"一二三", "一二三"},
        // Digit words led by a zero are a digit string, zeros and all.
        {"零零七", "007"}, {"零x零零aa", "0x00aa"}, {"把权限设为零六四四", "把权限设为0644"},
        {"一万亿", "一万亿"},
        {"平均学分绩点三点五", "GPA3.5"},
        {"一心一意", "一心一意"},
        {"等一下", "等一下"},
        // The previous and the next, zero in set terms, a list: no number.
        {"自上一次登录以来", "自上一次登录以来"},
        {"跳到下一行，返回上一级", "跳到下一行，返回上一级"},
        {"向下一百米", "向下100米"},
        // So is the one after a word that points at it.
        {"这一点很重要，那一次失败了", "这一点很重要，那一次失败了"},
        {"每一行都要检查", "每一行都要检查"},
        {"返回某一复数的值", "返回某一复数的值"},
        {"每一百米设一个站", "每100米设一个站"},
        // Nonzero, a verb said twice around 一, an element: no number either.
        {"命令以非零状态值退出。", "命令以非零状态值退出。"},
        {"矩阵中的非零元素", "矩阵中的非零元素"},
        {"你可以看一看这个文件，试一试", "你可以看一看这个文件，试一试"},
        {"由三元素组成", "由三元素组成"},
        {"插入零宽空格，不支持零长度数组", "插入零宽空格，不支持零长度数组"},
        {"计数器清零后归零，全零填充", "计数器清零后归零，全零填充"},
        {"三百零五个", "305个"},
        {"消息一览表", "消息一览表"},
        {"他想喝一点儿水", "他想喝一点儿水"},
        {"收入3亿美元", "收入US$300000000"},
        {"赚了3.5亿元", "赚了¥3.5亿"},
        // Integers joined by two points or more: a version, an address.
        {"版本二点零点一", "版本2.0.1"},
        {"一百二十七点零点零点一", "127.0.0.1"},
        {"Linux 二点六点二十五 以降", "Linux 2.6.25 以降"},
        {"一点三点六点一点四点一", "1.3.6.1.4.1"},
        {"Linux 一点三点十一", "Linux 1.3.11"},  // not a clock time at its second point
        {"二点零点十版", "2.0.10版"},
        {"一点点", "一点点"},
        // Set phrases whose numeral counts nothing.
        {"他一夜之间成名了", "他一夜之间成名了"},
        {"我们从零开始学习", "我们从零开始学习"},
        {"一开始就出错了", "一开始就出错了"}, {"规则序号从一开始", "规则序号从1开始"},
        {"请逐一检查每个文件", "请逐一检查每个文件"},
        {"这是惟一的办法", "这是惟一的办法"},
        {"这些都是第二手资料", "这些都是第二手资料"},
        {"买了一台二手电脑", "买了1台二手电脑"},
        {"值得一提的是它很快", "值得一提的是它很快"},
        {"他们一贯如此，这是一流的软件", "他们一贯如此，这是一流的软件"},
        {"不能一概而论，他一如既往", "不能一概而论，他一如既往"},
        // 数 before a place: some hundreds, no number.
        {"一直协调着数百位开发人员的工作", "一直协调着数百位开发人员的工作"},
        {"数以百万的用户", "数以百万的用户"},
        {"影响了数十万台服务器", "影响了数十万台服务器"},
        {"数以千计的志愿者", "数以千计的志愿者"},
        {"这需要数千个软件包，共三百个", "这需要数千个软件包，共300个"},
        // 数 before a place and a currency: some hundreds of yuan, no amount.
        {"损失数亿元", "损失数亿元"},
        {"数亿人使用", "数亿人使用"},
        {"数万元的投资", "数万元的投资"},
        {"数千元", "数千元"},
        {"数百万元", "数百万元"},
        {"数十亿美元", "数十亿美元"},
        {"数亿个", "数亿个"},
        {"数千万元资金", "数千万元资金"},
        {"数十万元", "数十万元"},
        {"数亿次请求", "数亿次请求"},
        {"共花了十元，损失数万元", "共花了¥10，损失数万元"},
        {"耗时数十小时", "耗时数十小时"}, {"输出倒数十行", "输出倒数10行"}, {"参数十个", "参数10个"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "zh");
}

TEST(ChineseItnSequence, KeepsNumeralsThatNameRatherThanCount) {
    const std::pair<const char*, const char*> cases[] = {
        // A star: its asterism or lunar mansion and its number; a moon of a planet.
        {"天津四是天鹅座最亮的星", "天津四是天鹅座最亮的星"},
        {"轩辕十四(Regulus)", "轩辕十四(Regulus)"},
        {"大陵五是著名的食变星", "大陵五是著名的食变星"},
        {"角宿一(Spica)和参宿七(Rigel)", "角宿一(Spica)和参宿七(Rigel)"},
        {"柳宿增三", "柳宿增三"},
        {"刍藁增二(Mira)", "刍藁增二(Mira)"},
        {"天枢[北斗一](Dubhe)", "天枢[北斗一](Dubhe)"},
        {"五车二(Capella)", "五车二(Capella)"},
        {"火卫一(Phobos)", "火卫一(Phobos)"},
        {"木卫三比水星还大", "木卫三比水星还大"},
        {"杵二(Tchou)", "杵二(Tchou)"},
        // The same names before a count count.
        {"天津三年", "天津3年"}, {"王良三个月", "王良3个月"}, {"他下台三次", "他下台3次"}, {"杵二根", "杵2根"},
        // Kinds of music: staves, strings, tuplets, ensembles, chords, values of notes.
        {"三线谱", "三线谱"}, {"三弦琴", "三弦琴"}, {"七连音符", "七连音符"}, {"弦乐三重奏", "弦乐三重奏"},
        {"九和弦", "九和弦"}, {"二分休止符", "二分休止符"}, {"四分倚音记号", "四分倚音记号"},
        {"二全休止符", "二全休止符"}, {"八孔竖笛", "八孔竖笛"}, {"四折页", "四折页"},
        {"三根弦", "3根弦"}, {"六十四分音符", "64分音符"},
        // Tunings named by a prime, commas of tuning, the slashed zero, a clan.
        {"高一个十一调的1/4", "高一个十一调的1/4"}, {"十七调音差", "十七调音差"}, {"低两个七分号", "低2个七分号"},
        {"斜杠零 (zero)", "斜杠零 (zero)"}, {"带斜线零的字体", "带斜线零的字体"},
        {"巨人一族", "巨人一族"}, {"精灵一族的传说", "精灵一族的传说"},
        {"第一族元素", "第1族元素"}, {"十一个人", "11个人"}, {"三个分号", "3个分号"},
        // Intervals after their direction, octaves after their register or number.
        {"上方 二度", "上方 二度"}, {"移高八度", "移高八度"}, {"八度音阶", "八度音阶"}, {"第 3 八度", "第 3 八度"},
        {"温度升高八度", "温度升高8度"}, {"下方 降五度", "下方 降5度"},
        // The previous, the next and the last; a large stretch of something.
        {"返回前一页", "返回前一页"}, {"播放后一首", "播放后一首"}, {"最后一行", "最后一行"},
        {"地上有一大片水", "地上有一大片水"},
        {"提前一天出发", "提前1天出发"}, {"之后一年", "之后1年"}, {"前一百名", "前100名"},
        // The degree of a curve, a polynomial or an equation; the times something happens count.
        {"求这条二次曲线的焦点", "求这条二次曲线的焦点"}, {"三次样条插值很平滑", "三次样条插值很平滑"},
        {"拟合一个二次多项式", "拟合一个二次多项式"}, {"画出三次贝塞尔曲线", "画出三次贝塞尔曲线"},
        {"二次曲面的法向量", "二次曲面的法向量"}, {"四次曲线的拐点", "四次曲线的拐点"}, {"二次型的矩阵", "二次型的矩阵"},
        {"这是一条三次曲線", "这是1条三次曲線"}, {"二次插值算法", "二次插值算法"}, {"这个二次项的系数", "这个二次项的系数"},
        {"二次贝塞尔曲线的控制点", "二次贝塞尔曲线的控制点"}, {"一元二次函数", "一元二次函数"},
        {"他来了三次", "他来了3次"}, {"重复二次", "重复2次"}, {"第二次曲线拟合", "第2次曲线拟合"},
        // A project or a model after the count is what was counted.
        {"这个月做了五次项目汇报", "这个月做了5次项目汇报"}, {"本年度進行了三次項目審計", "本年度進行了3次項目審計"},
        {"已经发生过四次型号变更", "已经发生过4次型号变更"}, {"他们更換過三次型號", "他们更換過3次型號"},
        {"我们只做过一次项目复盘", "我们只做过1次项目复盘"}, {"三次項的係數", "三次項的係數"},
        // Another point and any point, as another line; one o'clock is a time.
        {"选择另一点", "选择另一点"}, {"连接另一点的直线", "连接另一点的直线"}, {"任一点都可以", "任一点都可以"},
        {"到另一点的距离", "到另一点的距离"}, {"另一点在圆上", "另一点在圆上"}, {"经过另一點", "经过另一點"},
        {"任一点的坐标", "任一点的坐标"}, {"取另一点", "取另一点"}, {"从另一点出发", "从另一点出发"},
        {"以任一点为圆心", "以任一点为圆心"}, {"设另一点为B", "设另一点为B"},
        {"下午一点开会", "下午1点开会"}, {"另一点半出发", "另1点半出发"},
        // "vs." as the other direction says it, between the two things set against each other.
        {"静音：%1 dui %2", "静音：%1 vs. %2"}, {"海拔 dui 时间 坐标", "海拔 vs. 时间 坐标"}, {"CPU dui GPU", "CPU vs. GPU"},
        {"ni shuo de dui ma", "ni shuo de dui ma"},
        // A title before a name as said in pinyin, but not among pinyin or before no name.
        {"当前的 boshi Geo 文件", "当前的 Dr. Geo 文件"}, {"boshi Who 的剧集", "Dr. Who 的剧集"},
        {"xiansheng Bean 来了", "Mr. Bean 来了"}, {"jiaoshou Wang 的课", "Prof. Wang 的课"},
        {"taitai Smith 说", "Mrs. Smith 说"}, {"nvshi Li 的信", "Ms. Li 的信"},
        {"boshi Jekyll 和 xiansheng Hyde", "Dr. Jekyll 和 Mr. Hyde"}, {"此 boshi Geo 文件包含扇形", "此 Dr. Geo 文件包含扇形"},
        {"ta shi boshi Li", "ta shi boshi Li"}, {"他是 boshi 。", "他是 boshi 。"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "zh");
}

// Vague amounts (几千, 上千, 千万年), together (一道使用), as soon as (一离开), two's
// complement and the digit zero named (数字零填充) are no counts; the same characters
// beside a count still count.
TEST(ChineseItnSequence, KeepsVagueAmountsAndWordsOfOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"几千万年前形成", "几千万年前形成"}, {"几千年的历史", "几千年的历史"}, {"来了几百人", "来了几百人"},
        {"幾十個檔案", "幾十個檔案"}, {"上千人参加", "上千人参加"}, {"上千万年的历史", "上千万年的历史"},
        {"千万年来如此", "千万年来如此"}, {"与 X 一道使用。", "与 X 一道使用。"}, {"和他一道去", "和他一道去"},
        {"立即，一离开文件夹", "立即，一离开文件夹"}, {"用前导数字零填充空白位", "用前导数字0填充空白位"},
        {"做了一道菜", "做了1道菜"}, {"一千万年以前", "1,000万年以前"}, {"上百次", "上百次"},
        {"零填充模式", "零填充模式"}, {"茶几上", "茶几上"},
        {"要对负二进制数应用二的补码表示法。", "要对负二进制数应用二的补码表示法。"}, {"一的補碼", "一的補碼"},
        {"二的倍数", "2的倍数"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "zh");
}

// Every unit the sentence route says in pinyin after a number comes back as its sign, a
// speed's three words as one; a unit's word away from a number stays a word.
TEST(ChinesePinyinUnits, AfterANumberAreWrittenAsTheirSigns) {
    const std::pair<const char*, const char*> cases[] = {
        {"等待 wu miao 后", "等待 5s 后"},
        {"长度 san mi 的线", "长度 3m 的线"},
        {"持续 er xiaoshi 后", "持续 2h 后"},
        {"间隔 shi fenzhong", "间隔 10min"},
        {"尺寸 shi er yingcun 的屏幕", "尺寸 12in 的屏幕"},
        {"高 liu yingchi", "高 6ft"},
        {"重 wu ke 左右", "重 5g 左右"},
        {"重 san bang", "重 3lb"},
        {"重 ba angsi", "重 8oz"},
        {"载重 er dun", "载重 2t"},
        {"容量 er sheng 的瓶", "容量 2L 的瓶"},
        {"温度 qi shi huashidu 左右", "温度 70\xC2\xB0" "F 左右"},
        {"速度 wu mi mei miao 左右", "速度 5m/s 左右"},
        {"速度 yi bai gongli mei xiaoshi", "速度 100km/h"},
        {"时速 liu shi yingli mei xiaoshi 左右", "时速 60mph 左右"},
        {"关: (er mi)/s", "关: (2m)/s"},
        {"走了 er gongli mei tian", "走了 2km mei tian"},
        {"ke 和 mi 都是字", "ke 和 mi 都是字"},
        // Symbols of electronics stay as written after the number.
        {"电阻 yi kΩ 的", "电阻 1 kΩ 的"},
        {"宽度 shi mil 的", "宽度 10 mil 的"},
        {"宽度 ba mils 的线", "宽度 8 mils 的线"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "zh");
}

}  // namespace
}  // namespace verbalith::itn::zh
