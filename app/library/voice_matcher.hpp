#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "app/library/voice_profile.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::library {

// Proposes stored people's names for the unnamed speakers of a new transcript.
// Pure: no state, no files, no database.
struct VoiceMatcher {
    static constexpr double defaultThreshold = 0.6;
    static constexpr double margin = 0.1;  // the best person must lead the second by this much

    static constexpr std::string_view thresholdKey = "QVNVoiceThreshold";

    // The preference thresholdKey when it holds a number, else 0.6.
    static double threshold(const platform::Preferences& preferences);

    // Cosine similarity accumulated in double; -1 when the lengths differ.
    static double similarity(const std::vector<float>& a, const std::vector<float>& b);
    // The best similarity over the profile's embeddings; -1 without embeddings.
    static double score(const std::vector<float>& embedding, const VoiceProfile& profile);

    struct Choice {
        std::size_t participant;  // position in the participant list
        std::size_t profile;      // position in the profile list
        double score;
    };
    // The suggestions for the given embeddings (nullptr: a participant that takes
    // no part). Each profile goes to at most one participant, the highest score first.
    static std::vector<Choice> choose(const std::vector<const std::vector<float>*>& embeddings,
                                      const std::vector<VoiceProfile>& profiles, double threshold);

    // Participant: a transcript participant with `name` (optional text),
    // `embedding` (optional floats) and `suggestion` (optional {name, similarity}).
    // Only participants without a name and with an embedding are considered;
    // every other field, and every other participant, comes back unchanged.
    template <class Participant>
    static std::vector<Participant> suggest(std::vector<Participant> participants,
                                            const std::vector<VoiceProfile>& profiles, double threshold) {
        std::vector<const std::vector<float>*> embeddings;
        for (const auto& participant : participants) {
            const bool considered = !participant.name && participant.embedding;
            embeddings.push_back(considered ? &*participant.embedding : nullptr);
        }
        for (const auto& choice : choose(embeddings, profiles, threshold)) {
            using Suggestion = typename decltype(participants[0].suggestion)::value_type;
            participants[choice.participant].suggestion = Suggestion{profiles[choice.profile].name, choice.score};
        }
        return participants;
    }
};

}  // namespace quorvane::library
