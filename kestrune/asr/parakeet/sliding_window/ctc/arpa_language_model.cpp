#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/strict_float.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {

const AppLogger& arpaLanguageModelLogger() {
    static const AppLogger instance("ARPALanguageModel");
    return instance;
}

std::string wordKey(std::string_view word) {
    return platform::unicode::isAscii(word) ? std::string(word) : platform::unicode::canonicalKey(word);
}

// Hands out the file's lines in 64 KiB reads, trimmed of Unicode white space at both ends.
// A line that is not UTF-8 comes back as is, flagged, so the caller can skip it and read on.
class ARPALineReader {
public:
    struct Line {
        std::string text;
        bool validUtf8 = true;
        std::size_t overlongBytes = 0;  // a line longer than maxLineBytes: its length, its text dropped
    };

    // No line of a language model comes near this; a file without line feeds (a vast sparse one)
    // must not be held whole as one line.
    static constexpr std::size_t maxLineBytes = std::size_t(1) << 20;

    // The file is read as large as it was when opened: one that another program keeps writing to
    // would otherwise be read for as long as it writes.
    explicit ARPALineReader(const std::filesystem::path& path) : file_(open(path), &std::fclose) {
        struct stat facts {};
        if (file_ && ::fstat(::fileno(file_.get()), &facts) == 0) remaining_ = std::uint64_t(facts.st_size);
    }
    bool isOpen() const { return file_ != nullptr; }

    // Lines are taken by offset: the consumed front of the buffer is dropped only when more of
    // the file is read in, so a buffer of many short lines costs its length, not its square.
    std::optional<Line> readLine() {
        while (true) {
            const auto feed = buffer_.find('\n', std::max(start_, scanned_));
            if (feed != std::string::npos) {
                if (dropped_ > 0) return overlong(feed - start_, feed + 1);
                std::string bytes = buffer_.substr(start_, feed - start_);
                start_ = feed + 1;
                return finish(std::move(bytes));
            }
            scanned_ = buffer_.size();
            if (dropped_ > 0 || buffer_.size() - start_ > maxLineBytes) {
                // Read on to the line's end without keeping it.
                dropped_ += buffer_.size() - start_;
                buffer_.clear();
                start_ = scanned_ = 0;
            }
            if (eof_) break;
            buffer_.erase(0, start_);
            scanned_ -= start_;
            start_ = 0;
            const std::size_t before = buffer_.size();
            buffer_.resize(before + chunkSize);
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(chunkSize, remaining_));
            const std::size_t read = wanted == 0 ? 0 : std::fread(buffer_.data() + before, 1, wanted, file_.get());
            remaining_ -= read;
            buffer_.resize(before + read);
            if (read == 0) eof_ = true;
        }
        if (dropped_ > 0) return overlong(buffer_.size() - start_, buffer_.size());
        if (start_ >= buffer_.size()) return std::nullopt;
        std::string bytes = buffer_.substr(start_);
        buffer_.clear();
        start_ = scanned_ = 0;
        return finish(std::move(bytes));
    }

private:
    static constexpr std::size_t chunkSize = 65536;

    // Null when the file cannot be read or is not a regular file (a pipe would never end).
    static std::FILE* open(const std::filesystem::path& path) {
        try {
            platform::FileDescriptor fd = platform::openRegularFile(path);
            std::FILE* file = ::fdopen(fd.get(), "rb");
            if (file) fd.release();
            return file;
        } catch (const platform::FileError&) {
            return nullptr;
        }
    }

    Line overlong(std::size_t rest, std::size_t next) {
        Line line{"", true, dropped_ + rest};
        dropped_ = 0;
        start_ = next;
        return line;
    }

    static Line finish(std::string bytes) {
        if (!platform::unicode::isValidUtf8(bytes)) return {std::move(bytes), false};
        return {std::string(platform::unicode::trimmingWhiteSpace(bytes)), true};
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string buffer_;
    std::size_t start_ = 0;    // the next line's first byte in buffer_
    std::size_t scanned_ = 0;  // bytes of buffer_ known to hold no line feed
    std::size_t dropped_ = 0;  // bytes of an overlong line read and not kept
    std::uint64_t remaining_ = 0;  // bytes of the file as opened not read yet
    bool eof_ = false;
};

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
        const std::size_t start = position;
        while (position < line.size() && line[position] != ' ' && line[position] != '\t') ++position;
        if (position > start) result.push_back(line.substr(start, position - start));
    }
    return result;
}

float backoffField(const std::vector<std::string_view>& parts, std::size_t index) {
    if (parts.size() <= index) return 0;
    const auto value = parseStrictFloat(parts[index]);
    return value ? *value * ARPALanguageModel::log10ToNat : 0;
}

}  // namespace

ARPALanguageModel ARPALanguageModel::load(const std::filesystem::path& path) {
    ARPALineReader reader(path);
    if (!reader.isOpen()) throw ARPAError(path.string());
    ARPALanguageModel model;
    std::string section;
    while (auto line = reader.readLine()) {
        if (line->overlongBytes > 0) {
            arpaLanguageModelLogger().warning("Skipping an ARPA line of " + std::to_string(line->overlongBytes) +
                                              " bytes, more than the " + std::to_string(ARPALineReader::maxLineBytes) +
                                              " a line may hold");
            continue;
        }
        if (!line->validUtf8) {
            // One damaged line must not cost the rest of the model.
            arpaLanguageModelLogger().warning("Skipping malformed ARPA line: " +
                             std::string(platform::unicode::trimmingWhiteSpace(platform::unicode::decodeUtf8Lossy(line->text))));
            continue;
        }
        const std::string_view text = line->text;
        if (text.empty() || text.starts_with("\\data\\")) continue;
        if (text == "\\end\\") break;
        if (text.starts_with('\\')) {
            section = text;
            continue;
        }
        if (text.starts_with("ngram ")) continue;
        const auto parts = fields(text);
        const auto probability = parseStrictFloat(parts.front());
        if (!probability) {
            arpaLanguageModelLogger().warning("Skipping malformed ARPA line: " + line->text);
            continue;
        }
        const float logProb = *probability * log10ToNat;
        if (section == "\\1-grams:" && parts.size() >= 2) {
            model.unigrams[wordKey(parts[1])] = {logProb, backoffField(parts, 2)};
        } else if (section == "\\2-grams:" && parts.size() >= 3) {
            model.bigrams[wordKey(parts[1])][wordKey(parts[2])] = {logProb, backoffField(parts, 3)};
        }
    }
    return model;
}

const ARPALanguageModel::Entry* ARPALanguageModel::unigram(std::string_view word) const {
    const auto found = unigrams.find(wordKey(word));
    return found == unigrams.end() ? nullptr : &found->second;
}

const ARPALanguageModel::Entry* ARPALanguageModel::bigram(std::string_view first, std::string_view second) const {
    const auto row = bigrams.find(wordKey(first));
    if (row == bigrams.end()) return nullptr;
    const auto found = row->second.find(wordKey(second));
    return found == row->second.end() ? nullptr : &found->second;
}

float ARPALanguageModel::score(std::string_view word, std::optional<std::string_view> prev) const {
    float backoff = 0;
    if (prev) {
        if (const Entry* pair = bigram(*prev, word)) return pair->logProb;
        if (const Entry* previous = unigram(*prev)) backoff = previous->backoff;
    }
    const Entry* entry = unigram(word);
    return backoff + (entry ? entry->logProb : unkLogProb);
}

}  // namespace kestrune::asr
