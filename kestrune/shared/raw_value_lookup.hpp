// The case of an option whose stored raw value is the one given: exact and case-sensitive, none
// when no case has it. `rawValue` is the option's own, found beside its type.
#pragma once

#include <iterator>
#include <optional>
#include <type_traits>

namespace kestrune {

template <typename Cases, typename Raw>
auto caseOfRawValue(const Cases& cases, const Raw& raw) -> std::optional<std::remove_cvref_t<decltype(*std::begin(cases))>> {
    for (const auto& value : cases)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

}  // namespace kestrune
