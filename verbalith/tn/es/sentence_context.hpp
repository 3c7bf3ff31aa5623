// Spanish words read with the words around them before the taggers and the grammar:
// an amount with a scale's short form ("1,2 M€" is "1,2 millones de euros", "3 mill. de
// dólares" "3 millones de dólares").
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::es {

std::string read_in_context(std::string_view text);

}  // namespace verbalith::tn::es
