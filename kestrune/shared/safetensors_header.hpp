// The header walk shared by the safetensors readers: the 8-byte little-endian header length,
// then the JSON header over exactly that many bytes. Each reader keeps its own checks and
// messages: a problem is handed to its `fail`, which must throw; JSON parse errors pass
// through as nlohmann::json::parse_error.
//
//   auto header = readSafetensorsHeader(bytes, [&](SafetensorsHeaderProblem p, uint64_t n) { throw ...; });
//   for (const auto& [name, value] : header.tensors.items()) ...  // "__metadata__" already removed
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrune {

enum class SafetensorsHeaderProblem {
    truncated,          // fewer than 8 bytes
    lengthBeyondInt64,  // the length has its top bit set
    lengthBeyondFile,   // the header would reach past the end of the file
    notAnObject,        // the header parses but is no JSON object
};

struct SafetensorsHeader {
    nlohmann::json tensors;  // the header object without "__metadata__"
    int64_t dataStart = 0;   // byte offset of the data section: 8 + header length
    int64_t dataLength = 0;  // bytes from dataStart to the end of the file
};

// `fail` gets the problem and the header length read (0 when there was none to read).
SafetensorsHeader readSafetensorsHeader(std::string_view bytes,
                                        const std::function<void(SafetensorsHeaderProblem, uint64_t)>& fail);

}  // namespace kestrune
