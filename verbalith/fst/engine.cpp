#include "verbalith/fst/engine.hpp"

#include <fst/compose.h>
#include <fst/matcher.h>
#include <fst/rmepsilon.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/unicode/utf8.hpp"
#include "verbalith/fst/grammar_impl.hpp"

namespace verbalith::fst::engine {

namespace {

using StateId = Arc::StateId;
using Label = Arc::Label;

Transducer inputChain(std::string_view text) {
    Transducer chain;
    StateId previous = chain.AddState();
    chain.SetStart(previous);
    for (const char byte : text) {
        const StateId next = chain.AddState();
        const auto label = static_cast<Label>(static_cast<unsigned char>(byte));
        chain.AddArc(previous, Arc(label, label, Arc::Weight::One(), next));
        previous = next;
    }
    chain.SetFinal(previous, Arc::Weight::One());
    return chain;
}

// Depth-first order from the start state, finished states reversed; a state's last
// arc is followed first.
std::vector<StateId> searchOrder(const Transducer& machine, StateId start) {
    const auto count = static_cast<std::size_t>(machine.NumStates());
    std::vector<bool> visited(count, false);
    std::vector<StateId> finished;
    std::vector<std::pair<StateId, bool>> stack = {{start, false}};
    while (!stack.empty()) {
        const auto [state, expanded] = stack.back();
        stack.pop_back();
        if (expanded) {
            finished.push_back(state);
            continue;
        }
        if (visited[static_cast<std::size_t>(state)]) continue;
        visited[static_cast<std::size_t>(state)] = true;
        stack.emplace_back(state, true);
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            const StateId target = arcs.Value().nextstate;
            if (!visited[static_cast<std::size_t>(target)]) stack.emplace_back(target, false);
        }
    }
    std::reverse(finished.begin(), finished.end());
    return finished;
}

// The library's last-in first-out queue, kept in a vector: its Clear, called for every state
// whose epsilon closure is searched, built a new deque, two allocations each time.
class StackQueue final : public ::fst::QueueBase<StateId> {
public:
    StackQueue() : ::fst::QueueBase<StateId>(::fst::LIFO_QUEUE) {}
    StateId Head() const override { return states_.back(); }
    void Enqueue(StateId state) override { states_.push_back(state); }
    void Dequeue() override { states_.pop_back(); }
    void Update(StateId) override {}
    bool Empty() const override { return states_.empty(); }
    void Clear() override { states_.clear(); }

private:
    std::vector<StateId> states_;
};

// The machine's components of epsilon arcs, numbered as the library's SccVisitor numbers them
// under its depth-first visit (the start state first, then the others in order, each state's
// arcs in order): a component finished later has a smaller number. That visitor grew six
// tables a state at a time, a tenth of the epsilon removal; these are sized once.
std::vector<StateId> epsilonComponents(const Transducer& machine) {
    const auto count = static_cast<std::size_t>(machine.NumStates());
    const StateId start = machine.Start();
    if (start == ::fst::kNoStateId) return {};
    constexpr StateId unseen = -1;
    std::vector<StateId> component(count, unseen);
    std::vector<StateId> discovery(count, unseen);
    std::vector<StateId> low(count, 0);
    std::vector<char> open(count, 0);
    std::vector<StateId> stack;
    struct Frame {
        StateId state;
        std::size_t arc;
    };
    std::vector<Frame> frames;
    StateId discovered = 0;
    StateId finished = 0;
    const auto enter = [&](StateId state) {
        const auto k = static_cast<std::size_t>(state);
        discovery[k] = low[k] = discovered++;
        open[k] = 1;
        stack.push_back(state);
        frames.push_back({state, 0});
    };
    const auto visitFrom = [&](StateId root) {
        enter(root);
        while (!frames.empty()) {
            const auto [state, position] = frames.back();
            const auto k = static_cast<std::size_t>(state);
            ::fst::ArcIterator<Transducer> arcs(machine, state);
            arcs.Seek(position);
            if (arcs.Done()) {
                if (low[k] == discovery[k]) {
                    StateId member = ::fst::kNoStateId;
                    do {
                        member = stack.back();
                        stack.pop_back();
                        open[static_cast<std::size_t>(member)] = 0;
                        component[static_cast<std::size_t>(member)] = finished;
                    } while (member != state);
                    ++finished;
                }
                frames.pop_back();
                if (!frames.empty()) {
                    const auto parent = static_cast<std::size_t>(frames.back().state);
                    low[parent] = std::min(low[parent], low[k]);
                    ++frames.back().arc;
                }
                continue;
            }
            const Arc& arc = arcs.Value();
            const auto target = static_cast<std::size_t>(arc.nextstate);
            if (arc.ilabel == 0 && arc.olabel == 0) {
                if (discovery[target] == unseen) {
                    enter(arc.nextstate);  // the arc is passed once its target is finished
                    continue;
                }
                if (open[target]) low[k] = std::min(low[k], discovery[target]);
            }
            ++frames.back().arc;
        }
    };
    visitFrom(start);
    for (std::size_t k = 0; k < count; ++k) {
        if (discovery[k] == unseen) visitFrom(static_cast<StateId>(k));
    }
    for (StateId& c : component) c = finished - 1 - c;
    return component;
}

// Keeps what the library's Connect keeps, the states on a path from the start to a final
// state, in the same order and with the same properties, by two plain searches: its search
// for strongly connected components, of which nothing else is wanted here, grew its
// tables a state at a time and cost a tenth of every grammar's run. A machine copied from a
// composition holds only the states its expansion reached from the start: the search forward
// is left out for it.
enum class Reach { search, fromStart };

void trim(Transducer& machine, Reach reach = Reach::search) {
    const auto count = static_cast<std::size_t>(machine.NumStates());
    std::vector<char> reached(count, reach == Reach::fromStart ? 1 : 0);
    std::vector<StateId> stack;
    if (const StateId start = machine.Start(); start != ::fst::kNoStateId && reach == Reach::search) {
        reached[static_cast<std::size_t>(start)] = 1;
        stack.push_back(start);
    }
    // Arcs into each state, gathered for the search back from the final states.
    std::vector<std::size_t> firstInto(count + 1, 0);
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            ++firstInto[static_cast<std::size_t>(arcs.Value().nextstate) + 1];
        }
    }
    for (std::size_t k = 0; k < count; ++k) firstInto[k + 1] += firstInto[k];
    std::vector<StateId> sources(firstInto[count]);
    std::vector<std::size_t> filled(firstInto.begin(), firstInto.end() - 1);
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            sources[filled[static_cast<std::size_t>(arcs.Value().nextstate)]++] = state;
        }
    }
    while (!stack.empty()) {
        const StateId state = stack.back();
        stack.pop_back();
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            const auto target = static_cast<std::size_t>(arcs.Value().nextstate);
            if (!reached[target]) {
                reached[target] = 1;
                stack.push_back(arcs.Value().nextstate);
            }
        }
    }
    std::vector<char> useful(count, 0);
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        if (machine.Final(state) != Arc::Weight::Zero()) {
            useful[static_cast<std::size_t>(state)] = 1;
            stack.push_back(state);
        }
    }
    while (!stack.empty()) {
        const auto state = static_cast<std::size_t>(stack.back());
        stack.pop_back();
        for (std::size_t k = firstInto[state]; k < firstInto[state + 1]; ++k) {
            const auto source = static_cast<std::size_t>(sources[k]);
            if (!useful[source]) {
                useful[source] = 1;
                stack.push_back(sources[k]);
            }
        }
    }
    std::vector<StateId> dead;
    for (std::size_t k = 0; k < count; ++k) {
        if (!reached[k] || !useful[k]) dead.push_back(static_cast<StateId>(k));
    }
    machine.DeleteStates(dead);
    machine.SetProperties(::fst::kAccessible | ::fst::kCoAccessible, ::fst::kAccessible | ::fst::kCoAccessible);
}

// The library's epsilon removal step by step, ending with the trim above where the
// library ends with its Connect: that Connect's search for strongly connected components
// grew its tables a state at a time again, after every grammar's run.
void removeEpsilons(Transducer& machine) {
    using Weight = Arc::Weight;
    using Queue = ::fst::QueueBase<StateId>;
    using Less = ::fst::NaturalLess<Weight>;
    using Compare = ::fst::internal::StateWeightCompare<StateId, Less>;
    std::vector<Weight> distance;
    const ::fst::EpsilonArcFilter<Arc> epsilons;
    // The library's automatic queue, built here where it would search the machine's
    // components of epsilon arcs: the visiting order below needs the same components,
    // and one search serves both.
    const std::uint64_t known = machine.Properties(::fst::kAcyclic | ::fst::kCyclic | ::fst::kTopSorted | ::fst::kUnweighted, false);
    const bool byComponents = !(known & ::fst::kTopSorted) && machine.Start() != ::fst::kNoStateId &&
                              !(known & ::fst::kAcyclic) && !(known & ::fst::kUnweighted);
    std::vector<StateId> component;
    std::unique_ptr<Queue> queue;
    std::vector<std::unique_ptr<Queue>> componentQueues;
    const Less less;
    const Compare compare(distance, less);
    if (byComponents) {
        component = epsilonComponents(machine);
        const auto components = static_cast<std::size_t>(*std::max_element(component.begin(), component.end()) + 1);
        std::vector<::fst::QueueType> types(components, ::fst::TRIVIAL_QUEUE);
        bool allTrivial = true;
        bool unweighted = true;
        for (StateId state = 0; state < machine.NumStates(); ++state) {
            const StateId here = component[static_cast<std::size_t>(state)];
            for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
                const Arc& arc = arcs.Value();
                if (!epsilons(arc)) continue;
                const bool plain = arc.weight == Weight::Zero() || arc.weight == Weight::One();
                if (here == component[static_cast<std::size_t>(arc.nextstate)]) {
                    ::fst::QueueType& type = types[static_cast<std::size_t>(here)];
                    if (less(arc.weight, Weight::One())) {
                        type = ::fst::FIFO_QUEUE;
                    } else if (type == ::fst::TRIVIAL_QUEUE || type == ::fst::LIFO_QUEUE) {
                        type = plain ? ::fst::LIFO_QUEUE : ::fst::SHORTEST_FIRST_QUEUE;
                    }
                    if (type != ::fst::TRIVIAL_QUEUE) allTrivial = false;
                }
                if (!plain) unweighted = false;
            }
        }
        if (unweighted) {
            queue = std::make_unique<StackQueue>();
        } else if (allTrivial) {
            queue = std::make_unique<::fst::TopOrderQueue<StateId>>(component);
        } else {
            componentQueues.resize(components);
            for (std::size_t k = 0; k < components; ++k) {
                switch (types[k]) {
                case ::fst::TRIVIAL_QUEUE: break;
                case ::fst::SHORTEST_FIRST_QUEUE:
                    componentQueues[k] = std::make_unique<::fst::ShortestFirstQueue<StateId, Compare, false>>(compare);
                    break;
                case ::fst::LIFO_QUEUE: componentQueues[k] = std::make_unique<StackQueue>(); break;
                default: componentQueues[k] = std::make_unique<::fst::FifoQueue<StateId>>(); break;
                }
            }
            queue = std::make_unique<::fst::SccQueue<StateId, Queue>>(component, &componentQueues);
        }
    } else {
        queue = std::make_unique<::fst::AutoQueue<StateId>>(machine, &distance, epsilons);
    }
    const ::fst::RmEpsilonOptions<Arc, Queue> options(queue.get());
    const auto count = static_cast<std::size_t>(machine.NumStates());
    // Only the start state and states entered by a labelled arc stay reachable.
    std::vector<char> enteredByLabel(count, 0);
    enteredByLabel[static_cast<std::size_t>(machine.Start())] = 1;
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            const Arc& arc = arcs.Value();
            if (arc.ilabel != 0 || arc.olabel != 0) enteredByLabel[static_cast<std::size_t>(arc.nextstate)] = 1;
        }
    }
    // The library's visiting order: topological when the machine is known acyclic,
    // else by its components of epsilon arcs.
    std::vector<StateId> states;
    states.reserve(count);
    if (machine.Properties(::fst::kTopSorted, false) & ::fst::kTopSorted) {
        for (StateId state = 0; state < static_cast<StateId>(count); ++state) states.push_back(state);
    } else if (machine.Properties(::fst::kAcyclic, false) & ::fst::kAcyclic) {
        std::vector<StateId> order;
        bool acyclic = false;
        ::fst::TopOrderVisitor<Arc> visitor(&order, &acyclic);
        ::fst::DfsVisit(machine, &visitor, ::fst::EpsilonArcFilter<Arc>());
        if (!acyclic) {
            machine.SetProperties(::fst::kError, ::fst::kError);
            return;
        }
        states.resize(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) states[static_cast<std::size_t>(order[k])] = static_cast<StateId>(k);
    } else {
        if (!byComponents) component = epsilonComponents(machine);
        std::vector<StateId> first(component.size(), ::fst::kNoStateId);
        std::vector<StateId> next(component.size(), ::fst::kNoStateId);
        for (std::size_t k = 0; k < component.size(); ++k) {
            const auto c = static_cast<std::size_t>(component[k]);
            if (first[c] != ::fst::kNoStateId) next[k] = first[c];
            first[c] = static_cast<StateId>(k);
        }
        for (const StateId head : first) {
            for (StateId state = head; state != ::fst::kNoStateId; state = next[static_cast<std::size_t>(state)]) {
                states.push_back(state);
            }
        }
    }
    ::fst::internal::RmEpsilonState<Arc, Queue> removal(machine, &distance, options);
    while (!states.empty()) {
        const StateId state = states.back();
        states.pop_back();
        if (!enteredByLabel[static_cast<std::size_t>(state)]) continue;
        removal.Expand(state);
        machine.SetFinal(state, removal.Final());
        machine.DeleteArcs(state);
        auto& arcs = removal.Arcs();
        machine.ReserveArcs(state, arcs.size());
        while (!arcs.empty()) {
            machine.AddArc(state, arcs.back());
            arcs.pop_back();
        }
    }
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        if (!enteredByLabel[static_cast<std::size_t>(state)]) machine.DeleteArcs(state);
    }
    if (removal.Error()) machine.SetProperties(::fst::kError, ::fst::kError);
    machine.SetProperties(::fst::RmEpsilonProperties(machine.Properties(::fst::kFstProperties, false)), ::fst::kFstProperties);
    trim(machine);
}

}  // namespace

std::optional<std::string> apply(const Grammar& grammar, std::string_view text) {
    const Transducer chain = inputChain(text);

    using Matcher = ::fst::SortedMatcher<::fst::Fst<Arc>>;
    using Filter = ::fst::SequenceComposeFilter<Matcher>;
    ::fst::ComposeFstOptions<Arc, Matcher, Filter> options;
    options.gc_limit = 0;
    Transducer machine(::fst::ComposeFst<Arc>(chain, grammar.impl().transducer, options));
    if (machine.Properties(::fst::kError, false)) return std::nullopt;
    trim(machine, Reach::fromStart);
    if (machine.Properties(::fst::kError, false) || machine.NumStates() == 0 || machine.Start() == ::fst::kNoStateId) {
        return std::nullopt;
    }
    removeEpsilons(machine);
    if (machine.Properties(::fst::kError, false) || machine.Start() == ::fst::kNoStateId) return std::nullopt;

    const StateId start = machine.Start();
    const auto count = static_cast<std::size_t>(machine.NumStates());
    constexpr float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> distance(count, infinity);
    struct Step {
        StateId from = ::fst::kNoStateId;
        Label output = 0;
    };
    std::vector<Step> predecessor(count);
    distance[static_cast<std::size_t>(start)] = 0;
    for (const StateId state : searchOrder(machine, start)) {
        const float here = distance[static_cast<std::size_t>(state)];
        if (!std::isfinite(here)) continue;
        for (::fst::ArcIterator<Transducer> arcs(machine, state); !arcs.Done(); arcs.Next()) {
            const Arc& arc = arcs.Value();
            const float d = here + arc.weight.Value();
            const auto target = static_cast<std::size_t>(arc.nextstate);
            if (d < distance[target]) {
                distance[target] = d;
                predecessor[target] = {state, arc.olabel};
            }
        }
    }

    StateId best = ::fst::kNoStateId;
    float bestSum = infinity;
    for (StateId state = 0; state < static_cast<StateId>(count); ++state) {
        const float finalWeight = machine.Final(state).Value();
        if (finalWeight == infinity) continue;
        const float sum = distance[static_cast<std::size_t>(state)] + finalWeight;
        if (sum < bestSum) {
            bestSum = sum;
            best = state;
        }
    }
    if (best == ::fst::kNoStateId) return std::nullopt;

    std::string bytes;
    // Each predecessor link was set by a strictly lighter distance, so the walk ends;
    // the step bound only guards against a grammar that breaks that promise.
    std::size_t steps = 0;
    for (StateId state = best; predecessor[static_cast<std::size_t>(state)].from != ::fst::kNoStateId;) {
        if (++steps > count) return std::nullopt;
        const Step& step = predecessor[static_cast<std::size_t>(state)];
        if (step.output != 0) bytes.push_back(static_cast<char>(static_cast<unsigned char>(step.output)));
        state = step.from;
    }
    std::reverse(bytes.begin(), bytes.end());
    std::string out = platform::unicode::decodeUtf8Lossy(bytes);
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace verbalith::fst::engine
