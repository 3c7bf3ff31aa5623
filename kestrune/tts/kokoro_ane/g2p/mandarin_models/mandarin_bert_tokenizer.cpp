#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_bert_tokenizer.hpp"

#include <algorithm>
#include <system_error>

#include "platform/base/file_io.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

}  // namespace

MandarinBertTokenizer::MandarinBertTokenizer(Vocabulary vocab) {
    vocab_.reserve(vocab.size());
    for (auto& [token, id] : vocab) vocab_.insert_or_assign(nfcText(token), id);
    const auto special = [this](const std::string& token) {
        auto found = vocab_.find(token);
        if (found == vocab_.end()) throw LoadError::missingSpecialToken(token);
        return found->second;
    };
    clsId_ = special("[CLS]");
    sepId_ = special("[SEP]");
    padId_ = special("[PAD]");
    unkId_ = special("[UNK]");
}

MandarinBertTokenizer::Vocabulary MandarinBertTokenizer::parseVocabulary(std::string_view text) {
    Vocabulary vocab;
    std::int32_t lineNumber = 0;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const std::size_t lineFeed = text.find('\n', lineStart);
        const bool last = lineFeed == std::string_view::npos;
        std::string_view line = text.substr(lineStart, last ? std::string_view::npos : lineFeed - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (last && line.empty() && lineStart == text.size() && lineStart != 0) break;
        vocab.insert_or_assign(std::string(line), lineNumber);
        if (last) break;
        ++lineNumber;
        lineStart = lineFeed + 1;
    }
    return vocab;
}

MandarinBertTokenizer MandarinBertTokenizer::load(const std::filesystem::path& vocabFile) {
    const auto text = platform::readTextFile(vocabFile);
    if (!platform::unicode::isValidUtf8(text))
        throw platform::FileError("read", vocabFile, std::make_error_code(std::errc::illegal_byte_sequence));
    if (text.empty()) throw LoadError::emptyVocab(vocabFile);
    return MandarinBertTokenizer(parseVocabulary(text));
}

MandarinBertTokenizer::Encoded MandarinBertTokenizer::encode(const std::vector<std::string>& chars,
                                                             int maxLength) const {
    const auto length = static_cast<std::size_t>(std::max(maxLength, 2));
    const std::size_t kept = std::min(chars.size(), length - 2);
    Encoded encoded;
    encoded.inputIds.reserve(length);
    encoded.tokenPositionForChar.reserve(kept);
    encoded.inputIds.push_back(clsId_);
    for (std::size_t i = 0; i < kept; ++i) {
        encoded.tokenPositionForChar.push_back(static_cast<std::int64_t>(encoded.inputIds.size()));
        auto found = vocab_.find(nfcText(chars[i]));
        encoded.inputIds.push_back(found == vocab_.end() ? unkId_ : found->second);
    }
    encoded.inputIds.push_back(sepId_);
    encoded.attentionMask.assign(encoded.inputIds.size(), 1);
    encoded.inputIds.resize(length, padId_);
    encoded.attentionMask.resize(length, 0);
    encoded.tokenTypeIds.assign(length, 0);
    return encoded;
}

}  // namespace kestrune::tts
