// English written-to-spoken electronic addresses: e-mail addresses, URLs, bare domain
// names, IPv4 addresses and slash-joined words. "first.last@example.com" is "first dot
// last at example dot com"; "https://x.com" is "HTTPS colon slash slash x dot com".
// A character the renderer has no word for makes the tagger decline rather than drop it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace verbalith::tn::en::electronic {

// The six word sets, each built once on first use.
const std::unordered_set<std::string_view>& PROTOCOL_UPPER();
const std::unordered_set<std::string_view>& GTLD();
const std::unordered_set<std::string_view>& CCTLD();
const std::unordered_set<std::string_view>& BRAND();
const std::unordered_set<std::string_view>& EXT_UPPER();
const std::unordered_set<std::string_view>& WORDS();

std::optional<std::string> parse(std::string_view span);

// A count over a span of time written with a slash, said as a rate: "meters/second" is
// "meters per second", "Pages/Minute" "pages per minute"; any other word gives nothing.
std::optional<std::string> rate_words(std::string_view word);

}  // namespace verbalith::tn::en::electronic
