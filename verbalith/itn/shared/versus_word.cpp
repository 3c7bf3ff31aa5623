#include "verbalith/itn/shared/versus_word.hpp"

#include "verbalith/itn/shared/spelled_addresses.hpp"

namespace verbalith::itn {

namespace {

bool isLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// A word of lower-case Latin letters only, as the other words of a sentence said in pinyin
// or romaji are ("san", "ji"); "%1", "'A'", "Python" and "東京" are none.
bool lowerCaseWord(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word)
        if (!isLowerLetter(c)) return false;
    return true;
}

}  // namespace

std::string write_versus_word(std::string written, std::string_view word) {
    // Looked up by its letters, which Chinese and Japanese text rarely holds, rather than by
    // the spaces around it.
    const std::string_view text = written;
    std::size_t at = text.find(word);
    if (at == std::string_view::npos) return written;
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find(word, at + 1)) {
        // " word " with something on either side.
        const std::size_t after = at + word.size() + 1;
        if (at < 2 || after >= text.size() || text[at - 1] != ' ' || text[after - 1] != ' ') continue;
        const std::size_t before = text.rfind(' ', at - 2);
        const std::size_t beforeBegin = before == std::string_view::npos ? 0 : before + 1;
        const std::size_t next = text.find(' ', after);
        const std::size_t nextEnd = next == std::string_view::npos ? text.size() : next;
        if (lowerCaseWord(text.substr(beforeBegin, at - 1 - beforeBegin)) || lowerCaseWord(text.substr(after, nextEnd - after))) continue;
        out.append(text, copied, at - 1 - copied);
        out += " vs. ";
        copied = after;
    }
    if (copied == 0) return written;
    out.append(text, copied);
    return out;
}

std::string_view write_addresses_and_versus(std::string_view text, std::string& store, const tn::ElectronicWords& words,
                                            std::string_view at, std::string_view versus) {
    // Addresses first: the digits spelled in them are no numbers of their own.
    if (may_spell_address(text, words, at)) text = store = write_spelled_addresses(text, words, at);
    if (!versus.empty() && text.find(versus) != std::string_view::npos) text = store = write_versus_word(std::string(text), versus);
    return text;
}

}  // namespace verbalith::itn
