// An ordered table of spoken forms and what they are written as, looked up by the
// whole span: lower-cased, trimmed, then compared with each spoken form in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalith::itn {

using SpokenTable = std::vector<std::pair<std::string_view, std::string_view>>;

std::optional<std::string> whole_span_lookup(std::string_view span, const SpokenTable& table);

}  // namespace verbalith::itn
