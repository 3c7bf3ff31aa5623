// One built-in grammar of the grammar route, named by language and role
// (`fst::en::CLASSIFY`, `fst::hi::POST`, ...): it holds nothing until first use,
// loads its stored bytes exactly once (concurrent first users wait for that one
// load) and keeps the grammar for the life of the process. A grammar that cannot be
// read is reported through the library's error path and stays absent; the route then
// gives its text back unchanged.
//
//     if (!fst::en::CLASSIFY.initialize()) { ... }   // load now rather than on first use
//     const Grammar* classify = fst::en::CLASSIFY.get();
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/fst/embedded_grammars.hpp"
#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst {

class EmbeddedGrammar {
public:
    using Source = std::string_view (*)();

    // The stored grammar of `language` in `role`.
    constexpr EmbeddedGrammar(std::string_view language, GrammarRole role)
        : language_(language), role_(role) {}
    // Any stored bytes under a name of their own (a damaged copy, a test grammar).
    constexpr EmbeddedGrammar(std::string_view language, GrammarRole role, Source source)
        : language_(language), role_(role), source_(source) {}

    EmbeddedGrammar(const EmbeddedGrammar&) = delete;
    EmbeddedGrammar& operator=(const EmbeddedGrammar&) = delete;

    // Loads the grammar unless it has been loaded (or has failed) before; true when it
    // is there.
    bool initialize() const;

    // The grammar, loaded on first use; null when it cannot be read.
    const Grammar* get() const;

    // How often the stored bytes have been read in this process (0 or 1).
    std::size_t loadCount() const { return loads_.load(); }

    // The stored member's name: "en_classify.fst", "hi_postprocess.fst".
    std::string memberName() const;

private:
    std::string_view language_;
    GrammarRole role_;
    Source source_ = nullptr;
    mutable std::once_flag once_;
    mutable std::optional<Grammar> grammar_;
    mutable std::atomic<std::size_t> loads_{0};
};

namespace de { extern const EmbeddedGrammar CLASSIFY, VERBALIZE; }
namespace en { extern const EmbeddedGrammar CLASSIFY, VERBALIZE, POST; }
namespace es { extern const EmbeddedGrammar CLASSIFY, VERBALIZE; }
namespace fr { extern const EmbeddedGrammar CLASSIFY, VERBALIZE; }
namespace hi { extern const EmbeddedGrammar CLASSIFY, VERBALIZE, POST; }
namespace ja { extern const EmbeddedGrammar CLASSIFY, VERBALIZE; }
namespace zh { extern const EmbeddedGrammar CLASSIFY, VERBALIZE; }

}  // namespace verbalith::fst
