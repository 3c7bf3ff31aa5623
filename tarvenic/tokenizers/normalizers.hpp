// Normalizers rewrite a text section before pre-tokenization.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/normalization.hpp"
#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/string_replace_pattern.hpp"

namespace tarvenic::tokenizers {

class Normalizer {
public:
    virtual ~Normalizer() = default;
    virtual std::string normalize(std::string_view text) const = 0;
    std::string operator()(std::string_view text) const { return normalize(text); }
};

class NormalizerSequence : public Normalizer {
public:
    explicit NormalizerSequence(const hub::Config& config);
    std::string normalize(std::string_view text) const override;

private:
    std::vector<std::shared_ptr<const Normalizer>> normalizers_;
};

class PrependNormalizer : public Normalizer {
public:
    explicit PrependNormalizer(const hub::Config& config) : prepend_(config["prepend"].string("")) {}
    std::string normalize(std::string_view text) const override { return prepend_ + std::string(text); }

private:
    std::string prepend_;
};

class ReplaceNormalizer : public Normalizer {
public:
    explicit ReplaceNormalizer(const hub::Config& config) : pattern_(StringReplacePattern::from(config)) {}
    std::string normalize(std::string_view text) const override;

private:
    std::optional<StringReplacePattern> pattern_;
};

class LowercaseNormalizer : public Normalizer {
public:
    std::string normalize(std::string_view text) const override;
};

// NFD, NFC, NFKD and NFKC; StripAccents is NFKC as well (nothing is removed).
class UnicodeFormNormalizer : public Normalizer {
public:
    explicit UnicodeFormNormalizer(platform::unicode::NormalizationForm form) : form_(form) {}
    std::string normalize(std::string_view text) const override;

private:
    platform::unicode::NormalizationForm form_;
};

class NFDNormalizer : public UnicodeFormNormalizer {
public:
    NFDNormalizer() : UnicodeFormNormalizer(platform::unicode::NormalizationForm::nfd) {}
};
class NFCNormalizer : public UnicodeFormNormalizer {
public:
    NFCNormalizer() : UnicodeFormNormalizer(platform::unicode::NormalizationForm::nfc) {}
};
class NFKDNormalizer : public UnicodeFormNormalizer {
public:
    NFKDNormalizer() : UnicodeFormNormalizer(platform::unicode::NormalizationForm::nfkd) {}
};
class NFKCNormalizer : public UnicodeFormNormalizer {
public:
    NFKCNormalizer() : UnicodeFormNormalizer(platform::unicode::NormalizationForm::nfkc) {}
};
// Composes where it can and removes nothing: the same result as NFKC.
class StripAccentsNormalizer : public UnicodeFormNormalizer {
public:
    StripAccentsNormalizer() : UnicodeFormNormalizer(platform::unicode::NormalizationForm::nfkc) {}
};

class BertNormalizer : public Normalizer {
public:
    explicit BertNormalizer(const hub::Config& config);
    std::string normalize(std::string_view text) const override;

private:
    bool shouldCleanText_;
    bool shouldHandleChineseChars_;
    bool shouldStripAccents_;
    bool shouldLowercase_;
};

// A fixed mapping standing in for the section's precompiled character map.
class PrecompiledNormalizer : public Normalizer {
public:
    std::string normalize(std::string_view text) const override;
};

class StripNormalizer : public Normalizer {
public:
    explicit StripNormalizer(const hub::Config& config)
        : leftStrip_(config["stripLeft"].boolean(true)), rightStrip_(config["stripRight"].boolean(true)) {}
    std::string normalize(std::string_view text) const override;

private:
    bool leftStrip_;
    bool rightStrip_;
};

namespace NormalizerFactory {
// Nothing for an absent section or one without a text "type"; throws
// TokenizerConfigurationError for an unsupported type.
std::shared_ptr<const Normalizer> fromConfig(const std::optional<hub::Config>& config);
}  // namespace NormalizerFactory

}  // namespace tarvenic::tokenizers
