#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"

#include <span>

#include <nlohmann/json.hpp>

#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::asr {
namespace {

const AppLogger& tokenizerLogger() {
    static const AppLogger logger("Tokenizer");
    return logger;
}

}  // namespace

Tokenizer::Tokenizer(const std::filesystem::path& vocabPath) : fileName_(vocabPath.filename().string()) {
    const nlohmann::json json = nlohmann::json::parse(platform::readTextFile(vocabPath));
    vocab_ = json.get<std::map<std::string, std::string>>();
    for (const auto& [name, piece] : vocab_) {
        if (const auto id = parseStrictInteger(name)) idToToken_[*id] = piece;
    }
}

std::string Tokenizer::decode(const std::vector<std::int64_t>& ids) const {
    for (const std::int64_t id : ids) {
        if (idToToken_.contains(id)) continue;
        const std::lock_guard guard(reportedLock_);
        if (reported_.insert(id).second)
            tokenizerLogger().warning(fileName_ + " has no piece for the decoded token id " + std::to_string(id) +
                                      "; the text leaves it out");
    }
    return textFromTokenIds(std::span<const std::int64_t>(ids), idToToken_);
}

std::int64_t Tokenizer::noteCoverage(std::int64_t tokenCount) const {
    std::int64_t missing = 0;
    std::int64_t first = -1;
    for (std::int64_t id = 0; id < tokenCount; ++id) {
        if (idToToken_.contains(id)) continue;
        if (missing++ == 0) first = id;
    }
    if (missing > 0)
        tokenizerLogger().warning(fileName_ + " has no piece for " + std::to_string(missing) + " of the model's " +
                                  std::to_string(tokenCount) + " token ids (the first is " + std::to_string(first) +
                                  "); a text with them leaves them out");
    return missing;
}

std::optional<std::string> Tokenizer::piece(std::int64_t id) const {
    const auto found = idToToken_.find(id);
    if (found == idToToken_.end()) return std::nullopt;
    return found->second;
}

}  // namespace kestrune::asr
