#include "app/app/update_signature.hpp"

#include <sodium.h>

#include <exception>

#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::app {

bool verifyUpdateSignature(const std::filesystem::path& file, std::string_view signature, std::string_view publicKey) {
    if (sodium_init() < 0) return false;
    const auto key = platform::base64Decode(publicKey);
    const auto bytes = platform::base64Decode(signature);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || !bytes || bytes->size() != crypto_sign_BYTES) return false;
    std::string content;
    try {
        content = platform::readFile(file);
    } catch (const std::exception&) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(bytes->data()),
                                       reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                                       reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

}  // namespace quorvane::app
