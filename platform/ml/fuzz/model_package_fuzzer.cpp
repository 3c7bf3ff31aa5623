// Feeds arbitrary bytes to the model specification reader of model packages:
// it must either translate them or throw ModelError, never crash or hang. A
// translated program must print as text the program parser reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ml/model_error.hpp"
#include "platform/ml/model_package.hpp"
#include "platform/ml/program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::ml;
    ModelSpecification spec;
    try {
        spec = parseModelSpecification(std::string_view(reinterpret_cast<const char*>(data), size));
        compiledMetadata(spec, "Fuzz");
    } catch (const ModelError&) {
        return 0;
    }
    Program again = parseProgram(programText(spec.program));  // throws (and so fails) on text it cannot read
    if (again.functions.size() != spec.program.functions.size()) std::abort();
    return 0;
}
