#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <queue>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/json_integer.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/tokenizer/bpe_merges_json.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (text.find(from) != std::string::npos) text = platform::unicode::replacingBytes(text, from, to);
}

bool isWhitespaceCharacter(std::string_view character) {
    size_t position = 0;
    return !character.empty() && platform::unicode::isWhiteSpace(platform::unicode::decodeNext(character, position));
}

bool isLowercaseCharacter(std::string_view character) {
    return platform::unicode::lowercased(character) == character && platform::unicode::uppercased(character) != character;
}

// The words of a text joined by single spaces, in one pass over its bytes. Below U+0300
// every code point is a character of its own (CR LF aside, white space both), so nothing
// needs splitting; a text holding any other gives nothing, as a mark after a blank joins
// the blank's character and goes with it.
std::optional<std::string> squeezedBelowMarks(std::string_view text, const std::stop_token& stop) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    size_t read = 0;
    for (std::size_t position = 0; position < text.size();) {
        if (++read % 1024 == 0) throwIfStopRequested(stop);
        const std::size_t start = position;
        const char32_t c = platform::unicode::decodeNext(text, position);
        if (c >= 0x300) return std::nullopt;
        if (platform::unicode::isWhiteSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out.append(text, start, position - start);
    }
    return out;
}

// A scan of every pair at each round: quickest on the short pieces of ordinary words.
void applyBpeMergesByScan(std::vector<std::string>& symbols, const BpeMergeRanks& mergeRank) {
    while (symbols.size() >= 2) {
        int64_t bestRank = std::numeric_limits<int64_t>::max();
        std::optional<size_t> best;
        for (size_t i = 0; i + 1 < symbols.size(); ++i) {
            auto found = mergeRank.find(symbols[i] + " " + symbols[i + 1]);
            if (found != mergeRank.end() && found->second < bestRank) {
                bestRank = found->second;
                best = i;
            }
        }
        if (!best) return;
        symbols[*best] += symbols[*best + 1];
        symbols.erase(symbols.begin() + std::ptrdiff_t(*best) + 1);
    }
}

}  // namespace

void applyBpeMerges(std::vector<std::string>& symbols, const BpeMergeRanks& mergeRank, const std::stop_token& stop) {
    // Past a few dozen symbols the best pair comes off a heap instead, so that a piece of n
    // symbols (a long word without a blank) costs n log n, not n squared (128 kB took 18 s).
    // Symbols are linked in order; a pair on the heap is stale once either side has merged.
    constexpr size_t longPiece = 32;
    if (symbols.size() < longPiece) return applyBpeMergesByScan(symbols, mergeRank);
    struct Pair {
        int64_t rank;
        size_t left;  // the left symbol's index, which is also its order among the symbols
        size_t right;
        uint32_t leftVersion, rightVersion;
        bool operator>(const Pair& other) const {
            return rank != other.rank ? rank > other.rank : left > other.left;
        }
    };
    const size_t count = symbols.size();
    constexpr size_t none = std::numeric_limits<size_t>::max();
    std::vector<size_t> next(count), previous(count);
    std::vector<uint32_t> version(count, 0);
    for (size_t i = 0; i < count; ++i) {
        next[i] = i + 1 < count ? i + 1 : none;
        previous[i] = i > 0 ? i - 1 : none;
    }
    std::priority_queue<Pair, std::vector<Pair>, std::greater<>> heap;
    std::string key;
    const auto push = [&](size_t left, size_t right) {
        key.assign(symbols[left]).append(" ").append(symbols[right]);
        if (const auto found = mergeRank.find(key); found != mergeRank.end())
            heap.push({found->second, left, right, version[left], version[right]});
    };
    for (size_t i = 0; i + 1 < count; ++i) {
        if (i % 4096 == 4095) throwIfStopRequested(stop);
        push(i, i + 1);
    }
    for (size_t merges = 0; !heap.empty();) {
        const Pair best = heap.top();
        heap.pop();
        if (version[best.left] != best.leftVersion || version[best.right] != best.rightVersion ||
            next[best.left] != best.right)
            continue;
        if (++merges % 1024 == 0) throwIfStopRequested(stop);  // a long piece takes a while
        symbols[best.left] += symbols[best.right];
        ++version[best.left];
        ++version[best.right];  // gone: every pair that holds it is stale
        next[best.left] = next[best.right];
        if (next[best.left] != none) previous[next[best.left]] = best.left;
        if (previous[best.left] != none) push(previous[best.left], best.left);
        if (next[best.left] != none) push(best.left, next[best.left]);
    }
    size_t kept = 0;
    for (size_t i = 0; i != none; i = next[i]) {
        if (kept != i) symbols[kept] = std::move(symbols[i]);
        ++kept;
    }
    symbols.resize(kept);
}

void sortLongestFirst(std::vector<BpeAddedToken>& tokens) {
    // Longest (in characters) first, so the longest added token matching at a position wins.
    std::vector<std::pair<size_t, BpeAddedToken>> counted;
    for (auto& token : tokens) counted.emplace_back(platform::unicode::graphemeCount(token.content), token);
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < counted.size(); ++k) tokens[k] = counted[k].second;
}

std::vector<BpeSegment> splitAddedTokens(std::string_view text, const std::vector<BpeAddedToken>& addedTokens,
                                         bool onlyAtBracket, const std::stop_token& stop) {
    const auto bounds = platform::unicode::graphemeBoundaries(text);
    const size_t characters = bounds.size() - 1;
    std::vector<BpeSegment> segments;
    std::string pending;
    size_t cursor = 0;
    while (cursor < characters) {
        if (cursor % 1024 == 0) throwIfStopRequested(stop);  // often enough, and off the hot path
        const std::string_view character = text.substr(bounds[cursor], bounds[cursor + 1] - bounds[cursor]);
        bool matched = false;
        if (!onlyAtBracket || character == "[") {
            for (const auto& token : addedTokens) {
                const size_t count = platform::unicode::graphemeCount(token.content);
                if (count == 0 || cursor + count > characters) continue;
                if (text.substr(bounds[cursor], bounds[cursor + count] - bounds[cursor]) != token.content) continue;
                if (!pending.empty()) segments.push_back({false, 0, std::move(pending)});
                pending.clear();
                segments.push_back({true, token.id, {}});
                cursor += count;
                matched = true;
                break;
            }
        }
        if (!matched) {
            pending += character;
            ++cursor;
        }
    }
    if (!pending.empty()) segments.push_back({false, 0, std::move(pending)});
    return segments;
}

ChatterboxTokenizer::ChatterboxTokenizer(const std::filesystem::path& tokenizerJsonURL)
    : splitRegex_(R"([\w]+|[^\w\s]+)") {
    const auto json = platform::parseJsonTree(platform::readTextFile(tokenizerJsonURL));
    if (!json.is_object() || !json.contains("model") || !json["model"].is_object() ||
        !json["model"].contains("vocab") || !json["model"]["vocab"].is_object()) {
        throw ChatterboxError::malformedAsset("tokenizer json missing model.vocab");
    }
    const auto& model = json["model"];
    for (const auto& [token, value] : model["vocab"].items()) {
        auto id = jsonInteger(value);
        if (!id) throw ChatterboxError::malformedAsset("tokenizer json: non-integer id for vocab entry '" + token + "'");
        vocab_[token] = *id;
    }

    if (auto added = json.find("added_tokens"); added != json.end() && added->is_array()) {
        for (const auto& entry : *added) {
            std::optional<int64_t> id;
            if (entry.is_object() && entry.contains("id")) id = jsonInteger(entry["id"]);
            if (!id || !entry.contains("content") || !entry["content"].is_string()) {
                throw ChatterboxError::malformedAsset("tokenizer json: malformed added_tokens entry");
            }
            addedTokens_.push_back({entry["content"].get<std::string>(), *id});
        }
    }
    sortLongestFirst(addedTokens_);

    if (auto merges = model.find("merges"); merges != model.end() && merges->is_array()) {
        mergeRank_ = mergeRanksFromJson(*merges);
    }
    if (auto unk = vocab_.find("[UNK]"); unk != vocab_.end()) unkId_ = unk->second;
}

std::vector<int64_t> ChatterboxTokenizer::encode(std::string_view text, std::string_view languageId,
                                                const std::stop_token& stop) const {
    using namespace platform::unicode;
    // Each pass reads the whole text: the stop is looked at between them, then piece by piece.
    throwIfStopRequested(stop);
    const std::string lower = lowercased(text);
    throwIfStopRequested(stop);
    std::string tagged = "[" + lowercased(languageId) + "]" + normalize(lower, NormalizationForm::nfkd);
    throwIfStopRequested(stop);
    replaceAll(tagged, " ", "[SPACE]");
    throwIfStopRequested(stop);
    std::vector<int64_t> ids;
    for (const auto& segment : splitAddedTokens(tagged, addedTokens_, true, stop)) {
        if (segment.added) {
            ids.push_back(segment.id);
            continue;
        }
        splitRegex_.forEachMatch(segment.text, [&](const platform::unicode::RegexMatch& match) {
            throwIfStopRequested(stop);
            const auto range = match.range();
            bpe(std::string_view(segment.text).substr(range.lower, range.upper - range.lower), ids, stop);
            return true;
        });
    }
    // A stop during the last piece ends the call as a stop, not with the ids of the text.
    throwIfStopRequested(stop);
    return ids;
}

void ChatterboxTokenizer::bpe(std::string_view piece, std::vector<int64_t>& ids, const std::stop_token& stop) const {
    std::vector<std::string> symbols;
    for (size_t position = 0; position < piece.size();) {
        const size_t start = position;
        platform::unicode::decodeNext(piece, position);
        symbols.emplace_back(piece.substr(start, position - start));
    }
    applyBpeMerges(symbols, mergeRank_, stop);
    for (const auto& symbol : symbols) {
        auto found = vocab_.find(symbol);
        ids.push_back(found != vocab_.end() ? found->second : unkId_);
    }
}

void ChatterboxTokenizer::validate(int64_t embeddingRows) const {
    const auto outside = [&](int64_t id) { return id < 0 || id >= embeddingRows; };
    for (const auto& [token, id] : vocab_) {
        if (outside(id)) {
            throw ChatterboxError::malformedAsset("tokenizer vocab id " + std::to_string(id) + " for '" + token +
                                                  "' outside 0..<" + std::to_string(embeddingRows));
        }
    }
    for (const auto& token : addedTokens_) {
        if (outside(token.id)) {
            throw ChatterboxError::malformedAsset("tokenizer added-token id " + std::to_string(token.id) + " for '" +
                                                  token.content + "' outside 0..<" + std::to_string(embeddingRows));
        }
    }
    if (outside(unkId_)) {
        throw ChatterboxError::malformedAsset("tokenizer [UNK] id " + std::to_string(unkId_) + " out of range");
    }
}

std::string chatterboxPuncNorm(std::string_view text,
                               std::span<const std::pair<std::string_view, std::string_view>> replacements,
                               std::span<const std::string_view> enders, std::string_view whenEmpty,
                               const std::stop_token& stop) {
    using namespace platform::unicode;
    if (text.empty()) return "You need to add some text for me to talk.";
    throwIfStopRequested(stop);
    const std::string_view first = firstGrapheme(text);
    std::string result;
    if (isLowercaseCharacter(first)) {
        result = uppercased(first);
        result += text.substr(first.size());
    } else {
        result = text;
    }

    throwIfStopRequested(stop);
    std::optional<std::string> squeezed = squeezedBelowMarks(result, stop);
    std::string collapsed;
    if (squeezed) {
        collapsed = std::move(*squeezed);
    } else {
        std::string word;
        size_t read = 0;
        for (std::string_view character : graphemes(result)) {
            if (++read % 1024 == 0) throwIfStopRequested(stop);
            if (!isWhitespaceCharacter(character)) {
                word += character;
                continue;
            }
            if (!word.empty()) collapsed += (collapsed.empty() ? "" : " ") + word;
            word.clear();
        }
        if (!word.empty()) collapsed += (collapsed.empty() ? "" : " ") + word;
    }

    for (const auto& [from, to] : replacements) {
        throwIfStopRequested(stop);
        replaceAll(collapsed, from, to);
    }
    collapsed.resize(platform::unicode::trimmingTrailingAscii(collapsed, " ").size());
    if (collapsed.empty()) return std::string(whenEmpty);

    // Every ender is one character that only a prepended character joins: the last two decide.
    std::size_t tail = collapsed.size();
    decodePrevious(collapsed, tail);
    if (tail > 0) decodePrevious(collapsed, tail);
    const auto last = graphemes(std::string_view(collapsed).substr(tail)).back();
    if (std::find(enders.begin(), enders.end(), last) == enders.end()) collapsed += ".";
    return collapsed;
}

std::string ChatterboxTokenizer::puncNorm(std::string_view text, const std::stop_token& stop) {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> replacements{{
        {"...", ", "}, {"\u2026", ", "}, {":", ","}, {" - ", ", "}, {";", ", "}, {"\u2014", "-"},
        {"\u2013", "-"}, {" ,", ","}, {"\u201C", "\""}, {"\u201D", "\""}, {"\u2018", "'"}, {"\u2019", "'"},
    }};
    static const std::array<std::string_view, 10> sentenceEnders{
        ".", "!", "?", "-", ",", "\u3001", "\uFF0C", "\u3002", "\uFF1F", "\uFF01"};
    return chatterboxPuncNorm(text, replacements, sentenceEnders, ".", stop);
}

}  // namespace kestrune::tts
