#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_counter_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"

namespace kestrune::tts {
namespace {

// Which last sounds of the number double before the counter: 1, 6, 8, 10 and 100 before k- and
// h-sounds (いっこ, ろっぽん, ひゃっかい), only 1, 8 and 10 before s-, t- and ch-sounds (いっさい,
// ろくさい, はってん), only 10 before p-sounds (じゅっパーセント).
enum class Doubling { none, wide, narrow, tens };
enum class SoundChange { none, voiced, plosive };
enum class Native { none, people, age, days, dayCount, month };

struct Counter {
    std::string_view surface;
    std::string_view reading;
    Doubling doubling = Doubling::none;
    SoundChange whenDoubled = SoundChange::none;  // ほ → ぽ in いっぽん
    SoundChange afterN = SoundChange::none;       // after さん, せん and まん: さんぼん, せんぷん
    bool plosiveAfterYon = false;                 // よんぷん
    std::string_view four = "よん", seven = "なな", nine = "きゅう";
    Native native = Native::none;
};

constexpr Doubling wide = Doubling::wide;
constexpr Doubling narrow = Doubling::narrow;
constexpr SoundChange voiced = SoundChange::voiced;
constexpr SoundChange plosive = SoundChange::plosive;

const std::vector<Counter>& counters() {
    static const std::vector<Counter> table = {
        // h-sounds: doubled and plosive after 1, 6, 8, 10, 100; voiced or plosive after ん
        {"本", "ほん", wide, plosive, voiced},
        {"匹", "ひき", wide, plosive, voiced},
        {"杯", "はい", wide, plosive, voiced},
        {"票", "ひょー", wide, plosive, voiced},
        {"分", "ふん", wide, plosive, plosive, true},
        {"泊", "はく", wide, plosive, plosive},
        {"発", "はつ", wide, plosive, plosive},
        {"歩", "ほ", wide, plosive, plosive},
        // k-sounds
        {"個", "こ", wide}, {"回", "かい", wide}, {"件", "けん", wide}, {"曲", "きょく", wide},
        {"課", "か", wide}, {"缶", "かん", wide}, {"巻", "かん", wide}, {"校", "こー", wide},
        {"局", "きょく", wide}, {"階", "かい", wide, SoundChange::none, voiced},
        {"軒", "けん", wide, SoundChange::none, voiced},
        {"か所", "かしょ", wide}, {"ヶ所", "かしょ", wide}, {"カ所", "かしょ", wide}, {"ケ所", "かしょ", wide},
        {"箇所", "かしょ", wide}, {"か国", "かこく", wide}, {"ヶ国", "かこく", wide}, {"カ国", "かこく", wide},
        {"ケ国", "かこく", wide}, {"か月", "かげつ", wide}, {"ヶ月", "かげつ", wide}, {"カ月", "かげつ", wide},
        {"ケ月", "かげつ", wide}, {"箇月", "かげつ", wide},
        // s-, t- and ch-sounds
        {"冊", "さつ", narrow}, {"週", "しゅー", narrow}, {"週間", "しゅーかん", narrow}, {"周", "しゅー", narrow},
        {"足", "そく", narrow, SoundChange::none, voiced}, {"章", "しょー", narrow}, {"社", "しゃ", narrow},
        {"席", "せき", narrow}, {"勝", "しょー", narrow}, {"食", "しょく", narrow}, {"隻", "せき", narrow},
        {"点", "てん", narrow}, {"頭", "とー", narrow}, {"通", "つー", narrow}, {"着", "ちゃく", narrow},
        {"丁", "ちょー", narrow}, {"丁目", "ちょーめ", narrow}, {"等", "とー", narrow},
        // g-sounds: nothing doubles (いちぎょう, じゅうぎょう)
        {"行", "ぎょー"}, {"行目", "ぎょーめ"},
        // p-sounds: a percentage is a word of its own after the number but where ten doubles
        {"%", "ぱーせんと", Doubling::tens}, {"パーセント", "ぱーせんと", Doubling::tens},
        {"歳", "さい", narrow, SoundChange::none, SoundChange::none, false, "よん", "なな", "きゅう", Native::age},
        {"才", "さい", narrow, SoundChange::none, SoundChange::none, false, "よん", "なな", "きゅう", Native::age},
        // another reading of 4, 7 or 9
        {"時", "じ", Doubling::none, SoundChange::none, SoundChange::none, false, "よ", "なな", "く"},
        {"時間", "じかん", Doubling::none, SoundChange::none, SoundChange::none, false, "よ", "なな", "く"},
        {"年", "ねん", Doubling::none, SoundChange::none, SoundChange::none, false, "よ"},
        {"年間", "ねんかん", Doubling::none, SoundChange::none, SoundChange::none, false, "よ"},
        {"年生", "ねんせい", Doubling::none, SoundChange::none, SoundChange::none, false, "よ"},
        {"円", "えん", Doubling::none, SoundChange::none, SoundChange::none, false, "よ"},
        {"人", "にん", Doubling::none, SoundChange::none, SoundChange::none, false, "よ", "なな", "きゅう",
         Native::people},
        {"月", "がつ", Doubling::none, SoundChange::none, SoundChange::none, false, "し", "しち", "く", Native::month},
        {"日", "にち", Doubling::none, SoundChange::none, SoundChange::none, false, "よん", "しち", "く", Native::days},
        {"日間", "にちかん", Doubling::none, SoundChange::none, SoundChange::none, false, "よん", "しち", "く",
         Native::dayCount},
    };
    return table;
}

const Counter* findCounter(std::string_view surface) {
    const auto& table = counters();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Counter& c) { return c.surface == surface; });
    return found == table.end() ? nullptr : &*found;
}

bool replaceEnding(std::string& text, std::string_view ending, std::string_view replacement) {
    if (!phoneme_text::endsWith(text, ending)) return false;
    text.replace(text.size() - ending.size(), ending.size(), replacement);
    return true;
}

// The first kana of a counter reading voiced (ほ → ぼ, か → が) or made plosive (ほ → ぽ).
std::string changedFirstSound(std::string_view reading, SoundChange change) {
    if (change == SoundChange::none) return std::string(reading);
    static const std::u32string plain = U"かきくけこさしすせそたちつてとはひふへほ";
    static const std::u32string voicedForms = U"がぎぐげござじずぜぞだぢづでどばびぶべぼ";
    static const std::u32string plosiveForms = U"ぱぴぷぺぽ";
    std::u32string scalars = phoneme_text::scalars(reading);
    const auto at = plain.find(scalars.front());
    if (at == std::u32string::npos) return std::string(reading);
    if (change == SoundChange::voiced) scalars.front() = voicedForms[at];
    else if (at >= 15) scalars.front() = plosiveForms[at - 15];
    return phoneme_text::utf8(scalars);
}

// The native readings of the days 2 to 10 of a month, which are also the counts of days.
constexpr std::string_view nativeDays[] = {"ふつか", "みっか", "よっか", "いつか", "むいか",
                                           "なのか", "よーか", "ここのか", "とーか"};

std::optional<std::string> nativeDay(std::int64_t value, bool afterMonth) {
    if (value == 1) return afterMonth ? "ついたち" : "いちにち";
    if (value >= 2 && value <= 10) return std::string(nativeDays[value - 2]);
    if (value == 20) return "はつか";
    if (value % 10 == 4) return JapaneseNumberReader::hiragana(std::to_string(value - 4)) + "よっか";
    return std::nullopt;
}

}  // namespace

bool JapaneseCounterReader::isCounter(std::string_view surface) { return findCounter(surface) != nullptr; }

std::optional<std::string> JapaneseCounterReader::plainReading(std::string_view surface) {
    const Counter* counter = findCounter(surface);
    if (counter == nullptr) return std::nullopt;
    return std::string(counter->reading);
}

std::optional<JapaneseCounterReader::Reading> JapaneseCounterReader::reading(std::string_view digits,
                                                                           std::string_view surface, bool afterMonth) {
    const Counter* counter = findCounter(surface);
    if (counter == nullptr || digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::int64_t value = std::stoll(std::string(digits));
    // The element the number ends in: its last digit, else its tens, hundreds, thousands or more.
    std::int64_t last = value % 10;
    if (last == 0) {
        last = 10;
        for (std::int64_t unit = 100; value % unit == 0 && unit <= 10'000; unit *= 10) last = unit;
    }

    switch (counter->native) {
    case Native::people:
        if (value == 1) return Reading{"ひとり", ""};
        if (value == 2) return Reading{"ふたり", ""};
        break;
    case Native::age:
        if (value == 20) return Reading{"はたち", ""};
        break;
    case Native::days:
    case Native::dayCount:
        if (const auto day = nativeDay(value, afterMonth))
            return Reading{withLongVowelMarks(*day) + (counter->native == Native::dayCount ? "かん" : ""), ""};
        break;
    case Native::month:
        if (value > 12) return std::nullopt;
        break;
    case Native::none: break;
    }

    std::string number = JapaneseNumberReader::hiragana(digits);
    std::string reading(counter->reading);
    const bool doubles =
        (counter->doubling == Doubling::wide && (last == 1 || last == 6 || last == 8 || last == 10 || last == 100)) ||
        (counter->doubling == Doubling::narrow && (last == 1 || last == 8 || last == 10)) ||
        (counter->doubling == Doubling::tens && last == 10);
    if (counter->doubling == Doubling::tens && !doubles) return std::nullopt;
    if (doubles) {
        for (const auto& [ending, doubled] : {std::pair{"いち", "いっ"}, {"ろく", "ろっ"}, {"はち", "はっ"},
                                              {"じゅう", "じゅっ"}, {"ゃく", "ゃっ"}})
            if (replaceEnding(number, ending, doubled)) break;
        reading = changedFirstSound(reading, counter->whenDoubled);
    } else if (last == 3 || last == 1000 || last == 10'000) {
        reading = changedFirstSound(reading, counter->afterN);
    } else if (last == 4) {
        replaceEnding(number, "よん", counter->four);
        if (counter->plosiveAfterYon) reading = changedFirstSound(reading, SoundChange::plosive);
    } else if (last == 7) {
        replaceEnding(number, "なな", counter->seven);
    } else if (last == 9) {
        replaceEnding(number, "きゅう", counter->nine);
    }
    return Reading{withLongVowelMarks(number), reading};
}

std::string JapaneseCounterReader::withLongVowelMarks(std::string_view hiragana) {
    const auto kana = phoneme_text::characters(hiragana);
    std::string out;
    for (std::size_t k = 0; k < kana.size(); ++k) out += kana[k] == "う" && k > 0 && kana[k - 1] == "ゅ" ? "ー" : kana[k];
    return out;
}

}  // namespace kestrune::tts
