// A LuxTts repository of tiny real models with the engine's feature names and shapes:
//  - the text encoder looks each token up in a table: speech symbols give rows near 0.012, the
//    pad, the space and the punctuation give zero rows;
//  - the flow-matching decoder's velocity carries the state to c + 0.1·c·x (c, the sum of both
//    conditions), so frames of silent tokens come out silent and the rest depend on the seed;
//  - the vocoders spread each frame over 512 samples at 0.03 × the sum of its channels (about
//    0.36 for a speech frame).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrune::tts::TinyLuxTts {

// Token ids of "tokens.txt": the pad "_", "a", the space and the pause marks ",.;:!?-"; the other
// letters and the IPA symbols of English phonemes follow from 10 on, all speech.
inline constexpr std::int64_t pad = 0, speech = 1, space = 2, comma = 3, period = 4;

// <repository>/<variant>/{TextEncoder,FmDecoder}.mlmodelc, vocoder/Vocoder{282,555}.mlmodelc,
// tokens.txt and config.json. `embedType` "fp16" gives the encoder an output the synthesizer
// cannot read.
void writeRepository(const std::filesystem::path& repository, const std::string& variant = "gpu",
                     const std::string& embedType = "fp32");

}  // namespace kestrune::tts::TinyLuxTts
