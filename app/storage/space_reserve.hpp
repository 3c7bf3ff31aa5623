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

// Mode 0600. 0 when the whole reserve is written, else the errno that stopped
// it (ENOSPC for a short write); nothing is left behind then.
int claim(const std::filesystem::path& folder) noexcept;
// Removes the reserve, in the folder's new place when it was moved since its claim;
// nothing when there is none.
void release(const std::filesystem::path& folder) noexcept;

}  // namespace SpaceReserve

}  // namespace quorvane::storage
