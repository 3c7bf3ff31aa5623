// Japanese spoken-to-written fractions: "denominator 分の numerator" in kanji, with an
// optional whole part joined by と (or 荷) and マイナス directly in front: "三分の二" is
// "2/3", "マイナス二と三分の一" "-2 1/3". Numbers are written in plain digits.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja::fraction {

std::string process(std::string_view text);

}  // namespace verbalith::itn::ja::fraction
