#pragma once
// What a model folder may hold in place of one of its files: a named pipe (a
// reader that opens it waits for a writer that never comes) or a link to
// /dev/zero (a reader that reads it to the end never gets there). Every
// engine's loader must refuse both with an error naming the file.
//
//   using namespace test_support::ml;
//   for (SpecialFile kind : specialFiles) {
//       writeModels(folder);
//       replaceWithSpecialFile(folder / "Encoder.mlmodelc" / "model.mil", kind);
//       EXPECT_THAT(errorOfLoading(folder), HasSubstr(refusal("model.mil", kind)));
//   }
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test_support::ml {

enum class SpecialFile { namedPipe, linkToDevZero };

inline constexpr SpecialFile specialFiles[] = {SpecialFile::namedPipe, SpecialFile::linkToDevZero};

inline std::string name(SpecialFile kind) { return kind == SpecialFile::namedPipe ? "a named pipe" : "a link to /dev/zero"; }

// What a loader's error says of the file: what the file reader says of it, or,
// for a weight file linked to outside its model folder, that it leaves the folder.
inline std::string refusal(const std::filesystem::path& file, SpecialFile kind) {
    if (kind == SpecialFile::namedPipe) return "it is a named pipe, not a regular file";
    if (file.filename() == "weight.bin") return "weight path '@model_path/weights/weight.bin' leaves the model folder";
    return "it is a character device, not a regular file";
}

// A test name for a row: the letters and digits of its engine, file and kind.
inline std::string caseName(const std::string& engine, const std::string& file, SpecialFile kind) {
    std::string letters;
    for (const char c : engine + "_" + file + "_" + name(kind).substr(2)) {
        if (std::isalnum(static_cast<unsigned char>(c))) letters += c;
    }
    return letters;
}

// Replaces the file, which must exist (so a table row cannot name a file the
// folder does not have), with the special file.
inline void replaceWithSpecialFile(const std::filesystem::path& file, SpecialFile kind) {
    if (!std::filesystem::is_regular_file(file)) throw std::logic_error("no file to replace at " + file.string());
    std::filesystem::remove(file);
    if (kind == SpecialFile::linkToDevZero) {
        std::filesystem::create_symlink("/dev/zero", file);
    } else if (::mkfifo(file.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make a named pipe at " + file.string());
    }
}

}  // namespace test_support::ml
