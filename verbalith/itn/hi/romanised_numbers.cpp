#include "verbalith/itn/hi/romanised_numbers.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/latin_numbers.hpp"
#include "verbalith/itn/shared/spelled_addresses.hpp"
#include "verbalith/tn/hi/electronic.hpp"
#include "verbalith/tn/hi/number_words.hpp"

namespace verbalith::itn::hi {

namespace {

bool isDevanagari(char32_t c) {
    return c >= 0x0900 && c <= 0x097F;
}

// Every value below 100 has a word of its own; "sau" is the one place inside a group.
const std::vector<LatinNumberWord>& wordsBelowHundred() {
    static const std::vector<LatinNumberWord> words = [] {
        std::vector<LatinNumberWord> out;
        for (std::size_t value = 0; value < 100; ++value) out.push_back({tn::hi::WORDS_0_TO_99()[value], static_cast<std::int64_t>(value)});
        return out;
    }();
    return words;
}

constexpr LatinNumberWord places[] = {{"sau", 100}};
constexpr LatinNumberWord scales[] = {
    {"hazaar", 1'000}, {"lakh", 100'000}, {"crore", 10'000'000}, {"arab", 1'000'000'000}, {"kharab", 100'000'000'000}};

// What the written-to-spoken side says after a number for a currency sign before it and for
// a unit after it ("ek sau rupaye" is "₹100", "do litre" "2 L", "tees digri selsiyas" "30°C"):
// a unit's letters stand a space after the digits, as the Devanagari measures write them
// ("५ km") and as the catalogues mostly do ("44100 Hz"); a degree sign is glued.
constexpr LatinSignWord signs[] = {
    {"dollar", "$", ""},        {"rupaye", "\xe2\x82\xb9", ""}, {"rupaya", "\xe2\x82\xb9", ""}, {"euro", "\xe2\x82\xac", ""},
    {"yen", "\xc2\xa5", ""},    {"millimetre", "", " mm"},      {"centimetre", "", " cm"},      {"metre", "", " m"},
    {"kilometre", "", " km"},    {"inch", "", " in"},            {"feet", "", " ft"},            {"mile", "", " mi"},
    {"milligram", "", " mg"},    {"gram", "", " g"},             {"kilogram", "", " kg"},        {"millilitre", "", " ml"},
    {"litre", "", " L"},         {"kilobyte", "", " KB"},        {"megabyte", "", " MB"},        {"gigabyte", "", " GB"},
    {"terabyte", "", " TB"},     {"hertz", "", " Hz"},           {"kilohertz", "", " kHz"},      {"megahertz", "", " MHz"},
    {"gigahertz", "", " GHz"},   {"digri selsiyas", "", "\xc2\xb0" "C"}, {"digri farenheit", "", "\xc2\xb0" "F"},
    {"kilometre prati ghanta", "", " km/h"}, {"mile prati ghanta", "", " mph"}, {"metre prati second", "", " m/s"},
    // A month after its day, as the Hindi dates are written ("ikattees disambar" is "31 दिसंबर"):
    // its romanised name is no written form.
    {"janvari", "", " जनवरी"}, {"farvari", "", " फ़रवरी"}, {"march", "", " मार्च"}, {"aprail", "", " अप्रैल"},
    {"mai", "", " मई"}, {"june", "", " जून"}, {"julai", "", " जुलाई"}, {"agast", "", " अगस्त"},
    {"sitambar", "", " सितंबर"}, {"aktubar", "", " अक्टूबर"}, {"navambar", "", " नवंबर"}, {"disambar", "", " दिसंबर"}};

std::optional<std::int64_t> romanisedValue(std::span<const std::string_view> words);

// The words a pass rebuilds its text from, a space between them.
void addWord(std::string& out, std::string_view word) {
    if (!out.empty()) out += ' ';
    out += word;
}

// An ordinal as written-to-spoken says one written with a Devanagari ending ("3री" is
// "teesri", "8वीं" "aathveen", "9वां" "nauvaan", "100वां" "ek sauvaan"), in digits with its
// ending again; the word may close a clause (".", ","). `before` are the words in front of
// it, of which the longest run that ends the number is taken; the count taken is returned.
std::optional<std::pair<std::string, std::size_t>> writtenOrdinal(std::span<const std::pair<std::size_t, std::string_view>> before,
                                                                  std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> own[] = {
        {"pehla", "1ला"},   {"pehli", "1ली"},   {"pehle", "1ले"},   {"doosra", "2रा"},   {"doosri", "2री"},
        {"doosre", "2रे"},  {"teesra", "3रा"},  {"teesri", "3री"},  {"teesre", "3रे"},   {"chautha", "4था"},
        {"chauthi", "4थी"}, {"chauthe", "4थे"}, {"chhatha", "6ठा"}, {"chhathi", "6ठी"}, {"chhathe", "6ठे"}};
    static constexpr std::pair<std::string_view, std::string_view> endings[] = {{"vaan", "वां"}, {"veen", "वीं"}, {"ven", "वें"}};
    for (const auto& [spoken, written] : own) {
        if (word == spoken) return std::pair{std::string(written), std::size_t{0}};
    }
    for (const auto& [spoken, written] : endings) {
        if (!word.ends_with(spoken)) continue;
        std::vector<std::string_view> run;
        run.reserve(before.size() + 1);
        for (const auto& [from, w] : before) run.push_back(w);
        run.push_back(word.substr(0, word.size() - spoken.size()));
        for (std::size_t taken = run.size() - 1;; --taken) {
            const std::span<const std::string_view> number = std::span<const std::string_view>(run).subspan(run.size() - 1 - taken);
            if (const std::optional<std::int64_t> value = romanisedValue(number); value && *value > 0)
                return std::pair{std::to_string(*value) + std::string(written), taken};
            if (taken == 0) break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> writeOrdinals(std::string_view text) {
    // Most texts hold no ordinal's ending and none of the own words: nothing to walk.
    static constexpr std::string_view marks[] = {"ven", "vaan", "veen", "pehl", "doosr", "teesr", "chauth", "chhath"};
    if (std::none_of(std::begin(marks), std::end(marks), [&](std::string_view m) { return text.find(m) != std::string_view::npos; }))
        return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    // The words of small letters just before the current one, each with its start.
    std::vector<std::pair<std::size_t, std::string_view>> run;
    constexpr std::size_t longest = 11;
    for (std::size_t at = 0; at < text.size();) {
        const auto letter = [&](std::size_t k) { return text[k] >= 'a' && text[k] <= 'z'; };
        if (!letter(at) || (at > 0 && static_cast<unsigned char>(text[at - 1]) > ' ')) {
            if (text[at] != ' ') run.clear();
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && letter(end)) ++end;
        const bool closed = end == text.size() || text[end] == ' ' || text[end] == '.' || text[end] == ',';
        const std::string_view word = text.substr(at, end - at);
        if (const auto written = closed ? writtenOrdinal(run, word) : std::nullopt) {
            const std::size_t from = written->second == 0 ? at : run[run.size() - written->second].first;
            out.append(text, copied, from - copied);
            out += written->first;
            copied = end;
            run.clear();
        } else {
            if (end < text.size() && text[end] != ' ') {
                run.clear();
            } else {
                run.emplace_back(at, word);
                if (run.size() > longest) run.erase(run.begin());
            }
        }
        at = end;
    }
    if (copied == 0) return std::nullopt;
    out.append(text, copied, std::string_view::npos);
    return out;
}

// A number said in romanised words exactly as written-to-spoken says it ("do sau chauvan"
// is 254, "shunya" 0); any other run of words is none.
std::optional<std::int64_t> romanisedValue(std::span<const std::string_view> words) {
    if (words.empty() || words.size() > 12) return std::nullopt;
    constexpr std::int64_t cap = 1'000'000'000'000'000;  // far beyond any number said in twelve words
    const auto& below100 = tn::hi::WORDS_0_TO_99();
    std::int64_t total = 0, group = 0;
    for (const std::string_view word : words) {
        if (word == "sau") {
            group = (group == 0 ? 1 : group) * 100;
        } else if (const auto scale = std::find_if(std::begin(scales), std::end(scales), [&](const LatinNumberWord& s) { return s.word == word; });
                   scale != std::end(scales)) {
            if (group > 90'000'000) return std::nullopt;  // the product stays within 64 bits
            total += (group == 0 ? 1 : group) * scale->value;
            group = 0;
        } else if (const auto unit = std::find(below100.begin(), below100.end(), word); unit != below100.end()) {
            group += unit - below100.begin();
        } else {
            return std::nullopt;
        }
        if (total > cap || group > cap) return std::nullopt;
    }
    const std::int64_t value = total + group;
    if (tn::hi::number_to_words(value) != joinWords(words)) return std::nullopt;
    return value;
}

// `what` stands after a space somewhere in `text`. Asked of every text: Latin letters are
// rare in Devanagari text and a space is not, so the search is for `what` alone.
bool afterSpace(std::string_view text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
        if (at > 0 && text[at - 1] == ' ') return true;
    }
    return false;
}

// The value of one romanised word for 0 to `most` ("unees" is 19); nothing for any other.
std::optional<std::int64_t> wordUpTo(std::string_view word, std::int64_t most) {
    const auto& words = tn::hi::WORDS_0_TO_99();
    const auto found = std::find(words.begin(), words.begin() + most + 1, word);
    if (found == words.begin() + most + 1) return std::nullopt;
    return found - words.begin();
}

// A clock time as written-to-spoken says one ("terah baj kar unees minat" is 13:19,
// "shunya baje" 00:00), written back on the 24-hour clock with two digits each, as the
// catalogues write their times. Nothing for a text without one.
std::optional<std::string> writeTimes(std::string_view text) {
    if (!afterSpace(text, "baj")) return std::nullopt;
    const auto letter = [&text](std::size_t k) { return k < text.size() && text[k] >= 'a' && text[k] <= 'z'; };
    const auto wordEnd = [&](std::size_t k) {
        while (letter(k)) ++k;
        return k;
    };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!letter(at) || (at > 0 && letter(at - 1))) {
            ++at;
            continue;
        }
        const std::size_t end = wordEnd(at);
        const std::optional<std::int64_t> hour = wordUpTo(text.substr(at, end - at), 23);
        std::optional<std::int64_t> minute;
        std::size_t behind = end;
        const std::string_view rest = text.substr(end);
        if (!hour) {
        } else if (rest.starts_with(" baje") && !letter(end + 5)) {
            minute = 0;
            behind = end + 5;
        } else if (rest.starts_with(" baj kar ")) {
            const std::size_t from = end + 9;
            const std::size_t to = wordEnd(from);
            if (text.substr(to).starts_with(" minat") && !letter(to + 6)) {
                minute = wordUpTo(text.substr(from, to - from), 59);
                behind = to + 6;
            }
        }
        if (!minute) {
            at = end;
            continue;
        }
        const auto twoDigits = [](std::int64_t n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); };
        out.append(text, copied, at - copied);
        out += twoDigits(*hour) + ":" + twoDigits(*minute);
        copied = behind;
        at = behind;
    }
    if (copied == 0) return std::nullopt;
    out.append(text, copied, std::string_view::npos);
    return out;
}

// The longest run of `words` that ends before `end`, starts at `copied` or later and is one
// number, its first word after a bracket: the number, the run's first word and the bracket.
struct NumberBefore {
    std::int64_t value;
    std::size_t first;
    std::string_view opened;
};
std::optional<NumberBefore> numberBefore(const std::vector<std::string_view>& words, std::size_t end, std::size_t copied) {
    constexpr std::size_t longest = 12;
    for (std::size_t n = std::min(longest, end - copied); n > 0; --n) {
        std::vector<std::string_view> run(words.begin() + static_cast<std::ptrdiff_t>(end - n), words.begin() + static_cast<std::ptrdiff_t>(end));
        const std::size_t mark = run.front().starts_with('(') || run.front().starts_with('[') ? 1 : 0;
        run.front().remove_prefix(mark);
        if (const std::optional<std::int64_t> value = romanisedValue(run)) return NumberBefore{*value, end - n, words[end - n].substr(0, mark)};
    }
    return std::nullopt;
}

// A range said with "se" between two numbers ("shunya se unsath", "(do se solah)"), as
// written-to-spoken says "0-59" and "(2-16)": written back with its hyphen, the brackets
// and marks around it kept. Nothing for a text without one.
std::optional<std::string> writeRanges(std::string_view text) {
    if (!afterSpace(text, "se ")) return std::nullopt;
    const std::vector<std::string_view> words = splitAtSpaces(text);
    std::string out;
    const auto add = [&out](std::string_view word) { addWord(out, word); };
    constexpr std::size_t longest = 12;
    std::size_t copied = 0;
    for (std::size_t at = 1; at + 1 < words.size(); ++at) {
        if (words[at] != "se") continue;
        const std::optional<NumberBefore> before = numberBefore(words, at, copied);
        std::optional<std::int64_t> from = before ? std::optional(before->value) : std::nullopt, to;
        const std::size_t first = before ? before->first : at;
        std::size_t last = at;
        const std::string_view opened = before ? before->opened : std::string_view();
        std::string_view closed;
        for (std::size_t n = std::min(longest, words.size() - at - 1); n > 0 && from && !to; --n) {
            std::vector<std::string_view> run(words.begin() + static_cast<std::ptrdiff_t>(at + 1), words.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
            std::string_view& end = run.back();
            const std::size_t core = end.find_last_not_of(")].,;:");
            if (core == std::string_view::npos) continue;
            end = end.substr(0, core + 1);
            if ((to = romanisedValue(run))) {
                last = at + n;
                closed = words[last].substr(core + 1);
            }
        }
        if (!from || !to) continue;
        for (std::size_t k = copied; k < first; ++k) add(words[k]);
        add(std::string(opened) + std::to_string(*from) + "-" + std::to_string(*to) + std::string(closed));
        copied = last + 1;
        at = last;
    }
    if (copied == 0) return std::nullopt;
    for (std::size_t k = copied; k < words.size(); ++k) add(words[k]);
    return out;
}

// An amount with its sub-units as written-to-spoken says one ("paanch dollar aur pachaas
// cents" is "$5.50", "baarah rupaye aur pachahattar paise" "₹12.75"): written back as one
// amount, not as two numbers with "aur" between them. Nothing for a text without one.
std::optional<std::string> writeAmounts(std::string_view text) {
    if (!afterSpace(text, "aur ")) return std::nullopt;
    struct Currency {
        std::string_view major, minor, minorOne, sign;
    };
    static constexpr Currency currencies[] = {{"rupaye", "paise", "paisa", "\xe2\x82\xb9"}, {"rupaya", "paise", "paisa", "\xe2\x82\xb9"},
                                              {"dollar", "cents", "cent", "$"},       {"euro", "cents", "cent", "\xe2\x82\xac"},
                                              {"pound", "pence", "penny", "\xc2\xa3"},    {"yen", "sen", "sen", "\xc2\xa5"}};
    const std::vector<std::string_view> words = splitAtSpaces(text);
    std::string out;
    const auto add = [&out](std::string_view word) { addWord(out, word); };
    std::size_t copied = 0;
    for (std::size_t at = 2; at + 2 < words.size(); ++at) {
        if (words[at] != "aur") continue;
        const auto currency = std::find_if(std::begin(currencies), std::end(currencies), [&](const Currency& c) { return c.major == words[at - 1]; });
        if (currency == std::end(currencies)) continue;
        const std::optional<NumberBefore> before = numberBefore(words, at - 1, copied);
        std::optional<std::int64_t> major = before ? std::optional(before->value) : std::nullopt, minor;
        const std::size_t first = before ? before->first : at;
        std::size_t last = at;
        const std::string_view opened = before ? before->opened : std::string_view();
        std::string_view closed;
        // The sub-units are one word below a hundred, then their name.
        if (major && at + 2 < words.size()) {
            const std::string_view name = words[at + 2];
            const std::size_t core = name.find_last_not_of(")].,;:!?");
            const std::string_view bare = core == std::string_view::npos ? std::string_view() : name.substr(0, core + 1);
            minor = wordUpTo(words[at + 1], 99);
            if (minor && *minor > 0 && (bare == currency->minor || (*minor == 1 && bare == currency->minorOne))) {
                last = at + 2;
                closed = name.substr(core + 1);
            } else {
                minor.reset();
            }
        }
        if (!major || !minor) continue;
        for (std::size_t k = copied; k < first; ++k) add(words[k]);
        const std::string cents = std::string(*minor < 10 ? "0" : "") + std::to_string(*minor);
        add(std::string(opened) + std::string(currency->sign) + std::to_string(*major) + "." + cents + std::string(closed));
        copied = last + 1;
        at = last;
    }
    if (copied == 0) return std::nullopt;
    for (std::size_t k = copied; k < words.size(); ++k) add(words[k]);
    return out;
}

// A telephone number as written-to-spoken says one, digit by digit in groups ("plus nau ek,
// nau aath saat chhah paanch, chaar teen do ek shunya"): written back in its groups of
// digits ("+91 98765 43210"), not as a number for each word. Seven digits or more, in two
// groups or more, one of three digits or more, as that side reads them. Nothing for a
// text without one.
std::optional<std::string> writeDigitGroups(std::string_view text) {
    const auto digitOf = [](std::string_view word) -> std::optional<char> {
        for (std::size_t d = 0; d < 10; ++d) {
            if (tn::hi::WORDS_0_TO_99()[d] == word) return static_cast<char>('0' + d);
        }
        return std::nullopt;
    };
    // Most texts hold no digit word before a comma: they are not cut into words.
    bool grouped = false;
    for (std::size_t comma = text.find(", "); comma != std::string_view::npos && !grouped; comma = text.find(", ", comma + 2)) {
        const std::size_t space = text.rfind(' ', comma);
        const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
        grouped = start < comma && digitOf(text.substr(start, comma - start)).has_value();
    }
    if (!grouped) return std::nullopt;
    const std::vector<std::string_view> words = splitAtSpaces(text);
    std::string out;
    const auto add = [&out](std::string_view word) { addWord(out, word); };
    std::size_t copied = 0;
    bool changed = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const bool plus = words[at] == "plus";
        std::size_t j = plus ? at + 1 : at;
        std::vector<std::string> groups(1);
        std::vector<std::size_t> groupStarts{j};
        std::string_view tail;
        while (j < words.size()) {
            const std::string_view word = words[j];
            if (const std::optional<char> d = digitOf(word)) {
                groups.back() += *d;
                ++j;
                continue;
            }
            // The sentence's mark after the last digit, a danda too ("chaar।").
            const std::string_view bare = word.ends_with("\xE0\xA5\xA4") || word.ends_with("\xE0\xA5\xA5") ? word.substr(0, word.size() - 3) : word;
            const std::size_t core = bare.find_last_not_of(",.;:!?)");
            const std::optional<char> d = core == std::string_view::npos ? std::nullopt : digitOf(word.substr(0, core + 1));
            if (!d) break;
            groups.back() += *d;
            ++j;
            tail = word.substr(core + 1);
            // A comma between groups is the reading's pause; any other mark ends the number.
            if (tail != "," || j >= words.size() || !digitOf(words[j]).has_value()) break;
            tail = {};
            groups.emplace_back();
            groupStarts.push_back(j);
        }
        if (groups.back().empty()) {
            groups.pop_back();
            groupStarts.pop_back();
        }
        if (groups.empty()) continue;
        // The number may begin at any digit word of the run and ends where the run ends: the
        // first beginning that reads as one is taken, found in one pass over the groups
        // behind each (a list of digits said one by one, thousands long, is asked once).
        // Seven digits or more, two groups or more, one of three digits or more, and no two
        // of one digit: a list of digits said one by one ("ek, do, teen, ...") is no
        // telephone number.
        const std::size_t m = groups.size();
        std::vector<std::size_t> digitsBehind(m + 1, 0), longestBehind(m + 1, 0), singlesBehind(m + 1, 0);
        for (std::size_t g = m; g-- > 0;) {
            digitsBehind[g] = digitsBehind[g + 1] + groups[g].size();
            longestBehind[g] = std::max(longestBehind[g + 1], groups[g].size());
            singlesBehind[g] = singlesBehind[g + 1] + (groups[g].size() == 1 ? 1 : 0);
        }
        std::optional<std::pair<std::size_t, std::size_t>> begin;  // group, digits of it left out
        for (std::size_t g = 0; g + 1 < m && !begin; ++g) {
            for (std::size_t skipped = 0; skipped < groups[g].size() && !begin; ++skipped) {
                const std::size_t first = groups[g].size() - skipped;
                const bool reads = first + digitsBehind[g + 1] >= 7 && std::max(first, longestBehind[g + 1]) >= 3 &&
                                   (first == 1 ? 1 : 0) + singlesBehind[g + 1] <= 1;
                if (reads) begin = std::pair{g, skipped};
            }
        }
        if (!begin) {
            at = j - 1;
            continue;
        }
        const auto [firstGroup, skipped] = *begin;
        const bool signedNumber = plus && firstGroup == 0 && skipped == 0;
        const std::size_t from = signedNumber ? at : groupStarts[firstGroup] + skipped;
        for (std::size_t k = copied; k < from; ++k) add(words[k]);
        std::string number = signedNumber ? "+" : "";
        number += std::string_view(groups[firstGroup]).substr(skipped);
        for (std::size_t g = firstGroup + 1; g < m; ++g) number += " " + groups[g];
        add(number + std::string(tail));
        copied = j;
        at = j - 1;
        changed = true;
    }
    if (!changed) return std::nullopt;
    for (std::size_t k = copied; k < words.size(); ++k) add(words[k]);
    return out;
}

// Beside an English word a number word is the number, but for those spelled as English
// words are ("do", "teen", "bees", "tees") or as German's article ("das").
bool noEnglishWord(std::string_view word) {
    static constexpr std::string_view english[] = {"do", "teen", "bees", "tees", "das"};
    return std::find(std::begin(english), std::end(english), word) == std::end(english);
}

bool hasDevanagari(std::string_view text) {
    return text.find("\xE0\xA4") != std::string_view::npos || text.find("\xE0\xA5") != std::string_view::npos;
}

// The other direction says the digits of every text in words: a line of Latin letters that
// holds nothing but the number's words and marks ("shunya dashmlav shunya" for "0.0") is the
// number; beside other Latin words it is English or code, and kept.
bool keptBesideLatinWords(std::string_view bare) {
    return bare.find_first_not_of(" .,;:!?()[]") != std::string_view::npos;
}

}  // namespace

std::string write_romanised_numbers(std::string_view text) {
    static const LatinNumberWords romanised{wordsBelowHundred(), places, scales, "rhin", "dashmlav", "", "", "pratishat",
                                            &tn::hi::number_to_words, &isDevanagari, signs, nullptr, nullptr, &keptBesideLatinWords,
                                            nullptr, true, &noEnglishWord};
    // Addresses first: the digits spelled in them are no numbers of their own.
    std::optional<std::string> addressed;
    if (may_spell_address(text, tn::hi::electronic::words(), " at "))
        addressed = write_spelled_addresses(text, tn::hi::electronic::words(), " at ");
    std::string_view current = addressed ? std::string_view(*addressed) : text;
    const std::optional<std::string> grouped = writeDigitGroups(current);
    if (grouped) current = *grouped;
    const std::optional<std::string> times = writeTimes(current);
    if (times) current = *times;
    const std::optional<std::string> ranges = writeRanges(current);
    if (ranges) current = *ranges;
    const std::optional<std::string> amounts = writeAmounts(current);
    if (amounts) current = *amounts;
    // A line of Latin letters alone is English or code to the number reader, but an ordinal
    // said with its ending ("solahvaan", "doosri") is no English word: a date's day said
    // alone ("16वां") comes back as well. Written after the reader there, so that the
    // Devanagari ending it writes does not make the line's other words Hindi ones.
    if (hasDevanagari(current)) {
        const std::optional<std::string> ordinals = writeOrdinals(current);
        return write_latin_numbers(ordinals ? std::string_view(*ordinals) : current, romanised);
    }
    std::string written = write_latin_numbers(current, romanised);
    if (std::optional<std::string> ordinals = writeOrdinals(written)) return std::move(*ordinals);
    return written;
}

}  // namespace verbalith::itn::hi
