#include "verbalith/core/sentence_scanner.hpp"

#include <algorithm>

#include "platform/unicode/text_search.hpp"
#include "verbalith/core/sentence_full_stop.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith {

namespace {

constexpr char32_t enDash = 0x2013;

// Peeled one per pretoken from both ends of a word; typographic quotation marks too,
// so that "“1999.”" is read like "\"1999.\"", and the dandas that end Hindi sentences
// ("कुल 25।").
bool isEdgeMark(char32_t c) {
    switch (c) {
    case '!': case '"': case '(': case ')': case ',': case '.': case ':':
    case ';': case '?': case '[': case ']': case '`': case '{': case '}':
    case 0x00AB: case 0x00BB: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x201E:
    case 0x0964: case 0x0965:
        return true;
    default:
        return false;
    }
}

// Split the inside of a word; each is a pretoken of its own.
bool isInnerMark(char32_t c) {
    switch (c) {
    case '!': case '\'': case '(': case ')': case '?': case '[': case ']':
    case '{': case '}': case 0x00A7: case enDash:
        return true;
    default:
        return false;
    }
}

struct Character {
    std::size_t begin;
    std::size_t end;
    char32_t codePoint;
};

// With `ends`, also the byte offset in the text just past each pretoken; `word` is a view
// into the text that begins at `text`.
void pretokenizeWord(std::string_view word, std::string& pendingPrefix, std::vector<Pretoken>& out,
                     const char* text = nullptr, std::vector<std::size_t>* ends = nullptr) {
    std::vector<Character> characters;
    forEachCharacter(word, [&](std::size_t begin, std::size_t end, char32_t c) {
        characters.push_back({begin, end, c});
    });
    const auto push = [&](std::size_t begin, std::size_t end) {
        out.push_back(Pretoken{std::string(word.substr(begin, end - begin)), pendingPrefix});
        pendingPrefix.clear();
        if (ends) ends->push_back(static_cast<std::size_t>(word.data() - text) + end);
    };
    const std::size_t count = characters.size();
    std::size_t lead = 0;
    while (lead < count && isEdgeMark(characters[lead].codePoint)) ++lead;
    if (lead == count) {
        for (const Character& c : characters) push(c.begin, c.end);
        return;
    }
    std::size_t trailBegin = count;
    while (trailBegin > lead && isEdgeMark(characters[trailBegin - 1].codePoint)) --trailBegin;

    // An ellipsis before a number is no decimal point: "...3" holds no ".3".
    for (std::size_t i = 0; i < lead; ++i) {
        std::size_t last = i;
        while (characters[i].codePoint == '.' && last + 1 < lead && characters[last + 1].codePoint == '.') ++last;
        push(characters[i].begin, characters[last].end);
        i = last;
    }
    std::size_t runBegin = characters[lead].begin;
    for (std::size_t i = lead; i < trailBegin; ++i) {
        if (!isInnerMark(characters[i].codePoint)) continue;
        if (characters[i].begin > runBegin) push(runBegin, characters[i].begin);
        push(characters[i].begin, characters[i].end);
        runBegin = characters[i].end;
    }
    const std::size_t coreEnd = characters[trailBegin - 1].end;
    if (coreEnd > runBegin) push(runBegin, coreEnd);
    // An ellipsis is one mark: "No..." holds no abbreviation "No.".
    for (std::size_t i = trailBegin; i < count; ++i) {
        std::size_t last = i;
        while (characters[i].codePoint == '.' && last + 1 < count && characters[last + 1].codePoint == '.') ++last;
        push(characters[i].begin, characters[last].end);
        i = last;
    }
}

bool endsWithSpacingMark(std::string_view output) {
    if (output.empty()) return false;
    switch (output.back()) {
    case '!': case ')': case '?': case ']': case '}':
        return true;
    default:
        return output.ends_with("\xE2\x80\x93");  // en dash
    }
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::size_t none = SIZE_MAX;

struct FullStops {
    // Full stops that end a sentence after a number: a "." pretoken glued to a pretoken
    // that ends in a digit; where the rule asks for the end of the text, the one below.
    std::vector<bool> afterNumber;
    // The pretoken holding the full stop that ends a text of two words or more.
    std::size_t last = none;
};

std::vector<Pretoken> pretokenizeText(std::string_view text, std::vector<std::size_t>* ends) {
    std::vector<Pretoken> out;
    bool firstWord = true;
    forEachWord(text, [&](std::string_view word) {
        std::string pendingPrefix = firstWord ? "" : " ";
        firstWord = false;
        pretokenizeWord(word, pendingPrefix, out, text.data(), ends);
    });
    return out;
}

FullStops sentenceFullStops(std::string_view text, const std::vector<Pretoken>& pretokens,
                            const std::vector<std::size_t>& ends, NumberFullStop rule) {
    FullStops stops{std::vector<bool>(pretokens.size(), false)};
    if (rule == NumberFullStop::mayBelong) return stops;
    if (const std::optional<std::size_t> stop = sentence_full_stop(text)) {
        stops.last = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), *stop) - ends.begin());
    }
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        const Pretoken& p = pretokens[k];
        const bool afterNumber = p.text == "." && p.prefix.empty() && !pretokens[k - 1].text.empty() &&
                                 pretokens[k - 1].text.back() >= '0' && pretokens[k - 1].text.back() <= '9';
        stops.afterNumber[k] = afterNumber && (rule == NumberFullStop::always || k == stops.last);
    }
    return stops;
}

}  // namespace

std::vector<Pretoken> pretokenize(std::string_view text) {
    return pretokenizeText(text, nullptr);
}

void push_detokenized(std::string& output, std::string_view prefix, std::string_view text) {
    if (!prefix.empty()) {
        output.append(prefix);
    } else if (endsWithSpacingMark(output) && !text.empty() && isAsciiLetterOrDigit(text.front())) {
        output.push_back(' ');
    }
    output.append(text);
}

std::string scan_sentence(std::string_view text, std::size_t longest, const WindowChain& chain, ScannerKind kind,
                          const WholeRuns& wholeRuns) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return {};
    const std::string prepared =
        kind.replaceBackquotePairs ? platform::unicode::replacingBytes(trimmed, "``", "\"") : std::string(trimmed);
    std::vector<std::size_t> ends;
    const std::vector<Pretoken> pretokens = pretokenizeText(prepared, &ends);
    const std::size_t n = pretokens.size();
    longest = std::clamp<std::size_t>(longest, 1, longestUsefulWindow);
    // A tagger may read the text's last full stop into an abbreviation ("Ave."): it
    // ends the sentence too, and stays.
    const FullStops stops = sentenceFullStops(prepared, pretokens, ends, kind.fullStop);

    // runEnd[k] is the end of the whole run that boundary k falls inside, or 0;
    // runFrom[k] the end of the run that begins at pretoken k, or 0.
    std::vector<std::size_t> runEnd(n + 1, 0);
    std::vector<std::size_t> runFrom(n + 1, 0);
    if (wholeRuns.find) {
        for (const WholeRun& run : wholeRuns.find(pretokens)) {
            for (std::size_t k = run.begin + 1; k < run.end; ++k) runEnd[k] = run.end;
            runFrom[run.begin] = run.end;
        }
    }

    std::string output;
    std::string window;
    std::vector<std::size_t> windowEnds;  // byte length of the window text ending at each pretoken
    std::size_t i = 0;
    while (i < n) {
        struct Candidate {
            std::string text;
            std::size_t end;
            std::uint8_t rank;
        };
        std::optional<Candidate> held;
        if (runEnd[i] == 0) {
            std::size_t lastEnd = i + std::min(longest, n - i);
            if (runEnd[lastEnd] != 0) lastEnd = runEnd[lastEnd];
            for (std::size_t k = i; k < lastEnd; ++k) {
                if (stops.afterNumber[k]) lastEnd = k;
            }
            // Each window is a prefix of the longest one.
            window = pretokens[i].text;
            windowEnds.assign(1, window.size());
            for (std::size_t k = i + 1; k < lastEnd; ++k) {
                window += pretokens[k].prefix;
                window += pretokens[k].text;
                windowEnds.push_back(window.size());
            }
            for (std::size_t end = lastEnd; end > i; --end) {
                if (runEnd[end] != 0) continue;
                const std::string_view candidate = std::string_view(window).substr(0, windowEnds[end - i - 1]);
                const bool wholeRun = end == runFrom[i] && wholeRuns.read;
                std::optional<RankedResult> result = wholeRun ? wholeRuns.read(candidate) : chain(candidate);
                if (!result) continue;
                const std::string_view answer = trim(result->text);
                if (answer.empty() || answer == candidate) continue;
                const bool better = !held || end > held->end ||
                                    (kind.keep == KeepRule::lengthThenRank && end == held->end && result->rank > held->rank);
                if (better) held = Candidate{std::move(result->text), end, result->rank};
            }
        }
        if (held) {
            push_detokenized(output, pretokens[i].prefix, held->text);
            if (stops.last != none && stops.last >= i && stops.last < held->end && !trim(held->text).ends_with('.')) {
                output.push_back('.');
            }
            i = held->end;
            // A reading that ends in its own full stop ("23.", "usw.") is written once
            // before the sentence's: "der 23." ends the sentence, never "der 23..".
            if (i < n && pretokens[i].text == "." && pretokens[i].prefix.empty() && trim(held->text).ends_with('.')) ++i;
        } else {
            push_detokenized(output, pretokens[i].prefix, pretokens[i].text);
            ++i;
        }
    }
    return output;
}

}  // namespace verbalith
