// Spanish written-to-spoken telephone numbers, digit by digit and group by group:
// "(01) 234-5678" is "cero uno, dos tres cuatro, cinco seis siete ocho", "+12 345
// 6789" "mas uno dos, tres cuatro cinco, seis siete ocho nueve".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::es::telephone {

using verbalith::tn::split_phone_groups;

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::telephone
