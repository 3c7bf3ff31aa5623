// Spanish spoken-to-written clock times, the article kept: "las tres y media" is "las
// 3:30", "cuarto para las tres" "las 2:45", "la una menos diez" "las 0:50", "las tres de
// la tarde u t c más dos" "las 3:00 p.m. UTC+2". Hours are written as spoken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::es::time {

// "un", "una", "uno" 1, "cero" 0, else the number reader.
std::optional<std::int64_t> parse_hour_word(std::string_view text);

// "cuarto" and "un cuarto" 15, "media" 30, else the number reader.
std::optional<std::int64_t> parse_minutes_before(std::string_view text);

// "las 3" for a whole hour without period, else "las 3:05", then " p.m." and " UTC+2".
std::string format_time(std::string_view article, std::int64_t hour, std::int64_t minute,
                        const std::optional<std::string_view>& period, const std::optional<std::string>& offset);

std::optional<std::string> parse(std::string_view span);

// As `parse`, but in a sentence an hour above 24 is no clock ("las mil y una noches").
std::optional<std::string> parse_in_sentence(std::string_view span);

// A clock said as an hour's word and its minutes, without article or "y", as "14:30" is
// read aloud: "catorce treinta" is "14:30", "nueve cuarenta y cinco" "9:45". Minutes
// below ten are no clock ("dos cinco" is more likely two digits), nor is an hour past 23.
std::optional<std::string> parse_bare_clock(std::string_view run);

// Whether pretoken `next` (or the sentence's end) may follow a time said in words: a
// mark, the end, or a word such as "de", "en", "hasta", "más"; any other word is more
// likely a noun the words count or describe ("quince veinte personas", "un segundo
// intento"). A comma, "y" or "o" before a number goes on with a list ("once doce y trece").
bool may_follow_time(const std::vector<Pretoken>& pretokens, std::size_t next);

// Two numbers of a sentence that stand alone side by side and read as a bare clock
// become one run, so the run is read as a clock only where no third number is next
// to them ("diez veinte treinta" is a list) and no noun they count follows.
void join_bare_clocks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::time
