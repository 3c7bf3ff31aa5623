// Built as C++17, like the grammar compiler it tests: the rewrites that keep a
// grammar's relation while changing its shape.
#include "verbalith/grammars/combinators.hpp"

#include <gtest/gtest.h>

#include <fst/compose.h>
#include <fst/shortest-path.h>

#include <map>
#include <string>

namespace verbalith::grammars {
namespace {

// Every output of the text with its lightest weight.
std::map<std::string, float> outputs(const Transducer& grammar, const std::string& text) {
    Transducer sorted = grammar;
    ::fst::ArcSort(&sorted, ::fst::ILabelCompare<Arc>());
    Transducer composed;
    ::fst::Compose(accept(text), sorted, &composed);
    std::map<std::string, float> out;
    Transducer paths;
    ::fst::ShortestPath(composed, &paths, 16);
    if (paths.Start() == ::fst::kNoStateId) return out;
    // Each path from the start is one reading.
    for (::fst::ArcIterator<Transducer> first(paths, paths.Start()); !first.Done(); first.Next()) {
        std::string written;
        float weight = first.Value().weight.Value();
        if (first.Value().olabel != 0) written.push_back(static_cast<char>(first.Value().olabel));
        Arc::StateId state = first.Value().nextstate;
        while (paths.NumArcs(state) > 0) {
            const Arc& arc = ::fst::ArcIterator<Transducer>(paths, state).Value();
            if (arc.olabel != 0) written.push_back(static_cast<char>(arc.olabel));
            weight += arc.weight.Value();
            state = arc.nextstate;
        }
        weight += paths.Final(state).Value();
        const auto found = out.find(written);
        if (found == out.end() || weight < found->second) out[written] = weight;
    }
    return out;
}

TEST(InputFirst, ReadsBeforeItWritesAndKeepsEveryReadingWithItsWeight) {
    const Transducer tags = unionOf({concat({insert("<n>"), plus(anyOf({'a', 'b'}))}), weighted(concat({insert("<d>"), plus(anyOf({'1', '2'}))}), 0.5f),
                                     concat({insert("<x>"), cross("ab", "y", 2.0f)})});
    const Transducer first = inputFirst(tags);
    // No path from the start writes before it reads.
    for (::fst::ArcIterator<Transducer> arcs(first, first.Start()); !arcs.Done(); arcs.Next()) {
        EXPECT_NE(arcs.Value().ilabel, 0);
    }
    for (const char* text : {"ab", "ba", "12", "a", "a1", ""}) EXPECT_EQ(outputs(first, text), outputs(tags, text)) << text;
    EXPECT_EQ(outputs(first, "ab"), (std::map<std::string, float>{{"<n>ab", 0.0f}, {"<x>y", 2.0f}}));
    // A reading of the empty text writes at once.
    const Transducer empty = unionOf({insert("<e>"), concat({insert("<n>"), accept("a")})});
    EXPECT_EQ(outputs(inputFirst(empty), ""), (std::map<std::string, float>{{"<e>", 0.0f}}));
    EXPECT_EQ(outputs(inputFirst(empty), "a"), (std::map<std::string, float>{{"<n>a", 0.0f}}));
    // A weighted reading of the empty text keeps its weight once, whatever it writes.
    for (const char* written : {"e", "<e>"}) {
        EXPECT_EQ(outputs(inputFirst(weighted(insert(written), 1.0f)), ""), (std::map<std::string, float>{{written, 1.0f}}))
            << written;
    }
}

}  // namespace
}  // namespace verbalith::grammars
