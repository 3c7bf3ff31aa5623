#include "verbalith/itn/en/word.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::word {

namespace {

bool isAsciiPunctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    span = trim(span);
    std::vector<std::string_view> words = splitWords(span);
    if (words.size() >= 2) {
        std::string letters;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            const std::string_view w = words[i];
            if (w.size() != 1 || !((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= 'A' && w[0] <= 'Z'))) {
                letters.clear();
                break;
            }
            letters += w;
        }
        // "a hundred" is a number, not the letter a and 100.
        const bool article = words.size() == 2 && (letters == "a" || letters == "A") &&
                             belongs_to_number(spoken_numbers::number_rules(), "", "a", asciiLowercase(words.back()));
        if (letters.size() + 1 == words.size() && !article) {
            if (const std::optional<Int128> n = cardinal::words_to_number(words.back())) return letters + decimalString(*n);
        }
    }
    if (span.size() >= 2 && isAsciiPunctuation(span.back())) {
        const std::optional<std::string> number =
            cardinal::parse_with_reading(span.substr(0, span.size() - 1), &cardinal::words_to_number);
        if (number) return *number + " " + span.back();
    }
    return std::nullopt;
}

std::optional<std::string> parse_doubled_plus(std::string_view span) {
    const std::vector<std::string_view> words = splitWords(trim(span));
    if (words.size() != 3 || !equalsIgnoringAsciiCase(words[1], "plus") || !equalsIgnoringAsciiCase(words[2], "plus")) {
        return std::nullopt;
    }
    const std::string_view name = words[0];
    const bool letters = std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    if (name.empty() || !letters || find_number_word(asciiLowercase(name))) return std::nullopt;
    return std::string(name) + "++";
}

namespace {

// The notes' letters and the languages named after one with a sharp (C#, F#, J#).
bool isSharpLetter(std::string_view word) {
    return word.size() == 1 && ((word[0] >= 'A' && word[0] <= 'G') || word[0] == 'J');
}

}  // namespace

std::string join_doubled_plus_before_slash(std::string sentence) {
    static constexpr std::string_view doubled = " plus plus/";
    for (std::size_t at = sentence.find(doubled); at != std::string::npos; at = sentence.find(doubled, at + 1)) {
        std::size_t start = at;
        while (start > 0 && sentence[start - 1] != ' ') --start;
        if (!parse_doubled_plus(std::string_view(sentence).substr(start, at + doubled.size() - 1 - start))) continue;
        sentence.replace(at, doubled.size() - 1, "++");
    }
    return sentence;
}

std::string join_underscores(std::string sentence) {
    for (std::size_t at = sentence.find(" _"); at != std::string::npos; at = sentence.find(" _", at + 1)) {
        const std::size_t first = at + 1;
        // The marks said one after another: "underscore underscore init" is "__init".
        std::size_t last = first;
        while (last + 2 < sentence.size() && sentence[last + 1] == ' ' && sentence[last + 2] == '_') last += 2;
        const std::size_t after = last + 1;
        const bool alone = after == sentence.size() || sentence[after] == ' ';
        if (!alone || after + 1 >= sentence.size() || !isNameChar(sentence[after + 1])) {
            at = last;
            continue;
        }
        // A lone mark joins the word before it too ("reader_list"); a doubled one opens
        // a name of its own, as it mostly does ("use __init").
        const bool joinsBefore = first == last && at > 0 && (isNameChar(sentence[at - 1]) || sentence[at - 1] == '_');
        std::string marks((last - first) / 2 + 1, '_');
        const std::size_t from = joinsBefore ? at : first;
        sentence.replace(from, after + 1 - from, marks);
        at = from;
    }
    // The digits that end a name's letters before its underscore are said apart from
    // them ("uint eight underscore t", "SHA one underscore ..."): "uint8_t", "SHA1_...".
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t mark = sentence.find('_'); mark != std::string::npos; mark = sentence.find('_', mark + 1)) {
        if (mark + 1 >= sentence.size() || !isNameChar(sentence[mark + 1])) continue;
        std::size_t digits = mark;
        while (digits > 0 && sentence[digits - 1] >= '0' && sentence[digits - 1] <= '9') --digits;
        if (digits == mark || digits < 2 || sentence[digits - 1] != ' ' || !isLetter(sentence[digits - 2])) continue;
        sentence.erase(digits - 1, 1);
        --mark;
    }
    // A name's count of dimensions after its underscore, whose "d" is said apart from
    // the digit ("array underscore two d"): "array_2d".
    for (std::size_t mark = sentence.find('_'); mark != std::string::npos; mark = sentence.find('_', mark + 1)) {
        const std::size_t letter = mark + 3;
        if (letter >= sentence.size() || sentence[mark + 1] < '1' || sentence[mark + 1] > '4' || sentence[mark + 2] != ' ' ||
            sentence[letter] != 'd' || (letter + 1 < sentence.size() && isNameChar(sentence[letter + 1]))) {
            continue;
        }
        sentence.erase(mark + 2, 1);
    }
    return sentence;
}

namespace {

// The folders at a system's root.
constexpr std::string_view rootFolders[] = {"bin", "sbin", "etc", "usr", "home", "tmp", "var",
                                            "dev", "opt",  "proc", "boot", "mnt", "srv", "sys"};

bool isRootFolder(std::string_view name) {
    return std::find(std::begin(rootFolders), std::end(rootFolders), name) != std::end(rootFolders);
}

// After a determiner the word "slash" stays a word ("the slash key"); before a folder
// at a system's root it opens that folder's path ("the slash etc slash hosts file").
void openRootPathsAfterSlashWord(std::string& sentence) {
    constexpr std::string_view word = "slash ";
    for (std::size_t at = sentence.find(word); at != std::string::npos; at = sentence.find(word, at + 1)) {
        const bool afterBracket = at > 0 && sentence[at - 1] == '(';
        if (at > 0 && sentence[at - 1] != ' ' && !afterBracket) continue;
        const std::size_t name = at + word.size();
        std::size_t end = name;
        while (end < sentence.size() && sentence[end] >= 'a' && sentence[end] <= 'z') ++end;
        if (end < sentence.size() && sentence[end] != ' ' && sentence[end] != '/' && !isAsciiPunctuation(sentence[end])) continue;
        if (!isRootFolder(std::string_view(sentence).substr(name, end - name))) continue;
        sentence.replace(at, word.size(), "/");
    }
}

}  // namespace

std::string join_slashes(std::string sentence, std::string_view spoken) {
    openRootPathsAfterSlashWord(sentence);
    if (sentence.find('/') == std::string::npos) return sentence;
    const auto opensPath = [&](std::size_t next) {
        return next < sentence.size() && (isNameChar(sentence[next]) || sentence[next] == '.' || sentence[next] == '~' || sentence[next] == '_');
    };
    // The words after which a slash opens a path of its own ("in /etc", "find /var"),
    // not the second half of a pair ("and/or", "on/off", "i/o").
    static constexpr std::string_view beforePath[] = {"in",   "the",  "for", "as",    "of",    "is",    "to",
                                                      "at",   "by",   "into", "under", "with",  "find",  "mkdir",
                                                      "ls",   "rm",   "cp",  "mv",    "chmod", "chown", "mount",
                                                      "sudo", "install", "cat", "ldd", "chroot", "less", "pager",
                                                      "grep", "cd"};
    // A path that starts with a root folder stands apart from the word before it
    // ("form /bin/rm", "zero /dev/sda").
    // Words that never go on a path or a pair: the slash before them was said as the word
    // ("press slash twice", "a trailing slash on the folder").
    static constexpr std::string_view afterSlashWord[] = {"is",    "are",  "was",       "were",
                                                          "on",    "once", "twice",     "again",
                                                          "instead", "specially", "separately"};
    for (std::size_t mark = sentence.find('/'); mark != std::string::npos; mark = sentence.find('/', mark + 1)) {
        if (mark + 2 >= sentence.size() || sentence[mark + 1] != ' ' || !opensPath(mark + 2)) continue;
        std::size_t start = mark;
        while (start > 0 && sentence[start - 1] != ' ') --start;
        const std::string_view before = std::string_view(sentence).substr(start, mark - start);
        // A mark glued before it opens the path ("'/ usr", "#!/ usr"); a name or word ends.
        if (!before.empty() && std::any_of(before.begin(), before.end(), isNameChar)) continue;
        bool joinsBefore = false;
        if (before.empty() && start >= 2 && isNameChar(sentence[start - 2])) {
            std::size_t word = start - 1;
            while (word > 0 && isNameChar(sentence[word - 1])) --word;
            // A slash spaced between words as the text to read wrote it ("Undo / Redo").
            std::size_t nextEnd = mark + 2;
            while (nextEnd < sentence.size() && isNameChar(sentence[nextEnd])) ++nextEnd;
            if (spoken.find(std::string_view(sentence).substr(word, nextEnd - word)) != std::string_view::npos) continue;
            // A word in capitals is a name ("CD/DVD"), not the command ("cd /tmp").
            const std::string_view said = std::string_view(sentence).substr(word, start - 1 - word);
            const bool capitals = std::none_of(said.begin(), said.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            const std::string lower = capitals ? std::string(said) : asciiLowercase(said);
            // A number or a clock before a folder's name is a listing's column ("10:38 /etc").
            const bool numberBeforeName = std::isdigit(static_cast<unsigned char>(sentence[start - 2])) != 0 &&
                                          std::isalpha(static_cast<unsigned char>(sentence[mark + 2])) != 0;
            joinsBefore = (word == 0 || sentence[word - 1] != '-') && !numberBeforeName &&
                          std::find(std::begin(beforePath), std::end(beforePath), lower) == std::end(beforePath);
            // Inside a path already written back ("/etc / fstab"), the word is its folder.
            std::size_t token = word;
            while (token > 0 && sentence[token - 1] != ' ') --token;
            const bool inPath = std::string_view(sentence).substr(token, start - 1 - token).find('/') != std::string_view::npos;
            if (inPath) {
                joinsBefore = true;
            } else if (!capitals) {
                std::size_t afterEnd = mark + 2;
                while (afterEnd < sentence.size() && isNameChar(sentence[afterEnd])) ++afterEnd;
                const std::string_view after = std::string_view(sentence).substr(mark + 2, afterEnd - mark - 2);
                const bool afterEndsWord = afterEnd == sentence.size() || sentence[afterEnd] == ' ' ||
                                           (sentence[afterEnd] != '/' && isAsciiPunctuation(sentence[afterEnd]));
                if (afterEndsWord &&
                    std::find(std::begin(afterSlashWord), std::end(afterSlashWord), after) != std::end(afterSlashWord)) {
                    if (spoken.find(" / ") == std::string_view::npos) {
                        sentence.replace(mark, 1, "slash");
                        mark += 4;
                    }
                    continue;
                }
                // A name in capitals ("$HOME/bin") or a root folder ("usr/sbin") before it is the path's own folder.
                if (isRootFolder(after) && !isRootFolder(lower)) joinsBefore = false;
            }
        }
        sentence.erase(mark + 1, 1);
        if (joinsBefore) {
            sentence.erase(start - 1, 1);
            --mark;
        }
    }
    return sentence;
}

namespace {

// The first place from `from` on where `spaced`, a space and a word, stands: found by the
// word, whose first letter is rarer than a space.
std::size_t findSpaced(const std::string& sentence, std::string_view spaced, std::size_t from) {
    const std::string_view word = spaced.substr(1);
    for (std::size_t at = sentence.find(word, from + 1); at != std::string::npos; at = sentence.find(word, at + 1)) {
        if (sentence[at - 1] == ' ') return at - 1;
    }
    return std::string::npos;
}

bool isCapitalized(std::string_view word) {
    return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

bool isModifierKey(std::string_view word) {
    static constexpr std::string_view modifiers[] = {"Ctrl",  "Control", "Alt",    "AltGr", "Shift", "Super",
                                                     "Meta",  "Option",  "Cmd",    "Command", "Fn", "Win",
                                                     // A help text's key for the system's own: Command on one, Ctrl on the others.
                                                     "CommandCtrl"};
    return std::find(std::begin(modifiers), std::end(modifiers), word) != std::end(modifiers);
}

bool isKey(std::string_view word) {
    if (word.size() == 1) return std::isalnum(static_cast<unsigned char>(word[0])) != 0;
    static constexpr std::string_view keys[] = {
        "Tab",  "Enter", "Return", "Esc",  "Escape", "Delete", "Del",   "Backspace", "Space", "Home",  "End",
        "Insert", "Ins", "PgUp",   "PgDn", "PageUp", "PageDown", "Up",  "Down",      "Left",  "Right", "Print",
        "PrtSc", "SysRq", "Pause", "Break", "Menu",
        "Page", "Back", "Forward",
        // A mouse's button pressed with the keys ("Command+Click").
        "Click", "Drag", "Scroll"};
    return isModifierKey(word) || std::find(std::begin(keys), std::end(keys), word) != std::end(keys);
}

// A chord written in small letters ("shift+home", "cmd+q"): a modifier that is no word of
// prose, and a key of the list or one letter or digit.
bool isSmallLetterChord(std::string_view modifier, std::string_view key) {
    static constexpr std::string_view modifiers[] = {"ctrl", "alt", "altgr", "shift", "cmd", "fn"};
    if (std::find(std::begin(modifiers), std::end(modifiers), modifier) == std::end(modifiers)) return false;
    if (key.size() == 1) return std::isalnum(static_cast<unsigned char>(key[0])) != 0;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
    std::string capitalized(key);
    capitalized[0] = static_cast<char>(capitalized[0] - 'a' + 'A');
    return isKey(capitalized) || std::find(std::begin(modifiers), std::end(modifiers), key) != std::end(modifiers);
}

// The number of a function key, "1" to "24".
bool isFunctionKeyNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::stoi(std::string(digits)) <= 24;
}

// The length of a word's name before the marks that close it ("T." is "T", "F2[13]" "F2").
std::size_t nameLength(std::string_view word) {
    std::size_t n = 0;
    while (n < word.size() && isNameChar(word[n])) ++n;
    return n;
}

}  // namespace

namespace {

// A chord's key said by its sign's name, or by a digit's word that the number readers
// left ("Ctrl plus zero"): the sign the key is written with, and the words it took.
std::optional<std::pair<std::string_view, std::size_t>> namedKey(std::string_view rest) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"equal sign", "="}, {"equals", "="},   {"slash", "/"}, {"backslash", "\\"}, {"circumflex", "^"},
        {"asterisk", "*"},   {"zero", "0"},     {"one", "1"},   {"two", "2"},          {"three", "3"},
        {"four", "4"},       {"five", "5"},     {"six", "6"},   {"seven", "7"},        {"eight", "8"},
        {"nine", "9"}};
    for (const auto& [said, sign] : names) {
        if (rest.substr(0, said.size()) != said) continue;
        if (rest.size() > said.size() && isNameChar(rest[said.size()])) continue;
        return std::pair{sign, said.size()};
    }
    return std::nullopt;
}

// A key written as its sign, glued before the word's end or a space (",", "`", "]"):
// an opening bracket or quote opens what follows instead.
bool isSignKey(std::string_view word) {
    if (word.empty() || !isAsciiPunctuation(word[0]) || word[0] == '(' || word[0] == '"' || word[0] == '\'') return false;
    return word.size() == 1 || !isNameChar(word[1]);
}

}  // namespace

std::string join_key_chords(std::string sentence) {
    for (const std::string_view plus : {std::string_view(" plus "), std::string_view(" + ")}) {
        const std::string_view bare = plus.substr(0, plus.size() - 1);
        for (std::size_t at = findSpaced(sentence, bare, 0); at != std::string::npos; at = findSpaced(sentence, bare, at + 1)) {
            // A sign glued to the word is the key itself ("Ctrl plus, to open").
            const bool glued = at + plus.size() <= sentence.size() && sentence[at + bare.size()] != ' ';
            if (at + plus.size() > sentence.size() || (glued && !isSignKey(std::string_view(sentence).substr(at + bare.size())))) continue;
            std::size_t start = at;
            while (start > 0 && sentence[start - 1] != ' ' && sentence[start - 1] != '+') --start;
            while (start < at && !isNameChar(sentence[start])) ++start;
            const std::string_view modifier = std::string_view(sentence).substr(start, at - start);
            if (glued) {
                if (plus == " plus " && isModifierKey(modifier)) sentence.replace(at, bare.size(), "+");
                continue;
            }
            const std::size_t keyStart = at + plus.size();
            std::size_t keyEnd = sentence.find(' ', keyStart);
            if (keyEnd == std::string::npos) keyEnd = sentence.size();
            const std::string_view word = std::string_view(sentence).substr(keyStart, keyEnd - keyStart);
            const std::string_view key = word.substr(0, nameLength(word));
            // A number written back after the sign ("Ctrl + 1") was the chord's digit key.
            // A lone zero stays a word after the sign ("Ctrl + zero").
            if (plus == " + ") {
                if (!isModifierKey(modifier)) continue;
                if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') sentence.replace(at, plus.size(), "+");
                if (key == "zero" && key.size() == word.size()) sentence.replace(at, plus.size() + key.size(), "+0");
                continue;
            }
            if (isModifierKey(modifier)) {
                if (const auto named = namedKey(std::string_view(sentence).substr(keyStart))) {
                    sentence.replace(at, plus.size() + named->second, std::string("+") + std::string(named->first));
                    continue;
                }
                if (isSignKey(word)) {
                    sentence.replace(at, plus.size(), "+");
                    continue;
                }
            }
            // A line's end written as its two characters ("CR+LF").
            const bool lineEnd = modifier == "CR" && key == "LF";
            // A mouse's button in small letters after a modifier in capitals ("Shift+click").
            const bool mouse = isModifierKey(modifier) && (key == "click" || key == "drag" || key == "scroll");
            if (!lineEnd && !mouse && !isSmallLetterChord(modifier, key) &&
                (!isModifierKey(modifier) || !isKey(key) || (key.size() > 1 && !isCapitalized(key))))
                continue;
            // A function key comes back with its number apart ("F 1").
            if (key == "F" && word.size() == 1 && keyEnd < sentence.size()) {
                const std::string_view rest = std::string_view(sentence).substr(keyEnd + 1);
                if (isFunctionKeyNumber(rest.substr(0, nameLength(rest)))) sentence.erase(keyEnd, 1);
            }
            sentence.replace(at, plus.size(), "+");
        }
    }
    // A chord kept glued whose function key's number was said apart ("Alt+F four").
    for (std::size_t at = sentence.find("+F "); at != std::string::npos; at = sentence.find("+F ", at + 1)) {
        const std::string_view rest = std::string_view(sentence).substr(at + 3);
        if (isFunctionKeyNumber(rest.substr(0, nameLength(rest)))) sentence.erase(at + 2, 1);
    }
    // The same chord written without its signs ("CtrlAltF 3" is CtrlAltF3): the word
    // before the "F" is modifier keys' names alone.
    for (std::size_t at = sentence.find("F "); at != std::string::npos; at = sentence.find("F ", at + 1)) {
        if (at < 2 || !(sentence[at - 1] >= 'a' && sentence[at - 1] <= 'z')) continue;
        std::size_t start = at;
        while (start > 0 && std::isalpha(static_cast<unsigned char>(sentence[start - 1])) != 0) --start;
        if (start > 0 && isNameChar(sentence[start - 1])) continue;
        bool modifiers = true;
        for (std::size_t piece = start; piece < at && modifiers;) {
            std::size_t end = piece + 1;
            while (end < at && !(sentence[end] >= 'A' && sentence[end] <= 'Z')) ++end;
            modifiers = isModifierKey(std::string_view(sentence).substr(piece, end - piece));
            piece = end;
        }
        const std::string_view rest = std::string_view(sentence).substr(at + 2);
        if (modifiers && isFunctionKeyNumber(rest.substr(0, nameLength(rest)))) sentence.erase(at + 1, 1);
    }
    return sentence;
}

namespace {

// "GTK" (in any of the cases its own texts write), or a licence and its version ("GPL-2", "LGPL-2.1", "GPLv3").
bool takesTrailingPlus(std::string_view name) {
    if (name == "GTK" || name == "Gtk" || name == "gtk") return true;
    for (const std::string_view licence : {"AGPL", "LGPL", "GPL"}) {
        if (name.substr(0, licence.size()) != licence) continue;
        std::string_view version = name.substr(licence.size());
        if (!version.empty() && (version[0] == '-' || version[0] == 'v')) version.remove_prefix(1);
        if (version.empty() || version.front() == '.' || version.back() == '.') return false;
        return std::all_of(version.begin(), version.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    }
    return false;
}

// A name of capitals said with "plus" that no operand follows: the sentence's end, a
// closing mark or a word in small letters ("IMAP plus accounts" is "IMAP+ accounts").
// Before a capital or a number it is a sum ("AB plus CD"); one capital is a grade's
// letter, which the reader keeps said ("an A plus").
bool isCapitalsNameBeforeNoOperand(std::string_view name, std::string_view after) {
    if (name.size() < 2 || name.size() > 8 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return false;
    if (after.empty() || after[0] != ' ') return true;
    const std::string_view next = after.substr(1, nameLength(after.substr(1)));
    if (next.empty()) return after.size() > 1 && after[1] != '(';
    if (!std::all_of(next.begin(), next.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
    // A determiner or a joining word opens the operand ("IMAP plus the folder").
    static constexpr std::string_view operandWords[] = {"the", "a", "an", "and", "or", "its", "their", "his", "her", "this", "that",
                                                        "these", "those", "some", "any", "all", "each", "every", "another"};
    if (std::find(std::begin(operandWords), std::end(operandWords), next) != std::end(operandWords)) return false;
    return find_number_word(next) == nullptr;
}

}  // namespace

std::string join_variable_signs(std::string sentence) {
    static constexpr std::string_view dollar = "dollar ";
    for (std::size_t at = sentence.find(dollar); at != std::string::npos; at = sentence.find(dollar, at + 1)) {
        if (at > 0 && isNameChar(sentence[at - 1])) continue;
        const std::size_t nameAt = at + dollar.size();
        std::size_t end = nameAt;
        while (end < sentence.size() && (isNameChar(sentence[end]) || sentence[end] == '_')) ++end;
        const std::string_view name = std::string_view(sentence).substr(nameAt, end - nameAt);
        if (name.size() < 2 || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
        const bool capitals = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        const bool underscored = name.find('_') != std::string_view::npos;
        const bool indexed = end < sentence.size() && sentence[end] == '[';
        if (!capitals && !underscored && !indexed) continue;
        // A currency's code names the dollar ("the dollar USD").
        static constexpr std::string_view codes[] = {"USD", "CAD", "AUD", "NZD", "HKD", "SGD", "TWD", "JMD", "US", "EUR", "GBP"};
        if (std::find(std::begin(codes), std::end(codes), name) != std::end(codes)) continue;
        sentence.replace(at, dollar.size(), "$");
    }
    return sentence;
}

std::string join_complex_numbers(std::string sentence) {
    const auto isNumber = [](std::string_view word) {
        if (!word.empty() && word[0] == '-') word.remove_prefix(1);
        if (word.empty() || word[0] == '.' || word.back() == '.' || std::count(word.begin(), word.end(), '.') > 1) return false;
        return std::all_of(word.begin(), word.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    };
    // The word that ends at `end` (exclusive), or an empty view.
    const auto wordBefore = [&](std::size_t end) {
        std::size_t begin = end;
        while (begin > 0 && sentence[begin - 1] != ' ' && sentence[begin - 1] != '(' && sentence[begin - 1] != '[') --begin;
        return std::pair{begin, std::string_view(sentence).substr(begin, end - begin)};
    };
    for (std::size_t at = sentence.find(" i"); at != std::string::npos; at = sentence.find(" i", at + 1)) {
        const std::size_t after = at + 2;
        if (after < sentence.size() && (isNameChar(sentence[after]) || sentence[after] == '\'')) continue;
        const auto [imaginaryBegin, imaginary] = wordBefore(at);
        if (!isNumber(imaginary) || imaginaryBegin == 0 || sentence[imaginaryBegin - 1] != ' ') continue;
        std::string_view sign;
        std::size_t signBegin = 0;
        // "minus zero point five" was read as a negative decimal ("1.5 -0.5 i").
        if (imaginary[0] == '-') {
            sign = " - ";
            signBegin = imaginaryBegin - 1;
        }
        for (const std::string_view said : {std::string_view(" + "), std::string_view(" - "), std::string_view(" minus ")}) {
            if (imaginary[0] != '-' && imaginaryBegin >= said.size() && sentence.compare(imaginaryBegin - said.size(), said.size(), said) == 0) {
                sign = said;
                signBegin = imaginaryBegin - said.size();
            }
        }
        if (sign.empty()) continue;
        const auto [realBegin, real] = wordBefore(signBegin);
        if (!isNumber(real)) continue;
        const std::string_view magnitude = imaginary.substr(imaginary[0] == '-' ? 1 : 0);
        const std::string joined = std::string(real) + (sign == " + " ? "+" : "-") + std::string(magnitude) + "i";
        sentence.replace(realBegin, after - realBegin, joined);
        at = realBegin;
    }
    return sentence;
}

std::string join_note_durations(std::string sentence) {
    static constexpr std::pair<std::string_view, std::string_view> durations[] = {
        {"thirty two", "32"}, {"thirty 2", "32"}, {"sixty four", "64"}, {"sixty 4", "64"}, {"sixteen", "16"},
        {"eight", "8"},       {"four", "4"},      {"two", "2"},         {"one", "1"}};
    for (std::size_t mark = sentence.find('\''); mark != std::string::npos; mark = sentence.find('\'', mark + 1)) {
        // The note's name: a letter from a to g, its sharps and flats ("fis", "bes", "eses").
        std::size_t name = mark;
        while (name >= 2 && (sentence.compare(name - 2, 2, "is") == 0 || sentence.compare(name - 2, 2, "es") == 0)) name -= 2;
        if (name == 0 || sentence[name - 1] < 'a' || sentence[name - 1] > 'g') continue;
        --name;
        if (name > 0 && isNameChar(sentence[name - 1])) continue;
        std::size_t after = mark;
        while (after < sentence.size() && sentence[after] == '\'') ++after;
        for (const auto& [said, digits] : durations) {
            const std::size_t end = after + said.size();
            if (sentence.compare(after, said.size(), said) != 0) continue;
            if (end < sentence.size() && (isNameChar(sentence[end]) || (sentence[end] >= '0' && sentence[end] <= '9'))) continue;
            sentence.replace(after, said.size(), digits);
            break;
        }
        mark = after - 1;
    }
    return sentence;
}

std::string join_version_after_v(std::string sentence) {
    for (std::size_t at = sentence.find(' '); at != std::string::npos; at = sentence.find(' ', at + 1)) {
        if (at == 0 || (sentence[at - 1] != 'v' && sentence[at - 1] != 'V') || (at >= 2 && isNameChar(sentence[at - 2]))) continue;
        std::size_t end = at + 1, points = 0;
        bool digitBefore = false;
        for (; end < sentence.size() && sentence[end] != ' '; ++end) {
            const char c = sentence[end];
            if (c >= '0' && c <= '9') {
                digitBefore = true;
            } else if (c == '.' && digitBefore && end + 1 < sentence.size() && sentence[end + 1] >= '0' && sentence[end + 1] <= '9') {
                ++points;
                digitBefore = false;
            } else {
                break;
            }
        }
        if (points < 2 || !digitBefore) continue;
        sentence.erase(at, 1);
    }
    return sentence;
}

std::string join_byte_orders(std::string sentence) {
    for (const std::string_view order : {std::string_view(" LE"), std::string_view(" BE")}) {
        for (std::size_t at = sentence.find(order); at != std::string::npos; at = sentence.find(order, at + 1)) {
            const std::size_t after = at + order.size();
            if (after < sentence.size() && isNameChar(sentence[after])) continue;
            std::size_t digits = at;
            while (digits > 0 && sentence[digits - 1] >= '0' && sentence[digits - 1] <= '9') --digits;
            if (digits == at || digits < 4) continue;
            const std::string_view name = std::string_view(sentence).substr(digits - 4, 4);
            if ((name != "UTF-" && name != "UCS-") || (digits > 4 && isNameChar(sentence[digits - 5]))) continue;
            sentence.erase(at, 1);
        }
    }
    // "EST5EDT", "PST8PDT": the zone's standard and summer abbreviations around its hours.
    const auto isAbbreviation = [](std::string_view word, std::string_view ending) {
        return word.size() >= 3 && word.size() <= 4 && word.ends_with(ending) &&
               std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    for (std::size_t at = sentence.find("ST "); at != std::string::npos; at = sentence.find("ST ", at + 1)) {
        std::size_t start = at;
        while (start > 0 && sentence[start - 1] >= 'A' && sentence[start - 1] <= 'Z') --start;
        std::size_t hours = at + 3;
        while (hours < sentence.size() && sentence[hours] >= '0' && sentence[hours] <= '9') ++hours;
        if (hours == at + 3 || hours - at - 3 > 2 || hours >= sentence.size() || sentence[hours] != ' ') continue;
        std::size_t end = hours + 1;
        while (end < sentence.size() && sentence[end] >= 'A' && sentence[end] <= 'Z') ++end;
        if ((start > 0 && isNameChar(sentence[start - 1])) || (end < sentence.size() && isNameChar(sentence[end])) ||
            !isAbbreviation(std::string_view(sentence).substr(start, at + 2 - start), "ST") ||
            !isAbbreviation(std::string_view(sentence).substr(hours + 1, end - hours - 1), "DT")) {
            continue;
        }
        sentence.erase(hours, 1);
        sentence.erase(at + 2, 1);
    }
    return sentence;
}

std::string join_appendix_sections(std::string sentence) {
    const auto isDigitAt = [&](std::size_t at) { return at < sentence.size() && sentence[at] >= '0' && sentence[at] <= '9'; };
    for (std::size_t at = sentence.find(" ."); at != std::string::npos; at = sentence.find(" .", at + 1)) {
        if (at == 0 || sentence[at - 1] < 'A' || sentence[at - 1] > 'Z' || (at >= 2 && sentence[at - 2] != ' ' && sentence[at - 2] != '(')) continue;
        // Its numbers: ".4", then " .7" and so on; two of them at least.
        std::vector<std::size_t> spaces{at};
        std::size_t end = at + 1;
        while (true) {
            if (sentence[end] != '.' || !isDigitAt(end + 1)) break;
            ++end;
            while (isDigitAt(end)) ++end;
            if (end + 1 < sentence.size() && sentence[end] == ' ' && sentence[end + 1] == '.' && isDigitAt(end + 2)) {
                spaces.push_back(end);
                ++end;
                continue;
            }
            break;
        }
        if (spaces.size() < 2 || (end < sentence.size() && std::isalnum(static_cast<unsigned char>(sentence[end])))) continue;
        for (auto space = spaces.rbegin(); space != spaces.rend(); ++space) sentence.erase(*space, 1);
    }
    return sentence;
}

std::string join_formula_signs(std::string sentence) {
    for (std::size_t at = sentence.find("= "); at != std::string::npos; at = sentence.find("= ", at + 1)) {
        const bool afterBracket = at > 0 && sentence[at - 1] == '(';
        if (at > 0 && sentence[at - 1] != ' ' && !afterBracket) continue;
        // A function's name in capitals, its bracket glued to it.
        std::size_t name = at + 2;
        if (name >= sentence.size() || !std::isupper(static_cast<unsigned char>(sentence[name]))) continue;
        while (name < sentence.size() && (std::isupper(static_cast<unsigned char>(sentence[name])) ||
                                          std::isdigit(static_cast<unsigned char>(sentence[name])) || sentence[name] == '.')) {
            ++name;
        }
        if (name >= sentence.size() || sentence[name] != '(') continue;
        // The formula opens the sentence or follows a mark or a word of prose ("for
        // example, =SUM(...)", "enter =ROUND(...)"); after a term the sign is an equation's.
        if (at > 0 && !afterBracket) {
            std::size_t start = at - 1;
            while (start > 0 && sentence[start - 1] != ' ') --start;
            const std::string_view before = std::string_view(sentence).substr(start, at - 1 - start);
            const bool mark = !before.empty() && (before.back() == ',' || before.back() == ':' || before.back() == '(');
            const bool prose = before.size() >= 2 && std::all_of(before.begin(), before.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            if (!mark && !prose) continue;
        }
        sentence.erase(at + 1, 1);
    }
    return sentence;
}

namespace {

// A number as the way back writes one: digits, with a point or commas between them.
bool isWrittenNumber(std::string_view word) {
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word.front())) ||
        !std::isdigit(static_cast<unsigned char>(word.back()))) {
        return false;
    }
    return word.find_first_not_of("0123456789.,") == std::string_view::npos;
}

std::string_view withoutClosingMarks(std::string_view word) {
    while (!word.empty() && std::string_view(".,;:!?)").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    return word;
}

// The units a size's last number takes ("1280 by 853 pixels", "9 by 13 cm").
bool isSizeUnit(std::string_view word) {
    static constexpr std::string_view units[] = {"pixels", "px", "cm", "mm", "m", "km", "inches", "ft", "feet", "yd", "pt", "points"};
    word = withoutClosingMarks(word);
    return std::find(std::begin(units), std::end(units), word) != std::end(units);
}

}  // namespace

std::string join_sizes(std::string sentence) {
    if (sentence.find(" by ") == std::string::npos && sentence.find(" times ") == std::string::npos) return sentence;
    std::vector<std::string_view> words = splitAtSpaces(sentence);
    // A space that ends the sentence ends its last word and makes none of its own.
    if (words.size() > 1 && words.back().empty()) words.pop_back();
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The first number may open a bracket, the last close one: "(9 by 13 cm)".
        const std::string_view first = words[i].starts_with('(') ? words[i].substr(1) : words[i];
        // A product in an equation: "3 times 2 = 6" is "3×2 = 6".
        if (i + 3 < words.size() && words[i + 1] == "times" && words[i + 3] == "=" && isWrittenNumber(first) &&
            isWrittenNumber(words[i + 2])) {
            if (!out.empty()) out += ' ';
            out += std::string(words[i]) + "\u00D7" + std::string(words[i + 2]);
            i += 2;
            continue;
        }
        std::size_t last = i;
        bool closed = false;
        while (!closed && last + 2 < words.size() && words[last + 1] == "by" && isWrittenNumber(last == i ? first : words[last])) {
            const std::string_view right = withoutClosingMarks(words[last + 2]);
            if (!isWrittenNumber(right)) break;
            last += 2;
            // The last number may end its clause: "1024 by 768, in colour".
            closed = right.size() != words[last].size();
        }
        const std::size_t numbers = (last - i) / 2 + 1;
        const std::string_view right = withoutClosingMarks(words[last]);
        const bool size = numbers >= 3 || (!closed && last + 1 < words.size() && isSizeUnit(words[last + 1])) ||
                          (numbers == 2 && first.size() >= 2 && right.size() >= 2);
        if (!out.empty()) out += ' ';
        if (numbers < 2 || !size) {
            out += words[i];
            continue;
        }
        for (std::size_t k = i; k <= last; k += 2) {
            if (k > i) out += "\u00D7";
            out += words[k];
        }
        i = last;
    }
    return out;
}

std::string join_powers(std::string sentence) {
    static constexpr std::string_view said = " to the power of ";
    for (std::size_t at = sentence.find(said); at != std::string::npos; at = sentence.find(said, at + 1)) {
        std::size_t start = at;
        while (start > 0 && std::isalnum(static_cast<unsigned char>(sentence[start - 1]))) --start;
        const std::size_t after = at + said.size();
        std::size_t end = after + (after < sentence.size() && sentence[after] == '-' ? 1 : 0);
        const std::size_t digits = end;
        while (end < sentence.size() && std::isdigit(static_cast<unsigned char>(sentence[end]))) ++end;
        // The power is a number or one letter ("e to the power of x"), its base a number or a name.
        if (end == digits && end < sentence.size() && std::isalpha(static_cast<unsigned char>(sentence[end])) &&
            digits == after && (end + 1 == sentence.size() || !std::isalnum(static_cast<unsigned char>(sentence[end + 1])))) {
            ++end;
        }
        if (start == at || end == digits || (end < sentence.size() && std::isalnum(static_cast<unsigned char>(sentence[end])))) continue;
        // A word of more than three letters raised to anything is prose ("rose to the power of a king").
        const std::string_view base = std::string_view(sentence).substr(start, at - start);
        if (base.size() > 3 && !isAsciiDigits(base)) continue;
        if (end > digits && !std::isdigit(static_cast<unsigned char>(sentence[digits])) && base.size() > 2 && !isAsciiDigits(base)) continue;
        sentence.replace(at, said.size(), "^");
    }
    return sentence;
}

std::string join_plus_or_minus(std::string sentence) {
    static constexpr std::string_view said = "plus or -";
    for (std::size_t at = sentence.find(said); at != std::string::npos; at = sentence.find(said, at + 1)) {
        const std::size_t after = at + said.size();
        if ((at > 0 && sentence[at - 1] != ' ' && sentence[at - 1] != '(') || after >= sentence.size()) continue;
        if (!std::isdigit(static_cast<unsigned char>(sentence[after])) && sentence[after] != '.') continue;
        sentence.replace(at, said.size(), "\u00B1");
    }
    return sentence;
}

std::string join_trailing_plus(std::string sentence) {
    for (const std::string_view plus : {std::string_view(" plus"), std::string_view(" +")}) {
        for (std::size_t at = findSpaced(sentence, plus, 0); at != std::string::npos; at = findSpaced(sentence, plus, at + 1)) {
            const std::size_t after = at + plus.size();
            // The mark ends the word: the sentence's end, a space, a closing mark or a slash.
            if (after < sentence.size() && sentence[after] != ' ' && sentence[after] != '/' &&
                (isNameChar(sentence[after]) || !isAsciiPunctuation(sentence[after])) &&
                sentence.compare(after, 3, "\xE2\x80\x9D") != 0) {
                continue;
            }
            if (after < sentence.size() && sentence[after] == ' ' && after + 1 < sentence.size() &&
                std::isdigit(static_cast<unsigned char>(sentence[after + 1])) != 0) {
                continue;
            }
            std::size_t start = at;
            while (start > 0 && sentence[start - 1] != ' ') --start;
            while (start < at && !isNameChar(sentence[start])) ++start;
            const std::string_view name = std::string_view(sentence).substr(start, at - start);
            // A disc's formats are written with their sign: "DVD plus R" is DVD+R, and
            // "DVD plus or DVD minus" names both families.
            if (plus == " plus" && name == "DVD") {
                const std::string_view next = std::string_view(sentence).substr(std::min(after + 1, sentence.size()));
                const std::string_view format = next.substr(0, nameLength(next));
                const bool spaced = after < sentence.size() && sentence[after] == ' ';
                const bool glued = spaced && (format == "R" || format == "RW");
                // Not the word between two things ("a DVD plus a case").
                if (glued || !spaced || format == "or" || format == "and") sentence.replace(at, plus.size() + (glued ? 1 : 0), "+");
                continue;
            }
            if (!takesTrailingPlus(name) && !(plus == " plus" && isCapitalsNameBeforeNoOperand(name, std::string_view(sentence).substr(after)))) {
                continue;
            }
            sentence.replace(at, plus.size(), "+");
        }
    }
    return sentence;
}

std::string join_constant_references(std::string sentence) {
    const auto identifierEnd = [&](std::size_t k) {
        if (k >= sentence.size() || !(std::isalpha(static_cast<unsigned char>(sentence[k])) != 0 || sentence[k] == '_')) return k;
        while (k < sentence.size() && (isNameChar(sentence[k]) || sentence[k] == '_' || sentence[k] == ':')) ++k;
        return k;
    };
    for (std::size_t at = sentence.find("const "); at != std::string::npos; at = sentence.find("const ", at + 1)) {
        if (at > 0 && (isNameChar(sentence[at - 1]) || sentence[at - 1] == '_')) continue;
        const std::size_t type = at + 6, typeEnd = identifierEnd(type);
        if (typeEnd == type || sentence.compare(typeEnd, 5, " and ") != 0) continue;
        const std::size_t name = typeEnd + 5, nameEnd = identifierEnd(name);
        // The parameter's name ends a list: its closing bracket, or inside an open bracket
        // its comma or a default; or the text is the parameter, or one line of a list
        // ("const KAEvent and event", "const QString and name,"). A comma of prose ends
        // none ("we need const Foo and bar, then").
        if (nameEnd == name) continue;
        const bool whole = at == 0 && (nameEnd == sentence.size() || (sentence[nameEnd] == ',' && nameEnd + 1 == sentence.size()));
        if (!whole && sentence[nameEnd] != ')') {
            const std::size_t open = sentence.rfind('(', at);
            const bool inside = open != std::string::npos && sentence.find(')', open) >= at;
            if (!inside || (sentence[nameEnd] != ',' && sentence.compare(nameEnd, 2, " =") != 0)) continue;
        }
        sentence.replace(typeEnd, 5, "& ");
    }
    return sentence;
}

std::string join_letter_after_digits(std::string sentence, std::string_view spoken) {
    const auto small = [&](std::size_t k) { return k < sentence.size() && sentence[k] >= 'a' && sentence[k] <= 'z'; };
    for (std::size_t at = sentence.find(' '); at != std::string::npos; at = sentence.find(' ', at + 1)) {
        if (at == 0 || sentence[at - 1] < '0' || sentence[at - 1] > '9' || !small(at + 1) || sentence[at + 1] == 'a') continue;
        // The letter ends the word: not a compound's first part ("N520 e-book").
        if (at + 2 < sentence.size() && sentence[at + 2] != ' ' && std::string_view(",;:!?)'\"").find(sentence[at + 2]) == std::string_view::npos &&
            !(sentence[at + 2] == '.' && (at + 3 == sentence.size() || sentence[at + 3] == ' '))) {
            continue;
        }
        // Before the space: letters, then the digits.
        std::size_t digits = at;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(sentence[digits - 1])) != 0) --digits;
        std::size_t letters = digits;
        while (letters > 0 && std::isalpha(static_cast<unsigned char>(sentence[letters - 1])) != 0) --letters;
        // A word of its own ("%SYM1 b" is a placeholder's).
        if (letters == digits || (letters > 0 && std::string_view(" (\"'").find(sentence[letters - 1]) == std::string_view::npos)) continue;
        // Written with its digits and the space ("Appendix A1 b"): it was never said apart.
        if (spoken.find(std::string_view(sentence).substr(letters, at + 2 - letters)) != std::string_view::npos) continue;
        sentence.erase(at, 1);
    }
    return sentence;
}

std::string join_code_prefixes(std::string sentence, std::string_view spoken) {
    static constexpr std::string_view digitWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const auto capital = [&](std::size_t k) { return sentence[k] >= 'A' && sentence[k] <= 'Z'; };
    const auto digit = [&](std::size_t k) { return sentence[k] >= '0' && sentence[k] <= '9'; };
    for (std::size_t hyphen = sentence.find('-'); hyphen != std::string::npos; hyphen = sentence.find('-', hyphen + 1)) {
        std::size_t digits = hyphen;
        while (digits > 0 && digit(digits - 1)) --digits;
        if (digits == hyphen || digits < 2 || sentence[digits - 1] != ' ') continue;
        const std::size_t space = digits - 1;
        std::size_t letters = space;
        while (letters > 0 && capital(letters - 1)) --letters;
        // A word of its own, not the article "A" nor "I" ("A 4-H club").
        if (letters == space || (letters > 0 && std::string_view(" (\"'").find(sentence[letters - 1]) == std::string_view::npos) ||
            (space - letters == 1 && (sentence[letters] == 'A' || sentence[letters] == 'I'))) {
            continue;
        }
        // Capitals to the end of the word after the hyphen.
        std::size_t end = hyphen + 1;
        while (end < sentence.size() && capital(end)) ++end;
        if (end == hyphen + 1 || (end < sentence.size() && std::isalnum(static_cast<unsigned char>(sentence[end])) != 0)) continue;
        // Digits glued to the capitals are said one by one ("AES two five six-GCM"); a
        // number said whole stood apart ("ISO six hundred forty six-IRV" is ISO 646-IRV).
        if (hyphen - digits > 1) {
            std::string said(sentence, letters, space - letters);
            for (std::size_t k = digits; k < hyphen; ++k) (said += ' ') += digitWords[sentence[k] - '0'];
            if (spoken.find(said + "-") == std::string_view::npos) continue;
        }
        sentence.erase(space, 1);
        --hyphen;
    }
    return sentence;
}

std::string join_session_labels(std::string sentence) {
    for (std::size_t at = sentence.find("(%"); at != std::string::npos; at = sentence.find("(%", at + 1)) {
        std::size_t k = at + 2;
        const bool spaced = k < sentence.size() && sentence[k] == ' ';
        if (spaced) ++k;
        if (k + 3 > sentence.size() || (sentence[k] != 'i' && sentence[k] != 'o' && sentence[k] != 't') || sentence[k + 1] != ' ') {
            continue;
        }
        std::size_t end = k + 2;
        while (end < sentence.size() && sentence[end] >= '0' && sentence[end] <= '9') ++end;
        if (end == k + 2 || end >= sentence.size() || sentence[end] != ')') continue;
        sentence.erase(k + 1, 1);
        if (spaced) sentence.erase(at + 2, 1);
    }
    return sentence;
}

namespace {

// The digits of a number written in digits or said in words ("5", "zero").
std::optional<std::string> digitsOf(std::string_view word) {
    if (word.empty()) return std::nullopt;
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::string(word);
    if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
    if (const std::optional<Int128> n = cardinal::words_to_number(word)) return decimalString(*n);
    return std::nullopt;
}

// "Asia/Riyadh", "Etc/GMT": names that open with a capital, joined by slashes.
bool isZonePath(std::string_view path) {
    const std::vector<std::string_view> names = splitAt(path, '/');
    return names.size() >= 2 && std::all_of(names.begin(), names.end(), [](std::string_view name) {
        return !name.empty() && name[0] >= 'A' && name[0] <= 'Z' &&
               std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    });
}

}  // namespace

std::string join_numbers_in_paths(std::string sentence, std::string_view spoken) {
    if (sentence.find('/') == std::string::npos) return sentence;
    const auto wordEnd = [&](std::size_t from) { return std::min(sentence.find(' ', from), sentence.size()); };
    std::size_t start = 0;
    while (start < sentence.size()) {
        const std::size_t at = wordEnd(start);
        if (at == sentence.size()) break;
        const std::string_view path = std::string_view(sentence).substr(start, at - start);
        if (path.empty() || !std::isalpha(static_cast<unsigned char>(path.back())) || path.find('/') == std::string_view::npos) {
            start = at + 1;
            continue;
        }
        const std::string_view next = std::string_view(sentence).substr(at + 1, wordEnd(at + 1) - at - 1);
        const std::size_t coreLength = nameLength(next);
        const std::optional<std::string> digits = digitsOf(next.substr(0, coreLength));
        if (!digits) {
            start = at + 1;
            continue;
        }
        const std::string_view rest = next.substr(coreLength);
        std::size_t open = 0;
        while (open < path.size() && !isNameChar(path[open]) && path[open] != '/') ++open;
        const bool device = path.substr(open, 5) == "/dev/" && (rest.empty() || isAsciiPunctuation(rest[0]));
        // A number read in digits before the slash stands apart ("man 8/"); one the
        // reading left in words is the name's own ("apache two/envvars").
        const bool goesOn = !rest.empty() && rest[0] == '/' && *digits != next.substr(0, coreLength);
        const std::size_t afterStart = at + 1 + next.size() + 1;
        const std::string_view after =
            afterStart < sentence.size() ? std::string_view(sentence).substr(afterStart, wordEnd(afterStart) - afterStart)
                                         : std::string_view();
        const bool nameGoesOn = rest.empty() && nameLength(after) > 0 && nameLength(after) < after.size() &&
                                std::isalpha(static_cast<unsigned char>(after[0])) && after[nameLength(after)] == '/';
        // A zone database's name keeps the number said after it glued ("Asia/Riyadh
        // eighty seven" is Asia/Riyadh87): a slash said between two names is the word.
        const bool zoneName = rest.empty() && after.empty() && isZonePath(path.substr(open)) &&
                              spoken.find(std::string(path.substr(open)) + " ") != std::string_view::npos;
        if (!device && !goesOn && !nameGoesOn && !zoneName) {
            start = at + 1;
            continue;
        }
        // A folder numbered with a leading zero was said digit by digit ("/text/schart/zero
        // one/" for "/01/"): its zero is a digit too.
        const std::size_t folder = start + path.rfind('/') + 1;
        if (goesOn && digits->size() == 1 && path.substr(folder - start) == "zero") {
            sentence.replace(folder, at + 1 + coreLength - folder, "0" + *digits);
            continue;
        }
        // The path, now longer, may take one more number.
        sentence.replace(at, 1 + coreLength + (nameGoesOn ? 1 : 0), *digits);
    }
    return sentence;
}

void join_doubled_plus(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 2 < pretokens.size(); ++k) {
        if (!pretokens[k + 1].prefix.empty() && !pretokens[k + 2].prefix.empty() &&
            equalsIgnoringAsciiCase(pretokens[k + 1].text, "plus") && equalsIgnoringAsciiCase(pretokens[k + 2].text, "plus") &&
            parse_doubled_plus(pretokens[k].text + " " + pretokens[k + 1].text + " " + pretokens[k + 2].text)) {
            claim_run(runs, k, k + 3);
            k += 2;
        }
    }
}

std::string join_sharp_names(std::string sentence, std::string_view spoken) {
    if (spoken.find(" hash") == std::string_view::npos) return sentence;
    // The sign, or the word where the sentence kept it before a mark ("A hash, G hash").
    for (const std::string_view sign : {" #", " hash"}) {
        for (std::size_t at = sentence.find(sign); at != std::string::npos; at = sentence.find(sign, at + 1)) {
            if (at == 0 || !isSharpLetter(std::string_view(sentence).substr(at - 1, 1)) || (at >= 2 && sentence[at - 2] != ' ' && sentence[at - 2] != '(')) continue;
            const std::size_t after = at + sign.size();
            const bool ends = after == sentence.size() || sentence[after] == ' ' || std::string_view(",.;:!?)").find(sentence[after]) != std::string_view::npos;
            if (!ends) continue;
            // The word after the sign: a number or a value in capitals is the hash's own.
            std::size_t next = after;
            while (next < sentence.size() && sentence[next] == ' ') ++next;
            std::size_t end = next;
            while (end < sentence.size() && sentence[end] != ' ') ++end;
            const std::string_view word = std::string_view(sentence).substr(next, end - next);
            const bool digit = !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) != 0;
            const bool capitals = !word.empty() && isAsciiUpper(word[0]) && std::none_of(word.begin(), word.end(), isAsciiLower);
            if (digit || capitals || find_number_word(asciiLowercase(word))) continue;
            const std::string said = std::string(1, sentence[at - 1]) + " hash";
            if (spoken.find(said) == std::string_view::npos) continue;
            sentence.replace(at, sign.size(), "#");
        }
    }
    return sentence;
}

}  // namespace verbalith::itn::en::word
