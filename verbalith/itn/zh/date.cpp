#include "verbalith/itn/zh/date.hpp"

#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::date {

namespace {

using cardinal::CharText;

// Digit characters before each 年, one digit each; place characters end the run.
std::string spellYears(std::string_view text) {
    // Most texts hold no 年: nothing to spell, and no need to split them into characters.
    if (text.find("年") == std::string_view::npos) return std::string(text);
    const CharText t(text);
    std::string out;
    std::size_t done = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t.chars[i] != U'年') continue;
        std::size_t start = i;
        while (start > done && cardinal::zh_digit_value(t.chars[start - 1])) --start;
        out += t.slice(done, start);
        for (std::size_t k = start; k < i; ++k) out.push_back(static_cast<char>('0' + *cardinal::zh_digit_value(t.chars[k])));
        done = i;
    }
    out += t.slice(done, t.size());
    return out;
}

// 纪元 (前) before a year is the era of the calendar, written 公元 (前); elsewhere it is a word
// of its own ("新纪元", a new age) and stays.
std::string unifyingEraWords(std::string_view text) {
    constexpr std::string_view era = "纪元";
    std::size_t at = text.find(era);
    if (at == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find(era, at + era.size())) {
        std::size_t next = at + era.size();
        if (text.substr(next).starts_with("前")) next += std::string_view("前").size();
        if (next >= text.size()) continue;
        std::size_t after = next;
        const char32_t c = platform::unicode::decodeNext(text, after);
        if (!cardinal::is_zh_numeral_char(c) && !(c >= U'0' && c <= U'9')) continue;
        out.append(text, copied, at - copied);
        out += "公元";
        copied = at + era.size();
    }
    out.append(text, copied);
    return out;
}

}  // namespace

std::string process_suffix(std::string_view text, std::string_view marker) {
    // A text without the marker's bytes holds no marker to read before.
    if (text.find(marker) == std::string_view::npos) return std::string(text);
    const CharText t(text);
    const CharText m(marker);
    if (m.size() != 1) return std::string(text);
    std::string out;
    std::size_t done = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t.chars[i] != m.chars[0]) continue;
        std::size_t start = i;
        while (start > done && cardinal::is_zh_numeral_char(t.chars[start - 1])) --start;
        out += t.slice(done, start);
        // 登陆日志, 大陆月饼: the word's numeral names no day or month.
        const std::u32string_view run = std::u32string_view(t.chars).substr(start, i - start);
        const std::optional<std::int64_t> value =
            run.empty() || cardinal::is_lone_financial_numeral(run) ? std::nullopt : cardinal::zh_to_number(run);
        if (value) {
            out += std::to_string(*value);
        } else {
            out += t.slice(start, i);
        }
        out += t.slice(i, i + 1);
        done = i + 1;
    }
    out += t.slice(done, t.size());
    return out;
}

std::string process(std::string_view text) {
    std::string out = spellYears(unifyingEraWords(text));
    out = process_suffix(out, "月");
    return process_suffix(out, "日");
}

}  // namespace verbalith::itn::zh::date
