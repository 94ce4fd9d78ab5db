#pragma once
// The "Grid 3D" page of the palette series editors: how the series is coloured (one colour, a
// colour range, a palette), the palette itself, the grid size of grid series, the depth, and a
// picture loaded into the series. It is never opened alone: a series editor adds it as a tab of
// the series page through AddGrid3DEditorPage on its first show and reloads it on later shows
// (TGrid3DPage keeps it for the host).
#include <QPointer>
#include <memory>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/DuvPanel.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "platform/core/ComponentRef.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TButtonColor;
class TChartGrid;
class TCustomChartGrid;

// The pages of the colouring mode, in the order of the page control.
enum TGrid3DColoring { gcSingle, gcRange, gcPalette };

class TGrid3DSeriesEditor : public TDuvEditorForm, public IPanelEventListener {
public:
    explicit TGrid3DSeriesEditor(QWidget* owner = nullptr);
    ~TGrid3DSeriesEditor() override;
    static const TControlTable& Table();

    // Binds the page to series and fills every control from it.
    void LoadSeries(TCustom3DPaletteSeries* series);
    TCustom3DPaletteSeries* Series() const { return series_.Get(); }

    // ------------------------------------------------ decisions a test calls directly
    // The page the colouring mode of the series shows.
    static TGrid3DColoring ColoringOf(const TCustom3DPaletteSeries& series);
    // Switches the series to the colouring of a page.
    static void ApplyColoring(TCustom3DPaletteSeries& series, TGrid3DColoring coloring);
    // The palette grid again: enabled states, a built palette for a non-custom style, one row per entry.
    void RefreshPaletteGrid();
    void MakePaletteCustom();
    // The gradient editor, modal, on three colours (none in mid: no middle); the colour stops'
    // page only when colorsPage. True on OK, the colours then changed.
    static bool EditGradientColors(QWidget* owner, TColor& start, TColor& mid, TColor& end, bool colorsPage);
    // The plain series the palette grid shows: one point per palette entry.
    TChartSeries* PaletteGridSeries() const { return gridSeries_.get(); }

    // ------------------------------------------------ handlers a test drives as the controls do
    void Timer1Timer();
    void SEZGridChange();
    void PageControl1Change();
    void EPaletteStepChange();
    void CBAutoStepClick();
    void Button1Click();
    void CheckBox1Click();
    void BMidColorClick();
    void TBStartChange();
    void TBMidChange();
    void TBEndChange();
    void BRemoveClick();
    void Button2Click();
    void Button3Click();
    void Invert1Click();
    void CBPalettesChange();
    void ChartGrid1ChangeColor(TCustomChartGrid* sender);
    // Only the colour column is edited.
    void ChartGrid1EditingCell(TCustomChartGrid* sender, int col, int row, bool& allow);
    void SBSaveClick();
    void SBLoadClick();
    void BLoadClick();

    void PanelEvent(TDuvEvent& event) override;

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSingle = nullptr, *TabRange = nullptr, *TabPalette = nullptr;
    TButtonColor* BColor = nullptr;
    QPushButton* BRemove = nullptr;
    TButtonColor *BFromColor = nullptr, *BMidColor = nullptr, *BToColor = nullptr;
    QSlider *TBStart = nullptr, *TBMid = nullptr, *TBEnd = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget *TabPaletteSteps = nullptr, *TabSheet2 = nullptr;
    QLineEdit *EPaletteStep = nullptr;
    QCheckBox* CBAutoStep = nullptr;
    QComboBox* CBPalettes = nullptr;
    QPushButton* Button4 = nullptr;
    QToolButton *SBLoad = nullptr, *SBSave = nullptr, *SBNew = nullptr;
    TChartGrid* ChartGrid1 = nullptr;
    QAction* Invert1 = nullptr;
    QWidget* PanelGrid = nullptr;
    QSpinBox *SEXGrid = nullptr, *SEZGrid = nullptr;
    QPushButton* BLoad = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The colouring pages take the room of the grid size panel while it is hidden.
    void PlacePages();
    // Handlers do nothing from creation to the end of the first show.
    bool Idle() const { return guard_ || Loading() || !series_.Get(); }
    void ListenTo(TCustomAxisPanel* chart);
    void SetActivePage(TGrid3DColoring coloring);
    void RefreshNoMiddle();
    void RefreshAutoStep();
    void RefreshBars();
    void RepaintColorButtons();
    void SetTopByte(QSlider* bar, TColor (TCustom3DPaletteSeries::*get)() const,
                    void (TCustom3DPaletteSeries::*set)(TColor));
    void ApplyRangeColors(TColor start, TColor mid, TColor end);

    TComponentRef<TCustom3DPaletteSeries> series_;
    TComponentRef<TCustomAxisPanel> listened_;
    std::unique_ptr<TChartSeries> gridSeries_;
    bool guard_ = true;
};

// Adds the "Grid 3D" page for series beside the series editor parent and answers it (a tab of
// the series page around parent; outside one, a form owned by parent, neither shown nor embedded).
TGrid3DSeriesEditor* AddGrid3DEditorPage(QWidget* parent, TCustom3DPaletteSeries* series);

// The "Grid 3D" page a series editor keeps: added on the first show, reloaded on later shows,
// freed with the host.
class TGrid3DPage {
public:
    TGrid3DPage() = default;
    ~TGrid3DPage();
    TGrid3DPage(const TGrid3DPage&) = delete;
    TGrid3DPage& operator=(const TGrid3DPage&) = delete;

    void Show(QWidget* host, TCustom3DPaletteSeries* series);
    TGrid3DSeriesEditor* Page() const { return page_; }

private:
    QPointer<TGrid3DSeriesEditor> page_;
};

void DuvGriEdInitialization();
void DuvGriEdFinalization();
