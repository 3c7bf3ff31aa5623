#include "verbalith/itn/shared/spelled_addresses.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/address_window.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace verbalith::itn {

namespace {

struct Symbol {
    std::vector<std::string_view> words;
    char written;
};

std::vector<std::string_view> wordsOf(std::string_view phrase) {
    std::vector<std::string_view> out;
    phrase = trim(phrase);
    for (std::size_t at = 0; at < phrase.size();) {
        std::size_t end = phrase.find(' ', at);
        if (end == std::string_view::npos) end = phrase.size();
        out.push_back(phrase.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Marks that may stand around an address without a space ("(poe@daimi.aau.dk)").
bool isEdgeMark(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '"' || c == '\'' || c == ',' ||
           c == ';';
}

bool isOpeningMark(char c) {
    return c == '(' || c == '<' || c == '[' || c == '"' || c == '\'';
}

bool isClosingMark(char c) {
    return c == ')' || c == '>' || c == ']' || c == '"' || c == '\'';
}

// The full-width marks of Chinese and Japanese text (。、，）「」) and the curly quotes
// that both quote with (“ ” ‘ ’).
bool isWideMark(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
           (c >= 0xFF5B && c <= 0xFF65) || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D;
}

struct SpelledToken {
    std::size_t begin, end;  // the word without its edge marks
    std::size_t outerBegin, outerEnd;
};

}  // namespace

bool may_spell_address(std::string_view text, const tn::ElectronicWords& words, std::string_view at) {
    // The at word comes with its ASCII spaces (" atto "), cut without decoding it: this
    // runs on every text.
    const std::string_view atWord = platform::unicode::trimmingAscii(at, " ");
    return text.find(atWord) != std::string_view::npos || text.find(words.colon) != std::string_view::npos ||
           text.find("w w w") != std::string_view::npos;
}

std::string write_spelled_addresses(std::string_view text, const tn::ElectronicWords& words, std::string_view at) {
    if (!may_spell_address(text, words, at)) return std::string(text);
    std::vector<Symbol> symbols = {{wordsOf(words.dot), '.'},        {wordsOf(words.dash), '-'},  {wordsOf(words.slash), '/'},
                                   {wordsOf(words.colon), ':'},      {wordsOf(words.underscore), '_'},
                                   {wordsOf(words.tilde), '~'},      {wordsOf(at), '@'}};
    for (int d = 0; d < 10; ++d) symbols.push_back({wordsOf(words.digits[static_cast<std::size_t>(d)]), static_cast<char>('0' + d)});
    // The longest spelling first: "xie gang" is "/" before "gang" is "-".
    std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.words.size() > b.words.size(); });

    std::vector<SpelledToken> tokens;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        SpelledToken t{i, end, i, end};
        // A bracket or quote may also open right after a word of the sentence, with no
        // space ("手册(h t t p ..."): the address begins after it.
        for (std::size_t m = end; m > i + 1; --m) {
            if (isOpeningMark(text[m - 2])) {
                t.begin = m - 1;
                break;
            }
        }
        while (t.begin < t.end && isEdgeMark(text[t.begin])) ++t.begin;
        // A quote of the sentence glued to the first spelled character ("“j o e atto ...").
        while (t.begin < t.end && static_cast<unsigned char>(text[t.begin]) >= 0x80) {
            std::size_t next = t.begin;
            if (!isWideMark(platform::unicode::decodeNext(text, next)) || next > t.end) break;
            t.begin = next;
        }
        // And a closing one before the sentence goes on ("... xie gang)已经更新").
        for (std::size_t m = t.begin + 1; m < t.end; ++m) {
            if (isClosingMark(text[m])) {
                t.end = m;
                break;
            }
        }
        // The sentence's own marks after the last spelled character ("... xie gang.",
        // "... xie gang)。").
        while (t.end > t.begin) {
            if (isEdgeMark(text[t.end - 1]) || text[t.end - 1] == '.') {
                --t.end;
                continue;
            }
            std::size_t previous = t.end;
            if (static_cast<unsigned char>(text[t.end - 1]) < 0x80 || !isWideMark(platform::unicode::decodePrevious(text, previous)) ||
                previous < t.begin)
                break;
            t.end = previous;
        }
        tokens.push_back(t);
        i = end;
    }
    const auto word = [&](std::size_t k) { return text.substr(tokens[k].begin, tokens[k].end - tokens[k].begin); };
    const auto letter = [](std::string_view w) { return w.size() == 1 && w[0] >= 'a' && w[0] <= 'z'; };

    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 0; k < tokens.size();) {
        // The spelled characters from token k on, one space apart, no mark inside.
        std::string written;
        std::vector<std::size_t> after;  // the token after each character's spelling
        std::size_t j = k;
        while (j < tokens.size()) {
            if (j > k && (tokens[j].outerBegin != tokens[j - 1].outerEnd + 1 || tokens[j - 1].end != tokens[j - 1].outerEnd ||
                          tokens[j].begin != tokens[j].outerBegin))
                break;
            if (letter(word(j))) {
                written += word(j)[0];
                after.push_back(++j);
                continue;
            }
            const auto symbol = std::find_if(symbols.begin(), symbols.end(), [&](const Symbol& s) {
                if (s.words.empty() || j + s.words.size() > tokens.size()) return false;
                for (std::size_t n = 0; n < s.words.size(); ++n) {
                    if (word(j + n) != s.words[n]) return false;
                    if (n > 0 && (tokens[j + n].outerBegin != tokens[j + n - 1].outerEnd + 1 ||
                                  tokens[j + n - 1].end != tokens[j + n - 1].outerEnd || tokens[j + n].begin != tokens[j + n].outerBegin))
                        return false;
                }
                return true;
            });
            if (symbol == symbols.end()) break;
            written += symbol->written;
            j += symbol->words.size();
            after.push_back(j);
        }
        // "dot c o m do hazaar": the number is the sentence's.
        if (const std::size_t cut = digits_after_host_ending(written); cut != std::string::npos) {
            written.resize(cut);
            j = after[cut - 1];
        }
        const std::size_t atSign = written.find('@');
        const bool mail = atSign != std::string::npos && atSign > 0 && atSign + 1 < written.size() &&
                          written.find('@', atSign + 1) == std::string::npos &&
                          std::isalnum(static_cast<unsigned char>(written[atSign - 1])) &&
                          std::isalnum(static_cast<unsigned char>(written[atSign + 1]));
        const bool web = written.starts_with("http://") || written.starts_with("https://") ||
                         (written.starts_with("www.") && written.size() > 4);
        if (j > k + 2 && (mail || web)) {
            out.append(text, copied, tokens[k].begin - copied);
            out += written;
            copied = tokens[j - 1].end;
            k = j;
        } else {
            ++k;
        }
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied);
    return out;
}

}  // namespace verbalith::itn
