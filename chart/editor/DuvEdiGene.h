#pragma once
// The chart editor's General page: which mouse buttons zoom and scroll, the wheel, the zoom
// rectangle and its pen and pattern, scrolling, the cursor, the colour palette and hover. Every
// control writes its chart property at once. Also the palette files and the page navigator.
#include "chart/editor/DuvEditorForm.h"
#include "platform/core/ComponentRef.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <string>
#include <vector>

#include "chart/output/widgets/DuvNavigator.h"
#include "platform/core/Colors.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollBar;
class QToolButton;
class QRadioButton;
class QTabWidget;
class TBrushDialog;
class TCustomChart;
class TMouseCursorEdit;
class TPenDialog;

class TDuvFont;
class TDuvFontEditor;
struct TFontItem;

class TFormDuvGeneral : public TDuvEditorForm {
public:
    explicit TFormDuvGeneral(QWidget* owner = nullptr);
    ~TFormDuvGeneral() override;

    static const TControlTable& Table();
    void RefreshControls(TPersistent* chart) override;
    TCustomChart* Chart() const;

    // The button combos' choices.
    enum { ciZoom = 0, ciScroll = 1, ciNothing = 2 };
    // The combo of a mouse button.
    QComboBox* ButtonCombo(TMouseButton button) const;

    // Handlers a test drives as the controls do.
    void ButtonChange(TMouseButton button);
    void WheelClick(QRadioButton* chosen);
    void CBWheelInvertedClick();
    void CBFullRepaintClick();
    void PageControl1Change();
    void LBFontsChange();
    void CBAllFontsClick();
    // The font being edited changed: its changes go to the other selected fonts.
    void EditedFontChanged(TObject* sender);
    TDuvFontEditor* FontEditor() const { return fontEditor_; }
    TDuvFont* EditedFont() const { return editedFont_; }
    const std::vector<TFontItem>& FontItems() const { return fontItems_; }
    TPersistent* FontItemObject(const QListWidgetItem* item) const;
    void LBPaletteClick();
    void LBColorsClick();
    void CBCustomClick();
    void BAddColorClick();
    void BDeleteColorClick();
    void BChangeColorClick();
    void BColorUpClick();
    void BColorDownClick();
    void BLoadPaletteClick();
    void BSavePaletteClick();
    void ShiftColors();
    // Swaps two colours of the palette (the move buttons; a colour dropped on another).
    void ExchangeColors(int from, int to);
    // The dragged (current) colour dropped on the colour of row target (-1: on no colour).
    void LBColorsDragDrop(int target);
    void PageControlZoomChange();

    std::vector<QWidget*> TranslationExclusions() const override;
    // The editors made on the first visit of their page; none before.
    TPenDialog* ZoomPenEditor() const { return penEditor_; }
    TBrushDialog* ZoomBrushEditor() const { return brushEditor_; }
    TMouseCursorEdit* CursorEditor() const;

    QTabWidget *PageControl1 = nullptr, *PageControlZoom = nullptr;
    QWidget *TabMouse = nullptr, *TabZoom = nullptr, *TabScroll = nullptr, *TabCursor = nullptr, *TabHover = nullptr;
    QWidget *TabZoomOptions = nullptr, *TabZoomBorder = nullptr, *TabZoomPattern = nullptr;
    QComboBox *CBLeft = nullptr, *CBMiddle = nullptr, *CBRight = nullptr;
    QRadioButton *RBWheelScroll = nullptr, *RBWheelZoom = nullptr, *RBWheelChart = nullptr,
                 *RBWheelNothing = nullptr;
    QCheckBox* CBWheelInverted = nullptr;
    QCheckBox *CBFullRepaint = nullptr;
    QWidget* TabPalette = nullptr;
    QWidget *TabFonts = nullptr, *PanelFont = nullptr;
    QListWidget* LBFonts = nullptr;
    QCheckBox* CBAllFonts = nullptr;
    QListWidget *LBPalette = nullptr, *LBColors = nullptr;
    QCheckBox* CBCustom = nullptr;
    QToolButton *BAddColor = nullptr, *BDeleteColor = nullptr, *BChangeColor = nullptr, *BColorUp = nullptr,
                *BColorDown = nullptr, *BLoadPalette = nullptr, *BSavePalette = nullptr;
    QLabel* LColor = nullptr;
    QGroupBox* GBColors = nullptr;
    QScrollBar *SBLuminance = nullptr, *SBHue = nullptr, *SBSaturation = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowButtons();
    bool Writable() const;
    // The colours the chart paints with: its own, else the library's default palette.
    std::vector<TColor> PaletteColors() const;
    bool PaletteCustom() const;
    void FillColors();
    void ShowCustom();
    void EnableColorButtons();
    void MakeCustom();
    // After each edit: the shifts start again from the new colours, the series follow, the chart repaints.
    void PaletteEdited();
    void FillFonts();
    // Gives the edited font its own change handler back.
    void ReleaseFont();

    TComponentRef<TCustomChart> chart_;  // the chart edited; empty once its owner frees it
    TPenDialog* penEditor_ = nullptr;
    TBrushDialog* brushEditor_ = nullptr;
    // The cursor page's editor, made for the chart shown.
    TFirstVisitTabs visits_{this};
    std::vector<TFontItem> fontItems_;
    TDuvFont* editedFont_ = nullptr;
    std::unique_ptr<TDuvFont> fontBefore_;  // the edited font before its last change
    TChangeHandler oldFontChange_;
    TDuvFontEditor* fontEditor_ = nullptr;
    std::vector<TColor> base_;  // the colours the hue, luminance and saturation shifts start from
};

// The button that takes over a function another one gave up: left and middle give way to
// right, right to left.
TMouseButton PartnerButton(TMouseButton button);

// ---------------------------------------------------------------- fonts

class TDuvFont;
class TDuvFontEditor;

// An entry of the font list: its text and the chart part whose font it edits.
struct TFontItem {
    std::string Text;
    TPersistent* Object = nullptr;
};
// Legend, legend title, the four titles; per series its own font (only when it has one, with
// onlyWithFonts) and its marks; per tool its font (likewise); then the six axes and the custom
// axes, each with its title.
std::vector<TFontItem> FillFontItems(TCustomChart* chart, bool onlyWithFonts);
// The first font held by object's properties other than excluded, depth first through held
// objects that are not components; none when it holds none.
TDuvFont* FindOwnFont(TPersistent* object, const TDuvFont* excluded = nullptr);
// The font an item edits.
TDuvFont* FontOfItem(TPersistent* object);

// ---------------------------------------------------------------- page navigator

// First, previous, next and last page of a paged chart; the print preview shows it for paged
// charts. Only a chart panel is accepted as its panel.
class TChartPageNavigator : public TCustomDuvNavigator {
public:
    explicit TChartPageNavigator(QWidget* parent = nullptr);
    ~TChartPageNavigator() override;

    TCustomAxisPanel* Chart() const { return Panel(); }
    void SetChart(TCustomAxisPanel* chart) { SetPanel(chart); }
    void SetPanel(TCustomAxisPanel* panel) override;
    // Page changes and changed series values refresh the buttons.
    void PanelEvent(TDuvEvent& event) override;
    void EnableButtons() override;
    int PageCount() const override;
    // Prints page 1 of a one-page chart, else the range the user picks in the print dialog.
    void Print() override;
    void ButtonClicked(TDuvNavigateBtn index) override;
};

// ---------------------------------------------------------------- palette files
// One colour a line, "$" and eight hexadecimal digits. Reading skips blank lines and lines
// starting with "//"; every other line must be a whole number (decimal, or hexadecimal after
// "$" or "0x"). The whole text is read before anything is answered, so a caller that assigns
// only the answer keeps its palette when a line is bad.
std::string ColorPaletteText(const std::vector<TColor>& colors);
// Raises EConvertError naming the first bad line (from 1) and its text.
std::vector<TColor> ReadColorPaletteText(const std::string& text);
// Writes through a temporary file renamed over the target: a failed save leaves the old file.
void SaveColorPaletteFile(const std::string& path, const std::vector<TColor>& colors);
// EFOpenError when the file cannot be read; EConvertError as ReadColorPaletteText.
std::vector<TColor> LoadColorPaletteFile(const std::string& path);

void DuvEdiGeneInitialization();
void DuvEdiGeneFinalization();
