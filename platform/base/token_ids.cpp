#include "platform/base/token_ids.hpp"

namespace platform {

std::optional<std::string> TokenIds::add(std::int64_t id, std::string_view piece) {
    const auto quoted = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    if (id < 0 || id > most)
        return "the id " + std::to_string(id) + " of " + quoted(piece) + " is not from 0 to " + std::to_string(most);
    const auto [entry, added] = pieces_.try_emplace(id, piece);
    if (!added && entry->second != piece)
        return quoted(entry->second) + " and " + quoted(piece) + " both have the id " + std::to_string(id);
    return std::nullopt;
}

}  // namespace platform
