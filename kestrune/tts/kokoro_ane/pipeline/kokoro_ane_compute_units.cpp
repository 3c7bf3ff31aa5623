#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_compute_units.hpp"

#include "platform/base/system_version.hpp"

namespace kestrune::tts {

KokoroAneComputeUnits KokoroAneComputeUnits::uniform(Units units) {
    KokoroAneComputeUnits plan;
    plan.albert = plan.postAlbert = plan.alignment = plan.prosody = plan.noise = plan.vocoder = plan.tail = units;
    return plan;
}

KokoroAneComputeUnits KokoroAneComputeUnits::aneWithTail(Units units) {
    KokoroAneComputeUnits plan;
    plan.noise = plan.tail = units;
    return plan;
}

KokoroAneComputeUnits KokoroAneComputeUnits::allAne() { return uniform(Units::cpuAndNeuralEngine); }
KokoroAneComputeUnits KokoroAneComputeUnits::cpuAndGpu() { return uniform(Units::cpuAndGPU); }
KokoroAneComputeUnits KokoroAneComputeUnits::cpuOnly() { return uniform(Units::cpuOnly); }
KokoroAneComputeUnits KokoroAneComputeUnits::aneTailGpu() { return aneWithTail(Units::cpuAndGPU); }
KokoroAneComputeUnits KokoroAneComputeUnits::aneTailCpu() { return aneWithTail(Units::cpuOnly); }

KokoroAneComputeUnits KokoroAneComputeUnits::defaultUnits() {
    return platform::SystemVersion::major() < 27 ? aneTailGpu() : aneTailCpu();
}

KokoroAneComputeUnits::KokoroAneComputeUnits(TtsComputeUnitPreset preset) {
    switch (preset) {
    case TtsComputeUnitPreset::defaultPreset: *this = defaultUnits(); break;
    case TtsComputeUnitPreset::allAne: *this = allAne(); break;
    case TtsComputeUnitPreset::cpuAndGpu: *this = cpuAndGpu(); break;
    case TtsComputeUnitPreset::cpuOnly: *this = cpuOnly(); break;
    case TtsComputeUnitPreset::aneTailGpu: *this = aneTailGpu(); break;
    }
}

KokoroAneComputeUnits::Units KokoroAneComputeUnits::forStage(KokoroAneStage stage) const {
    switch (stage) {
    case KokoroAneStage::albert: return albert;
    case KokoroAneStage::postAlbert: return postAlbert;
    case KokoroAneStage::alignment: return alignment;
    case KokoroAneStage::prosody: return prosody;
    case KokoroAneStage::noise: return noise;
    case KokoroAneStage::vocoder: return vocoder;
    case KokoroAneStage::tail: return tail;
    }
    return albert;
}

}  // namespace kestrune::tts
