// Reading Debian's IPADIC sources, which are EUC-JP: a file's text as UTF-8, and a line's
// comma-separated fields.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/unicode/euc_jp.hpp"

namespace kestrune::tts {

inline std::string readIpadicFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return platform::unicode::utf8FromEucJp(text.str());
}

inline std::vector<std::string> ipadicFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        if (c == ',') fields.push_back(std::exchange(field, {}));
        else field += c;
    }
    fields.push_back(field);
    return fields;
}

}  // namespace kestrune::tts
