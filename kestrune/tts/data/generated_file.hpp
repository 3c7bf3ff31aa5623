// Writing a build step's output file: folders made, content written beside it and renamed into
// place, so a failed step never leaves a half-written file that the build would take as done.
#pragma once

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

namespace kestrune::tts {

inline bool writeGeneratedFile(const std::filesystem::path& output, std::string_view content, std::string_view program) {
    std::filesystem::create_directories(output.parent_path());
    const std::filesystem::path temporary = output.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) {
            std::cerr << program << ": cannot write " << temporary << "\n";
            return false;
        }
    }
    std::filesystem::rename(temporary, output);
    return true;
}

}  // namespace kestrune::tts
