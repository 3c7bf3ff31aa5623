// Reads arbitrary bytes as JSON; whatever reads must write, read back equal,
// and write again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::JsonValue value;
    try {
        value = platform::parseJson(text);
    } catch (const platform::JsonError&) {
        return 0;
    }
    for (const auto& options : {platform::JsonWriteOptions{}, platform::JsonWriteOptions::documents()}) {
        const std::string written = platform::writeJson(value, options);
        const platform::JsonValue again = platform::parseJson(written);
        if (!options.sortedKeys && !(again == value)) std::abort();
        if (platform::writeJson(again, options) != written) std::abort();
    }
    return 0;
}
