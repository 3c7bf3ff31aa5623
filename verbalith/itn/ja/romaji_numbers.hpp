// Numbers said in romaji, as Japanese written-to-spoken normalization says them
// ("ファイルが san juu ni 個" gives "ファイルが 32 個").
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja {

std::string write_romaji_numbers(std::string_view text);

}  // namespace verbalith::itn::ja
