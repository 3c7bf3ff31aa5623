#pragma once

// The buttons that move the recordings folder: "Use Default" (only while
// another folder is in use) and "Change…", which asks for a folder. Both are
// off while a recording runs. The library stores the choice and switches to
// it; existing recordings stay where they are. The host shows the path.

#include <filesystem>
#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "app/app/app_state.hpp"

class QPushButton;

namespace quorvane::ui {

// What the folder picker is asked: where it starts, its message and the
// title of its confirm button.
struct FolderRequest {
    std::filesystem::path startIn;
    QString message;
    QString acceptLabel;
};
// Returns the chosen folder; none when the user cancelled.
using FolderPicker = std::function<std::optional<std::filesystem::path>(const FolderRequest&, QWidget* parent)>;

// The program's picker: a modal, non-native file dialog for directories,
// where New Folder is allowed.
std::optional<std::filesystem::path> pickFolderWithDialog(const FolderRequest& request, QWidget* parent);

class RecordingsFolderControls : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* message = "New recordings will be saved in this folder. Existing ones stay where they are.";

    RecordingsFolderControls(app::AppState& state, FolderPicker pick = pickFolderWithDialog, QWidget* parent = nullptr);

private:
    void refresh();
    void chooseFolder();

    app::AppState& state_;
    FolderPicker pick_;
    QPushButton* useDefault_;
    QPushButton* change_;
};

}  // namespace quorvane::ui
