// One multilingual variant's models loaded once for several recognizers: each recognizer takes
// the shared models and keeps its own state, options, buffers and mel extractors. Predictions of
// a loaded model are thread-safe, so several recognizers may decode with it at once.
//
//   auto shared = StreamingNemotronMultilingualAsrManager::preloadShared(folder);
//   StreamingNemotronMultilingualAsrManager first, second;
//   first.loadFromShared(shared);
//   second.loadFromShared(shared);
#pragma once

#include <memory>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_tokenizer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

struct SharedNemotronMultilingualModels {
    std::shared_ptr<platform::ml::Model> encoder;
    std::shared_ptr<platform::ml::Model> decoder;
    std::shared_ptr<platform::ml::Model> joint;
    std::shared_ptr<platform::ml::Model> decoderJoint;
    std::shared_ptr<platform::ml::Model> decoderJointArgmax;
    std::shared_ptr<platform::ml::Model> decoderJointNoEncProj;
    std::shared_ptr<platform::ml::Model> jointNoEncProjBatched;
    bool encoderIsStateful = false;
    NemotronMultilingualStreamingConfig config;
    std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;
    platform::ml::ModelConfiguration mlConfiguration;
};

}  // namespace kestrune::asr
