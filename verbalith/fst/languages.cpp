#include "verbalith/fst/languages.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "verbalith/fst/driver.hpp"
#include "verbalith/fst/loader.hpp"

namespace verbalith::fst {

namespace {

constexpr std::string_view languages[] = {"en", "de", "es", "fr", "hi", "ja", "zh"};
constexpr std::size_t roleCount = 3;

// One slot per language and role, loaded once; concurrent first users wait for it.
struct Slot {
    std::once_flag once;
    std::optional<Grammar> grammar;
    std::atomic<std::size_t> loads{0};
};

Slot& slotFor(std::string_view language, GrammarRole role) {
    static Slot slots[std::size(languages) * roleCount];
    std::size_t index = 0;
    while (index + 1 < std::size(languages) && languages[index] != language) ++index;
    return slots[index * roleCount + static_cast<std::size_t>(role)];
}

const Grammar* grammar(std::string_view language, GrammarRole role) {
    Slot& slot = slotFor(language, role);
    std::call_once(slot.once, [&] {
        const std::string_view stored = stored_grammar(language, role);
        if (stored.empty()) return;
        slot.grammar = load_gz(stored);
        slot.loads.fetch_add(1);
    });
    return slot.grammar ? &*slot.grammar : nullptr;
}

std::string run(std::string_view language, std::string_view text, bool hasPost, std::string_view separator) {
    const Grammar* classify = grammar(language, GrammarRole::classify);
    const Grammar* verbalize = grammar(language, GrammarRole::verbalize);
    const Grammar* post = hasPost ? grammar(language, GrammarRole::post) : nullptr;
    if (!classify || !verbalize || (hasPost && !post)) return std::string(text);
    return driver::normalize(*classify, *verbalize, post, text, separator);
}

}  // namespace

namespace en { std::string normalize(std::string_view text) { return run("en", text, true, " "); } }
namespace de { std::string normalize(std::string_view text) { return run("de", text, false, " "); } }
namespace es { std::string normalize(std::string_view text) { return run("es", text, false, " "); } }
namespace fr { std::string normalize(std::string_view text) { return run("fr", text, false, " "); } }
namespace hi { std::string normalize(std::string_view text) { return run("hi", text, true, " "); } }
namespace ja { std::string normalize(std::string_view text) { return run("ja", text, false, ""); } }
namespace zh { std::string normalize(std::string_view text) { return run("zh", text, false, ""); } }

std::size_t load_count(std::string_view language, GrammarRole role) {
    return slotFor(language, role).loads.load();
}

}  // namespace verbalith::fst
