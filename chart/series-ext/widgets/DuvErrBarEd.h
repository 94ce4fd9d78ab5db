#pragma once
// The series editor of the error and error bar series: the whiskers' width and its units, their
// style (error series only), colour or one colour per point, the whiskers' pen, and for the
// error bar a "Bar" tab with the bar editor.
#include <QPointer>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSeriesEditorScheme.h"

class QGroupBox;
class QSpinBox;
class TCustomErrorSeries;


class TErrorSeriesEditor : public TSeriesEditorForm {
public:
    explicit TErrorSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TCustomErrorSeries* ErrorSeries() const;

    // The "Border" tab's pen editor; none before the tab was first shown.
    TPenDialog* PenEditor() const { return penEditor_; }
    // The "Bar" tab's editor; none for series without a bar, and before the first show.
    TDuvEditorForm* BarEditor() const { return bar_; }

    QSpinBox* UDBarWidth = nullptr;
    QGroupBox* RGWidthUnit = nullptr;
    TButtonColor* BColor = nullptr;
    QWidget* TabBorder = nullptr;

protected:
    void FormShow() override;

private:
    void BorderShown();
    void PenChanged();
    QPointer<TPenDialog> penEditor_;
    QPointer<TDuvEditorForm> bar_;
};

// The rows the error editors start with: the page control (announced as pages), its "Options"
// sheet, the whiskers' width bound to widthProperty, the width units bound to unitsProperty and
// the colour-each box.
std::vector<TControlRow> ErrorWidthRows(const char* pages, const char* widthProperty, const char* unitsProperty);

void DuvErrBarEdInitialization();
void DuvErrBarEdFinalization();
