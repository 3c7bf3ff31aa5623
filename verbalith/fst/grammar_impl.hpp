// The transducer behind a Grammar. Include only from files built as C++17.
#pragma once

#include <fst/vector-fst.h>

#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst {

using Arc = ::fst::StdArc;
using Transducer = ::fst::StdVectorFst;

struct Grammar::Impl {
    Transducer transducer;
};

inline Grammar makeGrammar(Transducer transducer) {
    return Grammar(std::make_unique<Grammar::Impl>(Grammar::Impl{std::move(transducer)}));
}

}  // namespace verbalith::fst
