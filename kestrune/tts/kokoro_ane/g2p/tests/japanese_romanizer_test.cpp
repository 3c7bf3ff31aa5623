#include <gtest/gtest.h>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_english_kana.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_latin_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"

namespace kestrune::tts {
namespace {

using Word = JapaneseRomanizer::Word;

std::string joinedTokens(const std::vector<Word>& words, const JapaneseRomanizer::WordSet& dictionaryWords = {}) {
    std::string out;
    for (const auto& token : JapaneseRomanizer::romajiTokens(words, dictionaryWords))
        out += token.surface + (token.space ? " " : "");
    return out;
}

// Each word as [surface reading].
std::string bracketed(const std::vector<Word>& words) {
    std::string out;
    for (const auto& word : words) out += "[" + word.surface + " " + word.hira + "]";
    return out;
}

TEST(JapaneseRomanizerTest, ReadsKanaByKana) {
    const std::pair<const char*, const char*> cases[] = {
        {"がっこー", "ɡaʔkoː"}, {"さんぽ", "sampo"}, {"りんご", "ɾʲiŋɡo"}, {"かんじ", "kaɲʥi"},
        {"おんな", "onna"}, {"ほん", "hoɴ"}, {"きんえん", "kʲiɴeɴ"}, {"ぱんや", "paɴja"}, {"きゃく", "kʲakɯ"},
        {"しぃ", "ɕi"}, {"ふぁん", "ɸaɴ"}, {"ゔぁいおりん", "vaioɾʲiɴ"}, {"ぎゅーにゅー", "ɡʲɨːɲɨː"},
        {"こゝろ", "kokoɾo"}, {"みすゞ", "mʲisɨzɨ"}, {"あっ", "aʔ"}, {"っゃ", ""}, {"ゝあ", "a"}, {"ゞ", ""},
        {"あ々", "a"}, {"か漢ki", "ka"},
    };
    for (const auto& [reading, phonemes] : cases)
        EXPECT_EQ(JapaneseRomanizer::romajiWord({reading, reading, 6}), phonemes) << reading;
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"ABC", "えーびーしー", 2}), "ABC");
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"漢", "かん", 2}), "");
    EXPECT_EQ(JapaneseRomanizer::romajiWord({"「★」", "", 3}), "“★”");
}

// Latin letters are read as a Japanese speaker reads them: a unit after a number by its name, a
// run of capitals by its letters' names, romaji in hiragana, other words by their spelling.
TEST(JapaneseRomanizerTest, ReadsLatinLettersInKana) {
    const std::pair<const char*, const char*> cases[] = {
        {"五kgの米", "五キログラムの米"},
        {"100mを走る", "100メートルを走る"},
        {"三十℃と20°C", "三十度と20度"},
        {"5%引き", "5パーセント引き"},
        {"2km/hで", "2キロメートル毎時で"},
        {"AIの時代", "エーアイの時代"},
        {"GDPとAPI", "ジーディーピーとエーピーアイ"},
        {"sushiとramen", "すしとらめん"},
        {"Kyotoへ", "きょとへ"},
        {"nattou", "なっとう"},
        // A capital inside a word: a lone small letter and capitals by their names, the rest in
        // katakana by its spelling.
        {"iPhoneを買う", "アイフォーンを買う"},
        {"eBayで売る", "イーベイで売る"},
        {"YouTubeを見る", "ユーチューブを見る"},
        {"GitHubに置く", "ギットハブに置く"},
        {"iPadとMacBook", "アイパッドとマックブック"},
        {"JavaScriptを書く", "ジャバスクリプトを書く"},
        {"PowerPointの資料", "パウアーポイントの資料"},
        {"iOSの更新", "アイオーエスの更新"},
        // A capitalised word that is no romaji, in katakana as the parts above.
        {"Bookを読む", "ブックを読む"},
        {"Coffeeを飲む", "コフィーを飲む"},
        {"Deskの上", "デスクの上"},
        {"Windowsの更新", "ウィンドースの更新"},  // a last ow after a vowel is a long o
        {"Showを見る", "ショーを見る"},
        {"Howを問う", "ハウを問う"},
        {"Excelの表", "エクセルの表"},  // xc before e says ks once
        {"Cloudに置く", "クラウドに置く"},
        {"Yogaをする", "よがをする"},  // romaji first
        // A capitalised word without a vowel, by its letters' names.
        {"CcとBcc", "シーシーとビーシーシー"},
        {"Vddピン", "ブイディーディーピン"},
        {"Gndに接続", "ジーエヌディーに接続"},
        // A unit of frequency, without a number too.
        {"周波数 (Hz)", "周波数 (ヘルツ)"},
        {"kHzで表示", "キロヘルツで表示"},
        // A small-letter word that is no romaji: in katakana by its spelling, by its letters'
        // names without a vowel or alone.
        {"phoneを買う", "フォーンを買う"},
        {"5kgsとmを", "5ケージーエスとエムを"},  // no unit before a letter, none without a number
        {"patchを当てる", "パッチを当てる"},
        {"差分 (diff) を取る", "差分 (ディフ) を取る"},
        {"rootの権限", "ルートの権限"},
        {"fontの名前", "フォントの名前"},
        {"nfdsの値", "エヌエフディーエスの値"},
        {"xzで圧縮", "エックスゼットで圧縮"},
        {"kbdの版", "ケービーディーの版"},
        {"-pオプション", "-ピーオプション"},
        {"3.xの配布", "3.エックスの配布"},
        // Words Japanese has borrowed are written as it writes them, in any case.
        {"OPENの店", "オープンの店"},
        {"SALE中", "セール中"},
        {"NEWSを見る", "ニュースを見る"},
        {"MENUを開く", "メニューを開く"},
        {"nameの値", "ネームの値"},  // not the romaji なめ
        {"Fileを開く", "ファイルを開く"},
        {"userの設定", "ユーザーの設定"},
        {"Versionの表示", "バージョンの表示"},
        {"errorが出る", "エラーが出る"},
        // Seven capitals or more are no letters to spell: a word, by its spelling.
        {"HELLOWORLD", "ヘラウオールド"},
        {"%PRODUCTNAMEの設定", "%プロダクトネイムの設定"},
        {"TIMEOUTの値", "タイムアウトの値"},
        {"SENDMAILの設定", "センドメイルの設定"},
        {"CRTSCTSの設定", "シーアールティーエスシーティーエスの設定"},  // without a vowel, by its letters
        // Capitals Japanese borrowed as a word are said so; others keep their letters.
        {"COVIDの流行", "コビッドの流行"},
        {"NASAとJAXA", "ナサとジャクサ"},
        {"UNESCOの世界遺産", "ユネスコの世界遺産"},
        {"NATO加盟国", "ナトー加盟国"},
        {"UNICEFへ寄付", "ユニセフへ寄付"},
        {"OPECの減産", "オペックの減産"},
        {"COVID-19の対策", "コビッド-19の対策"},
        {"NATO-Russia会議", "ナトーラシア会議"},
        {"NASDAQとIBM", "ナスダックとアイビーエム"},
        {"NHKのニュース", "エヌエイチケーのニュース"},
        // Capitals English says as a word, in katakana by their spelling; initialisms stay spelled.
        {"LINEで送る", "ラインで送る"},
        {"SONYのテレビ", "ソニーのテレビ"},
        {"HELPを押す", "ヘルプを押す"},
        {"STOPボタン", "ストップボタン"},
        {"JPEGとHTML", "ジェーピーイージーとエイチティーエムエル"},
        // Words joined by hyphens are one word, read without the hyphen: a clipped word in i
        // with the i's name (Wi-Fi, Hi-Fi, Sci-Fi), a single letter by its name.
        {"Wi-Fiに繋ぐ", "ワイファイに繋ぐ"},
        {"Hi-Fiのスピーカー", "ハイファイのスピーカー"},
        {"Sci-Fi映画", "サイファイ映画"},
        {"T-Shirtを買う", "ティーシャートを買う"},
        {"e-mailを送る", "イーメールを送る"},  // mail as Japanese borrowed it
        {"K-popが好き", "ケーポップが好き"},
        {"Tokyo-Osaka間", "ときょ-おさか間"},  // romaji on both sides: a route, hyphen kept
        {"A-Zの順", "エー-ゼットの順"},  // letters on both sides: a span
        {"WiFiに繋ぐ", "ウィフィに繋ぐ"},
        // Sharps, flats and naturals, after a note's letter or alone, by their names.
        {"B♭管のトランペット", "ビーフラット管のトランペット"},
        {"嬰ヘ短調(F♯マイナー)", "嬰ヘ短調(エフシャープマイナー)"},
        {"♯が三つ付いた調", "シャープが三つ付いた調"},
        {"♭記号を消す", "フラット記号を消す"},
        {"臨時記号 ♮ で戻す", "臨時記号 ナチュラル で戻す"},
        {"G#の音", "ジーシャープの音"},
        // # before a number is its place in an order; a colour or a name's # is no number.
        {"#1のトラック", "1番のトラック"},
        {"トラック #十二 を選択", "トラック 十二番 を選択"},
        {"#3番", "3番"},
        {"色 #000000", "色 シャープ000000"},
        {"C#で書く", "シーシャープで書く"},
    };
    for (const auto& [text, kana] : cases) EXPECT_EQ(JapaneseLatinReader::inKana(text), kana) << text;
}

TEST(JapaneseRomanizerTest, EnglishWordsInKatakanaByTheirPronunciation) {
    const struct {
        const char* word;
        const char* phonemes;
        std::optional<std::string> kana;
    } cases[] = {
        {"than", "ðˈæn", "ザン"},
        {"area", "ˈɛɹiə", "エリア"},               // an r before a vowel starts its syllable
        {"thread", "θɹˈɛd", "スレッド"},           // a stop after a short vowel at the end is held
        {"socket", "sˈɑkət", "ソケット"},          // a weak vowel as spelled
        {"kernel", "kˈɜɹnəl", "カーネル"},
        {"water", "wˈɔtəɹ", "ウォーター"},         // -er at the end
        {"record", "ɹˈɛkəɹd", "レコード"},         // an o with r inside
        {"little", "lˈɪtəl", "リトル"},            // a syllabic l
        {"computer", "kəmpjˈutəɹ", "コンピューター"},  // m before p, a glide
        {"document", "dˈɑkjəmənt", "ドキュメント"},
        {"option", "ˈɑpʃən", "オプション"},
        {"functions", "fˈʌŋkʃənz", "ファンクションズ"},
        {"cache", "kˈæʃ", "キャッシュ"},
        {"character", "kˈɛɹɪktəɹ", "キャラクター"},
        {"string", "stɹˈɪŋ", "ストリング"},
        {"change", "ʧˈAnʤ", "チェンジ"},           // short before a nasal and a consonant
        {"day", "dˈA", "デイ"},
        {"received", "ɹəsˈivd", "レシーブド"},     // -ed said without its vowel
        {"flags", "flˈæɡz", "フラグズ"},           // a plural's voiced stop is not held
        {"this", "ðˈɪs", "ディス"},
        {"queue", "kjˈu", "キュー"},
        {"naïve", "nɑˈiv", "ナイーブ"},
        {"word", "wˈɜɹd", "ワード"},
        {"x", "ˈɛks", "エックス"},
        {"café", "kæfˈA", "キャフェイ"},
        {"bonjour", "bɔnʒˈʊɹ", "ボンジュア"},
        {"ok", "ˈOkˈA", "オーケイ"},
        {"foo", "fˈu€", std::nullopt},             // a symbol without kana
        {"", "", std::nullopt},
    };
    for (const auto& [word, phonemes, kana] : cases)
        EXPECT_EQ(JapaneseEnglishKana::fromPronunciation(word, phonemes), kana) << word;
    // Without a pronunciation, or with one it cannot write, a word is read by its spelling.
    const auto english = [](std::string_view word) -> std::optional<std::string> {
        if (word == "than") return "ðˈæn";
        if (word == "thread") return "θɹˈɛd";
        if (word == "odd") return "ˈɑd€";
        return std::nullopt;
    };
    EXPECT_EQ(JapaneseLatinReader::inKana("more than threadの", {}, english), "モア ザン スレッドの");
    EXPECT_EQ(JapaneseLatinReader::inKana("than threadの"), "サン スリードの");
    EXPECT_EQ(JapaneseLatinReader::inKana("oddな", {}, english), JapaneseLatinReader::inKana("oddな"));
    // Japanese's own borrowings stand before the pronunciation (file ファイル).
    EXPECT_EQ(JapaneseLatinReader::inKana("fileを", {}, [](std::string_view) { return std::optional<std::string>("fˈIl"); }),
              "ファイルを");
}

TEST(JapaneseRomanizerTest, PreparesAndFoldsText) {
    // Digits are written as kanji numerals, as the text normalizer writes them.
    const std::pair<const char*, const char*> cases[] = {
        {"3〜5", "三から五"}, {"〜あ", "〜あ"}, {"ＡＢＣ12,5ㇰ", "エービーシー十二,五ク"}, {"2024年", "二千二十四年"},
        {"1,000円と12,345", "千円と一万二千三百四十五"}, {"3.5と1.2.3", "三点五と一点二点三"}, {"007", "〇〇七"},
        {"1,00", "一,〇〇"}, {"0312345678", "〇三一二三四五六七八"},
    };
    for (const auto& [text, normalized] : cases) EXPECT_EQ(JapaneseRomanizer::normalize(text), normalized) << text;
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ｶﾞｷﾞ"), "ガギ");
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ＡＢＣ"), "ＡＢＣ");
    EXPECT_EQ(JapaneseRomanizer::foldingHalfWidthForms("ｺｰﾋｰ～３"), "コーヒー〜３");
    EXPECT_EQ(JapaneseRomanizer::katakanaToHiragana("ヴァカヶー・ヷ"), "ゔぁかゖー・ヷ");
    EXPECT_TRUE(JapaneseRomanizer::isDecimalDigit("３"));
    EXPECT_FALSE(JapaneseRomanizer::isDecimalDigit("½"));
    EXPECT_EQ(JapaneseRomanizer::addDakuten("か"), "が");
    EXPECT_EQ(JapaneseRomanizer::addDakuten("カ"), std::nullopt);
}

TEST(JapaneseRomanizerTest, ReadsTheWordsOfANumberAsOne) {
    const auto read = [](const std::vector<Word>& words) { return bracketed(JapaneseRomanizer::readingNumbers(words)); };
    EXPECT_EQ(read({{"三", "さん", 6}, {"百", "ひゃく", 6}, {"円", "えん", 6}}), "[三百 さんびゃく][円 えん]");
    EXPECT_EQ(read({{"二", "に", 6}, {"千", "せん", 6}, {"二十", "にじゅー", 6}, {"四", "よん", 6}}),
              "[二千二十四 にせんにじゅーよん]");
    EXPECT_EQ(read({{"〇", "〇", 6}}), "[〇 ぜろ]");
    // One numeral stays in the dictionary's word; so do runs that are no number.
    EXPECT_EQ(read({{"一", "ひと", 6}, {"人", "り", 6}}), "[一 ひと][人 り]");
    EXPECT_EQ(read({{"万", "まん", 6}, {"一", "いち", 6}}), "[万 まん][一 いち]");
    EXPECT_EQ(read({{"二", "に", 6}, {"三", "さん", 6}, {"日", "にち", 6}}), "[二 に][三 さん][日 にち]");
    EXPECT_EQ(read({{"八", "はち", 6}, {"百", "ひゃく", 6}, {"屋", "や", 6}, {"六", "ろく", 6}, {"百", "ひゃく", 6}}),
              "[八百 はっぴゃく][屋 や][六百 ろっぴゃく]");
}

TEST(JapaneseRomanizerTest, ReadsTelephoneNumbersDigitByDigit) {
    const auto read = [](const std::vector<Word>& words) { return bracketed(JapaneseRomanizer::readingNumbers(words)); };
    // A leading 〇, or a separator between two runs written in place, makes them digits.
    EXPECT_EQ(read({{"〇", "れい", 6}, {"三", "さん", 6}, {"、", "、", 6}, {"一", "いち", 6}, {"二", "に", 6}, {"三", "さん", 6},
                    {"四", "よん", 6}}),
              "[〇三 ぜろさん][、 、][一二三四 いちにさんよん]");
    EXPECT_EQ(read({{"一", "いち", 6}, {"二", "に", 6}, {"三", "さん", 6}, {"-", "-", 3}, {"九", "きゅう", 6}, {"九", "きゅう", 6},
                    {"九", "きゅう", 6}}),
              "[一二三 いちにさん][- -][九九九 きゅーきゅーきゅー]");
    // Alone and without a 〇 first, digits in place are a number; so are runs with units.
    EXPECT_EQ(read({{"一", "いち", 6}, {"九", "きゅう", 6}, {"九", "きゅう", 6}, {"八", "はち", 6}, {"年", "ねん", 6}}),
              "[一九九八 せんきゅーひゃくきゅーじゅーはち][年 ねん]");
    EXPECT_EQ(read({{"三", "さん", 6}, {"百", "ひゃく", 6}, {"、", "、", 6}, {"〇", "れい", 6}, {"三", "さん", 6}}),
              "[三百 さんびゃく][、 、][〇三 ぜろさん]");
}

TEST(JapaneseRomanizerTest, ReadsCountersByTheirContext) {
    const auto read = [](const std::vector<Word>& words) { return bracketed(JapaneseRomanizer::readingCounters(words)); };
    const Word ten{"十", "じゅう", 6}, minute{"分", "ふん", 6}, tenMinutes{"十分", "じゅうぶん", 6};
    struct Case {
        std::vector<Word> words;
        const char* read;
    };
    const Case cases[] = {
        // 十分 is ten minutes after a time or before a span of time, and enough otherwise.
        {{{"三", "さん", 6}, {"時", "じ", 6}, ten, minute}, "[三 さん][時 じ][十 じゅっ][分 ぷん]"},
        {{tenMinutes, {"後", "ご", 6}}, "[十 じゅっ][分 ぷん][後 ご]"},
        {{{"二", "に", 6}, tenMinutes}, "[二十 にじゅっ][分 ぷん]"},
        {{{"準備", "じゅんび", 6}, tenMinutes, {"だ", "だ", 6}}, "[準備 じゅんび][十分 じゅーぶん][だ だ]"},
        // After a way of travel, and before a distance.
        {{{"徒歩", "とほ", 6}, tenMinutes}, "[徒歩 とほ][十 じゅっ][分 ぷん]"},
        {{{"歩い", "あるい", 6}, {"て", "て", 6}, tenMinutes, {"で", "で", 6}}, "[歩い あるい][て て][十 じゅっ][分 ぷん][で で]"},
        {{{"電車", "でんしゃ", 6}, {"で", "で", 6}, tenMinutes}, "[電車 でんしゃ][で で][十 じゅっ][分 ぷん]"},
        {{tenMinutes, {"の", "の", 6}, {"距離", "きょり", 6}}, "[十 じゅっ][分 ぷん][の の][距離 きょり]"},
        {{{"これ", "これ", 6}, {"で", "で", 6}, tenMinutes}, "[これ これ][で で][十分 じゅーぶん]"},
        // Before the seconds.
        {{tenMinutes, {"三", "さん", 6}, {"十", "じゅう", 6}, {"秒", "びょう", 6}}, "[十 じゅっ][分 ぷん][三 さん][十 じゅう][秒 びょう]"},
        // 分 before の and a number is a fraction.
        {{{"三", "さん", 6}, minute, {"の", "の", 6}, {"一", "いち", 6}}, "[三 さん][分 ぶん][の の][一 いち]"},
        // The first of a month, and one whole day.
        {{{"四月", "しがつ", 6}, {"一日", "いちにち", 6}}, "[四 し][月 がつ][一日 ついたち]"},
        {{{"一日", "いちにち", 6}, {"中", "ちゅう", 6}}, "[一日 いちにち][中 じゅー]"},
        // A counter ends where a word ends; 一足先 is a step ahead.
        {{{"三", "さん", 6}, {"回転", "かいてん", 6}}, "[三 さん][回転 かいてん]"},
        {{{"一足", "ひとあし", 6}, {"先", "さき", 6}}, "[一足 ひとあし][先 さき]"},
        {{{"一足", "ひとあし", 6}, {"の", "の", 6}}, "[一 いっ][足 そく][の の]"},
        // Inside a number or after 数 nothing starts; numerals without a number stay.
        {{{"第", "だい", 6}, {"二", "に", 6}, {"三", "さん", 6}, {"本", "ほん", 6}}, "[第 だい][二 に][三 さん][本 ほん]"},
        {{{"数", "すう", 6}, {"百", "ひゃく", 6}, {"人", "にん", 6}}, "[数 すう][百 ひゃく][人 にん]"},
        {{{"万一", "まんいち", 6}, {"本", "ほん", 6}}, "[万一 まんいち][本 ほん]"},
    };
    for (const auto& [words, result] : cases) EXPECT_EQ(read(words), result) << result;
}

TEST(JapaneseRomanizerTest, SpacesAroundTheGlottalStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"a, ʔa", "a, ʔa"}, {"a ʔa", "aʔa"}, {"aʔ “b", "aʔ “b"}, {"aʔ b", "aʔb"}, {" ʔa", " ʔa"}, {"aʔ ", "aʔ"},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(JapaneseRomanizer::removingSpacesAroundGlottalStop(text), result) << text;
}

TEST(JapaneseRomanizerTest, GroupsDictionaryWordsAndPlacesPunctuation) {
    const std::vector<Word> honbu = {{"本", "ほん", 6}, {"部", "ぶ", 6}};
    EXPECT_EQ(joinedTokens(honbu, {"本部"}), "hombɯ ");
    EXPECT_EQ(joinedTokens(honbu), "hoɴ bɯ ");
    EXPECT_EQ(joinedTokens({{"本", "ほん", 6}, {"ブ", "ぶ", 7}}, {"本ブ"}), "hoɴ  ");  // categories never mix
    EXPECT_EQ(joinedTokens({{"あ", "あ", 6}, {"「", "「", 3}, {"い", "い", 6}, {"」", "」", 3}, {"う", "う", 6}}),
              "a “i” ɯ ");
    EXPECT_EQ(joinedTokens({{"あ", "あ", 6}, {"《", "《", 3}, {"い", "い", 6}, {"》", "》", 3}}), "a (i) ");
    // A small ゃ, ゅ or ょ cut from the kana before it (romaji Tokyo, Kyoto) is read with that kana.
    EXPECT_EQ(joinedTokens({{"とき", "とき", 6}, {"ょ", "ょ", 6}, {"に", "に", 6}}), "tokʲo ɲi ");
    EXPECT_EQ(joinedTokens({{"き", "き", 6}, {"ょと", "ょと", 6}}), "kʲoto ");
}

TEST(JapaneseRomanizerTest, GroupsALongRunOfWords) {
    // Forty thousand words of one category: trying every candidate up to the run's end, each
    // built afresh, would take hours; the longest dictionary word bounds the candidates.
    std::vector<Word> words;
    std::string expected;
    for (int k = 0; k < 20'000; ++k) {
        words.insert(words.end(), {{"本", "ほん", 6}, {"部", "ぶ", 6}});
        expected += "hombɯ ";
    }
    const JapaneseRomanizer::WordSet dictionary{"本部", "本部長"};
    EXPECT_EQ(dictionary.longestByteCount(), 9u);
    EXPECT_EQ(joinedTokens(words, dictionary), expected);
    // The longest candidate still wins where it is in the set.
    EXPECT_EQ(joinedTokens({{"本", "ほん", 6}, {"部", "ぶ", 6}, {"本", "ほん", 6}}, {"本部", "本部本"}), "hombɯhoɴ ");

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(JapaneseRomanizer::romajiTokens(words, dictionary, stop.get_token()), CancellationError);
}

}  // namespace
}  // namespace kestrune::tts
