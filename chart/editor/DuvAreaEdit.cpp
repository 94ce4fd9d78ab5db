/*
 * Edits an area series through a table of controls, most of them tied to a series property by
 * name, with four further tabs that hand a pen or brush of the series to a sub-editor. What the
 * table cannot express is wired in the constructor: the smoothing box, the default colour box and
 * the colour shown on the button. LoadSeries brings the state of those two boxes and the
 * transparency label in line with the series, while their handlers write changes back through
 * Edit.
 */
#include "chart/editor/DuvAreaEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/Series.h"

namespace {

// Gives null for a series of another class; LoadSeries and the colour button test for that, the
// tab getters below do not.
TAreaSeries* AreaOf(TChartSeries& series) { return dynamic_cast<TAreaSeries*>(&series); }

// A stack group means something only while the areas stack.
bool Stacks(TObject& edited)
{
    // Serves as the EnabledWhen test of SEStackGroup: with maStacked or maStacked100 the group can
    // be edited, with maNone or an object that is no area series it is disabled.
    auto* area = dynamic_cast<TAreaSeries*>(&edited);
    return area && area->MultiArea() != maNone;
}

const TControlTable& AreaSeriesEditorTable()
{
    using K = TControlKind;
    // Rows refer to their parent by name, so the sheet and the controls on it share one constant
    // and cannot drift apart.
    const char* o = "TabOptions";
    const char* s = "TabStack";
    // Rows with a Property need no code here, while those marked Unbound, CBSmoothed and
    // CBDefault, get their handlers in the constructor. EnabledBy names the check box that governs
    // a control, and a leading exclamation mark reverses it: checking CBColorEach disables BColor.
    // For the multiple areas the group carries the property and each radio button the value it
    // stands for. Names looked up elsewhere in this unit, such as LTranspValue or TabBorder, have
    // to be changed in both places.
    static const TControlTable table{
        .Name = "AreaSeriesEditor",
        .Caption = "Area",
        .DesignClient = {420, 240},
        .Edited = &TAreaSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Area pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBArea", .Caption = "Area:", .Place = {8, 6, 120, 92}, .Parent = o},
            {.Kind = K::CheckBox, .Name = "CBStairs", .Caption = "&Stairs", .Place = {10, 20, 100, 20}, .Parent = "GBArea",
             .Property = "Stairs"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "Inverted", .Place = {10, 44, 100, 20},
             .Parent = "GBArea", .Property = "InvertedStairs", .EnabledBy = "CBStairs"},
            {.Kind = K::CheckBox, .Name = "CBSmoothed", .Caption = "S&moothed", .Place = {10, 68, 100, 20},
             .Parent = "GBArea", .Unbound = kUnboundSmoothed},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "&Dark 3D", .Place = {8, 106, 120, 20}, .Parent = o,
             .Property = "Dark3D"},
            {.Kind = K::GroupBox, .Name = "GBColor", .Caption = "Color:", .Place = {140, 6, 140, 92}, .Parent = o},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {10, 20, 120, 20},
             .Parent = "GBColor", .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {10, 42, 100, 25}, .Parent = "GBColor",
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "Default", .Place = {10, 70, 120, 18},
             .Parent = "GBColor", .Unbound = kUnboundDefaultColor},
            {.Kind = K::Label, .Name = "LNulls", .Caption = "Treat &Nulls:", .Place = {290, 10, 110, 16}, .Parent = o,
             .Buddy = "CBNulls"},
            {.Kind = K::ComboBox, .Name = "CBNulls", .Caption = "Treat &Nulls:", .Place = {290, 28, 110, 22},
             .Parent = o, .Property = "TreatNulls", .Choices = NullTreatmentChoices()},
            {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "Draw &Style:", .Place = {290, 58, 110, 16}, .Parent = o,
             .Buddy = "CBDrawStyle"},
            {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Caption = "Draw &Style:", .Place = {290, 76, 110, 22},
             .Parent = o, .Property = "DrawStyle", .Choices = DrawStyleChoices()},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {140, 110, 90, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {232, 104, 130, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0", .Accessible = "Transparency value",
             .Place = {366, 110, 36, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = s, .Caption = "Stack", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "GBMultiArea", .Caption = "&Multiple Areas:", .Place = {8, 6, 140, 92},
             .Parent = s, .Property = "MultiArea"},
            {.Kind = K::RadioButton, .Name = "RBNone", .Caption = "None", .Place = {10, 20, 120, 20},
             .Parent = "GBMultiArea", .Value = maNone},
            {.Kind = K::RadioButton, .Name = "RBStacked", .Caption = "Stacked", .Place = {10, 44, 120, 20},
             .Parent = "GBMultiArea", .Value = maStacked},
            {.Kind = K::RadioButton, .Name = "RBStacked100", .Caption = "Stacked 100%", .Place = {10, 68, 120, 20},
             .Parent = "GBMultiArea", .Value = maStacked100},
            {.Kind = K::CheckBox, .Name = "CBUseOrigin", .Caption = "&Use Origin", .Place = {164, 10, 120, 20},
             .Parent = s, .Property = "UseYOrigin"},
            {.Kind = K::Label, .Name = "LOrigin", .Caption = "&Origin:", .Place = {164, 40, 80, 16}, .Parent = s,
             .Buddy = "SEOrigin"},
            {.Kind = K::SpinEdit, .Name = "SEOrigin", .Caption = "&Origin:", .Place = {250, 36, 80, 22}, .Parent = s,
             .Property = "YOrigin", .Min = -30000, .Max = 30000, .EnabledBy = "CBUseOrigin"},
            {.Kind = K::Label, .Name = "LStackGroup", .Caption = "Stack &Group:", .Place = {164, 72, 80, 16},
             .Parent = s, .Buddy = "SEStackGroup"},
            {.Kind = K::SpinEdit, .Name = "SEStackGroup", .Caption = "Stack &Group:", .Place = {250, 68, 80, 22},
             .Parent = s, .Property = "StackGroup", .Min = 0, .Max = 100, .EnabledWhen = &Stacks},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAreaLines", .Caption = "Area Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAreaTop", .Caption = "Area Top", .Parent = "PageControl1"},
        }};
    return table;
}

// Ties a tab sheet, by its name in the table, to the object its sub-editor works on. The getters
// dereference the cast at once, so they may only run for a TAreaSeries. The series has two brushes
// and two pens here: TabPattern edits AreaChartBrush and TabAreaTop edits Brush, TabBorder the
// line pen and TabAreaLines the pen of the area lines.
std::vector<TSubEditorTab> AreaSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &AreaOf(s)->LinePen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &AreaOf(s)->AreaChartBrush(); }},
        {"TabAreaLines", K::Pen, [](TChartSeries& s) -> TPersistent* { return &AreaOf(s)->AreaLinesPen(); }},
        {"TabAreaTop", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &AreaOf(s)->Brush(); }},
    };
}

}  // namespace

const TControlTable& TAreaSeriesEditor::Table() { return AreaSeriesEditorTable(); }

// The base class receives the names of the page control and the colour button as well as the tabs,
// so these strings must match rows of the table.
TAreaSeriesEditor::TAreaSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", AreaSeriesTabs(), DuvMsgGalleryPoint)
{
    const TBuiltForm& b = Built();
    CBSmoothed = b.Get<QCheckBox>("CBSmoothed");
    BColor = b.Get<TButtonColor>("BColor");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    // The button shows the area's own colour while it has one.
    BColor->OnGetColor = [this] {
        TAreaSeries* area = Series() ? AreaOf(*Series()) : nullptr;
        if (!area) return clNone;
        // An area colour of clDefault means none was set, so the button falls back to the series
        // colour: a red series with a default area colour shows red, and once the area colour is
        // blue it shows blue.
        return area->AreaColor() == clDefault ? area->GetSeriesColor() : area->AreaColor();
    };
    // The edit passed in changes nothing itself; the click is only routed through EditSeries.
    BColor->OnClick = [this] { EditSeries([] {}); };
    connect(CBDefault, &QCheckBox::toggled, this, [this](bool on) {
        // Only checking the box acts, by resetting the brush. Unchecking writes nothing, since it
        // names no colour to use instead.
        if (on) Edit<TAreaSeries>([](TAreaSeries& s) { s.ResetBrush(); });
    });
    connect(CBSmoothed, &QCheckBox::toggled, this,
            [this](bool on) { Edit<TAreaSeries>([on](TAreaSeries& s) { s.SetLineFlag(on); }); });
}

void TAreaSeriesEditor::LoadSeries()
{
    // Series() is dereferenced without a test, so a series must be set before this is called.
    TAreaSeries* area = AreaOf(*Series());
    if (!area) return;
    ShowDefaultColorBox(CBDefault, !area->HasExplicitColor());
    // A plain setChecked that altered the box would emit toggled, and the handler above would
    // write to the series during a load.
    SetCheckedQuietly(CBSmoothed, area->Smoothed());
    // The label is bound to no property, so it shows the slider's value only as of the latest
    // load; a transparency of 35 reads "35".
    LTranspValue->setText(QString::number(area->Transparency()));
}

void DuvAreaEditInitialization()
{
    // The form is registered under its class name as text; the finalization must pass the same
    // text to remove it.
    RegisterEditorFormClass("TAreaSeriesEditor", &CreateEditorFormOf<TAreaSeriesEditor>, &TAreaSeriesEditor::Table());
}

void DuvAreaEditFinalization() { UnregisterEditorFormClass("TAreaSeriesEditor"); }
