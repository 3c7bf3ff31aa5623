// The online diarizer's model set: the segmentation and embedding models and the seconds it
// took to obtain them.
#pragma once

#include <memory>

#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

struct DiarizerModels {
    std::shared_ptr<const platform::ml::Model> segmentationModel;
    std::shared_ptr<const platform::ml::Model> embeddingModel;
    double compilationDuration = 0;
};

}  // namespace kestrune::diarizer
