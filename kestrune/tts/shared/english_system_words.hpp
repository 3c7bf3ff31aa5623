// Words of Unix and C manuals that no dictionary holds and whose letters mislead a reader,
// said as the people who use them say them aloud: stdin "standard in", errno "err no", printf
// "print F", fstab "F S tab", setuid "set U I D", and the error numbers' names in capitals
// (EINVAL "E in val"). Each is written as plain words and runs of
// capitals, the letters' names; a front end says those parts its own way. Pure; any thread.
//
//   EnglishSystemWords::read("ioctls", say);  // say("IO") + say("control") with its s
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishSystemWords {
    // How a front end says a part: a lower-case word, or capitals it spells.
    using PartReading = std::function<std::optional<std::string>(std::string_view part)>;

    // What `word`, written in small letters or an error's capitals, is said as ("standard in"); none
    // for a word not of the kind.
    static std::optional<std::string> spoken(std::string_view word);

    // The word said part by part (a space between parts), its plural too (ioctls, cgroups); none
    // when it is not of the kind or a part is not said.
    static std::optional<std::string> read(std::string_view word, const PartReading& part);
};

}  // namespace kestrune::tts
