// Reads a number with the counter after it as Japanese says the pair, in hiragana with ー for a
// long vowel as the dictionary writes it: the number's last sound doubles or the counter's first
// is voiced (三本 さん ぼん, 六個 ろっ こ, 一週間 いっ しゅーかん, 八歳 はっ さい, 十分 じゅっ ぷん),
// some numbers take another reading before some counters (四時 よ じ, 九月 く がつ), and a few
// pairs have a native word of their own (一人 ひとり, 二人 ふたり, 九日 ここのか, 二十歳 はたち).
// Pure, over tables built once.
//
//   JapaneseCounterReader::reading("3", "本");  // {"さん", "ぼん"}
//   JapaneseCounterReader::reading("9", "日");  // {"ここのか", ""}: one word
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct JapaneseCounterReader {
    struct Reading {
        std::string number;
        std::string counter;  // empty when `number` is the native word for the pair
        bool operator==(const Reading&) const = default;
    };

    // Whether the table has the counter (本, 週間, か月).
    static bool isCounter(std::string_view surface);

    // The pair's reading for a number of 1 to 999,999,999 (digits without a leading zero) and a
    // counter of the table; none when the table has no such counter, and for a percentage whose
    // number does not double its last sound (5%: ご パーセント, two words). A first of the month
    // (`afterMonth`) is ついたち, one day いちにち.
    static std::optional<Reading> reading(std::string_view digits, std::string_view counter, bool afterMonth = false);

    // The counter's reading after a count not written out, a format's (%d 通 つう); none when the
    // table lacks it.
    static std::optional<std::string> plainReading(std::string_view counter);

    // Long vowels as the dictionary writes its pronunciations: じゅう is said じゅー.
    static std::string withLongVowelMarks(std::string_view hiragana);
};

}  // namespace kestrune::tts
