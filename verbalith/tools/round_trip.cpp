// Round trip of real text: each line is read aloud (written to spoken, by the
// sentence route and by the grammar route) and written back (spoken to written),
// and every line that does not come back as it was is listed, with a guess at
// which direction is at fault. Beside the counts it scans the same text for the
// shapes that most often betray a fault: a spoken form that keeps digits or
// symbols, a bracket or quote of the input lost, words changed in a line that
// held no number, and digits made of a numeral in a line that held none.
//
//     verbalith_round_trip --lang de /usr/share/games/fortunes/de/* /usr/share/locale/de/LC_MESSAGES/*.mo
//
// Files are plain text, gzip (".gz", as Debian ships changelogs) or gettext
// catalogues (".mo", whose translations are read); "-" is standard input. Lines
// are trimmed, terminal colour codes dropped, and each distinct line is taken
// once; past --limit an evenly spaced sample is kept.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/tools/compared_text.hpp"

namespace {

using verbalith::tools::comparedText;
using verbalith::tools::comparedAsSaid;
using verbalith::tools::comesBackAsSaid;

struct Options {
    std::string lang = "en";
    std::size_t limit = 20000;
    unsigned jobs = 6;
    std::size_t show = 40;       // mismatches printed per route and verdict
    std::string listPath;        // every mismatch, one tab-separated row each
    std::vector<std::string> files;
};

std::string takeString(char* s) {
    if (s == nullptr) return {};
    std::string out = s;
    roro_free_string(s);
    return out;
}

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Terminal colour codes (ESC [ ... letter) appear in the Chinese fortunes.
std::string cleanLine(std::string line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            i += 2;
            while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
            continue;
        }
        const char c = line[i];
        out += (c == '\t' || c == '\r' || c == '\f') ? ' ' : c;
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

void splitInto(const std::string& text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\0') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

bool readGzip(const std::string& path, std::string& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    gzclose(f);
    return n == 0;
}

bool readPlain(const std::string& path, std::string& out) {
    if (path == "-") {
        out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A gettext catalogue: magic, revision, count, offset of the originals' table,
// offset of the translations' table; each table entry is a length and an offset.
bool readCatalogue(const std::string& bytes, std::vector<std::string>& lines) {
    auto word = [&](std::size_t at, bool swap, std::uint32_t& v) {
        if (at + 4 > bytes.size()) return false;
        std::memcpy(&v, bytes.data() + at, 4);
        if (swap) v = __builtin_bswap32(v);
        return true;
    };
    std::uint32_t magic = 0;
    if (!word(0, false, magic)) return false;
    const bool swap = magic == 0xde120495u;
    if (!swap && magic != 0x950412deu) return false;
    std::uint32_t count = 0, translations = 0;
    if (!word(8, swap, count) || !word(16, swap, translations)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0, offset = 0;
        if (!word(translations + 8ull * i, swap, length) || !word(translations + 8ull * i + 4, swap, offset))
            return false;
        if (std::uint64_t{offset} + length > bytes.size()) return false;
        const std::string text = bytes.substr(offset, length);
        // The empty original's translation is the catalogue's header.
        if (text.find("Content-Type:") != std::string::npos) continue;
        splitInto(text, lines);
    }
    return true;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::vector<std::string> readLines(const Options& options) {
    std::vector<std::string> lines;
    std::unordered_set<std::string> seen;
    for (const std::string& path : options.files) {
        std::string bytes;
        std::vector<std::string> raw;
        bool ok = endsWith(path, ".gz") ? readGzip(path, bytes) : readPlain(path, bytes);
        if (ok && endsWith(path, ".mo")) ok = readCatalogue(bytes, raw);
        else if (ok) splitInto(bytes, raw);
        if (!ok) {
            std::cerr << "verbalith_round_trip: cannot read " << path << "; skipped\n";
            continue;
        }
        for (std::string& line : raw) {
            line = cleanLine(std::move(line));
            // "%" parts the fortunes; a line of one character says nothing.
            if (line.size() < 2 || !validUtf8(line)) continue;
            if (seen.insert(line).second) lines.push_back(std::move(line));
        }
    }
    if (lines.size() > options.limit) {
        std::vector<std::string> sample;
        sample.reserve(options.limit);
        for (std::size_t i = 0; i < options.limit; ++i) sample.push_back(std::move(lines[i * lines.size() / options.limit]));
        lines = std::move(sample);
    }
    return lines;
}

bool hasDigit(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (verbalith::tools::digitLength(s, i) > 0) return true;
    return false;
}

// The symbols a spoken form should have said in words.
bool hasSymbol(const std::string& s) {
    static const char* const symbols[] = {"$", "%", "@", "\xe2\x82\xac" /* € */,
                                          "\xc2\xa3" /* £ */, "\xc2\xa5" /* ¥ */, "\xe2\x82\xb9" /* ₹ */,
                                          "\xc2\xb0" /* ° */};
    for (const char* symbol : symbols) {
        const std::size_t n = std::strlen(symbol);
        for (std::size_t at = s.find(symbol); at != std::string::npos; at = s.find(symbol, at + n)) {
            // "%s", "%d", "%%" of a message catalogue are no percent sign.
            const bool format = symbol[0] == '%' && at + 1 < s.size() &&
                                (std::isalpha(static_cast<unsigned char>(s[at + 1])) || s[at + 1] == '%');
            if (!format) return true;
            if (s[at + 1] == '%') ++at;
        }
    }
    return false;
}

// Brackets and quotes, counted per kind.
std::map<std::string, int> marks(const std::string& s) {
    static const char* const kinds[] = {"(", ")", "[", "]", "{", "}", "\"", "'", "\xc2\xab", "\xc2\xbb",
                                        "\xe2\x80\x9c", "\xe2\x80\x9d", "\xe2\x80\x98", "\xe2\x80\x99",
                                        "\xe3\x80\x8c", "\xe3\x80\x8d", "\xef\xbc\x88", "\xef\xbc\x89",
                                        "\xe3\x80\x8a", "\xe3\x80\x8b"};
    std::map<std::string, int> counts;
    for (const char* kind : kinds) {
        const std::size_t n = std::strlen(kind);
        for (std::size_t at = s.find(kind); at != std::string::npos; at = s.find(kind, at + n)) ++counts[kind];
    }
    return counts;
}

// What the round trip of one line gave on one route.
struct Trip {
    std::string spoken;
    std::string written;
};

struct LineResult {
    Trip routes[2];
    std::string readBack;   // the input itself written back, for the forms both directions allow
};

const char* const routeNames[2] = {"sentence", "grammar"};

// The units a line is compared in: words where the language spaces them, else
// characters (Chinese, Japanese).
std::vector<std::string> unitsOf(const std::string& s, bool characters) {
    std::vector<std::string> units;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        if (characters) {
            end = i + 1;
            while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        } else {
            end = s.find(' ', i);
            if (end == std::string::npos) end = s.size();
        }
        units.push_back(s.substr(i, end - i));
        i = end;
    }
    return units;
}

// One stretch where the output differs from the input.
struct Hunk {
    std::string from, to;
};

// The stretches where `b` differs from `a`, by a longest common subsequence of units.
std::vector<Hunk> differences(const std::string& a, const std::string& b, bool characters) {
    const std::vector<std::string> x = unitsOf(a, characters), y = unitsOf(b, characters);
    const std::size_t n = x.size(), m = y.size();
    const char* joint = characters ? "" : " ";
    if (n > 400 || m > 400) return {{a, b}};
    std::vector<std::vector<std::uint16_t>> common(n + 1, std::vector<std::uint16_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = x[i] == y[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Hunk> hunks;
    Hunk open;
    auto add = [&](std::string& to, const std::string& unit) { to += (to.empty() ? "" : joint) + unit; };
    auto close = [&] {
        if (!open.from.empty() || !open.to.empty()) hunks.push_back(open);
        open = {};
    };
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && x[i] == y[j]) {
            close();
            ++i, ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            add(open.to, y[j++]);
        } else {
            add(open.from, x[i++]);
        }
    }
    close();
    return hunks;
}

enum class Verdict { Same, AllowedForm, SpokenKeepsDigits, NumberInWords, NumberWrittenOtherwise, WordsChanged };

const char* verdictName(Verdict v) {
    switch (v) {
    case Verdict::Same: return "same";
    case Verdict::AllowedForm: return "allowed-form";
    case Verdict::SpokenKeepsDigits: return "spoken-keeps-digits";
    case Verdict::NumberInWords: return "number-left-in-words";
    case Verdict::NumberWrittenOtherwise: return "number-written-otherwise";
    case Verdict::WordsChanged: return "words-changed";
    }
    return "";
}

// A line that comes back as the input itself reads back ("20 dollars" and "$20"
// both stand), or with a glued unit spaced ("10mm" as "10 mm") and a numeric date
// as dates are written back in the language ("2010-08-09" as "august 9 2010", and as
// "2010年8月9日" in Japanese and Chinese), or in Japanese and Chinese with a number
// grouped ("2,011") and in Japanese a clock time written "8時58分", is a form the two
// directions allow; a spoken form that still holds
// digits or symbols points at the written-to-spoken side; otherwise the stretches
// that differ tell a number that was not written back in digits, one written back
// otherwise, and words changed where no number stood (the worst of them counts).
Verdict judge(const std::string& input, const LineResult& r, const Trip& trip, const std::string& lang,
              std::vector<Hunk>& hunks) {
    const bool characters = lang == "zh" || lang == "ja";
    const std::string back = comparedText(trip.written);
    if (back == comparedText(input)) return Verdict::Same;
    hunks = differences(input, trip.written, characters);
    if (comesBackAsSaid(input, trip.written, lang)) return Verdict::AllowedForm;
    // The input read back as it came back, and changed only where it held a number.
    if ((back == comparedText(r.readBack) || back == comparedAsSaid(r.readBack, lang)) &&
        std::all_of(hunks.begin(), hunks.end(), [](const Hunk& h) { return hasDigit(h.from) || hasSymbol(h.from); }))
        return Verdict::AllowedForm;
    if (hasDigit(trip.spoken) || hasSymbol(trip.spoken)) return Verdict::SpokenKeepsDigits;
    Verdict worst = Verdict::NumberInWords;
    for (const Hunk& h : hunks) {
        if (!hasDigit(h.from) && !hasSymbol(h.from)) return Verdict::WordsChanged;
        if (hasDigit(h.to)) worst = Verdict::NumberWrittenOtherwise;
    }
    return worst;
}

struct Shapes {
    int spokenKeepsDigits = 0;   // on either route
    int markLost = 0;            // a bracket or quote of the input gone after the round trip
    int wordsChangedNoNumber = 0;
    int numeralToDigits = 0;     // digits in the input read back where the input had none
};

int usage() {
    std::cerr << "usage: verbalith_round_trip --lang CODE [--limit N] [--jobs N] [--show N] [--list FILE] FILE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--lang" || arg == "--limit" || arg == "--jobs" || arg == "--show" || arg == "--list") {
            const char* v = value();
            if (v == nullptr) return usage();
            if (arg == "--lang") options.lang = v;
            else if (arg == "--list") options.listPath = v;
            else {
                char* end = nullptr;
                const unsigned long n = std::strtoul(v, &end, 10);
                if (*end != '\0' || (n == 0 && arg != "--show")) return usage();
                if (arg == "--limit") options.limit = n;
                else if (arg == "--jobs") options.jobs = static_cast<unsigned>(n);
                else options.show = n;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usage();
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.empty()) return usage();

    const std::vector<std::string> lines = readLines(options);
    std::vector<LineResult> results(lines.size());
    const char* lang = options.lang.c_str();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < lines.size();) {
            const char* line = lines[i].c_str();
            LineResult& r = results[i];
            r.routes[0].spoken = takeString(roro_tn_normalize_sentence_lang(line, lang));
            r.routes[1].spoken = takeString(roro_tn_fst(line, lang));
            for (Trip& trip : r.routes) trip.written = takeString(roro_normalize_sentence_lang(trip.spoken.c_str(), lang));
            r.readBack = takeString(roro_normalize_sentence_lang(line, lang));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < std::max(1u, options.jobs); ++j) workers.emplace_back(work);
    for (std::thread& t : workers) t.join();

    std::FILE* list = options.listPath.empty() ? nullptr : std::fopen(options.listPath.c_str(), "w");
    if (!options.listPath.empty() && list == nullptr) {
        std::cerr << "verbalith_round_trip: cannot write " << options.listPath << "\n";
        return 1;
    }
    std::map<Verdict, int> counts[2];
    std::map<Verdict, std::size_t> shown[2];
    Shapes shapes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& input = lines[i];
        const LineResult& r = results[i];
        bool keeps = false, lost = false;
        const auto inputMarks = marks(input);
        for (int route = 0; route < 2; ++route) {
            const Trip& trip = r.routes[route];
            std::vector<Hunk> hunks;
            const Verdict v = judge(input, r, trip, options.lang, hunks);
            std::string changes;
            for (const Hunk& h : hunks) changes += (changes.empty() ? "" : " | ") + h.from + " -> " + h.to;
            ++counts[route][v];
            keeps = keeps || hasDigit(trip.spoken) || hasSymbol(trip.spoken);
            lost = lost || marks(trip.written) != inputMarks;
            if (v == Verdict::Same) continue;
            if (list != nullptr)
                std::fprintf(list, "%s\t%s\t%s\t%s\t%s\t%s\n", routeNames[route], verdictName(v), changes.c_str(),
                             input.c_str(), trip.spoken.c_str(), trip.written.c_str());
            if (v != Verdict::AllowedForm && shown[route][v]++ < options.show)
                std::printf("[%s %s] %s\n  in:      %s\n  spoken:  %s\n  written: %s\n", routeNames[route],
                            verdictName(v), changes.c_str(), input.c_str(), trip.spoken.c_str(), trip.written.c_str());
        }
        shapes.spokenKeepsDigits += keeps;
        shapes.markLost += lost;
        if (!hasDigit(input)) {
            shapes.wordsChangedNoNumber += comparedText(r.routes[0].written) != comparedText(input);
            shapes.numeralToDigits += hasDigit(r.readBack);
        }
    }
    if (list != nullptr) std::fclose(list);

    std::printf("\nlanguage %s: %zu lines\n", lang, lines.size());
    for (int route = 0; route < 2; ++route) {
        const int mismatches = static_cast<int>(lines.size()) - counts[route][Verdict::Same];
        std::printf("  %-8s route: %d do not come back:", routeNames[route], mismatches);
        for (const Verdict v : {Verdict::AllowedForm, Verdict::SpokenKeepsDigits, Verdict::NumberInWords,
                                Verdict::NumberWrittenOtherwise, Verdict::WordsChanged})
            std::printf(" %s %d", verdictName(v), counts[route][v]);
        std::printf("\n");
    }
    std::printf("  shapes: spoken form keeps digits or symbols %d; bracket or quote lost %d; "
                "words changed in a line without digits %d; digits from a line without digits %d\n",
                shapes.spokenKeepsDigits, shapes.markLost, shapes.wordsChangedNoNumber, shapes.numeralToDigits);
    return 0;
}
