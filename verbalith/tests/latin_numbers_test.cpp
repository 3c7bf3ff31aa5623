// Chinese, Japanese and Hindi sentences say their numbers in Latin letters (pinyin,
// romaji, romanised Hindi), Chinese and Japanese also where the digits are written into
// the characters, and the spoken-to-written side writes those words back in digits: the
// number survives the round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using tests::take;

struct Case {
    const char* lang;
    const char* in;
    const char* out;
};

std::string withoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

TEST(CjkDigitsInSentences, AreSaidInTheLanguagesLatinWords) {
    const Case cases[] = {
        {"zh", "已下载3个文件", "已下载 san 个文件"},
        {"zh", "第2章介绍安装步骤", "di er 章介绍安装步骤"},
        {"zh", "共有1024条记录", "共有 yi qian ling er shi si 条记录"},
        {"zh", "硬盘使用了75%的空间", "硬盘使用了 bai fen zhi qi shi wu 的空间"},
        {"zh", "精度为0.5毫米", "精度为 ling dian wu 毫米"},
        {"ja", "ファイルが3つあります", "ファイルが san つあります"},
        {"ja", "第2章", "dai ni 章"},
        {"ja", "3.14を入力", "san ten ichi yon を入力"},
        // A yen sign before the number and a degree sign after it are said with it.
        {"zh", "温度为25°C", "温度为 er shi wu sheshidu"},
        {"zh", "室温保持在20℃左右", "室温保持在 er shi sheshidu 左右"},
        {"zh", "共¥1200", "共 yi qian er bai yuan"},
        {"zh", "售价￥30起", "售价 san shi yuan 起"},
        {"ja", "気温25°C", "気温 ni juu go do"},
        {"ja", "価格は¥100です", "価格は hyaku en です"},
        {"ja", "水温は18℃です", "水温は juu hachi do です"},
        // A date written into the text is said as a date, its year digit by digit in
        // Chinese, not number by number.
        {"zh", "本版本于2019年3月8日发布", "本版本于 er ling yi jiu nian san yue ba ri 发布"},
        {"zh", "会议定于5月20日召开", "会议定于 wu yue er shi ri 召开"},
        {"ja", "2018年4月14日に修正", "ni sen juu hachi nen yon gatsu juu yokka に修正"},
        {"ja", "締切は2020年6月1日です", "締切は ni sen ni juu nen roku gatsu tsuitachi です"},
        {"zh", "第3个月", "di san 个月"},
        // A version or address set apart says its groups one by one, not as one number.
        {"zh", "需要 Linux 2.6.32 或更高版本", "需要 Linux er dian liu dian san shi er 或更高版本"},
        {"zh", "服务器地址为 10.0.0.1 时", "服务器地址为 shi dian ling dian ling dian yi 时"},
        {"ja", "カーネル 4.19.0 以降で有効", "カーネル yon ten juu kyuu ten zero 以降で有効"},
        // A list written with commas, or numbers a blank apart, is no number grouped by
        // thousands: each keeps its value. Japanese marks a fraction with a point only.
        {"zh", "4页小册子：输入 4,1,2,3", "si 页小册子：输入 4,1,2,3"},
        {"zh", "返回 3,14159", "返回 3,14159"},
        {"zh", "公式 =F(0.05,1.5,100) 返回结果", "公式 =F(0.05,1.5,100) 返回结果"},
        {"zh", "卷组 vg 2 0 0 个", "卷组 vg er ling ling 个"},
        {"zh", "总计 25,000 元", "总计 er wan wu qian 元"},
        {"ja", "引数は 3,5,7 です", "引数は 3,5,7 です"},
        {"ja", "座標 12,34 の位置", "座標 12,34 の位置"},
        {"ja", "合計 25,000 円です", "合計 ni man go sen 円です"},
        {"ja", "非圧縮サイズ: 8,316 k", "非圧縮サイズ: hassen sanbyaku juu roku k"},
        // A ratio is no clock time: a clock's minutes have two digits.
        {"zh", "宽高比 (4:3, 16:9)。", "宽高比 (4:3, 16:9)。"},
        {"zh", "比例 1:2 的图像", "比例 1:2 的图像"},
        {"zh", "按 5:4 显示", "按 5:4 显示"},
        {"zh", "会议在 9:30 开始", "会议在 jiu dian san shi fen 开始"},
        // Glued to the words, a clock time is said as set apart.
        {"zh", "10:30开始", "shi dian san shi fen 开始"},
        // Names, versions and paths keep their digits.
        {"zh", "x86架构和UTF-8编码", "x86架构和UTF-8编码"},
        {"zh", "Kerberos 5认证失败", "Kerberos 5认证失败"},
        {"zh", "[版本2 EABI]", "[版本2 EABI]"},
        {"zh", "请输入007号", "请输入007号"},
        {"zh", "1.8.6版", "1.8.6版"},
        {"ja", "IPv4アドレス", "IPv4アドレス"},
        // The dash of a spaced range stays between the readings.
        {"ja", "s : 秒 (0 - 59)", "s : 秒 (zero - go juu kyuu)"},
        {"zh", "范围 (10 - 20)", "范围 (shi - er shi)"},
        // An English sentence in a catalogue keeps its digits, as the other direction
        // keeps a text without CJK characters; a number with a unit alone is still said.
        {"zh", "Line 7 - the number of inodes", "Line 7 - the number of inodes"},
        {"zh", "Use port 8080 by default", "Use port 8080 by default"},
        {"ja", "Copyright 2019 the authors", "Copyright 2019 the authors"},
        {"ja", "Retry after 30 seconds", "Retry after 30 seconds"},
        {"zh", "Linux 2.6 内核", "Linux er dian liu 内核"},
        {"ja", "100 km/h", "hyaku kiromeetoru mai ji"},
        // So does an English clause within the sentence; the digits of the rest, and of an
        // address beside a year, are still said.
        {"ja", "3つのファイルがあり、returns 3 if the value is found in the list.",
         "san つのファイルがあり、returns 3 if the value is found in the list."},
        {"zh", "共有3个文件 (the file has 2 lines but the header needs 4) 时请检查。",
         "共有 san 个文件 (the file has 2 lines but the header needs 4) 时请检查。"},
        {"ja", "英語の原文は「wait 5 seconds before you try again」です。", "英語の原文は「wait 5 seconds before you try again」です。"},
        {"zh", "消息「only 1 copy of the book is left」表示库存不足。", "消息「only 1 copy of the book is left」表示库存不足。"},
        {"ja", "ヒント: press the key 3 times to reset the counter。", "ヒント: press the key 3 times to reset the counter。"},
        {"zh", "网站 www.gnome.org 2019", "网站 w w w dian g n o m e dian o r g er qian ling yi shi jiu"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_normalize_sentence_lang, cases);
}

TEST(LatinNumbers, AreWrittenBackInDigits) {
    const Case cases[] = {
        {"zh", "剩余 shi er 个任务", "剩余 12 个任务"},
        {"zh", "共有 yi qian ling er shi si 条", "共有 1024 条"},
        {"zh", "共 yi yi er qian san bai si shi wu wan liu qian qi bai ba shi jiu 个", "共 123456789 个"},
        {"zh", "和 yi qian yi bai 个和 yi bai yi shi 个和 shi yi 个", "和 1100 个和 110 个和 11 个"},
        // Tens of the scale yi end like eleven ("shi yi"): what follows may say them only as
        // the scale. Alone they stay eleven, as far more often meant.
        {"zh", "共 shi yi ling wu 字节", "共 1000000005 字节"},
        {"zh", "共 shi yi wu wan 行", "共 1000050000 行"},
        {"zh", "大小 san shi yi ling ba shi", "大小 3000000080"},
        {"zh", "约 qi shi yi er wan 人", "约 7000020000 人"},
        {"zh", "共 yi bai yi shi yi ling wu bai 个", "共 11000000500 个"},
        {"zh", "共 shi yi yi wan er qian san bai si shi wu 个", "共 1000012345 个"},
        {"zh", "第 shi yi wu 行", "第 11 5 行"},
        {"zh", "共 shi yi 个和 shi yi wan 个", "共 11 个和 110000 个"},
        {"zh", "di san 层", "第3 层"},
        {"zh", "温度 fu wu 度", "温度 -5 度"},
        {"zh", "版本 er dian wu 已发布", "版本 2.5 已发布"},
        {"zh", "用了 bai fen zhi qi shi wu 的空间", "用了 75% 的空间"},
        {"zh", "必须为 ling 或 yi", "必须为 0 或 1"},
        {"ja", "残り juu ni 件", "残り 12 件"},
        {"ja", "sen ni hyaku san juu yon 個", "1234 個"},
        {"ja", "sanbyaku roku juu go 日", "365 日"},
        {"ja", "ichi man oku 円", "1000000000000 円"},
        {"ja", "dai ni 章", "第2 章"},
        {"ja", "nana juu go paasento を使用", "75% を使用"},
        {"ja", "mainasu san ten ichi 度", "-3.1 度"},
        // A yen or degree sign said after the number is written back beside it.
        {"zh", "共 yi qian er bai yuan", "共 ¥1200"},
        {"zh", "温度为 er shi wu sheshidu", "温度为 25°C"},
        {"zh", "零下 fu shi sheshidu 时", "零下 -10°C 时"},
        {"ja", "価格は hyaku en です", "価格は ¥100 です"},
        {"ja", "気温 ni juu go do", "気温 25°C"},
        {"ja", "do と en の字", "do と en の字"},
        // So are the dollar, euro and pound, each amount ending at its sign's word.
        {"zh", "重命名书签: yi meiyuan er meiyuan san meiyuan", "重命名书签: $1 $2 $3"},
        {"zh", "费用 san shi ouyuan 起，售价 shi er yingbang", "费用 €30 起，售价 £12"},
        {"ja", "価格は ni juu go doru です", "価格は $25 です"},
        {"ja", "料金 san juu yuuro から", "料金 €30 から"},
        // A size in bytes said after the number is written back with its unit.
        {"ja", "最大 ni gigabaito まで", "最大 2GB まで"},
        {"ja", "メモリは go hyaku juu ni megabaito 以上", "メモリは 512MB 以上"},
        {"ja", "yon kirobaito のブロック", "4KB のブロック"},
        {"ja", "残り ichi terabaito です", "残り 1TB です"},
        {"zh", "不支持大于 wu zhaozi jie 的文件", "不支持大于 5MB 的文件"},
        {"zh", "需要至少 wu bai yi shi er zhaozi jie 内存", "需要至少 512MB 内存"},
        {"zh", "已下载 er shi zhaozi jie 共 liu bai zhaozi jie", "已下载 20MB 共 600MB"},
        {"zh", "块大小为 si qianzi jie 的分区", "块大小为 4KB 的分区"},
        {"zh", "单位 zhaozi jie 的写法", "单位 zhaozi jie 的写法"},
        // Numbers a blank apart, said one after the other, come back a blank apart.
        {"zh", "卷组 vg er ling ling 个", "卷组 vg 2 0 0 个"},
        {"zh", "列 yi er san 中", "列 1 2 3 中"},
        {"zh", "# yi er ling ext3 /", "# 1 2 0 ext3 /"},
        {"ja", "using_dma ichi zero ichi rw", "using_dma 1 0 1 rw"},
        {"ja", "列 ichi ni san 中", "列 1 2 3 中"},
        {"zh", "er wu shi 0x0032", "2 50 0x0032"},
        {"ja", "mainasu ni ni 列目を抑止する", "-2 2 列目を抑止する"},
        {"zh", "% xmodmap -e \"pointer = san er yi\"", "% xmodmap -e \"pointer = 3 2 1\""},
        {"ja", "juu ni regular juu roku go juu roku a", "12 regular 16 56 a"},
        // A number that begins with its place's word where the one before could not take it.
        {"zh", "shi san shi", "13 10"}, {"zh", "列 shi san shi 中", "列 13 10 中"},
        {"zh", "shi er shi rw", "12 10 rw"}, {"zh", "shi liu shi a", "16 10 a"},
        {"ja", "juu san juu", "13 10"},
        {"ja", "値 juu san juu を使う", "値 13 10 を使う"}, {"ja", "列 juu san juu 中", "列 13 10 中"},
        {"ja", "juu ni juu rw", "12 10 rw"}, {"ja", "juu roku juu a", "16 10 a"},
        {"zh", "shi wu shi san", "15 13"},
        // A number said after a spelled address is no character of it.
        {"zh", "邮件 d e v at l i s t s dian d e b i a n dian o r g san 次", "邮件 dev@lists.debian.org 3 次"},
        {"zh", "请访问 w w w dian g n o m e dian o r g er 次", "请访问 www.gnome.org 2 次"},
        {"ja", "送付先 a d m i n atto m a i l dotto h o s t dotto j p go 部", "送付先 admin@mail.host.jp 5 部"},
        {"zh", "作者 m d h i l l c a at g m a i l dian c o m er qian ling yi shi wu", "作者 mdhillca@gmail.com 2015"},
        // Groups joined by the point word, three or more, are a version or address.
        {"zh", "需要 Linux er dian liu dian san shi er 或更高版本", "需要 Linux 2.6.32 或更高版本"},
        {"ja", "カーネル yon ten juu kyuu ten zero 以降で有効", "カーネル 4.19.0 以降で有効"},
        {"ja", "バージョン san ten ichi yon の時点で", "バージョン 3.14 の時点で"},
        // Dates said as dates are written back as dates.
        {"zh", "于 er ling yi jiu nian san yue ba ri 发布", "于 2019年3月8日 发布"},
        {"zh", "自 yi jiu jiu jiu nian 起", "自 1999年 起"},
        {"ja", "ni sen juu hachi nen yon gatsu juu yokka に修正", "2018年4月14日 に修正"},
        {"ja", "締切は ni sen ni juu nen roku gatsu tsuitachi です", "締切は 2020年6月1日 です"},
        {"ja", "残り juu ni 件、 ni sen nen 以降", "残り 12 件、 2000年 以降"},
        // Clock times said as clock times are written back as clock times, the hour in two
        // digits as 三点十五分 comes back (03:15).
        {"zh", "会议在 shi si dian er shi ba fen 开始", "会议在 14:28 开始"},
        {"zh", "闹钟设在 qi dian zheng", "闹钟设在 07:00"},
        {"zh", "Drama | jiu dian ling wu fen", "Drama | 09:05"},
        {"zh", "ling dian shi wu fen 之后", "00:15 之后"},
        {"zh", "航班 san dian ling qi fen 起飞", "航班 03:07 起飞"},
        {"zh", "在 jiu dian wu fen", "在 jiu dian wu fen"},
        // A full stop joins a word to a name only where the name goes on after it.
        {"zh", "foo.yi.bar", "foo.yi.bar"}, {"zh", "值 san..", "值 san.."}, {"ja", "Let us go.", "Let us go."},
        {"ja", "kanji ni ji", "kanji ni ji"}, {"ja", "値 san juu ni ji", "値 32 ji"}, {"ja", "Fuji ji", "Fuji ji"},
        // Words said otherwise than the language says a number stay words.
        {"zh", "有 bai 个", "有 bai 个"},
        {"zh", "有 yi shi 个", "有 yi shi 个"},
        {"ja", "ichi juu 件", "ichi juu 件"},
        // A lone number word beside an English word is English; text without CJK
        // characters is left alone.
        {"ja", "small, zero 及び tiny", "small, zero 及び tiny"},
        // So is one beside an English word past a word that joins items.
        {"ja", "変数は zero と tiny データ領域へ", "変数は zero と tiny データ領域へ"},
        {"ja", "変数 `%s' はzeroとtinyデータ領域へ", "変数 `%s' はzeroとtinyデータ領域へ"},
        {"ja", "small と zero データ領域", "small と zero データ領域"},
        {"ja", "go to ページ", "go to ページ"},
        {"zh", "section wu 节", "section wu 节"},
        // A name with a capital is numbered by the word beside it, unless that word is
        // English as well.
        {"zh", "Kerberos wu 认证", "Kerberos 5 认证"},
        {"zh", "需要 Python san 环境", "需要 Python 3 环境"},
        {"zh", "使用 GTK si 构建", "使用 GTK 4 构建"},
        {"zh", "Windows shi 系统", "Windows 10 系统"},
        {"ja", "Python san が必要です", "Python 3 が必要です"},
        {"ja", "Let go の意味", "Let go の意味"},
        {"zh", "请运行 man wu apt.conf 查看", "请运行 man wu apt.conf 查看"},
        // The Chinese two is no English word: beside a name or a unit it is the number.
        {"zh", "请选择 Type er 字体", "请选择 Type 2 字体"},
        {"zh", "使用 Spiral er 效果", "使用 Spiral 2 效果"},
        {"zh", "安装大约需要 er GiB 空间", "安装大约需要 2 GiB 空间"},
        {"zh", "图层 Layer er 被隐藏", "图层 Layer 2 被隐藏"},
        {"zh", "Square er Bars - 正方形 er 条纹", "Square 2 Bars - 正方形 2 条纹"},
        // A command's name in small letters and a digit before kana: a manual page's section.
        {"ja", "reportbug ichi のようなツール", "reportbug 1 のようなツール"},
        {"ja", "crontab go で手軽に使う", "crontab 5 で手軽に使う"},
        {"ja", "po-debconf nana マニュアルページ", "po-debconf 7 マニュアルページ"},
        {"ja", "exec ni を使っている場合", "exec 2 を使っている場合"},
        {"ja", "Debian hachi jessie 以降", "Debian hachi jessie 以降"},
        {"ja", "man ichi bash を実行", "man ichi bash を実行"},
        // Past a word that joins alternatives, a name with digits too: "er" is a suffix
        // beside "e2", not 2; a plain word there may be a variable.
        {"zh", "er 或 e2", "er 或 e2"},
        {"zh", "后缀 er 或 e2 都可以", "后缀 er 或 e2 都可以"},
        {"zh", "使用 er 和 x86 结尾", "使用 er 和 x86 结尾"},
        {"ja", "ni または v4 のアドレス", "ni または v4 のアドレス"},
        {"zh", "取 wu 和 er", "取 5 和 2"},
        {"ja", "z = ichi または z = ni です", "z = 1 または z = 2 です"},
        {"ja", "r または ni: 右側の版", "r または 2: 右側の版"},
        // The grammar route says the name's digits in characters.
        {"zh", "er 或 e二：编辑然后使用右边的版本。", "er 或 e2：编辑然后使用右边的版本。"},
        {"zh", "后缀 wu 或 mp三 都可以", "后缀 wu 或 mp3 都可以"},
        // A word that is English as well stays English by its place: at the head of a
        // help text's column, "zero" before a loanword, alone in brackets after a name
        // when no particle follows.
        {"zh", "si         接受可选的单字符后缀：", "si         接受可选的单字符后缀："},
        {"ja", "ni      右側の版を使う", "ni      右側の版を使う"},
        {"ja", "新しい zero セクションを取得できません: %s", "新しい zero セクションを取得できません: %s"},
        {"ja", "各行のオフセットを MARGIN (zero) 個のスペースとする。", "各行のオフセットを MARGIN (zero) 個のスペースとする。"},
        {"ja", "もし SIGNAL_SPEC が EXIT (zero) の場合", "もし SIGNAL_SPEC が EXIT (0) の場合"},
        {"ja", "全部で go ページあります", "全部で 5 ページあります"},
        {"ja", "zero インチ", "0 インチ"},
        {"zh", "timeconfig(ba) 也是用的这种方法", "timeconfig(8) 也是用的这种方法"},
        {"ja", "行番号を付ける。その際には DIGITS (go) 桁とし", "行番号を付ける。その際には DIGITS (5) 桁とし"},
        // An address spelled character by character is written back as one word.
        {"zh", "请发送到 b u g s at e x a m p l e dian o r g 谢谢", "请发送到 bugs@example.org 谢谢"},
        {"zh", "作者 (l i xia hua xian w e i at c o r p gang m a i l dian n e t)", "作者 (li_wei@corp-mail.net)"},
        {"zh", "镜像 h t t p mao hao xie gang xie gang f t p dian d e b i a n dian o r g xie gang",
         "镜像 http://ftp.debian.org/"},
        {"ja", "t a r o atto h o s t ni dotto e x a m p l e dotto c o m まで", "taro@host2.example.com まで"},
        {"ja", "u s e r chiruda ichi atto a haifen b dotto n e t へ", "user~1@a-b.net へ"},
        // So is one in the curly quotes of the sentence, glued to its first and last letters.
        {"ja", "“u s e r atto d o m a i n dotto i f b” フォーマット", "“user@domain.ifb” フォーマット"},
        {"ja", "‘k i m atto m a i l dotto o r g’ に送る", "‘kim@mail.org’ に送る"},
        {"ja", "詳細は “h t t p koron surasshu surasshu w w w dotto k d e dotto o r g surasshu” を参照",
         "詳細は “http://www.kde.org/” を参照"},
        {"zh", "请发邮件到 “j o e at e x a m p l e dian c o m” 谢谢", "请发邮件到 “joe@example.com” 谢谢"},
        {"zh", "“h t t p mao hao xie gang xie gang e x a m p l e dian c o m xie gang p a t h” 打开",
         "“http://example.com/path” 打开"},
        {"zh", "“x dian y” 不是地址", "“x dian y” 不是地址"},
        {"hi", "संपर्क: s u p p o r t at k d e dot o r g या i n f o at d e b i a n dot o r g",
         "संपर्क: support@kde.org या info@debian.org"},
        {"hi", "अनुवादक a m i t chaar do at g m a i l dot c o m", "अनुवादक amit42@gmail.com"},
        // A host's ending takes no number said after it: the number is the sentence's.
        {"hi", "लेखक p r i y a at g n o m e dot o r g do hazaar unees", "लेखक priya@gnome.org 2019"},
        {"zh", "作者 l i at c o r p dian n e t er qian ling yi shi wu 年", "作者 li@corp.net 2015 年"},
        {"ja", "u s e r atto h o s t dotto c o m ni sen juu kyuu nen まで", "user@host.com 2019年 まで"},
        // Letters that spell no address stay apart, and so do their digits' words.
        {"zh", "选项 a 或 b 都可以", "选项 a 或 b 都可以"},
        {"zh", "x dian y 不是地址", "x dian y 不是地址"},
        {"ja", "a atto 記号", "a atto 記号"},
        {"zh", "san shi er", "32"},
        // Without the script, an English text keeps its words but for a manual page's
        // section glued to its name.
        {"zh", "See also crontab(wu) and cron(ba).", "See also crontab(5) and cron(8)."},
        {"zh", "the san shi er pieces are big", "the san shi er pieces are big"},
        // A code or key-value line without the script, its digits said all the same:
        // a run that says one number is that number, and so is a word between the signs
        // of code; another lone word may be English.
        {"zh", "syscr: liu shi san wan er qian liu bai ba shi qi", "syscr: 632687"},
        {"zh", "Arabic_tah yi qian si bai jiu shi wu 0x05d7", "Arabic_tah 1495 0x05d7"},
        {"zh", "yi meiyuan, er meiyuan", "$1, $2"},
        {"zh", "x = er;", "x = 2;"},
        {"zh", "pathname = argv[yi];", "pathname = argv[1];"},
        {"ja", "if (ret == zero) {", "if (ret == 0) {"},
        {"ja", "ts.tv_sec += go;", "ts.tv_sec += 5;"},
        {"zh", "vec(x, san, ba) = ba", "vec(x, 3, 8) = 8"},
        {"ja", "if (x == zero || y < go)", "if (x == 0 || y < 5)"},
        {"ja", "Let go", "Let go"},
        {"ja", "call (zero) now", "call (zero) now"},
        {"ja", "Break roku man go sen sanbyaku hachi juu nana 0xff6b", "Break 65387 0xff6b"},
        {"ja", "set a yon juu yon", "set a 44"},
        {"ja", "x = ni;", "x = 2;"},
        {"ja", "See open(ni), read(ni) and write(ni).", "See open(2), read(2) and write(2)."},
        {"zh", "the value (yi) is ignored", "the value (yi) is ignored"},
        {"ja", "call foo(zero) first", "call foo(zero) first"},
        {"zh", "x_yi 和 yi-er 中", "x_yi 和 yi-er 中"},
        // An option's value, a case label, the argument of a call that ends a statement
        // and a listing's line number are numbers whatever stands beside them.
        {"zh", "| xargs -n yi echo", "| xargs -n 1 echo"},
        {"zh", "可以使用 “ps --pid yi -f” 命令确认。", "可以使用 “ps --pid 1 -f” 命令确认。"},
        {"ja", "\"setcd -x ni\" として減速します", "\"setcd -x 2\" として減速します"},
        {"zh", "case ling:", "case 0:"},
        {"ja", "case zero:", "case 0:"},
        {"zh", "exit(ling);", "exit(0);"},
        {"ja", "exit(zero);", "exit(0);"},
        {"zh", "er Section: x11", "2 Section: x11"},
        {"ja", "juu Architecture: any", "10 Architecture: any"},
        {"ja", "yon #DH_VERBOSE = ichi", "4 #DH_VERBOSE = 1"},
        // Not an option, a label or a statement: the word stays.
        {"ja", "showcase zero: it is", "showcase zero: it is"},
        {"ja", "two tips: go fast", "two tips: go fast"},
        {"hi", "कुल do hazaar paanch sau फ़ाइलें", "कुल 2500 फ़ाइलें"},
        {"hi", "painsath hazaar paanch sau paintees बाइट", "65535 बाइट"},
        {"hi", "संस्करण paanch dashmlav ek है", "संस्करण 5.1 है"},
        {"hi", "तापमान rhin paanch, लंबाई pachahattar pratishat", "तापमान -5, लंबाई 75%"},
        {"hi", "कुल baarah lakh लोग", "कुल 1200000 लोग"},
        {"hi", "मान shunya या ek", "मान 0 या 1"},
        {"hi", "do not करें, ek sau sau", "do not करें, ek sau sau"},
        {"hi", "plural=n != ek", "plural=n != ek"},
        // A currency's or a unit's name after the number is its sign.
        {"hi", "शुल्क pachchees dollar है", "शुल्क $25 है"},
        {"hi", "मूल्य teen sau pachaas rupaye है", "मूल्य ₹350 है"},
        {"hi", "उसने ek rupaya दिया", "उसने ₹1 दिया"},
        {"hi", "बदलें: ek dollar do dollar", "बदलें: $1 $2"},
        // An amount with its sub-units is one amount, also in a line without Devanagari.
        {"hi", "कीमत baarah rupaye aur pachahattar paise है", "कीमत ₹12.75 है"},
        {"hi", "(ek rupaya aur ek paisa प्रति इकाई)", "(₹1.01 प्रति इकाई)"},
        {"hi", "कुल teen euro aur paanch cents.", "कुल €3.05."},
        {"hi", "ek dollar aur ninyaanbe cents", "$1.99"},
        {"hi", "शेष do pound aur ek penny है", "शेष £2.01 है"},
        // "aur" between a currency and a number without a sub-unit's name is no amount.
        {"hi", "paanch dollar aur saat मिनट", "$5 aur 7 मिनट"},
        {"hi", "डिस्क do terabyte की", "डिस्क 2 TB की"},
        {"hi", "पानी teen litre चाहिए", "पानी 3 L चाहिए"},
        {"hi", "नमूना दर chauvaalees hazaar ek sau hertz है", "नमूना दर 44100 Hz है"},
        {"hi", "आकार ek hazaar chaubees kilobyte, (shunya hertz)", "आकार 1024 KB, (0 Hz)"},
        // Units of more words.
        {"hi", "आज tees digri selsiyas है।", "आज 30°C है।"},
        {"hi", "तापमान athaanbe digri farenheit था", "तापमान 98°F था"},
        {"hi", "गति ek sau bees kilometre prati ghanta", "गति 120 km/h"},
        {"hi", "हवा pandrah metre prati second चली", "हवा 15 m/s चली"},
        {"hi", "रात में ek digri selsiyas रहा", "रात में 1°C रहा"},
        {"hi", "do digri selsiyasi", "do digri selsiyasi"},
        // An ordinal said with its own word or with the ending glued to the number's word.
        {"hi", "doosra अध्याय, chauthi बार", "2रा अध्याय, 4थी बार"},
        {"hi", "यह nauveen कक्षा, baarahvaan संस्करण", "यह 9वीं कक्षा, 12वां संस्करण"},
        {"hi", "pandrahven दिन हुआ.", "15वें दिन हुआ."},
        // A telephone number said digit by digit in groups is written in its groups; a list of
        // digits said one by one stays a list.
        {"hi", "फ़ोन plus nau ek, nau aath saat chhah paanch, chaar teen do ek shunya पर करें", "फ़ोन +91 98765 43210 पर करें"},
        {"hi", "सहायता ek aath shunya shunya, ek aath shunya, ek do teen chaar पर", "सहायता 1800 180 1234 पर"},
        {"hi", "मोबाइल nau aath ek shunya shunya, ek do teen chaar paanch.", "मोबाइल 98100 12345."},
        {"hi", "कार्यालय: shunya aath shunya, chaar paanch chhah saat, aath nau shunya ek, विभाग", "कार्यालय: 080 4567 8901, विभाग"},
        {"hi", "क्रम ek, do, teen, chaar, paanch, chhah, saat", "क्रम 1, 2, 3, 4, 5, 6, 7"},
        // A month after its day is written with its Hindi name, as the dates are.
        {"hi", "तिथि ikattees disambar do hazaar chhabees है", "तिथि 31 दिसंबर 2026 है"},
        {"hi", "ek janvari do hazaar saat को", "1 जनवरी 2007 को"},
        {"hi", "(paanch march को, saat julai को)", "(5 मार्च को, 7 जुलाई को)"},
        // Also alone, a calendar's day in a line of its own, and with a number of more words.
        {"hi", "solahvaan", "16वां"},
        {"hi", "chhatha", "6ठा"},
        {"hi", "ikkeesveen.", "21वीं."},
        {"hi", "यह ek sauvaan दिन", "यह 100वां दिन"},
        {"hi", "do hazaar pachcheesven", "2025वें"},
        {"hi", "seven given even", "seven given even"},
        // English words that end the same way stay words.
        {"hi", "seven given even बार", "seven given even बार"},
        // A number word that is English too numbers a name before a word of the script.
        {"hi", "WebGL do ड्राइवर", "WebGL 2 ड्राइवर"},
        {"hi", "OpenGL ES do विस्तार", "OpenGL ES 2 विस्तार"},
        {"hi", "MPEG do वीडियो, HTTP do प्रोटोकॉल", "MPEG 2 वीडियो, HTTP 2 प्रोटोकॉल"},
        {"hi", "WebGL do not करें", "WebGL do not करें"},
        // Beside pi past a word that joins items it is the number, beside an English word the word.
        {"hi", "उदाहरण के लिए do या pi/2, (do या pi)", "उदाहरण के लिए 2 या pi/2, (2 या pi)"},
        {"ja", "zero または pi", "0 または pi"},
        {"hi", "do या undo", "do या undo"},
        // So does a size's unit after it.
        {"hi", "वह do GiB से अधिक, (do TiB से ऊपर)", "वह 2 GiB से अधिक, (2 TiB से ऊपर)"},
        {"ja", "go MB のファイル", "5 MB のファイル"},
        // A number word that no English word is spelled as stays the number beside one.
        {"hi", "घंटे + PAL frames (pachchees fps)", "घंटे + PAL frames (25 fps)"},
        {"hi", "%s, chausath बिट्स", "%s, 64 बिट्स"},
        {"hi", "अनुपात %.0f to ek", "अनुपात %.0f to 1"},
        {"hi", "(अर्धस्वर) [rhin baarah to baarah] :", "(अर्धस्वर) [-12 to 12] :"},
        // One spelled as an English word is the number before a unit, and the word elsewhere.
        {"hi", "फ़्रेम दर tees fps, teen to ek", "फ़्रेम दर 30 fps, teen to 1"},
        // "x" between two numbers is a times sign; before a word it may be a name.
        {"ja", "hachi x juu ni のブロック", "8 x 12 のブロック"},
        {"zh", "选择 liu x 8 的区域", "选择 6 x 8 的区域"},
        {"ja", "let go x より", "let go x より"},
        {"zh", "axis x er 的值", "axis x er 的值"},
        {"hi", "उदाहरण: <A1> L do दिखाता है ek (सही)", "उदाहरण: <A1> L 2 दिखाता है 1 (सही)"},
        {"hi", "कुंजी F do दबाएँ, संख्या N do है", "कुंजी F 2 दबाएँ, संख्या N 2 है"},
        {"hi", "I do नहीं जानता, A do करें", "I do नहीं जानता, A do करें"},
        {"hi", "L do not", "L do not"},
        // An "x" between two numbers is the sign of a size, no English word beside them.
        {"hi", "आकार chaar x teen रखें", "आकार 4 x 3 रखें"},
        {"hi", "ऐरे ek x do या do x ek है", "ऐरे 1 x 2 या 2 x 1 है"},
        {"hi", "ग्रिड saat x saat का है", "ग्रिड 7 x 7 का है"},
        {"hi", "चित्र 800 x chhah का", "चित्र 800 x 6 का"},
        {"hi", "x paanch का मान", "x paanch का मान"},
        // Also inside the brackets around the size.
        {"hi", "मेट्रिक वालेट (nau x terah सेमी)", "मेट्रिक वालेट (9 x 13 सेमी)"},
        {"hi", "टेब्लॉइड (gyaarah x satrah इंच)", "टेब्लॉइड (11 x 17 इंच)"},
        {"hi", "आकार [chaar x teen], रखें", "आकार [4 x 3], रखें"},
        {"ja", "画像 (hachi x juu ni)", "画像 (8 x 12)"},
        {"hi", "(let x go)", "(let x go)"},
        // Numbers said one after the other, as digits set apart by spaces are said.
        {"hi", "मार्च ikattees ek hazaar nau sau ninyaanbe, परिपक्वता", "मार्च 31 1999, परिपक्वता"},
        {"hi", "पंक्ति teen chaar paanch चुनें", "पंक्ति 3 4 5 चुनें"},
        {"hi", "वर्ष paanch do hazaar bees में", "वर्ष 5 2020 में"},
        // A clock time, written back on the 24-hour clock with two digits each.
        {"hi", "चन्द्रोदय: terah baj kar unees minat", "चन्द्रोदय: 13:19"},
        {"hi", "सूर्योदय: saat baj kar pandrah minat", "सूर्योदय: 07:15"},
        {"hi", "1 जनवरी do hazaar saat shunya baje", "1 जनवरी 2007 00:00"},
        {"hi", "(teis baj kar unsath minat), फिर", "(23:59), फिर"},
        {"hi", "समय das baje है", "समय 10:00 है"},
        // No hour past 23, no minute past 59, no time without its minute word.
        {"hi", "समय chaubees baje", "समय 24 baje"},
        {"hi", "paanch baj kar saath minat", "paanch baj kar saath minat"},
        {"hi", "saat baj kar pandrah", "saat baj kar pandrah"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_normalize_sentence_lang, cases);
}

TEST(LatinNumbers, ComeBackFromTheSentenceRoute) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh", "剩余 12 个任务，已下载3个文件"}, {"zh", "最多允许 8 个连接"}, {"zh", "请在5分钟内完成"},
        {"zh", "版本 2.5 已发布"},            {"zh", "共有123456789个"},  {"zh", "第10层和第 3 层"},
        {"ja", "残り 12 件のタスク"},          {"ja", "1024件のレコード"}, {"ja", "ディスクの75%を使用中"},
        {"ja", "バージョン 2.5 を公開"},        {"ja", "100件ごとに確認"},
        {"zh", "气温是25°C。"},               {"zh", "我付了¥500。"},     {"ja", "¥500を払った。"},
        {"ja", "気温は25°Cです。"},             {"zh", "本版本于2019年3月8日发布"}, {"ja", "2005年1月1日から有効"},
        {"zh", "最后修改于2015年12月"},        {"zh", "升级到 3.10.1 之后"},   {"ja", "Python 3.11.4 が必要です"},
        {"ja", "IP アドレス 172.16.0.1 を使う"}, {"zh", "联系 (admin@mail.host.cn) 获取帮助"},
        {"ja", "問い合わせは support@example.jp までお願いします"},
        {"zh", "syscr: 632687"},               {"zh", "keycode 101 = Delete"},  {"ja", "read_bytes: 4096"},
        {"ja", "port 8080"},                   {"ja", "$1, $2"},                {"zh", "150 DPI"},
        {"zh", "会议在 14:28 开始"},             {"zh", "在 00:30 之前"},
        {"zh", "cnt = 0;"},                    {"ja", "if (argc > 3)"},         {"zh", "setns(fd, 0);"},
        {"zh", "拒绝变更: $1"},                 {"zh", "总计 $5.50 元"},          {"ja", "値段 £12"},
        {"zh", "| xargs -n 1 echo"}, {"zh", "head -n 2 file"}, {"zh", "cut -d \":\" -f 6"},
        {"ja", "tail -n 3 file"},  {"ja", "case 0:"},        {"zh", "exit(0);"},
        {"zh", "1 Source: gentoo"}, {"ja", "3 Priority: optional"}, {"zh", "6 Files: *"},
        // A date whose parts are set apart by spaces.
        {"zh", "从 1970 年 1 月 1 日起的天数"}, {"zh", "\"Debian FAQ\" (2002 年 3 月版本)"},
        {"zh", "于 2019 年 12 月 25 日发布"},  {"zh", "截至 2008 年 5 月"},
        // A number said before the sentence's full stop.
        {"zh", "默认值是 1."}, {"zh", "最大重试次数为 3."}, {"zh", "将 level 设为 2. 然后重启"},
        {"zh", "返回值为 0."}, {"zh", "线程数: 8."}, {"zh", "列表共有 12."},
        {"zh", "最小值是 5. 最大值是 9."}, {"zh", "版本号不低于 7."}, {"zh", "每行最多 80."},
        {"zh", "端口偏移为 100."}, {"ja", "既定値は 1."}, {"ja", "再試行の回数は 3."},
        {"ja", "値を 2. に設定する"}, {"ja", "戻り値は 0."}, {"ja", "スレッド数 8."},
        {"ja", "項目の数は 12."}, {"ja", "最小値は 5. 最大値は 9."}, {"ja", "番号 4. を選ぶ"},
        {"ja", "行の長さは最大 80."}, {"ja", "オフセットは 100."},
        // A money sign before a bare point is a shell prompt.
        {"zh", "$ ./a.out /testq"}, {"ja", "$ . ~/.bashrc"}, {"ja", "print $.;"},
        // Japanese clock times, said with the hours' and minutes' own readings.
        {"ja", "会議は 14:28 に始まる"}, {"ja", "時間 9:05"}, {"ja", "13:45"},
        {"ja", "アラームは 7:00 に鳴る"}, {"ja", "終了は 23:59 です"}, {"ja", "0:30 より前"},
        {"ja", "毎朝 6:10 に起動"}, {"ja", "開始時刻 4:01"}, {"ja", "18:08 に更新"},
        {"ja", "12:00 - 13:00 は休み"}, {"ja", "受付は 10:20 まで"},
        // A year or a count after an address.
        {"zh", "联系 teliute@163.com 2011, 2012"}, {"zh", "邮件 kittykat3756@gmail.com 2013"},
        {"zh", "网站 www.gnome.org 2019"}, {"ja", "連絡先 teliute@163.com 2011, 2012"},
        {"ja", "メンテナ someone@example.org 2020 年に参加"}, {"ja", "作者 shaunm@gnome.org 2012"},
        // A frequency after the number, also where the text goes on from its unit.
        {"zh", "显示器的刷新率是 75 Hz"}, {"zh", "交流电频率通常为 50 Hz 或 60 Hz。"},
        {"zh", "处理器最高 2 GHz，内存 512 MB"}, {"zh", "时钟信号 8 MHz"}, {"zh", "音频采用 48 kHz 采样"},
        {"ja", "モニタのリフレッシュレートは 75 Hz です"}, {"ja", "最大 2 GHz のプロセッサ"},
        {"ja", "クロック信号は 8 MHz です"}, {"ja", "音声は 48 kHz でサンプリングされます"},
        // A size in a line of no characters, the unit said in two words.
        {"zh", "primary    5.8 GB      ntfs"}, {"zh", "logical    6.0 GB    swap       /"},
        {"zh", "disk 20 GB free"}, {"zh", "swap 512 MB used"}, {"zh", "partition 1.5 TB xfs"},
        {"zh", "cache 64 KB used"}, {"zh", "root 30 GB btrfs /"}, {"zh", "usb 16 GB vfat"},
        {"zh", "home 250 GB xfs"}, {"zh", "RAM 4 GB total"},
        // A field's value that ends the line.
        {"ja", "Severity: 2"}, {"ja", "SASL SSF: 0"}, {"ja", "# numEntries: 1"},
        {"ja", "Spare Devices : 0"}, {"ja", "Failed Devices : 1"}, {"ja", "search: 2"},
        {"ja", "# numResponses: 2"}, {"ja", "Active Devices : 4"}, {"ja", "Priority: 3"},
        {"ja", "retries: 5"},
        {"zh", "Severity: 2"}, {"zh", "SASL SSF: 0"}, {"zh", "# numEntries: 1"},
        {"zh", "Spare Devices : 0"}, {"zh", "Failed Devices : 1"},
        // A length, a weight or a volume after the number.
        {"ja", "テキスト行の長さが 13 cm、"}, {"ja", "幅は 5 mm です"},
        {"ja", "距離は 42 km です"}, {"ja", "長さ 3 m のケーブル"},
        {"ja", "重さは 250 g です"}, {"ja", "体重 60 kg の人"},
        {"ja", "錠剤 500 mg を飲む"}, {"ja", "水 200 ml を加える"},
        {"ja", "用紙の幅 21 cm、高さ 29.7 cm"}, {"ja", "最大 2.5 m まで"},
        {"zh", "文本行的长度为 13 cm，"}, {"zh", "宽度为 5 mm"},
        {"zh", "距离是 42 km"}, {"zh", "每天服用 500 mg"},
        {"zh", "体重 60 kg 的人"}, {"zh", "加入 200 ml 水"},
        {"zh", "纸张宽 21 cm，高 29.7 cm"}, {"zh", "每片含 0.5 mg"},
        {"zh", "跑了 10 km 后"}, {"zh", "厚度 2 mm 的板"},
        // A version after a name, said with the digit that is an English word too.
        {"zh", "由于 Debian 8 切换系统"}, {"zh", "在 Windows 8 中名为“快速引导”"}, {"zh", "PHP 8 已安装"},
        {"zh", "需要 OpenJDK 8 运行时"}, {"zh", "升级到 CentOS 8 系统"}, {"zh", "使用 Java 8 编译"},
        {"zh", "支持 Android 8 及以上"}, {"zh", "这台 iPhone 8 手机"}, {"zh", "基于 Qt 8 的界面"},
        {"zh", "在 Fedora 8 上测试"},
        {"hi", "चन्द्रोदय: 13:19"}, {"hi", "चन्द्रास्त: 04:27"}, {"hi", "उदय होता है: 22:12"}, {"hi", "1 जनवरी 2007 00:00"},
        {"hi", "पारगमन करता है: 03:45"}, {"hi", "सूर्यास्त: 19:15"},
        {"hi", "मेट्रिक वालेट (9 x 13 सेमी)"}, {"hi", "पोस्टकार्ड (10 x 15 सेमी)"}, {"hi", "टेब्लॉइड (11 x 17 इंच)"},
        {"hi", "न्यूनतम ऐरे है 1 x 2 या 2 x 1"}, {"hi", "सारणी 3 x 5 की है"},
        {"hi", "सेटलमेंट तिथि: मार्च 31 1999, परिपक्वता"}, {"hi", "मान 7 8 लिखें"}, {"hi", "स्तंभ 2 10 का"},
        {"hi", "कुल 2500 फ़ाइलें मिलीं"},      {"hi", "संस्करण 5.1 उपलब्ध है"}, {"hi", "कुल 1200000 उपयोगकर्ता"},
        {"hi", "मदद के लिए raju.sharma@example.in पर लिखें।"}, {"hi", "लेखक: Priya Singh priya@gnome.org 2019"},
        {"hi", "अनुवादक amit42@gmail.com 2020, 2021"}, {"hi", "सहायता: help@ubuntu.com (हर दिन)"},
        {"hi", "कुल €40 लगे"}, {"hi", "टिकट ¥800 का है"}, {"hi", "फ़ाइल 64 MB की है"}, {"hi", "सड़क 12 km लंबी है"},
        {"hi", "आवृत्ति 50 Hz है"}, {"hi", "वज़न 7 kg है"}, {"hi", "मान $3 से कम हो"},
        {"hi", "6ठा पाठ कठिन है"}, {"hi", "20वीं सदी में"}, {"hi", "1ली पंक्ति चुनें"}, {"hi", "7वां स्तंभ"},
        // The mark that closes the word before a measure is no decimal point.
        {"hi", "छवि मुखौटा. 50% से अधिक"}, {"hi", "लकीरें, 60 Hz)"}, {"hi", "फ़ाइल बड़ी है, 5 MB से अधिक"},
        {"hi", "स्थान खाली. 2 GB चाहिए"}, {"hi", "डिस्क भरी, 90% उपयोग में"},
        // A size or a product written with "x" between its numbers.
        {"ja", "画面を 2 x 3 のグリッドに分割します。"}, {"ja", "アイコンは 4 x 4 ピクセルです。"},
        {"ja", "5 x 7 の表を作成してください。"}, {"ja", "用紙は 9 x 12 インチです。"},
        {"ja", "1 x 1 のセルだけを選びます。"}, {"ja", "6 x 6 のマス目を描きます。"},
        {"zh", "把屏幕分成 2 x 3 的网格。"}, {"zh", "图标大小为 4 x 4 像素。"}, {"zh", "请创建一个 5 x 7 的表格。"},
        {"zh", "纸张尺寸是 9 x 12 英寸。"}, {"zh", "只选择 1 x 1 的单元格。"}, {"zh", "画一个 6 x 6 的方格。"},
        // A range whose dash stands between spaces: no minus, nor a telephone number.
        {"ja", "h : 時間 (0 - 23)"}, {"ja", "ページ 3 - 7 を印刷"}, {"ja", "ポート番号 (1024 - 65535)"},
        {"ja", "年齢 20 - 29 歳"},  {"zh", "有效值为 1 - 12"},   {"zh", "端口号 (1024 - 65535)"},
        {"zh", "请输入 5 - 8 个字符"}, {"zh", "分数 60 - 80 分"},
        // Years joined by a hyphen, after an address too: no telephone number.
        {"zh", "刘子兴 <liushuyu@aosc.xyz>, 2015-2016"}, {"zh", "本软件 © 1998-2008 自由软件基金会"},
        {"zh", "生卒 (1749-1832)"}, {"ja", "作者 <a@b.jp>, 2019-2021"}, {"ja", "統計期間は 2020-2021"},
        {"ja", "翻訳 2001-2005 貢献者"},
        // A lone number before an ellipsis, or before a unit in small letters.
        {"zh", "显示前 10... 项"}, {"zh", "-48 dB (PCM 10 bit 采样范围)"}, {"zh", "视频 30 fps 输出"},
        {"ja", "上位 10... 件"}, {"ja", "PCM 8 bit サンプル"}, {"ja", "枠線 4 px を指定"},
        {"ja", "残りは (1 byte) です。"}, {"zh", "剩余 (1 byte)"},
        // A number in single quotes, as code quotes a string.
        {"ja", "存在すれば '1'、そうでなければ '' を返します。"}, {"ja", "substr('12345', 1, 0) は '2345'を返します。"},
        {"ja", "'15' と '16' を比べる"}, {"zh", "返回字符串 '365'"}, {"zh", "检查代码 '2024'"}, {"zh", "参数传入 '7'"},
    };
    for (const auto& [lang, written] : cases) {
        const std::string spoken = take(roro_tn_normalize_sentence_lang(written, lang));
        EXPECT_FALSE(tests::hasAsciiDigit(spoken)) << spoken;
        EXPECT_EQ(withoutSpaces(take(roro_normalize_sentence_lang(spoken.c_str(), lang))), withoutSpaces(written))
            << lang << " " << written << " said " << spoken;
    }
}

}  // namespace
}  // namespace verbalith
