// Reads arbitrary bytes as JSON; whatever reads must write and read back
// equal, and after that one round the text must not change any more. (The
// first round may: a negative zero is written "-0", which reads as 0.)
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
        const std::string rewritten = platform::writeJson(again, options);
        if (platform::writeJson(platform::parseJson(rewritten), options) != rewritten) std::abort();
    }
    return 0;
}
