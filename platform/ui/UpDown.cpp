/*
 * Steps, reads and sets a whole number whose only store is the edit's text, parsed afresh on each
 * call so that anything typed in between counts.
 */
#include "platform/ui/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/core/NumText.h"

namespace {
QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAccessibleName(accessibleName);
    // A held arrow repeats its click, so Step runs once per repeat.
    button->setAutoRepeat(true);
    return button;
}
}  // namespace

// min must not exceed max, since std::clamp has no defined result otherwise.
TUpDown::TUpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max),
      up_(MakeArrow(this, Qt::UpArrow, "Up")), down_(MakeArrow(this, Qt::DownArrow, "Down"))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::Step(int delta)
{
    int value = 0;
    // Makes the sum below come to min_ whichever arrow was clicked: with min_ 1 and delta -1,
    // value becomes 2 and the sum 1.
    if (!TryStrToInt(associate_->text().toStdString(), value)) value = min_ - delta;
    associate_->setText(QString::fromStdString(IntToStr(std::clamp(value + delta, min_, max_))));
}

int TUpDown::Position() const
{
    int value = 0;
    if (!TryStrToInt(associate_->text().toStdString(), value)) return min_;
    return std::clamp(value, min_, max_);
}

void TUpDown::SetPosition(int value)
{
    associate_->setText(QString::fromStdString(IntToStr(std::clamp(value, min_, max_))));
}
