// English written-to-spoken codes that mix letters, digits and a few symbols: "B737"
// is "B seven three seven", "X-15" "X-fifteen", "60/s" "sixty per S". The separators
// "-" and "/" keep their places.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::serial {

std::optional<std::string> parse(std::string_view span);

// Whether a word is a package's name: lower-case pieces joined by hyphens, one of them a
// name with digits glued to its letters and one a plain word ("python3-yaml",
// "libx11-dev", "at-spi2-core"), or a library's name and its soname's number ("libx11-6").
// Its digits are part of the name, no number to read, so it stays as written.
bool is_package_name(std::string_view word);

// Whether a word is a command line's option: one or two hyphens and a letter ("-O3",
// "--socks5-hostname", "--jobs=4"). Its digits are part of it, so it stays as written.
bool is_option(std::string_view word);

// Whether a word sets a name to a value: a name of two or more letters, digits and
// underscores, "=", and a value with no blank ("urgency=medium", "CFLAGS=-O3",
// "_TIME_BITS=64"). It is a command line's or a file's text, which stays as written; a
// one-letter name ("x=-4") is an equation's.
bool is_setting(std::string_view word);

// Whether a word is two hexadecimal literals joined by a colon, a device's vendor and
// product ("0x17EF:0x3098"): one code, kept as written, since the way back cannot tell
// its colon from the sentence's.
bool is_hex_id_pair(std::string_view word);

}  // namespace verbalith::tn::en::serial
