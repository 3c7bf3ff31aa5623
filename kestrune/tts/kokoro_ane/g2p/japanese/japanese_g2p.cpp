#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"

#include <system_error>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

bool isLineBreak(char32_t scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

JapaneseRomanizer::WordSet loadWordList(const std::filesystem::path& file) {
    const std::string text = platform::readTextFile(file);
    if (!platform::unicode::isValidUtf8(text))
        throw platform::FileError("read", file, std::make_error_code(std::errc::illegal_byte_sequence));
    return JapaneseG2P::readWordList(text);
}

}  // namespace

JapaneseG2P::JapaneseG2P(const std::filesystem::path& directory) : JapaneseG2P(directory, FolderIdentity(directory)) {}

// The dictionary's files and the word list are each opened by path.
JapaneseG2P::JapaneseG2P(const std::filesystem::path& directory, const FolderIdentity& identity)
    : tokenizer_(std::make_shared<const JapaneseMecabDictionary>(directory)),
      dictionaryWords_(loadWordList(directory / "ja_words.txt")) {
    if (!identity.isStillNamed()) throw KokoroAneError::folderReplaced(directory);
}

JapaneseRomanizer::WordSet JapaneseG2P::readWordList(std::string_view text) {
    JapaneseRomanizer::WordSet words;
    std::size_t lineStart = 0;
    const auto addLine = [&](std::size_t end) {
        if (end > lineStart) words.insert(std::string(platform::unicode::trimmingSpacesAndTabs(text.substr(lineStart, end - lineStart))));
    };
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        if (!isLineBreak(platform::unicode::decodeNext(text, position))) continue;
        addLine(start);
        if (text.substr(start, 2) == "\r\n") ++position;
        lineStart = position;
    }
    addLine(text.size());
    return words;
}

std::string JapaneseG2P::phonemize(std::string_view text, const std::stop_token& stop,
                                   const JapaneseLatinReader::EnglishPronunciation& english) {
    const auto isBlank = [](char32_t scalar) { return platform::unicode::isSpaceOrTab(scalar) || isLineBreak(scalar); };
    const std::string_view trimmed = platform::unicode::trimmingCharacters(text, isBlank);
    if (trimmed.empty()) throw KokoroAneError::inputProcessingFailed("Japanese G2P received empty text.");
    std::string phonemes;
    {
        std::lock_guard hold(lock_);
        // A piece at a time: the tokenizer's lattice grows with its text.
        std::string storage;
        const std::string_view read = phoneme_text::withoutMarkup(trimmed, storage);
        for (const std::string_view piece : ideographicPieces(read)) {
            throwIfStopRequested(stop);
            const std::string part = JapaneseRomanizer::phonemize(piece, tokenizer_, dictionaryWords_, stop, english);
            if (part.empty()) continue;
            if (!phonemes.empty()) phonemes += ' ';
            phonemes += part;
        }
    }
    if (phonemes.empty())
        throw KokoroAneError::inputProcessingFailed("Japanese G2P produced no phonemes for '" + std::string(text) + "'.");
    return phonemes;
}

}  // namespace kestrune::tts
