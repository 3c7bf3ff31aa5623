// How much of a file a whole-file load keeps. Loading a file whole (for transcription, speaker
// separation, voice cloning) keeps every sample in memory, and a compressed file can hold far
// more audio than its size suggests: a FLAC of silence near 6,000 frames a byte, so a few
// hundred kilobytes decode to days. A day of audio (5.5 GB at 16 kHz mono float) is more than any
// recording the application makes or a speech model is given; past it a load is refused.
#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/audio_file.hpp"

namespace platform::audio {

inline constexpr double maxLoadedSeconds = 24.0 * 3600.0;

// Throws AudioFileError "<path>: its <h> hours of audio are more than the 24 hours a file is
// loaded whole for" when `frames` at the file's rate are more than `maxSeconds`. Callers
// pass the length they are about to keep (before reserving for it) or, reading to the end of
// the stream, the frames decoded so far.
void requireLoadableFrames(const AudioFile& file, std::int64_t frames, double maxSeconds = maxLoadedSeconds);

// Throws AudioFileError "<path>: none of the <n> frames it states could be decoded" when a read
// to the end of the stream gave no frames (`decoded` is 0) from a file whose header states some:
// that file is damaged, not empty, and would otherwise pass for a recording of nothing.
void requireDecodedFrames(const AudioFile& file, std::int64_t decoded);

// Throws AudioFileError "<path>: its samples are too large to mix or convert (they overflow to
// infinity)" when one of `samples`, made from the file by adding its channels or converting
// its rate, is not finite: samples near the largest float are finite in the file and overflow
// there, and infinity is no audio an engine can take.
void requireFiniteMix(const AudioFile& file, std::span<const float> samples);

}  // namespace platform::audio
