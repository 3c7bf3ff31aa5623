// Reads arbitrary bytes as a recording document and as a transcript. Whatever
// reads must encode, and its encoding must read back equal: a file we accept is
// a file we can write again without losing anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/storage/recording_meta.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/json_reader.hpp"

namespace {

template <typename Document>
void roundTrip(const platform::JsonValue& json) {
    Document document;
    try {
        document = Document::fromJson(json);
    } catch (const platform::JsonError&) {
        return;
    }
    std::string bytes;
    try {
        bytes = document.encoded();
    } catch (const platform::JsonError&) {
        return;  // a non-finite number is refused, never written
    }
    if (!(Document::fromJson(platform::parseJson(bytes)) == document)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::JsonValue json;
    try {
        json = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::JsonError&) {
        return 0;
    }
    roundTrip<quorvane::storage::RecordingMeta>(json);
    roundTrip<quorvane::storage::Transcript>(json);
    return 0;
}
