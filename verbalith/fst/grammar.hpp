// A loaded grammar: a weighted transducer with tropical weights whose labels are the
// bytes of UTF-8 text (0 is the empty label), arcs sorted by input label. Immutable
// once built; any number of threads may read it.
//
// The transducer library's headers build only as C++17 (their allocators use members
// C++20 removed), so its types stay behind this handle and only the files that build
// or walk transducers include grammar_impl.hpp. The handle's members need the whole
// transducer, so grammar_impl.cpp defines them.
#pragma once

#include <cstdint>
#include <memory>

namespace verbalith::fst {

class Grammar {
public:
    struct Impl;

    Grammar();
    explicit Grammar(std::unique_ptr<Impl> impl);
    ~Grammar();
    Grammar(Grammar&&) noexcept;
    Grammar& operator=(Grammar&&) noexcept;

    std::int64_t numStates() const;
    const Impl& impl() const { return *impl_; }
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace verbalith::fst
