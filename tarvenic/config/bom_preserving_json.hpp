// The JSON reader for configuration files. Strings that begin with U+FEFF keep the
// mark (nlohmann keeps every mark inside strings, so no byte rewriting is needed).
#pragma once

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvenic::hub {

class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws JsonReadError, carrying the parser's message, when the bytes are not JSON or
// nest deeper than platform::maxJsonDepth (the tree conversion recurses per level).
nlohmann::json bomPreservingJsonObject(std::string_view bytes);

}  // namespace tarvenic::hub
