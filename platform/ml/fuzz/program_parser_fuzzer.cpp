// Feeds arbitrary text to the model.mil parser: it must either parse or
// throw ModelError, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ml/model_error.hpp"
#include "platform/ml/program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::ml::Program p = platform::ml::parseProgram(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)p;
    } catch (const platform::ml::ModelError&) {
    }
    return 0;
}
