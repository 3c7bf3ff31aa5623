#include "app/ui/transcript/transcript_body.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/storage/transcript.hpp"
#include "app/transcription/engine_kind.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/transcript_content.hpp"
#include "platform/base/error_description.hpp"

namespace quorvane::ui {

TranscriptBody::TranscriptBody(library::Library& library, std::shared_ptr<platform::Preferences> preferences,
                               storage::RecordingMeta::TranscriptRef ref, std::filesystem::path folder,
                               std::optional<double> duration, postprocess::MixPlayerModel* player,
                               std::function<void()> retry, QWidget* parent)
    : QWidget(parent),
      library_(library),
      preferences_(std::move(preferences)),
      ref_(std::move(ref)),
      folder_(std::move(folder)),
      duration_(duration),
      player_(player) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (ref_.status == storage::RecordingMeta::TranscriptRef::Status::failed) {
        showProblem(qstr(failureText(ref_)));
        auto* again = new QPushButton(QStringLiteral("Try Again"), this);
        connect(again, &QPushButton::clicked, this, [retry = std::move(retry)] {
            if (retry) retry();
        });
        column->addWidget(again, 0, Qt::AlignLeft);
        column->addStretch();
        loaded_ = true;  // a failed run has no document to read
    }
}

std::string TranscriptBody::failureText(const storage::RecordingMeta::TranscriptRef& ref) {
    const auto kind = transcription::engineKind(ref.engine);
    const std::string engine = kind ? std::string(transcription::displayName(*kind)) : ref.engine;
    return engine + " couldn't transcribe this recording: " + ref.error.value_or("unknown error");
}

void TranscriptBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) load();
}

void TranscriptBody::load() {
    loaded_ = true;
    std::optional<storage::Transcript> transcript;
    try {
        transcript = storage::Transcript::read(folder_, ref_.id);
    } catch (...) {
        showProblem("Couldn't open the transcript: " + qstr(platform::describe(std::current_exception())));
        return;
    }
    content_ = new TranscriptContent(library_, preferences_, folder_, std::move(*transcript), duration_, player_, this);
    content_->setFocusRequest(focus_);
    layout()->addWidget(content_);
    content_->show();  // now, not at the next turn of the event loop
}

void TranscriptBody::setFocusRequest(const std::optional<app::TranscriptFocus>& focus) {
    focus_ = focus;
    if (content_) content_->setFocusRequest(focus);
}

void TranscriptBody::showProblem(const QString& text) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    QPixmap image = QPixmap::fromImage(
        symbolImage("exclamationmark.triangle", 13, systemColour(SystemColour::secondary), devicePixelRatioF()));
    image.setDevicePixelRatio(devicePixelRatioF());
    icon->setPixmap(image);
    auto* label = plainLabel(text, row);
    label->setWordWrap(true);
    setTextColour(*label, SystemColour::secondary);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
    row->show();
}

}  // namespace quorvane::ui
