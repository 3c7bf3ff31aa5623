// kestrune_tts_phoneme_oracle: real sentences through one of our synthesis front ends and through
// eSpeak NG, word by word; lists the words whose stressed vowel or stress differs.
//
//   build/bench/kestrune_tts_phoneme_oracle [--language en|es|fr] [--front-end kokoro|styletts2|luxtts]
//       [--limit N] [--list FILE] [--list-unstressed FILE] [--every-sentence] [FILE...]
//
// The files are fortune databases (entries between "%" lines), Debian changelogs (.gz read with
// gzip), the dpkg status file (its Description fields) or plain text; without files the
// language's fortunes and package descriptions are read. Words that a front end leaves to its
// neural model (absent here) are not compared. It prints the counts and, per differing reading,
// how often it came, our phonemes, eSpeak NG's and one sentence it came in, most frequent first.
// Words a Spanish or French front end says for the signs + = % & _ are set aside on both sides.
// Sentences that are mostly digits and signs are skipped unless --every-sentence is given.
// Words without a primary stress on one side (function words, which eSpeak NG leaves unstressed)
// are counted apart: stressed by one side only, or, stressed by neither, with full vowels that
// differ; --list-unstressed writes those readings as the list does, each with its kind.
// ORACLE_TRACE=1 in the environment prints the normalized text and both sides word by word.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/phoneme_oracle_compare.hpp"
#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/music_accidentals.hpp"
#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/sentence_full_stop.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "test_support/paths/beside_program.hpp"

namespace {

namespace fs = std::filesystem;
namespace oracle = kestrune::tts::phoneme_oracle;
using namespace kestrune::tts;

// ---- The corpus --------------------------------------------------------------------------------

std::string readWhole(const fs::path& file) {
    if (file.extension() == ".gz") {
        const std::string command = "gzip -dc '" + file.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        if (!pipe) return {};
        std::string out;
        char buffer[65536];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, got);
        return out;
    }
    return platform::readFile(file);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
}

// Paragraphs of running text: entries of a fortune file, changelog items, package descriptions.
std::vector<std::string> paragraphs(const fs::path& file) {
    const std::string text = readWhole(file);
    const std::string name = file.filename().string();
    std::vector<std::string> out;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) out.push_back(std::exchange(current, {}));
    };
    const auto add = [&](std::string_view line) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return;
        if (!current.empty()) current += ' ';
        current += line.substr(first);
    };
    if (name == "status") {
        bool inDescription = false;
        for (const std::string& line : lines(text)) {
            if (line.starts_with("Description: ")) {
                flush();
                inDescription = true;
                add(line.substr(13));
                current += '.';
            } else if (inDescription && line.starts_with(" ")) {
                if (line == " .") flush();
                else add(line);
            } else {
                flush();
                inDescription = false;
            }
        }
    } else if (name.find("changelog") != std::string::npos) {
        for (const std::string& line : lines(text)) {
            if (line.starts_with("  * ") || line.starts_with("    - ")) {
                flush();
                add(line.substr(4));
            } else if (line.starts_with("    ") && !current.empty()) {
                add(line);
            } else {
                flush();
            }
        }
    } else {
        for (const std::string& line : lines(text)) {
            if (line == "%" || line.empty()) flush();
            else if (line.find("\t-- ") == std::string::npos && !line.starts_with("\t\t")) add(line);
        }
    }
    flush();
    return out;
}

bool prose(std::string_view sentence) {
    std::size_t letters = 0, total = 0;
    for (std::size_t at = 0; at < sentence.size();) {
        const char32_t c = platform::unicode::decodeNext(sentence, at);
        ++total;
        if (platform::unicode::isAlphabetic(c) || c == U' ') ++letters;
    }
    return total >= 12 && total <= 300 && double(letters) >= 0.85 * double(total);
}

// Cut where the front ends cut: a full stop after "Mrs." or before "9" in "Jan. 9" ends no
// sentence, or the words around it would be read apart from what they belong to.
std::vector<std::string> sentences(const std::string& paragraph, std::string_view language) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t k = 0; k < paragraph.size(); ++k) {
        current += paragraph[k];
        const char c = paragraph[k];
        const bool end = (c == '.' || c == '!' || c == '?') && (k + 1 == paragraph.size() || paragraph[k + 1] == ' ') &&
                         (c != '.' || SentenceFullStop::endsSentence(current, std::string_view(paragraph).substr(k + 1), language));
        if (end) {
            const auto first = current.find_first_not_of(' ');
            if (first != std::string::npos) out.push_back(current.substr(first));
            current.clear();
        }
    }
    const auto first = current.find_first_not_of(' ');
    if (first != std::string::npos) out.push_back(current.substr(first));
    return out;
}

std::vector<fs::path> defaultFiles(std::string_view language) {
    std::vector<fs::path> files;
    const fs::path fortunes = "/usr/share/games/fortunes";
    const auto add = [&](const fs::path& folder, bool suffixed) {
        std::error_code error;
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || path.has_extension() != suffixed) continue;
            if (suffixed && path.extension() != ".fortunes") continue;
            found.push_back(path);
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    };
    if (language == "en") {
        add(fortunes, false);
        files.push_back("/var/lib/dpkg/status");
    } else {
        add(fortunes / language, true);
        files.push_back(fortunes / language / "debian-hints");
    }
    return files;
}

// ---- The front ends ----------------------------------------------------------------------------

struct FrontEnd {
    std::function<std::string(std::string_view)> normalize;
    std::function<std::string(std::string_view)> phonemize;  // of normalized text; empty for nothing
    // The words the phonemizer says for signs left in normalized text (+ = % & _), if it says any.
    std::optional<phoneme_text::SignWords> signWords;
};

const fs::path dataFolder = test_support::besideProgram(KESTRUNE_DATA_DIR);
const fs::path kokoroFolder = dataFolder / "Ambrevo/kokoro-82m-coreml";

std::pair<LexiconAssetCache::Lexicon, LexiconAssetCache::Lexicon> englishLexicons() {
    LexiconAssetCache::Lexicon lower, caseSensitive;
    const auto document = nlohmann::json::parse(platform::readFile(kokoroFolder / "us_lexicon_cache.json"));
    for (const auto& [word, tokens] : document["lower"].items()) lower[word] = tokens.get<std::vector<std::string>>();
    for (const auto& [word, tokens] : document["caseSensitive"].items())
        caseSensitive[word] = tokens.get<std::vector<std::string>>();
    return {std::move(lower), std::move(caseSensitive)};
}

FrontEnd makeFrontEnd(std::string_view language, std::string_view name, EnglishDialect dialect) {
    const auto guarded = [](auto phonemize) {
        return [phonemize](std::string_view text) -> std::string {
            try {
                return phonemize(text);
            } catch (const std::exception&) {
                return {};
            }
        };
    };
    if (language == "es") {
        auto lexicon = std::make_shared<KokoroAneLexicon>(KokoroAneLexicon::load(kokoroFolder / "es_lexicon_cache.json"));
        // The accidentals the front end says as words (Si♭), written as them for both sides.
        return {[](std::string_view text) {
                    return MusicAccidentals::say(verbalithNormalizePieceByPiece(RomanceWrittenSigns::spanish(text), "es", {}), MusicAccidentals::spanish);
                },
                guarded([lexicon](std::string_view text) { return SpanishG2P::phonemize(text, *lexicon); }),
                SpanishG2P::signWords};
    }
    if (language == "fr") {
        auto g2p = std::make_shared<FrenchG2P>(KokoroAneLexicon::load(kokoroFolder / "fr_lexicon_cache.json"),
                                               [](const std::string&) { return std::optional<std::string>(); });
        return {[](std::string_view text) {
                    return MusicAccidentals::say(verbalithNormalizePieceByPiece(RomanceWrittenSigns::french(text), "fr", {}), MusicAccidentals::french);
                },
                guarded([g2p](std::string_view text) { return g2p->phonemize(text); }), FrenchG2P::signWords};
    }
    if (name == "luxtts") {
        LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
        auto g2p = std::make_shared<LuxTtsG2p>();
        return {[](std::string_view text) { return LuxTtsEnglishNormalizer::normalize(text); },
                guarded([g2p](std::string_view text) { return g2p->phonemizeNormalized(text); }), std::nullopt};
    }
    auto [lower, caseSensitive] = englishLexicons();
    if (name == "styletts2") {
        // A model that is not there: the words it would say pass through as their letters.
        static G2PModel absentModel;
        auto phonemizer = std::make_shared<StyleTTS2Phonemizer>(std::move(lower), std::move(caseSensitive), absentModel);
        return {[dialect](std::string_view text) { return EnglishTextNormalizer::normalizeForFrontend(text, dialect); },
                guarded([phonemizer](std::string_view text) { return phonemizer->phonemize(text); }), std::nullopt};
    }
    auto phonemizer = std::make_shared<KokoroAneEnglishPhonemizer>(
        KokoroAneEnglishPhonemizer{std::move(lower), std::move(caseSensitive), {}, {}});
    return {[dialect](std::string_view text) { return EnglishTextNormalizer::normalizeForFrontend(text, dialect); },
            guarded([phonemizer](std::string_view text) {
                return phonemizer->phonemize(text, [](const std::string&) { return std::optional<KokoroAneEnglishPhonemizer::Tokens>(); });
            }),
            std::nullopt};
}

// The words of normalized text as the front ends cut it: letters, digits, apostrophes and hyphens.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& token : KokoroAneEnglishPhonemizer::splitWords(text)) {
        std::size_t at = 0;
        const char32_t first = platform::unicode::decodeNext(token, at);
        if (platform::unicode::isAlphabetic(first) || platform::unicode::hasNumericType(first)) out.push_back(token);
    }
    return out;
}

// Our words of normalized text, each marked when it is said for a sign (the "más" of Ctrl+C), and
// the text eSpeak NG reads: the same with those signs made blanks. eSpeak NG says some of the signs
// and not others, and runs the rest into a neighbour, so the words said for them are set aside on
// both sides and the other words compare as they would without them.
struct SpokenWords {
    std::vector<std::string> words;
    std::vector<bool> forSign;
    std::string theirText;
};

SpokenWords spokenWords(std::string_view normalized, const std::optional<phoneme_text::SignWords>& signWords) {
    SpokenWords out;
    if (!signWords) {
        out.words = words(normalized);
        out.forSign.assign(out.words.size(), false);
        out.theirText = normalized;
        return out;
    }
    // Markers no text holds stand where the words go, so that the words of each sign are known.
    static constexpr phoneme_text::SignWords markers = {"qqsignplusqq", "qqsignequalsqq", "qqsignpercentqq",
                                                        "qqsignampersandqq", "qqsignunderscoreqq"};
    const std::pair<std::string_view, std::string_view> said[] = {
        {markers.plus, signWords->plus}, {markers.equals, signWords->equals}, {markers.percent, signWords->percent},
        {markers.ampersand, signWords->ampersand}, {markers.underscore, signWords->underscore}};
    for (std::string token : words(phoneme_text::sayingSigns(normalized, markers))) {
        bool whole = false;
        for (const auto& [marker, phrase] : said) {
            // The phrase stays one entry: the phonemizer may join its words into one group.
            if (token == marker) {
                out.words.emplace_back(phrase);
                out.forSign.push_back(true);
                whole = true;
                break;
            }
            // A marker the cut left inside a token is said as its words, as the phonemizer says it.
            for (std::size_t at; (at = token.find(marker)) != std::string::npos;) token.replace(at, marker.size(), phrase);
        }
        if (whole) continue;
        out.words.push_back(token);
        out.forSign.push_back(false);
    }
    out.theirText = phoneme_text::sayingSigns(normalized, {" ", " ", " ", " ", " "});
    return out;
}

// Phoneme groups with the punctuation between them dropped.
std::vector<std::string> groups(std::string_view phonemes) {
    std::vector<std::string> out;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) out.push_back(std::exchange(current, {}));
    };
    for (std::size_t at = 0; at < phonemes.size();) {
        const std::size_t start = at;
        const char32_t c = platform::unicode::decodeNext(phonemes, at);
        using Category = platform::unicode::GeneralCategory;
        const auto category = platform::unicode::generalCategory(c);
        if (c == U' ') flush();
        else if ((category >= Category::Lu && category <= Category::Me) || c == U'ˈ' || c == U'ˌ' || c == U'ː')
            current.append(phonemes.substr(start, at - start));
    }
    flush();
    return out;
}

// ---- The reference -----------------------------------------------------------------------------

// eSpeak NG reads a vowel and its combining accent as the bare vowel (the GIMP help is written
// decomposed: "seleccio\u0301n" became selˈekθjon), so it is handed the composed form.
std::vector<std::string> espeakWords(const std::string& decomposable) {
    const std::string text = platform::unicode::normalize(decomposable, platform::unicode::NormalizationForm::nfc);
    std::string out;
    const void* pointer = text.c_str();
    while (pointer != nullptr) {
        const char* phonemes = espeak_TextToPhonemes(&pointer, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        if (phonemes == nullptr) break;
        out += phonemes;
        out += ' ';
    }
    return groups(out);
}

// ---- The comparison ----------------------------------------------------------------------------

struct Difference {
    std::size_t count = 0;
    std::string sentence;
};

struct Counts {
    std::size_t sentences = 0, words = 0, compared = 0, disagreements = 0, unresolved = 0, unstressed = 0,
                unaligned = 0, setAside = 0, stressedByUs = 0, stressedByThem = 0, vowelsDiffer = 0;
};

std::string lower(std::string_view word) { return platform::unicode::lowercased(word); }

}  // namespace

int main(int argc, char** argv) {
    std::string language = "en", frontEndName = "kokoro", listFile, unstressedListFile;
    EnglishDialect dialect = EnglishDialect::american;
    std::size_t limit = 4000;
    bool everySentence = false;  // also those with digits and signs, which the normalizers read
    std::vector<fs::path> files;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        const auto value = [&]() -> std::string {
            if (k + 1 >= argc) {
                std::cerr << "kestrune_tts_phoneme_oracle: " << argument << " needs a value\n";
                std::exit(2);
            }
            return argv[++k];
        };
        if (argument == "--language") language = value();
        else if (argument == "--front-end") frontEndName = value();
        else if (argument == "--limit") limit = std::stoul(value());
        else if (argument == "--list") listFile = value();
        else if (argument == "--dialect") {
            const std::string name = value();
            if (name != "american" && name != "british") {
                std::cerr << "kestrune_tts_phoneme_oracle: no English dialect " << name << " (american or british)\n";
                return 2;
            }
            dialect = name == "british" ? EnglishDialect::british : EnglishDialect::american;
        }
        else if (argument == "--list-unstressed") unstressedListFile = value();
        else if (argument == "--every-sentence") everySentence = true;
        else if (argument.starts_with("--")) {
            std::cerr << "usage: kestrune_tts_phoneme_oracle [--language en|es|fr] [--front-end kokoro|styletts2|luxtts]"
                         " [--dialect american|british] [--limit N] [--list FILE] [--list-unstressed FILE] [--every-sentence] [FILE...]\n";
            return 2;
        } else files.emplace_back(argument);
    }
    if (language != "en" && language != "es" && language != "fr") {
        std::cerr << "kestrune_tts_phoneme_oracle: no front end for the language " << language << "\n";
        return 2;
    }
    if (language != "en") frontEndName = "kokoro";
    // British English is read by Kokoro's front end alone, against eSpeak NG's British voice.
    if (dialect == EnglishDialect::british && (language != "en" || frontEndName != "kokoro")) {
        std::cerr << "kestrune_tts_phoneme_oracle: the British dialect is read by the Kokoro English front end only\n";
        return 2;
    }
    if (files.empty()) files = defaultFiles(language);
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
    const std::string voice = language != "en" ? language : dialect == EnglishDialect::british ? "en" : "en-us";
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0 ||
        espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::cerr << "kestrune_tts_phoneme_oracle: eSpeak NG has no voice " << voice << " (apt-get install espeak-ng)\n";
        return 1;
    }
    const FrontEnd frontEnd = makeFrontEnd(language, frontEndName, dialect);

    Counts counts;
    std::map<std::tuple<std::string, std::string, std::string>, Difference> differences;
    std::map<std::tuple<std::string, std::string, std::string, std::string>, Difference> unstressedDifferences;
    std::set<std::string> seen;
    for (const fs::path& file : files) {
        if (counts.sentences >= limit) break;
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            std::cerr << "kestrune_tts_phoneme_oracle: " << file.string() << " is not a readable file; skipped\n";
            continue;
        }
        for (const std::string& paragraph : paragraphs(file)) {
            for (const std::string& sentence : sentences(paragraph, language)) {
                if (counts.sentences >= limit) break;
                if ((!everySentence && !prose(sentence)) || !seen.insert(sentence).second) continue;
                ++counts.sentences;
                const std::string normalized = frontEnd.normalize(sentence);
                SpokenWords spoken = spokenWords(normalized, frontEnd.signWords);
                std::vector<std::string>& ourWords = spoken.words;
                // Each word alone tells how many groups it makes; the sentence's groups, cut by
                // those counts, keep what the words around a word chose for it.
                std::vector<std::vector<std::string>> alone;
                std::size_t total = 0;
                for (const std::string& word : ourWords) {
                    alone.push_back(groups(frontEnd.phonemize(word)));
                    total += alone.back().size();
                }
                const std::vector<std::string> whole = groups(frontEnd.phonemize(normalized));
                // Where the words around one change how many groups it makes (capitals spelled
                // among lower-case words), the sentence's groups go to the words whose groups
                // alone they align with.
                std::vector<std::string> ours(ourWords.size());
                if (total == whole.size()) {
                    for (std::size_t k = 0, at = 0; k < ourWords.size(); ++k)
                        for (std::size_t g = 0; g < alone[k].size(); ++g) ours[k] += whole[at++];
                } else {
                    std::vector<std::string> flat;
                    std::vector<std::size_t> owner;
                    for (std::size_t k = 0; k < ourWords.size(); ++k)
                        for (const std::string& group : alone[k]) {
                            flat.push_back(group);
                            owner.push_back(k);
                        }
                    for (const oracle::Link& link : oracle::align(flat, whole)) {
                        if (link.ourCount == 0) continue;
                        for (std::size_t g = link.theirFirst; g < link.theirFirst + link.theirCount; ++g)
                            ours[owner[link.ourFirst]] += whole[g];
                    }
                }
                // The words said for signs go, with the groups they took.
                for (std::size_t k = ourWords.size(); k-- > 0;) {
                    if (!spoken.forSign[k]) continue;
                    ++counts.setAside;
                    ourWords.erase(ourWords.begin() + std::ptrdiff_t(k));
                    ours.erase(ours.begin() + std::ptrdiff_t(k));
                }
                for (std::size_t k = 0; k < ourWords.size(); ++k) {
                    std::string& joined = ours[k];
                    // An English word passed through as its letters was not resolved.
                    if (language == "en" && lower(joined) == lower(ourWords[k])) joined.clear();
                }
                const std::vector<std::string> theirs = espeakWords(spoken.theirText);
                if (std::getenv("ORACLE_TRACE")) {
                    std::cerr << normalized << "\n";
                    for (std::size_t k = 0; k < ours.size(); ++k) std::cerr << "[" << ourWords[k] << " " << ours[k] << "]";
                    std::cerr << "\n";
                    for (const auto& w : theirs) std::cerr << "[" << w << "]";
                    std::cerr << "\n";
                }
                counts.words += ourWords.size();
                for (const oracle::Link& link : oracle::align(ours, theirs)) {
                    if (link.ourCount != 1) {
                        counts.unaligned += link.ourCount;
                        continue;
                    }
                    const std::string& word = ourWords[link.ourFirst];
                    const std::string& mine = ours[link.ourFirst];
                    if (mine.empty()) {
                        ++counts.unresolved;
                        continue;
                    }
                    if (link.theirCount != 1) {
                        ++counts.unaligned;
                        continue;
                    }
                    const std::string& reference = theirs[link.theirFirst];
                    const auto ourNuclei = oracle::nuclei(mine, language), theirNuclei = oracle::nuclei(reference, language);
                    const auto differs = oracle::disagree(ourNuclei, theirNuclei);
                    if (!differs) {
                        ++counts.unstressed;
                        const oracle::Unstressed kind = oracle::compareUnstressed(ourNuclei, theirNuclei);
                        if (kind == oracle::Unstressed::same) continue;
                        const char* name = kind == oracle::Unstressed::stressedByUs     ? "stressed-by-us"
                                           : kind == oracle::Unstressed::stressedByThem ? "stressed-by-espeak"
                                                                                        : "vowels-differ";
                        ++(kind == oracle::Unstressed::stressedByUs     ? counts.stressedByUs
                           : kind == oracle::Unstressed::stressedByThem ? counts.stressedByThem
                                                                        : counts.vowelsDiffer);
                        Difference& difference = unstressedDifferences[{name, word, mine, reference}];
                        if (difference.count++ == 0) difference.sentence = sentence;
                        continue;
                    }
                    ++counts.compared;
                    if (!*differs) continue;
                    ++counts.disagreements;
                    Difference& difference = differences[{word, mine, reference}];
                    if (difference.count++ == 0) difference.sentence = sentence;
                }
            }
        }
    }

    std::vector<std::pair<std::tuple<std::string, std::string, std::string>, Difference>> sorted(differences.begin(),
                                                                                                  differences.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    std::ofstream listStream;
    if (!listFile.empty()) {
        listStream.open(listFile);
        if (!listStream) {
            std::cerr << "kestrune_tts_phoneme_oracle: cannot write " << listFile << "\n";
            return 1;
        }
    }
    std::ostream& list = listFile.empty() ? std::cout : listStream;
    for (const auto& [key, difference] : sorted) {
        const auto& [word, mine, reference] = key;
        list << difference.count << '\t' << word << '\t' << mine << '\t' << reference << '\t' << difference.sentence << '\n';
    }
    if (!unstressedListFile.empty()) {
        std::ofstream out(unstressedListFile);
        if (!out) {
            std::cerr << "kestrune_tts_phoneme_oracle: cannot write " << unstressedListFile << "\n";
            return 1;
        }
        std::vector<std::pair<std::tuple<std::string, std::string, std::string, std::string>, Difference>> byCount(
            unstressedDifferences.begin(), unstressedDifferences.end());
        std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
        for (const auto& [key, difference] : byCount) {
            const auto& [kind, word, mine, reference] = key;
            out << difference.count << '\t' << kind << '\t' << word << '\t' << mine << '\t' << reference << '\t'
                << difference.sentence << '\n';
        }
    }
    std::cout << "language " << language << ", front end " << frontEndName << ": " << counts.sentences
              << " sentences, " << counts.words << " words; " << counts.compared << " compared, "
              << counts.disagreements << " disagree (" << differences.size() << " distinct readings); not compared: "
              << counts.unresolved << " unresolved, " << counts.unstressed << " without a primary stress, "
              << counts.unaligned << " joined or unaligned, " << counts.setAside << " said for signs set aside\n"
              << "without a primary stress: " << counts.stressedByUs << " stressed by us only, " << counts.stressedByThem
              << " by eSpeak NG only, " << counts.vowelsDiffer << " unstressed with other full vowels\n";
    espeak_Terminate();
    return 0;
}
