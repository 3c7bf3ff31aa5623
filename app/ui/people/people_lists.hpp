#pragma once

#include <QWidget>

#include "app/app/people_browser.hpp"
#include "app/library_model/library.hpp"

class QListWidget;
class QStackedLayout;

namespace quorvane::ui {

class ContentUnavailableView;

// The middle column of the People section: every named person, one row each
// (name, tags, calls, talk time, last call), single selection bound to the
// browser's; choosing another person loads their calls and companions.
class PeopleList : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* footerText =
        "Only a voice fingerprint is kept, never audio, and it stays on this computer.";

    PeopleList(library::Library& library, app::PeopleBrowser& browser, QWidget* parent = nullptr);

    QListWidget& list() { return *list_; }
    // The placeholder while no one is listed, else null.
    ContentUnavailableView* placeholder() const;

private:
    void rebuild();
    void showSelection();

    library::Library& library_;
    app::PeopleBrowser& browser_;
    QListWidget* list_;
    QStackedLayout* stack_;
    ContentUnavailableView* placeholder_;
    bool syncing_ = false;
};

// The middle column of To Confirm: the voice-name suggestions waiting for
// confirmation (name, recording, date, likeness). Choosing one focuses its
// speaker's first phrase, where the transcript confirms or corrects it.
class PendingList : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* headerText =
        "Sounds like someone you named. Click the speaker in the transcript to confirm or correct.";

    explicit PendingList(app::PeopleBrowser& browser, QWidget* parent = nullptr);

    QListWidget& list() { return *list_; }
    ContentUnavailableView* placeholder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void showSelection();

    app::PeopleBrowser& browser_;
    QListWidget* list_;
    QStackedLayout* stack_;
    ContentUnavailableView* placeholder_;
    bool syncing_ = false;
    bool appearing_ = false;
};

}  // namespace quorvane::ui
