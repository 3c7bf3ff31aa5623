#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"

#include <algorithm>

#include "platform/base/file_io.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t position) {
    return static_cast<std::uint8_t>(bytes[position]);
}

// n readings of (u8 length, UTF-8 text) from `position`, which moves past them. `record` is the
// start of the error place ("singles", "phrases").
std::vector<std::string> readReadings(std::string_view bytes, std::size_t& position, std::size_t count,
                                      const std::string& record) {
    std::vector<std::string> readings;
    readings.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (position >= bytes.size()) throw MandarinPinyinDict::LoadError::truncated(record + " pinyin");
        const std::size_t length = byteAt(bytes, position);
        if (position + 1 + length > bytes.size())
            throw MandarinPinyinDict::LoadError::truncated(record + " pinyin payload");
        const auto text = bytes.substr(position + 1, length);
        if (!platform::unicode::isValidUtf8(text))
            throw MandarinPinyinDict::LoadError::truncated(record + " pinyin utf8");
        readings.emplace_back(text);
        position += 1 + length;
    }
    return readings;
}

}  // namespace

MandarinPinyinDict::MandarinPinyinDict(Phrases phrases, Singles singles) : singles_(std::move(singles)) {
    for (auto& [text, readings] : phrases) {
        maxPhraseCharCount_ =
            std::max(maxPhraseCharCount_, static_cast<std::int64_t>(platform::unicode::graphemeCount(text)));
        phrases_[platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc)] = std::move(readings);
    }
}

MandarinPinyinDict::Singles MandarinPinyinDict::parseSingles(std::string_view bytes) {
    Singles singles;
    std::size_t position = 0;
    while (position < bytes.size()) {
        if (position + 5 > bytes.size()) throw LoadError::truncated("singles");
        std::uint32_t codePoint = 0;
        for (int i = 3; i >= 0; --i) codePoint = (codePoint << 8) | byteAt(bytes, position + static_cast<std::size_t>(i));
        const std::size_t count = byteAt(bytes, position + 4);
        position += 5;
        singles[codePoint] = readReadings(bytes, position, count, "singles");
    }
    return singles;
}

MandarinPinyinDict::Phrases MandarinPinyinDict::parsePhrases(std::string_view bytes) {
    Phrases phrases;
    std::size_t position = 0;
    while (position < bytes.size()) {
        if (position + 3 > bytes.size()) throw LoadError::truncated("phrases");
        const std::size_t length = byteAt(bytes, position) | (static_cast<std::size_t>(byteAt(bytes, position + 1)) << 8);
        if (position + 3 + length > bytes.size()) throw LoadError::truncated("phrases payload");
        const auto text = bytes.substr(position + 2, length);
        if (!platform::unicode::isValidUtf8(text)) throw LoadError::truncated("phrases utf8");
        const std::size_t count = byteAt(bytes, position + 2 + length);
        position += 3 + length;
        // Canonically equivalent texts are one key: a later record replaces the earlier.
        phrases[platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc)] =
            readReadings(bytes, position, count, "phrases");
    }
    return phrases;
}

MandarinPinyinDict MandarinPinyinDict::load(const std::filesystem::path& singlesFile,
                                            const std::filesystem::path& phrasesFile) {
    auto singles = parseSingles(platform::readTextFile(singlesFile));
    auto phrases = parsePhrases(platform::readTextFile(phrasesFile));
    return MandarinPinyinDict(std::move(phrases), std::move(singles));
}

}  // namespace kestrune::tts
