#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace quorvane::storage {

// Room kept on the recording's own disk while a call is recorded: a file of
// zeros in its folder. A recording that fills the disk frees it before the
// folder's last meta.json is written, so that document still fits.
namespace SpaceReserve {

inline constexpr std::string_view fileName = ".space-reserve";
inline constexpr std::size_t size = 256 * 1024;

// Best effort: false when the disk has not even that much room (the recording
// then starts all the same). Mode 0600.
bool claim(const std::filesystem::path& folder) noexcept;
// Removes the reserve; nothing when there is none.
void release(const std::filesystem::path& folder) noexcept;

}  // namespace SpaceReserve

}  // namespace quorvane::storage
