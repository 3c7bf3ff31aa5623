#include "verbalith/grammars/equal_weight_check.hpp"

#include <fst/compose.h>
#include <fst/shortest-distance.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_set>
#include <vector>

namespace verbalith::grammars {

namespace {

using StateId = Arc::StateId;

// Weights are compared in units of 1e-4, so sums of the rule weights compare exactly.
std::int64_t units(float weight) {
    return std::llround(static_cast<double>(weight) * 1e4);
}

// Two paths over the same input so far. Output bytes one path wrote that the other
// has not matched yet wait in `pending`, on the side of `lead`; once the outputs
// differ, `conflict` is set and the bytes no longer matter.
struct PathPair {
    StateId first = 0;
    StateId second = 0;
    std::uint8_t secondMoved = 0;  // empty-input steps: the first path's come before the second's
    std::uint8_t conflict = 0;
    std::uint8_t lead = 0;  // 0 none, 1 first path ahead, 2 second path ahead
    std::uint8_t met = 0;   // both paths in one state again
    std::int64_t difference = 0;  // first path's weight minus the second's, in units
    std::string pending;
    // How the pair was reached, to write the input back out.
    std::uint32_t parent = 0;
    int label = 0;
};

bool samePair(const PathPair& a, const PathPair& b) {
    return a.first == b.first && a.second == b.second && a.secondMoved == b.secondMoved && a.conflict == b.conflict &&
           a.lead == b.lead && a.met == b.met && a.difference == b.difference && a.pending == b.pending;
}

std::size_t hashPair(const PathPair& p) {
    std::size_t h = std::hash<std::string>()(p.pending);
    for (const std::int64_t part : {std::int64_t(p.first), std::int64_t(p.second), std::int64_t(p.secondMoved),
                                    std::int64_t(p.conflict), std::int64_t(p.lead), std::int64_t(p.met), p.difference}) {
        h ^= std::hash<std::int64_t>()(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

// Appends one output byte of path `side` (1 or 2) and cancels what both have written.
void writeOutput(PathPair& p, int side, int byte) {
    if (byte == 0 || p.conflict) return;
    if (p.lead != 0 && p.lead != side) {
        if (static_cast<unsigned char>(p.pending[0]) != byte) {
            p.conflict = 1;
            p.pending.clear();
            p.lead = 0;
            return;
        }
        p.pending.erase(0, 1);
        if (p.pending.empty()) p.lead = 0;
        return;
    }
    p.lead = static_cast<std::uint8_t>(side);
    p.pending.push_back(static_cast<char>(byte));
}

// Up to two different outputs of the lightest paths that read `input`.
std::vector<std::string> lightestOutputs(const Transducer& grammar, const std::string& input) {
    Transducer chain;
    StateId previous = chain.AddState();
    chain.SetStart(previous);
    for (const char byte : input) {
        const StateId next = chain.AddState();
        const int label = static_cast<unsigned char>(byte);
        chain.AddArc(previous, Arc(label, label, Arc::Weight::One(), next));
        previous = next;
    }
    chain.SetFinal(previous, Arc::Weight::One());
    Transducer composed;
    ::fst::Compose(chain, grammar, &composed);
    const StateId start = composed.Start();
    if (start == ::fst::kNoStateId) return {};
    std::vector<Arc::Weight> forward, backward;
    ::fst::ShortestDistance(composed, &forward);
    ::fst::ShortestDistance(composed, &backward, true);
    const auto at = [](const std::vector<Arc::Weight>& d, StateId s) {
        return static_cast<std::size_t>(s) < d.size() ? static_cast<double>(d[static_cast<std::size_t>(s)].Value())
                                                       : std::numeric_limits<double>::infinity();
    };
    const double best = at(backward, start);
    if (!std::isfinite(best)) return {};
    const auto onBest = [&](double weight) { return std::abs(weight - best) < 1e-4; };

    // Depth-first over the arcs of lightest paths; the step bound stops empty cycles.
    std::vector<std::string> outputs;
    std::size_t steps = 0;
    const std::function<void(StateId, double, std::string&)> walk = [&](StateId s, double weight, std::string& out) {
        if (outputs.size() >= 2 || ++steps > 100000 || out.size() > 4 * input.size() + 4096) return;
        if (onBest(weight + composed.Final(s).Value()) &&
            std::find(outputs.begin(), outputs.end(), out) == outputs.end()) {
            outputs.push_back(out);
        }
        for (::fst::ArcIterator<Transducer> it(composed, s); !it.Done(); it.Next()) {
            const Arc& a = it.Value();
            const double through = weight + a.weight.Value();
            if (!onBest(through + at(backward, a.nextstate))) continue;
            if (a.olabel != 0) out.push_back(static_cast<char>(a.olabel));
            walk(a.nextstate, through, out);
            if (a.olabel != 0) out.pop_back();
        }
    };
    std::string out;
    walk(start, 0, out);
    return outputs;
}

}  // namespace

EqualWeightResult equalWeightWitness(const Transducer& grammar, const EqualWeightSearch& limits) {
    EqualWeightResult result;
    const StateId start = grammar.Start();
    if (start == ::fst::kNoStateId) return result;
    const auto spread = static_cast<std::int64_t>(limits.weightSpread * 1e4);

    std::vector<PathPair> pairs;
    const auto hash = [&pairs](std::uint32_t i) { return hashPair(pairs[i]); };
    const auto equal = [&pairs](std::uint32_t a, std::uint32_t b) { return samePair(pairs[a], pairs[b]); };
    std::unordered_set<std::uint32_t, decltype(hash), decltype(equal)> seen(1024, hash, equal);
    std::unordered_set<std::string> checkedInputs;

    // For every state, the first arc of a path to a final state with the fewest arcs.
    std::vector<const Arc*> towardFinal(static_cast<std::size_t>(grammar.NumStates()), nullptr);
    std::vector<std::vector<std::pair<StateId, const Arc*>>> incoming(towardFinal.size());
    std::vector<Arc> allArcs;
    std::vector<std::size_t> firstArc(towardFinal.size() + 1, 0);
    for (StateId s = 0; s < grammar.NumStates(); ++s) {
        firstArc[static_cast<std::size_t>(s)] = allArcs.size();
        for (::fst::ArcIterator<Transducer> it(grammar, s); !it.Done(); it.Next()) allArcs.push_back(it.Value());
        // Empty labels first, then by input label: the pair walk below relies on it.
        std::stable_sort(allArcs.begin() + static_cast<std::ptrdiff_t>(firstArc[static_cast<std::size_t>(s)]), allArcs.end(),
                         [](const Arc& a, const Arc& b) { return a.ilabel < b.ilabel; });
    }
    firstArc[towardFinal.size()] = allArcs.size();
    std::vector<bool> reachesFinal(towardFinal.size(), false);
    std::vector<StateId> frontier;
    for (StateId s = 0; s < grammar.NumStates(); ++s) {
        for (std::size_t a = firstArc[static_cast<std::size_t>(s)]; a < firstArc[static_cast<std::size_t>(s) + 1]; ++a) {
            incoming[static_cast<std::size_t>(allArcs[a].nextstate)].emplace_back(s, &allArcs[a]);
        }
        if (std::isfinite(grammar.Final(s).Value())) {
            reachesFinal[static_cast<std::size_t>(s)] = true;
            frontier.push_back(s);
        }
    }
    for (std::size_t i = 0; i < frontier.size(); ++i) {
        for (const auto& [from, arc] : incoming[static_cast<std::size_t>(frontier[i])]) {
            if (reachesFinal[static_cast<std::size_t>(from)]) continue;
            reachesFinal[static_cast<std::size_t>(from)] = true;
            towardFinal[static_cast<std::size_t>(from)] = arc;
            frontier.push_back(from);
        }
    }
    // How much input each state still needs to reach a final state, as a range: two
    // paths whose ranges do not meet never end on one input and are not followed.
    constexpr int unbounded = std::numeric_limits<int>::max() / 2;
    std::vector<int> shortest(towardFinal.size(), unbounded), longest(towardFinal.size(), 0);
    {
        std::deque<StateId> queue;
        for (StateId s = 0; s < grammar.NumStates(); ++s) {
            if (std::isfinite(grammar.Final(s).Value())) {
                shortest[static_cast<std::size_t>(s)] = 0;
                queue.push_back(s);
            }
        }
        while (!queue.empty()) {
            const StateId s = queue.front();
            queue.pop_front();
            for (const auto& [from, arc] : incoming[static_cast<std::size_t>(s)]) {
                const int length = shortest[static_cast<std::size_t>(s)] + (arc->ilabel != 0 ? 1 : 0);
                if (length >= shortest[static_cast<std::size_t>(from)]) continue;
                shortest[static_cast<std::size_t>(from)] = length;
                if (arc->ilabel != 0) {
                    queue.push_back(from);
                } else {
                    queue.push_front(from);
                }
            }
        }
        // Longest: depth first; a state that reaches a cycle has no bound.
        enum : std::uint8_t { unseen, open, done };
        std::vector<std::uint8_t> mark(towardFinal.size(), unseen);
        const auto raise = [&](StateId s, const Arc& arc) {
            const int through = longest[static_cast<std::size_t>(arc.nextstate)];
            const int length = through >= unbounded ? unbounded : through + (arc.ilabel != 0 ? 1 : 0);
            longest[static_cast<std::size_t>(s)] = std::max(longest[static_cast<std::size_t>(s)], length);
        };
        for (StateId root = 0; root < grammar.NumStates(); ++root) {
            if (mark[static_cast<std::size_t>(root)] != unseen) continue;
            std::vector<std::pair<StateId, std::size_t>> stack = {{root, firstArc[static_cast<std::size_t>(root)]}};
            mark[static_cast<std::size_t>(root)] = open;
            while (!stack.empty()) {
                auto& [s, next] = stack.back();
                if (next == firstArc[static_cast<std::size_t>(s) + 1]) {
                    mark[static_cast<std::size_t>(s)] = done;
                    stack.pop_back();
                    if (!stack.empty()) raise(stack.back().first, allArcs[stack.back().second - 1]);
                    continue;
                }
                const Arc& arc = allArcs[next++];
                const auto target = static_cast<std::size_t>(arc.nextstate);
                if (mark[target] == open) {
                    longest[static_cast<std::size_t>(s)] = unbounded;
                } else if (mark[target] == done) {
                    raise(s, arc);
                } else {
                    mark[target] = open;
                    stack.emplace_back(arc.nextstate, firstArc[target]);
                }
            }
        }
    }
    incoming.clear();
    incoming.shrink_to_fit();
    const auto mayEndTogether = [&](StateId a, StateId b) {
        return std::max(shortest[static_cast<std::size_t>(a)], shortest[static_cast<std::size_t>(b)]) <=
               std::min(longest[static_cast<std::size_t>(a)], longest[static_cast<std::size_t>(b)]);
    };

    // The input that leads to pair `index`, completed to a final state from `state`
    // when asked, and whether it has two lightest paths with different outputs.
    const auto tieAt = [&](std::uint32_t index, StateId complete) -> std::optional<EqualWeightWitness> {
        std::string input;
        for (std::uint32_t i = index; i != 0; i = pairs[i].parent) {
            if (pairs[i].label != 0) input.push_back(static_cast<char>(pairs[i].label));
        }
        std::reverse(input.begin(), input.end());
        for (StateId s = complete; s != ::fst::kNoStateId && towardFinal[static_cast<std::size_t>(s)];) {
            const Arc* arc = towardFinal[static_cast<std::size_t>(s)];
            if (arc->ilabel != 0) input.push_back(static_cast<char>(arc->ilabel));
            s = arc->nextstate;
        }
        if (!checkedInputs.insert(input).second) return std::nullopt;
        std::vector<std::string> outputs = lightestOutputs(grammar, input);
        if (outputs.size() < 2) return std::nullopt;
        return EqualWeightWitness{input, outputs[0], outputs[1]};
    };

    // Two paths that meet again in one state go on alike: with equal weights and
    // different outputs so far they are a tie for any ending; with different weights the
    // lighter one stays lighter, and they are not followed further.
    const auto add = [&](PathPair next) {
        if (next.difference > spread || next.difference < -spread) return;
        if (next.pending.size() > limits.outputLead) return;
        if (!mayEndTogether(next.first, next.second)) return;
        if (next.first == next.second) {
            if (next.difference != 0) return;
            if (next.conflict || !next.pending.empty()) {
                next.met = 1;
            } else {
                next.secondMoved = 0;
            }
        }
        if (pairs.size() >= limits.largestPairs) {
            result.searchedAll = false;
            return;
        }
        pairs.push_back(std::move(next));
        if (!seen.insert(static_cast<std::uint32_t>(pairs.size() - 1)).second) pairs.pop_back();
    };

    PathPair first;
    first.first = first.second = start;
    pairs.push_back(first);
    seen.insert(0);

    for (std::uint32_t index = 0; index < pairs.size(); ++index) {
        const PathPair here = pairs[index];
        if (here.met) {
            if ((result.tie = tieAt(index, here.first))) return result;
            continue;
        }
        const float final1 = grammar.Final(here.first).Value();
        const float final2 = grammar.Final(here.second).Value();
        if (std::isfinite(final1) && std::isfinite(final2) && (here.conflict || !here.pending.empty()) &&
            here.difference + units(final1) - units(final2) == 0) {
            if ((result.tie = tieAt(index, ::fst::kNoStateId))) return result;
        }

        const auto step = [&](const Arc* a1, const Arc* a2, int label) {
            PathPair next = here;
            next.parent = index;
            next.label = label;
            if (a1) {
                next.first = a1->nextstate;
                next.difference += units(a1->weight.Value());
            }
            if (a2) {
                next.second = a2->nextstate;
                next.difference -= units(a2->weight.Value());
            }
            next.secondMoved = (a2 && !a1) ? 1 : 0;
            if (a1) writeOutput(next, 1, a1->olabel);
            if (a2) writeOutput(next, 2, a2->olabel);
            add(std::move(next));
        };

        const Arc* arcs1 = allArcs.data() + firstArc[static_cast<std::size_t>(here.first)];
        const std::size_t count1 = firstArc[static_cast<std::size_t>(here.first) + 1] - firstArc[static_cast<std::size_t>(here.first)];
        const Arc* arcs2 = allArcs.data() + firstArc[static_cast<std::size_t>(here.second)];
        const std::size_t count2 = firstArc[static_cast<std::size_t>(here.second) + 1] - firstArc[static_cast<std::size_t>(here.second)];
        if (!here.secondMoved) {
            for (std::size_t i = 0; i < count1 && arcs1[i].ilabel == 0; ++i) step(&arcs1[i], nullptr, 0);
        }
        for (std::size_t j = 0; j < count2 && arcs2[j].ilabel == 0; ++j) step(nullptr, &arcs2[j], 0);
        // Arcs are sorted by input label: walk both lists side by side.
        std::size_t i = 0, j = 0;
        while (i < count1 && j < count2) {
            if (arcs1[i].ilabel == 0 || arcs1[i].ilabel < arcs2[j].ilabel) {
                ++i;
            } else if (arcs2[j].ilabel == 0 || arcs2[j].ilabel < arcs1[i].ilabel) {
                ++j;
            } else {
                const int label = arcs1[i].ilabel;
                std::size_t endJ = j;
                while (endJ < count2 && arcs2[endJ].ilabel == label) ++endJ;
                for (; i < count1 && arcs1[i].ilabel == label; ++i) {
                    for (std::size_t k = j; k < endJ; ++k) step(&arcs1[i], &arcs2[k], label);
                }
                j = endJ;
            }
        }
    }
    return result;
}

}  // namespace verbalith::grammars
