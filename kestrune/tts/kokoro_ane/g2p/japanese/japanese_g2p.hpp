// The Kokoro Japanese front end: loads the MeCab dictionary and the word list "ja_words.txt" of
// one asset folder once, then turns Japanese text into the voice's phoneme string through the
// lattice tokenizer and the romanization.
//
//   JapaneseG2P g2p(assetFolder);
//   std::string phonemes = g2p.phonemize("学校");  // "ɡaʔkoː"
//
// A serial object: calls run one at a time; its tables never change after construction.
#pragma once

#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_latin_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"

namespace kestrune::tts {

class JapaneseG2P {
public:
    // Dictionary errors (KokoroAneError) and file errors (platform::FileError, also for a word
    // list that is not UTF-8) pass through unchanged. A folder replaced while it loads is
    // KokoroAneError::folderReplaced: the dictionary of one with the word list of the other
    // would be read as one.
    explicit JapaneseG2P(const std::filesystem::path& directory);

    // KokoroAneError::inputProcessingFailed for blank text or text that romanizes to nothing;
    // CancellationError once `stop` is requested.
    // With `english`, an English word is said by its pronunciation (JapaneseLatinReader::inKana).
    std::string phonemize(std::string_view text, const std::stop_token& stop = {},
                          const JapaneseLatinReader::EnglishPronunciation& english = {});

    const JapaneseRomanizer::WordSet& dictionaryWords() const { return dictionaryWords_; }
    // The word list's lines: trimmed of spaces and tabs, blank lines dropped, one member per line.
    static JapaneseRomanizer::WordSet readWordList(std::string_view text);

private:
    JapaneseG2P(const std::filesystem::path& directory, const FolderIdentity& identity);

    std::mutex lock_;
    const JapaneseTokenizer tokenizer_;
    const JapaneseRomanizer::WordSet dictionaryWords_;
};

}  // namespace kestrune::tts
