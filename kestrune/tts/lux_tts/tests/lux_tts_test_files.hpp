// Small G2P resource files written by the tests in the real formats, and the text of a failure.
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"

namespace kestrune::tts::testing_files {

// The description of the engine error an action throws, or "no error"; other exceptions propagate.
inline std::string luxTtsFailureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const LuxTtsError& error) {
        return error.errorDescription();
    }
    return "no error";
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// An aux document with all four members; tests change what they need.
inline nlohmann::json emptyAux() {
    return {{"phrases", nlohmann::json::object()}, {"homographs", nlohmann::json::object()},
            {"flag_sets", nlohmann::json::object()}, {"letters", nlohmann::json::object()}};
}

inline LuxTtsG2p loadG2p(const std::filesystem::path& folder, const std::string& lexiconText, const nlohmann::json& aux) {
    writeFile(folder / LuxTtsG2p::lexiconFileName, raw_deflate::deflate(lexiconText));
    writeFile(folder / LuxTtsG2p::auxFileName, aux.dump());
    return LuxTtsG2p(folder / LuxTtsG2p::lexiconFileName, folder / LuxTtsG2p::auxFileName);
}

}  // namespace kestrune::tts::testing_files
