#include "app/transcription/speaker_diarizer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/diagnostics/app_log.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_log.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/plda_psi_decoding.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"

namespace quorvane::transcription {

namespace {

using namespace kestrune::diarizer;
using platform::ml::ComputeUnits;

constexpr double turnJoinGap = 0.5;  // seconds between a speaker's segments that still make one turn

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::shared_ptr<platform::ml::Model> loadModel(const ApplicationResources& resources, const char* name,
                                               ComputeUnits computeUnits) {
    const auto location = resources.url(name, "mlmodelc");
    if (!location) {
        throw SpeakerDiarizer::MissingModel("The speaker model " + std::string(name) + " is missing from the app.");
    }
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    return platform::ml::Model::load(*location, configuration);
}

TranscriptionError unreadableParameters() {
    return TranscriptionError(std::string("The speaker model parameters are unreadable."));
}

}  // namespace

SpeakerDiarizer::Result SpeakerDiarizer::run(std::span<const float> samples,
                                             const std::function<void(double)>& progress, const Services& services,
                                             std::stop_token stop) {
    const auto started = services.now();
    auto diarizer = services.makeDiarizer(OfflineDiarizerConfig::defaultConfig());
    diarizer->initialize(loadModels(services));
    throwIfStopped(stop);

    DiarizationResult diarized;
    try {
        diarized = diarizer->process(
            std::make_shared<kestrune::BorrowedAudioSampleSource>(samples), 0,
            [&progress](int done, int total) {
                if (total >= 1 && progress) progress(static_cast<double>(done) / total);
            },
            stop);
    } catch (const OfflineDiarizationError& error) {
        if (error.kind() != OfflineDiarizationError::Kind::noSpeechDetected) throw;
        return {};  // a silent other side is no failure
    }

    std::vector<Segment> segments;
    segments.reserve(diarized.segments.size());
    for (const auto& segment : diarized.segments) {
        segments.push_back({segment.speakerId, segment.startTimeSeconds, segment.endTimeSeconds});
    }
    auto outcome = result(segments, diarized.speakerDatabase.value_or(std::map<std::string, std::vector<float>>{}));

    const auto seconds = static_cast<std::int64_t>(secondsBetween(started, services.now()));
    log().notice({"diarization: ", diagnostics::publicValue(outcome.participants.size()), " speakers, ",
                  diagnostics::publicValue(outcome.turns.size()), " turns in ", diagnostics::publicValue(seconds), "s"});
    return outcome;
}

std::unique_ptr<OfflineDiarizerManager> SpeakerDiarizer::makeOfflineDiarizer(const OfflineDiarizerConfig& config) {
    return std::make_unique<OfflineDiarizerManager>(config);
}

OfflineDiarizerModels SpeakerDiarizer::loadModels(const Services& services) {
    const auto started = services.now();
    OfflineDiarizerModels models;
    models.segmentationModel = loadModel(services.resources, "Segmentation", ComputeUnits::all);
    models.fbankModel = loadModel(services.resources, "FBank", ComputeUnits::cpuOnly);
    models.embeddingModel = loadModel(services.resources, "Embedding", ComputeUnits::all);
    models.pldaRhoModel = loadModel(services.resources, "PldaRho", ComputeUnits::all);
    models.pldaPsi = pldaPsi(services.resources);
    models.compilationDuration = secondsBetween(started, services.now());
    return models;
}

std::vector<double> SpeakerDiarizer::pldaPsi(const ApplicationResources& resources) {
    const auto location = resources.url("plda-parameters", "json");
    if (!location) throw MissingModel(std::string("The speaker model parameters are missing from the app."));

    // {"tensors": {"<name>": {"data_base64": "<little-endian float32 values>"}, ...}}
    const auto document = platform::parseJson(platform::readTextFile(*location));
    const platform::JsonValue* psi = nullptr;
    for (const auto& [name, tensor] : document.member("tensors").asObject()) {
        const auto& data = tensor.member("data_base64");
        data.asString();  // every tensor must have its data as text
        if (name == "psi") psi = &data;
    }
    if (!psi) throw unreadableParameters();

    // Line breaks and other strays in the text are skipped.
    auto values = decodePLDAPsi(psi->asString());
    if (!values || values->empty()) throw unreadableParameters();
    return std::move(*values);
}

SpeakerDiarizer::Result SpeakerDiarizer::result(const std::vector<Segment>& segments,
                                                const std::map<std::string, std::vector<float>>& embeddings) {
    std::vector<const Segment*> ordered;
    for (const auto& segment : segments) ordered.push_back(&segment);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Segment* a, const Segment* b) { return a->start < b->start; });

    Result outcome;
    std::map<std::string, std::int64_t> numbers;
    std::vector<std::string> speakerOf;  // speaker id by participant number - 1
    for (const Segment* segment : ordered) {
        if (!std::isfinite(segment->start) || !std::isfinite(segment->end) || !(segment->start < segment->end)) continue;
        auto [entry, isNew] = numbers.try_emplace(segment->id, static_cast<std::int64_t>(numbers.size()) + 1);
        if (isNew) speakerOf.push_back(segment->id);
        const std::int64_t participant = entry->second;

        // Only the last turn is compared: another speaker in between keeps two turns apart.
        auto& turns = outcome.turns;
        if (!turns.empty() && turns.back().participant == participant &&
            segment->start - turns.back().end < turnJoinGap) {
            turns.back().end = std::max(turns.back().end, segment->end);
        } else {
            turns.push_back({participant, segment->start, segment->end});
        }
    }

    std::int64_t withoutVoice = 0;
    for (std::size_t i = 0; i < speakerOf.size(); ++i) {
        storage::Transcript::Participant participant;
        participant.number = static_cast<std::int64_t>(i) + 1;
        for (const auto& turn : outcome.turns) {
            if (turn.participant == participant.number) participant.speechSec += turn.end - turn.start;
        }
        if (const auto embedding = embeddings.find(speakerOf[i]); embedding != embeddings.end()) {
            // A voice that is not all numbers would make the transcript unwritable.
            const auto& values = embedding->second;
            if (std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); })) {
                participant.embedding = values;
            } else {
                ++withoutVoice;
            }
        }
        outcome.participants.push_back(std::move(participant));
    }
    if (withoutVoice > 0) {
        log().error({"diarization: ", diagnostics::publicValue(withoutVoice),
                     " speaker voice(s) held values that are not finite numbers; written without them"});
    }
    return outcome;
}

}  // namespace quorvane::transcription
