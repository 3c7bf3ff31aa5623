#include "verbalith/fst/embedded_grammar.hpp"

#include "verbalith/fst/loader.hpp"

namespace verbalith::fst {

bool EmbeddedGrammar::initialize() const {
    std::call_once(once_, [this] {
        const std::string_view stored = source_ ? source_() : stored_grammar(language_, role_);
        loads_.fetch_add(1);
        grammar_ = load_gz(stored, memberName());
    });
    return grammar_.has_value();
}

const Grammar* EmbeddedGrammar::get() const {
    return initialize() ? &*grammar_ : nullptr;
}

std::string EmbeddedGrammar::memberName() const {
    const char* kind = role_ == GrammarRole::classify ? "classify" : role_ == GrammarRole::verbalize ? "verbalize" : "postprocess";
    return std::string(language_) + "_" + kind + ".fst";
}

// Constant-initialized: usable from any other static's initializer.
namespace de {
constinit const EmbeddedGrammar CLASSIFY{"de", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"de", GrammarRole::verbalize};
}  // namespace de
namespace en {
constinit const EmbeddedGrammar CLASSIFY{"en", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"en", GrammarRole::verbalize};
constinit const EmbeddedGrammar POST{"en", GrammarRole::post};
}  // namespace en
namespace es {
constinit const EmbeddedGrammar CLASSIFY{"es", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"es", GrammarRole::verbalize};
}  // namespace es
namespace fr {
constinit const EmbeddedGrammar CLASSIFY{"fr", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"fr", GrammarRole::verbalize};
}  // namespace fr
namespace hi {
constinit const EmbeddedGrammar CLASSIFY{"hi", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"hi", GrammarRole::verbalize};
constinit const EmbeddedGrammar POST{"hi", GrammarRole::post};
}  // namespace hi
namespace ja {
constinit const EmbeddedGrammar CLASSIFY{"ja", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"ja", GrammarRole::verbalize};
}  // namespace ja
namespace zh {
constinit const EmbeddedGrammar CLASSIFY{"zh", GrammarRole::classify};
constinit const EmbeddedGrammar VERBALIZE{"zh", GrammarRole::verbalize};
}  // namespace zh

}  // namespace verbalith::fst
