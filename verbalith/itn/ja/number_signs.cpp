#include "verbalith/itn/ja/number_signs.hpp"

#include <utility>

namespace verbalith::itn::ja::number_signs {

namespace {

constexpr std::string_view minus = "マイナス", plus = "プラス", percent = "パーセント";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string process(std::string_view text) {
    if (text.find(minus) == std::string_view::npos && text.find(plus) == std::string_view::npos &&
        text.find(percent) == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const std::string_view rest = text.substr(position);
        if (rest.starts_with(percent)) {
            out += !out.empty() && isDigit(out.back()) ? std::string_view("%") : percent;
            position += percent.size();
            continue;
        }
        bool signWord = false;
        for (const auto& [word, sign] : {std::pair{minus, std::string_view("-")}, {plus, std::string_view("+")}}) {
            if (!rest.starts_with(word)) continue;
            out += rest.size() > word.size() && isDigit(rest[word.size()]) ? sign : word;
            position += word.size();
            signWord = true;
            break;
        }
        if (!signWord) out += text[position++];
    }
    return out;
}

}  // namespace verbalith::itn::ja::number_signs
