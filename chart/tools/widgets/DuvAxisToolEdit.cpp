/*
 * Provides the common base of the axis tool editors: a panel with an axis chooser and a border
 * button, and the table that derived editors extend. LoadControls fills the chooser from the
 * tool's chart and selects the entry of its axis; a choice by the user goes back through
 * CBAxisChange to SetAxis. Both directions use the virtual GetAxis and SetAxis, so a derived
 * editor can redirect them. AxisEntry and EntryAxis translate between chooser entries and axes and
 * must agree with the order in which FillAxesList names them.
 */
#include "chart/tools/widgets/DuvAxisToolEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

namespace {

// Holds the rows that the constructor looks up by name; derived tables keep them because Extended
// starts from this table.
const TControlTable& AxisToolEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "AxisToolEditor",
        .Caption = "Axis tool",
        .DesignClient = {300, 110},
        .Rows = {
            {.Kind = K::Panel, .Name = "PanelTop", .Accessible = "Axis", .Place = {0, 0, 300, TAxisToolEditor::TopHeight},
             .Anchors = faLeft | faTop | faRight},
            {.Kind = K::Label, .Name = "Label1", .Caption = "&Axis:", .Place = {8, 11, 40, 16}, .Parent = "PanelTop",
             .Buddy = "CBAxis"},
            {.Kind = K::ComboBox, .Name = "CBAxis", .Accessible = "Axis", .Place = {52, 7, 140, 22},
             .Parent = "PanelTop", .Unbound = "lists the chart's axes; the tool keeps the axis itself"},
            {.Kind = K::Custom, .Name = "BPen", .Caption = "&Border...", .Place = {52, 38, 90, 25}, .Parent = "PanelTop",
             .Class = "TButtonPen"},
        },
    };
    return table;
}

// The standard axes in the chooser's order: entries 0 .. 3, and 4, 5 with the depth axes.
TChartAxis* StandardAxis(const TCustomAxisPanel& chart, int entry)
{
    // The chooser puts right before top while the chart's axis list has top before right, so these
    // four are matched by axis and not by index.
    switch (entry) {
        case 0: return chart.LeftAxis();
        case 1: return chart.RightAxis();
        case 2: return chart.TopAxis();
        case 3: return chart.BottomAxis();
        default: return nullptr;
    }
}

// Six axes precede the custom ones in the chart's list. The chooser shows four of them without the
// depth axes, 6 - 4 = 2, and all six with them, 6 - 6 = 0.
int CustomOffset(bool depthAxes) { return depthAxes ? 0 : 2; }

}  // namespace

TAxisToolEditor::TAxisToolEditor(QWidget* owner) : TAxisToolEditor(owner, AxisToolEditorTable()) {}

// Derived editors pass their own table, since a base constructor cannot reach a derived class's
// override. The controls must be built before Built() is asked for them.
TAxisToolEditor::TAxisToolEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PanelTop = b.Control("PanelTop");
    Label1 = b.Get<QLabel>("Label1");
    CBAxis = b.Get<QComboBox>("CBAxis");
    BPen = b.Get<TButtonPen>("BPen");
    connect(CBAxis, &QComboBox::currentIndexChanged, this, Guarded(this, &TAxisToolEditor::CBAxisChange));
}

const TControlTable& TAxisToolEditor::Table() { return AxisToolEditorTable(); }

TControlTable TAxisToolEditor::Extended(const char* name, const TClassInfo& (*edited)(), QSize designClient,
                                        std::vector<TControlRow> rows)
{
    return ToolTableBelowPanel(AxisToolEditorTable(), name, edited, designClient, std::move(rows));
}

TDuvCustomTool* TAxisToolEditor::Tool() const { return dynamic_cast<TDuvCustomTool*>(Tag()); }

TChartAxis* TAxisToolEditor::GetAxis() const
{
    auto* tool = dynamic_cast<TDuvCustomToolAxis*>(Tool());
    // Null stands both for no axis tool and for a tool whose axis is not set; the chooser then
    // shows no selection.
    return tool ? tool->Axis() : nullptr;
}

void TAxisToolEditor::SetAxis(TChartAxis* axis)
{
    if (auto* tool = dynamic_cast<TDuvCustomToolAxis*>(Tool())) tool->SetAxis(axis);
}

int TAxisToolEditor::AxisEntry(const TCustomAxisPanel& chart, const TChartAxis* axis, bool depthAxes)
{
    if (!axis) return -1;
    for (int entry = 0; entry < 4; ++entry)
        if (StandardAxis(chart, entry) == axis) return entry;
    // The first custom axis has list index 6: it becomes entry 4 without the depth axes and entry
    // 6 with them.
    const int index = chart.AxesList().IndexOf(axis);
    return index < 0 ? -1 : index - CustomOffset(depthAxes);
}

TChartAxis* TAxisToolEditor::EntryAxis(const TCustomAxisPanel& chart, int entry, bool depthAxes)
{
    if (entry < 0) return nullptr;
    if (entry < 4) return StandardAxis(chart, entry);
    // Reverses AxisEntry: entry 4 without the depth axes gives index 6, the first custom axis. An
    // index past the list gives null.
    const int index = entry + CustomOffset(depthAxes);
    return index < chart.AxesList().Count() ? chart.AxesList().GetAxis(index) : nullptr;
}

void TAxisToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    // Clearing and refilling move the current index, because Qt selects the first item added to an
    // empty combo box. The Loading() check in CBAxisChange is there to keep such changes from the
    // tool.
    CBAxis->clear();
    TDuvCustomTool* tool = Tool();
    BPen->setEnabled(tool != nullptr);
    CBAxis->setEnabled(tool != nullptr);
    // Linked even without a tool, with null, so the button does not keep the former tool's pen.
    BPen->LinkPen(tool ? &tool->Pen() : nullptr);
    if (!tool) return;
    BPen->setVisible(IsPublishedProp(tool, "Pen"));
    TCustomAxisPanel* chart = tool->ParentChart();
    CBAxis->setEnabled(chart != nullptr);
    // Without a chart there is no axis to name: the list stays empty.
    if (!chart) return;
    TStringList names;
    FillAxesList(chart, names, ShowDepthAxes);
    for (int i = 0; i < names.Count(); ++i) CBAxis->addItem(QString::fromStdString(names[i]));
    // An axis without an entry gives -1, which leaves the chooser without a selection; FormShow
    // looks for that state.
    CBAxis->setCurrentIndex(AxisEntry(*chart, GetAxis(), ShowDepthAxes));
}

// Setting the index here emits the change signal on purpose: CBAxisChange then stores entry 0, the
// left axis, in the tool.
void TAxisToolEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    // A tool without an axis takes the first entry, as if the user had chosen it.
    if (Tool() && CBAxis->currentIndex() < 0 && CBAxis->count() > 0) CBAxis->setCurrentIndex(0);
}

void TAxisToolEditor::CBAxisChange()
{
    TDuvCustomTool* tool = Tool();
    TCustomAxisPanel* chart = tool ? tool->ParentChart() : nullptr;
    // During loading the index can pass through -1, for which EntryAxis returns null; without this
    // check that would clear the tool's axis.
    if (!chart || Loading()) return;
    SetAxis(EntryAxis(*chart, CBAxis->currentIndex(), ShowDepthAxes));
}

void ShowDotNumber(QLineEdit* edit, double value)
{
    // Keeps the edit's textChanged handlers from taking a shown value for a typed one.
    const QSignalBlocker quiet(edit);
    edit->setText(QString::fromStdString(DotFloatToStr(value)));
}

double ReadDotNumber(QLineEdit* edit, double old)
{
    if (const std::optional<double> value = TypedNumber(edit, TTypedDecimals::Dot)) return *value;
    // Puts the old number back in the field, so text and returned value agree after unreadable
    // input.
    ShowDotNumber(edit, old);
    return old;
}

void DuvAxisToolEditInitialization()
{
    RegisterEditorFormClass("TAxisToolEditor", &CreateEditorFormOf<TAxisToolEditor>, &TAxisToolEditor::Table());
}

void DuvAxisToolEditFinalization() { UnregisterEditorFormClass("TAxisToolEditor"); }
