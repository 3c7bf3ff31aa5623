// Feeds arbitrary bytes to the weight-file reader, asking for a record at
// every 64-byte boundary and one odd offset: each either reads within the
// bytes or throws ModelError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ml/blob_file.hpp"
#include "platform/ml/model_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto file = platform::ml::BlobFile::fromBytes(std::string(reinterpret_cast<const char*>(data), size), "weight.bin");
        uint64_t sum = 0;
        for (uint64_t offset = 0; offset <= size + 64; offset += 64) {
            for (uint64_t at : {offset, offset + 3}) {
                try {
                    auto blob = file->blobAt(at);
                    for (uint64_t k = 0; k < blob.size; k += 97) sum += blob.data[k];
                    if (blob.size) sum += blob.data[blob.size - 1];
                } catch (const platform::ml::ModelError&) {
                }
            }
        }
        (void)sum;
    } catch (const platform::ml::ModelError&) {
    }
    return 0;
}
