#include "verbalith/fst/driver.hpp"

#include <algorithm>

#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/core/sentence_full_stop.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/fst/engine.hpp"

namespace verbalith::fst {

namespace {

bool isIdentifierCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One character of the split text, an ASCII digit or letter.
bool isAsciiDigitText(const std::string& c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

bool isAsciiLetterText(const std::string& c) {
    return c.size() == 1 && isAsciiLetter(static_cast<unsigned char>(c[0]));
}

}  // namespace

TagParser::TagParser(std::string_view tagged) {
    forEachCharacter(tagged, [&](std::size_t, std::size_t, char32_t c) { characters_.push_back(c); });
}

Fields TagParser::fields() {
    return fieldsAt(0);
}

void TagParser::skipWhiteSpace() {
    while (!atEnd() && isWhiteSpace(peek())) ++position_;
}

std::string TagParser::readValue() {
    std::string value;
    while (!atEnd()) {
        const char32_t c = peek();
        ++position_;
        if (c == '"' && (atEnd() || peek() == ' ')) return value;
        platform::unicode::appendUtf8(value, c);
    }
    return value;
}

Fields TagParser::fieldsAt(int depth) {
    Fields out;
    if (depth > maxDepth) return out;
    skipWhiteSpace();
    while (!atEnd() && peek() != '}') {
        std::string key;
        while (!atEnd() && isIdentifierCharacter(peek())) key.push_back(static_cast<char>(characters_[position_++]));
        if (key.empty()) return out;
        skipWhiteSpace();
        if (key == "preserve_order") {
            if (!atEnd() && peek() == ':') ++position_;
            skipWhiteSpace();
            while (!atEnd() && isAsciiLetter(peek())) ++position_;
            out.emplace_back(std::move(key), Val::Flag());
        } else if (!atEnd() && peek() == ':') {
            ++position_;
            skipWhiteSpace();
            if (!atEnd() && peek() == '"') ++position_;
            out.emplace_back(std::move(key), Val::Text(readValue()));
        } else {
            const bool braced = !atEnd() && peek() == '{';
            if (braced) ++position_;
            Fields nested = fieldsAt(depth + 1);
            skipWhiteSpace();
            if (!atEnd() && peek() == '}') ++position_;
            out.emplace_back(std::move(key), Val::Record(std::move(nested)));
        }
        skipWhiteSpace();
    }
    return out;
}

namespace driver {

std::vector<std::string> serialize_text(const std::vector<std::string>& partials, const std::string& name,
                                        const std::string& value) {
    std::vector<std::string> out;
    out.reserve(partials.size());
    for (const std::string& p : partials) out.push_back(p + name + ": \"" + value + "\" ");
    return out;
}

std::vector<std::string> serialize_flag(const std::vector<std::string>& partials, const std::string& name) {
    std::vector<std::string> out;
    out.reserve(partials.size());
    for (const std::string& p : partials) out.push_back(p + name + ": true ");
    return out;
}

std::vector<std::string> serialize_record(const std::vector<std::string>& partials, const std::string& name,
                                          const std::vector<std::string>& nested) {
    std::vector<std::string> out;
    out.reserve(partials.size() * nested.size());
    for (const std::string& p : partials) {
        for (const std::string& s : nested) out.push_back(p + " " + name + " { " + s + " } ");
    }
    return out;
}

std::vector<std::string> permute(const Fields& fields) {
    const bool preserveOrder =
        std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.first == "preserve_order"; });
    const std::vector<Fields> orderings = preserveOrder ? std::vector<Fields>{fields} : perms(fields);
    std::vector<std::string> result;
    for (const Fields& ordering : orderings) {
        std::vector<std::string> partials = {""};
        for (const auto& [name, value] : ordering) {
            switch (value.kind) {
            case Val::Kind::text:
                partials = serialize_text(partials, name, value.text);
                break;
            case Val::Kind::flag:
                partials = serialize_flag(partials, name);
                break;
            case Val::Kind::record:
                partials = serialize_record(partials, name, permute(value.record));
                break;
            }
        }
        result.insert(result.end(), std::make_move_iterator(partials.begin()), std::make_move_iterator(partials.end()));
    }
    return result;
}

std::vector<std::string> split_characters(std::string_view text) {
    std::vector<std::string> out;
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t) {
        out.emplace_back(text.substr(begin, end - begin));
    });
    return out;
}

// The first character beside `at` in direction `step` that is no space, or "".
const std::string& textBeside(const std::vector<std::string>& characters, std::size_t at, int step) {
    static const std::string none;
    for (std::size_t k = at; step < 0 ? k > 0 : k + 1 < characters.size();) {
        k = step < 0 ? k - 1 : k + 1;
        if (characters[k] != " ") return characters[k];
    }
    return none;
}

std::string post_process_punct(std::string_view input, std::string_view normalized, bool typographicQuotes) {
    std::string inputText(input);
    if (inputText.find("``") != std::string::npos && normalized.find("``") == std::string_view::npos) {
        inputText = platform::unicode::replacingBytes(inputText, "``", "\"");
    }
    const std::vector<std::string> in = split_characters(inputText);
    std::vector<std::string> out = split_characters(normalized);
    const std::string space = " ";

    // Only the marks the input holds are matched, each in turn.
    bool held[0x80] = {};
    for (const char c : inputText) {
        if (static_cast<unsigned char>(c) < 0x80) held[static_cast<unsigned char>(c)] = true;
    }
    std::vector<std::string> marks;
    for (char mark = 0x21; mark <= 0x7E; ++mark) {
        if ((mark >= '0' && mark <= '9') || (mark >= 'a' && mark <= 'z') || (mark >= 'A' && mark <= 'Z')) continue;
        if (held[static_cast<unsigned char>(mark)]) marks.emplace_back(1, mark);
    }
    for (const char* quote : {"\u201C", "\u201D", "\u2018", "\u2019", "\u00AB", "\u00BB", "\u201E"}) {
        if (typographicQuotes && inputText.find(quote) != std::string::npos) marks.emplace_back(quote);
    }
    for (const std::string& p : marks) {
        const auto inCount = std::count(in.begin(), in.end(), p);
        const bool equal = inCount == std::count(out.begin(), out.end(), p);
        std::size_t i = 0, o = 0;
        while (std::find(in.begin() + static_cast<std::ptrdiff_t>(i), in.end(), p) != in.end()) {
            const auto outAt = std::find(out.begin() + static_cast<std::ptrdiff_t>(o), out.end(), p);
            if (outAt == out.end()) break;
            o = static_cast<std::size_t>(outAt - out.begin());
            i = static_cast<std::size_t>(std::find(in.begin() + static_cast<std::ptrdiff_t>(i), in.end(), p) - in.begin());
            // Where the counts differ, a mark matches by the text beside it past the spaces;
            // a space on one side matched a sign said as a word ("-1": "minus one") to
            // a hyphen the grammars spaced ("day - start"), which then lost a space.
            // Past the spaces both sides must match: one letter alike was often a number's
            // last word beside a minus said for another ("a -20", "cincuenta - quinientos").
            const auto besideMatches = [&](std::size_t at) {
                const bool hasBefore = at > 0 && i > 0, hasAfter = at + 1 < out.size() && i + 1 < in.size();
                const bool before = hasBefore && out[at - 1] == in[i - 1], after = hasAfter && out[at + 1] == in[i + 1];
                // A hyphen matched by a space alone while the input's other side holds a
                // character the output has not: the sign said as a word, another mark.
                const bool conflict = p == "-" && ((before && !after && out[at - 1] == " " && hasAfter && in[i + 1] != " ") ||
                                      (after && !before && out[at + 1] == " " && hasBefore && in[i - 1] != " "));
                return ((before || after) && !conflict) ||
                       (textBeside(out, at, -1) == textBeside(in, i, -1) && textBeside(out, at, 1) == textBeside(in, i, 1));
            };
            bool valid = equal ? (o > 0 && i > 0 && out[o - 1] == in[i - 1]) || (o + 1 < out.size() && i + 1 < in.size() && out[o + 1] == in[i + 1])
                               : besideMatches(o);
            // A mark of the spoken words ("two - three" of "2-3") stands before it: the
            // next few marks are tried.
            for (std::size_t next = o + 1, tried = 0; !equal && !valid && next < out.size() && tried < 4; ++next) {
                if (out[next] != p) continue;
                ++tried;
                if (besideMatches(next)) {
                    o = next;
                    valid = true;
                }
            }
            const bool hasBefore = o > 0 && i > 0;
            const bool hasAfter = o + 1 < out.size() && i + 1 < in.size();
            // A minus read as a word, its number's words joined by a hyphen ("-33" is
            // "moins trente-trois"): that hyphen is no mark of the input.
            const bool spokenSign = hasBefore && hasAfter && !valid && isAsciiDigitText(in[i + 1]) &&
                                    isAsciiLetterText(out[o - 1]) && isAsciiLetterText(out[o + 1]);
            if ((!equal && !valid) || spokenSign) {
                ++i;
                continue;
            }
            if (hasBefore) {
                if (out[o - 1] == space && in[i - 1] != space) {
                    out[o - 1].clear();
                } else if (out[o - 1] != space && in[i - 1] == space) {
                    out[o - 1] += space;
                }
            }
            if (hasAfter) {
                if (out[o + 1] == space && in[i + 1] != space) {
                    out[o + 1].clear();
                } else if (out[o + 1] != space && in[i + 1] == space) {
                    out[o] += space;
                }
            }
            ++o;
            ++i;
        }
    }
    std::string joined;
    for (const std::string& piece : out) joined += piece;
    return platform::unicode::collapsingSpaces(joined);
}

std::string normalize(const Grammar& classify, const Grammar& verbalize, const Grammar* post, std::string_view text,
                      std::string_view separator, bool fullStopEndsSentence, TokenSpeaker speak, bool typographicQuotes) {
    const std::optional<std::size_t> fullStop = fullStopEndsSentence ? sentence_full_stop(text) : std::nullopt;
    std::string input(text);
    if (fullStop && *fullStop > 0 && text[*fullStop - 1] >= '0' && text[*fullStop - 1] <= '9') input.erase(*fullStop, 1);
    const std::optional<std::string> tagged = engine::apply(classify, input);
    if (!tagged) return std::string(text);

    std::string joined;
    bool first = true;
    for (Field& token : TagParser(*tagged).fields()) {
        std::string piece;
        if (std::optional<std::string> said = speak ? speak(token) : std::nullopt) {
            piece = std::move(*said);
        } else {
            for (const std::string& candidate : permute(Fields{std::move(token)})) {
                if (std::optional<std::string> spoken = engine::apply(verbalize, candidate)) {
                    piece = std::move(*spoken);
                    break;
                }
            }
        }
        if (!first) joined += separator;
        joined += piece;
        first = false;
    }
    std::string sentence(trim(platform::unicode::collapsingSpaces(joined)));
    if (post) {
        if (std::optional<std::string> rewritten = engine::apply(*post, sentence)) sentence = std::move(*rewritten);
    }
    for (const std::string_view mark : {" .", " ,", " !", " ?", " ;", " :"}) {
        sentence = platform::unicode::replacingBytes(sentence, mark, mark.substr(1));
    }
    std::string out = post_process_punct(input, sentence, typographicQuotes);
    if (fullStop) {
        // Back before the closing marks it stood before.
        const std::size_t end = end_before_closing_marks(out);
        if (end > 0 && out[end - 1] != '.') out.insert(end, ".");
    }
    return out;
}

}  // namespace driver

}  // namespace verbalith::fst
