#include "app/library/voice_matcher.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvane::library {

double VoiceMatcher::threshold(const platform::Preferences& preferences) {
    return preferences.number(thresholdKey).value_or(defaultThreshold);
}

double VoiceMatcher::similarity(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return -1;
    double dot = 0, na = 0, nb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double x = a[i], y = b[i];
        dot += x * y;
        na += x * x;
        nb += y * y;
    }
    // One root of the product, floored so that silent (zero) voices give 0, not NaN.
    const double denominator = std::max(std::sqrt(na * nb), 1e-12);
    // A voice holding NaN or infinity (a damaged stored one) is like one of another
    // length: a NaN score would stop the person ahead of it from clearing the margin.
    const double s = dot / denominator;
    return std::isfinite(s) ? s : -1;
}

double VoiceMatcher::score(const std::vector<float>& embedding, const VoiceProfile& profile) {
    double best = -1;
    bool any = false;
    for (const auto& stored : profile.embeddings) {
        const double s = similarity(embedding, stored);
        best = any ? std::max(best, s) : s;
        any = true;
    }
    return best;
}

std::vector<VoiceMatcher::Choice> VoiceMatcher::choose(const std::vector<const std::vector<float>*>& embeddings,
                                                       const std::vector<VoiceProfile>& profiles, double threshold) {
    std::vector<Choice> candidates;
    if (profiles.empty()) return candidates;
    for (std::size_t p = 0; p < embeddings.size(); ++p) {
        if (!embeddings[p]) continue;
        std::vector<std::pair<std::size_t, double>> scored;
        for (std::size_t i = 0; i < profiles.size(); ++i) scored.emplace_back(i, score(*embeddings[p], profiles[i]));
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        const double best = scored[0].second;
        if (best >= threshold && (scored.size() == 1 || best - scored[1].second >= margin)) {
            candidates.push_back({p, scored[0].first, best});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Choice& a, const Choice& b) { return a.score > b.score; });
    std::vector<Choice> chosen;
    std::set<platform::Uuid> given;
    for (const auto& candidate : candidates) {
        // A participant whose best person went to a higher score gets nothing;
        // it does not fall back to its second best.
        if (given.insert(profiles[candidate.profile].id).second) chosen.push_back(candidate);
    }
    return chosen;
}

}  // namespace quorvane::library
