#include "app/ui/setup/recordings_folder_controls.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include "app/storage/recording_store.hpp"

namespace quorvane::ui {

std::optional<std::filesystem::path> pickFolderWithDialog(const FolderRequest& request, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    dialog.setDirectory(QString::fromStdString(request.startIn.string()));
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog has no place for a message of its own: its title carries it.
    dialog.setWindowTitle(request.message);
    // Qt's own size for it is taller than a small screen.
    dialog.resize(dialog.sizeHint().boundedTo(dialog.screen()->availableGeometry().size()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

RecordingsFolderControls::RecordingsFolderControls(app::AppState& state, FolderPicker pick, QWidget* parent)
    : QWidget(parent),
      state_(state),
      pick_(std::move(pick)),
      useDefault_(new QPushButton(QStringLiteral("Use Default"), this)),
      change_(new QPushButton(QStringLiteral("Change…"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(useDefault_);
    layout->addWidget(change_);
    connect(useDefault_, &QPushButton::clicked, this, [this] { state_.library().setRecordingsFolder(std::nullopt); });
    connect(change_, &QPushButton::clicked, this, &RecordingsFolderControls::chooseFolder);
    connect(&state_, &app::AppState::phaseChanged, this, &RecordingsFolderControls::refresh);
    connect(&state_.library(), &library::Library::storeChanged, this, &RecordingsFolderControls::refresh);
    refresh();
}

void RecordingsFolderControls::refresh() {
    const auto defaultFolder = storage::RecordingStore::defaultRoot() / "Recordings";
    const auto& inUse = state_.library().store().recordingsURL();
    // Absent, not merely disabled, while the default is in use.
    useDefault_->setVisible(inUse.lexically_normal() != defaultFolder.lexically_normal());
    setEnabled(state_.phase().kind() != app::AppState::Phase::Kind::recording);
}

void RecordingsFolderControls::chooseFolder() {
    auto inUse = state_.library().store().recordingsURL();
    // A folder path may end in "/": its parent is that of the named folder.
    if (!inUse.has_filename()) inUse = inUse.parent_path();
    const FolderRequest request{inUse.parent_path(), QString::fromUtf8(message), QStringLiteral("Choose")};
    if (const auto chosen = pick_(request, window())) state_.library().setRecordingsFolder(*chosen);
}

}  // namespace quorvane::ui
