#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "app/diagnostics/machine_facts.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::diagnostics {

// A fixed machine for reports: "Quorvane 1.4, build 212" on Debian 12.
inline MachineFacts testMachine() {
    return {{"1.4", "212"}, "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64)", "Testbook1,1", 17'179'869'184};
}

// An archiver that always fails with `status`, standing in for a broken zip.
inline std::filesystem::path failingArchiver(const std::filesystem::path& folder, int status) {
    const std::filesystem::path script = folder / ("fail-" + std::to_string(status));
    platform::writeFileAtomically(script, "#!/bin/sh\nexit " + std::to_string(status) + "\n", 0700);
    return script;
}

// The entry names of a zip, read with Python's zipfile.
inline std::set<std::string> zipEntries(const std::filesystem::path& zip) {
    const std::string command =
        "python3 -c 'import sys, zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' '" +
        zip.string() + "'";
    std::set<std::string> names;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string name = line;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            if (!name.empty()) names.insert(name);
        }
        ::pclose(pipe);
    }
    return names;
}

inline unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace quorvane::diagnostics
