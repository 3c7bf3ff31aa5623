#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"

#include <span>

#include <nlohmann/json.hpp>

#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/json_file.hpp"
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

Tokenizer::Tokenizer(const std::filesystem::path& vocabPath)
    : gaps_(vocabPath.filename().string(), [](const std::string& text) { tokenizerLogger().warning(text); }) {
    const nlohmann::json json = readJsonFile(vocabPath);
    vocab_ = namingJsonErrors(vocabPath, [&] { return json.get<std::map<std::string, std::string>>(); });
    try {
        for (auto& [id, piece] : idKeyedPieces(json)) idToToken_.emplace(id, std::move(piece));
    } catch (const std::invalid_argument& error) {
        throw ASRError::processingFailed(vocabPath.filename().string() + ": " + error.what());
    }
}

std::string Tokenizer::decode(const std::vector<std::int64_t>& ids) const {
    gaps_.noteMissing(ids, idToToken_);
    return textFromTokenIds(std::span<const std::int64_t>(ids), idToToken_);
}

std::int64_t Tokenizer::noteCoverage(std::int64_t tokenCount) const { return gaps_.noteCoverage(tokenCount, idToToken_); }

std::optional<std::string> Tokenizer::piece(std::int64_t id) const {
    const auto found = idToToken_.find(id);
    if (found == idToToken_.end()) return std::nullopt;
    return found->second;
}

}  // namespace kestrune::asr
