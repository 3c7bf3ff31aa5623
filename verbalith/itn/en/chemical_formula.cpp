#include "verbalith/itn/en/chemical_formula.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/spelled_code.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::chemical_formula {

namespace {

constexpr std::string_view elements[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca",
    "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr",
    "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm",
    "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

// Whether a capital (and a small letter, or none) is an element's symbol, by the capital's
// and the small letter's place: every number run's first word is tested.
struct SymbolTable {
    bool known[26][27] = {};
    constexpr SymbolTable() {
        for (const std::string_view e : elements) known[e[0] - 'A'][e.size() == 1 ? 0 : e[1] - 'a' + 1] = true;
    }
};
constexpr SymbolTable symbolTable;

bool isElement(std::string_view symbol) {
    return symbolTable.known[symbol[0] - 'A'][symbol.size() == 1 ? 0 : symbol[1] - 'a' + 1];
}

// How many elements' symbols the word is made of ("CaCO" is three), or 0 when it is
// none: each symbol a capital and at most one small letter.
std::size_t symbolCount(std::string_view word) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < word.size();) {
        if (word[i] < 'A' || word[i] > 'Z') return 0;
        const std::size_t length = i + 1 < word.size() && word[i + 1] >= 'a' && word[i + 1] <= 'z' ? 2 : 1;
        if (!isElement(word.substr(i, length))) return 0;
        i += length;
        ++count;
    }
    return count;
}

bool hasSmallLetter(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A count is "two" to "ninety nine", said whole in small letters.
constexpr int mostAtoms = 99;

std::optional<std::string> countOf(std::string_view said) {
    if (said.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos) return std::nullopt;
    const std::optional<std::string> digits = spoken_numbers::write_whole_number(said);
    if (!digits || digits->size() > 2 || digits->front() == '0' || *digits == "1") return std::nullopt;
    return digits;
}

// The longest count said from word `k` on (one or two words), and the words it takes.
std::size_t countLength(const std::vector<std::string_view>& words, std::size_t k) {
    // A count opens on a number's word: most words after a symbol ("I", "In", "As") are none.
    if (k >= words.size() || !spoken_numbers::number_rules().isNumberWord(words[k])) return 0;
    for (std::size_t length = 2; length >= 1; --length) {
        if (k + length > words.size()) continue;
        std::string said(words[k]);
        for (std::size_t j = k + 1; j < k + length; ++j) said += " " + std::string(words[j]);
        if (countOf(said)) return length;
    }
    return 0;
}

// The formula written from words [begin, end): symbols and counts by turns, a count
// after the first symbols. Nothing when they are too few to tell a formula.
std::optional<std::string> formula(const std::vector<std::string_view>& words, std::size_t begin, std::size_t end) {
    std::string out;
    std::size_t groups = 0, counts = 0;
    bool wantSymbols = true;
    for (std::size_t k = begin; k < end;) {
        if (wantSymbols) {
            if (symbolCount(words[k]) == 0) return std::nullopt;
            out += words[k];
            ++groups;
            ++k;
        } else {
            const std::size_t length = countLength(words, k);
            if (length == 0 || k + length > end) return std::nullopt;
            std::string said(words[k]);
            for (std::size_t j = k + 1; j < k + length; ++j) said += " " + std::string(words[j]);
            out += *countOf(said);
            ++counts;
            k += length;
        }
        wantSymbols = !wantSymbols;
    }
    const bool told = groups >= 2 || (symbolCount(words[begin]) >= 2 && hasSmallLetter(words[begin]));
    if (counts == 0 || !told) return std::nullopt;
    // Symbols after the last count are one element's ("H two O"); more are a word of
    // their own ("minix V two FS", "P five HV").
    if (!wantSymbols && symbolCount(words[end - 1]) > 1) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // Every number run of a sentence comes here: the first word's symbols first, before
    // the span is cut into words.
    const std::string_view trimmed = trim(span);
    if (symbolCount(trimmed.substr(0, trimmed.find(' '))) == 0) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(trimmed);
    if (words.size() < 2) return std::nullopt;
    return formula(words, 0, words.size());
}

void join_formulas(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // The words are gathered at the first word of symbols: most sentences hold none.
    std::vector<std::string_view> words;
    const auto spaced = [&](std::size_t k) { return k < pretokens.size() && pretokens[k].prefix == " "; };
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        // The symbols first: most words fail on their first letter, and a count's test
        // reads the number.
        if (symbolCount(pretokens[k].text) == 0 || !spaced(k + 1)) continue;
        if (words.empty()) {
            words.reserve(pretokens.size());
            for (const Pretoken& p : pretokens) words.emplace_back(p.text);
        }
        if (countLength(words, k + 1) == 0) continue;
        if (k > 0 && pretokens[k].prefix.empty() && words[k - 1] != "(" && words[k - 1] != "\"") continue;
        // Symbols and counts by turns, as far as they go.
        std::size_t end = k + 1, best = 0;
        bool wantCount = true;
        while (spaced(end)) {
            if (wantCount) {
                const std::size_t length = countLength(words, end);
                if (length == 0) break;
                end += length;
            } else {
                if (symbolCount(words[end]) == 0) break;
                ++end;
            }
            wantCount = !wantCount;
            if (formula(words, k, end)) best = end;
        }
        if (best == 0 || spelled_code::number_goes_on(pretokens, best)) continue;
        claim_run(runs, k, best);
        k = best - 1;
    }
}

}  // namespace verbalith::itn::en::chemical_formula
