#pragma once

#include <memory>
#include <vector>

#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

// The offline diarizer's model set, loaded by the caller; with it installed
// the diarizer fetches no models of its own.
struct OfflineDiarizerModels {
    std::shared_ptr<platform::ml::Model> segmentationModel;
    std::shared_ptr<platform::ml::Model> fbankModel;
    std::shared_ptr<platform::ml::Model> embeddingModel;
    std::shared_ptr<platform::ml::Model> pldaRhoModel;
    std::vector<double> pldaPsi;       // the PLDA parameter vector
    double compilationDuration = 0;    // seconds spent loading the models
};

}  // namespace kestrune::diarizer
