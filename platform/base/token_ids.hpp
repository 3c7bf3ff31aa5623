// The ids a vocabulary file gives its pieces, checked as they are read: each must be an id a
// model can take (0 to 2,147,483,647: ids travel to the models as 32-bit inputs) and no id may
// be given two pieces, or the file is no vocabulary of any model. Each reader refuses the file
// in its own error, with the text this gives and the file's name.
//
//   platform::TokenIds ids;
//   if (auto problem = ids.add(id, piece)) throw ReaderError(file + ": " + *problem);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class TokenIds {
public:
    static constexpr std::int64_t most = 2147483647;

    // What is wrong with giving `piece` the id `id` ("the id -1 of \"a\" is not from 0 to
    // 2147483647", "\"a\" and \"b\" both have the id 5"), or none. A piece given its own id again
    // is no problem.
    std::optional<std::string> add(std::int64_t id, std::string_view piece);

private:
    std::unordered_map<std::int64_t, std::string> pieces_;
};

}  // namespace platform
