#include "verbalith/itn/en/machine_name.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/spelled_code.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::machine_name {

namespace {

// Stem, number and the letters after it, in lower case; an empty number stands for any
// number of an interface (eth0, eth1 ...). A stem that is also a word ("pop three
// balloons", "the fat thirty two") is joined only when it is said in capitals.
struct Name {
    std::string_view stem, number, ending;
    bool capitals = false;
};
constexpr Name names[] = {
    {"eth", "", ""}, {"wlan", "", ""}, {"ppp", "", ""},
    {"x", "86", ""},      {"x", "32", ""},      {"amd", "64", ""},    {"arm", "64", ""},     {"aarch", "64", ""},
    {"i", "386", ""},     {"i", "486", ""},     {"i", "586", ""},     {"i", "686", ""},      {"ppc", "64", ""},
    {"ppc", "64", "el"},  {"ppc", "64", "le"},  {"s", "390", ""},     {"s", "390", "x"},     {"mips", "64", ""},
    {"mips", "64", "el"}, {"riscv", "64", ""},  {"loong", "64", ""},
    // Disks, arrays, bridges and tunnels by their number (sda2, md0, br0, tun0, dom0),
    // and names always written with their number: file systems, protocols, formats,
    // packages, licences (ext4, IPv6, MP3, libc6, exim4, GPLv2).
    {"sda", "", ""}, {"sdb", "", ""}, {"sdc", "", ""}, {"sdd", "", ""}, {"sde", "", ""}, {"sdf", "", ""},
    {"md", "", ""}, {"raid", "0", ""}, {"raid", "1", ""}, {"raid", "5", ""}, {"raid", "6", ""}, {"raid", "10", ""},
    {"br", "", ""}, {"tun", "", ""}, {"dom", "0", ""}, {"docker", "0", ""},
    {"ext", "2", ""}, {"ext", "3", ""}, {"ext", "4", ""}, {"ipv", "4", ""}, {"ipv", "6", ""},
    {"mp", "3", ""}, {"mp", "4", ""}, {"libc", "6", ""}, {"exim", "4", ""}, {"gdm", "3", ""},
    {"gplv", "2", ""}, {"gplv", "3", ""}, {"lgplv", "2", ""}, {"lgplv", "3", ""}, {"agplv", "3", ""},
    // Types, encodings, checksums and language standards by their width or year, whose
    // number of one or two digits is said whole ("u thirty two", "C ninety nine").
    {"u", "8", ""}, {"u", "16", ""}, {"u", "32", ""}, {"u", "64", ""}, {"s", "8", ""}, {"s", "16", ""}, {"s", "32", ""}, {"s", "64", ""},
    {"int", "8", ""}, {"int", "16", ""}, {"int", "32", ""}, {"int", "64", ""},
    {"uint", "8", ""}, {"uint", "16", ""}, {"uint", "32", ""}, {"uint", "64", ""},
    {"utf", "8", ""}, {"utf", "16", ""}, {"utf", "32", ""}, {"crc", "16", ""}, {"crc", "32", ""}, {"crc", "64", ""},
    {"sha", "1", ""}, {"base", "32", ""}, {"base", "64", ""}, {"win", "32", ""}, {"win", "64", ""},
    {"c", "89", ""}, {"c", "99", ""}, {"c", "11", ""}, {"c", "17", ""}, {"c", "23", ""},
    // Numeronyms: "i eighteen n", "l ten n", "k eight s".
    {"i", "18", "n"}, {"l", "10", "n"}, {"k", "8", "s"},
    // Formats, plug-in kinds, file systems, protocols and standards written in capitals
    // with their version: e-book and project files (AZW3, FB2, AUP3), audio and video
    // (MP2, AC3, M4A, RF64, ID3 tags, a camera's m2ts, in any case), plug-ins (VST3, LV2),
    // compound documents (OLE2), FAT32, WPA2, SMB3, IMAP4, POP3, and the hashes in
    // capitals (SHA256; "sha two five six sum" is the tool's name, which its own reader
    // joins).
    {"azw", "3", "", true}, {"azw", "4", "", true}, {"aup", "3", "", true}, {"fb", "2", "", true}, {"mp", "2", "", true},
    {"ac", "3", "", true}, {"m", "4", "a", true}, {"m", "4", "b", true}, {"m", "4", "v", true}, {"rf", "64", "", true},
    {"id", "3", "", true}, {"m", "2", "ts"}, {"vst", "2", "", true}, {"vst", "3", "", true}, {"lv", "2", "", true}, {"ole", "2", "", true},
    {"fat", "12", "", true}, {"fat", "16", "", true}, {"fat", "32", "", true}, {"wpa", "2", "", true}, {"wpa", "3", "", true},
    {"smb", "2", "", true}, {"smb", "3", "", true}, {"imap", "4", "", true}, {"pop", "3", "", true},
    {"sha", "224", "", true}, {"sha", "256", "", true}, {"sha", "384", "", true}, {"sha", "512", "", true},
    // Video standards, playlists, a flash file system, a character set, a SIM's second
    // codes and a network's name servers (MPEG2, M3U, F2FS, GEOSTD8, PIN2, DNS1), and the
    // compressor bzip2.
    {"mpeg", "1", "", true}, {"mpeg", "2", "", true}, {"mpeg", "4", "", true}, {"m", "3", "u", true}, {"f", "2", "fs", true},
    {"geostd", "8", "", true}, {"pin", "2", "", true}, {"puk", "2", "", true}, {"dns", "1", "", true}, {"dns", "2", "", true},
    {"bzip", "2", ""},
    // The key and certificate formats and the sign-in protocol by their version
    // (PKCS11, PKCS12, OAuth2).
    {"pkcs", "7", "", true}, {"pkcs", "8", "", true}, {"pkcs", "11", "", true}, {"pkcs", "12", "", true},
    {"oauth", "1", ""}, {"oauth", "2", ""},
    // The epoch of star coordinates, whose round year is said whole ("J two thousand";
    // "B1950" is said digit by digit, which spelled_code joins).
    {"j", "2000", "", true},
    // The checksum tools and their lists ("md five sum", "MD five SUMS").
    {"md", "5", "sum"}, {"md", "5", "sums"}, {"sha", "1", "sum"}, {"sha", "1", "sums"},
    // Converters named by what they read, "2" for "to", and what they write ("idf two
    // vrml"), and tools named so: a "two" between such words is no count.
    {"idf", "2", "vrml"}, {"dxf", "2", "idf"}, {"bitmap", "2", "component"}, {"tune", "2", "fs"}, {"mke", "2", "fs"},
    {"resize", "2", "fs"}, {"fail", "2", "ban"}, {"pod", "2", "man"}, {"rst", "2", "man"},
    {"man", "2", "html"}, {"ps", "2", "pdf"}, {"pdf", "2", "ps"}, {"pdf", "2", "svg"}, {"musicxml", "2", "ly"},
    {"abc", "2", "ly"}, {"midi", "2", "ly"}, {"rpm", "2", "cpio"}, {"odt", "2", "txt"},
};

constexpr std::size_t longestStem = 8;  // "musicxml"

bool isStem(std::string_view lowered) {
    return std::any_of(std::begin(names), std::end(names), [&](const Name& n) { return n.stem == lowered; });
}

bool isEnding(std::string_view lowered) {
    return std::any_of(std::begin(names), std::end(names), [&](const Name& n) { return !n.ending.empty() && n.ending == lowered; });
}

bool isLetters(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A word that may be a stem, tested before it is lowered.
bool mayBeStem(std::string_view word) {
    word = spelled_code::without_leading_underscores(word);
    if (word.empty() || word.size() > longestStem) return false;
    const char first = word[0] >= 'A' && word[0] <= 'Z' ? static_cast<char>(word[0] - 'A' + 'a') : word[0];
    return std::any_of(std::begin(names), std::end(names), [&](const Name& n) {
        return n.stem.size() == word.size() && n.stem[0] == first && equalsIgnoringAsciiCase(word, n.stem);
    });
}

// A program's name of a thing in camel case, "softBodySpring", "gasLJForce": its number
// is glued, as a name in prose with a capital inside is not ("iPhone 15", "PowerPoint
// 2010", "macOS 14": one small letter first, a capital first, or capitals last).
bool isCamelCaseName(std::string_view word) {
    const auto small = [](char c) { return c >= 'a' && c <= 'z'; };
    if (word.size() < 4 || !small(word[0]) || !small(word[1]) || !small(word.back()) || !isLetters(word)) return false;
    for (std::size_t i = 2; i < word.size(); ++i) {
        if (word[i] >= 'A' && word[i] <= 'Z') return true;
    }
    return false;
}

// A protocol's or a format's capitals with its version's "v" ("MSCHAPv", "SNMPv",
// "SSLv"): the version is glued after it.
bool isVersionedName(std::string_view word) {
    constexpr std::size_t shortest = 3;
    return word.size() >= shortest && word.back() == 'v' &&
           std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string_view first = trimmed.substr(0, trimmed.find(' '));
    if (isCamelCaseName(first) || isVersionedName(first)) {
        const std::optional<std::string> digits = spoken_numbers::write_whole_number(trim(trimmed.substr(first.size())));
        if (!digits) return std::nullopt;
        return std::string(first) + *digits;
    }
    if (!mayBeStem(first)) return std::nullopt;
    std::vector<std::string_view> words = splitWords(trimmed);
    // A path goes on after the name: "x eighty six/speculation" is "x86/speculation".
    std::string_view path;
    if (!words.empty()) {
        if (const std::size_t slash = words.back().find('/'); slash != std::string_view::npos && slash > 0) {
            path = words.back().substr(slash);
            words.back() = words.back().substr(0, slash);
        }
    }
    if (words.size() < 2 || !isLetters(spelled_code::without_leading_underscores(words[0]))) return std::nullopt;
    const std::string stem = asciiLowercase(spelled_code::without_leading_underscores(words[0]));
    if (!isStem(stem)) return std::nullopt;
    for (const bool ended : {true, false}) {
        const std::size_t numberWords = words.size() - 1 - (ended ? 1 : 0);
        if (numberWords == 0) continue;
        const std::string_view ending = ended ? words.back() : std::string_view();
        if (ended && !isLetters(ending)) continue;
        const std::string number = joinWords(words, 1, 1 + numberWords);
        // The number as said: digit by digit ("three eight six") or whole ("sixty four").
        const std::optional<std::string> digits = spoken_numbers::write_whole_number(number);
        if (!digits) continue;
        const std::string loweredEnding = asciiLowercase(ending);
        const bool listed = std::any_of(std::begin(names), std::end(names), [&](const Name& n) {
            constexpr std::size_t longestInterfaceNumber = 2;
            const bool number = n.number.empty() ? digits->size() <= longestInterfaceNumber : n.number == *digits;
            const bool written = !n.capitals || std::all_of(words[0].begin(), words[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            // "MP three s": a format's files, its plural glued too.
            const bool plural = ending == "s" && n.ending.empty();
            return n.stem == stem && number && (n.ending == loweredEnding || plural) && written;
        });
        // "MD five sum" is the hash's sum in prose, "md five sum" the tool.
        const bool checksumInProse = (loweredEnding == "sum" || loweredEnding == "sums") && !spelled_code::is_checksum_tool(words[0], ending);
        if (listed && !checksumInProse) return std::string(words[0]) + *digits + std::string(ending) + std::string(path);
    }
    return std::nullopt;
}

void join_machine_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto isNumberWord = [&](std::size_t k) {
        return spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[k].text));
    };
    std::size_t r = 0;
    // Brackets open before the word: a camel-case name inside them is Scheme's, written
    // apart from its value ("(theWidth 20)").
    int open = 0;
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        if (pretokens[k].text == "(") ++open;
        if (pretokens[k].text == ")" && open > 0) --open;
        while (r < runs.size() && runs[r].end <= k) ++r;
        if (r < runs.size() && runs[r].begin <= k) continue;  // the stem inside a run
        if (!mayBeStem(pretokens[k].text) && !isVersionedName(pretokens[k].text) && (open > 0 || !isCamelCaseName(pretokens[k].text))) continue;
        if (pretokens[k + 1].prefix.empty() || !isNumberWord(k + 1)) continue;
        // The number: the run that starts after the stem, or a lone number word ("eth zero").
        const bool run = r < runs.size() && runs[r].begin == k + 1;
        std::size_t end = run ? runs[r].end : k + 2;
        if (!run && r < runs.size() && runs[r].begin < end) continue;
        // A version's decimal goes on ("VST two point four" is "VST 2.4").
        if (end < pretokens.size() && equalsIgnoringAsciiCase(pretokens[end].text, "point")) continue;
        std::string span = pretokens[k].text;
        for (std::size_t j = k + 1; j < end; ++j) span += pretokens[j].prefix + pretokens[j].text;
        const bool endingFollows = end < pretokens.size() && !pretokens[end].prefix.empty() &&
                                   (isEnding(asciiLowercase(pretokens[end].text)) || pretokens[end].text == "s") &&
                                   (r + (run ? 1 : 0) >= runs.size() || runs[r + (run ? 1 : 0)].begin > end);
        if (endingFollows && parse(span + " " + pretokens[end].text)) {
            ++end;
        } else if (!parse(span)) {
            continue;
        }
        claim_run(runs, k, end);
        k = end - 1;
    }
}

namespace {

std::optional<std::string> parseOneGluedLetter(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view letter = trimmed.substr(space + 1), number = trim(trimmed.substr(0, space));
    if (letter == "x") {
        if (number.find(" point ") != std::string_view::npos || number.starts_with("point ")) {
            const std::optional<std::string> decimal = decimal::parse_point_decimal(asciiLowercase(number));
            if (!decimal || decimal->starts_with('-')) return std::nullopt;
            return *decimal + "x";
        }
    } else if (letter != "G") {
        return std::nullopt;
    }
    const std::optional<std::string> digits = spoken_numbers::write_whole_number(number);
    constexpr std::size_t longestGeneration = 1;
    // "zero x" opens a hexadecimal number, said or not.
    if (!digits || *digits == "0" || (letter == "G" && digits->size() > longestGeneration)) return std::nullopt;
    return *digits + std::string(letter);
}

// "G" or "x" alone or before a slash ("G/three", "G/LTE"); empty for any other text.
std::string_view gluedLetterOf(std::string_view text) {
    const std::string_view letter = text.substr(0, text.find('/'));
    return letter == "G" || letter == "x" ? letter : std::string_view{};
}

}  // namespace

std::optional<std::string> parse_glued_letter(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.find('/') == std::string_view::npos) return parseOneGluedLetter(trimmed);
    // Generations or multipliers in a row ("two G/three G" is 2G/3G); a generation may
    // come before a network's name ("four G/LTE").
    std::string written, letter;
    for (std::size_t begin = 0; begin <= trimmed.size();) {
        const std::size_t slash = std::min(trimmed.find('/', begin), trimmed.size());
        const std::string_view piece = trimmed.substr(begin, slash - begin);
        if (!written.empty()) written += '/';
        if (const std::optional<std::string> glued = parseOneGluedLetter(piece)) {
            if (!letter.empty() && !glued->ends_with(letter)) return std::nullopt;
            letter = glued->substr(glued->size() - 1);
            written += *glued;
        } else if (slash == trimmed.size() && letter == "G" && isLetters(piece)) {
            written += piece;
        } else {
            return std::nullopt;
        }
        begin = slash + 1;
    }
    return written;
}

void join_glued_letters(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // Most sentences have no run before a spaced "G" or "x": nothing below is built for them.
    if (std::none_of(runs.begin(), runs.end(), [&](const WholeRun& run) {
            return run.end < pretokens.size() && !pretokens[run.end].prefix.empty() && !gluedLetterOf(pretokens[run.end].text).empty();
        }))
        return;
    const auto isNumberWord = [&](std::size_t k) {
        return k < pretokens.size() && spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[k].text));
    };
    // A formula's "x" is its variable, said more than once or inside a function's
    // bracket ("log(ten x)", "x underscore one x underscore two"): no multiplier there.
    const bool formula = std::count_if(pretokens.begin(), pretokens.end(), [](const Pretoken& p) { return p.text == "x"; }) > 1;
    std::vector<bool> inCall(pretokens.size(), false);
    int calls = 0;
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (pretokens[k].text == "(" && k > 0 && pretokens[k].prefix.empty() && !pretokens[k - 1].text.empty() &&
            std::isalnum(static_cast<unsigned char>(pretokens[k - 1].text.back()))) {
            ++calls;
        } else if (pretokens[k].text == ")" && calls > 0) {
            --calls;
        }
        inCall[k] = calls > 0;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t k = runs[r].end;
        if (k >= pretokens.size() || pretokens[k].prefix.empty()) continue;
        const std::string_view letter = gluedLetterOf(pretokens[k].text);
        if (letter.empty()) continue;
        // A slash after the letter goes on to the next one ("two G/three G") or to a
        // name ("four G/LTE"): the row is one run.
        std::size_t end = k + 1;
        for (std::size_t j = k; j < pretokens.size() && pretokens[j].text.size() > letter.size() &&
                                gluedLetterOf(pretokens[j].text) == letter;) {
            const std::string tail = asciiLowercase(std::string_view(pretokens[j].text).substr(letter.size() + 1));
            if (!spoken_numbers::number_rules().isNumberWord(tail)) break;
            std::size_t next = j + 1;
            while (isNumberWord(next) && !pretokens[next].prefix.empty()) ++next;
            if (next == pretokens.size() || pretokens[next].prefix.empty() || gluedLetterOf(pretokens[next].text) != letter) break;
            end = next + 1;
            j = next;
        }
        // "three x four" is a size or a product; a run claimed up to the letter is no
        // number of its own.
        if (isNumberWord(k + 1) || (end == k + 1 && r + 1 < runs.size() && runs[r + 1].begin <= k)) continue;
        if (letter == "x" && (formula || inCall[k])) continue;
        // A decimal's whole part and "point" stand before its fraction's run.
        std::size_t begin = runs[r].begin;
        if (begin >= 2 && asciiLowercase(pretokens[begin - 1].text) == "point" && isNumberWord(begin - 2)) {
            begin = r > 0 && runs[r - 1].end == begin - 1 ? runs[r - 1].begin : begin - 2;
        }
        std::string span = pretokens[begin].text;
        for (std::size_t j = begin + 1; j < end; ++j) span += pretokens[j].prefix + pretokens[j].text;
        if (!parse_glued_letter(span)) continue;
        claim_run(runs, begin, end);
        r = static_cast<std::size_t>(std::find(runs.begin(), runs.end(), WholeRun{begin, end}) - runs.begin());
    }
}

}  // namespace verbalith::itn::en::machine_name
