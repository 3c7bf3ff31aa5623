// A safetensors file held in memory: an 8-byte little-endian header length, a JSON header
// naming each tensor's dtype, shape and byte range, then the data section. Every range is
// checked against the data section when the file is opened, so reading a tensor never reads
// past the end of the file. Reads "F32" and "F16" as floats and "I32" as integers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kestrune/tts/chatterbox/assets/chatterbox_table.hpp"

namespace kestrune::tts {

class SafetensorsFile {
public:
    struct Entry {
        std::string dtype;
        std::vector<int64_t> shape;
        int64_t begin = 0;  // byte range [begin, end) relative to the data section
        int64_t end = 0;
    };

    // Throws ChatterboxError::malformedAsset; read errors pass as platform::FileError and
    // header parse errors as nlohmann::json::parse_error.
    explicit SafetensorsFile(const std::filesystem::path& url);
    // The same from bytes already in memory; `fileName` labels the messages.
    SafetensorsFile(std::string data, const std::string& fileName);

    const std::map<std::string, Entry>& entries() const { return entries_; }
    int64_t dataStart() const { return dataStart_; }

    const Entry& entry(const std::string& name) const;
    std::vector<float> floatValues(const std::string& name) const;
    std::vector<int32_t> int32Values(const std::string& name) const;
    ChatterboxTable table(const std::string& name) const;

private:
    std::string data_;
    std::map<std::string, Entry> entries_;
    int64_t dataStart_ = 0;
};

}  // namespace kestrune::tts
