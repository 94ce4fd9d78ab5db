#include "platform/ui/TypedNumber.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "platform/core/NumText.h"
#include "platform/ui/Application.h"

std::optional<double> TypedNumber(const std::string& text, TTypedDecimals decimals)
{
    TFormatSettings settings = FormatSettings();
    if (decimals == TTypedDecimals::Dot) settings.DecimalSeparator = '.';
    double value = 0;
    if (!TryStrToFloat(text, value, settings)) return std::nullopt;
    return value;
}

std::optional<double> TypedNumber(const QLineEdit* edit, TTypedDecimals decimals)
{
    return TypedNumber(edit->text().toStdString(), decimals);
}

void FocusBackAfterRefusal(QLineEdit* box)
{
    // Queued: a box left by Tab gets the focus back after the control Tab went to took it.
    QTimer::singleShot(0, box, [guarded = QPointer<QLineEdit>(box)] {
        if (!guarded || !guarded->isVisible() || !guarded->isEnabled()) return;
        guarded->setFocus(Qt::OtherFocusReason);
        guarded->selectAll();
    });
}

void TakeWhenLeft(QLineEdit* box, QObject* context, std::function<void()> take)
{
    // Qt says editingFinished at Enter, and at leaving only after a change since it last said
    // it: the box a message opens over the window costs no second report.
    QObject::connect(box, &QLineEdit::editingFinished, context, [box, take = std::move(take)] {
        try {
            take();
        } catch (...) {
            HandleException();
            FocusBackAfterRefusal(box);
        }
    });
}
