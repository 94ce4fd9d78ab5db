#pragma once
// The series editor of the surface series: drawing mode, smoothing, fast brush, hidden cells,
// transparency, the series' pen and brush and the side walls' pen and brush, and the "Grid 3D"
// page. The iso-surface editor and editors of later series derive from it.
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TSurfaceSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TSurfaceSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TSurfaceSeries* Series() const { return dynamic_cast<TSurfaceSeries*>(Tag()); }

    // The drawing mode of the radio group: 0 solid, 1 wire frame, 2 dot frame.
    static int DrawingMode(const TSurfaceSeries& series);
    static void SetDrawingMode(TSurfaceSeries& series, int mode);

    // Handlers a test drives as the controls do; descendants call them as inherited code.
    void RadioGroup1Click();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabBorder = nullptr, *TabPattern = nullptr, *TabSides = nullptr;
    QTabWidget* PageSides = nullptr;
    QWidget *TabSideBorder = nullptr, *TabSidePattern = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RBMode[3] = {};

protected:
    // Descendants bring their own table, which holds every row of this one.
    TSurfaceSeriesEditor(QWidget* owner, const TControlTable& table);
    void FormShow() override;
    void PageChanged(QTabWidget* pages) override;
    // The rows of this form, for descendants that add their own.
    static const std::vector<TControlRow>& Rows();
};

void DuvSurfEditInitialization();
void DuvSurfEditFinalization();
