// English written-to-spoken street addresses of the United States form: "123 N Main
// St, Springfield, IL 62704" is "one twenty three North Main Street, Springfield,
// Illinois six two seven zero four". Only abbreviated street types are keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::tn::en::address {

using WordMap = std::unordered_map<std::string_view, std::string_view>;

// Each built once on first use.
const WordMap& SUFFIX();
const WordMap& DIRECTIONAL();
const WordMap& STATE();

std::optional<std::string> parse(std::string_view span);

// The house number read like a year, with "oh" said "zero": 1905 is "nineteen zero five".
std::string read_house_number(std::uint32_t number);

}  // namespace verbalith::tn::en::address
