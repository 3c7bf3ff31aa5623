#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_context_readings.hpp"

#include <gtest/gtest.h>

#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string_view character : platform::unicode::graphemes(text)) out.emplace_back(character);
    return out;
}

TEST(MandarinContextReadings, ThePolyphoneTheNeighboursDecide) {
    const struct {
        const char* text;
        std::size_t at;  // the character's index
        std::optional<std::string> reading;
    } cases[] = {
        {"路很长", 2, "cháng"},   {"太长了", 1, "cháng"},   {"非常长", 2, "cháng"}, {"他长得高", 1, std::nullopt},
        {"长大", 0, std::nullopt}, {"好长大", 1, std::nullopt},
        {"睡个好觉", 3, "jiào"},   {"睡觉", 1, "jiào"},      {"好觉得", 1, std::nullopt}, {"觉得", 0, std::nullopt},
        {"你得去", 1, "děi"},     {"我们得走", 2, "děi"},   {"我得到了", 1, std::nullopt}, {"你得了", 1, std::nullopt},
        {"跑得快", 1, std::nullopt}, {"我得", 1, std::nullopt},
        // Return: before money or a debt, or before a person and what is given back.
        {"我还你钱", 1, "huán"},  {"他还我一本书", 1, "huán"}, {"还钱", 0, "huán"},    {"按时还款", 2, "huán"},
        {"还你们一个公道", 0, "huán"}, {"还我！", 0, "huán"},     {"还债", 0, "huán"},
        {"我还没吃", 1, std::nullopt}, {"你还好吗", 1, std::nullopt}, {"比你还高", 2, std::nullopt},
        {"还是你去", 0, std::nullopt}, {"还有我", 0, std::nullopt},   {"还他妈的贵", 0, std::nullopt},
        {"他还要钱", 1, std::nullopt},
        // 还给: still, where something more is done for the person after 给.
        {"他还给我买了书", 1, "hái"},  {"妈妈还给我们做饭", 2, "hái"}, {"还给他打个电话", 0, "hái"},
        {"把书还给我", 2, std::nullopt}, {"还给我。", 0, std::nullopt},   {"还给他一本书", 0, std::nullopt},
        {"还给你们的钱", 0, std::nullopt}, {"钱被他还给我们家", 3, std::nullopt}, {"还给图书馆", 0, std::nullopt},
        // A line of text after a number or a word that counts lines; one line is yì háng.
        {"有 360 行代码", 6, "háng"}, {"删除第 5 行", 6, "háng"}, {"每行最多", 1, "háng"}, {"输出前十行", 4, "háng"},
        {"插入一个空行", 5, "háng"},  {"两行注释", 1, "háng"},    {"需要换行", 3, "háng"}, {"逐行读取", 1, "háng"},
        {"多行文本", 1, "háng"},      {"这一行太长", 2, "háng"},   {"这一行太长", 1, "yì"},
        {"统一行动", 2, std::nullopt}, {"一行人", 1, std::nullopt}, {"一行人", 0, std::nullopt},
        {"去旅行", 2, std::nullopt},  {"这样不行", 3, std::nullopt}, {"行", 0, std::nullopt},
        // 曾 in a name (after a name's hyphen or dot, before a title) is zēng; ever, elsewhere.
        {"奥包乌伊-曾普伦", 5, "zēng"}, {"约翰·曾", 3, "zēng"}, {"曾先生今天不在", 0, "zēng"},
        {"请联系曾老师", 3, "zēng"},  {"曾女士的电话", 0, "zēng"}, {"我曾去过", 1, std::nullopt},
        {"曾经理解", 0, std::nullopt}, {"曾总结过", 0, std::nullopt}, {"未曾记录", 1, std::nullopt},
        {"曾", 0, std::nullopt},
        // Narrowed where a word around the character reads it otherwise.
        {"特别为您准备", 2, "wèi"},     {"坚持为人民服务", 2, "wèi"},   {"我们保证为每位用户提供", 4, "wèi"},
        {"该软件为用户提供多种主题", 3, "wèi"}, {"经理为员工争取", 2, "wèi"}, {"活动期间为用户提供", 4, "wèi"},
        {"信号质量差", 4, std::nullopt}, {"性能变差", 3, std::nullopt},  {"矢量差", 2, "chā"}, {"总变差", 2, "chā"},
        {"强调整体设计", 1, std::nullopt}, {"他强调和平", 2, std::nullopt},
        {"值得知道", 1, "de"},          {"觉得知道", 1, "de"},          {"我们现在就得出发", 5, "děi"},
        {"单行道", 1, std::nullopt},    {"单行本", 1, std::nullopt},    {"出行首选", 1, std::nullopt},
        {"你们应用心学习", 2, "yīng"},   {"测量程序", 1, std::nullopt},  {"天空白云", 1, std::nullopt},
        {"导弹出现", 1, std::nullopt},   {"首相对此表示", 1, std::nullopt}, {"海军上将尼米兹", 3, std::nullopt},
        {"郑重申明", 1, std::nullopt},   {"此时长官", 2, std::nullopt},
        // 为 after a verb that turns or names a thing is into or as, wéi; for and because, wèi.
        {"转换为会议", 2, "wéi"},     {"日历未标为离线使用", 4, "wéi"}, {"将默认值设置为零", 6, "wéi"},
        {"另存为 PDF", 2, "wéi"},     {"导出为图片", 2, "wéi"},       {"选为默认", 1, "wéi"},
        {"因为网络错误", 1, std::nullopt}, {"为了安全起见", 0, std::nullopt}, {"这是为什么", 2, std::nullopt},
        {"为您服务", 0, std::nullopt}, {"换为了", 1, std::nullopt},
        // 为 before a value is is, wéi; before a count of things, for.
        {"利率为百分之三点五", 2, "wéi"}, {"十二 > 七 为真", 7, "wéi"}, {"默认值为 零", 3, "wéi"},
        {"单位为千字节", 2, "wéi"},   {"温度为零下五度", 2, "wéi"},   {"结果为空", 2, "wéi"},
        {"为一个人准备晚餐", 0, std::nullopt}, {"为三位用户创建账户", 0, std::nullopt},
        {"因为 零 不能作除数", 1, std::nullopt}, {"为 三 位用户", 0, std::nullopt},
        // As or is after a verb that shows, joins or keeps a thing, after the noun the value is of,
        // and in 以 … 为; for before the one a thing is done for.
        {"文件大小显示为兆字节", 6, "wéi"}, {"两个账户合并为一个", 6, "wéi"}, {"此设备被识别为打印机", 6, "wéi"},
        {"原始值保留为备份", 5, "wéi"},     {"签名验证为有效", 4, "wéi"},     {"日期格式为年月日", 4, "wéi"},
        {"图片后缀为大写", 4, "wéi"},       {"此程序为自由软件", 3, "wéi"},   {"以小时为单位计算", 3, "wéi"},
        {"以此点为圆心", 3, "wéi"},         {"则为", 1, "wéi"},
        {"软件会为您下载更新", 3, std::nullopt}, {"盒子为您保存文件", 2, std::nullopt},
        {"经理为大家准备了午餐", 2, std::nullopt}, {"程序为自己", 2, std::nullopt},
        {"所以为了安全", 2, std::nullopt},     {"以便为用户", 2, std::nullopt},
        {"可以为此项目添加标签", 2, "wèi"},    {"系统可以为你自动备份", 4, "wèi"}, {"合并为了", 2, std::nullopt},
        // Is after a verb that ends in what it makes of a thing, after a verb that sets a thing to
        // another, after a choice's number, before a unit and before no or read-only.
        {"页面宽度限制为八百像素", 6, "wéi"}, {"地图被绘制为矢量图形", 5, "wéi"}, {"把表格打印为文档", 5, "wéi"},
        {"此项被定义为默认", 5, "wéi"},       {"超时的题目计为错误", 6, "wéi"},   {"人们称其为北极星", 4, "wéi"},
        {"目录通常为主目录", 4, "wéi"},       {"时间用毫秒为单位", 5, "wéi"},     {"值 一 为自动", 4, "wéi"},
        {"如果此选项为否", 5, "wéi"},         {"分区为只读", 2, "wéi"},         {"请设置背景颜色为白色", 7, "wéi"},
        {"切换当前图层为可见", 6, "wéi"},     {"保存当前会话为模板", 6, "wéi"},
        {"他常为别人着想", 2, std::nullopt},  {"设置程序为您下载", 4, std::nullopt}, {"限制为用户提供的服务", 2, "wèi"},
        {"保存游戏为每位玩家", 4, std::nullopt}, {"为单位提供", 0, std::nullopt}, {"指定一个类或者为子类型定义", 7, std::nullopt},
        {"重置 Aggressiveness 滑动条为默认值", 21, "wéi"}, {"将其调节为一秒", 4, "wéi"}, {"要玩的棋盘方为", 6, "wéi"},
        // Again before a verb of doing a thing over; not where 重 ends a word of weight.
        {"请重试一次", 1, "chóng"}, {"重启计算机", 0, "chóng"}, {"窗口重绘很慢", 2, "chóng"},
        {"重做上一步", 0, "chóng"}, {"密码重置邮件", 2, "chóng"}, {"不重复", 1, "chóng"},
        {"重命名文件", 0, "chóng"}, {"这很重要", 2, std::nullopt}, {"重量单位", 0, std::nullopt},
        {"尊重用户隐私", 1, std::nullopt}, {"权重设置", 1, std::nullopt}, {"重", 0, std::nullopt},
        // A character a phrase ending in it would misread, its next word deciding it.
        {"从菜单中选择颜色", 3, "zhōng"}, {"在表格中选取一行", 3, "zhōng"}, {"选中此项", 1, std::nullopt},
        {"报告中将列出收入", 3, "jiāng"}, {"用户名将显示在这里", 3, "jiāng"}, {"选中的点将移动", 4, "jiāng"},
        {"他是陆军中将", 5, std::nullopt}, {"中将军衔", 1, std::nullopt},
        {"请检查条目的内容", 5, "de"},   {"题目的要求", 2, "de"},   {"坐标的单位", 2, "de"},
        {"输入的确切日期", 2, "de"},     {"他们的目的是", 4, std::nullopt}, {"我的确不知道", 1, std::nullopt},
        {"三角形相似", 3, "xiāng"},      {"多边形相交", 3, "xiāng"}, {"照相机", 1, std::nullopt},
        {"默认分组", 2, "fēn"},          {"文本分隔符", 2, "fēn"},   {"部分用户", 1, std::nullopt},
        {"充分利用", 1, std::nullopt},   {"部分类型", 1, std::nullopt},
        {"微调参数", 1, "tiáo"},         {"大小调整", 2, "tiáo"},    {"调用函数", 0, std::nullopt},
        {"单调递增", 1, std::nullopt}, {"音调控制", 1, std::nullopt}, {"小调和弦", 1, std::nullopt},
        {"您必须为用户指定", 3, std::nullopt}, {"值必须为非负", 3, "wéi"}, {"数以百计的志愿者就为它编写", 10, std::nullopt},
        {"以预览为该收件人", 3, std::nullopt},
        // Readings the dictionary lists second for these characters, where they are the common ones.
        {"似乎没有", 0, "sì"},   {"类似的交易", 1, "sì"},  {"像雪似的", 2, std::nullopt},
        {"误差范围", 1, "chā"},  {"标准偏差", 3, "chā"},   {"矢量差", 2, "chā"}, {"总变差", 2, "chā"},    {"质量很差", 3, std::nullopt},
        {"月度预算", 1, "dù"},   {"揣度", 1, std::nullopt},
        {"视频时长", 3, "cháng"}, {"步长设置", 1, "cháng"}, {"延长时间", 1, "cháng"},
        {"班长", 1, std::nullopt}, {"经济增长", 3, std::nullopt}, {"同时长出", 2, std::nullopt},
        // A line in the command line and at a line's ends.
        {"命令行选项", 2, "háng"}, {"在行尾添加", 1, "háng"}, {"移到行首", 2, "háng"}, {"单行文本", 1, "háng"},
        {"执行首个任务", 1, std::nullopt}, {"进行首次设置", 1, std::nullopt},
        // Applying and an application; should after 理.
        {"重新启动应用", 4, "yìng"}, {"点击应用按钮", 2, "yìng"}, {"无法应用补丁", 2, "yìng"},
        {"您理应用新密码", 2, std::nullopt}, {"应该", 0, std::nullopt},
        // A word the phrase before it would take the first character of.
        {"如何处理这个错误", 2, "chǔ"}, {"用脚本来处理日志", 4, "chǔ"}, {"最大处理器", 2, "chǔ"},
        {"此处理解为", 1, std::nullopt}, {"在此处输入", 2, std::nullopt},
        {"附件数量", 2, "shù"}, {"事件数据", 2, "shù"}, {"文件数目", 2, "shù"}, {"倒数第二", 1, std::nullopt},
        {"隐藏全部曲目", 4, "qǔ"}, {"搜索曲名", 2, "qǔ"}, {"播放下一曲", 4, "qǔ"},
        {"这一曲线", 2, std::nullopt}, {"二次曲线", 2, std::nullopt},
        {"从日志来得知原因", 4, "dé"}, {"系统会得出近似值", 3, "dé"}, {"看得出来", 1, std::nullopt},
        {"下一会计年度", 2, "kuài"}, {"系统会计算总额", 2, std::nullopt}, {"费用会计入成本", 2, std::nullopt},
        {"输入非空白字符", 3, "kòng"}, {"按空格键", 1, "kòng"}, {"清空回收站", 1, std::nullopt},
        {"表明当前状态", 2, "dāng"}, {"当作", 0, std::nullopt},
        {"手动弹出光盘", 2, "tán"}, {"子弹", 1, std::nullopt},
        {"轨道长度", 2, "cháng"},
        {"查看所有分录", 4, "fēn"}, {"设定分数的格式", 2, "fēn"}, {"经过分析", 2, "fēn"}, {"确定分册", 2, "fēn"},
        {"后代辈分数", 3, std::nullopt},
        {"底部分组显示", 2, "fēn"}, {"顶部分隔线", 2, "fēn"}, {"这部分组件", 2, std::nullopt}, {"一部分组员", 2, std::nullopt},
        // Must at least; taking a thing as another after should; loading down or up, and a record.
        {"至少得有一个文件", 2, "děi"}, {"起码得等五分钟", 2, "děi"}, {"最少得到三票", 2, std::nullopt},
        {"应当作十六进制读取", 1, "dàng"}, {"应当作为默认值", 1, std::nullopt}, {"应当作出决定", 1, std::nullopt},
        {"正在下载地图", 3, "zài"}, {"上载文件", 1, "zài"}, {"载入文件失败", 0, "zài"}, {"历史记载", 3, "zǎi"},
        {"加载", 1, std::nullopt},
        // The complement before a degree; the Buddha and a name's fó, fú only in 仿佛.
        {"会被绘制得更亮", 4, "de"}, {"跑得很快", 1, "de"}, {"获得更多", 1, std::nullopt}, {"我得很小心", 1, "děi"},
        {"佛罗里达", 0, "fó"}, {"哈佛天文台", 1, "fó"}, {"仿佛将始终", 1, "fú"},
        // Long before the thing that is, a length after what it measures, not where a thing grows.
        {"使用长名字", 2, "cháng"}, {"椭圆的长轴", 3, "cháng"}, {"图像的长边", 3, "cháng"}, {"校长名单", 1, std::nullopt},
        {"步长大于十", 1, "cháng"}, {"最初步长大小", 3, "cháng"}, {"日长", 1, "cháng"}, {"孩子长大了", 2, std::nullopt},
        {"时长大", 1, std::nullopt},
        // Paying back a loan, a meter's range, a place in a name.
        {"提前还贷", 2, "huán"}, {"仪表的量程", 3, "liàng"}, {"测量长度", 1, std::nullopt},
        {"火地岛的时区", 1, "dì"}, {"印地安纳州", 1, "dì"}, {"正确地安装", 2, std::nullopt},
        // Two of a thing counted is liǎng; a number's digit, an order, a month, a fraction and a
        // decimal keep èr.
        {"放着二个杯子", 2, "liǎng"}, {"花了二小时", 2, "liǎng"}, {"二块五一斤", 0, "liǎng"}, {"下午二点三十分", 2, "liǎng"},
        {"我们二点见", 2, "liǎng"},   {"休息二分钟", 2, "liǎng"}, {"住了二年", 2, "liǎng"},   {"花了二元", 2, "liǎng"},
        {"第二个问题", 1, std::nullopt}, {"十二岁", 1, std::nullopt}, {"二十二个", 0, std::nullopt}, {"二十二个", 2, std::nullopt},
        {"二月的事", 0, std::nullopt},  {"二分之一", 0, std::nullopt}, {"二点五元", 0, std::nullopt}, {"二年级", 0, std::nullopt},
        {"二次方程", 0, std::nullopt},  {"星期二见", 2, std::nullopt}, {"住在二楼", 2, std::nullopt},
        {"二次协商失败", 0, std::nullopt}, {"二元运算符", 0, std::nullopt}, {"第%二个片断", 2, std::nullopt},
        // Long before a length or a time it measures; not a gain in weight or age, nor 达成.
        {"电影长二小时", 2, "cháng"}, {"河长六千公里", 1, "cháng"}, {"会议长达三小时", 2, "cháng"}, {"绳子长约五米", 2, "cháng"},
        {"又长两斤", 1, std::nullopt}, {"长一岁", 0, std::nullopt}, {"议长达成协议", 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MandarinContextReadings::reading(characters(c.text), c.at), c.reading) << c.text << " at " << c.at;
}

TEST(MandarinContextReadings, LatinLettersByTheirNames) {
    EXPECT_EQ(MandarinContextReadings::letterNames("GDP"), (std::vector<std::string>{"ji4", "di4", "pi4"}));
    EXPECT_EQ(MandarinContextReadings::letterNames("xW"),
              (std::vector<std::string>{"ai4", "ke4", "si1", "da2", "bu4", "liu3"}));
    EXPECT_EQ(MandarinContextReadings::letterNames("iPhone"),
              (std::vector<std::string>{"ai4", "pi4", "ai4", "qi1", "ou1", "en1", "yi4"}));
    for (const char* text : {"", "A1", "é", "Google!"}) EXPECT_EQ(MandarinContextReadings::letterNames(text), std::nullopt) << text;
}

}  // namespace
}  // namespace kestrune::tts
