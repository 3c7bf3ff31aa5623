// Numbers said in toneless pinyin, as Chinese written-to-spoken normalization says them
// ("gong you san shi er ge" keeps its words, "共有 san shi er 个" gives "共有 32 个").
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh {

std::string write_pinyin_numbers(std::string_view text);

}  // namespace verbalith::itn::zh
