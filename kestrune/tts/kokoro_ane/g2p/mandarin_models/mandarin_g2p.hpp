// The Mandarin front end: text to the Kokoro Mandarin phoneme string (bopomofo syllables with tone
// digits, punctuation and unread text copied between them). Numbers become words, punctuation and
// spaces are normalized, the characters are cut into custom-lexicon words, dictionary phrases and
// segmenter words, polyphonic single characters go to the classifier when there is one, and each
// stretch of syllables between two breaks gets erhua and tone sandhi before it is written. A string
// of digits read one by one (a telephone number, a year) is written as said, without sandhi.
//
// A value; phonemize() changes nothing, so copies may run at once. Its only wait is the classifier.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_custom_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2pw_model.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm.hpp"

namespace kestrune::tts {

class MandarinG2P {
public:
    using Syllable = MandarinPinyinNormalizer::Syllable;

    struct Pinyin {
        std::vector<std::string> readings;  // tone-marked
        std::int64_t hanziCount = 0;
        bool operator==(const Pinyin&) const = default;
    };
    struct Syllables {
        std::vector<Syllable> syllables;
        bool operator==(const Syllables&) const = default;
    };
    struct Punctuation {
        std::string text;
        bool operator==(const Punctuation&) const = default;
    };
    struct Literal {
        std::string text;
        bool operator==(const Literal&) const = default;
    };
    struct BopomofoOverride {
        std::string text;
        bool operator==(const BopomofoOverride&) const = default;
    };
    using Segment = std::variant<Pinyin, Syllables, Punctuation, Literal, BopomofoOverride>;

    struct PolyphoneTarget {
        std::int64_t segmentIdx = 0;
        std::int64_t charPos = 0;
        bool operator==(const PolyphoneTarget&) const = default;
    };
    struct SegmentResult {
        std::vector<Segment> segments;
        std::vector<PolyphoneTarget> targets;
    };

    MandarinG2P(MandarinPinyinDict dict, std::optional<MandarinJiebaHmm> jiebaHmm,
                std::shared_ptr<const MandarinG2pwModel> g2pw);
    MandarinG2P(MandarinPinyinDict dict, MandarinCustomLexicon customLexicon);

    const MandarinCustomLexicon& customLexicon() const { return customLexicon_; }
    void setCustomLexicon(MandarinCustomLexicon lexicon) { customLexicon_ = std::move(lexicon); }

    // A word in Latin letters as English says it, in the voice's phonemes (App, Linux, GDP), none
    // when there is no reading; the word is then said by the Chinese names of its letters.
    using LatinWords = std::function<std::optional<std::string>(std::string_view word)>;

    // Throws KokoroAneError::inputProcessingFailed for text empty after normalization, or when
    // nothing at all could be written. A classifier failure is logged; dictionary readings stand.
    // A stop request ends the call with CancellationError.
    std::string phonemize(std::string_view text, const std::stop_token& stop = {}, const LatinWords& latinWords = {}) const;

    // Whether the text holds at least one Chinese character.
    static bool looksLikeHanzi(std::string_view text);
    // Full-width digits, Latin letters and the signs said with a number (％ ＃ ＠ ＆ ＋ ＝) as ASCII,
    // so that the normalizers read them (５．７５％ is a percentage); the voice has no symbol for the
    // full-width forms. Other characters, full-width punctuation among them, stay.
    static std::string foldingFullWidthForms(std::string_view text);
    // A percent sign set apart from its number by a blank (50 %, or after a no-break space) joined to it, so that the
    // normalizers read a percentage and not the sign's name; a format's sign (%d, %.2f) stays apart.
    static std::string joiningPercentToNumber(std::string_view text);
    // The text as the normalizers are given it: full-width forms folded, percentages joined, signs
    // of arithmetic in words (√ 根号, × 乘).
    static std::string beforeNormalizing(std::string_view text);

    // Full-width punctuation to ASCII, corner brackets to curly quotes, white-space runs to one
    // space, trimmed.
    static std::string normalizeText(std::string_view text);

    SegmentResult segment(const std::vector<std::string>& chars, const std::stop_token& stop = {},
                          const LatinWords& latinWords = {}) const;

private:
    // One normalized piece's phonemes, possibly empty.
    std::string phonemizePiece(const std::string& normalized, const std::stop_token& stop, const LatinWords& latinWords) const;
    static void emitLexiconHit(const std::vector<MandarinCustomLexicon::Token>& tokens, std::vector<Segment>& segments);

    MandarinPinyinDict dict_;
    std::optional<MandarinJiebaHmm> jiebaHmm_;
    std::shared_ptr<const MandarinG2pwModel> g2pw_;
    MandarinCustomLexicon customLexicon_;
};

}  // namespace kestrune::tts
