// Reads arbitrary bytes as JSON; whatever reads must write and read back
// equal, and after that one round the text must not change any more. (The
// first round may: a negative zero is written "-0", which reads as 0.)
// The same bytes as a preferences file: loading never throws, and a damaged
// file is kept aside whole and replaced by what was read of it, which the next
// load finds whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/preferences.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

namespace {

void loadAsPreferences(std::string_view text) {
    static const std::filesystem::path folder = test_support::fuzz::scratchFolder() / "config";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // the damaged copies of earlier inputs
    platform::createPrivateDirectories(folder);
    const std::filesystem::path file = folder / "preferences.json";
    platform::writeFileAtomically(file, text);
    const platform::Preferences prefs(file);
    if (!prefs.damage() || prefs.damage()->keptCopy.empty()) return;
    if (platform::readFile(prefs.damage()->keptCopy) != text) std::abort();
    if (platform::Preferences(file).damage()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    loadAsPreferences(text);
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
