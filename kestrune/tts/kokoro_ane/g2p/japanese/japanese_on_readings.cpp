#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_on_readings.hpp"

#include <algorithm>

namespace kestrune::tts {

std::string_view JapaneseOnReadings::of(char32_t kanji) {
    const Entry* end = table + tableSize;
    const Entry* found = std::lower_bound(table, end, kanji, [](const Entry& entry, char32_t c) { return entry.kanji < c; });
    return found != end && found->kanji == kanji ? std::string_view(found->reading) : std::string_view();
}

}  // namespace kestrune::tts
