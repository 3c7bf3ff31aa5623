#include "verbalith/core/chains.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith {

std::optional<RankedResult> run_chain(std::span<const ChainLink> chain, std::string_view span) {
    for (const ChainLink& link : chain) {
        if (!link.tagger) continue;
        if (std::optional<std::string> answer = link.tagger(span)) return RankedResult{std::move(*answer), link.rank};
    }
    return std::nullopt;
}

std::optional<std::string> answer_of_chain(std::span<const ChainLink> chain, std::string_view span) {
    std::optional<RankedResult> result = run_chain(chain, span);
    if (!result) return std::nullopt;
    return std::move(result->text);
}

std::optional<std::pair<std::string, std::string>> strip_trailing_punctuation(std::string_view text) {
    static constexpr std::string_view marks[] = {"!", "?", ".", ",", ";", ":", "\xE2\x80\xA6"};
    for (const std::string_view mark : marks) {
        if (!text.ends_with(mark)) continue;
        const std::string_view head = trim(text.substr(0, text.size() - mark.size()));
        if (head.empty()) return std::nullopt;
        return std::pair{std::string(head), std::string(mark)};
    }
    return std::nullopt;
}

}  // namespace verbalith
