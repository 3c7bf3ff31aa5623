#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/shared/music_accidentals.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace kestrune::tts {
namespace {

using namespace phoneme_text;
using StringSet = std::set<std::string, std::less<>>;

const StringSet& unstressedWords() {
    static const StringSet set = {"de", "la", "el", "en", "que", "y", "los", "a", "las", "se", "del", "con",
                                  "su", "por", "o", "al", "sus", "si", "lo", "le", "sin", "tras", "e", "quien",
                                  "u", "nos", "mis", "me", "te", "mi", "tu", "tus", "les", "os"};
    return set;
}

const StringSet& secondaryWords() {
    static const StringSet set = {"para", "como", "entre", "pero", "cuando", "sobre", "desde",
                                  "hacia", "hasta", "quienes", "bajo", "aunque", "donde", "mientras",
                                  "porque", "nuestros", "nuestra", "nuestro", "nuestras", "ante", "cuanto"};
    return set;
}

// The number, unit, money and abbreviation words Verbalith's Spanish writes without their
// accents or tildes, as they are spelled and stressed (veintidós, un millón, kilómetros, dólares,
// página, señor): by the rules of the written accent, "veintidos" would be stressed on its "ti",
// "kilometros" on its "me" and "pagina" on its "gi", and "senor" has no ñ.
const std::map<std::string, std::string, std::less<>>& numberWordAccents() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"dieciseis", "dieciséis"}, {"veintidos", "veintidós"}, {"veintitres", "veintitrés"},
        {"veintiseis", "veintiséis"}, {"veintiun", "veintiún"},  {"millon", "millón"},
        {"billon", "billón"},       {"trillon", "trillón"},     {"cuatrillon", "cuatrillón"},
        {"kilometro", "kilómetro"}, {"kilometros", "kilómetros"}, {"centimetro", "centímetro"},
        {"centimetros", "centímetros"}, {"milimetro", "milímetro"}, {"milimetros", "milímetros"},
        {"centimo", "céntimo"},     {"centimos", "céntimos"},   {"dolar", "dólar"},
        {"dolares", "dólares"},     {"pagina", "página"},       {"paginas", "páginas"},
        {"numero", "número"},       {"telefono", "teléfono"},   {"capitulo", "capítulo"},
        {"despues", "después"},     {"mediodia", "mediodía"},   {"etcetera", "etcétera"},
        {"compania", "compañía"},   {"anonima", "anónima"},     {"senor", "señor"},
        {"senora", "señora"},       {"senorita", "señorita"},   {"cubico", "cúbico"},
        {"cubicos", "cúbicos"}};
    return table;
}

// An ordinal or superlative written without its accent, as it is stressed: the ending -simo,
// -cimo or -ptimo makes every such word stressed on the syllable before it (vigésimo, décimo,
// séptimo, altísimo), which the rules of the written accent would not find.
std::string withOrdinalAccent(std::string word) {
    static constexpr std::pair<std::string_view, std::string_view> endings[] = {
        {"esim", "ésim"}, {"ecim", "écim"}, {"eptim", "éptim"}, {"isim", "ísim"}};
    std::string_view stem = word;
    if (stem.ends_with('s')) stem.remove_suffix(1);
    if (!stem.ends_with('o') && !stem.ends_with('a')) return word;
    stem.remove_suffix(1);
    for (const auto& [plain, accented] : endings) {
        if (stem.size() > plain.size() && stem.ends_with(plain)) {
            word.replace(stem.size() - plain.size(), plain.size(), accented);
            return word;
        }
    }
    return word;
}

// Uno and veintiuno lose their o before mil and the large numbers as before a noun (un millón,
// veintiún mil, ciento un millones), which Verbalith writes in full as it reads the number alone;
// so do primero and tercero ending an ordinal of tens before the word it qualifies (el vigésimo
// primer aniversario; el vigésimo primero de la lista). Only after a determiner: after its noun
// it keeps the o (el capítulo vigésimo primero), and before a verb it stands for the noun (el
// vigésimo primero llegó).
std::optional<std::string_view> apocope(std::string_view determiner, std::string_view previous, std::string_view word,
                                        std::string_view next) {
    static const StringSet scales = {"mil", "millón", "millon", "millones", "billón", "billon", "billones",
                                     "trillón", "trillon", "trillones"};
    if (scales.contains(next)) {
        if (word == "uno") return "un";
        if (word == "veintiuno") return "veintiún";
    }
    static const StringSet tens = {"decimo", "décimo", "vigesimo", "vigésimo", "trigesimo", "trigésimo",
                                   "cuadragesimo", "cuadragésimo", "quincuagesimo", "quincuagésimo",
                                   "sexagesimo", "sexagésimo", "septuagesimo", "septuagésimo",
                                   "octogesimo", "octogésimo", "nonagesimo", "nonagésimo"};
    static const StringSet determiners = {"el", "la", "los", "las", "del", "al", "su", "sus", "mi", "tu",
                                          "este", "ese", "aquel", "nuestro", "vuestro"};
    // A verb the ordinal could take: the ones most often after it, and the stressed last vowel of a
    // past or a future (llegó, será).
    static const StringSet verbs = {"es", "fue", "era", "ha", "tiene", "trata", "está", "son"};
    const auto stressedEnd = [](std::string_view w) {
        for (const std::string_view end : {"á", "é", "í", "ó", "ú"})
            if (w.ends_with(end)) return true;
        return false;
    };
    if ((word == "primero" || word == "tercero") && tens.contains(previous) && determiners.contains(determiner) &&
        !next.empty() && !unstressedWords().contains(next) && !secondaryWords().contains(next) && !verbs.contains(next) &&
        !stressedEnd(next))
        return word == "primero" ? "primer" : "tercer";
    return std::nullopt;
}

const StringSet& pauseMarks() {
    static const StringSet set = {",", ".", "!", "?", ";", ":", "—", "…", "(", ")", "«", "»", "\"", "“", "”"};
    return set;
}

const StringSet& attachLeft() {
    static const StringSet set = {",", ".", "!", "?", ";", ":", "…", ")", "»", "”"};
    return set;
}

const StringSet& attachRight() {
    static const StringSet set = {"¿", "¡", "(", "«", "“"};
    return set;
}

// Key names written short on keyboards and in manuals, said in full (Alt Izq+F1, Ctrl+Alt+Supr,
// Bloq Despl), and Alt said as written, never spelled in capitals. Each has three to five letters.
std::optional<std::string_view> keyName(std::string_view lower) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"ctrl", "control"}, {"izq", "izquierda"}, {"dcha", "derecha"}, {"supr", "suprimir"},
        {"esc", "escape"},   {"impr", "imprimir"}, {"pant", "pantalla"},  {"alt", "alt"},
        {"bloq", "bloqueo"}, {"despl", "desplazamiento"}};
    if (lower.size() < 3 || lower.size() > 5) return std::nullopt;
    for (const auto& [written, said] : names)
        if (written == lower) return said;
    return std::nullopt;
}

// Two-letter English keywords of code, said as words when written alone in capitals (IF, ON).
const StringSet& englishKeywords() {
    static const StringSet set = {"as", "at", "by", "do", "go", "if", "in", "is", "of", "on", "or", "to", "up"};
    return set;
}

const std::map<std::string, std::string, std::less<>>& letterNames() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"a", "a"}, {"b", "be"}, {"c", "ce"}, {"d", "de"}, {"e", "e"}, {"f", "efe"}, {"g", "ge"},
        {"h", "ache"}, {"i", "i"}, {"j", "jota"}, {"k", "ka"}, {"l", "ele"}, {"m", "eme"}, {"n", "ene"},
        {"ñ", "eñe"}, {"o", "o"}, {"p", "pe"}, {"q", "cu"}, {"r", "ere"}, {"s", "ese"}, {"t", "te"},
        {"u", "u"}, {"v", "uve"}, {"w", "uvedoble"}, {"x", "equis"}, {"y", "igriega"}, {"z", "zeta"},
    };
    return table;
}

bool isNasal(char32_t scalar) { return std::u32string_view(U"mnɲŋ").find(scalar) != std::u32string_view::npos; }

bool isVocalic(char32_t scalar) {
    return std::u32string_view(U"aeiouɛIAWOɪʊ").find(scalar) != std::u32string_view::npos;
}

bool isApproximantNext(char32_t scalar) {
    return std::u32string_view(U"ɾlwjr").find(scalar) != std::u32string_view::npos;
}

enum class ItemKind { word, acronym, punctuation };

struct Item {
    ItemKind kind;
    std::string text;
    SpanishG2P::Stress stress = SpanishG2P::Stress::primary;
};

struct Piece {
    bool isWord;
    std::string text;
};

std::string joinPieces(const std::vector<Piece>& pieces) {
    std::string out;
    for (const auto& piece : pieces) {
        if (!piece.isWord && attachLeft().contains(piece.text)) {
            out.resize(platform::unicode::trimmingTrailingAscii(out, " ").size());
            out += piece.text + " ";
        } else if (!piece.isWord && attachRight().contains(piece.text)) {
            out += piece.text;
        } else {
            out += piece.text + " ";
        }
    }
    return std::string(platform::unicode::trimmingSpacesAndTabs(out));
}

}  // namespace

std::vector<SpanishG2P::Token> SpanishG2P::tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::string buffer;
    for (const auto cluster : platform::unicode::graphemes(text)) {
        const char32_t first = firstScalar(cluster);
        if (platform::unicode::isAlphabetic(first)) {
            buffer += cluster;
            continue;
        }
        if (!buffer.empty()) tokens.push_back({std::exchange(buffer, {}), true});
        if (platform::unicode::isWhiteSpace(first) || platform::unicode::hasNumericType(first) || cluster == "_") continue;
        tokens.push_back({std::string(cluster), false});
    }
    if (!buffer.empty()) tokens.push_back({buffer, true});
    return tokens;
}

bool SpanishG2P::isAcronym(std::string_view word) {
    if (hasAsciiLowerCase(word)) return false;
    const std::string lower = platform::unicode::lowercased(word);
    if (word != platform::unicode::uppercased(word) || word == lower) return false;
    const auto letters = characters(lower);
    for (const auto& letter : letters)
        if (!letterNames().contains(letter)) return false;
    static const StringSet vowelsAndY = {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú", "ü", "y"};
    if (letters.size() == 1) return !vowelsAndY.contains(letters[0]);
    if (letters.size() < 2 || letters.size() > 5) return false;
    // Two vowels in capitals are letters (la UE, EE. UU.): no word of them is written so.
    static const StringSet vowels = {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú"};
    if (letters.size() == 2 && vowels.contains(letters[0]) && vowels.contains(letters[1])) return true;
    // Three letters or fewer are read as a word only where Spanish could say them (ONU, IVA, OFF,
    // and the roman numerals, left for the normalizer); spelled where their consonants cannot
    // begin or end a syllable (IBM, CPU, ADN).
    if (std::none_of(letters.begin(), letters.end(), [](const std::string& l) { return vowelsAndY.contains(l); }))
        return true;
    // No Spanish word writes uu or ii before another letter (UUID, IIOP; ASCII is said), nor ends
    // in a doubled stop (ICC, ECC, ADD), whatever a roman numeral does (VIII).
    if (!verbalith::tn::roman_value(word)) {
        for (std::size_t k = 0; k + 2 < letters.size(); ++k)
            if (letters[k] == letters[k + 1] && (letters[k] == "u" || letters[k] == "i")) return true;
        static const StringSet doubledStops = {"b", "c", "d", "g", "k", "t"};
        if (letters.size() > 2 && letters.back() == letters[letters.size() - 2] && doubledStops.contains(letters.back()))
            return true;
    }
    if (letters.size() > 3) return false;
    // Two capitals are letters (el ID, la IP) unless they write a Spanish word shouted (NO, YA),
    // an English keyword of code (IF, ON) or a roman numeral (IV); "id" and "os" in capitals are
    // the identifier and the operating system, not ir and vosotros.
    static const StringSet twoLetterWords = {
        "ah", "al", "da", "de", "di", "el", "en", "es", "eh", "fe", "ha", "he", "ir", "la", "le", "lo", "me", "mi",
        "ni", "no", "oh", "se", "si", "su", "te", "ti", "tu", "un", "uf", "va", "ve", "vi", "ya", "yo"};
    if (letters.size() == 2 && !verbalith::tn::roman_value(word))
        return !twoLetterWords.contains(lower) && !englishKeywords().contains(lower);
    static const StringSet roman = {"i", "v", "x", "l", "c", "d", "m"};
    if (std::all_of(letters.begin(), letters.end(), [](const std::string& l) { return roman.contains(l); }))
        return false;
    static const StringSet onsets = {"pr", "br", "tr", "dr", "cr", "gr", "fr", "pl", "bl", "cl", "gl", "fl", "ch", "ll", "th"};
    std::vector<std::string> runs(1);
    for (std::size_t k = 0; k < letters.size(); ++k) {
        if (vowelsAndY.contains(letters[k])) runs.emplace_back();
        else if (k == 0 || letters[k] != letters[k - 1]) runs.back() += letters[k];  // OFF is of
    }
    const std::size_t onset = characters(runs.front()).size();
    if (onset > 2 || (onset == 2 && !onsets.contains(runs.front()))) return true;
    return characters(runs.back()).size() > 1;
}

std::string SpanishG2P::spell(std::string_view word) {
    std::vector<std::string> names;
    for (const auto& letter : characters(platform::unicode::lowercased(word)))
        if (const auto found = letterNames().find(letter); found != letterNames().end())
            names.push_back(phonemizeWord(found->second, Stress::primary));
    std::string out;
    for (std::size_t k = 0; k < names.size(); ++k)
        out += k + 1 < names.size() ? platform::unicode::replacingBytes(names[k], "ˈ", "ˌ") : names[k];
    return out;
}

std::string SpanishG2P::applyAllophones(std::string_view phonemes, char32_t previous, bool firstPhoneOnly) {
    const std::u32string in = scalars(phonemes);
    std::u32string out;
    char32_t prev = previous;
    bool handled = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char32_t scalar = in[i];
        if (isStressMark(scalar) || (firstPhoneOnly && handled)) {
            out.push_back(scalar);
            continue;
        }
        char32_t next = 0;
        for (std::size_t k = i + 1; k < in.size() && next == 0; ++k)
            if (!isStressMark(in[k])) next = in[k];
        const bool strong = prev == 0 || isNasal(prev);
        const bool softens = !strong && next != 0 && (isVocalic(next) || isApproximantNext(next));
        switch (scalar) {
        case U'b': out.push_back(next == U't' || strong ? U'b' : U'β'); break;
        case U'd': out.push_back(softens ? U'ð' : U'd'); break;
        case U'ɡ': out.push_back(softens ? U'ɣ' : U'ɡ'); break;
        case U'n':
            out.push_back(next == U'b' || next == U'p' || next == U'f' ? U'm' : next == U'ɡ' || next == U'x' ? U'ŋ' : U'n');
            break;
        case U'p':
            out.push_back(U'p');
            if (next == U't') out.push_back(U'ː');
            break;
        default: out.push_back(scalar);
        }
        prev = out.back();
        handled = true;
    }
    return utf8(out);
}

namespace {

bool isVowelLetter(const std::vector<std::string>& letters, std::size_t k) {
    static const StringSet vowels = {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú", "ü"};
    if (vowels.contains(letters[k])) return true;
    // A y before a consonant or at the end is the vowel i (Yzarn, tty).
    return letters[k] == "y" && (k + 1 == letters.size() || !vowels.contains(letters[k + 1]));
}

// Whether the consonant letters before a word's first vowel can begin a Spanish syllable as read:
// one consonant or digraph, a consonant and a liquid (tr, fl, chr), the learned pairs (psico-,
// gnomo, mnemo-, pterodáctilo, tsunami, English write), a glide after one (tweet, Nyasa, Kyoto),
// or s before any of these (stream, snapshot), which a Spanish reader says with an e in front.
bool isSayableOnset(const std::vector<std::string>& letters, std::size_t from) {
    static const StringSet digraphs = {"ch", "ll", "rr", "sh", "th", "ph", "kh", "wh", "gh", "rh"};
    std::vector<std::string> units;
    for (std::size_t k = from; k < letters.size() && !isVowelLetter(letters, k); ++k) {
        // An h is silent only before a vowel (hola); before a consonant it is a letter said by
        // its name (hdparm), and so after a letter spelled before it (chmod: "ce hache mod").
        if (k == from && letters[k] == "h" && k + 1 < letters.size() && isVowelLetter(letters, k + 1)) continue;
        if (k + 1 < letters.size() && digraphs.contains(letters[k] + letters[k + 1])) {
            units.push_back(letters[k] + letters[k + 1]);
            ++k;
        } else {
            units.push_back(letters[k]);
        }
    }
    static const StringSet beforeLiquid = {"p", "b", "v", "f", "c", "k", "g", "t", "d", "ch", "ph", "th", "kh"};
    static const StringSet learned = {"ps", "pn", "pt", "gn", "mn", "kn", "ts", "tz", "tl", "wr"};
    const auto pairIsSayable = [&](const std::string& first, const std::string& second) {
        return ((second == "l" || second == "r") && beforeLiquid.contains(first)) || second == "w" || second == "y" ||
               learned.contains(first + second);
    };
    if (!units.empty() && units.front() == "s") units.erase(units.begin());
    if (units.size() <= 1) return units.empty() || units.front() != "s";
    return units.size() == 2 && pairIsSayable(units[0], units[1]);
}

// A word whose first letters no Spanish syllable can begin with (gzip, mkdir, LZMA, Dvorak) is
// said with those letters by their names, as far as the rest can begin one ("ge zip", "eme ka
// dir"), and a word without a vowel by the names of all its letters (dpkg, gc), as a reader
// says them. Interjections without a vowel (mmm, pst, shh, brr) are said as written, and so is a
// lone consonant, which is mostly one elided before an apostrophe (l'Hospitalet).
std::optional<std::string> withUnsayableStartSpelled(std::string_view word) {
    // A vowel first or second begins a syllable: most words are told so by their first bytes.
    const auto isAsciiVowel = [](char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; };
    if (word.size() >= 2 && (isAsciiVowel(word[0]) || isAsciiVowel(word[1]))) return std::nullopt;
    const auto letters = characters(platform::unicode::lowercased(word));
    if (letters.size() < 2) return std::nullopt;
    for (const auto& letter : letters)
        if (!letterNames().contains(letter) && letter != "á" && letter != "é" && letter != "í" && letter != "ó" &&
            letter != "ú" && letter != "ü")
            return std::nullopt;
    bool hasVowel = false;
    for (std::size_t k = 0; k < letters.size(); ++k) hasVowel = hasVowel || isVowelLetter(letters, k);
    if (!hasVowel) {
        // A doubled first letter is an interjection only in mmm and zzz: ssh is letters, and so is
        // mm, the millimetres of «Milímetros (mm)».
        const bool doubledStart =
            letters[0] == letters[1] && ((letters[0] != "m" && letters[0] != "z") || letters.size() < 3);
        for (const std::string_view sounds : {"mh", "sht", "pst", "br", "gr", "z"})
            if (!doubledStart && std::all_of(letters.begin(), letters.end(),
                            [&](const std::string& letter) { return sounds.find(letter) != std::string_view::npos; }))
                return std::nullopt;
        return SpanishG2P::spell(word);
    }
    std::size_t spelled = 0;
    while (!isSayableOnset(letters, spelled)) ++spelled;
    if (spelled == 0) return std::nullopt;
    std::string prefix, rest;
    for (std::size_t k = 0; k < letters.size(); ++k) (k < spelled ? prefix : rest) += letters[k];
    return platform::unicode::replacingBytes(SpanishG2P::spell(prefix), "ˈ", "ˌ") +
           SpanishG2P::phonemizeWord(rest, SpanishG2P::Stress::primary);
}

// Whether most of the text's words hold a lower-case letter: then a word in capitals stands out
// from its line as a name written in capitals, where in a line written in capitals it is a word.
// Three capitals among lower-case words are an initialism read by its letters (el PID, la ABI,
// una URI, SET, NOT), though a Spanish reader could say them, and so are two that make an
// English keyword (la opción ON): only the initialisms Spanish says as words (ONU, IVA, ISO) and
// Spanish words written in capitals for emphasis (NO, SIN, CON, and the lexicon's words: la tecla
// FIN) are not. Four capitals are said where they can be (OTAN, SIDA, UNIX).
bool isInitialismAmongLowerCase(std::string_view word, std::string_view lower, const KokoroAneLexicon& lexicon) {
    static const StringSet saidAsWords = {"onu", "iva", "iso", "eta", "ave", "ere", "rae", "uci", "uvi", "opa"};
    if (hasAsciiLowerCase(word) || word != platform::unicode::uppercased(word) || word == lower) return false;
    const auto letters = characters(lower);
    if (letters.size() == 2) return englishKeywords().contains(lower);
    if (letters.size() != 3) return false;
    for (const auto& letter : letters)
        if (!letterNames().contains(letter)) return false;
    static const StringSet roman = {"i", "v", "x", "l", "c", "d", "m"};
    if (std::all_of(letters.begin(), letters.end(), [](const std::string& l) { return roman.contains(l); }))
        return false;
    return !saidAsWords.contains(lower) && !unstressedWords().contains(lower) && !secondaryWords().contains(lower) &&
           !lexicon.lower.contains(std::string(lower));
}

}  // namespace

std::string SpanishG2P::phonemize(std::string_view text, const KokoroAneLexicon& lexicon) {
    using platform::unicode::replacingBytes;
    std::string normalized = platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc);
    normalized = replacingBytes(normalized, "«", "“");
    normalized = replacingBytes(normalized, "»", "”");
    // An apostrophe parts the words (l'agua, don't) and is not said; the consonant it leaves
    // alone is elided (l', d', n't, 's), where any other lone consonant is a letter.
    static constexpr std::string_view apostropheMark = "\uE000";
    normalized = replacingBytes(normalized, "'", apostropheMark);
    normalized = phoneme_text::sayingSigns(MusicAccidentals::say(normalized, MusicAccidentals::spanish), signWords);
    const auto tokens = tokenize(normalized);
    const auto isApostrophe = [&](std::size_t j) {
        return j < tokens.size() && !tokens[j].isWord && (tokens[j].text == apostropheMark || tokens[j].text == "’");
    };

    const bool mostlyLowerCase = phoneme_text::mostlyLowerCase(tokens);
    std::vector<Item> items;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (!tokens[k].isWord) {
            if (tokens[k].text != apostropheMark) items.push_back({ItemKind::punctuation, tokens[k].text});
            continue;
        }
        std::string lw = platform::unicode::lowercased(tokens[k].text);
        if (const auto key = keyName(lw)) {
            items.push_back({ItemKind::word, std::string(*key), Stress::primary});
            continue;
        }
        // Alt Gr (AltGr) says its Gr by its letters, and Bloq Num is the numeric lock: gr and num
        // alone are grams and numbers written short.
        const bool afterKey = !items.empty() && items.back().kind == ItemKind::word;
        if (lw == "altgr" || (lw == "gr" && afterKey && items.back().text == "alt")) {
            if (lw == "altgr") items.push_back({ItemKind::word, "alt", Stress::primary});
            items.push_back({ItemKind::acronym, "gr", Stress::primary});
            continue;
        }
        if (lw == "num" && afterKey && items.back().text == "bloqueo") {
            items.push_back({ItemKind::word, "numérico", Stress::primary});
            continue;
        }
        const std::string_view word = lw;  // compared by size first
        if (word == std::string_view("uno") || word == std::string_view("veintiuno") || word == std::string_view("primero") ||
            word == std::string_view("tercero")) {
            const auto lowerWord = [&](std::size_t j) { return tokens[j].isWord ? platform::unicode::lowercased(tokens[j].text) : ""; };
            if (const auto shortened = apocope(k > 1 ? lowerWord(k - 2) : "", k > 0 ? lowerWord(k - 1) : "", lw, k + 1 < tokens.size() ? lowerWord(k + 1) : ""))
                lw = *shortened;
        }
        if (const auto accented = numberWordAccents().find(lw); accented != numberWordAccents().end())
            lw = accented->second;
        else lw = withOrdinalAccent(std::move(lw));
        Stress stress = unstressedWords().contains(lw)   ? Stress::none
                        : secondaryWords().contains(lw) ? Stress::secondary
                                                        : Stress::primary;
        const std::size_t after = k + 1 < tokens.size() && tokens[k + 1].text == apostropheMark ? k + 2 : k + 1;
        const std::string next = after < tokens.size() ? tokens[after].text : ".";
        if (stress != Stress::primary && pauseMarks().contains(next) && !opensQuotationOrBracket(next))
            stress = Stress::primary;
        // Before its flat or sharp, si and mi are notes, not "if" and "my" (Si bemol, Mi sostenido).
        static const StringSet accidentals = {"bemol", "sostenido", "becuadro"};
        if (stress != Stress::primary && accidentals.contains(platform::unicode::lowercased(next))) stress = Stress::primary;
        // A lone consonant before a hyphen is a letter (k-mode, x-ray), not one elided.
        const bool letterBeforeHyphen = characters(lw).size() == 1 && !unstressedWords().contains(lw) &&
                                        !secondaryWords().contains(lw) && lw != "y" && lw != "o" && lw != "a" &&
                                        lw != "e" && lw != "u" && next == "-";
        // A lone consonant away from an apostrophe is a letter too: la tecla q, el eje x, «m».
        static const StringSet consonants = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n",
                                             "ñ", "p", "q", "r", "s", "t", "v", "w", "x", "z"};
        // Between quotation marks (‘x’, 'c', ‘y’) it is quoted, whatever mark closes the quotation.
        const bool quoted = k > 0 && (tokens[k - 1].text == "‘" || (isApostrophe(k - 1) && isApostrophe(k + 1)));
        const bool letterAlone = lw.size() <= 2 && (consonants.contains(lw) || (quoted && lw == "y")) &&
                                 (quoted || (!isApostrophe(k + 1) && (k == 0 || !isApostrophe(k - 1))));
        // A vowel or Y alone in capitals inside a sentence of small letters is the letter (el
        // punto A, el eje Y), not the preposition or conjunction, written small there (and in
        // capitals in a line of capitals: GUERRA Y PAZ).
        static const StringSet sentenceOpeners = {".", "!", "?", "…", "¿", "¡", "“", "\"", "(", ":", "—"};
        // Between two capitalised words it is a title's conjunction (Guerra Y Paz).
        const auto capitalised = [&](std::size_t j) {
            return j < tokens.size() && tokens[j].isWord && platform::unicode::lowercased(tokens[j].text) != tokens[j].text;
        };
        // Before an article it opens a sentence written without its full stop (kilómetros A los).
        static const StringSet articles = {"el", "la", "los", "las", "un", "una", "unos", "unas"};
        const bool capitalVowelLetter = mostlyLowerCase && tokens[k].text.size() == 1 &&
                                        std::string_view("AEOUY").find(tokens[k].text[0]) != std::string_view::npos &&
                                        k > 0 && (tokens[k - 1].isWord || !sentenceOpeners.contains(tokens[k - 1].text)) &&
                                        !(k + 1 < tokens.size() && articles.contains(tokens[k + 1].text)) &&
                                        !(capitalised(k - 1) && capitalised(k + 1));
        const bool acronym = isAcronym(tokens[k].text) || letterBeforeHyphen || letterAlone || capitalVowelLetter ||
                             (mostlyLowerCase && isInitialismAmongLowerCase(tokens[k].text, lw, lexicon));
        items.push_back({acronym ? ItemKind::acronym : ItemKind::word, lw, stress});
    }

    std::vector<Piece> pieces;
    char32_t previous = 0;
    for (const auto& item : items) {
        if (item.kind == ItemKind::punctuation) {
            pieces.push_back({false, item.text});
            if (pauseMarks().contains(item.text)) previous = 0;
            continue;
        }
        std::optional<std::string> raw;
        bool fromLexicon = false;
        if (item.kind == ItemKind::acronym) {
            raw = spell(item.text);
        } else if (item.stress == Stress::primary) {
            if (const auto found = lexicon.caseSensitive.find(item.text); found != lexicon.caseSensitive.end()) raw = found->second;
            else if (const auto lower = lexicon.lower.find(platform::unicode::lowercased(item.text)); lower != lexicon.lower.end())
                raw = lower->second;
            fromLexicon = raw.has_value();
        }
        if (!raw && item.stress == Stress::primary) raw = withUnsayableStartSpelled(item.text);
        if (!raw) raw = item.text == "y" ? "i" : phonemizeWord(item.text, item.stress);

        std::string out = applyAllophones(*raw, previous, fromLexicon);
        const std::u32string clean = scalars(withoutStress(out));
        if (previous != 0 && !pieces.empty() && pieces.back().isWord && !clean.empty()) {
            std::u32string last = scalars(pieces.back().text);
            const char32_t f = clean.front();
            if (!last.empty()) {
                if (last.back() == U'n' && (f == U'p' || f == U'b')) last.back() = U'm';
                else if (last.back() == U'n' && (f == U'ɡ' || f == U'x')) last.back() = U'ŋ';
                else if (last.back() == U'd' && std::u32string_view(U"aeiou").find(f) != std::u32string_view::npos)
                    last.back() = U'ð';
                pieces.back().text = utf8(last);
            }
        }
        pieces.push_back({true, out});
        if (!clean.empty()) previous = clean.back();
    }
    return joinPieces(pieces);
}

}  // namespace kestrune::tts
