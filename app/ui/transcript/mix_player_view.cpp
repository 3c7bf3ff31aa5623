#include "app/ui/transcript/mix_player_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cmath>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

namespace {

// The slider counts milliseconds: QSlider has integer steps only.
constexpr double sliderScale = 1000;

QToolButton* controlButton(const postprocess::MixPlayerControls::Button& button, QWidget* parent) {
    auto* tool = new QToolButton(parent);
    tool->setAutoRaise(true);
    tool->setIcon(symbolIcon(button.symbol));
    tool->setText(QString::fromUtf8(button.title));  // shown as the icon only
    tool->setToolTip(QString::fromUtf8(button.title));
    tool->setAccessibleName(QString::fromUtf8(button.title));
    return tool;
}

}  // namespace

MixPlayerView::MixPlayerView(postprocess::MixPlayerModel& model, QWidget* parent)
    : QWidget(parent), model_(model), controls_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    back_ = controlButton(postprocess::MixPlayerControls::backButton, this);
    play_ = controlButton(controls_.playButton(), this);
    forward_ = controlButton(postprocess::MixPlayerControls::forwardButton, this);
    elapsed_ = new QLabel(this);
    length_ = new QLabel(this);
    for (QLabel* label : {elapsed_, length_}) {
        // The clock keeps its width while it counts.
        label->setFont(monospacedDigits(textFont(TextStyle::callout)));
        setTextColour(*label, SystemColour::secondary);
    }
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Position"));
    for (QWidget* widget : std::initializer_list<QWidget*>{back_, play_, forward_, elapsed_}) row->addWidget(widget);
    row->addWidget(slider_, 1);
    row->addWidget(length_);

    connect(back_, &QToolButton::clicked, this, [this] { controls_.skipBack(); });
    connect(forward_, &QToolButton::clicked, this, [this] { controls_.skipForward(); });
    connect(play_, &QToolButton::clicked, this, [this] { controls_.togglePlayback(); });
    connect(slider_, &QSlider::sliderPressed, this, [this] {
        controls_.sliderChanged(slider_->value() / sliderScale);
        controls_.sliderEditingChanged(true);
    });
    connect(slider_, &QSlider::sliderMoved, this, [this](int value) {
        controls_.sliderChanged(value / sliderScale);
        refresh();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        controls_.sliderEditingChanged(false);
        refresh();
    });
    // A click on the track (not a drag) moves the slider without pressing it.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || slider_->isSliderDown()) return;
        QMetaObject::invokeMethod(this, [this] { model_.seek(slider_->value() / sliderScale); }, Qt::QueuedConnection);
    });
    observer_ = model_.observe([this](postprocess::MixPlayerModel::Property) { refresh(); });
    refresh();
}

MixPlayerView::~MixPlayerView() {
    if (observer_) model_.removeObserver(*observer_);
}

void MixPlayerView::refresh() {
    const auto button = controls_.playButton();
    play_->setIcon(symbolIcon(button.symbol));
    play_->setText(QString::fromUtf8(button.title));
    play_->setToolTip(QString::fromUtf8(button.title));
    play_->setAccessibleName(QString::fromUtf8(button.title));
    elapsed_->setText(qstr(controls_.elapsedText()));
    length_->setText(qstr(controls_.durationText()));
    slider_->setEnabled(controls_.sliderEnabled());
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, static_cast<int>(std::lround(controls_.sliderMaximum() * sliderScale)));
    if (!slider_->isSliderDown()) slider_->setValue(static_cast<int>(std::lround(controls_.sliderValue() * sliderScale)));
}

}  // namespace quorvane::ui
