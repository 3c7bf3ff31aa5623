#include "app/ui/transcript/job_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

namespace {

using Kind = JobRow::Job::Phase::Kind;

constexpr int progressSteps = 1000;

}  // namespace

std::string JobRow::text(const Job& job, bool isFirst) {
    const std::string engine(transcription::displayName(job.engine));
    switch (job.phase.kind) {
    case Kind::queued:
        return isFirst ? "Starting " + engine + "…" : engine + ": waiting in the queue";
    case Kind::waitingForModel:
        return "Preparing the Whisper model (about 10 minutes after an update)…";
    case Kind::transcribing:
        return engine + ": " +
               (job.phase.speaker == storage::Transcript::Speaker::me() ? "your microphone" : "other participants");
    case Kind::diarizing:
        return "Telling the other participants apart";
    }
    return {};
}

JobRow::JobRow(const Job& job, bool isFirst, std::function<void()> cancel, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor secondary = systemColour(SystemColour::secondary);

    switch (job.phase.kind) {
    case Kind::queued: {
        auto* clock = new QLabel(this);
        QPixmap image = QPixmap::fromImage(symbolImage("clock", 12, secondary, devicePixelRatioF()));
        image.setDevicePixelRatio(devicePixelRatioF());
        clock->setPixmap(image);
        clock->setAccessibleName(QStringLiteral("clock"));
        row->addWidget(clock);
        break;
    }
    case Kind::waitingForModel: {
        // A busy bar: no range is the platform's indeterminate indicator.
        auto* spinner = new QProgressBar(this);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        row->addWidget(spinner);
        break;
    }
    case Kind::transcribing:
    case Kind::diarizing: {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, progressSteps);
        const double progress = std::isfinite(job.phase.progress) ? std::clamp(job.phase.progress, 0.0, 1.0) : 0;
        bar->setValue(static_cast<int>(std::lround(progress * progressSteps)));
        bar->setTextVisible(false);
        bar->setFixedWidth(120);
        row->addWidget(bar);
        break;
    }
    }

    auto* label = new QLabel(qstr(text(job, isFirst)), this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(TextStyle::callout));
    setTextColour(*label, SystemColour::secondary);
    row->addWidget(label);
    row->addStretch();

    auto* button = new QPushButton(QStringLiteral("Cancel"), this);
    button->setFont(textFont(TextStyle::callout));
    connect(button, &QPushButton::clicked, this, [cancel = std::move(cancel)] {
        if (cancel) cancel();
    });
    row->addWidget(button);
}

}  // namespace quorvane::ui
