#include "verbalith/itn/ja/number_signs.hpp"

#include <algorithm>
#include <utility>

namespace verbalith::itn::ja::number_signs {

namespace {

constexpr std::string_view percent = "パーセント";
constexpr std::pair<std::string_view, char> signs[] = {{"マイナス", '-'}, {"プラス", '+'}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string process(std::string_view text) {
    // A sign stands beside a digit: a text without one has none to write.
    if (std::none_of(text.begin(), text.end(), isDigit)) return std::string(text);
    std::string out;
    std::size_t copied = 0;  // text[copied, ...) is not written yet
    for (std::size_t at = 0; at < text.size();) {
        if (!isDigit(text[at])) {
            ++at;
            continue;
        }
        for (const auto& [word, sign] : signs) {
            if (at - copied < word.size() || text.substr(at - word.size(), word.size()) != word) continue;
            out.append(text, copied, at - word.size() - copied);
            out += sign;
            copied = at;
            break;
        }
        // The number with its decimals and groups ("3.5", "1,000").
        while (at < text.size() && (isDigit(text[at]) || ((text[at] == '.' || text[at] == ',') && at + 1 < text.size() && isDigit(text[at + 1]))))
            ++at;
        if (text.substr(at).starts_with(percent)) {
            out.append(text, copied, at - copied);
            out += '%';
            at += percent.size();
            copied = at;
        }
    }
    out.append(text, copied);
    return out;
}

}  // namespace verbalith::itn::ja::number_signs
