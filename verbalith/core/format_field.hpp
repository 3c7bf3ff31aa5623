// A format string's field, which the program fills in when it prints the message: a
// printf conversion ("%d", "%-8s", "%1$s", "%3d%%"), a named one ("%(count)d",
// "%(year)4d"), a numbered argument ("%1", "%L2"), a date's field ("%Y", "%m") and a
// replacement field in braces ("{0}", "{:09b}", "{short_month}", "{percent:.1%}") and a
// report template's placeholder between hashes ("#V1S#"). Its
// digits are no count and its underscores no words: the field stays as written on
// both directions, and the words around it are read without it.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace verbalith {

// One past the end of the field that opens at `open` (a "%", a "{" or a "#"), or 0 when none
// does: a "%" after a digit is a percent sign ("50%d" is no field), a "%" before white
// space or a mark a sign of its own; braces hold a name, a number or nothing, with a
// conversion and a format after ":", and no white space.
std::size_t format_field_end(std::string_view text, std::size_t open);

// How a language reads around the fields of its text.
struct FieldReading {
    // Without it a "%" and one letter ("%s", "%i") is no field: the spoken-to-written
    // side leaves it as it is anyway, and a session's label said after it ("(%i one)")
    // is joined to it there.
    bool bareConversions = true;
    // What is glued to a field ("ptr=%s", "%d.00", "%d/%d") stays as written too; in a
    // script written without spaces ("%d.00 磅", "{0}的下载") only up to that script,
    // as the whole clause would be glued.
    bool unspacedScript = false;
    // Another kind of field in braces the language's messages hold ("{ $count }"), asked
    // first at each "{": one past its "}", or 0.
    std::size_t (*moreFields)(std::string_view text, std::size_t open) = nullptr;
};

// Each field of the text kept as written and the text between read by `read`. A text
// without a field, or whose fields stand in a web address, is read whole.
std::string read_around_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read,
                                      FieldReading how = {});

// Whether the word holds a field in braces or a named conversion ("%(name)s",
// "%(size)0.2f") and every digit it holds stands in one ("{0}", "„{0}“", "{0}x{1}px",
// "{0}-Dateien", "{date}entre", "%(count)d"; not "{0}2").
bool holds_format_fields(std::string_view word);

// German, French and Spanish write a sentence back whole, as a unit after a field is read
// with the words before it ("{0} secondes"); the words that hold fields then come back as
// written, where the scanner parted a name's bracket from the letter after it ("%(name) s").
std::string read_keeping_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith
