// The member of a JSON object the Supertonic3 files require, with errors that name where it was missing.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace kestrune::tts {

inline const nlohmann::json& supertonic3JsonMember(const nlohmann::json& object, const char* key,
                                                   const std::string& where) {
    if (!object.is_object()) throw std::runtime_error(where + " is not an object");
    auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error("key '" + std::string(key) + "' not found in " + where);
    return *it;
}

}  // namespace kestrune::tts
