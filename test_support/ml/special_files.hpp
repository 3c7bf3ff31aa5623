#pragma once
// What a model folder may hold in place of one of its files: a named pipe (a
// reader that opens it waits for a writer that never comes), a link to
// /dev/zero or /dev/urandom (a reader that reads it to the end never gets
// there), a folder, a socket or a loop of links. Every engine's loader must
// refuse each with an error naming the file.
//
//   using namespace test_support::ml;
//   for (SpecialFile kind : specialFiles) {
//       writeModels(folder);
//       replaceWithSpecialFile(folder / "Encoder.mlmodelc" / "model.mil", kind);
//       EXPECT_THAT(errorOfLoading(folder), HasSubstr(refusal("model.mil", kind)));
//   }
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test_support::ml {

enum class SpecialFile { namedPipe, linkToDevZero, linkToDevUrandom, folder, socket, loopOfLinks };

inline constexpr SpecialFile specialFiles[] = {SpecialFile::namedPipe, SpecialFile::linkToDevZero,
                                               SpecialFile::linkToDevUrandom, SpecialFile::folder,
                                               SpecialFile::socket, SpecialFile::loopOfLinks};

inline std::string name(SpecialFile kind) {
    switch (kind) {
    case SpecialFile::namedPipe: return "a named pipe";
    case SpecialFile::linkToDevZero: return "a link to /dev/zero";
    case SpecialFile::linkToDevUrandom: return "a link to /dev/urandom";
    case SpecialFile::folder: return "a folder";
    case SpecialFile::socket: return "a socket";
    case SpecialFile::loopOfLinks: return "a loop of links";
    }
    return "";
}

// What a loader's error says of the file: what the file reader says of it, or,
// for a weight file linked to outside its model folder, that it leaves the folder.
inline std::string refusal(const std::filesystem::path& file, SpecialFile kind) {
    const bool weights = file.filename() == "weight.bin";
    switch (kind) {
    case SpecialFile::namedPipe: return "it is a named pipe, not a regular file";
    case SpecialFile::folder: return "it is a folder, not a regular file";
    case SpecialFile::socket: return "it is a socket, not a regular file";
    case SpecialFile::loopOfLinks:
        return weights ? "cannot be resolved: a loop of symbolic links" : "Too many levels of symbolic links";
    case SpecialFile::linkToDevZero:
    case SpecialFile::linkToDevUrandom: break;
    }
    if (weights) return "weight path '@model_path/weights/weight.bin' leaves the model folder";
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
    switch (kind) {
    case SpecialFile::namedPipe:
        if (::mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("cannot make a named pipe at " + file.string());
        break;
    case SpecialFile::linkToDevZero: std::filesystem::create_symlink("/dev/zero", file); break;
    case SpecialFile::linkToDevUrandom: std::filesystem::create_symlink("/dev/urandom", file); break;
    case SpecialFile::folder: std::filesystem::create_directory(file); break;
    case SpecialFile::socket: {
        // Bound at a short path (a socket's path has at most 107 bytes), then moved into place.
        char scratch[] = "/tmp/qv-socket-XXXXXX";
        if (::mkdtemp(scratch) == nullptr) throw std::runtime_error("cannot make a folder for a socket");
        const std::filesystem::path bound = std::filesystem::path(scratch) / "s";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, bound.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        std::error_code moved;
        if (made) std::filesystem::rename(bound, file, moved);
        std::filesystem::remove_all(scratch);
        if (!made || moved) throw std::runtime_error("cannot make a socket at " + file.string());
        break;
    }
    case SpecialFile::loopOfLinks: {
        const std::filesystem::path other = file.string() + ".loop";
        std::filesystem::create_symlink(other, file);
        std::filesystem::create_symlink(file, other);
        break;
    }
    }
}

}  // namespace test_support::ml
