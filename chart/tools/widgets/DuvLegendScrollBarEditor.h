#pragma once
// The editor of any scroll bar the chart draws: repeat, size and arrows on "Options", the bar's
// colours, border and arrow fills on "Format", the thumb's size, bevel, picture style and
// corners, border and fill on "Thumb". The axis scroll bar's editor embeds it on its own page.
#include "chart/editor/DuvEditorForm.h"

class QTabWidget;
class TBrushDialog;
class TButtonColor;
class TDuvScrollBar;
class TPenDialog;

class TScrollbarEditor : public TDuvEditorForm {
public:
    explicit TScrollbarEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TDuvScrollBar* Bar() const;

    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* BackEditor() const { return backEditor_; }
    TBrushDialog* ArrowsEditor() const { return arrowsEditor_; }
    TBrushDialog* DisabledEditor() const { return disabledEditor_; }
    TPenDialog* ThumbBorderEditor() const { return thumbBorderEditor_; }
    TBrushDialog* ThumbPatternEditor() const { return thumbPatternEditor_; }

    // Handlers a test drives as the controls do.
    void PageChange();

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageFormat = nullptr;
    QTabWidget* PageThumb = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabThumb = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabBack = nullptr;
    QWidget* TabArrows = nullptr;
    QWidget* TabDisabled = nullptr;
    QWidget* TabThumbOptions = nullptr;
    QWidget* TabThumbBorder = nullptr;
    QWidget* TabThumbPattern = nullptr;
    TButtonColor* ButtonColor1 = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* backEditor_ = nullptr;
    TBrushDialog* arrowsEditor_ = nullptr;
    TBrushDialog* disabledEditor_ = nullptr;
    TPenDialog* thumbBorderEditor_ = nullptr;
    TBrushDialog* thumbPatternEditor_ = nullptr;
};

void DuvLegendScrollBarEditorInitialization();
void DuvLegendScrollBarEditorFinalization();
