#include "kestrune/tts/shared/english_system_words.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "kestrune/tts/shared/english_compound_reading.hpp"

namespace kestrune::tts {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Sorted by the written word.
constexpr auto words = std::to_array<Row>({
    {"cgroup", "C group"},
    {"chdir", "CH dir"},
    {"chgrp", "CH group"},
    {"chmod", "CH mod"},
    {"chown", "CH own"},
    {"dmesg", "D message"},
    {"epoll", "E poll"},
    {"errno", "err no"},
    {"fanotify", "FA notify"},
    {"fchmod", "F CH mod"},
    {"fchown", "F CH own"},
    {"fcntl", "F control"},
    {"fstab", "FS tab"},
    {"glibc", "G lib C"},
    {"initramfs", "in it ram FS"},
    {"initrd", "in it RD"},
    {"inotify", "I notify"},
    {"ioctl", "IO control"},
    {"lchown", "L CH own"},
    {"ldconfig", "LD config"},
    {"libc", "lib C"},
    {"ltrace", "L trace"},
    {"madvise", "M advise"},
    {"mkdir", "M K dir"},
    {"mlock", "M lock"},
    {"mmap", "M map"},
    {"mprotect", "M protect"},
    {"msync", "M sync"},
    {"mtab", "M tab"},
    {"munlock", "M unlock"},
    {"munmap", "M unmap"},
    {"passwd", "password"},
    {"postinst", "post install"},
    {"postrm", "post RM"},
    {"prctl", "PR control"},
    {"preinst", "pre install"},
    {"prerm", "pre RM"},
    {"procfs", "prock FS"},
    {"pthread", "P thread"},
    {"ptrace", "P trace"},
    {"rmdir", "RM dir"},
    {"sbin", "S bin"},
    {"stderr", "standard error"},
    {"stdin", "standard in"},
    {"stdio", "standard IO"},
    {"stdout", "standard out"},
    {"strace", "S trace"},
    {"sys", "sis"},
    {"sysctl", "sis control"},
    {"sysfs", "sis FS"},
    {"syslog", "sis log"},
    {"tmpfs", "temp FS"},
    {"umount", "U mount"},
    {"usr", "user"},
});

// The error numbers' names, said as E and the rest (EINVAL as E in val). Sorted.
constexpr auto errors = std::to_array<Row>({
    {"EACCES", "E access"},
    {"EAGAIN", "E again"},
    {"EBADF", "E bad F"},
    {"EBUSY", "E busy"},
    {"ECANCELED", "E canceled"},
    {"EDOM", "E dom"},
    {"EEXIST", "E exist"},
    {"EFAULT", "E fault"},
    {"EFBIG", "E F big"},
    {"EINTR", "E inter"},
    {"EINVAL", "E in val"},
    {"EISDIR", "E is dir"},
    {"ELOOP", "E loop"},
    {"ENODEV", "E no dev"},
    {"ENOENT", "E no ent"},
    {"ENOMEM", "E no mem"},
    {"ENOSPC", "E no space"},
    {"ENOSYS", "E no sys"},
    {"ENOTDIR", "E not dir"},
    {"ENOTEMPTY", "E not empty"},
    {"ENOTTY", "E not TTY"},
    {"ENXIO", "E NXIO"},
    {"EOVERFLOW", "E overflow"},
    {"EPERM", "E perm"},
    {"EPIPE", "E pipe"},
    {"ERANGE", "E range"},
    {"EROFS", "E ROFS"},
    {"ESPIPE", "E S pipe"},
    {"ESRCH", "E search"},
    {"ESTALE", "E stale"},
    {"ETIMEDOUT", "E timed out"},
});

// Process and user numbers, alone or after get or set (getpid, setuid, getpgid); sid alone is
// Debian's unstable release, a name.
constexpr std::array<std::string_view, 9> ids = {"egid", "euid", "gid", "pgid", "pid", "ppid", "sid", "tid", "uid"};
// Each ends so: a word that does not is no number's name and is spared the search.
static_assert(std::all_of(ids.begin(), ids.end(), [](std::string_view id) { return id.ends_with("id"); }));

std::string capitals(std::string_view letters) {
    std::string out(letters);
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::optional<std::string> EnglishSystemWords::spoken(std::string_view word) {
    const auto in = [&](const auto& table) -> std::optional<std::string> {
        const auto row = std::lower_bound(table.begin(), table.end(), word,
                                          [](const Row& r, std::string_view w) { return r.first < w; });
        if (row != table.end() && row->first == word) return std::string(row->second);
        return std::nullopt;
    };
    if (!word.empty() && word.front() == 'E') return in(errors);
    if (auto said = in(words)) return said;
    for (std::string_view verb : {"", "get", "set"})
        if (word.ends_with("id") && word.starts_with(verb) && std::find(ids.begin(), ids.end(), word.substr(verb.size())) != ids.end() &&
            word != "sid")
            return (verb.empty() ? "" : std::string(verb) + " ") + capitals(word.substr(verb.size()));
    // The formatted input and output calls: the letters before them name the stream or buffer
    // (fprintf, snprintf, vsscanf).
    for (auto [call, said] : {Row{"printf", "print F"}, Row{"scanf", "scan F"}}) {
        if (!word.ends_with(call)) continue;
        const std::string_view before = word.substr(0, word.size() - call.size());
        if (before.size() > 3 || before.find_first_not_of("adfnsv") != std::string_view::npos) return std::nullopt;
        return (before.empty() ? "" : capitals(before) + " ") + std::string(said);
    }
    return std::nullopt;
}

std::optional<std::string> EnglishSystemWords::read(std::string_view word, const PartReading& part) {
    const bool errorName = !word.empty() && word.front() == 'E';
    const char first = errorName ? 'A' : 'a';
    if (word.size() < 3 ||
        !std::all_of(word.begin(), word.end(), [&](char c) { return c >= first && c <= first + ('z' - 'a'); }))
        return std::nullopt;
    auto said = spoken(word);
    const bool plural = !said && !errorName && word.back() == 's';
    if (plural) said = spoken(word.substr(0, word.size() - 1));
    if (!said) return std::nullopt;
    std::string out;
    for (std::size_t from = 0; from < said->size();) {
        const std::size_t to = std::min(said->find(' ', from), said->size());
        const auto reading = part(std::string_view(*said).substr(from, to - from));
        if (!reading || reading->empty()) return std::nullopt;
        out += (out.empty() ? "" : " ") + *reading;
        from = to + 1;
    }
    if (plural) out += EnglishCompoundReading::sEnding(out);
    return out;
}

}  // namespace kestrune::tts
