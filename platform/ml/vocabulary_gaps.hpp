#pragma once
// The token ids a model can give that its vocabulary has no piece for. Models may pad their
// logits past the vocabulary, so a shorter vocabulary is no error by itself; but a folder whose
// files do not belong together must not pass off shortened text as a result. So the gap is said
// once at load, and each decoded id without a piece the first time this vocabulary meets it. The
// one mechanism of every recognizer's decoding; one instance may serve several decoders at once.
//
//   const platform::ml::VocabularyGaps gaps("vocab.json", [](const std::string& text) { log(text); });
//   gaps.noteCoverage(declaredTokenCount(*decoder, "logits"), pieces);   // at load
//   gaps.noteMissing(ids, pieces);            // at each decode, before the pieces are joined
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"

namespace platform::ml {

// The last dimension of the shape `model` declares for `output`, the count of token ids its
// logits score; 0 when the model declares no such output or no fixed width.
std::int64_t declaredTokenCount(const Model& model, const std::string& output);

// Whether `id` can be one of the token ids `model` scores in `output`: below the width it declares
// there, or, when it declares none, within the 32-bit ids the models take back as input. An id read
// from a folder's configuration (a blank id) is checked with it before the decoder relies on it.
bool scoresTokenId(const Model& model, const std::string& output, std::int64_t id);

class VocabularyGaps {
public:
    // `fileName` names the vocabulary in what is said; `say` receives each line to log.
    VocabularyGaps(std::string fileName, std::function<void(const std::string&)> say);

    // Says, when any of the ids 0 ..< tokenCount has no piece, how many lack one and the first of
    // them. Returns that count. `ids` are the ids that have a piece, in any order (repeats and ids
    // outside the range count for nothing); ids from `coveredFrom` on count as having one. The
    // check costs what the vocabulary holds, however many ids the model declares.
    std::int64_t noteCoverage(std::int64_t tokenCount, std::vector<std::int64_t> ids,
                              std::int64_t coveredFrom = std::numeric_limits<std::int64_t>::max()) const;
    // A decoded id without a piece: said the first time it is met.
    void noteMissing(std::int64_t id) const;

    // The same over a map keyed by id.
    template <typename Pieces>
        requires requires(const Pieces& pieces) { pieces.find(typename Pieces::key_type{}); }
    std::int64_t noteCoverage(std::int64_t tokenCount, const Pieces& pieces) const {
        std::vector<std::int64_t> ids;
        ids.reserve(pieces.size());
        for (const auto& entry : pieces) ids.push_back(static_cast<std::int64_t>(entry.first));
        return noteCoverage(tokenCount, std::move(ids));
    }
    template <typename Pieces>
    void noteMissing(std::span<const std::int64_t> ids, const Pieces& pieces) const {
        for (const std::int64_t id : ids)
            if (!has(pieces, id)) noteMissing(id);
    }

private:
    template <typename Pieces>
    static bool has(const Pieces& pieces, std::int64_t id) {
        return pieces.find(static_cast<typename Pieces::key_type>(id)) != pieces.end();
    }

    std::string fileName_;
    std::function<void(const std::string&)> say_;
    mutable std::mutex lock_;
    mutable std::set<std::int64_t> said_;  // decoded ids without a piece, already said
};

}  // namespace platform::ml
