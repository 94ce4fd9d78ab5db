/*
 * Six check boxes, edit buttons and function references share one pair index, and the editor turns
 * clicks on them into series that compute statistics of the tool's series. LoadControls looks up
 * which functions already exist and caches them in functions_; a click then creates, shows or
 * hides the matching series, and the edit button opens it. Whatever changes the functions from
 * outside a click, such as another series or Remove All, has to run RefreshFunctions again so that
 * boxes, buttons and cache agree. The text report is rebuilt separately, on loading, on a series
 * change and when its page comes up.
 */
#include "chart/tools/widgets/DuvSeriesStatsEditor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/CurvFitt.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvSeriesStats.h"
#include "chart/series/RuRazaziFunction.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const char* const CheckNames[TSeriesStatsEditor::Pairs] = {"CheckBox1", "CheckBox2", "CheckBox3",
                                                          "CheckBox4", "CheckBox5", "CheckBox6"};
const char* const ButtonNames[TSeriesStatsEditor::Pairs] = {"Button1", "Button2", "Button3",
                                                           "Button4", "Button5", "Button6"};

// Each pair takes a strip 30 pixels high, with the box 3 pixels lower than the button to line up
// with its text. The last pair (i = 5) has y = 158, so its 25-pixel button ends at 183, just above
// Remove All at 190.
std::vector<TControlRow> PairRows()
{
    using K = TControlKind;
    // The order is that of FunctionClass: index 2 is "&Low" here and TLowDuvFunction there.
    // Reordering one without the other makes a box create the wrong statistic.
    static const char* const captions[TSeriesStatsEditor::Pairs] = {"&Average", "&Trend",  "&Low",
                                                                    "&High",    "&Median", "&Curve fitting"};
    static const char* const hints[TSeriesStatsEditor::Pairs] = {"Edit average", "Edit trend",  "Edit low",
                                                                 "Edit high",    "Edit median", "Edit curve fitting"};
    std::vector<TControlRow> rows;
    for (int i = 0; i < TSeriesStatsEditor::Pairs; ++i) {
        const int y = 8 + 30 * i;
        rows.push_back({.Kind = K::CheckBox, .Name = CheckNames[i], .Caption = captions[i], .Place = {8, y + 3, 130, 20},
                        .Parent = "TabStats", .Unbound = "adds the statistic's series, or shows or hides it"});
        rows.push_back({.Kind = K::Button, .Name = ButtonNames[i], .Caption = "Edit...", .Hint = hints[i],
                        .Accessible = hints[i], .Place = {146, y, 80, 25}, .Parent = "TabStats"});
    }
    return rows;
}

}  // namespace

const TControlTable& TSeriesStatsEditor::Table()
{
    using K = TControlKind;
    // The pages start below the strip of TopHeight pixels and take what is left of the 290-pixel
    // form height.
    constexpr int top = TopHeight;
    static const TControlTable table = [] {
        std::vector<TControlRow> rows{
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Statistics pages",
             .Place = {0, top, 320, 290 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabStats", .Caption = "Stats", .Parent = "PageControl1"},
        };
        std::vector<TControlRow> pairs = PairRows();
        rows.insert(rows.end(), pairs.begin(), pairs.end());
        rows.push_back({.Kind = K::Button, .Name = "BRemoveAll", .Caption = "&Remove All", .Place = {8, 190, 100, 25},
                        .Parent = "TabStats"});
        rows.push_back({.Kind = K::TabSheet, .Name = "TabInfo", .Caption = "Info", .Parent = "PageControl1"});
        rows.push_back({.Kind = K::Memo, .Name = "Memo1", .Accessible = "Statistics", .Place = {4, 4, 304, 220},
                        .Anchors = faAll, .Parent = "TabInfo", .ReadOnly = true});
        return Extended("SeriesStatsEditor", &TSeriesStatsTool::StaticClass, {320, 290}, std::move(rows));
    }();
    return table;
}

// The default branch serves pair 5, the last valid index; callers pass only indexes below Pairs.
const TClassInfo& TSeriesStatsEditor::FunctionClass(int pair)
{
    switch (pair) {
        case 0: return TAverageDuvFunction::StaticClass();
        case 1: return TTrendFunction::StaticClass();
        case 2: return TLowDuvFunction::StaticClass();
        case 3: return THighDuvFunction::StaticClass();
        case 4: return TMedianDuvFunction::StaticClass();
        default: return TCurveFittingFunction::StaticClass();
    }
}

TSeriesStatsEditor::TSeriesStatsEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabStats = b.Control("TabStats");
    TabInfo = b.Control("TabInfo");
    BRemoveAll = b.Get<QPushButton>("BRemoveAll");
    Memo1 = b.Get<QPlainTextEdit>("Memo1");
    for (int i = 0; i < Pairs; ++i) {
        QCheckBox* check = CheckBoxes[i] = b.Get<QCheckBox>(CheckNames[i]);
        QPushButton* button = Buttons[i] = b.Get<QPushButton>(ButtonNames[i]);
        // The clicked signal comes from the user and not from setChecked, so refreshing the boxes
        // can't create or hide series. The lambda copies the pointer because the loop variable is
        // gone by the time of the click.
        connect(check, &QCheckBox::clicked, this, [this, check] { RunUnlessLoading(this, [&] { CheckBoxClick(check); }); });
        connect(button, &QPushButton::clicked, this,
                [this, button] { RunUnlessLoading(this, [&] { ButtonEditClick(button); }); });
    }
    // The first page is chosen before currentChanged is connected, so PageControl1Change doesn't
    // run during construction.
    PageControl1->setCurrentWidget(TabStats);
    connect(BRemoveAll, &QPushButton::clicked, this, Guarded(this, &TSeriesStatsEditor::BRemoveAllClick));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSeriesStatsEditor::PageControl1Change));
}

TSeriesStatsTool* TSeriesStatsEditor::Stats() const { return dynamic_cast<TSeriesStatsTool*>(Tag()); }

int TSeriesStatsEditor::PairOf(const QCheckBox* check) const
{
    for (int i = 0; i < Pairs; ++i)
        if (CheckBoxes[i] == check) return i;
    return -1;
}

// An unknown or null box gives -1 from PairOf and so a null function, which lets ButtonEditClick
// pass on the result of ButtonCheck untested.
TDuvFunction* TSeriesStatsEditor::CheckFunction(const QCheckBox* check) const
{
    const int pair = PairOf(check);
    return pair < 0 ? nullptr : functions_[pair].Get();
}

QCheckBox* TSeriesStatsEditor::ButtonCheck(const QPushButton* button) const
{
    for (int i = 0; i < Pairs; ++i)
        if (Buttons[i] == button) return CheckBoxes[i];
    return nullptr;
}

void TSeriesStatsEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    RefreshFunctions();
    FillInfo();
}

// Rebuilds the cache and the controls from the tool. Without a tool or a series every reference
// becomes null and all boxes and buttons are disabled.
void TSeriesStatsEditor::RefreshFunctions()
{
    TSeriesStatsTool* tool = Stats();
    const bool any = tool && tool->Series();
    for (int i = 0; i < Pairs; ++i) {
        TDuvFunction* function = any ? tool->FindFunctionOfClass(FunctionClass(i)) : nullptr;
        functions_[i] = function;
        // A function whose series is hidden shows unchecked: checking shows it again.
        const TChartSeries* output = function ? function->OutputSeries() : nullptr;
        CheckBoxes[i]->setEnabled(any);
        SetCheckedQuietly(CheckBoxes[i], output && output->Active());
        // Set after the box, since it reads the box's new state: a hidden function can't be edited
        // until it is shown again.
        Buttons[i]->setEnabled(CheckBoxes[i]->isChecked());
    }
    UpdateRemoveAll();
}

// Remove All follows the edit buttons, so callers must set those first. One enabled button is
// enough to enable it.
void TSeriesStatsEditor::UpdateRemoveAll()
{
    bool any = false;
    for (QPushButton* button : Buttons) any = any || button->isEnabled();
    BRemoveAll->setEnabled(any);
}

void TSeriesStatsEditor::FillInfo()
{
    TSeriesStatsTool* tool = Stats();
    TStringList lines;
    // With no series the list stays empty, and the memo is cleared instead of keeping the report
    // on an earlier series.
    if (tool && tool->Series()) tool->FillStatistics(lines);
    QStringList text;
    for (int i = 0; i < lines.Count(); ++i) text << QString::fromStdString(lines[i]);
    Memo1->setPlainText(text.join('\n'));
}

void TSeriesStatsEditor::CBSeriesChange()
{
    TSeriesToolEditor::CBSeriesChange();
    // While loading, LoadControls does both refreshes itself once the base class has finished.
    if (Loading()) return;
    RefreshFunctions();
    FillInfo();
}

// The first check creates the function's series; later clicks only switch that series on and off.
// For "Trend", three clicks create it, hide it and show it again, keeping the settings made
// through its edit button.
void TSeriesStatsEditor::CheckBoxClick(QCheckBox* check)
{
    TSeriesStatsTool* tool = Stats();
    const int pair = PairOf(check);
    if (!tool || pair < 0) return;
    const bool on = check->isChecked();
    Buttons[pair]->setEnabled(on);
    if (TDuvFunction* function = functions_[pair].Get()) {
        if (TChartSeries* output = function->OutputSeries()) output->SetActive(on);
    } else if (on) {
        auto* source = dynamic_cast<TChartSeries*>(tool->Series());
        if (!source) return;
        const TClassInfo& functionClass = FunctionClass(pair);
        // The new series has the same class as its source, so the statistic is drawn in the same
        // style, and it belongs to the tool's owner rather than to this editor.
        TChartSeries* series = CreateChartSeries(tool->Owner(), tool->ParentChart(), source->ClassType(), &functionClass);
        // The editor's series list leaves out what belongs to the tool.
        series->ShowInEditor = false;
        series->SetDataSource(source);
        // Caching the function here makes the next click toggle this series instead of creating a
        // second one.
        functions_[pair] = series->Function();
    }
    UpdateRemoveAll();
}

void TSeriesStatsEditor::ButtonEditClick(QPushButton* button)
{
    QCheckBox* check = ButtonCheck(button);
    TDuvFunction* function = CheckFunction(check);
    // Any missing link, from the box to the function to its output series, makes the click do
    // nothing.
    if (TChartSeries* series = function ? function->OutputSeries() : nullptr) TFormDuvSeries::EditSeriesModal(this, series);
}

void TSeriesStatsEditor::BRemoveAllClick()
{
    if (TSeriesStatsTool* tool = Stats()) tool->FreeFunctionSeries();
    // The lookup now runs against the emptied tool, which unchecks the boxes and disables the
    // buttons along with Remove All.
    RefreshFunctions();
}

void TSeriesStatsEditor::PageControl1Change()
{
    // The Stats page may have changed the functions since the report was last written, so it is
    // filled anew each time the page is shown.
    if (PageControl1->currentWidget() == TabInfo) FillInfo();
}

void DuvSeriesStatsEditorInitialization()
{
    // The name is the key by which the finalization unregisters the form, so the two strings must
    // stay the same.
    RegisterEditorFormClass("TSeriesStatsEditor", &CreateEditorFormOf<TSeriesStatsEditor>, &TSeriesStatsEditor::Table());
}

void DuvSeriesStatsEditorFinalization() { UnregisterEditorFormClass("TSeriesStatsEditor"); }
