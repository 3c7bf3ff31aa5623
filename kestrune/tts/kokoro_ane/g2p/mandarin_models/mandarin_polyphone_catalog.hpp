// The Mandarin characters with several readings and, for each, the readings the polyphone
// classifier may choose among. Read from "POLYPHONIC_CHARS.txt": lines of a character, a tab or
// space, and a bopomofo reading; "#" starts a comment line. The sorted distinct readings are the
// classifier's label space: output i scores labels()[i]. Characters and readings are kept in NFC,
// so they compare under canonical equivalence. An immutable value.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

class MandarinPolyphoneCatalog {
public:
    class LoadError : public std::exception {
    public:
        static LoadError malformed(const std::string& message) { return LoadError(message); }
        const std::string& message() const { return message_; }
        const std::string& errorDescription() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        explicit LoadError(std::string message)
            : message_(std::move(message)), description_("POLYPHONIC_CHARS.txt parse error: " + message_) {}
        std::string message_;
        std::string description_;
    };

    // Throws LoadError at the first malformed line.
    explicit MandarinPolyphoneCatalog(std::string_view text);

    // Throws platform::FileError for a file it can't read or that is not UTF-8, LoadError for a
    // malformed one.
    static MandarinPolyphoneCatalog load(const std::filesystem::path& file);

    const std::vector<std::string>& chars() const { return chars_; }
    const std::vector<std::string>& labels() const { return labels_; }
    const std::unordered_map<std::string, std::vector<int>>& candidatesByChar() const { return candidatesByChar_; }
    const std::unordered_map<std::string, int>& charIndex() const { return charIndex_; }

    // The label indices of a character's readings, in line order; none for a character not listed.
    const std::vector<int>* candidates(std::string_view character) const;
    std::optional<std::string> bopomofo(std::int64_t label) const;
    std::optional<std::string> bopomofoDigitForm(std::int64_t label) const;

    // A final tone mark (ˊ ˇ ˋ ˙) becomes its digit 2 to 5; a reading without one gets 1.
    static std::string toneDigitForm(std::string_view reading);

private:
    std::vector<std::string> chars_;
    std::vector<std::string> labels_;
    std::unordered_map<std::string, std::vector<int>> candidatesByChar_;
    std::unordered_map<std::string, int> charIndex_;
};

}  // namespace kestrune::tts
