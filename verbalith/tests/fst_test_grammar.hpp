// Small grammars for the finite-state tests, built with the transducer library and
// written in the real stored form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst::testing {

struct Rewrite {
    std::string input;
    std::string output;
    float weight = 0;
};

// One path per rewrite from the start state (state 0); the shorter side is padded
// with empty labels at its end. Arcs sorted by input label, as the engine requires.
Grammar grammarOf(const std::vector<Rewrite>& rewrites);

// One arc from the start to a final state, with the given labels.
Grammar singleArc(int input, int output);

// Reads `inputPrefix`, any run of bytes but U+0020 (copied), then `inputSuffix`, and
// writes `outputPrefix`, the run, `outputSuffix`.
Grammar wrapper(const std::string& inputPrefix, const std::string& outputPrefix, const std::string& inputSuffix,
                const std::string& outputSuffix);

// The transducer library's own binary form of the grammar.
std::string openfstBytes(const Grammar& grammar);

// Every state's final weight and arcs, one line each.
std::string describe(const Grammar& grammar);

std::string gzipped(const std::string& bytes);

}  // namespace verbalith::fst::testing
