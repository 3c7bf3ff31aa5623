// Turns one stored grammar (a gzip member holding an OpenFst binary vector transducer
// with standard arcs) into an in-memory grammar. Every count of the stored form is
// checked against the bytes left before anything is built, so damaged data gives an
// error and never a wild read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <variant>

#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst {

struct LoadFailure {
    enum class Stage { gzip, openfst };
    Stage stage;
    std::string detail;

    // The message of the stage followed by the detail.
    std::string message() const;
};

// The inflated content of exactly one gzip member (CRC-32 and length checked).
std::variant<std::string, LoadFailure> inflate_gzip(std::string_view stored);

std::variant<Grammar, LoadFailure> parse_openfst(std::string_view bytes);

std::variant<Grammar, LoadFailure> try_load_gz(std::string_view stored);

// A built-in grammar that cannot be read is reported through the library's error path
// (naming it) and gives no grammar: the route then answers with its input instead of
// ending the host process.
std::optional<Grammar> load_gz(std::string_view stored, std::string_view name);

}  // namespace verbalith::fst
