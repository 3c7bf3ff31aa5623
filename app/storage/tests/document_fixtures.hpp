// The stored documents the storage tests compare against and break on purpose.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/base/date.hpp"
#include "platform/base/json_reader.hpp"
#include "test_support/paths/beside_program.hpp"

namespace quorvane::storage::testing_fixtures {

// A golden file's text, without the final newline an editor adds.
inline std::string golden(const char* name) {
    std::ifstream in(test_support::besideProgram(QUORVANE_STORAGE_GOLDEN_DIR) / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

inline platform::Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    using namespace std::chrono;
    return platform::Date{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}

inline void removeKey(platform::JsonValue& object, const std::string& key) {
    std::erase_if(object.asObject(), [&](const auto& member) { return member.first == key; });
}

// A change that makes a whole document unreadable.
struct BrokenCase {
    const char* description;
    std::function<void(platform::JsonValue&)> change;
};

}  // namespace quorvane::storage::testing_fixtures
