#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/library/library_database.hpp"
#include "app/ui/people/weekly_calls_chart.hpp"

namespace quorvane::ui {

// The page of one person: name with rename, tags and forget buttons, tags and
// suggested tags, five statistics of the calls, the suggestions still waiting
// under this name, calls per week, the calls, and the people met most often.
// It changes nothing itself: every control calls one of the callbacks.
class PersonDetail : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const platform::Uuid& recording, const platform::Uuid& transcript,
                                    std::optional<double> startSec)>;

    struct Fields {
        library::LibraryDatabase::Person person;
        std::vector<library::LibraryDatabase::Appearance> appearances;
        std::vector<library::LibraryDatabase::Companion> companions;
        std::vector<library::LibraryDatabase::PendingSuggestion> pending;
        Open open;
        std::function<void(const platform::Uuid&)> select;
        std::vector<std::string> suggestedTags;
        std::function<void()> rename;
        std::function<void()> editTags;
        std::function<void(const std::string&)> addTag;
        std::function<void()> forget;
    };

    static constexpr const char* noCallsText =
        "Not in any recording in this folder. Their voice is still remembered.";

    explicit PersonDetail(Fields fields, ChartCalendar calendar = {}, QWidget* parent = nullptr);

    // The five statistics in grid order: Calls, Talk time, Share of a call, First call, Last call.
    std::vector<QString> statistics() const;

private:
    Fields fields_;
    std::vector<QString> statistics_;
};

}  // namespace quorvane::ui
