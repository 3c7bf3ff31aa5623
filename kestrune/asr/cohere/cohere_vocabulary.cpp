// The Cohere vocabulary file and the token ids (byte pieces included) it turns into text.
#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/json_file.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return std::uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return std::uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return std::uint8_t(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

// Here, with the vocabulary, so that the parsers' library has it too.
const AppLogger& CoherePipeline::logger() {
    static const AppLogger instance("CoherePipeline");
    return instance;
}

std::map<std::int64_t, std::string> CoherePipeline::loadVocabulary(const fs::path& vocabDir) {
    const auto document = readJsonFile(vocabDir / ModelNames::CohereTranscribe::vocab);
    const bool objectOfStrings =
        document.is_object() && std::all_of(document.begin(), document.end(), [](const auto& v) { return v.is_string(); });
    if (!objectOfStrings) throw CohereAsrError::modelNotFound("Invalid vocab.json format");
    std::map<std::int64_t, std::string> vocabulary;
    try {
        vocabulary = idKeyedPieces(document);
    } catch (const std::invalid_argument& error) {
        throw CohereAsrError::modelNotFound(std::string(ModelNames::CohereTranscribe::vocab) + ": " + error.what());
    }
    logger().info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens");
    return vocabulary;
}

std::optional<std::uint8_t> CoherePipeline::parseByteFallback(std::string_view piece) {
    if (piece.size() != 6 || !piece.starts_with("<0x") || piece.back() != '>') return std::nullopt;
    const auto high = hexDigit(piece[3]), low = hexDigit(piece[4]);
    if (!high || !low) return std::nullopt;
    return std::uint8_t(*high * 16 + *low);
}

std::string CoherePipeline::convertTokensToText(const std::vector<std::int64_t>& tokens,
                                                const std::map<std::int64_t, std::string>& vocabulary) {
    std::string text, bytes;
    const auto flush = [&] {
        text += platform::unicode::decodeUtf8Lossy(bytes);
        bytes.clear();
    };
    for (const auto id : tokens) {
        if (id <= CohereAsrConfig::SpecialTokens::startToken) continue;
        const auto found = vocabulary.find(id);
        if (found == vocabulary.end() || found->second.empty() || found->second.starts_with("<|")) continue;
        if (const auto byte = parseByteFallback(found->second)) {
            bytes += char(*byte);
            continue;
        }
        flush();
        text += found->second;
    }
    flush();
    return textFromJoinedPieces(text);
}

std::string CoherePipeline::textOf(const std::vector<std::int64_t>& tokens, const LoadedModels& models) {
    if (models.vocabularyGaps)
        for (const auto id : tokens)
            if (id > CohereAsrConfig::SpecialTokens::startToken && !models.vocabulary.contains(id))
                models.vocabularyGaps->noteMissing(id);
    return convertTokensToText(tokens, models.vocabulary);
}

}  // namespace kestrune::asr
