// A stored voice style: the JSON file as written, and the flat form the
// synthesizer consumes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::tts {

struct Supertonic3VoiceStyleData {
    struct Component {
        std::vector<std::vector<std::vector<float>>> data;
        std::vector<int64_t> dims;
        std::string type;  // kept as read, never interpreted
    };
    Component styleTtl;
    Component styleDp;

    // Both members and their three fields required, extra members ignored.
    // Throws std::runtime_error naming what is wrong.
    static Supertonic3VoiceStyleData decode(const std::string& json);
    std::string encode() const;
};

struct Supertonic3VoiceStyle {
    std::string name;
    std::vector<float> ttlValues;
    std::vector<int64_t> ttlDims;
    std::vector<float> dpValues;
    std::vector<int64_t> dpDims;

    // Reads and checks one style file; throws Supertonic3Error. The number of
    // values is not compared with the dims here: the synthesizer reports it.
    static Supertonic3VoiceStyle load(const std::filesystem::path& file);
};

}  // namespace kestrune::tts
