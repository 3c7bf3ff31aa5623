// A small combinator layer over the transducer library for writing grammars: byte
// strings, rewrites, unions, concatenation, closure and an optimizer. Every result is
// a byte-labelled transducer with tropical weights. Built as C++17 (see fst/grammar.hpp).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <fst/vector-fst.h>

namespace verbalith::grammars {

using Arc = ::fst::StdArc;
using Transducer = ::fst::StdVectorFst;

// Reads `input` and writes `output` (aligned from the start, the shorter side padded
// with empty labels), with `weight` on the first arc.
Transducer cross(const std::string& input, const std::string& output, float weight = 0);
Transducer accept(const std::string& text, float weight = 0);
Transducer insert(const std::string& text);
Transducer erase(const std::string& text);

// One byte of the set, read and copied (or read and deleted).
Transducer anyOf(const std::vector<int>& bytes);
Transducer deleteAnyOf(const std::vector<int>& bytes);

// The union of many rewrites, determinized and minimized as one.
Transducer rewrites(const std::vector<std::pair<std::string, std::string>>& pairs, float weight = 0);

Transducer unionOf(std::vector<Transducer> parts);
Transducer concat(std::vector<Transducer> parts);
Transducer plus(const Transducer& part);  // one or more
Transducer star(const Transducer& part);  // zero or more
Transducer optional(const Transducer& part);
Transducer weighted(Transducer part, float weight);

// Epsilon removal, then encode-determinize-minimize over (input, output) pairs, then
// arcs sorted by input label. The language and the weights of the best paths stay.
Transducer optimize(Transducer machine);

// The same relation with the first input byte read before anything is written: what
// a path writes before it reads waits for that byte. A text composed with it then
// follows only the readings that its next byte can start, instead of writing the tags
// of every reading at every place where one might begin.
Transducer inputFirst(const Transducer& part);

}  // namespace verbalith::grammars
