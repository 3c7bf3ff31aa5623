#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

#include "app/app/people_browser.hpp"
#include "app/library_model/library.hpp"
#include "app/ui/people/person_detail.hpp"


#include <QMessageBox>
class QStackedLayout;

namespace quorvane::ui {

class ContentUnavailableView;

// The detail column of the People section: the selected person's page, or
// "Select a Person". It is where the People views change the library:
// rename (which merges on another person's name), tags, a suggested tag,
// forget; each change reloads the browser and raises the library's index
// version, also after a failure, which it shows in one alert.
//
// Main thread only. Dialogs open without blocking.
class PersonPane : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* errorTitle = "Couldn't Change the Person";

    PersonPane(library::Library& library, app::PeopleBrowser& browser, PersonDetail::Open open,
               ChartCalendar calendar = {}, QWidget* parent = nullptr);

    // The shown page, null while no person is selected.
    PersonDetail* detail() const { return detail_; }
    ContentUnavailableView& placeholder() { return *placeholder_; }

    // The pane's actions, as the page's controls call them.
    void rename(const library::LibraryDatabase::Person& person, const std::string& name);
    void saveTags(const library::LibraryDatabase::Person& person, const std::string& draft);
    void addTag(const library::LibraryDatabase::Person& person, const std::string& tag);
    void forget(const library::LibraryDatabase::Person& person);

private:
    void refresh();
    std::vector<std::string> suggestedTags(const library::LibraryDatabase::Person& person) const;
    void openRename(const library::LibraryDatabase::Person& person);
    void openTags(const library::LibraryDatabase::Person& person);
    void openForget(const library::LibraryDatabase::Person& person);
    // Reloads the browser and raises the index version; shows a failure.
    void finishChange(const std::optional<std::string>& failure);
    void showError();

    library::Library& library_;
    app::PeopleBrowser& browser_;
    PersonDetail::Open open_;
    ChartCalendar calendar_;
    QStackedLayout* stack_;
    ContentUnavailableView* placeholder_;
    PersonDetail* detail_ = nullptr;
    std::optional<std::string> error_;
    QPointer<QWidget> dialog_;
    QPointer<QMessageBox> alert_;
    bool refreshQueued_ = false;
};

}  // namespace quorvane::ui
