#include "kestrune/shared/safetensors_header.hpp"

#include <cstring>
#include <stdexcept>

#include "platform/base/json_tree.hpp"

namespace kestrune {

SafetensorsHeader readSafetensorsHeader(std::string_view bytes,
                                        const std::function<void(SafetensorsHeaderProblem, uint64_t)>& fail) {
    // `fail` must throw; the logic_error only guards against one that returns.
    const auto problem = [&](SafetensorsHeaderProblem p, uint64_t length) {
        fail(p, length);
        throw std::logic_error("safetensors header problem not reported");
    };
    const int64_t size = int64_t(bytes.size());
    if (size < 8) problem(SafetensorsHeaderProblem::truncated, 0);
    uint64_t length = 0;
    std::memcpy(&length, bytes.data(), 8);  // little-endian, the platform's own order
    if (length > uint64_t(INT64_MAX)) problem(SafetensorsHeaderProblem::lengthBeyondInt64, length);
    if (int64_t(length) > size - 8) problem(SafetensorsHeaderProblem::lengthBeyondFile, length);
    SafetensorsHeader header;
    header.tensors = platform::parseJsonTree(bytes.substr(8, size_t(length)));
    if (!header.tensors.is_object()) problem(SafetensorsHeaderProblem::notAnObject, length);
    header.tensors.erase("__metadata__");
    header.dataStart = 8 + int64_t(length);
    header.dataLength = size - header.dataStart;
    return header;
}

}  // namespace kestrune
