// The sentence span scanner: cuts a text into pretokens, offers windows of up to
// `longest` consecutive pretokens to a window chain (longest first from each start),
// keeps the longest window the chain changes and rebuilds the sentence around it.
// The four scanners of the entry points differ only in their chain, the backquote
// step of the written-to-spoken ones and the keep rule.
//
// Reentrant: each call owns its pretokens and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith {

// One unit of a scanned text. Only the first pretoken cut from a word after the
// first word carries the single-space prefix; the rest carry "".
struct Pretoken {
    std::string text;
    std::string prefix;

    bool operator==(const Pretoken&) const = default;
};

std::vector<Pretoken> pretokenize(std::string_view text);

// Appends one piece of the rebuilt sentence; after "!", ")", "?", "]", "}" or "–" a
// piece that starts with an ASCII letter or digit gets one space before it.
void push_detokenized(std::string& output, std::string_view prefix, std::string_view text);

// A window chain's answer and the rank of the tagger that gave it.
struct RankedResult {
    std::string text;
    std::uint8_t rank = 0;
};

using WindowChain = std::function<std::optional<RankedResult>(std::string_view window)>;

enum class KeepRule {
    lengthThenRank,  // a result ending at the same pretoken wins with a higher rank
    lengthOnly,
};

// Where a full stop that follows a number ("$5.", "1999.") ends the sentence rather
// than belonging to the number. A window holding such a full stop is never offered to
// the chain, so no tagger reads it into its number and it stays in the text. With
// any rule but `mayBelong`, the full stop that ends a text of two words or more also
// stays when a tagger reads it into an abbreviation ("Oak Ave." is "Oak avenue.").
enum class NumberFullStop {
    mayBelong,    // the taggers see it like any other mark
    atTextEnd,    // only the one that ends a text of two words or more (German "am 3. Mai" is an ordinal)
    always,       // wherever it stands
};

struct ScannerKind {
    bool replaceBackquotePairs = false;  // written-to-spoken scanners read `` as "
    KeepRule keep = KeepRule::lengthThenRank;
    NumberFullStop fullStop = NumberFullStop::mayBelong;
};

// Pretokens [begin, end) that windows keep whole, such as a number spoken in several
// words: no window begins or ends inside them, and a window that would end inside
// them reaches to their end instead, even beyond the longest window.
struct WholeRun {
    std::size_t begin;
    std::size_t end;

    bool operator==(const WholeRun&) const = default;
};

// The whole runs of a text's pretokens, in order and without overlaps.
using WholeRunFinder = std::function<std::vector<WholeRun>(const std::vector<Pretoken>& pretokens)>;

struct WholeRuns {
    WholeRunFinder find;
    WindowChain read;  // the chain of a window that is exactly one run; empty: the window chain
};

// The longest window any tagger reads in one piece: a caller's longer window only
// makes every start cost more (the work grows with the square of the window).
inline constexpr std::size_t longestUsefulWindow = 32;

// `longest` 0 is read as 1, and a value beyond `longestUsefulWindow` as that; a value
// beyond the pretokens left is capped there.
std::string scan_sentence(std::string_view text, std::size_t longest, const WindowChain& chain, ScannerKind kind,
                          const WholeRuns& wholeRuns = {});

}  // namespace verbalith
