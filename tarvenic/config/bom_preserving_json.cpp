#include "tarvenic/config/bom_preserving_json.hpp"

namespace tarvenic::hub {

nlohmann::json bomPreservingJsonObject(std::string_view bytes) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                                    nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maximumJsonDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), limitDepth, /*allow_exceptions=*/true,
                                       /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& error) {
        throw JsonReadError(error.what());
    }
    if (tooDeep) throw JsonReadError("JSON nesting is deeper than " + std::to_string(maximumJsonDepth) + " levels");
    return parsed;
}

}  // namespace tarvenic::hub
