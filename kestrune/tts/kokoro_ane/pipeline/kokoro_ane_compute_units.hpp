// Where each of the seven Kokoro stages runs. Only noise and tail ever leave the Neural Engine
// in the mixed plans; on Linux every choice runs on the CPU, the values are kept for callers.
//
//   auto units = KokoroAneComputeUnits(TtsComputeUnitPreset::cpuOnly);   // seven cpuOnly
#pragma once

#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_stage.hpp"
#include "kestrune/tts/shared/tts_compute_unit_preset.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::tts {

struct KokoroAneComputeUnits {
    using Units = platform::ml::ComputeUnits;

    Units albert = Units::cpuAndNeuralEngine;
    Units postAlbert = Units::cpuAndNeuralEngine;
    Units alignment = Units::cpuAndNeuralEngine;
    Units prosody = Units::cpuAndNeuralEngine;
    Units noise = Units::cpuAndNeuralEngine;
    Units vocoder = Units::cpuAndNeuralEngine;
    Units tail = Units::cpuAndNeuralEngine;

    static KokoroAneComputeUnits allAne();
    static KokoroAneComputeUnits cpuAndGpu();
    static KokoroAneComputeUnits cpuOnly();
    static KokoroAneComputeUnits aneTailGpu();
    static KokoroAneComputeUnits aneTailCpu();
    // aneTailGpu below system major version 27, aneTailCpu from 27 on; read each time.
    static KokoroAneComputeUnits defaultUnits();

    KokoroAneComputeUnits() = default;
    explicit KokoroAneComputeUnits(TtsComputeUnitPreset preset);

    Units forStage(KokoroAneStage stage) const;
    bool operator==(const KokoroAneComputeUnits&) const = default;

private:
    static KokoroAneComputeUnits uniform(Units units);
    static KokoroAneComputeUnits aneWithTail(Units units);
};

}  // namespace kestrune::tts
