#include "app/transcription/apple_engine.hpp"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::transcription {

namespace {

constexpr double recognizerSampleRate = 16000;
constexpr double frameRate = 100;  // the recognizer's frames per second
constexpr std::size_t frameSamples = 160;       // 10 ms
constexpr float speechLevel = 0.005f;             // RMS above about -46 dBFS counts as sound
constexpr std::size_t pauseFrames = 50;           // 0.5 s of quiet ends an utterance
constexpr std::size_t paddingFrames = 20;         // 0.2 s kept around each utterance

// The utterances of a track as sample ranges: sound separated by pauses. The
// recognizer sees every frame of an utterance, so a word's frames counted from
// the utterance's first frame are its time from the utterance's start.
std::vector<std::pair<std::size_t, std::size_t>> utterances(const std::vector<float>& samples) {
    std::vector<std::pair<std::size_t, std::size_t>> frames;  // [first, last] sound frames
    const std::size_t frameCount = (samples.size() + frameSamples - 1) / frameSamples;
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        const std::size_t begin = frame * frameSamples;
        const std::size_t end = std::min(samples.size(), begin + frameSamples);
        double energy = 0;
        for (std::size_t i = begin; i < end; ++i) energy += static_cast<double>(samples[i]) * samples[i];
        if (std::sqrt(energy / static_cast<double>(end - begin)) < speechLevel) continue;
        if (!frames.empty() && frame - frames.back().second <= pauseFrames) {
            frames.back().second = frame;
        } else {
            frames.emplace_back(frame, frame);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const auto& [first, last] : frames) {
        const std::size_t begin = first > paddingFrames ? (first - paddingFrames) * frameSamples : 0;
        const std::size_t end = std::min(samples.size(), (last + 1 + paddingFrames) * frameSamples);
        ranges.emplace_back(begin, end);
    }
    return ranges;
}

struct DecoderDeleter {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
struct ConfigDeleter {
    void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};

bool isFiller(std::string_view word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

// "read(2)" is the dictionary's second pronunciation of "read".
std::string spelling(std::string_view word) {
    const auto open = word.find('(');
    return std::string(open == std::string_view::npos ? word : word.substr(0, open));
}

int16_t pcm16(float sample) {
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}

}  // namespace

std::filesystem::path AppleEngine::systemModelFolder() { return "/usr/share/pocketsphinx/model/en-us"; }

const std::string& AppleEngine::locale() {
    static const std::string value = "en-US";
    return value;
}

AppleEngine::AppleEngine(std::filesystem::path modelFolder) : modelFolder_(std::move(modelFolder)) {}

RawSegment AppleEngine::segment(const std::vector<TextRun>& runs, double start, double end) {
    RawSegment result;
    result.start = start;
    result.end = end;
    result.words.emplace();
    std::string text;
    double confidenceSum = 0;
    double characters = 0;
    for (const auto& run : runs) {
        text += run.text;
        if (run.start && run.end) {
            result.words->push_back({run.text, *run.start, *run.end});
        } else if (!result.words->empty()) {
            result.words->back().text += run.text;
        }
        if (run.confidence) {
            confidenceSum += *run.confidence * static_cast<double>(run.text.size());
            characters += static_cast<double>(run.text.size());
        }
    }
    result.text = std::string(platform::unicode::trimmingAscii(text, " \t\n\r"));
    if (characters >= 1) result.confidence = static_cast<float>(confidenceSum / characters);
    result.dropNonFiniteValues(0);
    return result;
}

std::vector<RawSegment> AppleEngine::transcribe(const std::vector<float>& samples,
                                                const std::function<void(double)>& progress, std::stop_token stop) {
    // The English model stands for the one supported locale.
    const auto acoustic = modelFolder_ / "en-us";
    const auto language = modelFolder_ / "en-us.lm.bin";
    const auto dictionary = modelFolder_ / "cmudict-en-us.dict";
    std::error_code error;
    if (!std::filesystem::is_directory(acoustic, error) || !std::filesystem::exists(language, error) ||
        !std::filesystem::exists(dictionary, error)) {
        throw TranscriptionError("Speech recognition doesn't support English on this computer.");
    }

    std::unique_ptr<cmd_ln_t, ConfigDeleter> config(
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm", language.c_str(), "-dict",
                    dictionary.c_str(), "-samprate", "16000", "-bestpath", "yes", "-remove_silence", "no", "-logfn", "/dev/null", nullptr));
    if (!config) throw TranscriptionError("Can't convert audio for speech recognition.");
    std::unique_ptr<ps_decoder_t, DecoderDeleter> decoder(ps_init(config.get()));
    if (!decoder) throw TranscriptionError("Can't convert audio for speech recognition.");
    logmath_t* logmath = ps_get_logmath(decoder.get());

    const double duration = static_cast<double>(samples.size()) / recognizerSampleRate;
    std::vector<RawSegment> segments;
    std::size_t utteranceStart = 0;

    // Collects the finished utterance that began at `utteranceStart` as one result.
    const auto collect = [&] {
        std::vector<TextRun> runs;
        const double offset = static_cast<double>(utteranceStart) / recognizerSampleRate;
        // The decoder's frame numbers run on across utterances, and not by the
        // frame counts it reports: the best path starts at the utterance's first
        // frame (with "<s>"), so that segment's first frame is the utterance's start.
        std::optional<int> utteranceFrame;
        for (ps_seg_t* seg = ps_seg_iter(decoder.get()); seg; seg = ps_seg_next(seg)) {
            int first = 0;
            int last = 0;
            ps_seg_frames(seg, &first, &last);
            if (!utteranceFrame) utteranceFrame = first;
            const std::string_view word = ps_seg_word(seg);
            if (isFiller(word)) continue;
            first = std::max(0, first - *utteranceFrame);
            last = std::max(first, last - *utteranceFrame);
            int32 acousticScore = 0, languageScore = 0, backoff = 0;
            const double posterior = logmath_exp(logmath, ps_seg_prob(seg, &acousticScore, &languageScore, &backoff));
            runs.push_back({(runs.empty() ? "" : " ") + spelling(word), offset + first / frameRate,
                            offset + (last + 1) / frameRate, std::clamp(posterior, 0.0, 1.0)});
        }
        if (runs.empty()) return;
        segments.push_back(segment(runs, *runs.front().start, *runs.back().end));
        progress(std::min(1.0, segments.back().end / std::max(duration, 1.0)));
    };

    std::vector<int16_t> pcm;
    for (const auto& [begin, end] : utterances(samples)) {
        if (stop.stop_requested()) throw CancellationError();
        utteranceStart = begin;
        ps_start_utt(decoder.get());
        for (std::size_t chunk = begin; chunk < end; chunk += chunkSamples) {
            if (stop.stop_requested()) {
                ps_end_utt(decoder.get());
                throw CancellationError();
            }
            const std::size_t chunkEnd = std::min(end, chunk + chunkSamples);
            pcm.resize(chunkEnd - chunk);
            std::transform(samples.begin() + static_cast<std::ptrdiff_t>(chunk),
                           samples.begin() + static_cast<std::ptrdiff_t>(chunkEnd), pcm.begin(), pcm16);
            ps_process_raw(decoder.get(), pcm.data(), pcm.size(), FALSE, FALSE);
        }
        ps_end_utt(decoder.get());
        collect();
    }
    if (stop.stop_requested()) throw CancellationError();
    return segments;
}

}  // namespace quorvane::transcription
