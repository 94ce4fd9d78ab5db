#pragma once
// The frame tool's editor: width, built-in or own picture and chart resizing on "Format"; the
// mat's width, border and fill on "Paspartou"; a colour shift of the frame picture on "Color";
// and the frame picture's filters on "Filters". The colour shift is the picture's colour filter:
// unchecking "Change color" disables it but keeps it, so checking again brings the shift back.
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;
class TBrushDialog;
class TColorFilter;
class TFiltersEditor;
class TFrameTool;
class TPenDialog;

class TFrameToolEditor : public TDuvEditorForm {
public:
    explicit TFrameToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TFrameTool* Tool() const;
    // The first colour filter of the frame picture; none when it has none.
    TColorFilter* ColorFilter() const;
    TPenDialog* PenEditor() const { return penEditor_; }
    TBrushDialog* BrushEditor() const { return brushEditor_; }
    TFiltersEditor* FiltersEditor() const { return filtersEditor_; }

    // "&Browse..." is for the user's own picture only.
    void EnableBrowse();
    // Shows the colour filter: checked while it is enabled, its shift on the bars (0 without one).
    void LoadColorPage();

    // Handlers a test drives as the controls do.
    void CBStyleChange();
    void BBrowseClick();
    void CBChangeColorClick();
    void ColorBarChange(QScrollBar* bar);
    void PageControl1Change();
    void PagePaspartouChange();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabPaspartou = nullptr;
    QWidget* TabColor = nullptr;
    QWidget* TabFilters = nullptr;
    QLabel* LSize = nullptr;
    QComboBox* CBStyle = nullptr;
    QPushButton* BBrowse = nullptr;
    QLabel* LPasSize = nullptr;
    QTabWidget* PagePaspartou = nullptr;
    QWidget* TabPasBorder = nullptr;
    QWidget* TabPasPattern = nullptr;
    QCheckBox* CBChangeColor = nullptr;
    QScrollBar* SBRed = nullptr;
    QScrollBar* SBGreen = nullptr;
    QScrollBar* SBBlue = nullptr;
    QLabel* LRed = nullptr;
    QLabel* LGreen = nullptr;
    QLabel* LBlue = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* penEditor_ = nullptr;
    TBrushDialog* brushEditor_ = nullptr;
    TFiltersEditor* filtersEditor_ = nullptr;
};

void DuvFrameToolEditorInitialization();
void DuvFrameToolEditorFinalization();
