#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"

#include <exception>
#include <string>

#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune::asr {
namespace {

platform::ml::MultiArray stateArray(std::int64_t decoderLayers) {
    auto array = ANEMemoryUtils::createAlignedArray({decoderLayers, 1, TdtDecoderState::predictionWidth},
                                                    platform::ml::MultiArrayDataType::Float32, true);
    resetData(array, 0);
    return array;
}

}  // namespace

TdtDecoderState::TdtDecoderState(std::int64_t decoderLayers) {
    try {
        hiddenState = stateArray(decoderLayers);
        cellState = stateArray(decoderLayers);
    } catch (const ASRError&) {
        throw;
    } catch (const std::exception& error) {
        throw ASRError::processingFailed(std::string("Failed to allocate decoder state: ") + error.what());
    } catch (...) {
        throw ASRError::processingFailed("Failed to allocate decoder state: unknown error");
    }
}

TdtDecoderState TdtDecoderState::copy(const TdtDecoderState& source) {
    TdtDecoderState state;
    state.hiddenState = platform::ml::MultiArray(source.hiddenState.shape(), platform::ml::MultiArrayDataType::Float32);
    state.cellState = platform::ml::MultiArray(source.cellState.shape(), platform::ml::MultiArrayDataType::Float32);
    copyData(state.hiddenState, source.hiddenState);
    copyData(state.cellState, source.cellState);
    state.lastToken = source.lastToken;
    state.timeJump = source.timeJump;
    return state;
}

void TdtDecoderState::update(const platform::ml::FeatureProvider& output) {
    if (auto hidden = output.featureValue("h_out"))
        if (const auto* array = hidden->multiArrayValue()) hiddenState = *array;
    if (auto cell = output.featureValue("c_out"))
        if (const auto* array = cell->multiArrayValue()) cellState = *array;
}

}  // namespace kestrune::asr
