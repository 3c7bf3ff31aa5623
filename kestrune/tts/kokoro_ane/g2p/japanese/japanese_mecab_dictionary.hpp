// A read-only view of a compiled MeCab dictionary (format version 102): "sys.dic", "unk.dic",
// "char.bin" and "matrix.bin". Loading checks the headers and sizes and keeps the files mapped;
// every lookup reads the mapped little-endian bytes in place and never reads past a section
// (offsets beyond it give empty results).
//
//   JapaneseMecabDictionary dictionary(folder);
//   for (const auto& entry : dictionary.system().entries(text, offset)) ...
//
// Immutable after construction: any number of threads may read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::tts {

class JapaneseMecabDictionary {
public:
    // The bytes of one file, memory-mapped when possible, else read whole.
    class MappedFile;

    struct Entry {
        std::int64_t byteLength = 0;
        std::int64_t leftID = 0;
        std::int64_t rightID = 0;
        std::int64_t cost = 0;
        std::int64_t featureOffset = 0;
        bool operator==(const Entry&) const = default;
    };

    struct Feature {
        std::string pron;
        std::string kana;
        bool operator==(const Feature&) const = default;
    };

    struct CharInfo {
        std::int64_t type = 0;
        std::int64_t defaultType = 0;
        std::int64_t length = 0;
        bool group = false;
        bool invoke = false;
        bool operator==(const CharInfo&) const = default;
    };

    class Lexicon {
    public:
        // Throws KokoroAneError::modelNotLoaded for a bad file, platform::FileError when unreadable.
        explicit Lexicon(const std::filesystem::path& file);

        // (value, key length) of every key that is a prefix of bytes[from...], shortest first.
        std::vector<std::pair<std::int64_t, std::int64_t>> commonPrefixSearch(std::string_view bytes,
                                                                              std::size_t from) const;
        std::vector<Entry> entries(std::string_view bytes, std::size_t from) const;
        std::vector<Entry> entries(std::string_view exactKey) const;
        Feature feature(std::int64_t offset) const;

        std::int64_t tokenCount() const { return tokenCount_; }
        std::int64_t leftSize() const { return leftSize_; }
        std::int64_t rightSize() const { return rightSize_; }
        bool cutShort() const;

    private:
        std::shared_ptr<const MappedFile> data_;
        std::int64_t dartsUnits_ = 0;
        std::int64_t tokensOffset_ = 0;
        std::int64_t tokenCount_ = 0;
        std::int64_t featuresOffset_ = 0;
        std::int64_t featuresLength_ = 0;
        std::int64_t leftSize_ = 0;
        std::int64_t rightSize_ = 0;
    };

    // Loads the four files of the folder in order; the first failure ends the load.
    explicit JapaneseMecabDictionary(const std::filesystem::path& directory);

    const Lexicon& system() const { return system_; }
    const Lexicon& unknown() const { return unknown_; }
    std::int64_t leftSize() const { return leftSize_; }
    std::int64_t rightSize() const { return rightSize_; }

    // Whether one of the files was cut short under its mapping (another program rewriting the
    // folder): the reads that met the cut saw zeros, so what was looked up since is not the
    // dictionary's.
    bool cutShort() const;

    // Scalars at or above U+FFFF read the entry of U+0000.
    CharInfo charInfo(char32_t scalar) const;
    // "DEFAULT" past the end of the list.
    std::string categoryName(std::int64_t index) const;
    // 0 when either id lies outside the matrix.
    std::int64_t connectionCost(std::int64_t previousRightID, std::int64_t nextLeftID) const;

    // Each throws KokoroAneError::modelNotLoaded with the text that says what is wrong.
    static void validateLexicon(std::string_view bytes, const std::string& name);
    static void validateCharCategories(std::string_view bytes);
    static void validateConnectionMatrix(std::string_view bytes);
    // Checks one downloaded file by its name; any other name must only be non-empty.
    static void validateAsset(const std::string& name, const std::filesystem::path& file);

private:
    Lexicon system_;
    Lexicon unknown_;
    std::shared_ptr<const MappedFile> charData_;
    std::vector<std::string> categoryNames_;
    std::int64_t charMapOffset_ = 0;
    std::shared_ptr<const MappedFile> matrix_;
    std::int64_t leftSize_ = 0;
    std::int64_t rightSize_ = 0;
};

}  // namespace kestrune::tts
