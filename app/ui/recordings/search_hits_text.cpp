#include "app/ui/recordings/search_hits_text.hpp"

namespace quorvane::ui {

std::vector<SnippetRun> highlighted(std::string_view snippet) {
    std::vector<SnippetRun> runs(1);
    for (const char byte : snippet) {
        if (byte == '\x01' || byte == '\x02') {
            runs.push_back({{}, runs.size() % 2 == 1});
        } else {
            runs.back().text += byte;
        }
    }
    return runs;
}

std::optional<std::string> moreHitsText(const library::LibraryDatabase::Match& match) {
    const auto listed = static_cast<long long>(match.hits.size());
    if (match.count <= listed) return std::nullopt;
    return std::to_string(match.count - listed) + " more in this recording";
}

}  // namespace quorvane::ui
