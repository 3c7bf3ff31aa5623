#include "verbalith/itn/zh/pinyin_numbers.hpp"

#include <string>
#include <utility>

#include "verbalith/itn/shared/latin_numbers.hpp"
#include "verbalith/itn/shared/spoken_titles.hpp"
#include "verbalith/itn/shared/versus_word.hpp"
#include "verbalith/itn/zh/cardinal.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/zh/electronic.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::itn::zh {

namespace {

constexpr LatinNumberWord digits[] = {{"ling", 0}, {"yi", 1}, {"er", 2}, {"san", 3}, {"si", 4},
                                      {"wu", 5},   {"liu", 6}, {"qi", 7}, {"ba", 8},  {"jiu", 9}};
constexpr LatinNumberWord places[] = {{"shi", 10}, {"bai", 100}, {"qian", 1000}};
constexpr LatinNumberWord scales[] = {{"wan", 10'000}, {"yi", 100'000'000}, {"zhao", 1'000'000'000'000},
                                      {"jing", 10'000'000'000'000'000}};

// What the written-to-spoken side says for a yen sign before a number and a degree sign or a
// size in bytes, a frequency, a length or a weight after it; a size's unit is said in two words ("zhaozi jie"), read from the first.
constexpr LatinSignWord signs[] = {{"yuan", "\xc2\xa5", ""},   {"meiyuan", "$", ""},   {"ouyuan", "\xe2\x82\xac", ""},
                                   {"yingbang", "\xc2\xa3", ""}, {"sheshidu", "", "\xc2\xb0" "C"}, {"qianzi", "", "KB"},
                                   {"zhaozi", "", "MB"},        {"jizi", "", "GB"},     {"taizi", "", "TB"},
                                   {"hezi", "", "Hz"},          {"qianhezi", "", "kHz"}, {"zhaohezi", "", "MHz"},
                                   {"jihezi", "", "GHz"},      {"haomi", "", "mm"},     {"limi", "", "cm"},
                                   {"gongli", "", "km"},       {"haoke", "", "mg"},     {"gongjin", "", "kg"},
                                   {"haosheng", "", "ml"},      {"mi", "", "m"},        {"yingcun", "", "in"},
                                   {"yingchi", "", "ft"},      {"yingli", "", "mi"},     {"ke", "", "g"},
                                   {"bang", "", "lb"},         {"angsi", "", "oz"},     {"dun", "", "t"},
                                   {"sheng", "", "L"},         {"miao", "", "s"},       {"fenzhong", "", "min"},
                                   {"xiaoshi", "", "h"},       {"huashidu", "", "\xc2\xb0" "F"}};

// A speed is said as its length's unit, "mei" and the time's ("gongli mei xiaoshi").
constexpr std::pair<std::string_view, std::string_view> speeds[] = {
    {"km mei xiaoshi", "km/h"}, {"m mei miao", "m/s"}, {"mi mei xiaoshi", "mph"}};

// The second word of a size's unit ("jie" of "zhaozi jie") after the unit written back.
std::string droppingByteWords(std::string text) {
    constexpr std::string_view second = " jie";
    for (std::size_t at = text.find(second); at != std::string::npos; at = text.find(second, at + 1)) {
        const std::size_t end = at + second.size();
        const bool wordEnds = end == text.size() || !((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'));
        const bool afterUnit = at >= 3 && text[at - 1] == 'B' && std::string_view("KMGT").find(text[at - 2]) != std::string_view::npos &&
                               text[at - 3] >= '0' && text[at - 3] <= '9';
        if (wordEnds && afterUnit) text.erase(at, second.size());
    }
    return text;
}

// The other direction counted a size's unit as it is written ("GB", too short for a word
// of English): the second word of the unit said ("jie"), left where the number's words
// stood blanked, is none either.
bool keptDigits(std::string_view bare) {
    if (bare.find("  jie") == std::string_view::npos) return tn::reads_as_english(bare);
    std::string text(bare);
    for (std::size_t at = text.find("  jie"); at != std::string::npos; at = text.find("  jie", at + 1)) {
        const std::size_t end = at + 5;
        if (end == text.size() || !((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z')))
            text.replace(at + 2, 3, 3, ' ');
    }
    return tn::reads_as_english(text);
}

constexpr LatinDateWords dates{"nian", "yue", "ri", "dai", true, {}};
constexpr LatinClockWords clock{"dian", "fen", "zheng", "ling"};

const LatinNumberWords pinyin{digits, places, scales, "fu", "dian", "di", "bai fen zhi", "", &tn::zh::number_to_words,
                                &tn::is_cjk_character, signs, &cardinal::is_zh_numeral_char, &dates, &keptDigits, &clock, true,
                                nullptr, true};

// The titles the sentence route says in pinyin before a name ("Dr. Geo" is "boshi Geo").
constexpr SpokenTitle titles[] = {
    {"boshi", "Dr."}, {"xiansheng", "Mr."}, {"taitai", "Mrs."}, {"nvshi", "Ms."}, {"jiaoshou", "Prof."}};

}  // namespace

std::string write_pinyin_numbers(std::string_view text) {
    std::string store, titled;
    text = write_spoken_titles(text, titled, titles);
    const std::string_view addressed = write_addresses_and_versus(text, store, tn::zh::electronic::words(), " at ", "dui");
    std::string written = write_latin_numbers(addressed, pinyin);
    // A speed's words follow a number written back, which shortens the text.
    if (written.size() != addressed.size() && written.find("mei ") != std::string::npos)
        written = joining_speed_units(std::move(written), speeds);
    if (written.find(" jie") != std::string::npos) written = droppingByteWords(std::move(written));
    return written;
}

}  // namespace verbalith::itn::zh
