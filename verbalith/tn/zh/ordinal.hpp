// Chinese written-to-spoken ordinal tagger: "第" and digits ("第 3" too), or digits
// with a lower-case English ending ("3rd"; the ending is not checked against the
// number); spoken "di" and the number: "第12" is "di shi er". Zero is no ordinal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::ordinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::ordinal
