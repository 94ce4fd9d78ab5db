#pragma once
// The mark tips tool's editor: the series chooser (its first entry stands for every series),
// then the marks style of the tip's text, the mouse action that shows it, its delays and the
// kind of hint on "Options", and the tip's shape without its text (the tool writes it) on
// "Format".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QTabWidget;
class TMarksTipTool;
class TTextShapeEditor;

class TMarksTipToolEdit : public TSeriesToolEditor {
public:
    explicit TMarksTipToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    const char* NoSeriesText() const override { return "(all)"; }
    TMarksTipTool* Tips() const;
    TTextShapeEditor* FormatEditor() const { return formatEditor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFormat = nullptr;

protected:
    void LoadControls() override;

private:
    TTextShapeEditor* formatEditor_ = nullptr;
};

void DuvMarksTipToolEditInitialization();
void DuvMarksTipToolEditFinalization();
