#pragma once
// The series editor of the map: the map's own options, border, pattern, pointer and marks on
// the "Global" tab; on "Shapes" a list of the shapes with the text, value, code, format, points
// (a small chart whose points drag, and a grid), border and pattern of the one selected; the
// map's shadow and emboss on tabs of their own.
#include <QPointer>
#include <memory>

#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TButtonColor;
class TChart;
class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TCustomChartGrid;
class TDragPointTool;
class TDuvPanelHost;
class TLineSeries;
class TMarksTipTool;

class TMapSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TMapSeriesEditor(QWidget* owner = nullptr);
    ~TMapSeriesEditor() override;
    static const TControlTable& Table();
    TMapSeries* Map() const { return dynamic_cast<TMapSeries*>(Tag()); }

    // The shape the list selects; none when nothing is selected.
    TDuvPolygon* SelectedShape() const;
    // Selects the shape named so the next time the form shows (none: the first).
    void PreselectShape(const std::string& text) { preselect_ = text; }
    // The list again from the map's shapes, in shape order unless "Sort" is ticked.
    void FillShapes();
    void SelectShape(int shapeIndex);
    void LoadShape();

    // Handlers.
    void BAddClick();
    void BDeleteClick();
    void CBSortClick();
    void ETextChange();
    void EZChange();
    void ECodeChange();
    void CBDefaultClick();
    void BColorClick();
    void CBVisibleClick();
    // A colour changed in the list: the Default box and the colour button follow.
    void ListShapesChangeColor(TObject* sender, TCustomChartSeries* series);
    void DragPointToolDragPoint(TDragPointTool* sender, int index);
    void ChartGrid1SetEditText(TCustomChartGrid* sender, int col, int row, const std::string& value);

    QTabWidget *PageControl1 = nullptr, *PageGlobal = nullptr, *PageShape = nullptr, *PagePoints = nullptr;
    QWidget *TabGlobal = nullptr, *TabShapes = nullptr, *TabShadow = nullptr, *TabEmboss = nullptr;
    QWidget *TabValues = nullptr, *TabFormat = nullptr, *TabPoints = nullptr, *TabPolygon = nullptr;
    QWidget *TabShapeBorder = nullptr, *TabShapePattern = nullptr;
    QCheckBox *CBSort = nullptr, *CBGlobalPen = nullptr, *CBGlobalBrush = nullptr, *CBDefault = nullptr,
              *CBClosed = nullptr, *CBVisible = nullptr;
    QSlider* TBShapeTransp = nullptr;
    QLabel *LCount = nullptr, *LIndex = nullptr;
    QLineEdit *EText = nullptr, *EZ = nullptr, *ECode = nullptr;
    QComboBox *CBPointUnits = nullptr;
    QPushButton *BAdd = nullptr, *BDelete = nullptr;
    TButtonColor* BColor = nullptr;
    TChartListBox* ListShapes = nullptr;
    TChartGrid* ChartGrid1 = nullptr;
    TChartGridNavigator* Navigator = nullptr;

    // The small "Polygon" chart, its line series and tools.
    TChart* PolygonChart() const { return polygonChart_.get(); }
    TDuvPanelHost* PolygonHost() const { return polygonHost_; }
    TLineSeries* PolygonLine() const { return line_; }
    TDragPointTool* DragTool() const { return drag_; }
    TMarksTipTool* TipTool() const { return tip_; }

protected:
    void LoadControls() override;
    void FormShow() override;
    void PageChanged(QTabWidget* pages) override;

private:
    void EnableShapeTabs(bool enabled);
    void ReleaseShapeParts();
    void LoadDefaultBox(TDuvPolygon* shape);
    // Fills the shape list from map and shows its first shape (the one preselected, if any).
    void ListShapesOf(TMapSeries& map);
    // Runs a shape edit for a control the user changed, never while a shape loads.
    template <class F>
    void EditShape(F change);

    std::unique_ptr<TChart> polygonChart_;
    TDuvPanelHost* polygonHost_ = nullptr;
    TChosenItemControls shapeControls_;
    TLineSeries* line_ = nullptr;
    TDragPointTool* drag_ = nullptr;
    TMarksTipTool* tip_ = nullptr;
    QPointer<TDuvEditorForm> shadowEditor_, embossEditor_;
    std::string preselect_;
    int shapeLoading_ = 0;
    bool refill_ = true;
    bool listing_ = false;  // the list was filled once (at the first show)
    TComponentRef<TMapSeries> listed_;  // the map whose shapes the list holds
};

void DuvMapSeriesEditInitialization();
void DuvMapSeriesEditFinalization();
