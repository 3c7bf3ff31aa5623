#include "tarvenic/config/bom_preserving_json.hpp"

#include "platform/base/json_tree.hpp"

namespace tarvenic::hub {

nlohmann::json bomPreservingJsonObject(std::string_view bytes) {
    try {
        return platform::parseJsonTree(bytes);
    } catch (const nlohmann::json::exception& error) {
        throw JsonReadError(error.what());
    }
}

}  // namespace tarvenic::hub
