// Custom-vocabulary bias of the multilingual recognizer's step decoder: building the bias from
// the terms and the loaded vocabulary, and the token choice of every logits-producing step.
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/multilingual_helpers.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {
namespace {

constexpr float defaultBoost = 4.5f;

}  // namespace

bool StreamingNemotronMultilingualAsrManager::parseBiasLog(const char* value) {
    if (!value) return false;
    const std::string text(value);
    return !text.empty() && text != "0" && platform::unicode::asciiLowercased(text) != "false";
}

bool StreamingNemotronMultilingualAsrManager::biasLogEnabled() {
    static const bool enabled = parseBiasLog(std::getenv("KESTRUNE_BIAS_LOG"));
    return enabled;
}

std::string StreamingNemotronMultilingualAsrManager::biasFlipLine(const std::string& greedyText, float greedyLogit,
                                                                  const std::string& chosenText, float chosenLogit) {
    return "bias-flip: '" + greedyText + "'(" + platform::numberDescription(greedyLogit) + ") -> '" + chosenText + "'(" +
           platform::numberDescription(chosenLogit) + ")\n";
}

void StreamingNemotronMultilingualAsrManager::setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) {
    std::lock_guard guard(lock_);
    vocabularyTerms_ = std::move(terms);
    rebuildVocabularyBias();
}

void StreamingNemotronMultilingualAsrManager::rebuildVocabularyBias() {
    if (vocabularyTerms_.empty() || !models_.tokenizer) {
        vocabularyBias_.reset();
        return;
    }
    if (!models_.decoderJointNoEncProj && models_.decoderJointArgmax && !models_.decoderJoint && !(models_.decoder && models_.joint)) {
        loadLogitsStepDecoderForVocabulary();
        if (!models_.decoderJoint) {
            vocabularyBias_.reset();
            logger_.error("Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
                          "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
                          "decoder_joint_noencproj or decoder_joint asset to enable it.");
            return;
        }
    }
    std::int64_t heavy = 0;
    for (const auto& term : vocabularyTerms_)
        if (term.weight && *term.weight > 6.0f) ++heavy;
    if (heavy > 0)
        logger_.warning("Custom vocabulary: " + std::to_string(heavy) +
                        " term(s) with weight > 6.0 use the 4.5 default instead (a weight that large is a CTC "
                        "rescoring value, not a per-token logit bonus)");
    // The vocabulary's own ids below vocab_size: the count in metadata.json may be any size.
    std::map<std::int64_t, std::string> pieces;
    for (const auto& [id, piece] : models_.tokenizer->base().idToToken())
        if (id >= 0 && id < config_.vocabSize) pieces.emplace(id, piece);
    vocabularyBias_ = NemotronVocabularyBias::make(vocabularyTerms_, pieces, defaultBoost);
    if (!vocabularyBias_) {
        logger_.warning("Custom vocabulary: no usable terms after length/weight guards");
    } else if (!models_.decoderJointNoEncProj && models_.decoderJointArgmax) {
        logger_.info("Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
                     "(decoder_joint_argmax) asset so emissions can be biased");
    }
}

void StreamingNemotronMultilingualAsrManager::loadLogitsStepDecoderForVocabulary() {
    if (models_.decoderJoint || !modelDirectory_) return;
    std::error_code ignored;
    if (!std::filesystem::exists(*modelDirectory_ / "decoder_joint.mlmodelc", ignored) &&
        !std::filesystem::exists(*modelDirectory_ / "decoder_joint.mlpackage", ignored))
        return;
    try {
        const auto bundle = locateModelBundle(*modelDirectory_, "decoder_joint.mlmodelc", "decoder_joint.mlpackage");
        models_.decoderJoint = platform::ml::Model::load(bundle, mlConfiguration_);
        logger_.info("Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, so "
                     "biased decoding uses B1");
    } catch (const std::exception& error) {
        logger_.warning("Custom vocabulary: failed to load decoder_joint from " + modelDirectory_->string() + ": " +
                        error.what());
    }
}

void StreamingNemotronMultilingualAsrManager::resetVocabularyMatch() {
    if (vocabularyBias_) vocabularyBias_->resetMatchState();
}

void StreamingNemotronMultilingualAsrManager::observeVocabularyToken(std::int64_t token) {
    if (vocabularyBias_) vocabularyBias_->observe(token);
}

bool StreamingNemotronMultilingualAsrManager::vocabularyBiasPrefersLogits() const {
    return vocabularyBias_ && (models_.decoderJoint || (models_.decoder && models_.joint));
}

float StreamingNemotronMultilingualAsrManager::readFloat(const platform::ml::MultiArray& array, std::int64_t offset) {
    switch (array.dataType()) {
        case platform::ml::MultiArrayDataType::Float16:
            return static_cast<float>(static_cast<const platform::ml::Float16*>(array.dataPointer())[offset]);
        case platform::ml::MultiArrayDataType::Float64:
            return static_cast<float>(static_cast<const double*>(array.dataPointer())[offset]);
        case platform::ml::MultiArrayDataType::Int32:
            return static_cast<float>(static_cast<const std::int32_t*>(array.dataPointer())[offset]);
        case platform::ml::MultiArrayDataType::Int8:
            return static_cast<float>(static_cast<const std::int8_t*>(array.dataPointer())[offset]);
        case platform::ml::MultiArrayDataType::Float32:
            break;
    }
    return static_cast<const float*>(array.dataPointer())[offset];
}

std::int64_t StreamingNemotronMultilingualAsrManager::selectToken(const platform::ml::MultiArray& logits) {
    std::vector<float> copied;
    const float* values = nullptr;
    if (logits.dataType() == platform::ml::MultiArrayDataType::Float32 && logits.isContiguous()) {
        values = logits.data<float>();
    } else {
        copied = logits.toFloats();
        values = copied.data();
    }
    const std::int64_t count = logits.count();
    std::int64_t greedy = 0;
    for (std::int64_t i = 1; i < count; ++i)
        if (values[i] > values[greedy]) greedy = i;
    if (!vocabularyBias_ || count == 0) return greedy;
    return applyBias([values](std::int64_t id) { return values[id]; }, count, greedy);
}

std::int64_t StreamingNemotronMultilingualAsrManager::chooseInRow(const platform::ml::MultiArray& logits, std::int64_t row) {
    const std::int64_t vocabulary = logits.shape()[3];
    const std::int64_t rowOffset = row * logits.strides()[1];
    const std::int64_t step = logits.strides()[3];
    const auto value = [&](std::int64_t id) { return readFloat(logits, rowOffset + id * step); };
    // From the blank with the lowest finite score: a row of NaN stays blank.
    std::int64_t greedy = config_.blankIdx;
    float best = std::numeric_limits<float>::lowest();
    for (std::int64_t id = 0; id < vocabulary; ++id) {
        const float score = value(id);
        if (score > best) {
            best = score;
            greedy = id;
        }
    }
    if (!vocabularyBias_) return greedy;
    return applyBias(value, vocabulary, greedy);
}

std::int64_t StreamingNemotronMultilingualAsrManager::applyBias(const std::function<float(std::int64_t)>& value,
                                                                std::int64_t count, std::int64_t greedy) {
    const auto& candidates = vocabularyBias_->candidates();
    if (candidates.empty()) return greedy;
    const bool greedyInside = greedy >= 0 && greedy < count;
    float best = greedyInside ? value(greedy) : std::numeric_limits<float>::lowest();
    std::int64_t choice = greedy;
    for (const auto& candidate : candidates) {
        if (candidate.tokenId < 0 || candidate.tokenId >= count) continue;
        const float score = value(candidate.tokenId) + candidate.boost;
        if (score > best) {
            best = score;
            choice = candidate.tokenId;
        }
    }
    if (choice != greedy && biasLogEnabled()) {
        const auto text = [&](std::int64_t id) -> std::string {
            if (!models_.tokenizer) return "?";
            return models_.tokenizer->rawToken(id).value_or("?");
        };
        const std::string line = biasFlipLine(greedy == config_.blankIdx ? "<blank>" : text(greedy),
                                              greedyInside ? value(greedy) : 0.0f, text(choice), value(choice));
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return choice;
}

}  // namespace kestrune::asr
