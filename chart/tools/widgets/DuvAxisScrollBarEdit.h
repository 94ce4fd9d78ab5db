#pragma once
// The axis scroll bar's editor: the axis chooser, resizing and the margin on "Options", and the
// scroll bar editor on "Format" (without the thumb size, which follows the axis' range).
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QCheckBox;
class QSpinBox;
class QTabWidget;
class TAxisScrollBarTool;
class TScrollbarEditor;

class TAxisScrollBarEditor : public TAxisToolEditor {
public:
    explicit TAxisScrollBarEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TAxisScrollBarTool* Bar() const;
    TChartAxis* GetAxis() const override;
    void SetAxis(TChartAxis* axis) override;

    // Made with the form, placed on "Format" when that page first shows.
    TScrollbarEditor* FormatEditor() const { return formatEditor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFormat = nullptr;

protected:
    void LoadControls() override;

private:
    TScrollbarEditor* formatEditor_ = nullptr;
    bool formatEmbedded_ = false;
};

void DuvAxisScrollBarEditInitialization();
void DuvAxisScrollBarEditFinalization();
