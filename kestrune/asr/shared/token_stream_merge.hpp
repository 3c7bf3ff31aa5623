// Joining the token streams of two overlapping windows of one recording: the longest run of
// ids that the end of the first and the start of the second share is kept once. The offline
// recognizers that decode fixed windows (Canary, Cohere) join their windows with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune::asr {

// The prefix followed by the suffix without its ids up to and including the end of the longest
// common contiguous run of the prefix's last `windowTokens` ids and the suffix's first
// `windowTokens` ids; plain concatenation when that run is shorter than `minMatch`. Among runs
// of equal length the one ending first in the prefix's tail, then in the suffix's head, wins.
std::vector<std::int64_t> mergeTokenStreams(const std::vector<std::int64_t>& prefix,
                                            const std::vector<std::int64_t>& suffix, std::size_t windowTokens,
                                            std::size_t minMatch);

}  // namespace kestrune::asr
