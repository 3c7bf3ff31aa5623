#include "verbalith/itn/hi/cardinal.hpp"

#include <algorithm>
#include <cctype>
#include <array>
#include <iterator>
#include <unordered_map>

#include "platform/unicode/words.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith::itn::hi::cardinal {

namespace {

using WordTable = std::unordered_map<std::string_view, std::int64_t>;

const WordTable& numberWords() {
    static const WordTable table = {
        {"शुन्य", 0}, {"शून्य", 0}, {"एक", 1}, {"दो", 2}, {"तीन", 3}, {"चार", 4}, {"पांच", 5}, {"पाँच", 5},
        {"पांचो", 5}, {"छे", 6}, {"छः", 6}, {"छह", 6}, {"सात", 7}, {"आठ", 8}, {"नौ", 9},
        {"दस", 10}, {"ग्यारह", 11}, {"बारह", 12}, {"तेरह", 13}, {"चौदह", 14}, {"पंडरह", 15}, {"पंदरह", 15},
        {"पंद्रह", 15}, {"पन्द्रह", 15}, {"सोलह", 16}, {"सत्रह", 17}, {"अठाहर", 18}, {"अठारह", 18},
        {"अठाहरवीं", 18}, {"उन्नीस", 19},
        {"बीस", 20}, {"इक्कीस", 21}, {"बाईस", 22}, {"तेईस", 23}, {"चौबीस", 24}, {"पच्चीस", 25},
        {"छब्बीस", 26}, {"सत्ताईस", 27}, {"अट्ठाईस", 28}, {"उनतीस", 29},
        {"तीस", 30}, {"इकतीस", 31}, {"इकत्तीस", 31}, {"बत्तीस", 32}, {"तैंतीस", 33}, {"चौंतीस", 34},
        {"पैंतिस", 35}, {"पैंतीस", 35}, {"छतीस", 36}, {"छत्तीस", 36}, {"सैंतीस", 37}, {"अड़तीस", 38},
        {"उनतालीस", 39},
        {"चालीस", 40}, {"इकतालीस", 41}, {"बयालीस", 42}, {"तैंतालीस", 43}, {"चौवालीस", 44},
        {"पैंतालिस", 45}, {"पैंतालीस", 45}, {"छियालीस", 46}, {"सैंतालीस", 47}, {"अड़तालीस", 48},
        {"उनचास", 49},
        {"पचास", 50}, {"इक्यावन", 51}, {"बावन", 52}, {"तिरपन", 53}, {"तिरेपन", 53}, {"चौवन", 54},
        {"चौंवन", 54}, {"पचपन", 55}, {"छप्पन", 56}, {"सत्तावन", 57}, {"अट्ठावन", 58}, {"उनसठ", 59},
        {"साठ", 60}, {"इकसठ", 61}, {"बासठ", 62}, {"तिरसठ", 63}, {"चौंसठ", 64}, {"पैंसठ", 65},
        {"छियासठ", 66}, {"सरसठ", 67}, {"सड़सठ", 67}, {"अड़सठ", 68}, {"उनहत्तर", 69},
        {"सत्तर", 70}, {"इकहत्तर", 71}, {"बहत्तर", 72}, {"तिहत्तर", 73}, {"चौहत्तर", 74}, {"पचहत्तर", 75},
        {"पिछत्तर", 75}, {"छिहत्तर", 76}, {"सतत्तर", 77}, {"अठत्तर", 78}, {"अठहत्तर", 78}, {"उनासी", 79},
        {"उन्नासी", 79},
        {"अस्सी", 80}, {"इक्यासी", 81}, {"बयासी", 82}, {"तिरासी", 83}, {"चौरासी", 84}, {"पचासी", 85},
        {"पच्चासी", 85}, {"छियासी", 86}, {"सत्तासी", 87}, {"अठासी", 88}, {"नवासी", 89},
        {"नब्बे", 90}, {"इक्यानवे", 91}, {"इक्यानबे", 91}, {"बानवे", 92}, {"तिरानवे", 93}, {"चौरानवे", 94},
        {"पंचानवे", 95}, {"पिचानवे", 95}, {"छियानवे", 96}, {"सत्तानवे", 97}, {"अट्ठानवे", 98},
        {"निन्यानवे", 99}, {"निन्यानवें", 99},
    };
    return table;
}

const WordTable& scaleWords() {
    static const WordTable table = {{"सौ", 100},           {"हजार", 1'000},        {"हज़ार", 1'000},
                                    {"लाख", 100'000},      {"करोड़", 10'000'000}, {"अरब", 1'000'000'000}};
    return table;
}

// Largest first; the split takes the first of these that occurs in the list.
constexpr std::int64_t splitOrder[] = {1'000'000'000, 10'000'000, 100'000, 1'000, 100};

constexpr std::string_view modifiers[] = {"सवा", "साढ़े", "पौन", "पौने", "पौना", "डेढ़", "ढाई"};

std::optional<std::int64_t> lookup(const WordTable& table, std::string_view word) {
    const auto found = table.find(word);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

}  // namespace

std::optional<std::int64_t> word_to_value(std::string_view word) {
    return lookup(numberWords(), word);
}

std::vector<std::string_view> number_word_spellings() {
    std::vector<std::string_view> out;
    for (const auto& [word, value] : numberWords()) out.push_back(word);
    return out;
}

std::optional<std::int64_t> scale_value(std::string_view word) {
    return lookup(scaleWords(), word);
}

// The third byte of every modifier, the one its first letter has of its own.
constexpr std::array<bool, 256> modifierLetters = [] {
    std::array<bool, 256> letters{};
    for (const std::string_view m : modifiers) letters[static_cast<unsigned char>(m[2])] = true;
    return letters;
}();
static_assert(std::all_of(std::begin(modifiers), std::end(modifiers), [](std::string_view m) { return m.starts_with("\xE0\xA4"); }));

bool is_modifier(std::string_view word) {
    // Asked of every word a number reader looks at: the first letter turns most away.
    if (word.size() < 3 || word[1] != '\xA4' || !modifierLetters[static_cast<unsigned char>(word[2])]) return false;
    return std::find(std::begin(modifiers), std::end(modifiers), word) != std::end(modifiers);
}

bool is_hi_number_word(std::string_view word) {
    return word_to_value(word) || scale_value(word);
}

bool is_numeric_word(std::string_view word) {
    return is_hi_number_word(word) || is_modifier(word);
}

namespace {

// The scale words of one number fall as it goes on, and a scale comes back only after a
// larger one: "सौ सौ" and "हजार सौ हजार" are no number, and neither are two number words
// side by side ("बीस पाँच"). Read left to right, a list fails at its first such word, so a
// long run of them costs no more than its first words.
bool hasNumberShape(std::span<const std::string_view> words) {
    std::int64_t open[8];  // scales since the last larger one, largest first
    std::size_t depth = 0;
    bool afterNumberWord = false;
    for (const std::string_view word : words) {
        if (const std::optional<std::int64_t> scale = scale_value(word)) {
            while (depth > 0 && open[depth - 1] < *scale) --depth;
            if (depth > 0 && open[depth - 1] == *scale) return false;
            open[depth++] = *scale;
            afterNumberWord = false;
        } else {
            if (afterNumberWord || !word_to_value(word)) return false;
            afterNumberWord = true;
        }
    }
    return true;
}

std::optional<std::int64_t> readCompound(std::span<const std::string_view> words);

}  // namespace

std::optional<std::int64_t> parse_compound_number(std::span<const std::string_view> words) {
    if (words.empty() || !hasNumberShape(words)) return std::nullopt;
    return readCompound(words);
}

namespace {

std::optional<std::int64_t> readCompound(std::span<const std::string_view> words) {
    if (words.size() == 1) {
        if (const std::optional<std::int64_t> value = word_to_value(words[0])) return value;
        return scale_value(words[0]);
    }
    for (const std::int64_t scale : splitOrder) {
        const auto split = std::find_if(words.begin(), words.end(), [scale](std::string_view word) {
            return scale_value(word) == scale;
        });
        if (split == words.end()) continue;
        const std::span<const std::string_view> left(words.begin(), split);
        const std::span<const std::string_view> right(split + 1, words.end());
        std::int64_t multiplier = 1;
        if (!left.empty()) {
            const std::optional<std::int64_t> value = readCompound(left);
            if (!value) return std::nullopt;
            multiplier = *value;
        }
        std::int64_t rest = 0;
        if (!right.empty()) {
            const std::optional<std::int64_t> value = readCompound(right);
            if (!value) return std::nullopt;
            rest = *value;
        }
        std::int64_t product = 0;
        if (__builtin_mul_overflow(multiplier, scale, &product)) return std::nullopt;
        return checkedAdd(product, rest);
    }
    return std::nullopt;
}

}  // namespace

std::int64_t find_lowest_scale(std::span<const std::string_view> words) {
    std::optional<std::int64_t> lowest;
    for (const std::string_view word : words) {
        const std::optional<std::int64_t> scale = scale_value(word);
        if (scale && (!lowest || *scale < *lowest)) lowest = scale;
    }
    return lowest.value_or(1);
}

std::optional<std::int64_t> words_to_number(std::span<const std::string_view> words) {
    if (words.empty()) return std::nullopt;
    const std::string_view first = words[0];
    if (!is_modifier(first)) return parse_compound_number(words);
    const std::span<const std::string_view> rest = words.subspan(1);
    if (rest.empty()) return std::nullopt;
    const std::optional<std::int64_t> n = parse_compound_number(rest);
    if (!n) return std::nullopt;
    const std::int64_t lowest = find_lowest_scale(rest);
    if (first == "सवा") return checkedAdd(*n, lowest / 4);
    if (first == "साढ़े" || first == "डेढ़") return checkedAdd(*n, lowest / 2);
    if (first == "ढाई") {
        const std::optional<std::int64_t> more = checkedAdd(lowest, lowest / 2);
        return more ? checkedAdd(*n, *more) : std::nullopt;
    }
    return *n - lowest / 4;  // पौन, पौने, पौना
}

std::string to_devanagari_digit(int d) {
    // U+0966 + d in UTF-8: E0 A5 (A6 + d).
    return std::string{'\xE0', '\xA5', static_cast<char>(0xA6 + d)};
}

std::string to_devanagari_str(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            out += to_devanagari_digit(c - '0');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string to_devanagari(std::int64_t n) {
    return to_devanagari_str(std::to_string(n));
}

std::pair<std::string_view, std::string_view> strip_trailing_punct(std::string_view word) {
    if (!word.empty() && std::string_view("!,.:;?").find(word.back()) != std::string_view::npos) {
        return {word.substr(0, word.size() - 1), word.substr(word.size() - 1)};
    }
    return {word, {}};
}

bool phrase_at(std::span<const std::string_view> words, std::size_t i, std::string_view phrase) {
    // Every pass asks this at every word, and nearly every time the first word differs: a phrase
    // that opens with a word's character (not white space) must then open with the word itself.
    if (i > words.size()) return false;
    std::size_t opening = 0;
    if (i < words.size() && !phrase.empty() && !platform::unicode::isWhiteSpace(platform::unicode::decodeNext(phrase, opening)) &&
        !phrase.starts_with(words[i])) {
        return false;
    }
    bool same = true;
    platform::unicode::forEachWord(phrase, [&](std::string_view wanted) {
        same = same && i < words.size() && words[i++] == wanted;
    });
    return same;
}

std::optional<std::int64_t> digit_word_value(std::string_view word) {
    const std::optional<std::int64_t> value = word_to_value(word);
    if (!value || *value > 9) return std::nullopt;
    return value;
}

std::string join_words(std::span<const std::string> pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        if (!out.empty()) out.push_back(' ');
        out += piece;
    }
    return out;
}

namespace {

// Whether `words`, the words of `text`, make it up parted by single spaces.
bool singleSpaced(std::string_view text, std::span<const std::string_view> words) {
    if (words.front().data() != text.data()) return false;
    std::size_t size = words.size() - 1;
    for (std::size_t k = 0; k < words.size(); ++k) {
        size += words[k].size();
        if (k + 1 < words.size() && words[k].data()[words[k].size()] != ' ') return false;
    }
    return size == text.size();
}

}  // namespace

std::string rewrite_words(std::string_view text, const WordTaker& take) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    std::vector<std::string> pieces;
    pieces.reserve(words.size());
    bool read = false;
    std::size_t i = 0;
    while (i < words.size()) {
        std::optional<WordsTaken> taken = take(words, i, pieces);
        if (!taken) {
            pieces.emplace_back(words[i++]);
            continue;
        }
        read = true;
        pieces.push_back(std::move(taken->text));
        i = taken->next;
    }
    // Most passes read nothing in a sentence whose words single spaces part, as the passes
    // before leave them: the text is its own joined pieces.
    if (!read && singleSpaced(text, words)) return std::string(text);
    return join_words(pieces);
}

std::size_t RunEnds::from(std::span<const std::string_view> words, std::size_t start) {
    if (words.data() == words_ && start >= start_ && start <= end_) return end_;
    std::size_t end = start;
    while (end < words.size() && belongs_(words[end])) ++end;
    words_ = words.data();
    start_ = start;
    end_ = end;
    return end;
}

namespace {

// Words that a number after them labels ("पृष्ठ दो", "संस्करण दो": page two, version two).
bool numbersWhatFollows(std::string_view word) {
    static constexpr std::string_view words[] = {"पृष्ठ", "पेज",   "संस्करण", "अध्याय", "भाग",  "खंड",   "चरण",
                                                 "स्तर",  "कुल",   "विकल्प",  "पंक्ति", "स्तंभ", "टैब",   "चैनल",
                                                 "ट्रैक", "सत्र",  "कक्षा",   "चित्र",  "तालिका", "नियम", "क्रमांक"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// "मुझे पानी दो" ends with the verb give, not the number two: a lone "दो" that ends a text
// of more words or a sentence, after a word that is neither a number nor one a number labels.
// Alone, "दो" is the number, as a digit said by itself.
bool isGiveVerb(const std::vector<std::string_view>& cores, const std::vector<std::string_view>& marks, std::size_t i,
                std::size_t end) {
    if (end != i + 1 || cores[i] != "दो" || cores.size() == 1) return false;
    const bool endsSentence =
        i + 1 == cores.size() || marks[i] == "." || marks[i] == "!" || marks[i] == "?" || marks[i].ends_with("\xE0\xA5\xA4");
    return endsSentence && (i == 0 || (!is_numeric_word(cores[i - 1]) && !numbersWhatFollows(cores[i - 1])));
}

// "अरब" alone is Arab ("अरब सागर", "सउदी अरब"); a billion is said with its count ("दो अरब",
// or a run of numbers before it). So are the other large scales in prose: "हजार विभाजक"
// (the thousands separator), "हजार बार" (a thousand times, any number of them), "लाख
// कोशिशों" are no count; said alone the word is the number.
// `value` is the run's: one word worth a thousand or more is a scale word.
bool isArab(const std::vector<std::string_view>& cores, std::size_t i, std::size_t end, std::int64_t value) {
    if (end != i + 1 || value < 1'000 || (cores.size() == 1 && cores[i] != "अरब")) return false;
    return i == 0 || !is_numeric_word(cores[i - 1]);
}

// "एक" before a word is mostly the article ("एक अच्छा कूट-शब्द", "एक ही"), as Spanish "un"
// is; it stays a word unless it stands beside another number ("एक दो", "पाँच एक") or ends
// the text or a clause, where it is the number.
bool isArticle(const std::vector<std::string_view>& cores, const std::vector<std::string_view>& marks,
               const std::vector<char>& numeric, std::size_t i, std::size_t end) {
    if (end != i + 1 || end == cores.size() || cores[i] != "एक" || !marks[i].empty()) return false;
    return (i == 0 || !numeric[i - 1]) && !numeric[end];
}

bool isWrittenNumber(std::string_view word);

bool isZero(std::string_view word) {
    return word == "शून्य" || word == "शुन्य";
}

// "शून्य से भाग" (division by zero), "ट्रैलिंग शून्य" (trailing zeros): in prose zero is the
// word, as English keeps "zero". With another number beside it or one word away it is a
// digit ("पाँच शून्य शून्य", "शून्य से नौ", "शून्य और एक सौ"), and so it is before a unit's
// symbol ("शून्य px"), heading a numbered line ("शून्य.") and said alone.
bool isZeroWord(const std::vector<std::string_view>& cores, const std::vector<std::string_view>& marks,
                const std::vector<char>& numeric, std::size_t i, std::size_t end, std::int64_t value) {
    if (value != 0 || end != i + 1 || cores.size() == 1 || !isZero(cores[i])) return false;
    if (end < cores.size() && !cores[end].empty() && std::isalpha(static_cast<unsigned char>(cores[end][0])) != 0) return false;
    if (i == 0 && marks[i] == ".") return false;
    const auto number = [&](std::size_t k) { return (numeric[k] && !isZero(cores[k])) || isWrittenNumber(cores[k]); };
    for (std::size_t k = i < 2 ? 0 : i - 2; k < std::min(cores.size(), i + 3); ++k) {
        if (k != i && number(k)) return false;
    }
    return true;
}

// "एक दो दिन" (a day or two), "चार पाँच लोग", "दो चार बातें" (a few): two small numbers
// said side by side for about as many, and the idiom "नौ दो ग्यारह" (to run off), stay
// words. The number of words they take, or 0.
std::size_t roughCount(const std::vector<std::string_view>& cores, const std::vector<std::string_view>& marks,
                       std::size_t i) {
    if (i + 2 < cores.size() && cores[i] == "नौ" && cores[i + 1] == "दो" && cores[i + 2] == "ग्यारह") return 3;
    // Only before what they count: "एक दो" alone are two numbers.
    if (i + 2 >= cores.size() || !marks[i].empty() || !marks[i + 1].empty()) return 0;
    if (i > 0 && (is_numeric_word(cores[i - 1]) || cores[i - 1] == "नंबर" || cores[i - 1] == "नम्बर")) return 0;
    if (is_numeric_word(cores[i + 2])) return 0;
    const std::optional<std::int64_t> first = words_to_number(std::span(cores).subspan(i, 1));
    const std::optional<std::int64_t> second = words_to_number(std::span(cores).subspan(i + 1, 1));
    if (!first || !second || *first < 1 || *second > 10) return 0;
    return *second == *first + 1 || (*first == 2 && *second == 4) ? 2 : 0;
}

// A number the passes wrote in Devanagari digits (U+0966 to U+096F, E0 A5 A6 to E0 A5 AF),
// with one point between them and the marks that close a clause or a bracket after it.
bool isWrittenNumber(std::string_view word) {
    word = word.substr(0, word.find_last_not_of(",.;:!?)]") + 1);
    bool digitBefore = false, point = false;
    for (std::size_t at = 0; at < word.size();) {
        if (word[at] == '.') {
            if (!digitBefore || point) return false;
            point = true;
            digitBefore = false;
            ++at;
            continue;
        }
        const auto last = at + 2 < word.size() ? static_cast<unsigned char>(word[at + 2]) : 0;
        if (last < 0xA6 || last > 0xAF || word[at] != '\xE0' || word[at + 1] != '\xA5') return false;
        digitBefore = true;
        at += 3;
    }
    return digitBefore;
}

// A word and the marks that close it: a bracket, then a mark of the clause or the danda
// ("सात)।", "बारह),").
std::pair<std::string_view, std::string_view> splitClosingMarks(std::string_view word) {
    static constexpr std::string_view danda = "\xE0\xA5\xA4";
    std::size_t core = word.size();
    if (core > danda.size() && word.substr(core - danda.size()) == danda) {
        core -= danda.size();
    } else if (core > 1 && std::string_view("!,.:;?").find(word[core - 1]) != std::string_view::npos) {
        --core;
    }
    if (core > 1 && (word[core - 1] == ')' || word[core - 1] == ']')) --core;
    return {word.substr(0, core), word.substr(core)};
}

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    // A number in brackets ("(बारह)", "[पच्चीस]."), as written-to-spoken says "(१२)": the
    // brackets are kept around its digits. A word's opening bracket is what lies before its core.
    std::vector<std::string_view> cores, marks;
    cores.reserve(words.size());
    marks.reserve(words.size());
    for (const std::string_view word : words) {
        const std::size_t open = word.size() > 1 && (word[0] == '(' || word[0] == '[') ? 1 : 0;
        const auto [core, mark] = splitClosingMarks(word.substr(open));
        cores.push_back(core);
        marks.push_back(mark);
    }
    const auto opening = [&](std::size_t k) { return words[k].substr(0, static_cast<std::size_t>(cores[k].data() - words[k].data())); };
    // Each word is looked up once: the runs below overlap.
    std::vector<char> numeric(cores.size());
    for (std::size_t k = 0; k < cores.size(); ++k) numeric[k] = is_numeric_word(cores[k]);
    constexpr std::size_t longestRun = 15;
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < words.size()) {
        // A run ends at a word with a mark, so "दो, सौ" keeps its comma.
        std::size_t limit = std::min(i + longestRun, words.size());
        for (std::size_t k = i; k < limit; ++k) {
            if (!marks[k].empty()) limit = k + 1;
            if (k + 1 < limit && cores[k + 1].data() != words[k + 1].data()) limit = k + 1;
        }
        if (const std::size_t rough = roughCount(cores, marks, i)) {
            for (std::size_t k = i; k < i + rough; ++k) pieces.emplace_back(words[k]);
            i += rough;
            continue;
        }
        bool accepted = false;
        for (std::size_t end = limit; end > i; --end) {
            const std::span<const std::string_view> run(cores.begin() + i, cores.begin() + end);
            if (std::none_of(numeric.begin() + static_cast<std::ptrdiff_t>(i), numeric.begin() + static_cast<std::ptrdiff_t>(end),
                             [](char n) { return n != 0; }))
                continue;
            const std::optional<std::int64_t> value = words_to_number(run);
            if (!value || (is_modifier(cores[i]) && run.size() < 2) || isGiveVerb(cores, marks, i, end) ||
                isArab(cores, i, end, *value) || isArticle(cores, marks, numeric, i, end) || isZeroWord(cores, marks, numeric, i, end, *value))
                continue;
            pieces.push_back(std::string(opening(i)) + to_devanagari(*value) + std::string(marks[end - 1]));
            i = end;
            accepted = true;
            break;
        }
        if (!accepted) pieces.emplace_back(words[i++]);
        // "ऋण" (minus) before a number is its sign, as written-to-spoken says "-१.५".
        // Asked of every word: the letter ऋ (E0 A4 8B) is tested first, before the whole word.
        static constexpr std::string_view minus = "ऋण";
        if (pieces.size() > 1 && pieces[pieces.size() - 2].size() == minus.size() && pieces[pieces.size() - 2][2] == minus[2] &&
            pieces[pieces.size() - 2] == minus && isWrittenNumber(pieces.back())) {
            pieces[pieces.size() - 2] = "-" + pieces.back();
            pieces.pop_back();
        }
    }
    return join_words(pieces);
}

const FixedWords& idioms() {
    static const FixedWords table = {
        {"एक और एक ग्यारह"}, {"तीन तेरह"}, {"चार चाँद"}, {"चार चांद"}, {"दो टूक"}, {"सात समुंदर"}, {"सात समंदर"},
        {"उन्नीस बीस का"}, {"आठ आठ आँसू"}, {"एक अनार सौ बीमार"}, {"एक पंथ दो काज"}, {"न तीन में"}, {"न तेरह में"},
        {"दो नावों पर"}, {"चार दिन की चाँदनी"}, {"सौ सुनार की एक लोहार की"}, {"नौ दिन चले अढ़ाई कोस"},
        {"एक म्यान में दो तलवारें"}, {"दो दो हाथ"}, {"छत्तीस का आँकड़ा"}, {"निन्यानवे के फेर"}, {"एक दम"},
        {"एक न एक दिन"},
    };
    return table;
}

bool continues_word(char32_t c) {
    return c != ' ' && c != '\t' && c != '\n' && c != 0x00A0;
}

}  // namespace verbalith::itn::hi::cardinal
