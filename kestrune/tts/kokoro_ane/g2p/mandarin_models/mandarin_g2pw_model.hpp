// Chooses the reading of each polyphonic character of a Mandarin text with the g2pW classifier:
// the whole text (its first maxLength − 2 characters) is encoded once, then each target character
// costs one prediction whose "logits" score every catalog label; the best-scoring of the
// character's own candidates wins. Fields never change after construction and every call keeps
// its state in locals, so calls may overlap; within a call the predictions run one after another.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_bert_tokenizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_polyphone_catalog.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class MandarinG2pwModel {
public:
    class InferenceError : public std::exception {
    public:
        static InferenceError missingOutput(const std::string& name) {
            return InferenceError("g2pW model output '" + name + "' is missing");
        }
        static InferenceError shapeMismatch(const std::string& detail) {
            return InferenceError("g2pW shape mismatch: " + detail);
        }
        const std::string& errorDescription() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        explicit InferenceError(std::string description) : description_(std::move(description)) {}
        std::string description_;
    };

    MandarinG2pwModel(std::shared_ptr<const platform::ml::Model> model, MandarinBertTokenizer tokenizer,
                      MandarinPolyphoneCatalog catalog, int maxLength = MandarinBertTokenizer::defaultMaxLength)
        : model_(std::move(model)), tokenizer_(std::move(tokenizer)), catalog_(std::move(catalog)), maxLength_(maxLength) {}

    const MandarinPolyphoneCatalog& catalog() const { return catalog_; }

    // Position in `chars` to the chosen reading, as the catalog writes it (tone marks). Targets
    // out of range, cut off, not in the catalog or without a valid choice get no entry. Any failed
    // prediction fails the whole call (InferenceError, or the model's own error): no partial map.
    std::map<std::int64_t, std::string> disambiguate(const std::vector<std::string>& chars,
                                                     const std::vector<std::int64_t>& targets) const;

private:
    std::vector<float> runOne(const MandarinBertTokenizer::Encoded& encoded, std::int32_t targetPosition) const;

    std::shared_ptr<const platform::ml::Model> model_;
    MandarinBertTokenizer tokenizer_;
    MandarinPolyphoneCatalog catalog_;
    int maxLength_;
};

}  // namespace kestrune::tts
