// A number of parts said with the point's word between them ("fuenfzehn punkt acht vier",
// "seize point deux quatre six", a version "zwei punkt eins null"), which the readers
// leave as a number, a point and digit words ("15 . acht vier"): written back as one
// number of parts, "15.84". The first part is a number, a digit word or an appendix's
// capital ("A . drei" is A.3), each later one a number or digit words one by one.
//
// Pure function; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn {

// `digitOf` gives '0' to '9' for a lower-case digit word; `point` is the point's word
// where the readers leave it ("point" in French), besides the point itself.
std::string write_numbered_parts(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                                 std::string_view point);

}  // namespace verbalith::itn
