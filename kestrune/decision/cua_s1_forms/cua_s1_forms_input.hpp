// What the option-selection model reads: the UTF-8 bytes of the context and of each option as
// byte + 1 (0 marks an empty position), cut at 224 and 96 bytes without regard to characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

struct CuaS1FormsInput {
    static constexpr std::int64_t contextByteLimit = 224;
    static constexpr std::int64_t optionByteLimit = 96;
    static constexpr std::int64_t maximumOptions = 32;

    std::vector<std::int32_t> contextIds;  // 224
    std::vector<std::int32_t> optionIds;   // 32 x 96, option i from i x 96
    std::vector<std::int32_t> optionMask;  // 32
    bool contextWasTruncated = false;
    std::vector<std::int64_t> truncatedOptionIndices;  // ascending

    // Throws CuaS1FormsError: emptyContext, invalidOptionCount, emptyOption, in that order.
    static CuaS1FormsInput make(const std::string& context, const std::vector<std::string>& options);
};

// The model's outputs for the live options, checked before they are trusted.
struct CuaS1FormsOutput {
    std::int64_t selectedIndex = 0;
    std::vector<float> logits;            // live
    std::vector<float> probabilities;     // softmax of the live logits, in double
    std::vector<float> rawProbabilities;  // the model's own, live

    // Throws CuaS1FormsError::invalidOutput.
    static CuaS1FormsOutput decode(const std::vector<float>& logits, const std::vector<float>& rawProbabilities,
                                   std::int64_t optionCount);
};

}  // namespace kestrune
