// Moving a compiled model or a downloaded file (a folder or a file) to the path later runs look
// for. Across file systems the item is copied beside its destination under a temporary name and
// renamed into place, so the destination never holds a partial copy that a later load would take
// for the real one. Plain functions; two moves to one destination at once are the callers' affair.
//
//   kestrune::moveIntoPlace(compiledFolder, modelFolder / "encoder.mlmodelc");
#pragma once

#include <filesystem>

namespace kestrune {

// Deletes whatever is at `to`, then renames `from` there, or, when the two paths are on different
// file systems, copies it into place. Errors are std::filesystem::filesystem_error; after a failed
// copy nothing is at `to` and the source is where it was.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// The copy of a move across file systems: into a hidden folder beside `to`, renamed over `to`,
// then the source removed.
void copyIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kestrune
