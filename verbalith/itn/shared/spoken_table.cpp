#include "verbalith/itn/shared/spoken_table.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

std::optional<std::string> whole_span_lookup(std::string_view span, const SpokenTable& table) {
    const std::string lowered = lowercase(span);
    const std::string_view key = trim(std::string_view(lowered));
    for (const auto& [spoken, written] : table) {
        if (key == spoken) return std::string(written);
    }
    return std::nullopt;
}

}  // namespace verbalith::itn
