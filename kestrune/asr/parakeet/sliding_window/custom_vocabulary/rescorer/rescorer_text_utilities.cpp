// The text operations the rescoring passes share.
#include <algorithm>
#include <unordered_set>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/shared/string_utils.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {

using platform::unicode::GeneralCategory;

const std::set<std::string_view>& leadingQuotationWrappers() {
    static const std::set<std::string_view> set = {"\"", "\u201C", "\u00AB", "\u2039", "\u300C", "\u300E"};
    return set;
}
const std::set<std::string_view>& trailingQuotationWrappers() {
    static const std::set<std::string_view> set = {"\"", "\u201D", "\u00BB", "\u203A", "\u300D", "\u300F"};
    return set;
}
const std::set<std::string_view>& trailingSentencePunctuation() {
    static const std::set<std::string_view> set = {".", ",", ";", "\u2026", "\u3002", "\u3001", "\uFF1B"};
    return set;
}
const std::set<std::string_view>& technicalPunctuation() {
    static const std::set<std::string_view> set = {"#", ".", "@", "%", "&", "*", "/",
                                                   "\\", "_", "-", "`", "'", "\u2019", "^"};
    return set;
}

char32_t firstScalar(std::string_view character) {
    std::size_t position = 0;
    return platform::unicode::decodeNext(character, position);
}

bool isLetterOrNumber(std::string_view character) {
    const char32_t c = firstScalar(character);
    return platform::unicode::isAlphabetic(c) || platform::unicode::hasNumericType(c);
}

bool isSafeLexicalBoundary(std::string_view character) {
    if (isLetterOrNumber(character) || technicalPunctuation().contains(character)) return true;
    bool symbol = false;
    for (std::size_t position = 0; position < character.size();) {
        const auto category = platform::unicode::generalCategory(platform::unicode::decodeNext(character, position));
        if (category == GeneralCategory::Mn || category == GeneralCategory::Mc || category == GeneralCategory::Me) continue;
        if (category == GeneralCategory::Sm || category == GeneralCategory::Sc) {
            symbol = true;
            continue;
        }
        return false;
    }
    return symbol;
}

// Character boundaries of a text, for stepping and slicing.
struct Characters {
    explicit Characters(std::string_view text) : text(text), boundaries(platform::unicode::graphemeBoundaries(text)) {}

    bool isBoundary(std::size_t offset) const { return std::binary_search(boundaries.begin(), boundaries.end(), offset); }
    // The first boundary after `offset`.
    std::size_t after(std::size_t offset) const { return *std::upper_bound(boundaries.begin(), boundaries.end(), offset); }
    // The first boundary before `offset`.
    std::size_t before(std::size_t offset) const { return *(std::lower_bound(boundaries.begin(), boundaries.end(), offset) - 1); }
    std::string_view at(std::size_t offset) const { return text.substr(offset, after(offset) - offset); }
    // The first letter or number at or after `offset`, or the end.
    std::size_t lexical(std::size_t offset) const {
        for (auto it = std::lower_bound(boundaries.begin(), boundaries.end(), offset); it + 1 < boundaries.end(); ++it)
            if (isLetterOrNumber(text.substr(*it, *(it + 1) - *it))) return *it;
        return text.size();
    }

    std::string_view text;
    std::vector<std::size_t> boundaries;
};

}  // namespace

std::string VocabularyRescorer::normalizeForSimilarity(std::string_view text) {
    const std::string lower = platform::unicode::lowercased(text);
    std::string out;
    bool lastWasSpace = true;
    for (std::size_t position = 0; position < lower.size();) {
        const char32_t c = platform::unicode::decodeNext(lower, position);
        const auto category = platform::unicode::generalCategory(c);
        const bool letterMarkOrNumber = category >= GeneralCategory::Lu && category <= GeneralCategory::No;
        if (letterMarkOrNumber || c == U'\'' || c == U'-') {
            platform::unicode::appendUtf8(out, c);
            lastWasSpace = false;
        } else if (c == U' ' || c == U'\t' || c == U'\n') {
            if (!lastWasSpace && !out.empty()) out += ' ';
            lastWasSpace = true;
        }
    }
    out.resize(platform::unicode::trimmingTrailingAscii(out, " ").size());
    return out;
}

float VocabularyRescorer::stringSimilarity(std::string_view a, std::string_view b) {
    const std::string lowerA = platform::unicode::lowercased(a), lowerB = platform::unicode::lowercased(b);
    const auto longer = std::max(platform::unicode::graphemeCount(lowerA), platform::unicode::graphemeCount(lowerB));
    if (longer == 0) return 1.0f;
    return 1.0f - static_cast<float>(StringUtils::levenshteinDistance(lowerA, lowerB)) / static_cast<float>(longer);
}

std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::normalizedForms(const std::string& canonicalTerm,
                                                                                    const std::vector<std::string>& aliases) {
    std::vector<NormalizedForm> forms;
    const auto add = [&](const std::string& text, std::optional<std::string> alias) {
        const std::string normalized = normalizeForSimilarity(text);
        if (normalized.empty()) return;
        for (const auto& form : forms)
            if (form.normalized == normalized) return;
        const auto words = 1 + std::count(normalized.begin(), normalized.end(), ' ');
        forms.push_back({normalized, static_cast<std::int64_t>(words), std::move(alias)});
    };
    add(canonicalTerm, std::nullopt);
    for (const auto& alias : aliases) add(alias, alias);
    return forms;
}

std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::buildNormalizedForms(
    const CustomVocabularyTerm& term, const CustomVocabularyContext& vocabulary) {
    std::vector<std::string> aliases;
    for (const auto& other : vocabulary.terms)
        if (other.textLowercased == term.textLowercased && other.aliases)
            aliases.insert(aliases.end(), other.aliases->begin(), other.aliases->end());
    if (term.aliases) aliases.insert(aliases.end(), term.aliases->begin(), term.aliases->end());
    return normalizedForms(term.text, aliases);
}

std::set<std::string> VocabularyRescorer::buildVocabularyNormalizedSet(const CustomVocabularyContext& vocabulary) {
    std::set<std::string> texts;
    for (const auto& term : vocabulary.terms) {
        texts.insert(normalizeForSimilarity(term.text));
        if (term.aliases)
            for (const auto& alias : *term.aliases) texts.insert(normalizeForSimilarity(alias));
    }
    texts.erase("");
    return texts;
}

std::string VocabularyRescorer::preserveCapitalization(std::string_view original, std::string_view replacement) {
    if (original.empty() || replacement.empty()) return std::string(replacement);
    const Characters originalCharacters(original), replacementCharacters(replacement);
    const std::string_view first = replacementCharacters.at(0);
    const bool originalUpper = platform::unicode::isUppercaseLetter(firstScalar(originalCharacters.at(0)));
    const bool replacementLower = platform::unicode::generalCategory(firstScalar(first)) == GeneralCategory::Ll;
    if (!originalUpper || !replacementLower) return std::string(replacement);
    return platform::unicode::uppercased(first) + std::string(replacement.substr(first.size()));
}

std::optional<std::string> VocabularyRescorer::substring(std::string_view text, IndexRange range) {
    if (range.lowerBound < 0 || range.lowerBound > range.upperBound ||
        range.upperBound > static_cast<std::int64_t>(text.size()))
        return std::nullopt;
    const Characters characters(text);
    if (!characters.isBoundary(std::size_t(range.lowerBound)) || !characters.isBoundary(std::size_t(range.upperBound)))
        return std::nullopt;
    return std::string(text.substr(std::size_t(range.lowerBound), std::size_t(range.upperBound - range.lowerBound)));
}

std::optional<IndexRange> VocabularyRescorer::lexicalUTF8Range(IndexRange range, std::string_view text) {
    const Characters characters(text);
    auto start = std::size_t(range.lowerBound), end = std::size_t(range.upperBound);
    while (start < end && leadingQuotationWrappers().contains(characters.at(start))) start = characters.after(start);
    if (start >= end) return std::nullopt;
    while (true) {
        const std::size_t last = characters.before(end);
        const auto character = characters.at(last);
        if (!trailingQuotationWrappers().contains(character) && !trailingSentencePunctuation().contains(character)) break;
        end = last;
        if (start >= end) return std::nullopt;
    }
    if (!isSafeLexicalBoundary(characters.at(start)) || !isSafeLexicalBoundary(characters.at(characters.before(end))))
        return std::nullopt;
    return IndexRange{std::int64_t(start), std::int64_t(end)};
}

std::vector<std::optional<IndexRange>> VocabularyRescorer::alignBaseWordsToUTF8Ranges(
    std::string_view baseText, const std::vector<std::string>& baseWords) {
    std::vector<std::optional<IndexRange>> result(baseWords.size());
    if (baseWords.empty()) return result;
    if (std::any_of(baseWords.begin(), baseWords.end(), [](const std::string& word) { return word.empty(); }))
        return result;

    const Characters characters(baseText);
    const std::size_t end = baseText.size();
    struct State {
        std::size_t wordIndex = 0, cursor = 0;
        bool operator==(const State&) const = default;
    };
    struct StateHash {
        std::size_t operator()(const State& s) const { return std::hash<std::size_t>()(s.wordIndex * 1000003u ^ s.cursor); }
    };
    struct Frame {
        State state;
        std::size_t limit = 0;
        std::optional<std::size_t> next;
        int alignmentsAtEntry = 0;
    };
    std::vector<Frame> stack{{{0, 0}, characters.lexical(0), 0, 0}};
    std::unordered_set<State, StateHash> dead;
    std::vector<IndexRange> path, saved;
    int alignments = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.state.wordIndex == baseWords.size()) {
            if (frame.limit == end) {
                if (alignments == 0) saved = path;
                ++alignments;
            }
            stack.pop_back();
            path.pop_back();
            if (alignments == 2) break;
        } else if (frame.next && *frame.next < end) {
            const std::size_t p = *frame.next;
            frame.next = p < frame.limit ? std::optional(characters.after(p)) : std::nullopt;
            const std::string& word = baseWords[frame.state.wordIndex];
            if (baseText.substr(p).starts_with(word)) {
                const State state{frame.state.wordIndex + 1, p + word.size()};
                if (!dead.contains(state)) {
                    path.push_back({std::int64_t(p), std::int64_t(state.cursor)});
                    stack.push_back({state, characters.lexical(state.cursor), state.cursor, alignments});
                }
            }
        } else {
            if (frame.alignmentsAtEntry == alignments) dead.insert(frame.state);
            stack.pop_back();
            if (!path.empty()) path.pop_back();
        }
    }
    if (alignments != 1) return result;
    for (std::size_t i = 0; i < saved.size(); ++i) result[i] = lexicalUTF8Range(saved[i], baseText);
    return result;
}

}  // namespace kestrune::asr
