#pragma once
// What the editors of the financial series share: numbers typed with a fallback (text that is no
// number keeps the old value) and pointer tabs added to the series page once.
#include <QLineEdit>
#include <QPointer>
#include <string>
#include <vector>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "platform/core/NumText.h"

class TSeriesPointer;

class TFinancialSeriesEditor : public TSeriesEditorForm {
public:
    // The pointer tabs added to the series page, in order; none before the first show there.
    const std::vector<QPointer<TDuvEditorForm>>& PointerTabs() const { return pointerTabs_; }

protected:
    using TSeriesEditorForm::TSeriesEditorForm;

    // A finished edit stores its number through set; after any text the edit shows get again.
    template <class S>
    void NumberTyped(QLineEdit* edit, double (S::*get)() const, void (S::*set)(double))
    {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, set] {
            double value = 0;
            const bool number = TryStrToFloat(edit->text().toStdString(), value);
            Edit<S>([number, value, set](S& s) {
                if (number) (s.*set)(value);
            });
        });
        numbers_.push_back([this, edit, get] {
            if (const auto* s = dynamic_cast<const S*>(Series()))
                edit->setText(QString::fromStdString(FloatToStr((s->*get)())));
        });
    }
    // Shows every typed number; runs as the controls load.
    void LoadSeries() override;
    // Inside a series page, adds a pointer tab of each (caption, pointer) at pages 1, 2, ...
    // the first time only.
    void InsertPointerTabsOnce(const std::vector<std::pair<std::string, TSeriesPointer*>>& tabs);

private:
    std::vector<std::function<void()>> numbers_;
    std::vector<QPointer<TDuvEditorForm>> pointerTabs_;
    bool pointerTabsMade_ = false;
};
