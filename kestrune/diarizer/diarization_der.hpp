// Diarization error rate: both diarizations sampled on one frame grid, hypothesis speakers mapped
// one-to-one onto reference speakers to maximise their common speech, an optional unscored collar
// around every reference boundary. Pure computation.
//
//   auto result = DiarizationDER::compute(reference, hypothesis, 0.01, 0.25);
//   result.der;   // (confusion + falseAlarm + miss) / totalRefSpeech
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrune::diarizer {

struct DERSpeakerSegment {
    std::string speaker;  // reference and hypothesis labels are separate name spaces
    double start = 0;     // seconds
    double end = 0;       // seconds, exclusive; end <= start is empty

    bool operator==(const DERSpeakerSegment&) const = default;
};

struct DERResult {
    double der = 0;
    double confusion = 0;       // seconds
    double falseAlarm = 0;      // seconds
    double miss = 0;            // seconds
    double totalRefSpeech = 0;  // seconds, overlapping speakers counted once each
    std::map<std::string, std::string> mapping;  // hypothesis label -> reference label
};

struct DiarizationDER {
    DiarizationDER() = delete;

    // frameStep in seconds (> 0); collar is the whole unscored width around each reference
    // boundary (>= 0). Other values, segment times that are not finite and a grid of frames or
    // speakers needing more than 1 GiB of working memory throw std::invalid_argument.
    static DERResult compute(const std::vector<DERSpeakerSegment>& ref, const std::vector<DERSpeakerSegment>& hyp,
                             double frameStep, double collar = 0);
};

}  // namespace kestrune::diarizer
