/*
 * Lets a tool choose its series from a combo whose entries carry the series pointer as item data,
 * so neither equal titles nor the order of entries matter when the choice is read back.
 * LoadControls fills the combo from the tool's chart and CBSeriesChange hands the chosen pointer
 * to the tool. Derived editors build a larger table with Extended and pass it to the protected
 * constructor, which creates the base controls and their own in one go.
 */
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

#include <QComboBox>
#include <QLabel>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& SeriesToolEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "SeriesToolEditor",
        .Caption = "Series tool",
        .DesignClient = {300, 110},
        .Rows = {
            {.Kind = K::Panel, .Name = "Panel1", .Accessible = "Series", .Place = {0, 0, 300, TSeriesToolEditor::TopHeight},
             .Anchors = faLeft | faTop | faRight},
            {.Kind = K::Label, .Name = "Label1", .Caption = "&Series:", .Place = {8, 7, 50, 16}, .Parent = "Panel1",
             .Buddy = "CBSeries"},
            {.Kind = K::ComboBox, .Name = "CBSeries", .Accessible = "Series", .Place = {62, 3, 160, 22},
             .Parent = "Panel1", .Unbound = kSeriesChoice},
        },
    };
    return table;
}

void AddSeries(QComboBox* combo, TCustomChartSeries* series)
{
    combo->addItem(QString::fromStdString(SeriesTitleOrName(*series, true)), QVariant::fromValue<void*>(series));
}

// The pointer is wrapped as void*, the same type AddSeries stores, or findData would not match it.
// A series missing from the list gives index -1, which leaves the combo without a selection.
void SelectSeries(QComboBox* combo, const TCustomChartSeries* series)
{
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<void*>(const_cast<TCustomChartSeries*>(series))));
}

}  // namespace

TSeriesToolEditor::TSeriesToolEditor(QWidget* owner) : TSeriesToolEditor(owner, SeriesToolEditorTable()) {}

// Any table passed in must keep the rows Panel1, Label1 and CBSeries, which are looked up by name
// below. CBSeriesChange is virtual, so an override in a derived editor is what the signal reaches.
TSeriesToolEditor::TSeriesToolEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    Panel1 = b.Control("Panel1");
    Label1 = b.Get<QLabel>("Label1");
    CBSeries = b.Get<QComboBox>("CBSeries");
    CBSeries->setMaxVisibleItems(20);
    connect(CBSeries, &QComboBox::currentIndexChanged, this, Guarded(this, &TSeriesToolEditor::CBSeriesChange));
}

const TControlTable& TSeriesToolEditor::Table() { return SeriesToolEditorTable(); }

TControlTable TSeriesToolEditor::Extended(const char* name, const TClassInfo& (*edited)(), QSize designClient,
                                          std::vector<TControlRow> rows)
{
    return ToolTableBelowPanel(SeriesToolEditorTable(), name, edited, designClient, std::move(rows));
}

TControlTable ToolTableBelowPanel(const TControlTable& base, const char* name, const TClassInfo& (*edited)(),
                                  QSize designClient, std::vector<TControlRow> rows)
{
    // Works on a copy, so the shared static base table stays unchanged for the other editors.
    TControlTable table = base;
    table.Name = name;
    table.Edited = edited;
    table.DesignClient = designClient;
    // Relies on the first row being the top panel, so base must not be empty. With a design client
    // 400 wide, the series panel grows from 300 to 400.
    table.Rows.front().Place.setWidth(designClient.width());
    table.Rows.insert(table.Rows.end(), rows.begin(), rows.end());
    return table;
}

TDuvCustomToolSeries* TSeriesToolEditor::Tool() const { return dynamic_cast<TDuvCustomToolSeries*>(Tag()); }

TCustomChartSeries* TSeriesToolEditor::GetToolSeries() const
{
    TDuvCustomToolSeries* tool = Tool();
    return tool ? tool->Series() : nullptr;
}

void TSeriesToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    // Cleared before the tool is tested, so an editor without a tool doesn't go on listing series
    // of an earlier one.
    CBSeries->clear();
    TDuvCustomToolSeries* tool = Tool();
    if (!tool) return;
    bool any = false;
    if (TCustomAxisPanel* chart = tool->ParentChart()) {
        const TChartSeriesList& list = chart->SeriesList();
        for (int i = 0; i < list.Count(); ++i) AddSeries(CBSeries, list.GetSeries(i));
        any = list.Count() > 0;
    }
    // Decided by the chart's series and not by the combo's count, since the "no series" entry
    // added next would make the count at least 1. With two series the combo ends up with three
    // entries, the first series at index 1.
    CBSeries->setEnabled(any);
    CBSeries->insertItem(0, NoSeriesText(), QVariant::fromValue<void*>(nullptr));
    // A deleted series left the tool with none, so "(none)" shows.
    SelectSeries(CBSeries, tool->Series());
}

// Signals are blocked, so refilling doesn't run the combo's change handler. With clearFirst false
// the entries already present stay, and they count when the combo is enabled.
void TSeriesToolEditor::FillSeriesCombo(QComboBox* combo, const TClassInfo& seriesClass, bool clearFirst) const
{
    const QSignalBlocker quiet(combo);
    if (clearFirst) combo->clear();
    TDuvCustomToolSeries* tool = Tool();
    if (TCustomAxisPanel* chart = tool ? tool->ParentChart() : nullptr) {
        const TChartSeriesList& list = chart->SeriesList();
        for (int i = 0; i < list.Count(); ++i)
            if (TCustomChartSeries* series = list.GetSeries(i); series->InheritsFrom(seriesClass))
                AddSeries(combo, series);
    }
    combo->setEnabled(combo->count() > 0);
    SelectSeries(combo, GetToolSeries());
}

// The "no series" entry holds a null pointer, so choosing it takes the series away from the tool.
void TSeriesToolEditor::CBSeriesChange()
{
    TDuvCustomToolSeries* tool = Tool();
    if (!tool || Loading()) return;
    tool->SetSeries(static_cast<TCustomChartSeries*>(CBSeries->currentData().value<void*>()));
}

std::vector<std::string> MarksStyleChoices()
{
    TStringList items;
    TFormDuvSeries::GetMarksStyleItems(items);
    std::vector<std::string> names;
    for (int i = 0; i < items.Count(); ++i) names.push_back(items[i]);
    return names;
}

void DuvToolSeriesEditInitialization()
{
    RegisterEditorFormClass("TSeriesToolEditor", &CreateEditorFormOf<TSeriesToolEditor>, &TSeriesToolEditor::Table());
}

void DuvToolSeriesEditFinalization() { UnregisterEditorFormClass("TSeriesToolEditor"); }
