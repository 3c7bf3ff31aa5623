#include "tarvenic/tokenizers/decoders.hpp"

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

namespace {

// Bytes of a run of byte-level characters; a character outside the alphabet (possible
// only with a vocabulary that is not byte-level) contributes its own UTF-8 bytes.
void appendBytes(std::string& bytes, std::string_view token) {
    const auto& decoder = byteDecoder();
    std::size_t position = 0;
    while (position < token.size()) {
        const std::size_t start = position;
        unicode::decodeNext(token, position);
        const std::string_view character = token.substr(start, position - start);
        const auto found = decoder.find(std::string(character));
        if (found != decoder.end()) {
            bytes.push_back(static_cast<char>(found->second));
        } else {
            bytes.append(character);
        }
    }
}

std::optional<std::uint8_t> byteTokenValue(const std::string& token) {
    const auto characters = unicode::graphemes(token);
    if (characters.size() != 6 || token.rfind("<0x", 0) != 0 || token.back() != '>') return std::nullopt;
    const std::string digits = std::string(characters[3]) + std::string(characters[4]);
    // Read as a hexadecimal integer, which accepts a leading sign.
    std::size_t index = 0;
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        index = 1;
    }
    if (index >= digits.size()) return std::nullopt;
    int value = 0;
    for (; index < digits.size(); ++index) {
        const char c = digits[index];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    if (negative) value = -value;
    if (value < 0 || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

WordPieceDecoder::WordPieceDecoder(const hub::Config& config)
    : cleanup_(config["cleanup"].boolean(false)), re_(R"(\s(\.|\?|\!|\,|'\s|n't|'m|'s|'ve|'re))") {
    const auto prefix = config["prefix"].string();
    if (!prefix) throw TokenizerConfigurationError("Missing `prefix` configuration for WordPieceDecoder.");
    prefix_ = *prefix;
}

std::string WordPieceDecoder::cleanUp(const std::string& text) const {
    return unicode::replacingOccurrences(re_.replacingMatches(text, "$1"), " do not", " don't");
}

std::vector<std::string> WordPieceDecoder::decode(const std::vector<std::string>& tokens) const {
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string token = tokens[i];
        if (i > 0) {
            if (!prefix_.empty() && token.rfind(prefix_, 0) == 0) {
                token.erase(0, prefix_.size());
            } else {
                token.insert(token.begin(), ' ');
            }
        }
        result.push_back(cleanup_ ? cleanUp(token) : token);
    }
    return result;
}

ByteLevelDecoder::ByteLevelDecoder(const hub::Config&, std::unordered_set<std::string> addedTokens) {
    // Added-token texts compare by canonical equivalence.
    for (const auto& token : addedTokens) addedTokens_.insert(unicode::canonicalKey(token));
}

std::vector<std::string> ByteLevelDecoder::decode(const std::vector<std::string>& tokens) const {
    std::vector<std::string> result;
    std::string pending;
    bool hasPending = false;
    const auto flush = [&] {
        if (!hasPending) return;
        result.push_back(unicode::decodeUtf8Lossy(pending));
        pending.clear();
        hasPending = false;
    };
    for (const auto& token : tokens) {
        if (!addedTokens_.empty() && addedTokens_.count(unicode::canonicalKey(token)) > 0) {
            flush();
            result.push_back(token);
        } else {
            appendBytes(pending, token);
            hasPending = true;
        }
    }
    flush();
    return result;
}

std::vector<std::string> ReplaceDecoder::decode(const std::vector<std::string>& tokens) const {
    if (!pattern_) return tokens;
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (const auto& token : tokens) result.push_back(pattern_->apply(token));
    return result;
}

std::vector<std::string> ByteFallbackDecoder::decode(const std::vector<std::string>& tokens) const {
    std::vector<std::string> result;
    std::string bytes;
    const auto flush = [&] {
        if (bytes.empty()) return;
        result.push_back(unicode::decodeUtf8Lossy(bytes));
        bytes.clear();
    };
    for (const auto& token : tokens) {
        if (const auto byte = byteTokenValue(token)) {
            bytes.push_back(static_cast<char>(*byte));
        } else {
            flush();
            result.push_back(token);
        }
    }
    flush();
    return result;
}

std::vector<std::string> FuseDecoder::decode(const std::vector<std::string>& tokens) const {
    std::string joined;
    for (const auto& token : tokens) joined += token;
    return {joined};
}

StripDecoder::StripDecoder(const hub::Config& config) {
    const auto content = config["content"].string();
    if (!content) throw TokenizerConfigurationError("Incorrect StripDecoder configuration: can't parse `content`.");
    const auto start = config["start"].integer();
    if (!start) throw TokenizerConfigurationError("Incorrect StripDecoder configuration: can't parse `start`.");
    const auto stop = config["stop"].integer();
    if (!stop) throw TokenizerConfigurationError("Incorrect StripDecoder configuration: can't parse `stop`.");
    content_ = *content;
    start_ = *start;
    stop_ = *stop;
}

std::vector<std::string> StripDecoder::decode(const std::vector<std::string>& tokens) const {
    const std::string wanted = unicode::canonicalKey(content_);
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (const auto& token : tokens) {
        const auto characters = unicode::graphemes(token);
        std::size_t first = 0;
        std::size_t last = characters.size();
        for (std::int64_t removed = 0; removed < start_ && first < last && unicode::canonicalKey(characters[first]) == wanted;
             ++removed) {
            ++first;
        }
        for (std::int64_t removed = 0; removed < stop_ && last > first && unicode::canonicalKey(characters[last - 1]) == wanted;
             ++removed) {
            --last;
        }
        std::string kept;
        for (std::size_t i = first; i < last; ++i) kept.append(characters[i]);
        result.push_back(std::move(kept));
    }
    return result;
}

MetaspaceDecoder::MetaspaceDecoder(const hub::Config& config)
    : addPrefixSpace_(config["addPrefixSpace"].boolean(false)), replacement_(config["replacement"].string("_")) {}

std::vector<std::string> MetaspaceDecoder::decode(const std::vector<std::string>& tokens) const {
    std::vector<std::string> result;
    result.reserve(tokens.size());
    for (const auto& token : tokens) result.push_back(unicode::replacingOccurrences(token, replacement_, " "));
    if (addPrefixSpace_ && !result.empty() && !result.front().empty() && result.front().front() == ' ') {
        result.front().erase(0, 1);
    }
    return result;
}

DecoderSequence::DecoderSequence(const hub::Config& config) {
    const auto sections = config["decoders"].array();
    if (!sections) throw TokenizerConfigurationError("No decoders in Sequence");
    for (const auto& section : *sections) {
        if (auto decoder = DecoderFactory::fromConfig(section)) decoders_.push_back(std::move(decoder));
    }
}

std::vector<std::string> DecoderSequence::decode(const std::vector<std::string>& tokens) const {
    std::vector<std::string> result = tokens;
    for (const auto& decoder : decoders_) result = decoder->decode(result);
    return result;
}

std::shared_ptr<const Decoder> DecoderFactory::fromConfig(const std::optional<hub::Config>& config,
                                                          const std::optional<std::unordered_set<std::string>>& addedTokens) {
    if (!config) return nullptr;
    const auto type = (*config)["type"].string();
    if (!type) return nullptr;
    if (*type == "Sequence") return std::make_shared<DecoderSequence>(*config);
    if (*type == "WordPiece") return std::make_shared<WordPieceDecoder>(*config);
    if (*type == "ByteLevel") return std::make_shared<ByteLevelDecoder>(*config, addedTokens.value_or(std::unordered_set<std::string>{}));
    if (*type == "Replace") return std::make_shared<ReplaceDecoder>(*config);
    if (*type == "ByteFallback") return std::make_shared<ByteFallbackDecoder>();
    if (*type == "Fuse") return std::make_shared<FuseDecoder>();
    if (*type == "Strip") return std::make_shared<StripDecoder>(*config);
    if (*type == "Metaspace") return std::make_shared<MetaspaceDecoder>(*config);
    throw TokenizerConfigurationError("Unsupported Decoder type: " + *type);
}

}  // namespace tarvenic::tokenizers
