// The graph strip of the table window: two field lists, the date switch, Add line and Add points,
// and the database-bound chart with its toolbar.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/FTable.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/DBChart.h"
#include "chart/output/widgets/DuvCommaBar.h"
#include "chart/series/Series.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedControls.h"

namespace {

// Pixels of the splitter that BtnGraphClick gives the strip on opening; the pane above it keeps
// the rest.
constexpr int kPanelGraphHeight = 164;
constexpr int kCommanderHeight = 33;

// The look the form gives the graph strip's chart.
constexpr TColor kPanelGrey = 0xEAEAEA;     // (234, 234, 234)
// A TColor keeps blue in its highest byte and red in its lowest, so 0xE0FFFF is red 255, green
// 255, blue 224. Written in the red-first order of HTML the colour would come out bluish instead
// of cream.
constexpr TColor kSideWalls = 0xE0FFFF;     // (255, 255, 224)
constexpr TColor kAxisLine = 0x404040;      // (64, 64, 64)
constexpr TColor kGridAndTicks = 0xA9A9A9;  // (169, 169, 169)
const char* const kChartFont = "Verdana";
// Pixels kept free between the half label that sticks out and the legend.
constexpr int kLabelLegendGap = 4;
// Percentage of the chart's width that the legend's own margin is taken to cover; a smaller need
// is left to that margin.
constexpr int kLegendDefaultMarginPercent = 3;

void PaintBottomToTop(TDuvGradient& gradient)
{
    gradient.SetDirection(gdBottomTop);
    gradient.SetStartColor(kPanelGrey);
    gradient.SetMidColor(kPanelGrey);
    gradient.SetEndColor(clWhite);
    gradient.SetVisible(true);
}

// Runs once, from BuildGraphPanel, while the chart has no series yet. The loop over the axes
// styles those in the list at that moment, so an axis added later has to be styled where it is
// added.
void StyleGraphChart(TDBChart& chart)
{
    chart.SetView3D(false);
    // The class name has to be in place before SelectCanvasClass, which takes no argument and so
    // can learn the choice from the chart alone.
    chart.SetDefaultCanvas("TGDIPlusCanvas");
    chart.SelectCanvasClass();
    chart.SetColorPaletteIndex(13);
    PaintBottomToTop(*chart.GetGradient());
    chart.BackWall()->SetTransparent(false);
    PaintBottomToTop(*chart.BackWall()->GetGradient());
    chart.LeftWall()->SetColor(kSideWalls);
    chart.RightWall()->SetColor(kSideWalls);
    for (TChartAxis* axis : chart.AxesList()) {
        axis->Axis()->SetColor(kAxisLine);
        axis->Grid()->SetColor(kGridAndTicks);
        axis->TicksInner()->SetColor(kGridAndTicks);
        axis->Labels().Font()->SetName(kChartFont);
        axis->GetTitle()->Font()->SetName(kChartFont);
    }
    for (TChartTitle* title : {chart.Title(), chart.Foot()}) title->Font()->SetName(kChartFont);
    chart.Foot()->Font()->SetColor(clBlue);
    chart.Legend()->Font()->SetName(kChartFont);
    // A transparency of 0 makes the legend's shadow fully opaque.
    chart.Legend()->GetShadow()->SetTransparency(0);
    TStringList lines;
    lines.Add("TDBChart");
    chart.Title()->SetLines(lines);
}

// The legend stands a small part of the chart's width right of the chart rectangle, and the
// bottom axis' last label is centred on the rectangle's right edge: a wide one ("200,000") went
// under the legend. Before each drawing the legend keeps half of the widest X text clear.
void KeepLastXLabelClearOfLegend(TDBChart& chart)
{
    // With a label 60 pixels wide the margin needed is 60 / 2 + 4 = 34. On a chart 600 pixels wide
    // the legend's own margin counts as 3 * 600 / 100 = 18, so 34 is set; on one 1200 wide it
    // counts as 36, and 0 is set.
    TChartAxis& axis = *chart.BottomAxis();
    int margin = 0;  // the legend's own
    for (TCustomChartSeries* series : chart.SeriesList()) {
        // A hidden series draws no labels, and one without points has no smallest or largest X to
        // measure.
        if (!series->Active() || series->PointCount() == 0) continue;
        // Both ends are measured because the smallest value can have the longer text, as "-1,000"
        // has beside "50".
        for (const double end : {series->MinXValue(), series->MaxXValue()})
            margin = std::max(margin, axis.LabelExtentOfValue(end) / 2 + kLabelLegendGap);
    }
    // Going back to 0 matters because the setting outlives the drawing: without it a margin made
    // for a wide label would stay after its series was removed or the window widened.
    if (margin <= kLegendDefaultMarginPercent * chart.ChartWidth / 100) margin = 0;
    chart.Legend()->SetHorizMargin(margin);
}

// Tells the field types whose values are numbers by nature, dates and times among them, from those
// that have to be tried record by record. A type missing here is still usable on an axis, at the
// price of a pass through the dataset.
bool HoldsNumbers(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime:
    case ftDateTime: case ftAutoInc: case ftLargeint: return true;
    default: return false;
    }
}

}  // namespace

// Returns the warning to show, or an empty text when nothing speaks against the field. For a field
// that is not numeric it walks the dataset from the first record to the first failure, so its cost
// grows with the number of records.
std::string GraphFieldRefusal(TDataSet& dataSet, const std::string& fieldName, const char* axis)
{
    TField* field = dataSet.FindField(fieldName);
    // An unknown field and a closed dataset also pass with an empty text: there is no value to
    // try, so this check alone does not prove that the field exists.
    if (!field || HoldsNumbers(field->DataType()) || !dataSet.Active()) return {};
    // Other fields give numbers only where their texts are numbers: every record is tried as the
    // chart will read it.
    const TBookmark place = dataSet.GetBookmark();
    // Without this the grid and other bound controls would follow the scan through the records.
    dataSet.DisableControls();
    // The guard covers the early return, the normal end and an exception alike. It goes back to
    // the user's record before switching the controls on again, so that they wake up on the record
    // they showed before.
    TScopeGuard restore([&dataSet, place] {
        if (dataSet.BookmarkValid(place)) dataSet.GotoBookmark(place);
        dataSet.EnableControls();
    });
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        try {
            (void)field->AsFloat();
        } catch (const Exception&) {
            // The failing record is still the current one here, which is why AsString gives the
            // very text that AsFloat refused. The function ends at this first failure, so one bad
            // value is named even if there are more.
            return std::string("The ") + axis + " field " + fieldName + " holds \"" + field->AsString() +
                   "\", which is not a number: choose a field of numbers or dates.";
        }
    }
    return {};
}

// Builds the strip inside PanelGraph, which must exist already. The widgets belong to PanelGraph
// through Qt's parent rule, whereas the chart belongs to components_; these two lifetimes are what
// ReleaseGraph has to bring into order.
void TFormTable::BuildGraphPanel()
{
    CB_X = new QComboBox(PanelGraph);
    CB_Y = new QComboBox(PanelGraph);
    CB_date = new QCheckBox(PanelGraph);
    BtnAddPoints = new QPushButton(PanelGraph);
    BtnAddLine = new QPushButton(PanelGraph);
    DuvCommander = new TDuvCommanderBar(PanelGraph);
    // One owner for the chart, the dataset component and the series added later, so that a single
    // reset frees them together.
    components_ = MakeComponent<TComponent>(nullptr);
    DBChart = new TDBChart(components_.get());
    DBChart->SetName("DBChart");
    StyleGraphChart(*DBChart);
    DBChart->OnBeforeDrawChart = TNotifyEvent(this, &TFormTable::DBChartBeforeDrawChart);
    DBChartHost = Named(new TDuvPanelHost(*DBChart, PanelGraph), "DBChart", "Chart");
    // A Tab stop: the chart hands its keys to its tools, so a keyboard user reaches them too.
    DBChartHost->setFocusPolicy(Qt::StrongFocus);
    DuvCommander->setObjectName("DuvCommander");
    DuvCommander->Commander().SetName("DuvCommander");
    DuvCommander->Commander().SetPanel(DBChart);
    DuvCommander->setFixedHeight(kCommanderHeight);

    PanelGraph->setObjectName("PanelGraph");
    PanelGraph->setAccessibleName("PanelGraph");
    auto* labelX = Named(new QLabel(PanelGraph), "LblX", "X field");
    auto* labelY = Named(new QLabel(PanelGraph), "LblY", "Y field");
    labelX->setText("X field");
    labelY->setText("Y field");
    labelX->setBuddy(CB_X);
    labelY->setBuddy(CB_Y);
    Named(CB_X, "CB_X", "X field");
    Named(CB_Y, "CB_Y", "Y field");
    for (QComboBox* list : {CB_X, CB_Y}) list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CB_date->setObjectName("CB_date");
    SetCaption(CB_date, "X axis in date format");
    BtnAddPoints->setObjectName("BtnAddPoints");
    SetCaption(BtnAddPoints, "Add points");
    BtnAddLine->setObjectName("BtnAddLine");
    SetCaption(BtnAddLine, "Add line");

    auto* fields = new QGridLayout;
    fields->addWidget(labelX, 0, 0);
    fields->addWidget(CB_X, 0, 1, 1, 2);
    fields->addWidget(labelY, 1, 0);
    fields->addWidget(CB_Y, 1, 1, 1, 2);
    fields->addWidget(CB_date, 2, 0, 1, 3);
    fields->addWidget(BtnAddPoints, 3, 0, 1, 2);
    fields->addWidget(BtnAddLine, 3, 2);
    // The empty fifth row takes the spare height and keeps the fields together at the top.
    fields->setRowStretch(4, 1);
    auto* chart = new QVBoxLayout;
    chart->setSpacing(0);
    chart->addWidget(DuvCommander);
    chart->addWidget(DBChartHost, 1);
    auto* layout = new QHBoxLayout(PanelGraph);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(fields);
    layout->addLayout(chart, 1);

    connect(BtnAddLine, &QPushButton::clicked, this, Guarded(this, &TFormTable::BtnAddLineClick));
    connect(BtnAddPoints, &QPushButton::clicked, this, Guarded(this, &TFormTable::BtnAddPointsClick));
    // The strip starts hidden, so the first BtnGraphClick opens it.
    PanelGraph->hide();
}

void TFormTable::DBChartBeforeDrawChart(TObject*)
{
    // The pointer is null once ReleaseGraph has run.
    if (DBChart) KeepLastXLabelClearOfLegend(*DBChart);
}

void TFormTable::ReleaseGraph()
{
    // The chart's window and toolbar let go of it before the chart and its series go.
    delete DBChartHost;
    DBChartHost = nullptr;
    DuvCommander->Commander().SetPanel(nullptr);
    components_.reset();
    DBChart = nullptr;
    // This object belonged to components_ and went with it. The null also tells a refresh still
    // waiting in the event queue that there is nothing left to refresh.
    chartDataSet_ = nullptr;
}

// ---- the graph strip

void TFormTable::RefreshGraphLater()
{
    // Calls that arrive while a refresh is waiting are dropped, so a burst of changes costs one
    // refresh. Without a chart or series nothing is queued.
    if (graphRefreshPending_ || !DBChart || DBChart->CountSeries() == 0) return;
    graphRefreshPending_ = true;
    // A delay of 0 runs the lambda when control is back in the event loop. Passing this as context
    // makes Qt drop the call if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change made during the refresh, or a refresh that
        // fails, does not block later ones.
        graphRefreshPending_ = false;
        RunHandler([this] {
            // Tested again because ReleaseGraph may have run between the queuing and this call.
            if (DBChart && chartDataSet_) DBChart->AutoRefreshDataSet(chartDataSet_->DataSet(), nullptr);
        });
    });
}

void TFormTable::BtnGraphClick()
{
    // isHidden tells whether the strip itself was hidden; isVisible would also be false while just
    // the window around it is not shown.
    const bool show = PanelGraph->isHidden();
    PanelGraph->setVisible(show);
    if (!show) return;
    const int total = SplitterGraph->height();
    // A height of 500 is divided into 336 and 164. Below 164 the upper size is held at 0, since a
    // negative one has no meaning, and the splitter fits the sizes to the room it has.
    SplitterGraph->setSizes({std::max(0, total - kPanelGraphHeight), kPanelGraphHeight});
    FillGraphFieldLists();
}

void TFormTable::FillGraphFieldLists()
{
    // The leading empty entry stands for no choice, which AddFieldSeries answers with a warning.
    QStringList names{QString()};
    if (boundDataSet_) {
        TStringList fields;
        boundDataSet_->GetFieldNames(fields);
        for (int i = 0; i < fields.Count(); ++i) names.push_back(QText(fields[i]));
    }
    for (QComboBox* list : {CB_X, CB_Y}) {
        // A field chosen before stays chosen when the dataset still has it.
        const QString chosen = list->currentText();
        list->clear();
        list->addItems(names);
        // indexOf gives -1 for a field that is gone, and max turns that into 0, the empty entry.
        list->setCurrentIndex(std::max(0, int(names.indexOf(chosen))));
    }
}

void TFormTable::BtnAddLineClick() { AddLineSeries(CB_X->currentText().toStdString(), CB_Y->currentText().toStdString()); }

void TFormTable::BtnAddPointsClick()
{
    AddPointSeries(CB_X->currentText().toStdString(), CB_Y->currentText().toStdString());
}

TChartSeries* TFormTable::AddLineSeries(const std::string& xField, const std::string& yField)
{
    // A lambda without captures converts to the plain function pointer that AddFieldSeries takes;
    // a capture added here would no longer compile.
    return AddFieldSeries([](TComponent* owner) -> TChartSeries* { return new TLineSeries(owner); }, xField, yField);
}

TChartSeries* TFormTable::AddPointSeries(const std::string& xField, const std::string& yField)
{
    return AddFieldSeries([](TComponent* owner) -> TChartSeries* { return new TPointSeries(owner); }, xField, yField);
}

// Returns null after a warning when a field is missing or refused. Otherwise the series returned
// belongs to components_, so the caller may use it but must not delete it.
TChartSeries* TFormTable::AddFieldSeries(TChartSeries* (*create)(TComponent* owner), const std::string& xField,
                                         const std::string& yField)
{
    if (xField.empty()) {
        UiServices().ShowWarning("X field cannot be empty");
        return nullptr;
    }
    if (yField.empty()) {
        UiServices().ShowWarning("Y field cannot be empty");
        return nullptr;
    }
    TDataSet& dataSet = GridDataSet();
    for (const auto& [field, axis] : {std::pair{&xField, "X"}, std::pair{&yField, "Y"}}) {
        const std::string refusal = GraphFieldRefusal(dataSet, *field, axis);
        if (refusal.empty()) continue;
        UiServices().ShowWarning(refusal);
        return nullptr;
    }
    // Series on the same dataset share one component. When the dataset changes a new one is made,
    // and the former stays in components_ because earlier series may still read through it.
    if (!chartDataSet_ || chartDataSet_->DataSet() != &dataSet) {
        chartDataSet_ = new TDataSetComponent(components_.get(), &dataSet);
    }
    // A series whose fields the chart cannot read (a text that is no number) goes again with the
    // failure: one left behind would fail again on every later post of the dataset.
    TComponentPtr<TChartSeries> series(create(components_.get()));
    series->SetParentChart(DBChart);
    if (CB_date->isChecked()) series->XValues()->SetDateTime(true);
    series->XValues()->SetValueSource(xField);
    series->YValues()->SetValueSource(yField);
    // Comes after the date switch and both field names, since filling the points needs them.
    series->SetDataSource(chartDataSet_);  // the chart fills one point per record
    series->SetTitle(yField);
    return series.release();
}
