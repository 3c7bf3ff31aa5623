#pragma once

#include <string>

namespace quorvane::app {

// The main window's sidebar selection. Two values are equal when the kind
// and, for a group, the group's name are equal.
class MainSection {
public:
    enum class Kind { group, recordings, ungrouped, people, pending };

    static MainSection group(std::string name) { return MainSection(Kind::group, std::move(name)); }
    static MainSection recordings() { return MainSection(Kind::recordings); }
    static MainSection ungrouped() { return MainSection(Kind::ungrouped); }
    static MainSection people() { return MainSection(Kind::people); }
    static MainSection pending() { return MainSection(Kind::pending); }

    Kind kind() const { return kind_; }
    // The group's name; empty for the other kinds.
    const std::string& groupName() const { return groupName_; }

    friend bool operator==(const MainSection&, const MainSection&) = default;

private:
    explicit MainSection(Kind kind, std::string groupName = {}) : kind_(kind), groupName_(std::move(groupName)) {}
    Kind kind_;
    std::string groupName_;
};

}  // namespace quorvane::app
