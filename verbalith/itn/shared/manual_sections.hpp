// The section of a manual page glued to its name, "fchown(zwei)", "route(ocho)",
// "execve(deux)", as German, Spanish and French written-to-spoken say "fchown(2)":
// written back in its digit. No word of a sentence stands alone between brackets glued
// to a name, so the digit word there is the section, while "(zwei)" set apart stays
// the word the readers keep for zero to nine.
//
// Pure function; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn {

// A character of a command, function or unit name ("systemd-boot", "sd_bus_get",
// "user-runtime-dir@.service", "man2html").
bool of_command_name(char c);

// `digitOf` gives '0' to '9' for a lower-case digit word; sections 1 to 9 are written.
// `ofName` tells the characters of the name the brackets are glued to.
std::string write_manual_sections(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                                  bool (*ofName)(char) = &of_command_name);

}  // namespace verbalith::itn
