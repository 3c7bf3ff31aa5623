// The set of file names a model needs, and how the name tables build one.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace kestrune::ModelNames {

using NameSet = std::set<std::string>;

// `set` with `more` added.
inline NameSet unite(NameSet set, std::initializer_list<std::string_view> more) {
    for (auto name : more) set.emplace(name);
    return set;
}

inline NameSet names(std::initializer_list<std::string_view> list) { return unite({}, list); }

}  // namespace kestrune::ModelNames
