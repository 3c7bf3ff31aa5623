// The minus of a number that Hindi says as a word before it, "ऋण", as written-to-spoken
// says "-१.५". Runs after the cardinal pass, which wrote the number in Devanagari digits
// ("ऋण १.५" is "-१.५"). "प्रतिशत" after a number stays a word ("१०० प्रतिशत").
//
// Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi {

std::string write_number_signs(std::string_view text);

}  // namespace verbalith::itn::hi
