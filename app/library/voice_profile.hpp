#pragma once

#include <string>
#include <vector>

#include "platform/base/uuid.hpp"

namespace quorvane::library {

// A named person with every voice embedding stored under that name, in the
// order the embeddings were first stored.
struct VoiceProfile {
    platform::Uuid id;
    std::string name;
    std::vector<std::vector<float>> embeddings;

    friend bool operator==(const VoiceProfile&, const VoiceProfile&) = default;
};

}  // namespace quorvane::library
