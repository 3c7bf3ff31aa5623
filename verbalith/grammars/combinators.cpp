#include "verbalith/grammars/combinators.hpp"

#include <fst/arcsort.h>
#include <fst/closure.h>
#include <fst/concat.h>
#include <fst/connect.h>
#include <fst/determinize.h>
#include <fst/encode.h>
#include <fst/minimize.h>
#include <fst/rmepsilon.h>
#include <fst/union.h>

#include <algorithm>
#include <stdexcept>

namespace verbalith::grammars {

Transducer cross(const std::string& input, const std::string& output, float weight) {
    Transducer t;
    Arc::StateId from = t.AddState();
    t.SetStart(from);
    const std::size_t length = std::max(input.size(), output.size());
    for (std::size_t i = 0; i < length; ++i) {
        const Arc::StateId to = t.AddState();
        const int in = i < input.size() ? static_cast<unsigned char>(input[i]) : 0;
        const int out = i < output.size() ? static_cast<unsigned char>(output[i]) : 0;
        t.AddArc(from, Arc(in, out, i == 0 ? weight : 0.0f, to));
        from = to;
    }
    t.SetFinal(from, length == 0 ? weight : 0.0f);
    return t;
}

Transducer accept(const std::string& text, float weight) {
    return cross(text, text, weight);
}

Transducer insert(const std::string& text) {
    return cross("", text);
}

Transducer erase(const std::string& text) {
    return cross(text, "");
}

namespace {

Transducer oneByte(const std::vector<int>& bytes, bool copy) {
    Transducer t;
    t.AddState();
    t.AddState();
    t.SetStart(0);
    t.SetFinal(1, 0.0f);
    for (const int b : bytes) t.AddArc(0, Arc(b, copy ? b : 0, 0.0f, 1));
    return t;
}

}  // namespace

Transducer anyOf(const std::vector<int>& bytes) {
    return oneByte(bytes, true);
}

Transducer deleteAnyOf(const std::vector<int>& bytes) {
    return oneByte(bytes, false);
}

Transducer rewrites(const std::vector<std::pair<std::string, std::string>>& pairs, float weight) {
    std::vector<Transducer> parts;
    parts.reserve(pairs.size());
    for (const auto& [input, output] : pairs) parts.push_back(cross(input, output));
    return weighted(optimize(unionOf(std::move(parts))), weight);
}

Transducer unionOf(std::vector<Transducer> parts) {
    Transducer out;
    if (parts.empty()) return out;
    out = std::move(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) ::fst::Union(&out, parts[i]);
    return out;
}

Transducer concat(std::vector<Transducer> parts) {
    Transducer out = accept("");
    for (const Transducer& part : parts) ::fst::Concat(&out, part);
    return out;
}

Transducer plus(const Transducer& part) {
    Transducer out = part;
    ::fst::Closure(&out, ::fst::CLOSURE_PLUS);
    return out;
}

Transducer star(const Transducer& part) {
    Transducer out = part;
    ::fst::Closure(&out, ::fst::CLOSURE_STAR);
    return out;
}

Transducer optional(const Transducer& part) {
    return unionOf({part, accept("")});
}

// The weight goes on a leading empty arc, so it counts once per pass through the part.
Transducer weighted(Transducer part, float weight) {
    if (weight == 0) return part;
    return concat({accept("", weight), std::move(part)});
}

Transducer optimize(Transducer machine) {
    ::fst::RmEpsilon(&machine);
    ::fst::EncodeMapper<Arc> encoder(::fst::kEncodeLabels | ::fst::kEncodeWeights, ::fst::ENCODE);
    ::fst::Encode(&machine, &encoder);
    Transducer deterministic;
    ::fst::Determinize(machine, &deterministic);
    ::fst::Minimize(&deterministic);
    ::fst::Decode(&deterministic, encoder);
    ::fst::ArcSort(&deterministic, ::fst::ILabelCompare<Arc>());
    return deterministic;
}

Transducer inputFirst(const Transducer& part) {
    const Transducer source = optimize(part);
    Transducer out = source;
    using StateId = Arc::StateId;
    using Label = Arc::Label;
    const StateId start = out.AddState();
    out.SetStart(start);
    // Adds start -(input:nothing)-> ... -(nothing:each output)-> target, the weight last.
    const auto addPath = [&](Label input, const std::vector<Label>& outputs, float weight, StateId target, bool final) {
        StateId from = start;
        for (std::size_t k = 0; k <= outputs.size(); ++k) {
            const bool last = k == outputs.size();
            if (last && final) {
                out.SetFinal(from, weight);
                break;
            }
            const Label in = k == 0 ? input : 0;
            const Label o = last ? 0 : outputs[k];
            const StateId to = last ? target : out.AddState();
            out.AddArc(from, Arc(in, o, last ? weight : 0.0f, to));
            from = to;
        }
    };
    struct Item {
        StateId state;
        std::vector<Label> outputs;
        float weight;
    };
    std::vector<Item> pending = {{source.Start(), {}, 0.0f}};
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        if (item.outputs.size() > 4096) throw std::runtime_error("a reading writes without end before it reads");
        if (source.Final(item.state) != Arc::Weight::Zero()) {
            // A path that reads nothing: it writes at once.
            std::vector<Label> outputs = item.outputs;
            addPath(0, outputs, item.weight + source.Final(item.state).Value(), ::fst::kNoStateId, true);
        }
        for (::fst::ArcIterator<Transducer> arcs(source, item.state); !arcs.Done(); arcs.Next()) {
            const Arc& arc = arcs.Value();
            std::vector<Label> outputs = item.outputs;
            if (arc.olabel != 0) outputs.push_back(arc.olabel);
            const float weight = item.weight + arc.weight.Value();
            if (arc.ilabel == 0) {
                pending.push_back({arc.nextstate, std::move(outputs), weight});
            } else {
                addPath(arc.ilabel, outputs, weight, arc.nextstate, false);
            }
        }
    }
    ::fst::Connect(&out);
    return out;
}

}  // namespace verbalith::grammars
