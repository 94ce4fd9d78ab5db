/*
 * Builds the page that edits one chart series and keeps its controls in step with it. A control
 * table describes the widgets: rows with a property go through the binder, while the others are
 * filled by the Show methods and written back by handlers once Writable() agrees. Choosing a
 * series runs from CBSeriesChange through LoadSeries and Rebind to OpenSeriesEditor, which embeds
 * the editor registered for the series' class. The edited series is held as a reference and as a
 * bare address, because chart events arrive in PanelEvent while a series is already going. Source
 * editors are asked before they are replaced.
 */
#include "chart/editor/DuvEdiSeri.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiSeriMarks.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The four fixed data source styles; registered source kinds follow them.
enum { dsManual = 0, dsRandom = 1, dsSeries = 2, dsFunction = 3, dsFirstKind = 4 };
// The three fixed items of the axis combos; custom axes follow them.
constexpr int kFixedAxisItems = 3;
// The axis list's first custom axis.
constexpr int kFirstCustomAxis = 6;

// GetMarksStyleItems hands these out translated. The same fifteen names, in the same order, stand
// as the choices of RGMarkStyle in the table below, so a name added or moved here has to be added
// or moved there too. "Label, Percent and Value" is a single name with a comma in it.
const std::vector<std::string>& MarkStyleNames()
{
    static const std::vector<std::string> names{
        "Value", "Percent", "Label Only", "Label and Percent", "Label and Value", "Legend", "Percent Total",
        "Label and Percent Total", "X value", "X and Y values", "Series Title", "Point Index", "Percent Relative",
        "Label, Percent and Value", "Label Or Value"};
    return names;
}

// Each call makes a new line series, whose life the returned pointer holds. The table is written
// for TChartSeries, and a line series is the concrete class that stands for it.
std::shared_ptr<TPersistent> SampleSeries() { return std::make_shared<TLineSeries>(nullptr); }

// Why input rows of the series page are not bound through the table.
constexpr const char* kDepthAuto = "a depth of -1 stands for Auto, which the box shows and the edit clears";
// Handlers of such rows convert both ways: NumberTextToLocale when the series' format is shown and
// NumberTextFromLocale before it is stored. A path that forgets one of the two would mix the
// notations in the series.
constexpr const char* kLocaleFormat = "shown in the user's number notation, stored in the file's";
// In these combos an item below kFixedAxisItems is read by its index and an item from there on by
// the axis in its data, which a plain property row could not tell apart.
constexpr const char* kAxisChoice = "lists the chart's custom axes after the fixed choices";
// The three sort controls act together: a change to the list or the direction rewrites the order
// of all the value lists and then moves the points.
constexpr const char* kSorts = "sorts the points at once, by a value list chosen by its name";
// Such flags are connected in one loop over MarksFlags() in the constructor, not through the
// binder.
constexpr const char* kMarksFlag = "a flag of the marks that is not published";
constexpr const char* kMarkRow = "edits the marks or the child chosen in the list";
// The count lives in the series' SampleCount, where 0 means that the series' default count is
// used.
constexpr const char* kSampleCount = "the number of sample values is not published; Apply uses it";

// The table is built at the first call and shared afterwards by the constructor, Table() and the
// registration. A row carries either the property the binder edits or, as Unbound, the reason why
// code here handles it. The constructor looks rows up by name and widget type, so renaming a row
// or changing its kind has to be followed there.
const TControlTable& SeriesTable()
{
    using K = TControlKind;
    // Rows name their parent, and the parent's row stands above theirs. The order of choices
    // carries meaning where handlers use the index as a value: CBHorizAxis and CBVertAxis cast it
    // to the axis enums, CBSortBy takes 0 as None and 1 as Text, and the first four entries of
    // CBDataSourcestyle match dsManual to dsFunction.
    static const TControlTable table{
        .Name = "FormDuvSeries",
        .Caption = "Series",
        .DesignClient = {470, 330},
        .Edited = &TChartSeries::StaticClass,
        .Sample = &SampleSeries,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelTop", .Accessible = "Series", .Place = {0, 0, 470, 34},
             .Parent = "LayoutForm"},
            {.Kind = K::ComboBox, .Name = "CBSeries", .Accessible = "Series", .Place = {4, 6, 150, 22},
             .Parent = "PanelTop", .Unbound = "chooses the series the page edits"},
            {.Kind = K::Label, .Name = "ImageSeries", .Accessible = "Series type", .Place = {160, 5, 24, 24},
             .Parent = "PanelTop"},
            {.Kind = K::Label, .Name = "LabelSeriesClass", .Accessible = "Series type", .Place = {188, 9, 190, 16},
             .Anchors = faLeft | faTop | faRight, .Parent = "PanelTop"},
            {.Kind = K::CheckBox, .Name = "CBPersistent", .Caption = "Persistent", .Place = {380, 8, 50, 20},
             .Anchors = faTop | faRight, .Parent = "PanelTop", .Unbound = "sets one flag of the series' editing style, which is not published",
             .Hidden = true, .MayOverlap = true},
            {.Kind = K::ToolButton, .Name = "PaintBox1", .Hint = "Color", .Place = {436, 5, 30, 24},
             .Anchors = faTop | faRight, .Parent = "PanelTop"},
            {.Kind = K::PageControl, .Name = "PageSeries", .Accessible = "Series pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TheTabSheet", .Caption = "Format", .Parent = "PageSeries"},
            // General
            {.Kind = K::TabSheet, .Name = "TabGeneral", .Caption = "General", .Parent = "PageSeries"},
            {.Kind = K::VBox, .Name = "LayoutGeneral", .Parent = "TabGeneral", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "General pages", .Parent = "LayoutGeneral",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBGeneral", .Caption = "General:", .Place = {4, 2, 198, 96},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "C&ursor:", .Place = {6, 20, 50, 16}, .Parent = "GBGeneral",
             .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {58, 16, 100, 22},
             .Parent = "GBGeneral", .Unbound = "names the cursors; the series keeps a cursor's number"},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor", .Place = {160, 16, 24, 22},
             .Parent = "GBGeneral"},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "&Depth:", .Place = {6, 48, 50, 16}, .Parent = "GBGeneral",
             .Buddy = "EDepth"},
            {.Kind = K::SpinEdit, .Name = "EDepth", .Caption = "&Depth:", .Place = {58, 44, 60, 22},
             .Parent = "GBGeneral", .Min = 0, .Max = 1200, .Unbound = kDepthAuto},
            {.Kind = K::CheckBox, .Name = "CBDepth", .Caption = "Auto", .Place = {124, 46, 60, 20},
             .Parent = "GBGeneral", .Unbound = kDepthAuto},
            {.Kind = K::GroupBox, .Name = "GBFormats", .Caption = "Formats:", .Place = {4, 100, 198, 76},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LValues", .Caption = "Values:", .Place = {6, 20, 56, 16}, .Parent = "GBFormats",
             .Buddy = "CBFormat"},
            {.Kind = K::ComboBox, .Name = "CBFormat", .Accessible = "Values", .Place = {64, 16, 104, 22},
             .Parent = "GBFormats", .Unbound = kLocaleFormat},
            {.Kind = K::Button, .Name = "Button1", .Caption = "...", .Hint = "Values format", .Place = {170, 16, 24, 22},
             .Parent = "GBFormats"},
            {.Kind = K::Label, .Name = "LPercents", .Caption = "Percents:", .Place = {6, 48, 56, 16},
             .Parent = "GBFormats", .Buddy = "EPercentFormat"},
            {.Kind = K::Edit, .Name = "EPercentFormat", .Caption = "Percents:", .Place = {64, 44, 104, 22},
             .Parent = "GBFormats", .Unbound = kLocaleFormat},
            {.Kind = K::Button, .Name = "Button2", .Caption = "...", .Hint = "Percents format",
             .Place = {170, 44, 24, 22}, .Parent = "GBFormats"},
            // The right column keeps within the room the tab has beside the tree at the editor's default
            // size, with the page's vertical scroll bar shown.
            {.Kind = K::GroupBox, .Name = "GBHorizAxis", .Caption = "Horizontal Axis:", .Place = {206, 2, 186, 46},
             .Parent = "TabOptions"},
            {.Kind = K::ComboBox, .Name = "CBHorizAxis", .Accessible = "Horizontal Axis", .Place = {6, 18, 98, 22},
             .Parent = "GBHorizAxis", .Choices = {"Top", "Bottom", "Top and Bottom"}, .Unbound = kAxisChoice},
            {.Kind = K::CheckBox, .Name = "CBXDateTime", .Caption = "Dat&eTime", .Place = {106, 19, 78, 20},
             .Parent = "GBHorizAxis", .Property = "XValues.DateTime"},
            {.Kind = K::GroupBox, .Name = "GBVertAxis", .Caption = "Vertical Axis:", .Place = {206, 50, 186, 46},
             .Parent = "TabOptions"},
            {.Kind = K::ComboBox, .Name = "CBVertAxis", .Accessible = "Vertical Axis", .Place = {6, 18, 98, 22},
             .Parent = "GBVertAxis", .Choices = {"Left", "Right", "Left and Right"}, .Unbound = kAxisChoice},
            {.Kind = K::CheckBox, .Name = "CBYDateTime", .Caption = "D&ateTime", .Place = {106, 19, 78, 20},
             .Parent = "GBVertAxis", .Property = "YValues.DateTime"},
            {.Kind = K::CheckBox, .Name = "CBZDateTime", .Caption = "&Z DateTime", .Place = {206, 174, 120, 20},
             .Parent = "TabOptions", .Unbound = "edits the depth values of whichever list holds them", .Hidden = true},
            {.Kind = K::CheckBox, .Name = "CBShowInEditor", .Caption = "Show in this editor",
             .Place = {4, 178, 160, 20}, .Parent = "TabOptions",
             .Unbound = "a choice of the editor's series list, not stored with the series", .Hidden = true},
            {.Kind = K::GroupBox, .Name = "GBSort", .Caption = "&Sort:", .Place = {206, 98, 186, 72},
             .Parent = "TabOptions"},
            {.Kind = K::ComboBox, .Name = "CBSortBy", .Accessible = "Sort", .Place = {6, 18, 80, 22},
             .Parent = "GBSort", .Choices = {"None", "Text"}, .Unbound = kSorts},
            {.Kind = K::ComboBox, .Name = "CBSortOrder", .Accessible = "Sort order", .Place = {90, 18, 92, 22},
             .Parent = "GBSort", .Choices = {"Ascending", "Descending"}, .Unbound = kSorts},
            {.Kind = K::CheckBox, .Name = "CBCaseSensitive", .Caption = "Case Sensitive", .Place = {6, 46, 140, 20},
             .Parent = "GBSort", .Unbound = kSorts},
            {.Kind = K::Button, .Name = "BVisual", .Caption = "Visual...", .Place = {4, 180, 80, 24},
             .Parent = "TabOptions", .Hidden = true},
            {.Kind = K::TabSheet, .Name = "TabLegend", .Caption = "Legend", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBShowInLegend", .Caption = "&Visible", .Place = {6, 6, 100, 20},
             .Parent = "TabLegend", .Property = "ShowInLegend"},
            {.Kind = K::Label, .Name = "LLegendText", .Caption = "&Text:", .Place = {110, 8, 40, 16},
             .Parent = "TabLegend", .Buddy = "ELegendText"},
            {.Kind = K::Edit, .Name = "ELegendText", .Caption = "&Text:", .Place = {152, 4, 200, 22},
             .Parent = "TabLegend", .Property = "LegendTitle", .WhileTyped = true},
            {.Kind = K::Panel, .Name = "PanelLegendPicture", .Accessible = "Picture", .Place = {0, 30, 456, 200},
             .Anchors = faAll, .Parent = "TabLegend"},
            {.Kind = K::TabSheet, .Name = "TabHover", .Caption = "Hover", .Parent = "PageControl1"},
            // Marks
            {.Kind = K::TabSheet, .Name = "TabMarks", .Caption = "Marks", .Parent = "PageSeries"},
            {.Kind = K::VBox, .Name = "LayoutMarks", .Parent = "TabMarks", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControlMarks", .Accessible = "Marks pages", .Parent = "LayoutMarks",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabSheet1", .Caption = "Style", .Parent = "PageControlMarks"},
            {.Kind = K::CheckBox, .Name = "CBMarksVisible", .Caption = "&Visible", .Place = {6, 6, 140, 20},
             .Parent = "TabSheet1", .Property = "Marks.Visible"},
            {.Kind = K::CheckBox, .Name = "CBAllVisible", .Caption = "All Series Visi&ble", .Place = {6, 28, 160, 20},
             .Parent = "TabSheet1", .Unbound = "sets the marks of every series of the chart"},
            {.Kind = K::Label, .Name = "LEvery", .Caption = "Draw &every:", .Place = {6, 56, 80, 16},
             .Parent = "TabSheet1", .Buddy = "EMarksEvery"},
            {.Kind = K::SpinEdit, .Name = "EMarksEvery", .Caption = "Draw &every:", .Place = {88, 52, 60, 22},
             .Parent = "TabSheet1", .Property = "Marks.DrawEvery", .Min = 1, .Max = 5000},
            {.Kind = K::Label, .Name = "LAngleCaption", .Caption = "&Angle:", .Place = {6, 84, 50, 16},
             .Parent = "TabSheet1", .Buddy = "TBAngle"},
            {.Kind = K::TrackBar, .Name = "TBAngle", .Caption = "&Angle:", .Place = {56, 80, 100, 24},
             .Parent = "TabSheet1", .Property = "Marks.Angle", .Min = 0, .Max = 360, .Frequency = 45,
             .ShownIn = "LAngle"},
            {.Kind = K::Label, .Name = "LAngle", .Accessible = "Angle value", .Place = {160, 84, 30, 16},
             .Parent = "TabSheet1"},
            {.Kind = K::CheckBox, .Name = "CBMultiLine", .Caption = "&Multi line", .Place = {200, 6, 170, 20},
             .Parent = "TabSheet1", .Property = "Marks.MultiLine", .EnabledWhen = MultiLineMarks},
            {.Kind = K::CheckBox, .Name = "CBFontSeriesColor", .Caption = "&Font Series Color",
             .Place = {200, 28, 170, 20}, .Parent = "TabSheet1", .Unbound = kMarksFlag},
            {.Kind = K::CheckBox, .Name = "CBMarkClip", .Caption = "Cl&ipped", .Place = {200, 50, 170, 20},
             .Parent = "TabSheet1", .Property = "Marks.Clip"},
            {.Kind = K::CheckBox, .Name = "CBAutoPos", .Caption = "Auto Position", .Place = {200, 72, 170, 20},
             .Parent = "TabSheet1", .Property = "Marks.AutoPosition"},
            {.Kind = K::CheckBox, .Name = "CBSoftClip", .Caption = "Soft Clip", .Place = {200, 94, 170, 20},
             .Parent = "TabSheet1", .Property = "Marks.SoftClip"},
            {.Kind = K::CheckBox, .Name = "CBOnTop", .Caption = "On &Top", .Place = {200, 116, 170, 20},
             .Parent = "TabSheet1", .Unbound = kMarksFlag},
            {.Kind = K::CheckBox, .Name = "CBTransparent", .Caption = "Tr&ansparent", .Place = {200, 138, 170, 20},
             .Parent = "TabSheet1", .Property = "Marks.Transparent"},
            {.Kind = K::CheckBox, .Name = "CBSeriesTransp", .Caption = "&Use Series Transparency",
             .Place = {200, 160, 190, 20}, .Parent = "TabSheet1", .Property = "Marks.UseSeriesTransparency"},
            {.Kind = K::TabSheet, .Name = "TabMarksText", .Caption = "Text", .Parent = "PageControlMarks"},
            {.Kind = K::ListBox, .Name = "LBChildren", .Accessible = "Children", .Place = {4, 4, 100, 150},
             .Parent = "TabMarksText", .Choices = {"Default"}, .Unbound = "chooses the marks or the child the text pages edit"},
            {.Kind = K::Button, .Name = "BAdd", .Caption = "+", .Hint = "Add", .Place = {4, 158, 30, 22},
             .Parent = "TabMarksText"},
            {.Kind = K::Button, .Name = "BDelete", .Caption = "-", .Hint = "Delete", .Place = {38, 158, 30, 22},
             .Parent = "TabMarksText"},
            {.Kind = K::ComboBox, .Name = "CBLayout", .Accessible = "Layout", .Place = {4, 184, 100, 22},
             .Parent = "TabMarksText", .Property = "Marks.ChildLayout", .Choices = {"Top Bottom", "Left Right"}},
            {.Kind = K::PageControl, .Name = "PageMarksItems", .Accessible = "Text pages",
             .Place = {108, 0, 346, 210}, .Anchors = faAll, .Parent = "TabMarksText"},
            {.Kind = K::TabSheet, .Name = "TabSheet4", .Caption = "Options", .Parent = "PageMarksItems"},
            {.Kind = K::Label, .Name = "LMarkStyle", .Caption = "&Style:", .Place = {6, 8, 70, 16},
             .Parent = "TabSheet4", .Buddy = "RGMarkStyle"},
            {.Kind = K::ComboBox, .Name = "RGMarkStyle", .Accessible = "Style", .Place = {80, 4, 170, 22},
             .Parent = "TabSheet4",
             .Choices = {"Value", "Percent", "Label Only", "Label and Percent", "Label and Value", "Legend",
                         "Percent Total", "Label and Percent Total", "X value", "X and Y values", "Series Title",
                         "Point Index", "Percent Relative", "Label, Percent and Value", "Label Or Value"},
             .Unbound = kMarkRow},
            {.Kind = K::Label, .Name = "LTextAlign", .Caption = "&Text Align:", .Place = {6, 36, 70, 16},
             .Parent = "TabSheet4", .Buddy = "CBTextAlign"},
            {.Kind = K::ComboBox, .Name = "CBTextAlign", .Accessible = "Text Align", .Place = {80, 32, 100, 22},
             .Parent = "TabSheet4", .Choices = {"Left", "Right", "Center"}, .Unbound = kMarkRow},
            {.Kind = K::CheckBox, .Name = "CBMarkChildVisible", .Caption = "&Visible", .Place = {6, 62, 120, 20},
             .Parent = "TabSheet4", .Unbound = kMarkRow},
            {.Kind = K::TabSheet, .Name = "TabMarksFormat", .Caption = "Format", .Parent = "PageMarksItems"},
            {.Kind = K::TabSheet, .Name = "TabSymbol", .Caption = "Symbol", .Parent = "PageControlMarks"},
            {.Kind = K::TabSheet, .Name = "TabSheet2", .Caption = "Arrows", .Parent = "PageControlMarks"},
            {.Kind = K::VBox, .Name = "LayoutArrows", .Parent = "TabSheet2", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageArrows", .Accessible = "Arrows pages", .Parent = "LayoutArrows",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabSheet3", .Caption = "Options", .Parent = "PageArrows"},
            {.Kind = K::Label, .Name = "LHead", .Caption = "&Arrow head:", .Place = {6, 8, 80, 16},
             .Parent = "TabSheet3", .Buddy = "CBHead"},
            {.Kind = K::ComboBox, .Name = "CBHead", .Accessible = "Arrow head", .Place = {90, 4, 90, 22},
             .Parent = "TabSheet3", .Property = "Marks.Callout.ArrowHead", .Choices = {"None", "Line", "Solid"}},
            {.Kind = K::Label, .Name = "LHeadSize", .Caption = "&Size:", .Place = {6, 36, 80, 16},
             .Parent = "TabSheet3", .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "&Size:", .Place = {90, 32, 70, 22},
             .Parent = "TabSheet3", .Property = "Marks.Callout.ArrowHeadSize", .Min = -1000, .Max = 1000},
            {.Kind = K::Label, .Name = "LArrowLength", .Caption = "&Length:", .Place = {6, 64, 80, 16},
             .Parent = "TabSheet3", .Buddy = "SEArrowLength"},
            {.Kind = K::SpinEdit, .Name = "SEArrowLength", .Caption = "&Length:", .Place = {90, 60, 70, 22},
             .Parent = "TabSheet3", .Property = "Marks.Callout.Length", .Min = -1000, .Max = 1000},
            {.Kind = K::Label, .Name = "LArrowDist", .Caption = "&Distance:", .Place = {6, 92, 80, 16},
             .Parent = "TabSheet3", .Buddy = "EArrowDist"},
            {.Kind = K::SpinEdit, .Name = "EArrowDist", .Caption = "&Distance:", .Place = {90, 88, 70, 22},
             .Parent = "TabSheet3", .Property = "Marks.Callout.Distance", .Min = -1000, .Max = 1000},
            {.Kind = K::TabSheet, .Name = "TabArrowBorder", .Caption = "Border", .Parent = "PageArrows"},
            {.Kind = K::TabSheet, .Name = "TabArrowPointer", .Caption = "Pointer", .Parent = "PageArrows"},
            {.Kind = K::TabSheet, .Name = "TabMargins", .Caption = "Margins", .Parent = "PageControlMarks"},
            {.Kind = K::TabSheet, .Name = "TabMarksGallery", .Caption = "Gallery", .Parent = "PageControlMarks"},
            {.Kind = K::VBox, .Name = "LayoutMarksGallery", .Parent = "TabMarksGallery", .Margin = 0},
            {.Kind = K::Custom, .Name = "MarksGallery", .Accessible = "Marks looks", .Parent = "LayoutMarksGallery",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            // Data source
            {.Kind = K::TabSheet, .Name = "TabDataSource", .Caption = "Data Source", .Parent = "PageSeries"},
            {.Kind = K::VBox, .Name = "LayoutData", .Parent = "TabDataSource", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanTop", .Accessible = "Data Source", .Place = {0, 0, 460, 30},
             .Parent = "LayoutData"},
            {.Kind = K::ComboBox, .Name = "CBDataSourcestyle", .Accessible = "Data Source", .Place = {4, 4, 160, 22},
             .Parent = "PanTop", .Choices = {"Manual", "Random", "Series", "Function"},
             .Unbound = "chooses where the points come from; the page below changes with it"},
            {.Kind = K::Button, .Name = "NewDataButton", .Caption = "&New...", .Place = {170, 3, 70, 24},
             .Parent = "PanTop", .Hidden = true},
            {.Kind = K::Button, .Name = "EditDataButton", .Caption = "&Edit...", .Place = {244, 3, 70, 24},
             .Parent = "PanTop", .Hidden = true},
            {.Kind = K::Button, .Name = "DeleteDataButton", .Caption = "&Delete", .Place = {318, 3, 70, 24},
             .Parent = "PanTop", .Hidden = true},
            {.Kind = K::Panel, .Name = "Panel2", .Accessible = "Data", .Parent = "LayoutData", .Stretch = 1},
            {.Kind = K::VBox, .Name = "LayoutGrid", .Parent = "Panel2", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGrid1", .Caption = "Data", .Parent = "LayoutGrid", .Stretch = 1,
             .Class = "TChartGrid"},
            {.Kind = K::Custom, .Name = "ChartGridNavigator1", .Accessible = "Data navigator", .Parent = "LayoutGrid",
             .Class = "TChartGridNavigator"},
            {.Kind = K::Panel, .Name = "PanelRandomSource", .Accessible = "Random", .Place = {0, 0, 460, 70},
             .Parent = "LayoutData", .Hidden = true},
            {.Kind = K::Label, .Name = "LSamples", .Caption = "&Number of sample values:", .Place = {6, 10, 176, 16},
             .Parent = "PanelRandomSource", .Buddy = "ESamples"},
            {.Kind = K::Edit, .Name = "ESamples", .Caption = "&Number of sample values:", .Place = {186, 6, 80, 22},
             .Parent = "PanelRandomSource", .Unbound = kSampleCount},
            {.Kind = K::CheckBox, .Name = "CBSamplesDefault", .Caption = "&Default", .Place = {272, 8, 90, 20},
             .Parent = "PanelRandomSource", .Unbound = kSampleCount},
            {.Kind = K::Button, .Name = "BApplyRandom", .Caption = "&Apply", .Place = {6, 38, 75, 25},
             .Parent = "PanelRandomSource"},
            {.Kind = K::Button, .Name = "Button3", .Caption = "&Clear", .Place = {86, 38, 75, 25},
             .Parent = "PanelRandomSource"},
            {.Kind = K::Panel, .Name = "PanelSeriesSource", .Accessible = "Series source", .Place = {0, 0, 460, 70},
             .Parent = "LayoutData", .Hidden = true},
            {.Kind = K::Label, .Name = "LSeriesSource", .Caption = "&Series:", .Place = {6, 10, 50, 16},
             .Parent = "PanelSeriesSource", .Buddy = "CBSeriesSource"},
            {.Kind = K::ComboBox, .Name = "CBSeriesSource", .Accessible = "Series", .Place = {60, 6, 170, 22},
             .Parent = "PanelSeriesSource", .Unbound = "a series chosen here becomes the source only with Apply"},
            {.Kind = K::Button, .Name = "BApplySource", .Caption = "&Apply", .Place = {6, 38, 75, 25},
             .Parent = "PanelSeriesSource"},
            {.Kind = K::Button, .Name = "BClearSource", .Caption = "&Clear", .Place = {86, 38, 75, 25},
             .Parent = "PanelSeriesSource"},
            {.Kind = K::Stretch, .Name = "StretchData", .Parent = "LayoutData"},
        },
    };
    return table;
}

// The pointer passes through the item as void*, so T has to be the type it was stored as; the cast
// checks nothing. An item without data, such as "None" in the sort combo, gives null, and
// CBSortByChange relies on that.
template <class T>
T* ItemObject(const QComboBox* combo, int index)
{
    // A combo with nothing chosen reports index -1, which ends here as null.
    if (index < 0 || index >= combo->count()) return nullptr;
    return static_cast<T*>(combo->itemData(index).value<void*>());
}

// The text with its "%s" replaced by value.
std::string FillIn(std::string text, const std::string& value)
{
    // One replacement is made, at the first "%s": "Editing %s" with "Sales" finds position 8,
    // replaces two characters and gives "Editing Sales". A text without the mark comes back
    // unchanged, and a "%s" inside the value is not filled again.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The const is cast away because the variant carries a plain void*. The item does not own the
// object, so combos holding such pointers are refilled when the series changes. findData with the
// same wrapping finds the item again.
QVariant ObjectData(const void* object) { return QVariant::fromValue(const_cast<void*>(object)); }

// The series combo holds its series as the series list's rows do, since the list mirrors itself into it.
QVariant SeriesItemData(TCustomChartSeries* series) { return QVariant::fromValue(reinterpret_cast<quintptr>(series)); }

// The number is turned back into the base pointer it was made from and only then cast down. Going
// straight to TChartSeries would skip both the type check and any pointer adjustment. A series
// that is no TChartSeries gives null, which CBSeriesChange treats as nothing chosen.
TChartSeries* SeriesOfItem(const QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count()) return nullptr;
    return dynamic_cast<TChartSeries*>(reinterpret_cast<TCustomChartSeries*>(combo->itemData(index).value<quintptr>()));
}

std::string ComboText(const QComboBox* combo) { return combo->currentText().toStdString(); }

// A throwaway source of a registered kind, to ask it what its class answers.
std::unique_ptr<TDuvSeriesSource> SampleSource(const TClassInfo* kind)
{
    if (!kind) return nullptr;
    // The class makes a TPersistent, which may turn out to be no series source. Until the cast
    // below has succeeded, this pointer owns it.
    std::unique_ptr<TPersistent> made(kind->Create(nullptr));
    auto* source = dynamic_cast<TDuvSeriesSource*>(made.get());
    // Ownership passes to the returned pointer only when the cast worked. Otherwise the made
    // object is still owned here, is destroyed on return, and the caller gets null.
    if (source) made.release();
    return std::unique_ptr<TDuvSeriesSource>(source);
}

// The list of depth values of a 3D series; flat series answer their Y list for the depth axes,
// which is no list of their own.
TChartValueList* DepthValueList(const TChartSeries& series)
{
    // Without a chart there are no depth axes to ask, so the answer is null and the Z DateTime box
    // stays hidden.
    TCustomAxisPanel* chart = series.ParentChart();
    if (!chart) return nullptr;
    // The depth axis is asked before the top depth axis, and the first list that is neither the X
    // nor the Y list wins.
    for (TChartAxis* axis : {chart->DepthAxis(), chart->DepthTopAxis()}) {
        TChartValueList* list = series.GetAxisValueList(axis);
        if (list && list != series.XValues() && list != series.YValues()) return list;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- creation

TFormDuvSeries::TFormDuvSeries(QWidget* owner) : TDuvEditorForm(owner)
{
    BorderIcons = TBorderIcons{biSystemMenu};
    // Has to come before the lookups below: they fetch the widgets this call makes from the table.
    BuildControls(SeriesTable());
    // At the sheet's width beside the tree the form is narrower than designed.
    FollowAnchors(this);
    const TBuiltForm& b = Built();
    PanelTop = b.Get<QFrame>("PanelTop");
    CBSeries = b.Get<QComboBox>("CBSeries");
    CBSeries->setMaxVisibleItems(16);
    ImageSeries = b.Get<QLabel>("ImageSeries");
    LabelSeriesClass = b.Get<QLabel>("LabelSeriesClass");
    PaintBox1 = b.Get<QToolButton>("PaintBox1");
    PaintBox1->setCursor(Qt::PointingHandCursor);
    PageSeries = b.Get<QTabWidget>("PageSeries");
    TheTabSheet = b.Control("TheTabSheet");
    TabGeneral = b.Control("TabGeneral");
    TabMarks = b.Control("TabMarks");
    TabDataSource = b.Control("TabDataSource");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabLegend = b.Control("TabLegend");
    TabHover = b.Control("TabHover");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    EDepth = b.Get<QSpinBox>("EDepth");
    CBDepth = b.Get<QCheckBox>("CBDepth");
    CBFormat = b.Get<QComboBox>("CBFormat");
    // The user may type a format that is not in the list, so the handler reads the combo's text
    // and not its index.
    CBFormat->setEditable(true);
    EPercentFormat = b.Get<QLineEdit>("EPercentFormat");
    Button1 = b.Get<QPushButton>("Button1");
    Button2 = b.Get<QPushButton>("Button2");
    GBHorizAxis = b.Get<QGroupBox>("GBHorizAxis");
    GBVertAxis = b.Get<QGroupBox>("GBVertAxis");
    CBHorizAxis = b.Get<QComboBox>("CBHorizAxis");
    CBVertAxis = b.Get<QComboBox>("CBVertAxis");
    CBZDateTime = b.Get<QCheckBox>("CBZDateTime");
    CBShowInEditor = b.Get<QCheckBox>("CBShowInEditor");
    CBSortBy = b.Get<QComboBox>("CBSortBy");
    CBSortOrder = b.Get<QComboBox>("CBSortOrder");
    BVisual = b.Get<QPushButton>("BVisual");
    CBCaseSensitive = b.Get<QCheckBox>("CBCaseSensitive");
    PageControlMarks = b.Get<QTabWidget>("PageControlMarks");
    TabSheet1 = b.Control("TabSheet1");
    TabMarksText = b.Control("TabMarksText");
    TabSymbol = b.Control("TabSymbol");
    TabSheet2 = b.Control("TabSheet2");
    TabMargins = b.Control("TabMargins");
    TabMarksGallery = b.Control("TabMarksGallery");
    CBAllVisible = b.Get<QCheckBox>("CBAllVisible");
    CBFontSeriesColor = b.Get<QCheckBox>("CBFontSeriesColor");
    CBOnTop = b.Get<QCheckBox>("CBOnTop");
    LAngle = b.Get<QLabel>("LAngle");
    LBChildren = b.Get<QListWidget>("LBChildren");
    BAdd = b.Get<QPushButton>("BAdd");
    BDelete = b.Get<QPushButton>("BDelete");
    PageMarksItems = b.Get<QTabWidget>("PageMarksItems");
    TabSheet4 = b.Control("TabSheet4");
    TabMarksFormat = b.Control("TabMarksFormat");
    RGMarkStyle = b.Get<QComboBox>("RGMarkStyle");
    CBTextAlign = b.Get<QComboBox>("CBTextAlign");
    CBMarkChildVisible = b.Get<QCheckBox>("CBMarkChildVisible");
    PageArrows = b.Get<QTabWidget>("PageArrows");
    TabSheet3 = b.Control("TabSheet3");
    TabArrowBorder = b.Control("TabArrowBorder");
    TabArrowPointer = b.Control("TabArrowPointer");
    MarksGallery = b.Get<TChartGalleryPanel>("MarksGallery");
    MarksGallery->setStyleSheet(QStringLiteral("background-color: white"));
    PanTop = b.Get<QFrame>("PanTop");
    CBDataSourcestyle = b.Get<QComboBox>("CBDataSourcestyle");
    CBDataSourcestyle->setMaxVisibleItems(12);
    NewDataButton = b.Get<QPushButton>("NewDataButton");
    EditDataButton = b.Get<QPushButton>("EditDataButton");
    DeleteDataButton = b.Get<QPushButton>("DeleteDataButton");
    Panel2 = b.Get<QFrame>("Panel2");
    ChartGrid1 = b.Get<TChartGrid>("ChartGrid1");
    ChartGridNavigator1 = b.Get<TChartGridNavigator>("ChartGridNavigator1");
    ChartGridNavigator1->SetGrid(ChartGrid1);
    ChartGrid1->SetAllowSeriesChanges(true);
    ChartGrid1->SetShowColors(true);
    PanelRandomSource = b.Get<QFrame>("PanelRandomSource");
    ESamples = b.Get<QLineEdit>("ESamples");
    CBSamplesDefault = b.Get<QCheckBox>("CBSamplesDefault");
    BApplyRandom = b.Get<QPushButton>("BApplyRandom");
    Button3 = b.Get<QPushButton>("Button3");
    PanelSeriesSource = b.Get<QFrame>("PanelSeriesSource");
    CBSeriesSource = b.Get<QComboBox>("CBSeriesSource");
    BApplySource = b.Get<QPushButton>("BApplySource");
    BClearSource = b.Get<QPushButton>("BClearSource");
    CBPersistent = b.Get<QCheckBox>("CBPersistent");
    // The random and series panels keep their designed height; the room below them stays empty.
    PanelRandomSource->setFixedHeight(b.Table().Row("PanelRandomSource").Place.height());
    PanelSeriesSource->setFixedHeight(b.Table().Row("PanelSeriesSource").Place.height());
    // Started at the end of ShowDataSourcePage. As a single shot of one millisecond it fires after
    // control is back in the event loop, when the embedding has finished.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    // After a source editor was embedded the page is shown anew.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (PageSeries->currentWidget() == TabDataSource) PageSeries->currentWidget()->update();
    });
    // RemoveEditorTabs deletes every sheet of PageSeries that is not listed here, since the rest
    // were added by the previous series' editor. A sheet added to PageSeries in the table has to
    // be added here as well, or it goes at the next change of series.
    fixedTabs_ = {TheTabSheet, TabGeneral, TabMarks, TabDataSource};
    // Lets eventFilter see a press on a tab before the tab bar acts on it.
    PageSeries->tabBar()->installEventFilter(this);

    // Made without an owner, so the destructor deletes it by hand.
    chartMarks_ = new TCustomChart(nullptr);
    BuildMarksTemplates(*chartMarks_);

    // The first pages are chosen before the signals are connected below, so no change handler runs
    // while there is no series.
    PageSeries->setCurrentWidget(TheTabSheet);
    PageControlMarks->setCurrentWidget(TabSheet1);
    PageMarksItems->setCurrentWidget(TabSheet4);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so code that
    // selects an item has to call the handler itself, as RefreshSeries does. Signals such as
    // valueChanged and currentTextChanged, used below, also fire when code sets the value, which
    // is why ShowGeneralValues blocks them.
    connect(CBSeries, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBSeriesChange));
    connect(PageSeries, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvSeries::PageSeriesChange));
    // Each tab takes the room it needs, not what the tab before kept (after its editors are placed).
    connect(PageSeries, &QTabWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { KeepRoomAnew(this); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvSeries::PageControl1Change));
    connect(PageControlMarks, &QTabWidget::currentChanged, this,
            Guarded(this, &TFormDuvSeries::PageControlMarksChange));
    // The arrow pages sit inside a marks page, so both page controls report to the same handler.
    connect(PageArrows, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvSeries::PageControlMarksChange));
    connect(PageMarksItems, &QTabWidget::currentChanged, this,
            Guarded(this, &TFormDuvSeries::PageMarksItemsChange));
    connect(PaintBox1, &QToolButton::clicked, this, Guarded(this, &TFormDuvSeries::PaintBox1Click));
    connect(CBCursor, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::SpeedButton1Click));
    connect(CBDepth, &QCheckBox::clicked, this, Guarded(this, &TFormDuvSeries::CBDepthClick));
    connect(EDepth, &QSpinBox::valueChanged, this, Guarded(this, &TFormDuvSeries::EDepthChange));
    connect(CBFormat, &QComboBox::currentTextChanged, this, Guarded(this, &TFormDuvSeries::CBFormatChange));
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::Button1Click));
    connect(EPercentFormat, &QLineEdit::textEdited, this, Guarded(this, &TFormDuvSeries::EPercentFormatChange));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::Button2Click));
    connect(CBHorizAxis, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBHorizAxisChange));
    connect(CBVertAxis, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBVertAxisChange));
    connect(CBZDateTime, &QCheckBox::clicked, this, Guarded(this, &TFormDuvSeries::CBZDateTimeClick));
    connect(CBShowInEditor, &QCheckBox::clicked, this, [this] {
        if (Writable()) series_->ShowInEditor = CBShowInEditor->isChecked();
    });
    connect(CBSortBy, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBSortByChange));
    connect(CBSortOrder, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBSortByChange));
    connect(CBCaseSensitive, &QCheckBox::clicked, this, Guarded(this, &TFormDuvSeries::CBCaseSensitiveClick));
    connect(RGMarkStyle, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::RGMarkStyleClick));
    // Each flag names its check box through a pointer to member. The lambda captures the box
    // itself, so one handler serves them all and a flag added to MarksFlags() is connected without
    // a change here.
    for (const TMarksFlag& flag : MarksFlags()) {
        QCheckBox* box = this->*flag.Box;
        connect(box, &QCheckBox::clicked, this, [this, box] { RunHandler([&] { MarksBoxClick(box); }); });
    }
    connect(CBAllVisible, &QCheckBox::clicked, this, Guarded(this, &TFormDuvSeries::CBAllVisibleClick));
    connect(LBChildren, &QListWidget::currentRowChanged, this, Guarded(this, &TFormDuvSeries::LBChildrenClick));
    connect(BAdd, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::BAddClick));
    connect(BDelete, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::BDeleteClick));
    connect(CBTextAlign, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBTextAlignChange));
    connect(CBMarkChildVisible, &QCheckBox::clicked, this,
            Guarded(this, &TFormDuvSeries::CBMarkChildVisibleClick));
    MarksGallery->OnChangeChart = TNotifyEvent(this, &TFormDuvSeries::MarksGalleryChangeChart);
    connect(CBDataSourcestyle, &QComboBox::activated, this,
            Guarded(this, &TFormDuvSeries::CBDataSourcestyleChange));
    connect(ESamples, &QLineEdit::textEdited, this, Guarded(this, &TFormDuvSeries::ESamplesChange));
    connect(CBSamplesDefault, &QCheckBox::clicked, this, Guarded(this, &TFormDuvSeries::CBSamplesDefaultClick));
    connect(BApplyRandom, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::BApplyRandomClick));
    connect(Button3, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::Button3Click));
    // The table holds pointers to the members, not the functions in them, so a host may set
    // OnNewData, OnEditData or OnDeleteData after this form was built.
    const std::pair<QPushButton*, std::function<void()> TFormDuvSeries::*> dataButtons[] = {
        {NewDataButton, &TFormDuvSeries::OnNewData},
        {EditDataButton, &TFormDuvSeries::OnEditData},
        {DeleteDataButton, &TFormDuvSeries::OnDeleteData}};
    for (const auto& [button, handler] : dataButtons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            // A button whose handler is not set does nothing when clicked.
            if (this->*handler) RunHandler(this->*handler);
        });
    connect(CBSeriesSource, &QComboBox::activated, this, Guarded(this, &TFormDuvSeries::CBSeriesSourceChange));
    connect(BApplySource, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::BApplySourceClick));
    connect(BClearSource, &QPushButton::clicked, this, Guarded(this, &TFormDuvSeries::BClearSourceClick));
    connect(CBPersistent, &QCheckBox::clicked, this, [this] {
        if (!Writable()) return;
        constexpr int ssPersistent = 16;
        // Changes one bit of the style and keeps the rest: a Style of 33 becomes 49 when the box
        // is checked and 33 again when it is cleared. LoadSeries tests the same bit to show the
        // box.
        series_->Style = CBPersistent->isChecked() ? (series_->Style | ssPersistent) : (series_->Style & ~ssPersistent);
    });
    // A typed cell changes the series' data behind its back: tell it.
    ChartGrid1->OnSetEditText = TSetEditEvent(this, &TFormDuvSeries::ChartGrid1SetEditText);
    // A change the series announces shows on the controls no row carries too.
    Binder()->OnHeard = [this] { LoadUnderFlag(); };
    // Runs after the binder has written a row. Changing this series' marks can make "All Series
    // Visible" true or false, so that box is worked out anew; it is set quietly so that its own
    // handler does not touch the other series.
    Binder()->OnWritten = [this](const TControlRow& row) {
        if (!series_) return;
        if (std::string(row.Name) == "CBMarksVisible") SetCheckedQuietly(CBAllVisible, AllMarksVisible());
        series_->RequestRepaint();
    };
    // The pages stay hidden until LoadSeries has a series to show on them.
    PageSeries->hide();
    AddPartEditors();
}

// Registers, for each tab, how its editor is made; nothing is made here. The functions use series_
// as it is when they run, so they need a series by then, which PageControl1Change makes sure of
// before it visits a tab.
void TFormDuvSeries::AddPartEditors()
{
    partEditors_.Add(TabLegend, [this](QWidget*) -> TDuvEditorForm* {
        // Goes into the panel and not onto the tab itself, because the tab also carries the
        // legend's Visible and Text rows. The picture editor's Bounds page is hidden.
        TBackImageEditor* editor =
            TBackImageEditor::Embed(Built().Control("PanelLegendPicture"), series_->GetLegend()->GetPicture());
        editor->PageControl1->setTabVisible(editor->PageControl1->indexOf(editor->TabBounds), false);
        return editor;
    });
    partEditors_.Add(TabHover, [this](QWidget* tab) -> TDuvEditorForm* {
        return TFormDuvShape::CreateForShape(this, series_->GetSelected()->Hover(), tab);
    });
    partEditors_.Add(TabSymbol, [this](QWidget* tab) -> TDuvEditorForm* {
        // The symbol uses the general shape editor with its Font page and its colour button
        // hidden. The button is looked up by object name, and an editor without one is left as it
        // is.
        TFormDuvShape* editor = TFormDuvShape::CreateForShape(this, series_->Marks().GetSymbol(), tab);
        editor->PC1->setTabVisible(editor->PC1->indexOf(editor->TabFont), false);
        if (QWidget* color = editor->findChild<QWidget*>(QStringLiteral("BColor"))) color->hide();
        return editor;
    });
    partEditors_.Add(TabMargins, [this](QWidget* tab) -> TDuvEditorForm* {
        return TDuvEditorForm::Embed<TMarginsEditor>(series_->Marks().Margins(), tab);
    });
    partEditors_.Add(TabArrowBorder, [this](QWidget* tab) -> TDuvEditorForm* {
        return TPenDialog::Embed(&series_->Marks().Callout().Arrow(), tab);
    });
    partEditors_.Add(TabArrowPointer, [this](QWidget* tab) -> TDuvEditorForm* {
        // The pointer editor joins when its unit registers it; until then the page stays empty.
        TDuvEditorForm* editor = CreateEditorFormByName("TSeriesPointerEditor", this);
        if (editor) {
            editor->SetAlign(alClient);
            // The callout itself is passed as the edited object, not one of its parts as for the
            // Border page, which gets the arrow's pen.
            EmbedFormWithTag(editor, tab, &series_->Marks().Callout());
        }
        return editor;
    });
}

// The cast is unchecked, here and in the accessors below: it holds because AddPartEditors
// registers an editor of this type for this tab. Changing the type made there means changing the
// accessor too.
TFormDuvShape* TFormDuvSeries::SymbolEditor() const { return static_cast<TFormDuvShape*>(partEditors_.Editor(TabSymbol)); }
TMarginsEditor* TFormDuvSeries::MarginsEditor() const
{
    return static_cast<TMarginsEditor*>(partEditors_.Editor(TabMargins));
}
TPenDialog* TFormDuvSeries::ArrowPenEditor() const { return static_cast<TPenDialog*>(partEditors_.Editor(TabArrowBorder)); }
TBackImageEditor* TFormDuvSeries::LegendPictureEditor() const
{
    return static_cast<TBackImageEditor*>(partEditors_.Editor(TabLegend));
}
TFormDuvShape* TFormDuvSeries::HoverEditor() const { return static_cast<TFormDuvShape*>(partEditors_.Editor(TabHover)); }

TFormDuvSeries::~TFormDuvSeries()
{
    // Set before anything else: from here on PanelEvent ignores the chart, and RemoveEditorTabs
    // deletes the source editor without asking it.
    destroying_ = true;
    // A cell still being typed into keeps its value; the grid, going after this form, tells
    // nobody here.
    ChartGrid1->EndEdit(false);
    ChartGrid1->OnSetEditText = nullptr;
    RemoveEditorTabs();
    // Takes this form off the chart's listeners, or the chart would go on sending events to a form
    // that is gone.
    ListenTo(nullptr);
    // The gallery is emptied while the chart of templates still exists; the chart is deleted after
    // it.
    MarksGallery->ClearCharts();
    delete chartMarks_;
}

const TControlTable& TFormDuvSeries::Table() { return SeriesTable(); }

std::vector<QWidget*> TFormDuvSeries::TranslationExclusions() const
{
    // Series titles, cursor identifiers and the user's formats are not words to translate.
    return {CBSeries, CBCursor, CBFormat, EPercentFormat, Built().Control("ELegendText"), CBSeriesSource, LabelSeriesClass};
}

void TFormDuvSeries::FormShow()
{
    // CBSeriesChange puts the flag back to what it found, so a series loaded before the form is
    // shown does not lower it. Showing the form does.
    loading_ = false;
    if (series_) CBShowInEditor->setChecked(series_->ShowInEditor);
}

// ---------------------------------------------------------------- the host

TDuvEditorForm* TFormDuvSeries::InsertEditorTab(QWidget* caller, TEditorFormCreator create, TPersistent* object,
                                                const std::string& caption, int pageIndex)
{
    // With a series page among the caller's parents the form becomes a tab of that page; without
    // one it is returned as a form of its own, with the caption as its title and the object as its
    // tag.
    TFormDuvSeries* host = HostOf(caller);
    if (!host) {
        TDuvEditorForm* form = create(caller);
        form->setWindowTitle(QString::fromStdString(caption));
        form->SetTag(object);
        return form;
    }
    auto* sheet = new QWidget(host);
    sheet->setObjectName(QString::fromStdString("Tab" + caption));
    // The index counts hidden tabs too. The new sheet is not among fixedTabs_, so it lives until
    // RemoveEditorTabs runs for the next series, and an editor has to add its tabs again each time
    // it is made.
    host->PageSeries->insertTab(pageIndex, sheet, QString::fromStdString(caption));
    TDuvEditorForm* form = create(host);
    form->SetAlign(alClient);
    TranslateControl(form);
    EmbedFormWithTag(form, sheet, object);
    return form;
}

TFormDuvSeries* TFormDuvSeries::HostOf(const QWidget* widget)
{
    // The search begins at the parent, so a series page passed in is not its own host. Null in
    // gives null out.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<TFormDuvSeries*>(w)) return host;
    return nullptr;
}

TEditorFormCreator TFormDuvSeries::SeriesEditorClass(const TChartSeries* series)
{
    // The series names its editor class, and that name is looked up among the registered forms.
    // Null means there is no series or no such form, and OpenSeriesEditor then hides the Format
    // tab.
    if (!series) return nullptr;
    const TEditorFormClass* found = FindEditorFormClass(series->GetEditorClassName());
    return found ? found->Create : nullptr;
}

void TFormDuvSeries::EditSeriesModal(QWidget* owner, TChartSeries* series)
{
    std::unique_ptr<TFormDuvSeries> form(CreateEditorForm<TFormDuvSeries>(owner));
    TranslateControl(form.get());
    form->BorderIcons = TBorderIcons{biSystemMenu};
    form->BorderStyle = TFormBorderStyle::bsSizeable;
    form->setWindowTitle(QString::fromStdString(FillIn(TranslateString("Editing %s"), series->Name())));
    form->SetTag(series);
    form->SetTopPanelVisible(false);
    // Set before the series is loaded, because ShowTabs reads it during the load.
    form->ShowDataSourceTab = false;
    form->CBSeries->clear();
    // With the series already in the combo, RefreshSeries finds it there and does not list the
    // chart's other series, so the dialog stays on this one.
    form->CBSeries->addItem(QString::fromStdString(SeriesTitleOrName(*series, true)), SeriesItemData(series));
    form->CBSeries->setCurrentIndex(0);
    form->SetEditedSeries(series);
    form->RefreshSeries();
    form->ShowModal();
}

void TFormDuvSeries::GetMarksStyleItems(TStringList& items)
{
    for (const std::string& name : MarkStyleNames()) items.Add(TranslateString(name));
}

// ---------------------------------------------------------------- series page interface

void TFormDuvSeries::SetEditedSeries(TChartSeries* series)
{
    // Sets the reference, the tag and the bare address together; they have to name the same
    // series. Nothing is loaded yet: callers follow with RefreshSeries.
    series_ = series;
    SetTag(series);
    editedAddress_ = series;
    // Forgetting the last loaded series makes the next choice load in full, even if it is the same
    // series again.
    if (!series) lastLoaded_ = nullptr;
}

void TFormDuvSeries::RefreshControls(TPersistent* series)
{
    // An object that is no TChartSeries becomes null here, and RefreshSeries then hides the pages.
    SetEditedSeries(dynamic_cast<TChartSeries*>(series));
    RefreshSeries();
}

void TFormDuvSeries::SetSeriesList(TChartListBox* list)
{
    // From now on the list fills the combo, and RefreshSeries no longer lists the chart's series
    // itself. With null the mirror is not touched, and RefreshSeries goes back to listing them
    // when the edited one is missing.
    list_ = list;
    if (list) list->SetMirror(CBSeries);
}

void TFormDuvSeries::SetTabVisible(TSeriesPageTab tab, bool visible)
{
    // The choice is stored even when there is no series; ShowTabs applies it when one is loaded.
    switch (tab) {
    case TSeriesPageTab::General: ShowGeneralTab = visible; break;
    case TSeriesPageTab::Marks: ShowMarksTab = visible; break;
    case TSeriesPageTab::DataSource: ShowDataSourceTab = visible; break;
    }
    if (series_) ShowTabs();
}

void TFormDuvSeries::SetActiveTab(TSeriesPageTab tab)
{
    QWidget* sheet = tab == TSeriesPageTab::General ? TabGeneral : tab == TSeriesPageTab::Marks ? TabMarks : TabDataSource;
    const int index = PageSeries->indexOf(sheet);
    // A tab that is hidden for this series is not opened; the request is dropped.
    if (index < 0 || !PageSeries->isTabVisible(index)) return;
    // Choosing the page that is already open sends no currentChanged, so the work of a visit is
    // started by hand.
    if (PageSeries->currentWidget() == sheet)
        PageSeriesChange();
    else
        PageSeries->setCurrentWidget(sheet);
}

void TFormDuvSeries::SetTopPanelVisible(bool visible) { PanelTop->setVisible(visible); }

TCustomChartGrid* TFormDuvSeries::DataGrid() const { return ChartGrid1; }

bool TFormDuvSeries::PageSeriesChanging()
{
    // Without a source editor the page may be left freely. With one, its FormCloseQuery decides,
    // and a refusal is remembered in pageLeave_ until PageSeriesChange next runs to its end.
    const bool allow = !sourceEditor_ || sourceEditor_->FormCloseQuery();
    pageLeave_ = !allow;
    return allow;
}

void TFormDuvSeries::RefreshSeries()
{
    // No series: the pages, picture and caption go away, and the accessible name returns to its
    // neutral text so that it does not go on naming the old series.
    if (!series_) {
        PageSeries->hide();
        ImageSeries->hide();
        LabelSeriesClass->clear();
        LabelSeriesClass->setAccessibleName("Series type");
        return;
    }
    // The series list keeps the combo its mirror; without one the combo lists the chart's series.
    const QVariant data = SeriesItemData(series_.Get());
    // The combo is filled anew only when it does not hold the edited series. Signals are blocked
    // because the index changes on the way.
    if (!list_ && CBSeries->findData(data) < 0) {
        const QSignalBlocker blocker(CBSeries);
        CBSeries->clear();
        if (TCustomAxisPanel* chart = series_->ParentChart()) {
            for (int i = 0; i < chart->CountSeries(); ++i) {
                TCustomChartSeries* s = chart->GetSeries(i);
                // Series kept out of lists or switched off for this editor are not offered, though
                // one of them may still be the one edited; the step below takes care of that.
                if (s->HiddenFromLists || !s->ShowInEditor) continue;
                CBSeries->addItem(QString::fromStdString(SeriesTitleOrName(*s, true)), SeriesItemData(s));
            }
        }
    }
    // Adds the edited series when the listing left it out or it has no chart. Of three series with
    // the second switched off, the combo holds the first and third at 0 and 1; editing the second
    // appends it at 2.
    if (CBSeries->findData(data) < 0) {
        const QSignalBlocker blocker(CBSeries);
        CBSeries->addItem(QString::fromStdString(SeriesTitleOrName(*series_, true)), data);
    }
    // The index is set quietly and the handler called directly, so it runs once, and also when the
    // index was right already.
    SetIndexQuietly(CBSeries, CBSeries->findData(data));
    CBSeriesChange();
}

// ---------------------------------------------------------------- choosing and loading

std::string TFormDuvSeries::ActivePageCaption() const
{
    // With no page open the caption is empty, which OpenSeriesEditor reads as a wish for the
    // Format tab.
    const int index = PageSeries->currentIndex();
    return index < 0 ? std::string() : PageSeries->tabText(index).toStdString();
}

// Pages are matched by caption because the sheets an editor adds are deleted and made anew for
// each series, so a widget pointer would not survive the change. Of two equal captions the first
// counts.
QWidget* TFormDuvSeries::PageByCaption(const std::string& caption) const
{
    for (int i = 0; i < PageSeries->count(); ++i)
        if (PageSeries->tabText(i).toStdString() == caption) return PageSeries->widget(i);
    return nullptr;
}

void TFormDuvSeries::CBSeriesChange()
{
    // The old value is kept and restored by the guard on every way out, including the early return
    // below, so a nested call does not lower the flag for the call around it.
    const bool wasLoading = loading_;
    loading_ = true;
    const TScopeGuard lower([this, wasLoading] { loading_ = wasLoading; });
    // Taken before LoadSeries, which deletes the sheets of the previous series and may thereby
    // change the open page.
    const std::string caption = ActivePageCaption();
    TChartSeries* chosen = SeriesOfItem(CBSeries, CBSeries->currentIndex());
    if (!chosen) {
        ImageSeries->hide();
        LabelSeriesClass->clear();
        LabelSeriesClass->setAccessibleName("Series type");
        PageSeries->hide();
        return;
    }
    series_ = chosen;
    SetTag(chosen);
    editedAddress_ = chosen;
    // The list follows the combo, but is left alone when it already has this series selected.
    if (list_ && list_->SelectedSeries() != chosen) {
        list_->clearSelection();
        list_->SelectSeries(chosen);
    }
    // Choosing the loaded series again keeps its editor as it stands. A series whose class has no
    // registered editor has nothing in seriesEditor_ and is loaded at each call.
    if (chosen != lastLoaded_.Get() || !seriesEditor_) {
        LoadSeries(caption);
        lastLoaded_ = chosen;
    }
}

void TFormDuvSeries::ListenTo(TCustomAxisPanel* chart)
{
    // Asking for the chart already listened to changes nothing, so this form is not added to it
    // twice. Null just stops the listening.
    if (listenedRef_.Get() == chart) return;
    if (listenedRef_.Get()) listenedRef_->RemoveListener(this);
    listenedRef_ = chart;
    if (chart) chart->AddListener(this);
}

void TFormDuvSeries::FillSourceKinds()
{
    while (CBDataSourcestyle->count() > dsFirstKind) CBDataSourcestyle->removeItem(dsFirstKind);
    // Rows from dsFirstKind on belong to the registered kinds this chart accepts, in the order
    // they are registered. With two accepted they take 4 and 5; another chart may give the same
    // kind another row. The row's data, not its number, therefore tells the kind.
    for (const TClassInfo* kind : SeriesSourceClasses()) {
        if (CBDataSourcestyle->findData(ObjectData(kind)) >= 0) continue;
        std::unique_ptr<TDuvSeriesSource> sample = SampleSource(kind);
        // Whether a kind fits the chart can only be asked of an object, hence the throwaway
        // sample. The series has to be set by now, which Rebind sees to.
        if (!sample || !sample->AcceptsChart(series_->ParentChart())) continue;
        CBDataSourcestyle->addItem(QString::fromStdString(sample->GetDescription()), ObjectData(kind));
    }
}

void TFormDuvSeries::ShowTabs()
{
    // Two bits of the series' style. A Style of 32 hides the Data Source tab but leaves the
    // Persistent box to ShowPersistent; with 33 the locked bit is set as well and hides both. The
    // Format tab is not decided here but in OpenSeriesEditor, which knows whether there is an
    // editor for it.
    constexpr int ssLocked = 1, ssNoDataSourceChange = 32;
    const bool locked = series_->Style & ssLocked;
    const bool dataSource = ShowDataSourceTab && !locked && !(series_->Style & ssNoDataSourceChange);
    PageSeries->setTabVisible(PageSeries->indexOf(TabGeneral), ShowGeneralTab);
    PageSeries->setTabVisible(PageSeries->indexOf(TabMarks), ShowMarksTab);
    PageSeries->setTabVisible(PageSeries->indexOf(TabDataSource), dataSource);
    CBPersistent->setVisible(ShowPersistent && !locked);
}

void TFormDuvSeries::Rebind()
{
    // Works for null too: binder, part editors, children and added tabs let go of the old series
    // first, and the filling further down is skipped.
    TChartSeries* series = series_.Get();
    Binder()->Bind(series);
    partEditors_.Rebind(series != nullptr);
    ForgetMarkChildren();
    RemoveEditorTabs();
    // SelectDataSourceStyle does nothing when the style equals the combo's index. Without this
    // reset, going from one manual series to another would find 0 both times and leave the old
    // series in the grid.
    SetIndexQuietly(CBDataSourcestyle, -1);
    // A page without a series still hears of the series the chart gains.
    if (!series) return;
    ListenTo(series->ParentChart());
    FillSourceKinds();
    FillMarkChildren();
    // False, because a half-typed text belongs to the previous series and has to give way to the
    // new one's value.
    ShowOwnValues(false);
}

void TFormDuvSeries::LoadControls()
{
    TDuvEditorForm::LoadControls();
    // The rows the table binds are loaded by the base class, the others here. True spares a text
    // the user is typing, since the series is still the same.
    ShowOwnValues(true);
}

void TFormDuvSeries::ShowOwnValues(bool keepTyping)
{
    if (!series_) return;
    ShowGeneralValues(keepTyping);
    ShowMarksValues();
    SetCheckedQuietly(CBShowInEditor, series_->ShowInEditor);
}

void TFormDuvSeries::LoadSeries(const std::string& pageCaption)
{
    // First of all, since it removes the previous series' editor and tabs and fills the controls
    // the steps below build on.
    Rebind();
    TChartSeries* series = series_.Get();
    QImage picture;
    if (LoadClassBitmap(*series, picture)) ImageSeries->setPixmap(QPixmap::fromImage(picture.scaled(24, 24)));
    // Has to precede PaintSwatch, which draws nothing while the button is hidden.
    PaintBox1->setVisible(series->ShowsSeriesColor());
    PaintSwatch();
    std::string typeCaption;
    SeriesTypeCaption(series, typeCaption);
    if (const std::size_t amp = typeCaption.find('&'); amp != std::string::npos) typeCaption.insert(amp, "&");
    LabelSeriesClass->setText(QString::fromStdString(typeCaption + ": " + SeriesTitleOrName(*series, true)));
    LabelSeriesClass->setAccessibleName(LabelSeriesClass->text());  // read as it shows, not as the picture beside it
    ImageSeries->show();
    PageSeries->show();
    // Before OpenSeriesEditor, which checks whether the Data Source tab is visible when it picks
    // the page to open.
    ShowTabs();
    // A series drawn without axes has no use for the two axis groups.
    const bool axes = series->UsesAxes();
    GBHorizAxis->setVisible(axes);
    GBVertAxis->setVisible(axes);
    // Asked of the box itself because ShowTabs has just decided whether it shows.
    if (CBPersistent->isVisibleTo(this)) SetCheckedQuietly(CBPersistent, (series->Style & 16) != 0);
    OpenSeriesEditor(pageCaption);
    // Room for this series' editor, not for the one before.
    KeepRoomAnew(this);
}

void TFormDuvSeries::OpenSeriesEditor(const std::string& pageCaption)
{
    TChartSeries* series = series_.Get();
    std::string page = pageCaption;
    const int dataIndex = PageSeries->indexOf(TabDataSource);
    // Going from one series to the next keeps the page with the same caption open. With no page
    // remembered, or with Data Source remembered but not offered for this series, Format is taken
    // instead.
    if (page.empty() || (page == PageSeries->tabText(dataIndex).toStdString() && !PageSeries->isTabVisible(dataIndex)))
        page = PageSeries->tabText(PageSeries->indexOf(TheTabSheet)).toStdString();
    {
        // Embedding, showing and hiding tabs may each change the current page. The signals are
        // held back and PageSeriesChange is called once at the end, when everything is in place.
        const QSignalBlocker blocker(PageSeries);
        if (TEditorFormCreator create = SeriesEditorClass(series)) {
            // The editor is made with this form as its parent, which is what lets HostOf find this
            // page when the editor calls InsertEditorTab.
            TDuvEditorForm* editor = create(this);
            editor->SetAlign(alClient);
            // The sheet beside the tree is not the editor's designed client: a page control
            // anchored to grow must grow, or the editors on its tabs are cut at its designed size.
            FollowAnchors(editor);
            TranslateControl(editor);
            seriesEditor_ = editor;
            PageSeries->setTabVisible(PageSeries->indexOf(TheTabSheet), true);
            EmbedFormWithTag(editor, TheTabSheet, series);
        } else {
            PageSeries->setTabVisible(PageSeries->indexOf(TheTabSheet), false);
        }
        // Looked up after the editor is made, since the wanted page may be one that the editor has
        // just added.
        QWidget* open = PageByCaption(page);
        if (!open) open = TheTabSheet;
        // The last resort after Format: a page that is hidden, as Format is for a series without
        // an editor, gives way to General.
        if (!PageSeries->isTabVisible(PageSeries->indexOf(open))) open = TabGeneral;
        PageSeries->setCurrentWidget(open);
    }
    PageSeriesChange();
}

void TFormDuvSeries::RemoveEditorTabs()
{
    // Hidden while whole: an edit of it that has the focus finishes its typing on a live form,
    // not from inside its destructor.
    if (seriesEditor_) seriesEditor_->hide();
    if (seriesEditor_) delete seriesEditor_.data();
    // Runs from the last tab to the first, because removing a tab moves down the ones after it and
    // a forward loop would skip some.
    for (int i = PageSeries->count() - 1; i >= 0; --i) {
        QWidget* sheet = PageSeries->widget(i);
        if (std::find(fixedTabs_.begin(), fixedTabs_.end(), sheet) != fixedTabs_.end()) continue;
        PageSeries->removeTab(i);
        // Taking a tab out does not delete its page, so the sheet is deleted here together with
        // what was embedded in it.
        delete sheet;
    }
    // A form that goes asks nothing: its answer could change nothing.
    if (sourceEditor_ && (destroying_ || sourceEditor_->FormCloseQuery())) delete sourceEditor_.data();
}

void TFormDuvSeries::PanelEvent(TDuvEvent& event)
{
    // While the destructor runs, the widgets used below may be half gone.
    if (destroying_) return;
    auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event);
    // Events that concern no series are passed on as a plain change with no series named.
    TSeriesPageEvent passed = TSeriesPageEvent::Changed;
    TCustomChartSeries* about = nullptr;
    if (seriesEvent) {
        about = seriesEvent->Series;
        switch (seriesEvent->Event) {
        case TSeriesEventKind::ColorChanged: PaintSwatch(); break;
        case TSeriesEventKind::Removing:
        case TSeriesEventKind::Removed:
            // The reference forgets a series as it starts to go, so the one edited is compared by address.
            if (about && (about == series_.Get() || about == editedAddress_)) {
                // Both records are cleared before Rebind, so it binds to nothing. They also keep
                // the work from being done twice: when Removed follows Removing for the same
                // series, neither matches any more.
                editedAddress_ = nullptr;
                series_ = nullptr;
                Rebind();
                lastLoaded_ = nullptr;
                // The grid holds its series apart from series_ and has to let go of it as well.
                ChartGrid1->SetSeries(nullptr);
                RefreshSeries();
            }
            break;
        default: break;
        }
        // Removing and Removed both reach the host as Removed, a change of order as Swapped, and
        // what is neither these nor Added as Changed.
        passed = seriesEvent->Event == TSeriesEventKind::Added ? TSeriesPageEvent::Added
                 : seriesEvent->Event == TSeriesEventKind::Removed || seriesEvent->Event == TSeriesEventKind::Removing
                     ? TSeriesPageEvent::Removed
                 : seriesEvent->Event == TSeriesEventKind::OrderChanged ? TSeriesPageEvent::Swapped
                                                                        : TSeriesPageEvent::Changed;
    }
    if (OnSeriesEvent) OnSeriesEvent(passed, about);
}

bool TFormDuvSeries::eventFilter(QObject* watched, QEvent* event)
{
    // A click on another tab asks a source editor with changes not applied first; it may keep
    // the page where it is (the tab bar has no event of its own before it changes).
    if (watched == PageSeries->tabBar() && event->type() == QEvent::MouseButtonPress) {
        // A press beside the tabs gives -1 and goes through, as does one on the open tab, since
        // neither leaves the page.
        const int index = PageSeries->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true swallows the press, so the tab bar does not see it and the page stays.
        if (index >= 0 && index != PageSeries->currentIndex() && sourceEditor_ && !PageSeriesChanging()) return true;
    }
    return TDuvEditorForm::eventFilter(watched, event);
}

void TFormDuvSeries::PageSeriesChange()
{
    if (!series_) return;
    // The values are shown already; a tab's first visit makes its editors.
    if (PageSeries->currentWidget() == TabMarks) PageControlMarksChange();
    // Picked as the tab shows, not at each change the series announces: points typed into an
    // empty series would read as random ones and switch the grid away under the user's hands.
    if (PageSeries->currentWidget() == TabDataSource) SelectDataSourceStyle();
    pageLeave_ = false;
}

void TFormDuvSeries::PaintSwatch()
{
    if (!series_ || !PaintBox1->isVisibleTo(this)) return;
    // Four pixels are left free on each side: the designed width of 30 gives a swatch of 22, the
    // same as the fallback for a button too narrow to measure.
    QImage swatch(PaintBox1->width() > 8 ? PaintBox1->width() - 8 : 22, 16, QImage::Format_RGB32);
    // A new image has undefined content, so it is given the button's colour before the symbol is
    // drawn, which may not cover all of it.
    swatch.fill(PaintBox1->palette().button().color());
    QPainter painter(&swatch);
    PaintSeriesSymbol(series_.Get(), &painter, TRect{0, 0, swatch.width(), swatch.height()});
    // The painter has to finish before the image it draws on is turned into a pixmap.
    painter.end();
    PaintBox1->setIcon(QIcon(QPixmap::fromImage(swatch)));
    PaintBox1->setIconSize(swatch.size());
}

void TFormDuvSeries::PaintBox1Click()
{
    if (!series_) return;
    TColor color = series_->GetSeriesColor();
    // False means that no colour was chosen, and the series keeps its own.
    if (!EditColorValue(this, color, true)) return;
    series_->SetSeriesColor(color);
    PaintSwatch();
}

// ---------------------------------------------------------------- General

void TFormDuvSeries::FillAxisCombos()
{
    TCustomAxisPanel* chart = series_ ? series_->ParentChart() : nullptr;
    for (QComboBox* combo : {CBHorizAxis, CBVertAxis}) {
        const QSignalBlocker blocker(combo);
        while (combo->count() > kFixedAxisItems) combo->removeItem(kFixedAxisItems);
        // The old custom axes are already removed; without a chart the three fixed choices remain.
        if (!chart) continue;
        const bool horizontal = combo == CBHorizAxis;
        for (int i = kFirstCustomAxis; i < chart->AxesList().Count(); ++i) {
            TChartAxis* axis = chart->AxesList().GetAxis(i);
            // Each combo lists the axes of its own direction.
            if (axis->Horizontal() != horizontal) continue;
            // The number counts from the first custom axis of either direction. With axes 6 and 8
            // horizontal and 7 vertical, the horizontal combo shows 0 and 2 as its items 3 and 4,
            // and the vertical one shows 1 as its item 3. The handlers therefore go by the item's
            // data and not by the number shown.
            combo->addItem(QString::fromStdString(TranslateString("Custom ") + " " + std::to_string(i - kFirstCustomAxis)),
                           ObjectData(axis));
        }
    }
}

void TFormDuvSeries::ShowGeneralValues(bool keepTyping)
{
    TChartSeries* s = series_.Get();
    // A text the user is typing stays until given: the value it makes is the series' already.
    auto BeingTyped = [keepTyping](const QWidget* edit) { return keepTyping && edit->hasFocus(); };
    // Setting a spin box or an editable combo sends the same signals as typing. Without the block,
    // EDepth going to 0 for a series with automatic depth would reach EDepthChange, which stores 0
    // as a fixed depth whenever writing is allowed.
    const QSignalBlocker b3(CBDepth), b4(EDepth), b5(CBFormat), b6(EPercentFormat), b7(CBHorizAxis), b8(CBVertAxis),
        b11(CBZDateTime), b12(CBSortBy), b13(CBSortOrder), b14(CBCaseSensitive), b15(CBCursor);
    // A Depth of -1 checks Auto and shows 0 in the edit; a Depth of 15 clears Auto and shows 15.
    CBDepth->setChecked(s->Depth == -1);
    if (!BeingTyped(EDepth)) EDepth->setValue(s->Depth == -1 ? 0 : s->Depth);
    const QString format = QString::fromStdString(NumberTextToLocale(s->ValueFormat()));
    // The list is rebuilt when the text differs, not at each call, since clearing it would also
    // disturb an unchanged entry.
    if (!BeingTyped(CBFormat) && (CBFormat->count() == 0 || CBFormat->currentText() != format)) {
        CBFormat->clear();
        TFormatEditor::AddDefaultFormats(CBFormat);
        // A format that is not among the defaults is added as its own item, so that the search on
        // the next step finds it.
        if (CBFormat->findText(format) < 0) CBFormat->addItem(format);
        CBFormat->setCurrentIndex(CBFormat->findText(format));
    }
    const QString percents = QString::fromStdString(NumberTextToLocale(s->PercentFormat()));
    if (!BeingTyped(EPercentFormat) && EPercentFormat->text() != percents) EPercentFormat->setText(percents);
    FillAxisCombos();
    // For the fixed choices the enum value is the item's index, the reverse of the cast in
    // CBHorizAxisChange. A custom axis is found by its pointer; one that is not listed gives -1
    // and leaves the combo empty.
    CBHorizAxis->setCurrentIndex(s->HorizAxis() == aCustomHorizAxis ? CBHorizAxis->findData(ObjectData(s->CustomHorizAxis()))
                                                                    : static_cast<int>(s->HorizAxis()));
    CBVertAxis->setCurrentIndex(s->VertAxis() == aCustomVertAxis ? CBVertAxis->findData(ObjectData(s->CustomVertAxis()))
                                                                 : static_cast<int>(s->VertAxis()));
    TChartValueList* z = DepthValueList(*s);
    CBZDateTime->setVisible(z != nullptr);
    if (z) CBZDateTime->setChecked(z->DateTime());
    while (CBSortBy->count() > 2) CBSortBy->removeItem(2);
    // Items 0 and 1 are None and Text, so the value lists start at 2. With an X list that has no
    // order and a Y list that is ascending, Y is item 3 and is selected. The first ordered list
    // counts, and lists without a name are left out.
    int sorted = 0;
    for (int i = 0; i < s->ValueLists().Count(); ++i) {
        TChartValueList* list = s->ValueLists()[i];
        if (list->Name().empty()) continue;
        CBSortBy->addItem(QString::fromStdString(list->Name()), ObjectData(list));
        if (list->Order() != loNone && sorted == 0) {
            sorted = CBSortBy->count() - 1;
            CBSortOrder->setCurrentIndex(list->Order() == loAscending ? 0 : 1);
        }
    }
    // The index is 0 or at least 2: a sort by text leaves no order in a value list to read back,
    // so it is not recognised here.
    CBSortBy->setCurrentIndex(sorted);
    CBSortOrder->setEnabled(sorted != 0);
    CBCaseSensitive->setChecked(s->Labels().CaseSensitive());
    // Case matters just for a sort by text, which this method cannot tell from no sort.
    // CBSortByChange enables the box when Text is picked.
    CBCaseSensitive->setEnabled(false);
    // The depth edit is for series with fewer than three value lists. With X and Y alone it shows;
    // a third list hides the label, the edit and Auto together.
    const bool depth = s->ValueLists().Count() < 3;
    for (QWidget* w : {static_cast<QWidget*>(EDepth), static_cast<QWidget*>(CBDepth), Built().Control("LDepth")})
        w->setVisible(depth);
    // The cursor names are filled in once; later calls just select the series' cursor.
    if (CBCursor->count() == 0)
        FillCursorCombo(CBCursor, s->Cursor());
    else
        TMouseCursorEdit::SelectCursor(CBCursor, s->Cursor());
}

void TFormDuvSeries::PageControl1Change()
{
    if (!series_) return;
    // The visited page may have no registered editor, as Options has none.
    partEditors_.Visit(PageControl1->currentWidget());
}

void TFormDuvSeries::CBCursorChange()
{
    if (Writable()) series_->SetCursor(CursorByName(series_->Cursor(), ComboText(CBCursor)));
}

void TFormDuvSeries::SpeedButton1Click()
{
    if (!series_) return;
    const int cursor = TMouseCursorEdit::EditCursor(series_.Get(), series_->Cursor());
    series_->SetCursor(cursor);
    FillCursorCombo(CBCursor, cursor);
}

void TFormDuvSeries::CBDepthClick()
{
    // Clearing Auto takes the number in the edit, which is 0 if the series was loaded with
    // automatic depth.
    if (Writable()) series_->SetDepth(CBDepth->isChecked() ? -1 : EDepth->value());
}

void TFormDuvSeries::EDepthChange()
{
    // While the edit is hidden, as for a series with three value lists, a change of its value is
    // not the user's and is not stored.
    if (!Writable() || !EDepth->isVisibleTo(this)) return;
    series_->SetDepth(EDepth->value());
    // Giving a number ends Auto, so the box is cleared without running its handler.
    SetCheckedQuietly(CBDepth, false);
}

void TFormDuvSeries::CBFormatChange()
{
    // Runs at each character typed as well as at a choice from the list, so the series follows the
    // text as it grows.
    if (Writable()) series_->SetValueFormat(NumberTextFromLocale(ComboText(CBFormat)));
}

void TFormDuvSeries::Button1Click()
{
    if (!series_) return;
    std::string result;
    if (!TFormatEditor::EditFormat(this, ComboText(CBFormat), result, true)) return;
    // The dialog takes and returns the user's notation, so its result is converted on the way to
    // the series but shown in the combo as it is.
    series_->SetValueFormat(NumberTextFromLocale(result));
    // The combo's text signal would store the format a second time.
    const QSignalBlocker blocker(CBFormat);
    CBFormat->setCurrentText(QString::fromStdString(result));
}

void TFormDuvSeries::EPercentFormatChange()
{
    if (Writable()) series_->SetPercentFormat(NumberTextFromLocale(EPercentFormat->text().toStdString()));
}

void TFormDuvSeries::Button2Click()
{
    if (!series_) return;
    std::string result;
    if (!TFormatEditor::EditFormat(this, EPercentFormat->text().toStdString(), result, true)) return;
    series_->SetPercentFormat(NumberTextFromLocale(result));
    // No blocker is needed here: the handler listens to textEdited, which setText does not send.
    EPercentFormat->setText(QString::fromStdString(result));
}

void TFormDuvSeries::CBHorizAxisChange()
{
    if (!Writable()) return;
    const int index = CBHorizAxis->currentIndex();
    // Item 1 is cast to the enum as it stands, while item 4 is the second custom axis listed and
    // is taken from its data. The order of the fixed choices in the table has to match the enum.
    if (index < kFixedAxisItems) {
        series_->SetHorizAxis(static_cast<THorizAxis>(index));
        return;
    }
    // A custom axis takes two steps: the kind is set to custom first, then the axis itself is
    // given.
    series_->SetHorizAxis(aCustomHorizAxis);
    series_->SetCustomHorizAxis(ItemObject<TChartAxis>(CBHorizAxis, index));
}

void TFormDuvSeries::CBVertAxisChange()
{
    if (!Writable()) return;
    const int index = CBVertAxis->currentIndex();
    if (index < kFixedAxisItems) {
        series_->SetVertAxis(static_cast<TVertAxis>(index));
        return;
    }
    series_->SetVertAxis(aCustomVertAxis);
    series_->SetCustomVertAxis(ItemObject<TChartAxis>(CBVertAxis, index));
}

void TFormDuvSeries::CBZDateTimeClick()
{
    if (!Writable()) return;
    // Looked up anew, because the series may have lost its depth list since the box was shown. In
    // that case the box goes away.
    TChartValueList* list = DepthValueList(*series_);
    if (!list) {
        CBZDateTime->hide();
        return;
    }
    list->SetDateTime(CBZDateTime->isChecked());
    series_->RequestRepaint();
}

void TFormDuvSeries::Sort()
{
    const bool descending = CBSortOrder->currentIndex() == 1;
    // Text sorts by label directly, whereas a value list sorts by the order stored in it, so
    // CBSortByChange has to set the orders before it calls this. With None the points stay as they
    // are, since their earlier sequence is not kept.
    if (CBSortBy->currentIndex() == 1)
        series_->SortPointsByLabel(descending ? loDescending : loAscending);
    else if (CBSortBy->currentIndex() > 1)
        series_->SortByOrder();
    series_->RequestRepaint();
}

void TFormDuvSeries::CBSortByChange()
{
    if (!Writable()) return;
    // Null for None and for Text, neither of which has a list in its data.
    TChartValueList* chosen = ItemObject<TChartValueList>(CBSortBy, CBSortBy->currentIndex());
    const TChartListOrder order = CBSortOrder->currentIndex() == 1 ? loDescending : loAscending;
    // At most one list keeps an order. Comparing with null clears them all, so choosing None or
    // Text also ends an earlier sort by value.
    for (int i = 0; i < series_->ValueLists().Count(); ++i) {
        TChartValueList* list = series_->ValueLists()[i];
        list->SetOrder(list == chosen ? order : loNone);
    }
    CBSortOrder->setEnabled(CBSortBy->currentIndex() != 0);
    CBCaseSensitive->setEnabled(CBSortBy->currentIndex() == 1);
    Sort();
}

void TFormDuvSeries::CBCaseSensitiveClick()
{
    if (!Writable()) return;
    // Set before the sort, which has to compare by the new rule.
    series_->Labels().SetCaseSensitive(CBCaseSensitive->isChecked());
    series_->SortPointsByLabel(CBSortOrder->currentIndex() == 1 ? loDescending : loAscending);
    series_->RequestRepaint();
}

// ---------------------------------------------------------------- Data source

int TFormDuvSeries::DataSourceStyleOf(TChartSeries* series) const
{
    // Asked first, because a series with a function is shown as Function whatever its data source
    // is.
    if (series->Function()) return dsFunction;
    TComponent* source = series->DataSource();
    // Only values made up as samples are random; points read from a file, typed in or written by
    // the program are the series' own, whoever wrote them.
    if (!source)
        return series->PointCount() > 0 && series->HoldsSamplePoints() && !series->ManualData && !series->DataLoaded
                   ? dsRandom
                   : dsManual;
    // The remaining sources are told apart by type: another series here, and the registered kinds
    // below, each asked through a sample whether it is the source of this series. The row that
    // says yes is the style.
    if (dynamic_cast<TChartSeries*>(source)) return dsSeries;
    for (int i = dsFirstKind; i < CBDataSourcestyle->count(); ++i) {
        std::unique_ptr<TDuvSeriesSource> sample = SampleSource(ItemObject<const TClassInfo>(CBDataSourcestyle, i));
        if (sample && sample->IsSourceOf(series)) return i;
    }
    // A source that no listed kind recognises is shown as Manual.
    return dsManual;
}

void TFormDuvSeries::SelectDataSourceStyle()
{
    const int style = DataSourceStyleOf(series_.Get());
    // Leaving early keeps the page, with its grid or source editor, as the user left it. A new
    // series gets past this because Rebind has set the index to -1.
    if (style == CBDataSourcestyle->currentIndex()) return;
    SetIndexQuietly(CBDataSourcestyle, style);
    ShowDataSourcePage();
}

void TFormDuvSeries::RemoveDataSource()
{
    TChartSeries* s = series_.Get();
    // A source the series owns is freed with the connection; one owned elsewhere, or another
    // series, is merely disconnected.
    if (auto* source = dynamic_cast<TDuvSeriesSource*>(s->DataSource()); source && source->Owner() == s) {
        // The source lets go of the series before it is freed, so that it does not refer to it
        // while going.
        source->SetSeries(nullptr);
        FreeComponent(source);
    }
    s->SetDataSource(nullptr);
    // The function goes too: DataSourceStyleOf would otherwise go on answering Function.
    s->SetFunction(nullptr);
}

void TFormDuvSeries::CBDataSourcestyleChange()
{
    if (!series_) return;
    if (sourceEditor_) sourceEditor_->BApply->setEnabled(false);
    const int style = CBDataSourcestyle->currentIndex();
    // The mark makes DataSourceStyleOf answer Manual even when the points kept are the random
    // samples made earlier.
    if (style == dsManual) {
        series_->ManualData = true;
        RemoveDataSource();
    } else if (style == dsRandom) {
        // Choosing Random disconnects the source but makes no points yet; BApplyRandomClick does.
        // Choosing Series changes nothing until Apply.
        RemoveDataSource();
    }
    ShowDataSourcePage();
}

void TFormDuvSeries::ShowDataSourcePage()
{
    if (sourceEditor_) {
        // A refusal leaves the old editor and the whole page in place; nothing has been hidden
        // yet.
        if (!sourceEditor_->FormCloseQuery()) return;
        delete sourceEditor_.data();
    }
    for (QWidget* w : {static_cast<QWidget*>(PanelRandomSource), static_cast<QWidget*>(PanelSeriesSource),
                       static_cast<QWidget*>(ChartGrid1), static_cast<QWidget*>(ChartGridNavigator1),
                       static_cast<QWidget*>(NewDataButton), static_cast<QWidget*>(EditDataButton),
                       static_cast<QWidget*>(DeleteDataButton)})
        w->hide();
    TChartSeries* s = series_.Get();
    const int style = CBDataSourcestyle->currentIndex();
    // This panel holds the grid and the embedded source editors. Random and Series have panels of
    // their own beside it in the same layout, so it makes room for them.
    Panel2->setVisible(style != dsRandom && style != dsSeries);
    switch (style) {
    case dsManual:
        ChartGrid1->SetChart(s->ParentChart());
        ChartGrid1->SetSeries(s);
        ChartGrid1->show();
        ChartGridNavigator1->show();
        return;
    case dsRandom: {
        PanelRandomSource->show();
        const int remembered = s->SampleCount;
        // A remembered count of 0 means the default. With a default of 6, a remembered 0 or 6
        // shows 6 with Default checked; a remembered 10 shows 10 with Default cleared.
        const int count = remembered > 0 ? remembered : s->DefaultSampleCount();
        ESamples->setText(QString::number(count));
        const bool isDefault = remembered == 0 || remembered == s->DefaultSampleCount();
        CBSamplesDefault->setChecked(isDefault);
        // The box can be checked to go back to the default but not cleared by hand; typing another
        // count clears it.
        CBSamplesDefault->setEnabled(!isDefault);
        return;
    }
    case dsSeries: {
        PanelSeriesSource->show();
        CBSeriesSource->clear();
        TStringList candidates;
        ListSourceCandidates(&candidates, nullptr, *s, true);
        for (int i = 0; i < candidates.Count(); ++i)
            CBSeriesSource->addItem(QString::fromStdString(candidates[i]), ObjectData(candidates.Objects(i)));
        // Selects the present source if it is among the candidates. Otherwise the index is -1, and
        // Clear is off because there is nothing to clear.
        CBSeriesSource->setCurrentIndex(CBSeriesSource->findData(ObjectData(s->DataSource())));
        BClearSource->setEnabled(CBSeriesSource->currentIndex() >= 0);
        // Stays off until another series is chosen, as CBSeriesSourceChange shows.
        BApplySource->setEnabled(false);
        return;
    }
    default: break;
    }
    TDuvEditorForm* made = nullptr;
    if (style == dsFunction) {
        made = CreateEditorFormByName("TDuvFuncEditor", this);
    } else if (std::unique_ptr<TDuvSeriesSource> sample = SampleSource(ItemObject<const TClassInfo>(CBDataSourcestyle, style))) {
        made = CreateEditorFormByName(sample->GetEditorClassName(), this);
        if (sample->ShowsNewEditDelete()) {
            // Each button needs both the kind's consent and a handler set by the host, so a button
            // without an effect is not shown.
            NewDataButton->setVisible(static_cast<bool>(OnNewData));
            EditDataButton->setVisible(static_cast<bool>(OnEditData));
            DeleteDataButton->setVisible(static_cast<bool>(OnDeleteData));
        }
    }
    // A form that is not a source editor lacks the close query and Apply button used here, so it
    // is deleted and the panel stays empty. When no form was made, deleting null does nothing.
    auto* editor = dynamic_cast<TBaseSourceEditor*>(made);
    if (!editor) {
        delete made;
        return;
    }
    sourceEditor_ = editor;
    editor->SetAlign(alClient);
    EmbedFormWithTag(editor, Panel2, s);
    // Comes after the embedding has given the editor its place and its series.
    editor->AfterEmbed();
    Timer1->start();
}

void TFormDuvSeries::ESamplesChange()
{
    if (!series_) return;
    bool ok = false;
    const int count = ESamples->text().trimmed().toInt(&ok);
    // "12" stores 12; an empty text, letters, 0 or a negative number store 0, which stands for the
    // default count, so Default becomes checked.
    series_->SampleCount = ok && count > 0 ? count : 0;
    const bool isDefault = series_->SampleCount == 0 || series_->SampleCount == series_->DefaultSampleCount();
    CBSamplesDefault->setChecked(isDefault);
    CBSamplesDefault->setEnabled(!isDefault);
    BApplyRandom->setEnabled(true);
}

void TFormDuvSeries::CBSamplesDefaultClick()
{
    if (!series_ || !CBSamplesDefault->isChecked()) return;
    // Stores the default as a number and not as 0; both read as the default elsewhere.
    series_->SampleCount = series_->DefaultSampleCount();
    ESamples->setText(QString::number(series_->SampleCount));
    CBSamplesDefault->setEnabled(false);
}

void TFormDuvSeries::BApplyRandomClick()
{
    if (!series_) return;
    // The same rule as in ShowDataSourcePage: a stored 0 gives the series' default count.
    const int count = series_->SampleCount > 0 ? series_->SampleCount : series_->DefaultSampleCount();
    bool ok = false;
    // Read again in a wider type. A number too large for int fails in ESamplesChange and is stored
    // as 0, so count alone would look harmless; here the number keeps its full size and is held
    // against the limit.
    const long long typed = ESamples->text().trimmed().toLongLong(&ok);
    // A typo of a few digits too many must not take all the memory there is.
    if ((ok && typed > kMostRandomSamples) || count > kMostRandomSamples) {
        UiServices().ShowWarning(FillIn(TranslateString("The number of sample values must not exceed %s."),
                                        std::to_string(kMostRandomSamples)));
        return;
    }
    RemoveDataSource();
    // Cleared so that DataSourceStyleOf can recognise the new points as random samples; an earlier
    // choice of Manual would otherwise hide that.
    series_->ManualData = false;
    series_->FillSampleValues(count);
    series_->RequestRepaint();
}

void TFormDuvSeries::Button3Click()
{
    if (!series_) return;
    series_->ClearPoints();
    // Set before the handler is called, since the handler reads the style from the combo. It then
    // drops any source and opens the empty grid.
    SetIndexQuietly(CBDataSourcestyle, dsManual);
    CBDataSourcestyleChange();
}

void TFormDuvSeries::ChartGrid1SetEditText(TCustomChartGrid*, int, int, const std::string&)
{
    if (series_) series_->NotifyDataChanged();
}

// A choice just makes Apply available; the series is not changed yet.
void TFormDuvSeries::CBSeriesSourceChange() { BApplySource->setEnabled(true); }

void TFormDuvSeries::BApplySourceClick()
{
    if (!series_) return;
    // With nothing chosen this is null, and applying it removes the source. BClearSourceClick
    // works in this way.
    auto* chosen = ItemObject<TChartSeries>(CBSeriesSource, CBSeriesSource->currentIndex());
    series_->SetDataSource(chosen);
    BApplySource->setEnabled(false);
    BClearSource->setEnabled(chosen != nullptr);
}

void TFormDuvSeries::BClearSourceClick()
{
    // Emptying the choice and applying it is the whole of clearing, so the state of both buttons
    // is also settled in one place.
    CBSeriesSource->setCurrentIndex(-1);
    BApplySourceClick();
}

// ---------------------------------------------------------------- registration

void DuvEdiSeriInitialization()
{
    // Registered under its class name with a creator and the table, so the form can be made by
    // name. The finalization has to use the same name to take it out again.
    RegisterEditorFormClass("TFormDuvSeries", &CreateEditorFormOf<TFormDuvSeries>, &SeriesTable());
}

void DuvEdiSeriFinalization() { UnregisterEditorFormClass("TFormDuvSeries"); }
