/*
 * Shows and edits the settings of one chart axis at a time, chosen in a list of the six standard
 * axes and the chart's custom ones. The controls are built from a table: rows with a Property go
 * through the binder, rows marked Unbound through the handlers below. A change of axis goes
 * through SetAxis, which moves axis_, the tag and the embedded part editors together, and then
 * PageAxisChange, which loads the main tab in view. Meanwhile refreshing_ and loadingLimits_ keep
 * handlers from writing half-loaded values back. Pen and shape editors are made when their panel
 * first shows and are kept in subEditors_ by panel name.
 */
#include "chart/editor/DuvEdiAxis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QToolButton>
#include <cmath>
#include <numbers>

#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

namespace {

// The same number serves as a row of LBAxes and as an index into the chart's AxesList, so row 6 is
// the first custom axis in both. It must equal the count of fixed names FillAxesList adds when
// depth axes are included.
constexpr int StandardAxes = 6;  // the entries before the custom axes

// Why input rows of the axis page are not bound through the table.
constexpr const char* kChartWide = "a setting of the chart, for every axis";
// These texts are the reasons given in the Unbound fields of the table. A row that carries one is
// not written by the binder, so its control needs a loader and a handler in this class.
constexpr const char* kRangeNow = "the range is computed again at once, with both ends' settings";
constexpr const char* kLimitText = "dates and times as text; a typed end is no longer automatic";
constexpr const char* kZeroMeans = "stands for a value of 0 in the property it sets";
constexpr const char* kLogBase = "0 and 1 are no base; e is offered by its own box";
constexpr const char* kEnds = "the start stays before the end; both are shown in whole percents";
constexpr const char* kItem = "edits the custom label chosen in the list";

// The chart's custom axes lie past its standard ones in its list of axes.
bool IsCustomAxisOfItsChart(const TChartAxis& axis)
{
    // An axis without a chart counts as not custom.
    TCustomAxisPanel* chart = axis.ParentChart();
    if (!chart) return false;
    // The search compares addresses and starts after the standard entries, so a standard axis
    // gives false, and so does a sub-axis that has no entry in the list.
    for (int i = StandardAxes; i < chart->AxesList().Count(); ++i)
        if (chart->AxesList().GetAxis(i) == &axis) return true;
    return false;
}

// These four predicates are the EnabledWhen conditions of table rows. Their casts are unchecked,
// so they rely on being given a TChartAxis, the class the table names in Edited.
bool CustomAxis(TObject& axis) { return IsCustomAxisOfItsChart(static_cast<TChartAxis&>(axis)); }
bool NoDepthAxis(TObject& axis) { return !static_cast<TChartAxis&>(axis).IsDepthAxis; }
bool AutomaticMinimum(TObject& axis) { return static_cast<TChartAxis&>(axis).AutomaticMinimum(); }
bool AutomaticMaximum(TObject& axis) { return static_cast<TChartAxis&>(axis).AutomaticMaximum(); }

// Gives the table an axis to work on when no real chart is at hand.
std::shared_ptr<TPersistent> SampleAxis()
{
    // The axis lives as long as its chart; the sample keeps both.
    auto chart = std::make_shared<TChart>(nullptr);
    // This shared_ptr constructor shares the chart's ownership count but points at the left axis.
    // Dropping the last copy therefore destroys the chart, and the axis is not deleted on its own
    // through this pointer.
    return std::shared_ptr<TPersistent>(chart, chart->LeftAxis());
}

// The table is a function-local static: it is built on the first call, and later calls return the
// same object. The names in it are the link to the rest of the class: the constructor fetches
// controls by them, the loaders compare tabs by them, and PartPens and PartShapes use the panel
// names as keys. A renamed row has to be renamed in those places too. EMinorCount and
// EMinorGridCount are bound to the same property, MinorTickCount, so the two boxes show one
// setting.
const TControlTable& FormDuvAxisTable()
{
    using K = TControlKind;
    // Read only while the static table is being initialized. It points at a string literal, so the
    // pointers copied into the rows stay valid after this call returns.
    const char* scales = "PageScales";
    static const TControlTable table{
        .Name = "FormDuvAxis",
        .Caption = "Axis",
        // Laid out for the chart editor's Axis sheet at the editor's default size; the pages and
        // the panels of the embedded editors fill their tabs as the sheet grows.
        .DesignClient = {405, 238},
        .Edited = &TChartAxis::StaticClass,
        .Sample = &SampleAxis,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBShow", .Caption = "Visible", .Place = {4, 4, 92, 20}, .Unbound = kChartWide},
            {.Kind = K::CheckBox, .Name = "CBBehind", .Caption = "&Behind", .Place = {4, 24, 92, 20},
             .Unbound = kChartWide},
            {.Kind = K::Label, .Name = "LAxes", .Caption = "A&xes:", .Place = {4, 46, 92, 16}, .Buddy = "LBAxes"},
            {.Kind = K::ListBox, .Name = "LBAxes", .Caption = "A&xes:", .Place = {4, 62, 92, 144},
             .Anchors = faLeft | faTop | faBottom, .Unbound = "chooses the axis the page edits"},
            {.Kind = K::ToolButton, .Name = "BAdd", .Caption = "+", .Hint = "Add a custom axis",
             .Place = {4, 210, 28, 24}, .Anchors = faLeft | faBottom},
            {.Kind = K::ToolButton, .Name = "BDelete", .Caption = "-", .Hint = "Delete the custom axis",
             .Place = {36, 210, 28, 24}, .Anchors = faLeft | faBottom},
            {.Kind = K::PageControl, .Name = "PageAxis", .Accessible = "Axis settings", .Place = {100, 2, 303, 234},
             .Anchors = faAll},
            // Scales
            {.Kind = K::TabSheet, .Name = "TabScales", .Caption = "Scales", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutScales", .Parent = "TabScales", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageScales", .Accessible = "Scales", .Parent = "LayoutScales",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = scales},
            {.Kind = K::CheckBox, .Name = "CBAutomatic", .Caption = "&Automatic", .Place = {8, 6, 160, 20},
             .Parent = "TabOptions", .Unbound = kRangeNow},
            {.Kind = K::CheckBox, .Name = "CBAxisVisible", .Caption = "&Visible", .Place = {8, 28, 160, 20},
             .Parent = "TabOptions", .Property = "Visible"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {8, 50, 160, 20},
             .Parent = "TabOptions", .Property = "Inverted"},
            {.Kind = K::CheckBox, .Name = "CBLogarithmic", .Caption = "&Logarithmic", .Place = {8, 72, 160, 20},
             .Parent = "TabOptions", .Property = "Logarithmic", .EnabledWhen = &NoDepthAxis},
            {.Kind = K::Label, .Name = "LLogBase", .Caption = "L&og Base:", .Place = {8, 102, 70, 16},
             .Parent = "TabOptions", .Buddy = "ELogBase"},
            {.Kind = K::Edit, .Name = "ELogBase", .Caption = "L&og Base:", .Place = {80, 98, 90, 22},
             .Parent = "TabOptions", .Text = "10", .Unbound = kLogBase},
            {.Kind = K::CheckBox, .Name = "CBLogE", .Caption = "&e", .Place = {178, 100, 48, 20},
             .Parent = "TabOptions", .Unbound = kLogBase},
            {.Kind = K::TabSheet, .Name = "TabMinimum", .Caption = "Minimum", .Parent = scales},
            {.Kind = K::CheckBox, .Name = "CBAutoMin", .Caption = "A&uto", .Place = {8, 6, 120, 20},
             .Parent = "TabMinimum", .Unbound = kRangeNow},
            {.Kind = K::Edit, .Name = "EMinimum", .Accessible = "Minimum", .Place = {8, 30, 170, 22},
             .Parent = "TabMinimum", .Unbound = kLimitText},
            {.Kind = K::Button, .Name = "BChangeMin", .Caption = "&Change...", .Accessible = "Change minimum",
             .Place = {184, 29, 90, 25}, .Parent = "TabMinimum"},
            {.Kind = K::Label, .Name = "LMinOffset", .Caption = "&Offset:", .Place = {8, 64, 60, 16},
             .Parent = "TabMinimum", .Buddy = "EMinOffset"},
            {.Kind = K::SpinEdit, .Name = "EMinOffset", .Caption = "&Offset:", .Accessible = "Minimum offset",
             .Place = {72, 60, 90, 22}, .Parent = "TabMinimum", .Property = "MinimumOffset", .Min = -10000,
             .Max = 10000},
            {.Kind = K::CheckBox, .Name = "CBRoundMin", .Caption = "Round", .Accessible = "Round minimum",
             .Place = {8, 90, 120, 20}, .Parent = "TabMinimum", .Property = "MinimumRound",
             .EnabledWhen = &AutomaticMinimum},
            {.Kind = K::TabSheet, .Name = "TabMaximum", .Caption = "Maximum", .Parent = scales},
            {.Kind = K::CheckBox, .Name = "CBAutoMax", .Caption = "A&uto", .Place = {8, 6, 120, 20},
             .Parent = "TabMaximum", .Unbound = kRangeNow},
            {.Kind = K::Edit, .Name = "EMaximum", .Accessible = "Maximum", .Place = {8, 30, 170, 22},
             .Parent = "TabMaximum", .Unbound = kLimitText},
            {.Kind = K::Button, .Name = "BChangeMax", .Caption = "&Change...", .Accessible = "Change maximum",
             .Place = {184, 29, 90, 25}, .Parent = "TabMaximum"},
            {.Kind = K::Label, .Name = "LMaxOffset", .Caption = "&Offset:", .Place = {8, 64, 60, 16},
             .Parent = "TabMaximum", .Buddy = "EMaxOffset"},
            {.Kind = K::SpinEdit, .Name = "EMaxOffset", .Caption = "&Offset:", .Accessible = "Maximum offset",
             .Place = {72, 60, 90, 22}, .Parent = "TabMaximum", .Property = "MaximumOffset", .Min = -10000,
             .Max = 10000},
            {.Kind = K::CheckBox, .Name = "CBRoundMax", .Caption = "Round", .Accessible = "Round maximum",
             .Place = {8, 90, 120, 20}, .Parent = "TabMaximum", .Property = "MaximumRound",
             .EnabledWhen = &AutomaticMaximum},
            {.Kind = K::TabSheet, .Name = "TabIncrement", .Caption = "Increment", .Parent = scales},
            {.Kind = K::Label, .Name = "LIncrement", .Caption = "Desired Increment:", .Place = {8, 8, 170, 16},
             .Parent = "TabIncrement", .Buddy = "EIncrement"},
            {.Kind = K::Edit, .Name = "EIncrement", .Caption = "Desired Increment:", .Place = {8, 26, 170, 22},
             .Parent = "TabIncrement", .Unbound = "shows a date and time step as its name"},
            {.Kind = K::Button, .Name = "BChangeIncrement", .Caption = "&Change...", .Accessible = "Change increment",
             .Place = {184, 25, 90, 25}, .Parent = "TabIncrement"},
            {.Kind = K::CheckBox, .Name = "CBIncrementAuto", .Caption = "&Automatic", .Accessible = "Automatic increment",
             .Place = {8, 56, 170, 20}, .Parent = "TabIncrement", .Unbound = kZeroMeans},
            {.Kind = K::CheckBox, .Name = "CBShowAll", .Caption = "Show &all labels", .Place = {8, 78, 170, 20},
             .Parent = "TabIncrement", .Unbound = kZeroMeans},
            // Title
            {.Kind = K::TabSheet, .Name = "TabTitle", .Caption = "Title", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutTitle", .Parent = "TabTitle", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageTitle", .Accessible = "Title", .Parent = "LayoutTitle", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabTitleStyle", .Caption = "Style", .Parent = "PageTitle"},
            {.Kind = K::Label, .Name = "LTitle", .Caption = "T&itle:", .Place = {8, 10, 50, 16},
             .Parent = "TabTitleStyle", .Buddy = "ETitle"},
            {.Kind = K::Edit, .Name = "ETitle", .Caption = "T&itle:", .Place = {60, 6, 220, 22},
             .Parent = "TabTitleStyle", .Property = "Title.Caption"},
            {.Kind = K::Label, .Name = "LTitleAngle", .Caption = "&Angle:", .Place = {8, 38, 50, 16},
             .Parent = "TabTitleStyle", .Buddy = "ETitleAngle"},
            {.Kind = K::SpinEdit, .Name = "ETitleAngle", .Caption = "&Angle:", .Place = {60, 34, 70, 22},
             .Parent = "TabTitleStyle", .Property = "Title.Angle", .Min = 0, .Max = 360, .Frequency = 90},
            {.Kind = K::Label, .Name = "LTitleSize", .Caption = "Si&ze:", .Place = {8, 66, 50, 16},
             .Parent = "TabTitleStyle", .Buddy = "ETitleSize"},
            {.Kind = K::SpinEdit, .Name = "ETitleSize", .Caption = "Si&ze:", .Place = {60, 62, 70, 22},
             .Parent = "TabTitleStyle", .Property = "TitleSize", .Min = 0, .Max = 1000},
            {.Kind = K::CheckBox, .Name = "CBTitleVisible", .Caption = "&Visible", .Accessible = "Title visible",
             .Place = {8, 92, 120, 20}, .Parent = "TabTitleStyle", .Property = "Title.Visible"},
            {.Kind = K::RadioGroup, .Name = "RGTitlePosition", .Caption = "&Position:", .Place = {160, 34, 120, 88},
             .Parent = "TabTitleStyle", .Property = "Title.Position"},
            {.Kind = K::RadioButton, .Name = "RBTitleStart", .Caption = "&Start", .Place = {8, 18, 104, 20},
             .Parent = "RGTitlePosition", .Value = tpStart},
            {.Kind = K::RadioButton, .Name = "RBTitleCenter", .Caption = "&Center", .Place = {8, 40, 104, 20},
             .Parent = "RGTitlePosition", .Value = tpCenter},
            {.Kind = K::RadioButton, .Name = "RBTitleEnd", .Caption = "&End", .Place = {8, 62, 104, 20},
             .Parent = "RGTitlePosition", .Value = tpEnd},
            {.Kind = K::Label, .Name = "LTitleFormat", .Caption = "&Format:", .Place = {8, 124, 50, 16},
             .Parent = "TabTitleStyle", .Buddy = "CBTitleFormat"},
            {.Kind = K::ComboBox, .Name = "CBTitleFormat", .Caption = "&Format:", .Place = {60, 120, 90, 22},
             .Parent = "TabTitleStyle", .Property = "Title.TextFormat", .Choices = {"Normal", "HTML"}},
            {.Kind = K::TabSheet, .Name = "TabTitleFormat", .Caption = "Format", .Parent = "PageTitle"},
            {.Kind = K::VBox, .Name = "LayoutTitleFormat", .Parent = "TabTitleFormat", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelTitleFormat", .Accessible = "Title format", .Parent = "LayoutTitleFormat",
             .Stretch = 1},
            // Labels
            {.Kind = K::TabSheet, .Name = "TabLabels", .Caption = "Labels", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutLabels", .Parent = "TabLabels", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageLabels", .Accessible = "Labels", .Parent = "LayoutLabels",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabLabelsStyle", .Caption = "Style", .Parent = "PageLabels"},
            {.Kind = K::CheckBox, .Name = "CBLabels", .Caption = "V&isible", .Accessible = "Labels visible",
             .Place = {8, 6, 124, 20}, .Parent = "TabLabelsStyle", .Property = "Labels"},
            {.Kind = K::CheckBox, .Name = "CBMultiLine", .Caption = "Multi-lin&e", .Place = {8, 28, 124, 20},
             .Parent = "TabLabelsStyle", .Property = "LabelsMultiLine"},
            {.Kind = K::CheckBox, .Name = "CBRoundFirst", .Caption = "Ro&und First", .Place = {8, 50, 124, 20},
             .Parent = "TabLabelsStyle", .Property = "RoundFirstLabel"},
            {.Kind = K::CheckBox, .Name = "CBLabelOnAxis", .Caption = "Label on A&xis", .Place = {8, 72, 124, 20},
             .Parent = "TabLabelsStyle", .Property = "LabelsOnAxis"},
            {.Kind = K::CheckBox, .Name = "CBAlternate", .Caption = "&Alternate", .Place = {8, 94, 124, 20},
             .Parent = "TabLabelsStyle", .Property = "LabelsAlternate"},
            {.Kind = K::CheckBox, .Name = "CBLabelsBehind", .Caption = "Behind Grid", .Place = {8, 116, 124, 20},
             .Parent = "TabLabelsStyle", .Property = "LabelsBehind"},
            {.Kind = K::Label, .Name = "LLabelsSize", .Caption = "Si&ze:", .Place = {140, 10, 60, 16},
             .Parent = "TabLabelsStyle", .Buddy = "ELabelsSize"},
            {.Kind = K::SpinEdit, .Name = "ELabelsSize", .Caption = "Si&ze:", .Accessible = "Labels size",
             .Place = {204, 6, 76, 22}, .Parent = "TabLabelsStyle", .Property = "LabelsSize", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LLabelsAngle", .Caption = "An&gle:", .Place = {140, 38, 60, 16},
             .Parent = "TabLabelsStyle", .Buddy = "ELabelsAngle"},
            {.Kind = K::SpinEdit, .Name = "ELabelsAngle", .Caption = "An&gle:", .Place = {204, 34, 76, 22},
             .Parent = "TabLabelsStyle", .Property = "LabelsAngle", .Min = 0, .Max = 360, .Frequency = 90},
            {.Kind = K::Label, .Name = "LSeparation", .Caption = "Min. Se&paration %:", .Place = {140, 62, 140, 16},
             .Parent = "TabLabelsStyle", .Buddy = "ESeparation"},
            {.Kind = K::SpinEdit, .Name = "ESeparation", .Caption = "Min. Se&paration %:", .Place = {204, 80, 76, 22},
             .Parent = "TabLabelsStyle", .Property = "LabelsSeparation", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LLabelStyle", .Caption = "&Style:", .Place = {140, 108, 60, 16},
             .Parent = "TabLabelsStyle", .Buddy = "CBLabelStyle"},
            {.Kind = K::ComboBox, .Name = "CBLabelStyle", .Caption = "&Style:", .Accessible = "Labels style",
             .Place = {140, 126, 140, 22}, .Parent = "TabLabelsStyle", .Property = "LabelStyle",
             .Choices = {"Auto", "None", "Value", "Mark", "Text", "Point Value"}},
            {.Kind = K::TabSheet, .Name = "TabLabelsOptions", .Caption = "Options", .Parent = "PageLabels"},
            {.Kind = K::CheckBox, .Name = "CBExponent", .Caption = "&Exponential", .Place = {8, 58, 170, 20},
             .Parent = "TabLabelsOptions", .Property = "LabelsExponent"},
            {.Kind = K::CheckBox, .Name = "CBDefaultAlign", .Caption = "&Default Alignment", .Place = {8, 80, 170, 20},
             .Parent = "TabLabelsOptions", .Unbound = "chooses between two of the labels' alignments"},
            {.Kind = K::Label, .Name = "LLabelsPosition", .Caption = "&Position:", .Place = {8, 108, 70, 16},
             .Parent = "TabLabelsOptions", .Buddy = "CBLabelsPosition"},
            {.Kind = K::ComboBox, .Name = "CBLabelsPosition", .Caption = "&Position:", .Accessible = "Labels position",
             .Place = {82, 104, 120, 22}, .Parent = "TabLabelsOptions",
             .Choices = {"At Tick", "Before Tick", "After Tick", "Center"},
             .Unbound = "the labels' place beside their tick is not published"},
            {.Kind = K::Label, .Name = "LFormat", .Caption = "Values For&mat:", .Place = {8, 8, 200, 16},
             .Parent = "TabLabelsOptions", .Buddy = "CBFormat"},
            {.Kind = K::ComboBox, .Name = "CBFormat", .Caption = "Values For&mat:", .Place = {8, 26, 200, 22},
             .Parent = "TabLabelsOptions",
             .Unbound = "sets the date and time format or the number format, this in the user's notation"},
            {.Kind = K::Button, .Name = "BFormat", .Caption = "...", .Accessible = "Edit the labels format",
             .Place = {212, 25, 28, 25}, .Parent = "TabLabelsOptions"},
            {.Kind = K::TabSheet, .Name = "TabLabelsFormat", .Caption = "Format", .Parent = "PageLabels"},
            {.Kind = K::VBox, .Name = "LayoutLabelsFormat", .Parent = "TabLabelsFormat", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelLabelsFormat", .Accessible = "Labels format",
             .Parent = "LayoutLabelsFormat", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabLabelsMargins", .Caption = "Margins", .Parent = "PageLabels"},
            {.Kind = K::VBox, .Name = "LayoutLabelsMargins", .Parent = "TabLabelsMargins", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelLabelsMargins", .Accessible = "Labels margins",
             .Parent = "LayoutLabelsMargins", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabLabelsBack", .Caption = "Back", .Parent = "PageLabels"},
            {.Kind = K::VBox, .Name = "LayoutLabelsBack", .Parent = "TabLabelsBack", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelLabelsBack", .Accessible = "Axis background", .Parent = "LayoutLabelsBack",
             .Stretch = 1},
            // Axis line
            {.Kind = K::TabSheet, .Name = "TabAxisLine", .Caption = "Axis", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutAxisLine", .Parent = "TabAxisLine", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelAxisPen", .Accessible = "Axis line", .Parent = "LayoutAxisLine",
             .Stretch = 1},
            // Ticks
            {.Kind = K::TabSheet, .Name = "TabTicks", .Caption = "Ticks", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutTicks", .Parent = "TabTicks", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageTicks", .Accessible = "Ticks", .Parent = "LayoutTicks", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabTicksOuter", .Caption = "Outer", .Parent = "PageTicks"},
            {.Kind = K::VBox, .Name = "LayoutTicksOuter", .Parent = "TabTicksOuter", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelTicksOuterTop", .Accessible = "Outer tick length",
             .Place = {0, 0, 290, 30}, .Parent = "LayoutTicksOuter"},
            {.Kind = K::Label, .Name = "LTickLength", .Caption = "&Length:", .Place = {8, 8, 56, 16},
             .Parent = "PanelTicksOuterTop", .Buddy = "ETickLength"},
            {.Kind = K::SpinEdit, .Name = "ETickLength", .Caption = "&Length:", .Accessible = "Outer tick length",
             .Place = {66, 4, 70, 22}, .Parent = "PanelTicksOuterTop", .Property = "TickLength", .Min = -1000,
             .Max = 1000},
            {.Kind = K::CheckBox, .Name = "CBTickOnLabels", .Caption = "At Labels Onl&y", .Place = {146, 5, 140, 20},
             .Parent = "PanelTicksOuterTop", .Property = "TickOnLabelsOnly"},
            {.Kind = K::Panel, .Name = "PanelTicks", .Accessible = "Outer ticks", .Parent = "LayoutTicksOuter",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabTicksInner", .Caption = "Inner", .Parent = "PageTicks"},
            {.Kind = K::VBox, .Name = "LayoutTicksInner", .Parent = "TabTicksInner", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelTicksInnerTop", .Accessible = "Inner tick length",
             .Place = {0, 0, 290, 30}, .Parent = "LayoutTicksInner"},
            {.Kind = K::Label, .Name = "LTickInnerLength", .Caption = "&Length:", .Place = {8, 8, 56, 16},
             .Parent = "PanelTicksInnerTop", .Buddy = "ETickInnerLength"},
            {.Kind = K::SpinEdit, .Name = "ETickInnerLength", .Caption = "&Length:", .Accessible = "Inner tick length",
             .Place = {66, 4, 70, 22}, .Parent = "PanelTicksInnerTop", .Property = "TickInnerLength", .Min = -1000,
             .Max = 1000},
            {.Kind = K::Panel, .Name = "PanelTicksInner", .Accessible = "Inner ticks", .Parent = "LayoutTicksInner",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabTicksMinor", .Caption = "Minor", .Parent = "PageTicks"},
            {.Kind = K::VBox, .Name = "LayoutTicksMinor", .Parent = "TabTicksMinor", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelTicksMinorTop", .Accessible = "Minor tick length and count",
             .Place = {0, 0, 290, 30}, .Parent = "LayoutTicksMinor"},
            {.Kind = K::Label, .Name = "LMinorLength", .Caption = "&Length:", .Place = {8, 8, 56, 16},
             .Parent = "PanelTicksMinorTop", .Buddy = "EMinorLength"},
            {.Kind = K::SpinEdit, .Name = "EMinorLength", .Caption = "&Length:", .Accessible = "Minor tick length",
             .Place = {66, 4, 64, 22}, .Parent = "PanelTicksMinorTop", .Property = "MinorTickLength", .Min = -1000,
             .Max = 1000},
            {.Kind = K::Label, .Name = "LMinorCount", .Caption = "&Count:", .Place = {140, 8, 50, 16},
             .Parent = "PanelTicksMinorTop", .Buddy = "EMinorCount"},
            {.Kind = K::SpinEdit, .Name = "EMinorCount", .Caption = "&Count:", .Accessible = "Minor tick count",
             .Place = {192, 4, 64, 22}, .Parent = "PanelTicksMinorTop", .Property = "MinorTickCount", .Min = 0,
             .Max = 1000},
            {.Kind = K::Panel, .Name = "PanelMinorTicks", .Accessible = "Minor ticks", .Parent = "LayoutTicksMinor",
             .Stretch = 1},
            // Grid
            {.Kind = K::TabSheet, .Name = "TabGrid", .Caption = "Grid", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutGrid", .Parent = "TabGrid", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageGrid", .Accessible = "Grid", .Parent = "LayoutGrid", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabGridBorder", .Caption = "Border", .Parent = "PageGrid"},
            {.Kind = K::VBox, .Name = "LayoutGridBorder", .Parent = "TabGridBorder", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelGridTop", .Accessible = "Grid placing", .Place = {0, 0, 290, 56},
             .Parent = "LayoutGridBorder"},
            {.Kind = K::CheckBox, .Name = "CBGridCentered", .Caption = "C&entered", .Place = {8, 4, 110, 20},
             .Parent = "PanelGridTop", .Property = "GridCentered"},
            {.Kind = K::CheckBox, .Name = "CBDrawAlways", .Caption = "Draw &Always", .Place = {124, 4, 120, 20},
             .Parent = "PanelGridTop", .Property = "Grid.DrawAlways"},
            {.Kind = K::Label, .Name = "LDrawEvery", .Caption = "Draw &every:", .Place = {8, 32, 80, 16},
             .Parent = "PanelGridTop", .Buddy = "EDrawEvery"},
            {.Kind = K::SpinEdit, .Name = "EDrawEvery", .Caption = "Draw &every:", .Place = {90, 28, 64, 22},
             .Parent = "PanelGridTop", .Property = "Grid.DrawEvery", .Min = 1, .Max = 5000},
            {.Kind = K::Label, .Name = "LGridZ", .Caption = "&Z:", .Place = {170, 32, 20, 16}, .Parent = "PanelGridTop",
             .Buddy = "EGridZ"},
            {.Kind = K::SpinEdit, .Name = "EGridZ", .Caption = "&Z:", .Accessible = "Grid Z", .Place = {192, 28, 64, 22},
             .Parent = "PanelGridTop", .Property = "Grid.ZPosition", .Min = 0, .Max = 100},
            {.Kind = K::Panel, .Name = "PanelGrid", .Accessible = "Grid", .Parent = "LayoutGridBorder", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabGridMinor", .Caption = "Minor", .Parent = "PageGrid"},
            {.Kind = K::VBox, .Name = "LayoutGridMinor", .Parent = "TabGridMinor", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelGridMinorTop", .Accessible = "Minor grid count", .Place = {0, 0, 290, 30},
             .Parent = "LayoutGridMinor"},
            {.Kind = K::Label, .Name = "LMinorGridCount", .Caption = "&Count:", .Place = {8, 8, 56, 16},
             .Parent = "PanelGridMinorTop", .Buddy = "EMinorGridCount"},
            {.Kind = K::SpinEdit, .Name = "EMinorGridCount", .Caption = "&Count:", .Accessible = "Minor grid count",
             .Place = {66, 4, 70, 22}, .Parent = "PanelGridMinorTop", .Property = "MinorTickCount", .Min = 0,
             .Max = 1000},
            {.Kind = K::Panel, .Name = "PanelMinorGrid", .Accessible = "Minor grid", .Parent = "LayoutGridMinor",
             .Stretch = 1},
            // Position
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageAxis"},
            {.Kind = K::Label, .Name = "LPositionPercent", .Caption = "&Position %:", .Place = {8, 10, 86, 16},
             .Parent = "TabPosition", .Buddy = "EPositionPercent"},
            {.Kind = K::SpinEdit, .Name = "EPositionPercent", .Caption = "&Position %:", .Place = {96, 6, 70, 22},
             .Parent = "TabPosition", .Property = "PositionPercent", .Min = -1000, .Max = 1000},
            {.Kind = K::Label, .Name = "LStart", .Caption = "St&art %:", .Place = {8, 38, 86, 16},
             .Parent = "TabPosition", .Buddy = "EStart"},
            {.Kind = K::SpinEdit, .Name = "EStart", .Caption = "St&art %:", .Place = {96, 34, 70, 22},
             .Parent = "TabPosition", .Min = 0, .Max = 100, .Unbound = kEnds},
            {.Kind = K::Label, .Name = "LEnd", .Caption = "&End %:", .Place = {8, 66, 86, 16}, .Parent = "TabPosition",
             .Buddy = "EEnd"},
            {.Kind = K::SpinEdit, .Name = "EEnd", .Caption = "&End %:", .Place = {96, 62, 70, 22},
             .Parent = "TabPosition", .Min = 0, .Max = 100, .Unbound = kEnds},
            {.Kind = K::Label, .Name = "LZ", .Caption = "&Z %:", .Place = {8, 94, 86, 16}, .Parent = "TabPosition",
             .Buddy = "EZ"},
            {.Kind = K::SpinEdit, .Name = "EZ", .Caption = "&Z %:", .Place = {96, 90, 70, 22}, .Parent = "TabPosition",
             .Property = "ZPosition", .Min = 0, .Max = 100, .EnabledWhen = &NoDepthAxis},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {8, 122, 86, 16},
             .Parent = "TabPosition", .Buddy = "CBUnits"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Caption = "&Units:", .Place = {96, 118, 90, 22},
             .Parent = "TabPosition", .Property = "PositionUnits", .Choices = {"Percent", "Pixels"}},
            {.Kind = K::CheckBox, .Name = "CBOtherSide", .Caption = "&Other side", .Place = {180, 6, 110, 20},
             .Parent = "TabPosition", .Property = "OtherSide", .EnabledWhen = &CustomAxis},
            {.Kind = K::CheckBox, .Name = "CBHorizontal", .Caption = "&Horizontal", .Place = {180, 28, 110, 20},
             .Parent = "TabPosition", .Unbound = "the six standard axes keep their direction; a turn is announced"},
            // Items: the list and the selected label's value and text over its own format.
            {.Kind = K::TabSheet, .Name = "TabItems", .Caption = "Items", .Parent = "PageAxis"},
            {.Kind = K::VBox, .Name = "LayoutItems", .Parent = "TabItems", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelItems", .Accessible = "Custom label items", .Place = {0, 0, 296, 84},
             .Parent = "LayoutItems"},
            {.Kind = K::CheckBox, .Name = "CBItemsAuto", .Caption = "Automatic", .Accessible = "Automatic labels",
             .Place = {4, 2, 96, 20}, .Parent = "PanelItems", .Unbound = "a switch of the label list, not published"},
            {.Kind = K::ListBox, .Name = "LBItems", .Accessible = "Custom labels", .Place = {4, 24, 96, 58},
             .Parent = "PanelItems", .Unbound = kItem},
            {.Kind = K::Panel, .Name = "PanelItem", .Accessible = "Custom label", .Place = {104, 0, 190, 84},
             .Parent = "PanelItems"},
            {.Kind = K::Label, .Name = "LItemValue", .Caption = "&Value:", .Place = {2, 6, 44, 16}, .Parent = "PanelItem",
             .Buddy = "EItemValue"},
            {.Kind = K::Edit, .Name = "EItemValue", .Caption = "&Value:", .Accessible = "Label value",
             .Place = {48, 2, 138, 22}, .Parent = "PanelItem", .Unbound = kItem},
            {.Kind = K::Label, .Name = "LItemText", .Caption = "&Text:", .Place = {2, 32, 44, 16}, .Parent = "PanelItem",
             .Buddy = "MItemText"},
            {.Kind = K::Memo, .Name = "MItemText", .Caption = "&Text:", .Accessible = "Label text",
             .Place = {48, 28, 138, 54}, .Parent = "PanelItem", .Unbound = kItem},
            {.Kind = K::Panel, .Name = "PanelItemFormat", .Accessible = "Custom label format", .Parent = "LayoutItems",
             .Stretch = 1},
        },
    };
    return table;
}

// The base shows as e: the shortest text of e does not read back as e exactly.
bool IsBaseE(double base) { return FloatToStr(base) == FloatToStr(std::numbers::e); }

// Sets the text without the edit's signals reaching any handler, so loading a value is not taken
// for typing. The helpers with Quietly in their name are used the same way throughout the page.
void SetTextQuietly(QLineEdit* edit, const std::string& text)
{
    // The blocker restores the former signal state when it goes out of scope, also when an
    // exception leaves the function.
    const QSignalBlocker blocker(edit);
    edit->setText(QString::fromStdString(text));
}

}  // namespace

// Lists the axes by name in the row order AxisOfEntry expects: left, right, top, bottom, then the
// two depth axes, then the custom ones. With depthAxes set and a chart of eight axes, rows 0 to 5
// are the fixed names and rows 6 and 7 are "Custom 0" and "Custom 1". Without depthAxes the custom
// names begin at row 4, so a row is then no longer an index into AxesList.
void FillAxesList(TCustomAxisPanel* chart, TStringList& list, bool depthAxes)
{
    // What the list held before is dropped, so the function can be called again to refresh it.
    list.Clear();
    for (const char* name : {"Left Axis", "Right Axis", "Top Axis", "Bottom Axis"}) list.Add(name);
    if (depthAxes) {
        list.Add("Depth Right");
        list.Add("Depth Top");
    }
    // Without a chart the list still gets its fixed names, just no custom ones.
    if (!chart) return;
    // Custom names are numbered by position from 0, not stored with the axis, so they shift when
    // an earlier custom axis goes away.
    for (int i = StandardAxes; i < chart->AxesList().Count(); ++i) list.Add("Custom " + IntToStr(i - StandardAxes));
}

// Builds the controls, keeps pointers to those the handlers use, and connects the signals last. No
// axis values are loaded here: that happens in FormShow, RefreshControls or ShowObject. The axis
// may be null, which is why many methods test axis_ or Chart() first.
TFormDuvAxis::TFormDuvAxis(QWidget* owner, TChartAxis* axis) : TDuvEditorForm(owner), axis_(axis)
{
    // This has to come first, since the lookups below and the binder's callback use what it
    // creates.
    BuildControls(FormDuvAxisTable());
    const TBuiltForm& b = Built();
    CBShow = b.Get<QCheckBox>("CBShow");
    CBBehind = b.Get<QCheckBox>("CBBehind");
    LBAxes = b.Get<QListWidget>("LBAxes");
    BAdd = b.Get<QToolButton>("BAdd");
    BDelete = b.Get<QToolButton>("BDelete");
    PageAxis = b.Get<QTabWidget>("PageAxis");
    PageScales = b.Get<QTabWidget>("PageScales");
    CBAutomatic = b.Get<QCheckBox>("CBAutomatic");
    ELogBase = b.Get<QLineEdit>("ELogBase");
    CBLogE = b.Get<QCheckBox>("CBLogE");
    CBAutoMin = b.Get<QCheckBox>("CBAutoMin");
    EMinimum = b.Get<QLineEdit>("EMinimum");
    BChangeMin = b.Get<QPushButton>("BChangeMin");
    CBAutoMax = b.Get<QCheckBox>("CBAutoMax");
    EMaximum = b.Get<QLineEdit>("EMaximum");
    BChangeMax = b.Get<QPushButton>("BChangeMax");
    EIncrement = b.Get<QLineEdit>("EIncrement");
    BChangeIncrement = b.Get<QPushButton>("BChangeIncrement");
    CBIncrementAuto = b.Get<QCheckBox>("CBIncrementAuto");
    CBShowAll = b.Get<QCheckBox>("CBShowAll");
    PageLabels = b.Get<QTabWidget>("PageLabels");
    LFormat = b.Get<QLabel>("LFormat");
    CBFormat = b.Get<QComboBox>("CBFormat");
    // The user may type a format that is not in the list. The change handler is connected to
    // editTextChanged, which belongs to an editable combo box.
    CBFormat->setEditable(true);
    BFormat = b.Get<QPushButton>("BFormat");
    EStart = b.Get<QSpinBox>("EStart");
    EEnd = b.Get<QSpinBox>("EEnd");
    CBHorizontal = b.Get<QCheckBox>("CBHorizontal");
    CBItemsAuto = b.Get<QCheckBox>("CBItemsAuto");
    CBDefaultAlign = b.Get<QCheckBox>("CBDefaultAlign");
    CBLabelsPosition = b.Get<QComboBox>("CBLabelsPosition");
    LBItems = b.Get<QListWidget>("LBItems");
    EItemValue = b.Get<QLineEdit>("EItemValue");
    MItemText = b.Get<QPlainTextEdit>("MItemText");
    // "Show all labels" tells whether the separation is 0, however it was written.
    Binder()->OnWritten = [this](const TControlRow& row) {
        // The binder calls this after it wrote a property. A separation typed as 0 ticks "Show all
        // labels", any other value unticks it, and a change of the logarithmic switch enables or
        // disables the base controls.
        if (!axis_) return;
        const std::string name = row.Name;
        if (name == "ESeparation") SetCheckedQuietly(CBShowAll, axis_->Labels().Separation() == 0);
        if (name == "CBLogarithmic") LoadLogControls();
    };
    // These three start disabled until an axis is loaded. PageAxisChange enables the delete button
    // for a custom axis, and LoadScales enables the two limit boxes for an axis that shows plain
    // numbers.
    BDelete->setEnabled(false);
    EMinimum->setEnabled(false);
    EMaximum->setEnabled(false);

    // Connects a signal to a member function without parameters: the signal's arguments are
    // dropped, so each handler reads its value from the control. The handler runs inside
    // RunHandler, and passing this as context ends the connection when the form is destroyed.
    const auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    // Check boxes are connected to clicked, which Qt emits for the user's click but not for
    // setChecked. Code that changes a box itself must therefore call the handler if it wants its
    // effect, as BChangeLimitClick does.
    connect(CBShow, &QCheckBox::clicked, this, [this](bool checked) {
        if (Chart()) Chart()->SetAxisVisible(checked);
    });
    connect(CBBehind, &QCheckBox::clicked, this, [this](bool checked) {
        if (Chart()) Chart()->SetAxisBehind(checked);
    });
    // Unlike clicked, currentRowChanged is also emitted when code fills the list or moves its row,
    // so FillList has to block the list's signals.
    on(LBAxes, &QListWidget::currentRowChanged, &TFormDuvAxis::LBAxesClick);
    on(BAdd, &QToolButton::clicked, &TFormDuvAxis::BAddClick);
    on(BDelete, &QToolButton::clicked, &TFormDuvAxis::BDeleteClick);
    on(PageAxis, &QTabWidget::currentChanged, &TFormDuvAxis::PageAxisChange);
    on(CBAutomatic, &QCheckBox::clicked, &TFormDuvAxis::CBAutomaticClick);
    // The range boxes take their number when left, not at each key (the axis refuses a
    // maximum below the minimum, a base of 1, a step below 0).
    TakeWhenLeft(ELogBase, this, [this] { ELogBaseChange(); });
    on(CBLogE, &QCheckBox::clicked, &TFormDuvAxis::CBLogEClick);
    TakeWhenLeft(EIncrement, this, [this] { EIncrementChange(); });
    on(BChangeIncrement, &QPushButton::clicked, &TFormDuvAxis::BChangeIncrementClick);
    on(CBIncrementAuto, &QCheckBox::clicked, &TFormDuvAxis::CBIncrementAutoClick);
    on(CBShowAll, &QCheckBox::clicked, &TFormDuvAxis::CBShowAllClick);
    // This signal comes at each key, on a choice from the list and on setEditText. BFormatClick
    // relies on the last of these to have its result written.
    on(CBFormat, &QComboBox::editTextChanged, &TFormDuvAxis::CBFormatChange);
    on(BFormat, &QPushButton::clicked, &TFormDuvAxis::BFormatClick);
    // valueChanged is emitted for values set by code as well, so the loaders and the two handlers
    // put a value back with SetValueQuietly.
    on(EStart, &QSpinBox::valueChanged, &TFormDuvAxis::EStartChange);
    on(EEnd, &QSpinBox::valueChanged, &TFormDuvAxis::EEndChange);
    on(CBHorizontal, &QCheckBox::clicked, &TFormDuvAxis::CBHorizontalClick);
    on(CBItemsAuto, &QCheckBox::clicked, &TFormDuvAxis::CBItemsAutoClick);
    on(CBDefaultAlign, &QCheckBox::clicked, &TFormDuvAxis::CBDefaultAlignClick);
    on(CBLabelsPosition, &QComboBox::currentIndexChanged, &TFormDuvAxis::CBLabelsPositionChange);
    on(LBItems, &QListWidget::currentRowChanged, &TFormDuvAxis::LBItemsClick);
    on(EItemValue, &QLineEdit::editingFinished, &TFormDuvAxis::EItemValueChange);
    on(MItemText, &QPlainTextEdit::textChanged, &TFormDuvAxis::MItemTextChange);
    // PartPens and PartShapes make an editor only when its panel shows, so turning to an inner tab
    // has to run the loaders again. PageScales needs no such connection, because LoadScales fills
    // all of its tabs in one go.
    for (const char* pages : {"PageTitle", "PageLabels"})
        on(b.Get<QTabWidget>(pages), &QTabWidget::currentChanged, &TFormDuvAxis::LoadShapes);
    for (const char* pages : {"PageTicks", "PageGrid"})
        on(b.Get<QTabWidget>(pages), &QTabWidget::currentChanged, &TFormDuvAxis::LoadPens);
    // The two ends of the range share their handlers, told apart by a flag. It is captured by
    // value, since the connections outlive the loop variable.
    for (const bool minimum : {true, false}) {
        connect(minimum ? CBAutoMin : CBAutoMax, &QCheckBox::clicked, this,
                [this, minimum] { RunHandler([&] { CBAutoMinMaxClick(minimum); }); });
        TakeWhenLeft(minimum ? EMinimum : EMaximum, this, [this, minimum] { ELimitChange(minimum); });
        connect(minimum ? BChangeMin : BChangeMax, &QPushButton::clicked, this,
                [this, minimum] { RunHandler([&] { BChangeLimitClick(minimum); }); });
    }
}

TFormDuvAxis::~TFormDuvAxis() = default;

const TControlTable& TFormDuvAxis::Table() { return FormDuvAxisTable(); }

// The chart is always taken from the current axis and not stored. Without an axis there is no
// chart, and adding an axis or listing custom ones then does nothing.
TCustomAxisPanel* TFormDuvAxis::Chart() const { return axis_ ? axis_->ParentChart() : nullptr; }

// An object that is not an axis becomes null here, which unbinds the part editors in SetAxis. The
// base class is handed axis_ rather than the argument, so its controls and the part editors see
// the same axis.
void TFormDuvAxis::RefreshControls(TPersistent* axis)
{
    SetAxis(dynamic_cast<TChartAxis*>(axis));
    TDuvEditorForm::RefreshControls(axis_);
}

// The one place that changes the current axis after the form is loaded. It moves the embedded
// editors but loads no controls of its own, so callers follow it with PageAxisChange or the base
// refresh. Before an axis is deleted it must be called with another one or null.
void TFormDuvAxis::SetAxis(TChartAxis* axis)
{
    axis_ = axis;
    // FormShow and LoadControls take the axis from the tag, so both have to change together. With
    // an old tag, the next show would return to the former axis.
    SetTag(axis);
    // The part editors of every tab move to this axis now: a tab shown later must not load the
    // pen or shape of an axis that was deleted meanwhile.
    TDuvEditorForm*& itemFormat = subEditors_["PanelItemFormat"];
    // This editor belongs to one custom label of the former axis, so it is deleted rather than
    // moved. LBItemsClick makes a new one for the label selected on the new axis. Deleting a null
    // entry does nothing.
    delete itemFormat;
    itemFormat = nullptr;
    // Without an axis the other part editors stay alive but let go of their objects, ready to be
    // pointed at a later axis. Entries can be null, because looking up a panel name in the map
    // creates one before any editor is made.
    if (!axis) {
        for (auto& part : subEditors_)
            if (part.second) part.second->Unbind();
        return;
    }
    // False means that only editors made earlier are reloaded; a switch of axis makes no new ones.
    PartPens(false);
    PartShapes(false);
}

void TFormDuvAxis::LoadControls()
{
    // A tag that holds an axis wins over the axis given to the constructor; otherwise axis_ stays
    // as it is.
    if (auto* axis = dynamic_cast<TChartAxis*>(Tag())) axis_ = axis;
    TDuvEditorForm::LoadControls();
}

void TFormDuvAxis::resizeEvent(QResizeEvent* event)
{
    TDuvEditorForm::resizeEvent(event);
    // The list, its buttons and the tabs follow the sheet the page fills.
    const_cast<TBuiltForm&>(Built()).Replace(FormDuvAxisTable().DesignClient);
}

// Turns a row of LBAxes into its axis, or null when nothing is selected, when the row lies past
// the end, or when there is no chart. Qt reports a missing selection as row -1, which the first
// test catches. EntryOfAxis is the way back.
TChartAxis* TFormDuvAxis::AxisOfEntry(int index) const
{
    TCustomAxisPanel* chart = Chart();
    if (!chart || index < 0) return nullptr;
    // The standard axes are fetched by name in the order of FillAxesList, so the meaning of rows 0
    // to 5 does not depend on how the chart orders them in its own list.
    TChartAxis* const standard[StandardAxes] = {chart->LeftAxis(),  chart->RightAxis(), chart->TopAxis(),
                                                chart->BottomAxis(), chart->DepthAxis(), chart->DepthTopAxis()};
    if (index < StandardAxes) return standard[index];
    // From row 6 on, row and list index agree: row 7 is GetAxis(7), shown as "Custom 1".
    return index < chart->AxesList().Count() ? chart->AxesList().GetAxis(index) : nullptr;
}

// Finds the row of an axis by address. A sub-axis, or any axis without an entry, gives -1, which
// setCurrentRow takes as no selection.
int TFormDuvAxis::EntryOfAxis(const TChartAxis* axis) const
{
    TCustomAxisPanel* chart = Chart();
    if (!chart) return -1;
    for (int i = 0; i < StandardAxes; ++i)
        if (AxisOfEntry(i) == axis) return i;
    for (int i = StandardAxes; i < chart->AxesList().Count(); ++i)
        if (chart->AxesList().GetAxis(i) == axis) return i;
    return -1;
}

// Rebuilds the whole list and selects the current axis again. It reads axis_, both to find the
// chart and to find the row, so SetAxis must come before it. The depth axes are always included,
// as AxisOfEntry counts on six fixed rows.
void TFormDuvAxis::FillList()
{
    TStringList names;
    FillAxesList(Chart(), names, true);
    // Clearing, adding and selecting would each emit currentRowChanged, and LBAxesClick would then
    // switch to another axis halfway through the refill.
    const QSignalBlocker blocker(LBAxes);
    LBAxes->clear();
    for (int i = 0; i < names.Count(); ++i) LBAxes->addItem(QString::fromStdString(names[i]));
    LBAxes->setCurrentRow(EntryOfAxis(axis_));
}

// Loads everything that depends on the axis when the page comes up. Without an axis it leaves the
// controls untouched; with one, that axis has to belong to a chart, as the chart's own settings
// are read next.
void TFormDuvAxis::FormShow()
{
    if (auto* axis = dynamic_cast<TChartAxis*>(Tag())) axis_ = axis;
    if (!axis_) return;
    FillList();
    SetCheckedQuietly(CBShow, Chart()->AxisVisible());
    SetCheckedQuietly(CBBehind, Chart()->AxisBehind());
    // Custom labels are edited only on a chart at run time, not on one being designed.
    PageAxis->setTabVisible(PageAxis->indexOf(Built().Control("TabItems")), !Chart()->HasState(csDesigning));
    // The page opens on its first tab. The switch is silent, so the tab's loader is called by hand
    // on the next line; otherwise it would run either not at all or twice, depending on the tab
    // shown before.
    SetIndexQuietly(PageAxis, 0);
    PageAxisChange();
    TranslateControlWith(this, TranslationExclusions());
}

// Loads the tab in view for the current axis; the other main tabs are loaded when the user turns
// to them. It also runs after each change of axis, which is how the controls outside the tabs
// follow.
void TFormDuvAxis::PageAxisChange()
{
    if (!axis_) return;
    // While this is set, the handlers that test it take a change of their control as loading and
    // write nothing to the axis.
    refreshing_ = true;
    // The bound rows are read again only when the binder still holds another axis, so a mere
    // change of tab does not bind afresh.
    if (Binder() && Binder()->Object() != axis_) Binder()->Bind(axis_);
    // Tabs are told apart by their widget and not by index, so hiding the Items tab or reordering
    // the tabs does not matter here.
    QWidget* tab = PageAxis->currentWidget();
    if (tab == Built().Control("TabScales")) LoadScales();
    if (tab == Built().Control("TabLabels")) LoadLabelsFormat();
    if (tab == Built().Control("TabPosition")) LoadPosition();
    if (tab == Built().Control("TabTitle") || tab == Built().Control("TabLabels")) LoadShapes();
    if (tab == Built().Control("TabItems")) LoadItems();
    if (tab == Built().Control("TabAxisLine") || tab == Built().Control("TabTicks") ||
        tab == Built().Control("TabGrid"))
        LoadPens();
    // Only custom axes can be deleted. A sub-axis shown through ShowObject has row -1 and so keeps
    // the button disabled.
    BDelete->setEnabled(LBAxes->currentRow() >= StandardAxes);
    SetCheckedQuietly(CBDefaultAlign, axis_->Labels().Align() == alDefault);
    // The choice between default and opposite alignment is offered for vertical axes only, and not
    // for a depth axis.
    CBDefaultAlign->setEnabled(!axis_->Horizontal() && !axis_->IsDepthAxis);
    // The index of the combo box is used as the enum's value, here and in CBLabelsPositionChange.
    // The Choices of that table row must therefore keep the order of TAxisLabelsPosition.
    SetIndexQuietly(CBLabelsPosition, static_cast<int>(axis_->Labels().Position()));
    refreshing_ = false;
}

// Gives the text of a range end as the axis shows it. A plain axis gets the number. On a date and
// time axis, a value for which AxisLimitDateText returns nothing is shown as a time alone, and any
// other value as date and time together.
std::string TFormDuvAxis::LimitText(double value) const
{
    if (!axis_->ShowsDateTime()) return FloatToStr(value);
    const std::string date = AxisLimitDateText(value);
    return date.empty() ? AxisLimitTimeText(value) : DateTimeToStr(value);
}

// Fills all four inner tabs of the Scales page from the axis. Handlers call it again after they
// changed the range, because setting one end or switching to automatic can change what the other
// controls should show.
void TFormDuvAxis::LoadScales()
{
    const bool dateTime = axis_->ShowsDateTime();
    SetTextQuietly(EIncrement, AxisIncrementText(dateTime, axis_->ExactDateTime(), axis_->AxisValuesFormat(),
                                                 axis_->Increment()));
    // A date and time step is shown as a name and not as a number to type, so it can be changed
    // only through the dialog.
    EIncrement->setEnabled(!dateTime);
    SetCheckedQuietly(CBIncrementAuto, axis_->Increment() == 0);
    // An increment of 0 stands for automatic. The box is disabled while ticked: the user leaves
    // automatic by giving an increment, not by clearing the box.
    CBIncrementAuto->setEnabled(!CBIncrementAuto->isChecked());
    // Keeps ELimitChange and CBAutoMinMaxClick from acting on the values filled in below. It is
    // needed beside refreshing_, since LoadScales also runs straight from handlers, when
    // refreshing_ is not set.
    loadingLimits_ = true;
    SetTextQuietly(EMinimum, LimitText(axis_->Minimum()));
    SetTextQuietly(EMaximum, LimitText(axis_->Maximum()));
    // Dates appear here as text, while typed input is read as a number, so on such an axis the
    // limits are changed with the Change buttons.
    EMinimum->setEnabled(!dateTime);
    EMaximum->setEnabled(!dateTime);
    SetCheckedQuietly(CBAutomatic, axis_->Automatic());
    SetCheckedQuietly(CBAutoMin, axis_->AutomaticMinimum());
    SetCheckedQuietly(CBAutoMax, axis_->AutomaticMaximum());
    loadingLimits_ = false;
    LoadLogControls();
    SetCheckedQuietly(CBShowAll, axis_->Labels().Separation() == 0);
}

// Shows the base and ticks the e box when the base is shown as e. Both controls are usable only on
// a logarithmic axis that is not a depth axis. The binder's callback runs this too when the
// Logarithmic box is written.
void TFormDuvAxis::LoadLogControls()
{
    SetCheckedQuietly(CBLogE, IsBaseE(axis_->LogarithmicBase()));
    SetTextQuietly(ELogBase, FloatToStr(axis_->LogarithmicBase()));
    ELogBase->setEnabled(axis_->Logarithmic() && !axis_->IsDepthAxis);
    CBLogE->setEnabled(ELogBase->isEnabled());
}

// The tabs hold the settings of one axis, while the axis list and the two chart-wide boxes lie
// outside them.
QWidget* TFormDuvAxis::ObjectPart() const { return PageAxis; }

// Shows the given axis on this page and returns true. For any other object, null included, it
// returns false and changes nothing. The order matters: FillList finds its row through the axis
// set before it, and PageAxisChange then reads that row to enable the delete button.
bool TFormDuvAxis::ShowObject(TObject* object)
{
    auto* axis = dynamic_cast<TChartAxis*>(object);
    if (!axis) return false;
    SetAxis(axis);
    // A sub-axis has no entry of its own: the list then shows none chosen.
    FillList();
    PageAxisChange();
    return true;
}

void TFormDuvAxis::LBAxesClick()
{
    TChartAxis* axis = AxisOfEntry(LBAxes->currentRow());
    // No row selected, or a row without an axis: the page stays with the axis it has.
    if (!axis) return;
    // Set before SetAxis so that signals from controls being moved to the new axis are not written
    // to it. PageAxisChange clears the flag at its end.
    refreshing_ = true;
    SetAxis(axis);
    PageAxisChange();
}

// Creates a custom axis in the chart and turns the page to it at once. FillList comes after
// SetAxis, so the new row exists and is the selected one.
void TFormDuvAxis::BAddClick()
{
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    SetAxis(chart->CustomAxes()->AddAxis());
    FillList();
    PageAxisChange();
}

// Deletes the selected custom axis and moves on to the entry above it. For "Custom 1" in row 7
// that is "Custom 0"; for "Custom 0" in row 6 it is the depth top axis in row 5. As that row
// always exists, the page is never left without an axis.
void TFormDuvAxis::BDeleteClick()
{
    const int row = LBAxes->currentRow();
    if (row < StandardAxes || !axis_) return;
    // The page and its part editors must leave the axis before it is deleted; otherwise they would
    // still point at its pens and shapes when it is gone. SetAxis also overwrites axis_, hence the
    // copy.
    TChartAxis* gone = axis_;
    SetAxis(AxisOfEntry(row - 1));
    delete gone;
    // The names carry their position, so the list is filled anew instead of losing one row: the
    // custom axes after the deleted one are numbered one lower.
    FillList();
    PageAxisChange();
}

// Ticking makes the range automatic and computes it at once. Unticking also switches off the
// automatic state of each end, so both stay fixed. LoadScales then shows the limits and boxes that
// result.
void TFormDuvAxis::CBAutomaticClick()
{
    axis_->SetAutomatic(CBAutomatic->isChecked());
    if (CBAutomatic->isChecked()) {
        axis_->UpdateInternalRange();
    } else {
        axis_->SetAutomaticMaximum(false);
        axis_->SetAutomaticMinimum(false);
    }
    LoadScales();
}

// Takes the base typed by the user. Text that is not a number falls back to the present base, so
// it changes nothing.
void TFormDuvAxis::ELogBaseChange()
{
    if (refreshing_) return;
    const double base = TypedNumber(ELogBase).value_or(axis_->LogarithmicBase());
    // The logarithm of a number in base b is ln x / ln b. Base 1 would divide by ln 1 = 0, and ln
    // 0 does not exist, so both are ignored and the axis keeps its base.
    if (base == 0 || base == 1) return;
    axis_->SetLogarithmicBase(base);
    SetCheckedQuietly(CBLogE, IsBaseE(axis_->LogarithmicBase()));
    // While the base is e the box stays ticked and disabled; typing another base, such as 2,
    // unticks and enables it again.
    CBLogE->setEnabled(!CBLogE->isChecked());
}

// Only ticking has an effect, since clearing the box would name no other base.
void TFormDuvAxis::CBLogEClick()
{
    if (!CBLogE->isChecked()) return;
    // The axis gets the full constant, while the edit gets its shortened text. Reading that text
    // back would give a slightly different base, which is why the edit is filled quietly.
    axis_->SetLogarithmicBase(std::numbers::e);
    SetTextQuietly(ELogBase, FloatToStr(std::numbers::e));
    CBLogE->setEnabled(false);
}

// Applies the box of one end to the axis, computes the range again and reloads the tab. The value
// comes from the box, so a caller that is not the box's own signal has to set the box first.
void TFormDuvAxis::CBAutoMinMaxClick(bool minimum)
{
    if (loadingLimits_) return;
    QCheckBox* box = minimum ? CBAutoMin : CBAutoMax;
    if (minimum)
        axis_->SetAutomaticMinimum(box->isChecked());
    else
        axis_->SetAutomaticMaximum(box->isChecked());
    axis_->UpdateInternalRange();
    LoadScales();
}

// Takes a limit typed by the user and makes that end fixed. On an automatic minimum of 0, leaving
// the box at 0 does nothing and the end stays automatic; typing 5 switches automatic off and sets
// 5. Text that is no number counts as the present limit and so changes nothing either.
void TFormDuvAxis::ELimitChange(bool minimum)
{
    if (loadingLimits_ || refreshing_) return;
    const double current = minimum ? axis_->Minimum() : axis_->Maximum();
    const double value = TypedNumber(minimum ? EMinimum : EMaximum).value_or(current);
    if (value == current) return;
    QCheckBox* box = minimum ? CBAutoMin : CBAutoMax;
    // The state of the axis and that of the box are kept separately, so both can be restored if
    // the axis refuses the limit.
    const bool wasAutomatic = minimum ? axis_->AutomaticMinimum() : axis_->AutomaticMaximum();
    const bool wasChecked = box->isChecked();
    const auto setAutomatic = [&](bool on) {
        if (minimum)
            axis_->SetAutomaticMinimum(on);
        else
            axis_->SetAutomaticMaximum(on);
    };
    // Blocks this handler and CBAutoMinMaxClick until the box, the automatic flag and the limit
    // agree again.
    loadingLimits_ = true;
    try {
        box->setChecked(false);
        setAutomatic(false);
        if (minimum)
            axis_->SetMinimum(value);
        else
            axis_->SetMaximum(value);
    } catch (...) {
        // A refused limit leaves the axis as automatic as it was.
        setAutomatic(wasAutomatic);
        box->setChecked(wasChecked);
        // The flag must be cleared on this path as well; left set, it would make the page ignore
        // each later limit until the next LoadScales.
        loadingLimits_ = false;
        // The exception is passed on after the state is restored, so the refusal is not silently
        // swallowed here.
        throw;
    }
    loadingLimits_ = false;
}

// Edits one end of the range in a modal dialog, which starts from the present limit. This is the
// way to change a date and time limit, since the edits are disabled for such an axis.
void TFormDuvAxis::BChangeLimitClick(bool minimum)
{
    TAxisMaxMin dialog(this);
    std::string name;
    // Only a TCustomChart can name its axes; for any other parent the name stays empty and the
    // title is just the end's own word.
    if (auto* chart = dynamic_cast<TCustomChart*>(Chart())) chart->AxisDisplayName(axis_, name);
    dialog.setWindowTitle(QString::fromStdString(std::string(minimum ? "Minimum" : "Maximum") + " " + name));
    dialog.IsDateTime = axis_->ShowsDateTime();
    dialog.Value = minimum ? axis_->Minimum() : axis_->Maximum();
    // Unless the dialog is accepted, the axis and its automatic state are left untouched.
    if (dialog.ShowModal() != mrOk) return;
    if (minimum)
        axis_->SetMinimum(dialog.Value);
    else
        axis_->SetMaximum(dialog.Value);
    // Setting the box by code emits no clicked signal, so the handler is called directly. It makes
    // this end fixed, computes the range again and reloads the tab.
    QCheckBox* box = minimum ? CBAutoMin : CBAutoMax;
    box->setChecked(false);
    CBAutoMinMaxClick(minimum);
}

// Takes the typed step, or keeps the present one when the text is no number. Typing 0 returns to
// automatic, so the box is ticked and disabled; typing 2.5 unticks and enables it.
void TFormDuvAxis::EIncrementChange()
{
    if (refreshing_) return;
    axis_->SetIncrement(TypedNumber(EIncrement).value_or(axis_->Increment()));
    SetCheckedQuietly(CBIncrementAuto, axis_->Increment() == 0);
    CBIncrementAuto->setEnabled(!CBIncrementAuto->isChecked());
}

void TFormDuvAxis::BChangeIncrementClick()
{
    // The dialog is given the axis itself, so all that is left here is to show the new values when
    // it reports a change.
    if (TAxisIncrement::EditAxis(this, axis_)) LoadScales();
}

// Ticking writes the 0 that stands for an automatic step. LoadScales then shows the state from the
// axis, so the box is always ticked while the increment is 0.
void TFormDuvAxis::CBIncrementAutoClick()
{
    if (CBIncrementAuto->isChecked() && axis_->Increment() != 0) axis_->SetIncrement(0);
    LoadScales();
}

// A separation of 0 lets all labels show. Unticking sets 10 and not the former value: a separation
// of 25 becomes 0 on ticking and 10 on unticking.
void TFormDuvAxis::CBShowAllClick() { axis_->Labels().SetSeparation(CBShowAll->isChecked() ? 0 : 10); }

// Points the pen editors at the current axis. An editor that exists is reloaded whether or not its
// tab shows; a missing one is made only when makeShown is set and its panel is in view. The axis
// must not be null here.
void TFormDuvAxis::PartPens(bool makeShown)
{
    using Of = TPen* (*)(TChartAxis*);
    // Pairs each host panel with the pen it edits. The name finds the panel in the built form and
    // is also the key of its editor in subEditors_, so a new pen needs an entry here and a panel
    // of that name in the table.
    static const std::pair<const char*, Of> pens[] = {
        {"PanelAxisPen", [](TChartAxis* a) -> TPen* { return a->Axis(); }},
        {"PanelTicks", [](TChartAxis* a) -> TPen* { return a->Ticks(); }},
        {"PanelTicksInner", [](TChartAxis* a) -> TPen* { return a->TicksInner(); }},
        {"PanelMinorTicks", [](TChartAxis* a) -> TPen* { return a->MinorTicks(); }},
        {"PanelGrid", [](TChartAxis* a) -> TPen* { return a->Grid(); }},
        {"PanelMinorGrid", [](TChartAxis* a) -> TPen* { return a->MinorGrid(); }},
    };
    for (const auto& [name, penOf] : pens) {
        const Of of = penOf;  // clang 14 lets no lambda capture a structured binding
        QWidget* panel = Built().Control(name);
        // A reference into the map: the editor made below is stored through it. A name looked up
        // for the first time adds a null entry.
        TDuvEditorForm*& editor = subEditors_[name];
        // Made the first time its tab shows; reloaded for the current axis after that.
        if (!editor && makeShown && panel->isVisibleTo(this)) {
            // The panel hosts the new editor. isVisibleTo(this) in the test above asks whether the
            // panel would show if the form did, so it holds for the tab in front even before the
            // form is on screen.
            editor = EmbedScrolledWith(panel, [&](QWidget* host) { return TPenDialog::Embed(of(axis_), host); });
        } else if (editor) {
            editor->RefreshControls(of(axis_));
        }
    }
}

void TFormDuvAxis::CBDefaultAlignClick()
{
    // Any alignment other than the default is shown as unticked, and a click then writes one of
    // these two.
    axis_->Labels().SetAlign(CBDefaultAlign->isChecked() ? alDefault : alOpposite);
}

void TFormDuvAxis::CBLabelsPositionChange()
{
    const int index = CBLabelsPosition->currentIndex();
    // An index of -1 means that the combo box has no current entry, which is no position to write.
    if (index >= 0) axis_->Labels().SetPosition(static_cast<TAxisLabelsPosition>(index));
}

// Rows of LBItems and the axis' items share their index. The upper bound guards against a list
// that is longer than the items at that moment; without a valid row the result is null, and
// callers test for it.
TAxisItem* TFormDuvAxis::SelectedItem() const
{
    const int row = LBItems->currentRow();
    return row >= 0 && row < axis_->Items().Count() ? axis_->Items().Item(row) : nullptr;
}

// Fills the Items tab: the list first, then the automatic box, then the details of the first
// label. An axis without custom labels gets no selection, which empties and disables the value
// box.
void TFormDuvAxis::LoadItems()
{
    const TAxisItems& items = axis_->Items();
    {
        // The blocker is confined to this block. Refilling emits several row changes; the one call
        // of LBItemsClick below replaces them all, once the list is complete.
        const QSignalBlocker blocker(LBItems);
        LBItems->clear();
        for (int i = 0; i < items.Count(); ++i) LBItems->addItem(QString::fromStdString(items.Item(i)->Text()));
        LBItems->setCurrentRow(items.Count() > 0 ? 0 : -1);
    }
    SetCheckedQuietly(CBItemsAuto, items.AutomaticLabels);
    // Called for its second half, which enables or disables the item controls; the value it writes
    // back is the one just read.
    CBItemsAutoClick();
    LBItemsClick();
}

void TFormDuvAxis::CBItemsAutoClick()
{
    // A plain switch on the item list, written directly, with no property behind it for the
    // binder.
    axis_->Items().AutomaticLabels = CBItemsAuto->isChecked();
    // The items count only while the labels are not automatic.
    Built().Control("PanelItem")->setEnabled(!CBItemsAuto->isChecked());
    Built().Control("PanelItemFormat")->setEnabled(!CBItemsAuto->isChecked());
    LBItems->setEnabled(!CBItemsAuto->isChecked());
}

// Shows the selected label's value, text and format. The format editor is made for the first label
// selected, pointed at another label on later selections, and deleted when no label is selected.
// Its entry in subEditors_ is the one SetAxis clears when the axis changes.
void TFormDuvAxis::LBItemsClick()
{
    TAxisItem* item = SelectedItem();
    // The selected label's own format; none without a selected label.
    TDuvEditorForm*& format = subEditors_["PanelItemFormat"];
    if (!item) {
        delete format;
        format = nullptr;
    } else if (format) {
        // The existing editor is reused for the next label, which avoids building its controls
        // again at each move in the list.
        format->RefreshControls(item->GetFormat());
    } else {
        format = EmbedScrolledWith(Built().Control("PanelItemFormat"), [&](QWidget* host) {
            return TFormDuvShape::CreateForShape(this, item->GetFormat(), host);
        });
    }
    SetTextQuietly(EItemValue, item ? FloatToStr(item->Value()) : std::string());
    EItemValue->setEnabled(item != nullptr);
    // textChanged is also emitted by setPlainText. Without the blocker, showing a label would at
    // once write its text back through MItemTextChange.
    const QSignalBlocker blocker(MItemText);
    MItemText->setPlainText(item ? QString::fromStdString(item->Text()) : QString());
}

// Runs when editing ends, on Enter or on leaving the box, so a half-typed number is not read at
// each key.
void TFormDuvAxis::EItemValueChange()
{
    if (TAxisItem* item = SelectedItem()) item->SetValue(StrToFloat(EItemValue->text().toStdString()));
}

void TFormDuvAxis::MItemTextChange()
{
    TAxisItem* item = SelectedItem();
    if (!item) return;
    item->SetText(MItemText->toPlainText().toStdString());
    // The row shows the text as the item now holds it, read back and not copied from the memo. The
    // current item exists, since SelectedItem found a valid row.
    LBItems->currentItem()->setText(QString::fromStdString(item->Text()));
}

// Does for title, label format, margins and axis background what PartPens does for pens: an
// existing editor is reloaded for the current axis, a missing one is made only when asked for and
// in view.
void TFormDuvAxis::PartShapes(bool makeShown)
{
    // Decides which editor is made: the margins have their own form, while the other two kinds use
    // the shape form and differ in the tabs they show.
    enum class Kind { Shape, Margins, Back };
    struct Place {
        const char* Panel;
        Kind What;
        TPersistent* (*Of)(TChartAxis*);
    };
    // As in PartPens, a panel name here finds the host and keys the editor. The functions take the
    // axis as an argument, so the static list serves any axis.
    static const Place places[] = {
        {"PanelTitleFormat", Kind::Shape, [](TChartAxis* a) -> TPersistent* { return a->GetTitle(); }},
        {"PanelLabelsFormat", Kind::Shape, [](TChartAxis* a) -> TPersistent* { return a->Labels().Format(); }},
        {"PanelLabelsMargins", Kind::Margins,
         [](TChartAxis* a) -> TPersistent* { return a->Labels().Format()->Margins(); }},
        {"PanelLabelsBack", Kind::Back, [](TChartAxis* a) -> TPersistent* { return a->GetShape(); }},
    };
    for (const Place& place : places) {
        QWidget* panel = Built().Control(place.Panel);
        TDuvEditorForm*& editor = subEditors_[place.Panel];
        // Fetched anew on each call, because after a switch of axis the part belongs to another
        // object.
        TPersistent* edited = place.Of(axis_);
        if (editor) {
            editor->RefreshControls(edited);
            continue;
        }
        // Made the first time its sub-tab shows.
        if (!makeShown || !panel->isVisibleTo(this)) continue;
        editor = EmbedScrolledWith(panel, [&](QWidget* host) -> TDuvEditorForm* {
            if (place.What == Kind::Margins) return TDuvEditorForm::Embed<TMarginsEditor>(edited, host);
            auto* shape = TFormDuvShape::CreateForShape(this, dynamic_cast<TDuvCustomShape*>(edited), host);
            // The axis background has no text of its own.
            if (place.What == Kind::Back) shape->PC1->setTabVisible(shape->PC1->indexOf(shape->TabFont), false);
            return shape;
        });
    }
}

// False also when there is no current axis, so callers need no test of their own.
bool TFormDuvAxis::IsCustomAxis() const { return axis_ && IsCustomAxisOfItsChart(*axis_); }

// Offers the formats that suit the axis and shows the one in use. A date and time axis gets date
// formats when its range spans more than 1, and time formats otherwise: 45000 to 45030 spans 30
// and gets dates, 45000.25 to 45000.75 spans 0.5 and gets times. Any other axis gets number
// formats.
void TFormDuvAxis::LoadLabelsFormat()
{
    const bool dateTime = axis_->ShowsDateTime();
    const TFormatSettings& fs = FormatSettings();
    std::vector<std::string> items;
    std::string shown;
    if (dateTime) {
        const double span = axis_->Maximum() - axis_->Minimum();
        if (span > 1)
            items = {fs.ShortDateFormat, fs.LongDateFormat, "yyyy-mm-dd", "mm-dd-yyyy", "dd-mm-yyyy",
                     "ddd",              "dddd",            "mmm",        "mmmm"};
        else
            items = {fs.ShortTimeFormat, fs.LongTimeFormat, "hh:nn", "hh:nn:ss", "hh:nn:ss.zzz"};
        // An axis without a format of its own shows the default for its span. This fills only the
        // box; the axis keeps its empty format until the user changes the text.
        shown = axis_->DateTimeFormat().empty() ? DateOrTimeFormat(span) : axis_->DateTimeFormat();
        LFormat->setText("DateTime For&mat:");
    } else {
        // The list shows and reads back the locale's separators, the presets too.
        for (const std::string& preset : DefaultNumberFormats()) items.push_back(NumberTextToLocale(preset));
        // An empty number format is shown as its default in the same way. Where the comma is the
        // decimal separator and the point groups thousands, it reads "#.##0,###".
        shown = NumberTextToLocale(axis_->AxisValuesFormat().empty() ? "#,##0.###" : axis_->AxisValuesFormat());
        LFormat->setText("Values For&mat:");
    }
    // A format that is not among the presets joins the list at the end, so it can be chosen again;
    // one that is already there is not added twice.
    if (std::find(items.begin(), items.end(), shown) == items.end()) items.push_back(shown);
    // Clearing, filling and setting the text would each reach CBFormatChange, which could write an
    // empty or foreign format to the axis.
    const QSignalBlocker blocker(CBFormat);
    CBFormat->clear();
    for (const std::string& item : items) CBFormat->addItem(QString::fromStdString(item));
    // The spoken name follows the label set above, without its shortcut mark: "Values For&mat:"
    // becomes "Values Format:".
    CBFormat->setAccessibleName(LFormat->text().remove('&'));
    CBFormat->setEditText(QString::fromStdString(shown));
}

// Writes the text of the box to the axis at each change. Date and time formats are stored as
// typed. Number formats are shown in the user's notation, so they are converted back, the reverse
// of what LoadLabelsFormat did. An emptied box stores an empty format, which the next load shows
// as the default.
void TFormDuvAxis::CBFormatChange()
{
    if (refreshing_) return;
    const std::string text = CBFormat->currentText().toStdString();
    if (axis_->ShowsDateTime())
        axis_->SetDateTimeFormat(text);
    else
        axis_->SetAxisValuesFormat(NumberTextFromLocale(text));
}

void TFormDuvAxis::BFormatClick()
{
    std::string result;
    // The dialog gets and returns text in the notation of the box. Its result goes to the box and
    // not straight to the axis, so the conversion happens in one place.
    if (TFormatEditor::EditFormat(this, CBFormat->currentText().toStdString(), result, axis_->ShowsDateTime()))
        CBFormat->setEditText(QString::fromStdString(result));  // written by the change handler
}

// Shows both ends rounded to whole percents, 33.4 as 33 and 12.5 as 13. The boxes are set quietly,
// so the axis keeps its exact ends until the user changes one.
void TFormDuvAxis::LoadPosition()
{
    SetValueQuietly(EStart, static_cast<int>(std::lround(axis_->StartPosition())));
    SetValueQuietly(EEnd, static_cast<int>(std::lround(axis_->EndPosition())));
    CBHorizontal->setEnabled(IsCustomAxis());
    SetCheckedQuietly(CBHorizontal, axis_->Horizontal());
}

// Accepts a start only when it lies strictly before the end. With the axis from 20 to 60, entering
// 59 is written, while entering 60 puts the box back to 20. The comparison uses the exact end, not
// the rounded one in the other box.
void TFormDuvAxis::EStartChange()
{
    if (refreshing_) return;
    if (EStart->value() < axis_->EndPosition())
        axis_->SetStartPosition(EStart->value());
    else
        SetValueQuietly(EStart, static_cast<int>(std::lround(axis_->StartPosition())));
}

// The mirror of EStartChange: the end must lie strictly after the start. With the axis from 20 to
// 60, entering 21 is written and entering 20 puts the box back to 60.
void TFormDuvAxis::EEndChange()
{
    if (refreshing_) return;
    if (EEnd->value() > axis_->StartPosition())
        axis_->SetEndPosition(EEnd->value());
    else
        SetValueQuietly(EEnd, static_cast<int>(std::lround(axis_->EndPosition())));
}

void TFormDuvAxis::CBHorizontalClick()
{
    // The six standard axes keep their direction.
    if (!IsCustomAxis()) {
        // The box goes back to the direction the axis has, and no callback is called.
        SetCheckedQuietly(CBHorizontal, axis_->Horizontal());
        return;
    }
    axis_->SetHorizontal(CBHorizontal->isChecked());
    // Both callbacks are optional and run after the axis has turned, so a listener already sees
    // the new direction. The first is told which axis it was, the second only that a turn took
    // place.
    if (OnChangeHorizAxis) OnChangeHorizAxis(axis_);
    if (OnHorizAxisChange) OnHorizAxisChange();
}

// Registers the page under its class name, with the function that creates it and its control
// table, so that it can be made by name.
void DuvEdiAxisInitialization()
{
    RegisterEditorFormClass("TFormDuvAxis", &CreateEditorFormOf<TFormDuvAxis>, &TFormDuvAxis::Table());
}

// Takes the registration back; the name must stay the same as the one registered above.
void DuvEdiAxisFinalization() { UnregisterEditorFormClass("TFormDuvAxis"); }
