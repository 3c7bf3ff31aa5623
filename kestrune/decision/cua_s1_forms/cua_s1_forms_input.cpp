#include "kestrune/decision/cua_s1_forms/cua_s1_forms_input.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/decision/cua_s1_forms/cua_s1_forms_error.hpp"

namespace kestrune {

namespace {

constexpr std::int64_t slots = CuaS1FormsInput::maximumOptions;

// Writes byte + 1 of at most `limit` bytes; true when the text was longer.
bool encode(const std::string& text, std::size_t limit, std::int32_t* out) {
    const std::size_t n = std::min(text.size(), limit);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::int32_t(static_cast<unsigned char>(text[i])) + 1;
    return text.size() > limit;
}

}  // namespace

CuaS1FormsInput CuaS1FormsInput::make(const std::string& context, const std::vector<std::string>& options) {
    if (context.empty()) throw CuaS1FormsError::emptyContext();
    const auto count = std::int64_t(options.size());
    if (count < 2 || count > slots) throw CuaS1FormsError::invalidOptionCount(count);

    CuaS1FormsInput input;
    input.contextIds.assign(contextByteLimit, 0);
    input.optionIds.assign(std::size_t(slots * optionByteLimit), 0);
    input.optionMask.assign(std::size_t(slots), 0);
    input.contextWasTruncated = encode(context, contextByteLimit, input.contextIds.data());
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].empty()) throw CuaS1FormsError::emptyOption(std::int64_t(i));
        if (encode(options[i], optionByteLimit,
                   input.optionIds.data() + i * optionByteLimit))
            input.truncatedOptionIndices.push_back(std::int64_t(i));
        input.optionMask[i] = 1;
    }
    return input;
}

CuaS1FormsOutput CuaS1FormsOutput::decode(const std::vector<float>& logits, const std::vector<float>& rawProbabilities,
                                          std::int64_t optionCount) {
    if (optionCount < 2 || optionCount > slots || std::int64_t(logits.size()) != slots ||
        std::int64_t(rawProbabilities.size()) != slots)
        throw CuaS1FormsError::invalidOutput("Unexpected output size");
    auto finite = [](const std::vector<float>& values) {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    };
    if (!finite(logits) || !finite(rawProbabilities))
        throw CuaS1FormsError::invalidOutput("Model outputs contain a nonfinite value");
    if (std::any_of(rawProbabilities.begin(), rawProbabilities.end(), [](float p) { return p < 0 || p > 1; }))
        throw CuaS1FormsError::invalidOutput("Probabilities must be between zero and one");
    if (std::any_of(rawProbabilities.begin() + optionCount, rawProbabilities.end(), [](float p) { return p != 0; }))
        throw CuaS1FormsError::invalidOutput("Padded options received probability mass");

    CuaS1FormsOutput output;
    output.logits.assign(logits.begin(), logits.begin() + optionCount);
    output.rawProbabilities.assign(rawProbabilities.begin(), rawProbabilities.begin() + optionCount);
    const double maximum = *std::max_element(output.logits.begin(), output.logits.end());
    std::vector<double> exponentials;
    double sum = 0;
    for (float logit : output.logits) {
        exponentials.push_back(std::exp(double(logit) - maximum));
        sum += exponentials.back();
    }
    for (double e : exponentials) output.probabilities.push_back(float(e / sum));
    for (std::size_t i = 1; i < output.probabilities.size(); ++i) {
        if (output.probabilities[i] > output.probabilities[std::size_t(output.selectedIndex)])
            output.selectedIndex = std::int64_t(i);
    }
    return output;
}

}  // namespace kestrune
