#include "platform/unicode/regex.hpp"

#include <mutex>
#include <vector>

#include <unicode/regex.h>
#include <unicode/utext.h>

#include "platform/unicode/icu_text.hpp"
#include "platform/unicode/utf8.hpp"

namespace platform::unicode {

namespace {

// In ICU's steps of the match engine (roughly milliseconds each): generous for real
// tokenizer patterns, short enough that a hostile pattern cannot hang a load.
constexpr int32_t searchTimeLimit = 2000;

}  // namespace

// Not file-local: RegexSearch::State holds one.
struct UTextHandle {
    UText* text = nullptr;
    explicit UTextHandle(std::string_view bytes) {
        UErrorCode status = U_ZERO_ERROR;
        text = utext_openUTF8(nullptr, bytes.data(), static_cast<int64_t>(bytes.size()), &status);
        if (U_FAILURE(status)) text = nullptr;
    }
    ~UTextHandle() { utext_close(text); }
    UTextHandle(const UTextHandle&) = delete;
    UTextHandle& operator=(const UTextHandle&) = delete;
};

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    // Matchers of ended searches, kept for the next: building and freeing one cost about what a
    // short search does, and the normalizers run thousands of short searches. Declared after the
    // pattern, so freed before it.
    mutable std::mutex idleLock;
    mutable std::vector<std::unique_ptr<icu::RegexMatcher>> idle;
};

Regex::Regex(std::string_view pattern) : pattern_(pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const icu::UnicodeString source = toIcuText(pattern);
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status) || !compiled->pattern) {
        throw RegexError("Cannot compile regular expression: " + pattern_);
    }
    compiled_ = std::move(compiled);
}

namespace {

std::unique_ptr<icu::RegexMatcher> makeMatcher(const icu::RegexPattern& pattern, UText* text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status) || !matcher) return nullptr;
    matcher->reset(text);
    matcher->setTimeLimit(searchTimeLimit, status);
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// Enough for the threads that search with one expression at once; more are freed.
constexpr std::size_t idleMatchersKept = 8;

// A matcher over `text` for one search, taken from the expression's idle ones when it has one and
// handed back at the end. A matcher reset to a new text keeps nothing of the last search but its
// step limit, which is the same for all.
class LeasedMatcher {
public:
    LeasedMatcher(std::mutex& lock, std::vector<std::unique_ptr<icu::RegexMatcher>>& idle,
                  const icu::RegexPattern& pattern, UText* text)
        : lock_(lock), idle_(idle) {
        {
            const std::lock_guard guard(lock_);
            if (!idle_.empty()) {
                matcher_ = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (matcher_) matcher_->reset(text);
        else matcher_ = makeMatcher(pattern, text);
    }
    ~LeasedMatcher() {
        if (!matcher_) return;
        const std::lock_guard guard(lock_);
        if (idle_.size() < idleMatchersKept) idle_.push_back(std::move(matcher_));
    }
    LeasedMatcher(const LeasedMatcher&) = delete;
    LeasedMatcher& operator=(const LeasedMatcher&) = delete;

    icu::RegexMatcher* get() const { return matcher_.get(); }

private:
    std::mutex& lock_;
    std::vector<std::unique_ptr<icu::RegexMatcher>>& idle_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

RegexMatch currentMatch(icu::RegexMatcher& matcher) {
    RegexMatch match;
    const int32_t groups = matcher.groupCount();
    match.groups.reserve(static_cast<std::size_t>(groups) + 1);
    for (int32_t g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher.start64(g, status);
        const int64_t end = matcher.end64(g, status);
        if (U_FAILURE(status) || start < 0 || end < 0) {
            match.groups.emplace_back();
        } else {
            match.groups.emplace_back(TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end)});
        }
    }
    return match;
}

}  // namespace

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
    // Its own loop, not forEachMatch's: the call per match costs the many short searches of
    // the normalizers more than the loop's few lines.
    std::vector<RegexMatch> found;
    UTextHandle utext(text);
    if (utext.text == nullptr) return found;
    const LeasedMatcher leased(compiled_->idleLock, compiled_->idle, *compiled_->pattern, utext.text);
    icu::RegexMatcher* matcher = leased.get();
    if (!matcher) return found;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) found.push_back(currentMatch(*matcher));
    return found;
}

void Regex::forEachMatch(std::string_view text, const std::function<bool(RegexMatch)>& each) const {
    UTextHandle utext(text);
    if (utext.text == nullptr) return;
    const LeasedMatcher leased(compiled_->idleLock, compiled_->idle, *compiled_->pattern, utext.text);
    icu::RegexMatcher* matcher = leased.get();
    if (!matcher) return;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        if (!each(currentMatch(*matcher))) return;
    }
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text, std::size_t from, std::size_t to) const {
    RegexSearch search(*this, text);
    return search.find(from, to);
}

struct RegexSearch::State {
    explicit State(std::string_view text) : utext(text) {}
    UTextHandle utext;  // declared first: the matcher refers to it
    std::unique_ptr<icu::RegexMatcher> matcher;
};

RegexSearch::RegexSearch(const Regex& regex, std::string_view text)
    : state_(std::make_unique<State>(text)), size_(text.size()) {
    if (state_->utext.text != nullptr) state_->matcher = makeMatcher(*regex.compiled_->pattern, state_->utext.text);
}

RegexSearch::~RegexSearch() = default;

std::optional<RegexMatch> RegexSearch::find(std::size_t from, std::size_t to) {
    if (!state_->matcher || from > to || to > size_) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    state_->matcher->region(static_cast<int64_t>(from), static_cast<int64_t>(to), status);
    if (U_FAILURE(status)) return std::nullopt;
    if (!state_->matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    return currentMatch(*state_->matcher);
}

std::string Regex::replacingMatches(std::string_view text, std::string_view replacementTemplate) const {
    const icu::UnicodeString input = toIcuText(text);
    const icu::UnicodeString replacement = toIcuText(replacementTemplate);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return std::string(text);
    matcher->setTimeLimit(searchTimeLimit, status);
    const icu::UnicodeString result = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status)) return std::string(text);
    return fromIcuText(result);
}

std::string Regex::escapedPattern(std::string_view literal) {
    std::string out;
    out.reserve(literal.size() * 2);
    for (const char c : literal) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (ascii && !alphanumeric && c != '_') {
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            if (c == '\r') {
                out += "\\r";
                continue;
            }
            if (c == '\t') {
                out += "\\t";
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ' || c == '#') {
                // Control characters and spaces: \x{..} is literal in every mode.
                static const char digits[] = "0123456789ABCDEF";
                out += "\\x{";
                out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
                out += digits[static_cast<unsigned char>(c) & 0xF];
                out += "}";
                continue;
            }
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace platform::unicode
