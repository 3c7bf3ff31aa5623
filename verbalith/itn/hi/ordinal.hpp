// Hindi spoken-to-written ordinals: number words ending in "वीं", "वां" or "वें"
// become Devanagari digits with the same ending ("पाँचवां" is "५वां", "एक सौ
// पाँचवीं" "१०५वीं"); up to ten number words before the ordinal word join it.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::ordinal {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::ordinal
