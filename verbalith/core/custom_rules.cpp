#include "verbalith/core/custom_rules.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"

namespace verbalith::custom_rules {

namespace {

struct Rule {
    std::string spokenKey;
    std::string written;
};

// Created on first use and never destroyed, so a call during static destruction
// still finds it.
struct Store {
    std::shared_mutex lock;
    std::vector<Rule> rules;
};

Store& store() {
    static Store* const instance = new Store;
    return *instance;
}

}  // namespace

void add_rule(std::string_view spoken, std::string_view written) {
    std::string key = lowercase(spoken);
    Store& s = store();
    std::unique_lock guard(s.lock);
    for (Rule& rule : s.rules) {
        if (rule.spokenKey == key) {
            rule.written = std::string(written);
            return;
        }
    }
    s.rules.push_back(Rule{std::move(key), std::string(written)});
}

bool remove_rule(std::string_view spoken) {
    const std::string key = lowercase(spoken);
    Store& s = store();
    std::unique_lock guard(s.lock);
    const std::size_t before = s.rules.size();
    std::erase_if(s.rules, [&](const Rule& rule) { return rule.spokenKey == key; });
    return s.rules.size() < before;
}

void clear_rules() {
    Store& s = store();
    std::unique_lock guard(s.lock);
    s.rules.clear();
}

std::size_t rule_count() {
    Store& s = store();
    std::shared_lock guard(s.lock);
    return s.rules.size();
}

std::optional<std::string> parse(std::string_view span) {
    // Most texts are read with no rule at all: no lowered copy to match against none.
    if (rule_count() == 0) return std::nullopt;
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view key = trim(lowered);
    Store& s = store();
    std::shared_lock guard(s.lock);
    for (const Rule& rule : s.rules) {
        if (rule.spokenKey == key) return rule.written;
    }
    return std::nullopt;
}

}  // namespace verbalith::custom_rules
