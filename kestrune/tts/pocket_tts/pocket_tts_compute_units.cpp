#include "kestrune/tts/pocket_tts/pocket_tts_compute_units.hpp"

namespace kestrune::tts {

PocketTtsComputeUnits PocketTtsComputeUnits::avoidNeuralEngine() {
    return {Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuOnly, Units::cpuAndGPU};
}

PocketTtsComputeUnits PocketTtsComputeUnits::uniform(Units units) { return {units, units, units, units, units}; }

PocketTtsComputeUnits::Resolved PocketTtsComputeUnits::resolved(PocketTtsModelPlacement placement) const {
    Units flowDefault = placement == PocketTtsModelPlacement::ane ? Units::cpuAndNeuralEngine : Units::all;
    return {conditioner.value_or(Units::all), flowLM.value_or(flowDefault), flowDecoder.value_or(Units::all),
            mimiDecoder.value_or(Units::cpuOnly)};
}

std::string pocketTtsLabel(platform::ml::ComputeUnits units) { return platform::ml::computeUnitsName(units); }

}  // namespace kestrune::tts

size_t std::hash<kestrune::tts::PocketTtsComputeUnits>::operator()(const kestrune::tts::PocketTtsComputeUnits& u) const noexcept {
    size_t h = 0;
    for (const auto& field : {u.conditioner, u.flowLM, u.flowDecoder, u.mimiDecoder, u.mimiEncoder}) {
        size_t part = field ? 1 + static_cast<size_t>(*field) : 0;
        h = h * 31 + part;
    }
    return h;
}
