#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/tests/tiny_mecab_dictionary.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

const fs::path generatedAssets = test_support::besideProgram(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml/ANE-ja/assets";

using testing::failure;

TEST(JapaneseG2PTest, RejectsBlankTextAndTextWithoutPhonemes) {
    platform::TemporaryFolder temp("kestrune-japanese-g2p-");
    testing::buildTinyMecabDictionary(temp.path(), "学校,1,1,100,名詞,ガッコー,ガッコウ\n");
    EXPECT_THROW(JapaneseG2P{temp.path()}, platform::FileError);  // no word list
    std::ofstream(temp.path() / "ja_words.txt") << "学校\n";
    JapaneseG2P g2p(temp.path());
    EXPECT_EQ(g2p.phonemize("学校"), "ɡaʔkoː");
    for (const char* blank : {"", "  \n", "\t\u3000"})
        EXPECT_EQ(failure<KokoroAneError>([&] { g2p.phonemize(blank); }),
                  "KokoroAne input processing failed: Japanese G2P received empty text.")
            << blank;
    // 鎹 has no Sino-Japanese reading to fall back on.
    EXPECT_EQ(failure<KokoroAneError>([&] { g2p.phonemize(" 鎹\n"); }),
              "KokoroAne input processing failed: Japanese G2P produced no phonemes for ' 鎹\n'.");
}

// An update replacing the folder while it loads, as a download moves one into place: another
// dictionary (another reading of 学校) with another word list takes its name as the system
// dictionary is opened. The G2P reads with one folder's dictionary and words, or fails naming it.
TEST(JapaneseG2PTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    platform::TemporaryFolder temp("kestrune-japanese-g2p-");
    const fs::path live = temp.path() / "live", next = temp.path() / "next";
    testing::buildTinyMecabDictionary(live, "学校,1,1,100,名詞,ガッコー,ガッコウ\n");
    testing::buildTinyMecabDictionary(next, "学校,1,1,100,名詞,ガクコー,ガクコウ\n");
    std::ofstream(live / "ja_words.txt") << "学校\n";
    std::ofstream(next / "ja_words.txt") << "本部\n";
    std::optional<JapaneseG2P> g2p;
    std::string what;
    {
        const test_support::files::OnFirstRead update(
            live / "sys.dic", [&] { test_support::files::exchangeFolders(next, live); }, IN_OPEN);
        try {
            g2p.emplace(live);
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (g2p) {
        const bool nextWords = g2p->dictionaryWords().contains("本部");
        const bool nextDictionary = g2p->phonemize("学校") != "ɡaʔkoː";
        EXPECT_EQ(nextWords, nextDictionary) << "read half from each folder";
    } else {
        EXPECT_EQ(what, "KokoroAne models not loaded: " + live.string() + " was replaced while its models loaded");
    }
}

TEST(JapaneseG2PTest, WordListLinesAreTrimmedAndDeduplicated) {
    const auto clean = JapaneseG2P::readWordList("本部\n学校\n");
    EXPECT_EQ(JapaneseG2P::readWordList("本部\r\n\r\n  本部\t\r\n学校\u2028本部"), clean);
    EXPECT_EQ(JapaneseG2P::readWordList("本部\n \n"), (JapaneseRomanizer::WordSet{"本部", ""}));
    EXPECT_TRUE(JapaneseG2P::readWordList("").empty());
}

TEST(JapaneseG2PTest, ReadsWithTheDictionaryBuiltFromIpadic) {
    for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin", "ja_words.txt"})
        EXPECT_NO_THROW(JapaneseMecabDictionary::validateAsset(name, generatedAssets / name)) << name;
    JapaneseG2P g2p(generatedAssets);
    EXPECT_TRUE(g2p.dictionaryWords().contains("学校"));
    const std::pair<const char*, const char*> cases[] = {
        {"学校", "ɡaʔkoː"},
        {"乗った", "noʔta"},
        {"ABC", "eːbʲiːɕiː"},
        {"ｶﾞｯｺｰ", "ɡaʔkoː"},
        {"iPhoneを買う", "aiɸoːɴ o kaɯ"},  // said, not passed on in Latin letters
        {"Deskを買う", "desɨkɯ o kaɯ"},  // a capitalised word too
        {"NASAの発表", "nasa no haʔpʲoː"},  // capitals borrowed as a word
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST(JapaneseG2PTest, ReadsACompoundTheDictionaryLacksByItsKanjisSinoJapaneseReadings) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"閾値を超えた", "ikʲiʨi o koe ta"},  // the dictionary has 値 as ね
        {"簡体字", "kantai ʥi"},              // and 体 as からだ
        {"灌流実験", "kanɾʲɨː ʥiʔkeɴ"},
        {"斂財", "ɾeɴʣai"},                  // nothing but the compound: no longer refused
        {"纂修する", "saɴɕɨː sɨɾɯ"},          // a verb made with する
        {"箚記を残す", "saʔkʲi o nokosɨ"},    // ツ before a k is the glottal stop
        {"後置の", "koː ʨi no"},
        // Kana after the kanji make it a verb's stem, whose native reading no table gives: never
        // misread as かい.
        {"壊われる", "βaɾeɾɯ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A kanji that is also a given name keeps its word's reading at the edge of a compound the
// dictionary lacks; a kanji that is nothing but a name, and the names in full, are still read.
TEST(JapaneseG2PTest, ReadsNoGivenNameInsideACompound) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"章番号を付けます。", "ɕoː baŋɡoː o ʦɨke masɨ."},  // not アキラ
        {"章末に注を入れます。", "ɕoː maʦɨ ɲi ʨɨː o iɾe masɨ."},
        {"章単位で番号を振ります。", "ɕoː taɴi de baŋɡoː o ɸɯɾʲi masɨ."},
        {"剛接合", "ɡoː seʦɨɡoː"},  // not ツヨシ
        {"この章では", "kono ɕoː deβa"},
        {"勇気を出して", "jɯːkʲi o daɕi te"},
        {"聡さんに連絡します。", "satoɕi saɴ ɲi ɾenɾakɯ ɕi masɨ."},
        {"亨さん", "toːɾɯ saɴ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A surname or a place spelled as a commoner noun is read as the noun beside ordinary words, where
// the name's connection costs made it win; a name commoner than the noun, a country and a name
// read as the noun stay.
TEST(JapaneseG2PTest, ReadsTheNounNotTheNameSpelledAlike) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"赤道座標で表示", "sekʲidoː ʣaçoː de çoːʥi"},  // not the surname あかみち
        {"赤道儀を使う", "sekʲidoː ɡʲi o ʦɨkaɯ"},
        {"波形データの保存", "hakei deːta no hoʣoɴ"},  // not なみかた
        {"角フレーム", "kakɯ ɸɯɾeːmɯ"},                // not すみ
        {"小計行を挿入", "ɕoːkei ɡʲoː o soːɲɨː"},      // not the place こばかり
        {"セルと行間隔", "seɾɯ to ɡʲoː kaŋkakɯ"},      // not the place あるき
        {"上下との余白", "ʥoːɡe to no johakɯ"},
        {"金(G)", "kʲiɴ «ʥiː»"},                       // not キム
        {"中国の首都", "ʨɨːɡokɯ no ɕɨto"},
        {"宮城県に行く", "mʲijaɡʲi keɴ ɲi ikɯ"},
        {"日の入", "ɲiʨi no iɾʲi"},
        {"田中さんに会う", "tanaka saɴ ɲi aɯ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// Terms of science, music and type the dictionary lacks or reads as a name: not split into
// native readings (固 かた 相 しょう), and 大文字 the capital letters, not the bonfire.
TEST(JapaneseG2PTest, ReadsTechnicalNounsTheDictionaryLacks) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"固相の反応", "kosoː no hannoː"},
        {"固相と液相", "kosoː to ekʲisoː"},
        {"液相、気相から分離する", "ekʲisoː, kʲisoː kaɾa bɯnɾʲi sɨɾɯ"},
        {"音高を上げる", "oŋkoː o aɡeɾɯ"},
        {"色域外の警告", "ɕikʲiikʲi ɡai no keikokɯ"},
        {"音部記号を挿入", "ombɯkʲiɡoː o soːɲɨː"},
        {"すべて大文字", "sɨbete oːmoʥi"},
        {"大文字小文字を無視", "oːmoʥi komoʥi o mɯɕi"},
        {"音を出す", "oto o dasɨ"},  // 音 alone keeps its native word
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A span the dictionary joins to its counter (分間) is read as the count before it: the counter's
// sound changes with the number as 分 alone does.
TEST(JapaneseG2PTest, ReadsACountBeforeTheSpanJoinedToItsCounter) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"三分間待つ", "sampɯɴ kaɴ maʦɨ"},  // not さんふんかん
        {"十分間待つ", "ʥɨʔpɯɴ kaɴ maʦɨ"},  // not じゅうふんかん
        {"一分間に六十回", "iʔpɯɴ kaɴ ɲi ɾokɯʥɨʔkai"},
        {"六分間の休憩", "ɾoʔpɯɴ kaɴ no kʲɨːkei"},
        {"四分間", "jompɯɴ kaɴ"},
        {"十分三十秒", "ʥɨʔpɯɴ saɲʥɨː bʲoː"},  // ten minutes before the seconds
        {"二日間休む", "ɸɯʦɨkakaɴ jasɨmɯ"},
        {"一週間", "iʔɕɨːkaɴ"},
        {"準備は十分です", "ʥɨmbʲi βa ʥɨːbɯɴ desɨ"},  // enough
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// 子 after a word of kanji is the suffix し of a thing that does; the dictionary's words with こ
// keep it.
TEST(JapaneseG2PTest, Reads子AfterAKanjiWordAsShi) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"演算子を使います。", "eɴʣaɴ ɕi o ʦɨkai masɨ."},
        {"拡張子を付けて保存", "kakɯʨoː ɕi o ʦɨke te hoʣoɴ"},
        {"修飾子キー", "ɕɨːɕokɯ ɕi kʲiː"},
        {"書式指定子", "ɕoɕikʲi ɕitei ɕi"},
        {"比較演算子と論理演算子", "çikakɯ eɴʣaɴ ɕi to ɾonɾʲi eɴʣaɴ ɕi"},
        {"識別子", "ɕikʲibeʦɨɕi"},
        {"双子の兄弟", "ɸɯtaɡo no kʲoːdai"},
        {"女の子が遊ぶ", "onnanoko ɡa asobɯ"},
        {"親子関係", "ojako kaŋkei"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A word of one kanji whose reading the words around it decide, which the dictionary's costs
// alone read wrongly; the readings the context asks for stay (値が張る, 空を飛ぶ, 間に合う, 管理下).
TEST(JapaneseG2PTest, ReadsAOneKanjiWordByItsNeighbours) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"最大の値を入力してください", "saidai no atai o ɲɨːɾʲokɯ ɕi te kɯdasai"},
        {"値が張る商品", "ne ɡa haɾɯ ɕoːçiɴ"},
        {"右上の角", "mʲiɡʲiɯe no kakɯ"},  // above, not the suffix じょう
        {"画面の右上", "ɡameɴ no mʲiɡʲiɯe"},
        {"画面上で選ぶ", "ɡameɴ ʥoː de eɾabɯ"},
        {"他のカレンダーを選択", "hokano kaɾendaː o sentakɯ"},  // the other, not た
        {"他に方法がない", "hoka ɲi hoːhoː ɡa nai"},
        {"他は削除されます", "hoka βa sakɯʥo saɾe masɨ"},
        {"その他の設定", "sonota no seʔtei"},
        {"他社の製品", "taɕa no seiçiɴ"},
        {"空のフォルダを削除", "kaɾa no ɸoɾɯda o sakɯʥo"},
        {"ゴミ箱を空にする", "ɡomʲibako o kaɾa ɲi sɨɾɯ"},
        {"リストが空です", "ɾʲisɨto ɡa kaɾa desɨ"},
        {"空を飛ぶ鳥", "soɾa o tobɯ toɾʲi"},
        {"空の色", "soɾa no iɾo"},
        {"二つの列の間にある空白", "ɸɯtaʦɨ no ɾeʦɨ no aida ɲi aɾɯ kɯːhakɯ"},
        {"待っている間に読む", "maʔte iɾɯ aida ɲi jomɯ"},
        {"間に合う", "maɲiaɯ"},
        {"この間に設定を変える", "konoaida ɲi seʔtei o kaeɾɯ"},
        {"表形式で出力", "çoː keiɕikʲi de ɕɨʦɨɾʲokɯ"},
        {"下ページ余白", "ɕita peːʥi johakɯ"},
        {"管理下にある", "kanɾʲi ka ɲi aɾɯ"},
        {"負の値は使えません", "ɸɯ no atai βa ʦɨkae maseɴ"},
        {"改ページを挿入", "kai peːʥi o soːɲɨː"},
        {"読み込んだ後に閉じる", "jomʲikoɴ da atoɲi toʥiɾɯ"},
        {"確認済", "kakɯɲiɴ zɨmʲi"},
        {"%(age)s歳で死去", "paːsento «aɡe» esɨ sai de ɕikʲo"},
        {"カスタム色を選ぶ", "kasɨtamɯ iɾo o eɾabɯ"},
        {"日付の年", "çizɨke no neɴ"},
        {"アルバムを年の降順で表示", "aɾɯbamɯ o neɴ no koːʥɨɴ de çoːʥi"},  // sorted by year
        {"年の順に並べる", "neɴ no ʥɨɲɲi naɾabeɾɯ"},
        {"年の差", "toɕi no sa"},
        {"ユリウス日の計算", "jɯɾʲiɯsɨ bʲi no keisaɴ"},  // the voiced び after a word
        {"一番下の項目", "iʨibaɴ ɕita no koːmokɯ"},  // the most, not the suffix か or じょう
        {"リストの一番上に移動", "ɾʲisɨto no iʨibaɴ ɯe ɲi idoː"},
        {"一番上の行を選択", "iʨibaɴ ɯeno ɡʲoː o sentakɯ"},
        {"月の出と月の入り", "ʦɨkʲi no de to ʦɨkʲi no iɾʲi"},  // a rising and a setting
        {"客の入りが悪い", "kʲakɯ no iɾʲi ɡa βaɾɯi"},
        {"風呂の入り方を教えます。", "ɸɯɾo no haiɾʲi kata o oɕie masɨ."},  // the verb's stem before more of the verb
        {"会場の入り方を説明します", "kaiʥoː no haiɾʲi kata o seʦɨmei ɕi masɨ"},
        {"出の方位角", "de no hoːi kakɯ"},
        {"輸出の増加", "jɯɕɨʦɨ no ʣoːka"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// 空 is empty (から) made so behind a topic (空にはなりません), as a question's predicate and before a
// container of one kanji; the sky (空には星, 空高く) and 空く (空かない) keep theirs. 今 before an act
// said with する is now (いま); before a noun it stays the prefix こん.
TEST(JapaneseG2PTest, ReadsEmptyAndNowByTheWordsAfterThem) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"空にはなりません", "kaɾa ɲi βa naɾʲi maseɴ"},
        {"空にはできません", "kaɾa ɲi βa dekʲi maseɴ"},
        {"リストは空か、もしくは", "ɾʲisɨto βa kaɾaka, moɕikɯβa"},
        {"値が空かもしれません", "atai ɡa kaɾa kamo ɕiɾe maseɴ"},
        {"空箱を捨てる", "kaɾa bako o sɨteɾɯ"},
        {"空袋をたたむ", "kaɾa bɯkɯɾo o tatamɯ"},
        {"空には星が見える", "soɾa ɲi βa hoɕi ɡa mʲieɾɯ"},
        {"空高く舞い上がる", "soɾa takakɯ maiaɡaɾɯ"},
        {"お腹が空かない", "onaka ɡa sɨka nai"},
        {"今選択している", "ima sentakɯ ɕi te iɾɯ"},
        {"今保存したデータ", "ima hoʣoɴ ɕita deːta"},
        {"今実行中の処理", "ima ʥiʔkoː ʨɨː no ɕoɾʲi"},
        {"今確認できる", "ima kakɯɲiɴ dekʲiɾɯ"},
        {"今大会で優勝した", "koɴ taikai de jɯːɕoː ɕita"},
        {"今国会で審議する", "koɴ koʔkai de ɕiŋɡʲi sɨɾɯ"},
        {"今シーズンの成績", "koɴ ɕiːzɨɴ no seisekʲi"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// 形 after a word of kanji is the shape けい; after a single kanji, and in the dictionary's words
// with がた, it keeps its reading.
TEST(JapaneseG2PTest, Reads形AfterAKanjiWordAsKei) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"多角形を描く", "takakɯ kei o eɡakɯ"},
        {"楕円形", "daeɴ kei"},
        {"完成形", "kaɴsei kei"},
        {"四角形", "ɕikaʔkei"},
        {"菱形", "çiɕiɡata"},
        {"山形県", "jamaɡata keɴ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A line of text is ぎょう, with a number before it or not; the dictionary's くだり (a passage)
// and こう are literary. The verb and the compounds with こう keep their readings.
TEST(JapaneseG2PTest, ReadsALineOfTextAsGyou) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"マッチした行数を表示", "maʔʨi ɕita ɡʲoːsɨː o çoːʥi"},  // one word
        {"最初の行に書く", "saiɕo no ɡʲoː ɲi kakɯ"},
        {"三行目にエラー", "saɴ ɡʲoːme ɲi eɾaː"},
        {"一行ずつ処理する", "iʨiɡʲoː zɨʦɨ ɕoɾʲi sɨɾɯ"},
        {"二行の空行", "ɲi ɡʲoː no kɯː ɡʲoː"},
        {"各行の末尾に改行", "kakɯɡʲoː no maʦɨbʲi ɲi kaiɡʲoː"},
        {"数行のコード", "sɨːɡʲoː no koːdo"},
        {"十行ごとに区切る", "ʥɨː ɡʲoː ɡoto ɲi kɯɡʲiɾɯ"},
        {"最上行を含めます", "saiʥoː ɡʲoː o ɸɯkɯme masɨ"},  // not the surname もがみ
        {"銀行へ行きます", "ɡʲiŋkoː e ikʲi masɨ"},
        {"旅行に行く", "ɾʲokoː ɲi ikɯ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST(JapaneseG2PTest, ReadsANounWrittenWithoutItsKanaEndings) {
    JapaneseG2P g2p(generatedAssets);
    const std::pair<const char*, const char*> cases[] = {
        {"値引", "nebʲikʲi"},  // 値 and an unknown 引
        {"読込中", "jomʲikomʲi ʨɨː"},
        {"仕入価格", "ɕiiɾe kakakɯ"},  // not 仕 and 入 as つかまつ and にゅう
        {"打合室", "ɯʨiaβase ɕiʦɨ"},
        {"払戻手続", "haɾaimodoɕi teʦɨzɨkʲi"},
        // Where the words written in full read the text, they still do.
        {"色変化", "iɾo heŋka"},
        {"値下限", "atai kaɡeɴ"},  // the value (あたい), not the price, of 値 and 下限
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST(JapaneseG2PTest, ReadsLongTextAndStopsWhenAsked) {
    // 80 kB of ordinary prose, one run of dictionary words between the stops: the merge of
    // dictionary words once took hours on it.
    JapaneseG2P g2p(generatedAssets);
    const std::string sentence = "週末に友達と駅前の新しいカフェで美味しいコーヒーを飲みました。";
    const std::string phonemes = g2p.phonemize(sentence);
    std::string text, expected;
    for (int k = 0; k < 900; ++k) {
        text += sentence;
        expected += (k > 0 ? " " : "") + phonemes;
    }
    ASSERT_GT(text.size(), 80'000u);
    EXPECT_EQ(g2p.phonemize(text), expected);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(g2p.phonemize(text, stop.get_token()), CancellationError);
}

}  // namespace
}  // namespace kestrune::tts
