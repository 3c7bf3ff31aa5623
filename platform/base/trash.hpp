#pragma once

#include <filesystem>

namespace platform {

// Moves a file or a whole folder into the freedesktop Trash of its volume:
// $XDG_DATA_HOME/Trash when it lives on the same volume, else the volume's
// "$topdir/.Trash/$uid" (when the administrator made one, sticky and not a
// link) or "$topdir/.Trash-$uid". An "info/<name>.trashinfo" records where it
// came from. The item is only ever renamed, never copied or deleted: when no
// trash on its volume takes it, FileError is thrown and it stays in place.
// Returns the item's new path in the trash's "files" folder.
std::filesystem::path moveToTrash(const std::filesystem::path& item);

}  // namespace platform
