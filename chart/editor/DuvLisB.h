#pragma once
// The list of a chart's series in the chart editor. Each row shows four columns: the series
// type picture, an active check box (or radio button), the series colour as its legend symbol,
// and the title (or, in names mode, the component name). The list listens to its chart, so rows
// follow series added, removed, renamed or reordered elsewhere, and it carries the editor's
// series commands: add and change type through the gallery, delete, clone, rename (by dialog or
// in place), reorder (by commands or dragging), toggle active and pick the colour.
//
// What always holds:
//  - a row's data is its series; a series freed anywhere loses its row (and its mirror row)
//    before it is gone, so no row ever points at a freed series;
//  - rows are painted through the chart's own canvas onto an image of the row, so whatever
//    canvas the chart draws with (a recording one in tests) sees the list's drawing too;
//  - the series commands do nothing without a chart; add and change type do nothing while the
//    gallery has not installed its hooks.
#include <QComboBox>  // a guarded pointer needs the whole class
#include <QListWidget>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvPanel.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Events.h"
#include "platform/ui/ListBox.h"

class QImage;
class QLineEdit;
class TCanvas3D;
class TChartSeries;
class TClassInfo;
class TCustomAxisPanel;
class TCustomChart;
class TCustomChartSeries;
class TDuvCanvas;
class TSeriesGroup;

// ---------------------------------------------------------------- class pictures

// The picture of a series class: the bitmap resource named after the class or the nearest
// parent class that has one; else the class's gallery look rendered once into 24 x 24 (2D,
// no axes, walls or title) and kept for the class. A null image for a class that is no series.
const QImage& SeriesClassPicture(const TClassInfo& seriesClass);
// Draws the picture of the object's class at x, y.
void DrawClassBitmap(TDuvCanvas& canvas, const TObject& object, int x, int y);

// ---------------------------------------------------------------- the list

// The four columns in their order on the row.
enum TChartListColumn { lcIcon, lcActive, lcColor, lcTitle };

struct TChartListBoxColumn {
    int Width;
    bool Visible;
};

using TNotifySeriesEvent = TEvent<void(TObject* sender, TCustomChartSeries* series)>;
using TChangeOrderEvent = TEvent<void(TObject* sender, TCustomChartSeries* series1, TCustomChartSeries* series2)>;
using TDblClickSeriesEvent = TEvent<void(TObject* sender, int index)>;

// How a row is painted: its state decides background and title colours.
struct TChartListRowState {
    bool Selected = false;
    bool Current = false;
    bool ListFocused = false;
};

class TChartListBox : public TListBox, public TObject, public IPanelEventListener {
public:
    static constexpr int kItemHeight = 24;
    // The colour rows of an unfocused list (and the focus row) are painted in.
    static constexpr TColor kInactiveCaption = 0xDBCDBF;

    explicit TChartListBox(QWidget* parent = nullptr);
    ~TChartListBox() override;
    std::string ClassName() const override { return "TChartListBox"; }

    // ---------------------------------------------------- published
    bool AllowAddSeries = true;     // Insert adds a series
    bool AllowDeleteSeries = true;  // Delete deletes the selection
    bool AskDelete = true;
    bool EnableChangeColor = true;  // double click on the colour column
    bool EnableDragSeries = true;
    // A series dragged out of the list over another control: asked while it moves (drop false)
    // whether the place under globalPos takes the selected series, and on release (drop true)
    // to take it.
    std::function<bool(const QPoint& globalPos, bool drop)> OnDragOutside;
    bool EnableChangeType = true;  // double click on the picture
    bool FontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool value);
    TCustomChart* Chart() const { return chart_.Get(); }
    void SetChart(TCustomChart* chart);
    TCheckBoxesStyle CheckStyle() const { return checkStyle_; }
    // cbsRadio while the list's parent shows leaves only the first active series active.
    void SetCheckStyle(TCheckBoxesStyle value);
    bool ShowActiveCheck() const { return columns_[lcActive].Visible; }
    void SetShowActiveCheck(bool value) { SetColumnVisible(lcActive, value); }
    bool ShowSeriesColor() const { return columns_[lcColor].Visible; }
    void SetShowSeriesColor(bool value) { SetColumnVisible(lcColor, value); }
    bool ShowSeriesIcon() const { return columns_[lcIcon].Visible; }
    void SetShowSeriesIcon(bool value) { SetColumnVisible(lcIcon, value); }
    bool ShowSeriesTitle() const { return columns_[lcTitle].Visible; }
    void SetShowSeriesTitle(bool value) { SetColumnVisible(lcTitle, value); }

    TNotifySeriesEvent OnChangeActive, OnChangeColor, OnRemovedSeries;
    TChangeOrderEvent OnChangeOrder;
    TDblClickSeriesEvent OnDblClickSeries;
    TNotifyEvent OnOtherItemsChange;  // after a refill, every mouse press and every row made current by keys
    TNotifyEvent OnRefresh;           // after the rows or the selection changed

    // ---------------------------------------------------- columns
    const TChartListBoxColumn& Column(TChartListColumn column) const { return columns_[column]; }
    // The sum of the widths of the visible columns before it.
    int ColumnLeft(TChartListColumn column) const;
    // The visible column under x (the title column reaches the right edge); -1 for none.
    int ColumnAt(int x) const;

    // ---------------------------------------------------- rows
    int ItemIndex() const;  // -1 whenever the list is empty
    void SetItemIndex(int index);
    TCustomChartSeries* SeriesAt(int row) const;
    int RowOf(const TCustomChartSeries* series) const;
    TCustomChartSeries* SelectedSeries() const;
    void SelectSeries(TCustomChartSeries* series);
    void FillSeries(TCustomChartSeries* select);
    // Rows of series no chart lists (the shapes of a map), each with its text; none selected.
    void FillItems(const std::vector<std::pair<std::string, TCustomChartSeries*>>& rows);
    void UpdateSeries();
    void ClearItems();
    // Only in multi-select mode.
    void SelectAll();
    // The group whose series are listed; none when none was set or the group is gone.
    TSeriesGroup* SeriesGroup() const;
    void SetSeriesGroup(TSeriesGroup* group);
    bool ShowNames() const { return showNames_; }
    void SetShowNames(bool value);
    // The series combo of the series tab: it gets a copy of the rows.
    void SetMirror(QComboBox* mirror);
    QComboBox* Mirror() const { return mirror_; }

    // ---------------------------------------------------- commands
    void MoveUp();
    void MoveDown();
    TChartSeries* AddSeriesFromGallery();
    void DeleteSeries();
    void CloneSeries();
    void ChangeTypeSeries();
    // True when the row's text changed.
    bool RenameSeries();
    void EditTitleInPlace();
    QLineEdit* TitleEdit() const { return titleEdit_; }

    // ---------------------------------------------------- painting
    // Paints one row through canvas (attached to its device by the caller).
    void DrawRow(TCanvas3D& canvas, int row, const TRect& rect, const TChartListRowState& state);
    TChartListRowState RowState(int row) const;

    void PanelEvent(TDuvEvent& event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetColumnVisible(TChartListColumn column, bool value);
    void CheckStyleFromLegend();
    void Refreshed();
    void OtherItemsChanged();
    void RemoveRowOf(TCustomChartSeries* series);
    void RefreshRowText(TCustomChartSeries* series);
    void SetSeriesTitle(TCustomChartSeries* series, const std::string& title);
    std::string RowText(TCustomChartSeries* series) const;
    void ExchangeRows(int from, int to);
    std::vector<TChartSeries*> CollectSelected();
    void PressAt(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void DblClickAt(const QPoint& pos);
    void CommitTitleEdit(bool write);
    void ToggleActive(TCustomChartSeries* series);
    void UpdateCursor(const QPoint& pos);

    TComponentRef<TCustomChart> chart_;
    std::array<TChartListBoxColumn, 4> columns_{{{26, true}, {16, true}, {26, true}, {216, true}}};
    TCheckBoxesStyle checkStyle_ = cbsCheck;
    bool fontSeriesColor_ = false;
    // The listed group by its collection ID, so a group freed elsewhere is never read.
    int groupID_ = -1;
    bool showNames_ = false;
    QPointer<QComboBox> mirror_;
    bool changingType_ = false;
    bool exchanging_ = false;
    bool justDoubleClicked_ = false;
    bool filling_ = false;
    bool destroying_ = false;
    QLineEdit* titleEdit_ = nullptr;
    // A press that may turn into a drag once the mouse moves the platform's distance.
    bool dragPending_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
};

void DuvLisBFinalization();
