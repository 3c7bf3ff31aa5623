// The nine languages of the multilingual grapheme-to-phoneme model: each one's code, the tag
// the model reads before a word, and the Kokoro voice prefixes that select it. Plain values.
//
//   MultilingualG2PLanguage::fromKokoroVoice("ff_siwis");   // french
//   MultilingualG2PLanguage(MultilingualG2PLanguage::french).prefix();   // "<fra>: "
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

class MultilingualG2PLanguage {
public:
    enum Value {
        americanEnglish, britishEnglish, spanish, french, hindi, italian, japanese, brazilianPortuguese, mandarinChinese,
    };

    constexpr MultilingualG2PLanguage(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 9> allCases = {americanEnglish, britishEnglish, spanish, french, hindi,
                                                      italian, japanese, brazilianPortuguese, mandarinChinese};

    // Exact, case-sensitive code ("eng-us", "fra", "por-bz", ...).
    static std::optional<MultilingualG2PLanguage> fromRawValue(std::string_view code);
    // The first two characters of a voice name against the prefixes, case-sensitively.
    static std::optional<MultilingualG2PLanguage> fromKokoroVoice(std::string_view voice);

    std::string_view rawValue() const;
    std::string_view charsiuCode() const { return rawValue(); }
    // "<" + code + ">: "
    std::string prefix() const;

private:
    Value value_;
};

}  // namespace kestrune::tts
