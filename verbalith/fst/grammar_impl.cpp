#include "verbalith/fst/grammar_impl.hpp"

namespace verbalith::fst {

Grammar::Grammar() : impl_(std::make_unique<Impl>()) {}
Grammar::Grammar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Grammar::~Grammar() = default;
Grammar::Grammar(Grammar&&) noexcept = default;
Grammar& Grammar::operator=(Grammar&&) noexcept = default;

std::int64_t Grammar::numStates() const {
    return impl_->transducer.NumStates();
}

}  // namespace verbalith::fst
