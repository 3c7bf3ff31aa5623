// The LuxTts English grapheme-to-phoneme converter: a pronunciation lexicon with context
// variants, multi-word phrases, homograph readings chosen by the words before, and for what the
// lexicon lacks word rules (known stems, prefixes and pairs of words), letter-to-sound rules and
// letter names. Loaded once from two files that ship with the package
// ("luxtts_en_us_lexicon.tsv.zz", raw DEFLATE, and "luxtts_en_us_g2p_aux.json"), then immutable:
// any number of threads may phonemize with one converter at once.
//
//   LuxTtsG2p g2p;                                  // from resourceFolder()
//   std::string ipa = g2p.phonemize("Hello, world.");
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace kestrune::tts {

class LuxTtsG2p {
public:
    // One lexicon line: the ordinary pronunciation and the variants by context.
    struct Row {
        std::string mid;
        std::optional<std::string> final, unstr, vowel, pause, start, rvar;
    };
    struct PhraseEntry {
        std::optional<std::string> mid, midcap, final, vowel, start, startcap, rvar;
        bool atEndOnly = false;
    };
    struct RawToken {
        std::string text;
        int64_t start = 0;  // Unicode scalars from the start of the text
        int64_t end = 0;    // exclusive
        bool operator==(const RawToken&) const = default;
    };
    struct Item {
        enum class Kind { word, hyph, literal };
        Kind kind = Kind::word;
        std::vector<std::string> texts;  // one text, or the compound's parts
    };

    static constexpr const char* lexiconFileName = "luxtts_en_us_lexicon.tsv.zz";
    static constexpr const char* auxFileName = "luxtts_en_us_g2p_aux.json";

    // The folder init() reads both files from: set by the program (or a test), else the
    // installed data folder.
    static void setResourceFolder(std::filesystem::path folder);
    static std::filesystem::path resourceFolder();

    // Throws LuxTtsError ("bundled G2P resources missing" and the loader's errors).
    LuxTtsG2p();
    // Throws LuxTtsError, std::filesystem::filesystem_error for an unreadable file, and
    // nlohmann::json::parse_error for an auxiliary file that is not JSON.
    LuxTtsG2p(const std::filesystem::path& lexiconPath, const std::filesystem::path& auxPath);

    std::optional<Row> lookup(std::string_view word) const;

    // A stop request ends either with CancellationError, between pieces of the text and its words.
    std::string phonemize(std::string_view text, const std::stop_token& stop = {}) const;
    std::string phonemizeNormalized(std::string_view text, const std::stop_token& stop = {}) const;

    // Word rules.
    static std::vector<RawToken> rawTokens(std::string_view text);
    static std::vector<std::string> camelParts(std::string_view word);
    static std::string letterNameWithStress(std::string_view name, std::string_view mark);
    std::string spellLetters(std::string_view word) const;
    static std::string suffixS(std::string_view pronunciation);
    static std::optional<char32_t> firstPhone(std::string_view pronunciation);
    // A stop request ends it, and the next two, with CancellationError: a word may be a megabyte long.
    std::string oovPron(std::string_view word, const std::stop_token& stop = {}) const;
    // A word the lexicon lacks said from one it holds: an ending on a known stem (proverbs,
    // flogged, cleverer), a prefix on a known word or two known words of `compoundPart` letters
    // at least (flowcharts; 0 for none). None otherwise. `lowerWord` is in lower case.
    std::optional<std::string> derivedPron(std::string_view lowerWord, std::size_t compoundPart) const;
    // A lower-case word that neither the lexicon nor `derivedPron` reads and no English word could
    // be, partly or wholly spelled (usb, cgroup as c group); none for a word that could be one.
    // With `knownRestOnly`, only a word whose rest after the spelled letters the lexicon holds
    // (Wget as W get: a name may open with sounds English words do not, as Nguyen does).
    std::optional<std::string> unsayableLetters(std::string_view lowerWord, bool knownRestOnly = false) const;
    // English letter-to-sound rules for a lower-case word with a vowel (Torvalds, Tolkien); none
    // for a word of fewer than three letters, without a vowel or with other characters.
    static std::optional<std::string> letterToSound(std::string_view lowerWord, const std::stop_token& stop = {});

    // Variant selection for one unit of a clause, given what follows it.
    std::string selectWord(std::string_view word, const std::optional<std::string>& flag, bool atEnd, bool atStart,
                           std::optional<char32_t> nextFirstPhone, bool nextIsBreak, bool stressedAfter,
                           const std::stop_token& stop = {}) const;
    std::string selectHyph(const std::vector<std::string>& parts, const std::optional<std::string>& flag, bool atEnd,
                           bool atStart, std::optional<char32_t> nextFirstPhone, bool nextIsBreak,
                           bool stressedAfter) const;
    std::string selectPhrase(const PhraseEntry& entry, const std::vector<std::string>& words, bool atEnd, bool atStart,
                             std::optional<char32_t> nextFirstPhone, bool nextIsBreak) const;

    // One pronunciation per unit of the clause (phrases cover several items); `breakBefore`
    // holds one entry per item.
    std::vector<std::string> phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                             const std::vector<bool>& breakBefore,
                                             const std::stop_token& stop = {}) const;

    int64_t maxPhraseLength() const { return tables_->maxPhraseLength; }
    bool inAllcapsWords(std::string_view word) const;
    bool inPauseWords(std::string_view word) const;
    std::size_t entryCount() const { return tables_->entries.size(); }
    const std::map<std::string, std::map<std::string, std::string>>& homographs() const { return tables_->homographs; }
    const std::map<std::string, std::string>& letters() const { return tables_->letters; }
    std::optional<PhraseEntry> phrase(std::string_view key) const;

private:
    using StringSet = std::unordered_set<std::string>;
    // Keys are stored in NFC so that canonically equivalent spellings meet.
    struct Tables {
        std::unordered_map<std::string, Row> entries;
        std::size_t longestEntry = 0;  // bytes of the longest spelling in `entries`
        std::unordered_map<std::string, PhraseEntry> phrases;
        int64_t maxPhraseLength = 1;
        std::map<std::string, std::map<std::string, std::string>> homographs;
        StringSet verbf, verbsf, nounf, pastf, verbextend, pauseWords, allcapsWords;
        std::map<std::string, std::string> letters;
    };
    struct Counters {
        int64_t verbLeft = 0, verbsLeft = 0, nounLeft = 0, pastLeft = 0;
        std::optional<std::string> homographKey(std::string_view token) const;
    };

    void updateCounters(Counters& counters, std::string_view word) const;
    // The homograph reading the words beside item `k` choose (EnglishHeteronyms), when it has one.
    bool homographAfterAgain(std::string_view lowerWord) const;
    std::optional<std::string> heteronymFlag(const std::vector<Item>& items, const std::vector<bool>& breakBefore,
                                             std::size_t k) const;
    std::string letterName(std::string_view letter) const;
    // The homograph table's name for a part of speech of EnglishHeteronyms ("v" is "verb").
    static std::string_view homographFlag(std::string_view part);

    std::shared_ptr<const Tables> tables_;
};

}  // namespace kestrune::tts
