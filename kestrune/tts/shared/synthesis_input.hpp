// What every synthesizer refuses before a model runs: text with nothing a voice can say and
// parameters outside the numbers its models were made for. Each check gives the fault in the
// words every engine uses (none when the input is fine), for the engine to throw as its own error.
// Pure; any thread.
//
//   if (auto fault = speedFault(speed)) throw KokoroAneError::inputProcessingFailed(*fault);
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

// True when the text holds a letter or a number of some script (the Alphabetic property or a
// numeric type): punctuation, symbols, emoji, controls and white space alone say nothing.
bool hasSpeakableText(std::string_view text);
// The words for such text, in the engines whose errors have no text of their own for it.
inline constexpr std::string_view nothingToSpeak = "the text holds no letter or number to speak";

// The fastest speaking rate any engine takes: beyond it every sound is cut to the shortest the
// model makes, and the number is more likely a mistake than a wish.
inline constexpr float maxSpeed = 10.0f;

// "speed 0.0 is not a positive finite number of at most 10": a rate that divides durations.
std::optional<std::string> speedFault(float speed);
// "temperature -1.0 is not a finite number of 0 or more": a sampling temperature (0 for the
// likeliest choice), a pause.
std::optional<std::string> nonNegativeFault(std::string_view name, float value);
// "<name> nan is not a finite number": a parameter whose engine gives every finite value a meaning.
std::optional<std::string> finiteFault(std::string_view name, float value);

}  // namespace kestrune::tts
