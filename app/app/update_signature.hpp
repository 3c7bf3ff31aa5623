#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane::app {

// Whether `signature` (Base64) is the Ed25519 signature of the file's bytes
// under `publicKey` (Base64, 32 bytes). Anything malformed is false.
bool verifyUpdateSignature(const std::filesystem::path& file, std::string_view signature, std::string_view publicKey);

}  // namespace quorvane::app
