#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_chunk_size.hpp"

#include "kestrune/shared/raw_value_lookup.hpp"

namespace kestrune::asr {

std::optional<NemotronChunkSize> nemotronChunkSize(int raw) {
    return caseOfRawValue(allNemotronChunkSizes, raw);
}

Repo repo(NemotronChunkSize size) {
    switch (size) {
    case NemotronChunkSize::ms2240: return Repo::nemotronStreaming2240;
    case NemotronChunkSize::ms1120: return Repo::nemotronStreaming1120;
    case NemotronChunkSize::ms560: return Repo::nemotronStreaming560;
    }
    return Repo::nemotronStreaming1120;
}

std::string subdirectory(NemotronChunkSize size) { return "nemotron_coreml_" + std::to_string(rawValue(size)) + "ms"; }

}  // namespace kestrune::asr
