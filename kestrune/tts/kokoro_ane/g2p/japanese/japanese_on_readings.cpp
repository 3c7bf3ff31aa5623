#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_on_readings.hpp"

#include <algorithm>
#include <string>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

namespace {

std::u32string scalarsOf(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out += platform::unicode::decodeNext(text, at);
    return out;
}

// `said` is `reading` inside a word: its first sound voiced (号 ゴー) or its last a glottal stop (学 ガッ).
bool saidInWord(const std::u32string& said, const std::u32string& reading) {
    if (said == reading) return true;
    if (said.size() != reading.size() || said.empty()) return false;
    constexpr std::u32string_view plain = U"カキクケコサシスセソタチツテトハヒフヘホ", voiced = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボ",
                                  halfVoiced = U"パピプペポ";
    const std::size_t at = plain.find(reading.front());
    const bool firstVoiced = at != std::u32string_view::npos &&
                             (said.front() == voiced[at] || (at >= 15 && said.front() == halfVoiced[at - 15]));
    const bool firstSame = said.front() == reading.front() || firstVoiced;
    const bool lastStopped = said.size() > 1 && said.back() == U'ッ' &&
                             std::u32string_view(U"ツチクキ").find(reading.back()) != std::u32string_view::npos;
    if (said.size() == 1) return firstSame;
    return firstSame && std::equal(said.begin() + 1, said.end() - 1, reading.begin() + 1) &&
           (said.back() == reading.back() || lastStopped);
}

}  // namespace

const JapaneseOnReadings::Entry* JapaneseOnReadings::find(char32_t kanji) {
    const Entry* end = table + tableSize;
    const Entry* found = std::lower_bound(table, end, kanji, [](const Entry& entry, char32_t c) { return entry.kanji < c; });
    return found != end && found->kanji == kanji ? found : nullptr;
}

std::string_view JapaneseOnReadings::of(char32_t kanji) {
    const Entry* found = find(kanji);
    return found != nullptr ? std::string_view(found->reading) : std::string_view();
}

bool JapaneseOnReadings::isSino(char32_t kanji, std::string_view reading) {
    const Entry* found = find(kanji);
    if (found == nullptr || reading.empty()) return false;
    const std::u32string said = scalarsOf(reading);
    const std::string_view all = found->readings;
    for (std::size_t from = 0; from <= all.size();) {
        const std::size_t blank = std::min(all.find(' ', from), all.size());
        if (saidInWord(said, scalarsOf(all.substr(from, blank - from)))) return true;
        from = blank + 1;
    }
    return false;
}

}  // namespace kestrune::tts
