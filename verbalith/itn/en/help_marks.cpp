#include "verbalith/itn/en/help_marks.hpp"

#include <string_view>

#include "verbalith/core/text.hpp"

namespace verbalith::itn::en::help_marks {

namespace {

// Where a mark's word may open: the sentence's start, after a blank, a bracket or a quote.
bool opensWord(const std::string& sentence, std::size_t at) {
    return at == 0 || std::string_view(" ([\"'").find(sentence[at - 1]) != std::string_view::npos;
}

// An error value: capitals ending in "!" or "?" ("VALUE!", "NAME?", "REF!"), "N/A" or
// the division by zero's; the length of the value, or 0.
std::size_t errorValueLength(std::string_view rest) {
    static constexpr std::string_view division = "DIV/zero!";
    if (rest.starts_with(division)) return division.size();
    if (rest.starts_with("N/A")) {
        const std::size_t n = 3;
        return n == rest.size() || std::string_view(" ,.;:)").find(rest[n]) != std::string_view::npos ? n : 0;
    }
    std::size_t n = 0;
    while (n < rest.size() && isAsciiUpper(rest[n])) ++n;
    constexpr std::size_t fewestCapitals = 2;
    if (n < fewestCapitals || n == rest.size() || (rest[n] != '!' && rest[n] != '?')) return 0;
    return n + 1;
}

}  // namespace

std::string join_help_marks(std::string sentence) {
    if (sentence.find('[') != std::string::npos) {
        static constexpr std::string_view dollar = "dollar[";
        for (std::size_t at = sentence.find(dollar); at != std::string::npos; at = sentence.find(dollar, at + 1)) {
            if (opensWord(sentence, at)) sentence.replace(at, dollar.size() - 1, "$");
        }
    }
    for (const std::string_view mark : {std::string_view("# "), std::string_view("hash ")}) {
        for (std::size_t at = sentence.find(mark); at != std::string::npos; at = sentence.find(mark, at + 1)) {
            if (!opensWord(sentence, at) || errorValueLength(std::string_view(sentence).substr(at + mark.size())) == 0) continue;
            sentence.replace(at, mark.size(), "#");
        }
    }
    // The value of a division by zero, whose zero is said inside the name.
    static constexpr std::string_view divisionSaid = "#DIV/zero!";
    for (std::size_t at = sentence.find(divisionSaid); at != std::string::npos; at = sentence.find(divisionSaid, at + 1)) {
        sentence.replace(at, divisionSaid.size(), "#DIV/0!");
    }
    return sentence;
}

}  // namespace verbalith::itn::en::help_marks
