// The Chinese word pass: the text as it is (it has nothing to rewrite).
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::word {

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::word
