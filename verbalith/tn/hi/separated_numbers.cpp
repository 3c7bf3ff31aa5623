#include "verbalith/tn/hi/separated_numbers.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"

namespace verbalith::tn::hi {

namespace {

// The runs of ASCII digits between the marks, or none when a run is empty or holds
// anything else.
std::vector<std::string_view> digitRuns(std::string_view text, char mark) {
    std::vector<std::string_view> runs;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(text.find(mark, at), text.size());
        const std::string_view run = text.substr(at, end - at);
        if (run.empty() || !std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
        runs.push_back(run);
        if (end == text.size()) return runs;
        at = end + 1;
    }
}

}  // namespace

bool is_dotted_version(std::string_view word) {
    if (word.size() < 5 || word.size() > 11) return false;
    const std::vector<std::string_view> runs = digitRuns(word, '.');
    return runs.size() == 3 && std::all_of(runs.begin(), runs.end(), [](std::string_view run) { return run.size() <= 3; });
}

bool is_dotted_date(std::string_view word) {
    if (word.size() < 8 || word.size() > 10) return false;
    const std::vector<std::string_view> runs = digitRuns(word, '.');
    if (runs.size() != 3 || runs[0].size() > 2 || runs[1].size() > 2 || runs[2].size() != 4) return false;
    const int day = std::stoi(std::string(runs[0])), month = std::stoi(std::string(runs[1]));
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

namespace {

// "1,000", "1,234,567", "1,00,000", "12,34,567": the first group of one to three digits,
// the last of three, those between of three each or of two each.
bool groupsDigits(const std::vector<std::string_view>& runs) {
    if (runs.size() < 2) return false;
    const std::size_t between = runs.size() > 2 ? runs[1].size() : 3;
    return runs.front().size() <= 3 && runs.back().size() == 3 && (between == 2 || between == 3) &&
           std::all_of(runs.begin() + 1, runs.end() - 1, [between](std::string_view run) { return run.size() == between; });
}

}  // namespace

bool is_grouped_number(std::string_view text) { return groupsDigits(digitRuns(text, ',')); }

std::optional<std::string> say_number_list(std::string_view text) {
    text = trim(text);
    if (text.find(',') == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> runs = digitRuns(text, ',');
    if (runs.size() < 2 || groupsDigits(runs)) return std::nullopt;
    std::string said;
    for (const std::string_view run : runs) {
        // A number led by a zero would come back without it: not a list read here.
        if (run.size() > 1 && run.front() == '0') return std::nullopt;
        if (run.size() > 18) return std::nullopt;
        if (!said.empty()) said += ',';
        said += number_to_words(std::stoll(std::string(run)));
    }
    return said;
}

std::string read_around_dandas(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    // A danda (U+0964, E0 A5 A4) or a double one (U+0965, E0 A5 A5) right after an ASCII
    // digit. The digits are looked for, which few texts hold; the bytes a danda opens with
    // open most Devanagari signs.
    const auto dandaAt = [text](std::size_t at) {
        return at + 2 < text.size() && text[at] == '\xE0' && text[at + 1] == '\xA5' && (text[at + 2] == '\xA4' || text[at + 2] == '\xA5');
    };
    std::string out;
    std::size_t pending = 0;
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at - 1] < '0' || text[at - 1] > '9' || !dandaAt(at)) continue;
        if (!out.empty() && text[pending] == ' ') out += ' ';
        out += read(trim(text.substr(pending, at - pending)));
        out.append(text, at, 3);
        pending = at + 3;
        at += 2;
    }
    if (pending == 0) return read(text);
    if (const std::string_view rest = text.substr(pending); rest.find_first_not_of(" \t\n\r") != std::string_view::npos) {
        if (rest.front() == ' ') out += ' ';
        out += read(trim(rest));
    }
    return out;
}

}  // namespace verbalith::tn::hi
