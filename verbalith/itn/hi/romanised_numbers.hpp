// Numbers said in romanised Hindi, as Hindi written-to-spoken normalization says them
// ("फ़ाइल में battees बाइट" gives "फ़ाइल में 32 बाइट"), written back in the digits they
// were written with.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi {

std::string write_romanised_numbers(std::string_view text);

}  // namespace verbalith::itn::hi
