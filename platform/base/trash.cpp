#include "platform/base/trash.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/xdg_folders.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Path= of a trash info file: a URL path, every byte but the unreserved ones and '/' escaped.
std::string escapedPath(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool deviceOf(const fs::path& path, dev_t& device) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    device = info.st_dev;
    return true;
}

// The top folder of the volume that holds `path`: the highest ancestor on its device.
fs::path volumeTop(const fs::path& path, dev_t device) {
    fs::path top = path;
    while (top.has_relative_path()) {
        const fs::path parent = top.parent_path();
        dev_t parentDevice{};
        if (!deviceOf(parent, parentDevice) || parentDevice != device) break;
        top = parent;
    }
    return top;
}

// An administrator's shared "$topdir/.Trash": a real folder with the sticky bit.
bool sharedTrashUsable(const fs::path& shared) {
    struct stat info {};
    if (lstat(shared.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
}

struct TrashPlace {
    fs::path root;
    fs::path top;  // Path= is relative to this when not empty
};

fs::path moveInto(const TrashPlace& trash, const fs::path& item) {
    createPrivateDirectories(trash.root / "files");
    createPrivateDirectories(trash.root / "info");
    const std::string base = item.filename().string();
    std::string relative = item.string();
    if (!trash.top.empty()) relative = item.lexically_relative(trash.top).string();
    const std::string content = "[Trash Info]\nPath=" + escapedPath(relative) + "\nDeletionDate=" + deletionDate() + "\n";

    for (int attempt = 1;; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const fs::path info = trash.root / "info" / (name + ".trashinfo");
        const fs::path target = trash.root / "files" / name;
        // The info file is claimed first and exclusively: it reserves the name.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 10000) continue;
            throw FileError("write", info, lastError());
        }
        FileDescriptor infoFile(fd);
        const bool written = writeAll(fd, content) && infoFile.close();
        const std::error_code writeError = written ? std::error_code() : lastError();
        if (!written) {
            ::unlink(info.c_str());
            throw FileError("write", info, writeError);
        }
        std::error_code exists;
        if (fs::exists(fs::symlink_status(target, exists))) {
            ::unlink(info.c_str());
            continue;
        }
        if (::rename(item.c_str(), target.c_str()) != 0) {
            const std::error_code error = lastError();
            ::unlink(info.c_str());
            throw FileError("move to the Trash", item, error);
        }
        return target;
    }
}

}  // namespace

fs::path moveToTrash(const fs::path& itemPath) {
    const fs::path item = fs::absolute(itemPath).lexically_normal();
    dev_t itemDevice{};
    if (!deviceOf(item, itemDevice)) throw FileError("move to the Trash", item, lastError());

    const fs::path homeTrash = xdg::dataHome() / "Trash";
    // The home trash's device is that of the nearest folder that exists on its way.
    fs::path probe = homeTrash;
    dev_t homeDevice{};
    while (!deviceOf(probe, homeDevice) && probe.has_relative_path()) probe = probe.parent_path();
    if (homeDevice == itemDevice) return moveInto({homeTrash, {}}, item);

    const fs::path top = volumeTop(item.parent_path(), itemDevice);
    const std::string uid = std::to_string(getuid());
    const fs::path shared = top / ".Trash";
    if (sharedTrashUsable(shared)) {
        try {
            return moveInto({shared / uid, top}, item);
        } catch (const FileError&) {
            // Not usable for this user: fall through to the per-user trash.
        }
    }
    return moveInto({top / (".Trash-" + uid), top}, item);
}

}  // namespace platform
