// The finite-state route from written to spoken text: the tagging grammar turns the
// text into records of named fields, each top-level record is written back in every
// field order the verbalizing grammar may want and spoken by the first order it
// accepts, and the joined sentence gets its spacing next to punctuation back.
//
// A pure function of its arguments; the grammars are only read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst {

struct Val;
using Field = std::pair<std::string, Val>;
using Fields = std::vector<Field>;

// The value of a field: text in quotes, a nested record in braces, or the flag of
// "preserve_order".
struct Val {
    enum class Kind { text, record, flag };
    Kind kind = Kind::text;
    std::string text;
    Fields record;

    static Val Text(std::string value) { return {Kind::text, std::move(value), {}}; }
    static Val Record(Fields fields) { return {Kind::record, {}, std::move(fields)}; }
    static Val Flag() { return {Kind::flag, {}, {}}; }

    bool operator==(const Val&) const = default;
};

// Reads tagged text one level at a time; the position only moves forward.
class TagParser {
public:
    explicit TagParser(std::string_view tagged);
    Fields fields();

    // Nesting deeper than this ends the level, so hostile text cannot exhaust the stack.
    static constexpr int maxDepth = 64;

private:
    Fields fieldsAt(int depth);
    void skipWhiteSpace();
    bool atEnd() const { return position_ >= characters_.size(); }
    char32_t peek() const { return characters_[position_]; }
    std::string readValue();

    std::vector<char32_t> characters_;
    std::size_t position_ = 0;
};

namespace driver {

// All orderings of the items, in lexicographic order of their indices.
template <class T>
std::vector<std::vector<T>> perms(const std::vector<T>& items) {
    if (items.size() < 2) return {items};
    std::vector<std::vector<T>> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::vector<T> rest;
        rest.reserve(items.size() - 1);
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k != i) rest.push_back(items[k]);
        }
        for (std::vector<T>& ordering : perms(rest)) {
            ordering.insert(ordering.begin(), items[i]);
            out.push_back(std::move(ordering));
        }
    }
    return out;
}

// The field steps: each partial text becomes one text per serialization.
std::vector<std::string> serialize_text(const std::vector<std::string>& partials, const std::string& name,
                                        const std::string& value);
std::vector<std::string> serialize_flag(const std::vector<std::string>& partials, const std::string& name);
std::vector<std::string> serialize_record(const std::vector<std::string>& partials, const std::string& name,
                                          const std::vector<std::string>& nested);

// Every serialization of the record, in trial order.
std::vector<std::string> permute(const Fields& fields);

// The text's characters, each a text of its own.
std::vector<std::string> split_characters(std::string_view text);

// Makes the spacing around ASCII punctuation in `normalized` follow `input` again; with
// `typographicQuotes`, around typographic quotes and guillemets too, which the grammars
// cut off a number ("“5”" came out "“ five ”").
std::string post_process_punct(std::string_view input, std::string_view normalized, bool typographicQuotes = false);

// With `fullStopEndsSentence` (languages that end sentences with "."), the full stop
// that ends a text of two words or more is the sentence's: after a digit it is kept
// out of the tagging ("Es war 1999." holds no ordinal) and put back, and wherever the
// grammars read it into a word ("Oak Ave." is "Oak avenue") it is put back too.
//
// `speak`, when given, says a token before the verbalization grammar is asked; nothing
// from it leaves the token to the grammar.
using TokenSpeaker = std::optional<std::string> (*)(const Field& token);
std::string normalize(const Grammar& classify, const Grammar& verbalize, const Grammar* post, std::string_view text,
                      std::string_view separator, bool fullStopEndsSentence = false, TokenSpeaker speak = nullptr,
                      bool typographicQuotes = false);

}  // namespace driver

}  // namespace verbalith::fst
