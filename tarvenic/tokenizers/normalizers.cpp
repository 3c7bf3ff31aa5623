#include "tarvenic/tokenizers/normalizers.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/tokenizers/bert_tokenizer.hpp"
#include "tarvenic/tokenizers/character_classes.hpp"
#include "tarvenic/tokenizers/string_split.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

NormalizerSequence::NormalizerSequence(const hub::Config& config) {
    const auto sections = config["normalizers"].array();
    if (!sections) throw TokenizerConfigurationError("No normalizers in Sequence");
    for (const auto& section : *sections) {
        if (auto normalizer = NormalizerFactory::fromConfig(section)) normalizers_.push_back(std::move(normalizer));
    }
}

std::string NormalizerSequence::normalize(std::string_view text) const {
    std::string result(text);
    for (const auto& normalizer : normalizers_) result = normalizer->normalize(result);
    return result;
}

std::string ReplaceNormalizer::normalize(std::string_view text) const {
    return pattern_ ? pattern_->apply(text) : std::string(text);
}

std::string LowercaseNormalizer::normalize(std::string_view text) const { return unicode::lowercased(text); }

std::string UnicodeFormNormalizer::normalize(std::string_view text) const { return unicode::normalize(text, form_); }

BertNormalizer::BertNormalizer(const hub::Config& config)
    : shouldCleanText_(config["cleanText"].boolean(true)),
      shouldHandleChineseChars_(config["handleChineseChars"].boolean(true)),
      shouldLowercase_(config["lowercase"].boolean(true)) {
    shouldStripAccents_ = config["stripAccents"].boolean(shouldLowercase_);
}

std::string BertNormalizer::normalize(std::string_view input) const {
    std::string text(input);
    if (shouldCleanText_) {
        std::string cleaned;
        for (const auto character : unicode::graphemes(text)) {
            const char32_t c = firstCodePoint(character);
            if (c == U'\t' || c == U'\n' || c == U'\r') {
                cleaned += ' ';
                continue;
            }
            const auto category = unicode::generalCategory(c);
            const bool removed = c == 0 || c == 0xFFFD || category == unicode::GeneralCategory::Cc ||
                                 category == unicode::GeneralCategory::Cf || category == unicode::GeneralCategory::Cs ||
                                 category == unicode::GeneralCategory::Co || category == unicode::GeneralCategory::Cn;
            if (!removed) cleaned.append(character);
        }
        text = std::move(cleaned);
    }
    if (shouldHandleChineseChars_) text = spacingChineseCharacters(text);
    if (shouldStripAccents_) {
        const std::string decomposed = unicode::normalize(text, unicode::NormalizationForm::nfd);
        std::string kept;
        std::size_t position = 0;
        while (position < decomposed.size()) {
            const std::size_t start = position;
            const char32_t c = unicode::decodeNext(decomposed, position);
            if (c < 0x300 || c > 0x36F) kept.append(decomposed, start, position - start);
        }
        text = std::move(kept);
    }
    if (shouldLowercase_) text = unicode::lowercased(text);
    return text;
}

std::string PrecompiledNormalizer::normalize(std::string_view text) const {
    std::string mapped;
    mapped.reserve(text.size());
    bool sawFullwidthTilde = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = unicode::decodeNext(text, position);
        if ((c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F || c == 0x8F || c == 0x9F) {
            continue;
        }
        if (c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x1680 || (c >= 0x200B && c <= 0x200F) ||
            c == 0x2028 || c == 0x2029 || c == 0x2581 || c == 0xFEFF || c == 0xFFFD) {
            mapped += ' ';
            continue;
        }
        if (c == 0xFF5E) sawFullwidthTilde = true;
        mapped.append(text, start, position - start);
    }
    if (!sawFullwidthTilde) return unicode::normalize(mapped, unicode::NormalizationForm::nfkc);
    // NFKC would turn the fullwidth tilde into "~"; keep it by normalizing around it.
    static const SearchPattern tilde = SearchPattern::regularExpression("\xEF\xBD\x9E");
    std::string result;
    for (const auto& piece : split(mapped, tilde, false)) {
        if (!result.empty()) result += "\xEF\xBD\x9E";
        result += unicode::normalize(piece, unicode::NormalizationForm::nfkc);
    }
    return result;
}

std::string StripNormalizer::normalize(std::string_view text) const {
    const auto characters = unicode::graphemes(text);
    std::size_t first = 0;
    std::size_t last = characters.size();
    const auto isSpace = [&](std::size_t i) { return unicode::isWhiteSpace(firstCodePoint(characters[i])); };
    if (leftStrip_) {
        while (first < last && isSpace(first)) ++first;
    }
    if (rightStrip_) {
        while (last > first && isSpace(last - 1)) --last;
    }
    std::string kept;
    for (std::size_t i = first; i < last; ++i) kept.append(characters[i]);
    return kept;
}

std::shared_ptr<const Normalizer> NormalizerFactory::fromConfig(const std::optional<hub::Config>& config) {
    if (!config) return nullptr;
    const auto type = (*config)["type"].string();
    if (!type) return nullptr;
    if (*type == "Sequence") return std::make_shared<NormalizerSequence>(*config);
    if (*type == "Prepend") return std::make_shared<PrependNormalizer>(*config);
    if (*type == "Replace") return std::make_shared<ReplaceNormalizer>(*config);
    if (*type == "Lowercase") return std::make_shared<LowercaseNormalizer>();
    if (*type == "NFD") return std::make_shared<NFDNormalizer>();
    if (*type == "NFC") return std::make_shared<NFCNormalizer>();
    if (*type == "NFKD") return std::make_shared<NFKDNormalizer>();
    if (*type == "NFKC") return std::make_shared<NFKCNormalizer>();
    if (*type == "StripAccents") return std::make_shared<StripAccentsNormalizer>();
    if (*type == "Bert" || *type == "BertNormalizer") return std::make_shared<BertNormalizer>(*config);
    if (*type == "Precompiled") return std::make_shared<PrecompiledNormalizer>();
    if (*type == "Strip") return std::make_shared<StripNormalizer>(*config);
    throw TokenizerConfigurationError("Unsupported Normalizer type: " + *type);
}

}  // namespace tarvenic::tokenizers
