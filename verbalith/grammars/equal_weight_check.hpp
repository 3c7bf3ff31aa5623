// Looks for an input that a grammar reads along two lightest paths with different
// outputs. The engine keeps the first of equally light paths it finds, so such a tie
// would make a result depend on how the transducer library numbers states.
//
// Whether a weighted transducer with cycles has such an input cannot be decided in
// general, so the search is bounded: it walks pairs of paths over the same input
// while their weights stay within `weightSpread` of each other and one output runs at
// most `outputLead` bytes ahead, and checks every equal-weight pair that ends with
// different outputs against the lightest path of its input. Built as C++17.
//
//     if (auto tie = equalWeightWitness(grammar).tie) refuse(tie->input);
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "verbalith/grammars/combinators.hpp"

namespace verbalith::grammars {

struct EqualWeightSearch {
    double weightSpread = 1.0;         // largest weight difference of two path prefixes followed
    std::size_t outputLead = 64;       // bytes one output may run ahead of the other
    std::size_t largestPairs = 500000;  // pairs of paths kept before the search stops
};

struct EqualWeightWitness {
    std::string input;
    std::string output;
    std::string otherOutput;
};

struct EqualWeightResult {
    std::optional<EqualWeightWitness> tie;
    bool searchedAll = true;  // false when `largestPairs` cut the search short
};

// An input with two lightest paths of different outputs, if the search finds one.
EqualWeightResult equalWeightWitness(const Transducer& grammar, const EqualWeightSearch& limits = {});

}  // namespace verbalith::grammars
