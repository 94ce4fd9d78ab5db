/*
 * Describes the pyramid editor as one static table and ties up by hand what the table leaves
 * unbound. Rows with a Property, such as size and transparency, need no code here. The colour
 * button and the default box have none, so the constructor connects them and LoadSeries brings
 * them up to date with the series.
 */
#include "chart/series-ext/widgets/DuvPyramidEdit.h"

#include <QCheckBox>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"

const TControlTable& TPyramidSeriesEditor::Table()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    // Built once and shared by all forms of this class and by the registry, so nothing that
    // depends on a particular series can go in here.
    static const TControlTable table{
        .Name = "PyramidSeriesEditor",
        .Caption = "Pyramid",
        .DesignClient = {330, 160},
        .Edited = &TPyramidSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Pyramid pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 8, 90, 27}, .Parent = o,
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBDefColor", .Caption = "&Default", .Place = {106, 12, 100, 20},
             .Parent = o, .Unbound = "a command: gives the series the chart's colour again"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 42, 150, 20},
             .Parent = o, .Property = "ColorEachPoint"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size %:", .Place = {8, 74, 90, 16}, .Parent = o,
             .Buddy = "UDSize"},
            {.Kind = K::SpinEdit, .Name = "UDSize", .Caption = "&Size %:", .Place = {102, 70, 60, 22}, .Parent = o,
             .Property = "SizePercent", .Min = 0, .Max = 100, .Frequency = 5, .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransparency", .Caption = "&Transparency:", .Place = {8, 106, 90, 16},
             .Parent = o, .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {102, 100, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5, .ShownIn = "LTransp",
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {256, 106, 40, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        }};
    return table;
}

namespace {

// The tab names must match TabSheet rows of the table, and each getter returns the object its page
// edits on the current series.
std::vector<TSubEditorTab> PyramidTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &s.Pen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &s.Brush(); }},
    };
}

}  // namespace

// Table() and PyramidTabs() need no object, so they can be called here before this form's own
// members exist.
TPyramidSeriesEditor::TPyramidSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", PyramidTabs())
{
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    CBDefColor = b.Get<QCheckBox>("CBDefColor");
    // In a dialog, Qt lets Enter press an auto-default button; turning that off keeps Enter from
    // opening the colour choice.
    BColor->setAutoDefault(false);
    // A colour chosen in the dialog is already the series'; the form shows it again.
    BColor->OnClick = [this] { EditSeries([] {}); };
    // clicked fires for the user's action but not when code sets the box, so LoadSeries can tick
    // it without resetting the colour. Unticking is ignored and leaves the colour as it is.
    connect(CBDefColor, &QCheckBox::clicked, this, [this](bool on) {
        if (on) Edit<TChartSeries>([](TChartSeries& s) { s.ResetSeriesColor(); });
    });
}

void TPyramidSeriesEditor::LoadSeries()
{
    TPyramidSeries* pyramid = Pyramid();
    if (!pyramid) return;
    // With a colour for each point the single series colour is not what is drawn, so its button is
    // disabled.
    BColor->setEnabled(!pyramid->ColorEachPoint());
    // A series with a colour of its own shows the box clear; one that follows the chart shows it
    // ticked.
    ShowDefaultColorBox(CBDefColor, !pyramid->HasExplicitColor());
    BColor->update();
}

void DuvPyramidEditInitialization()
{
    RegisterEditorFormClass("TPyramidSeriesEditor", &CreateEditorFormOf<TPyramidSeriesEditor>,
                            &TPyramidSeriesEditor::Table());
}

void DuvPyramidEditFinalization() { UnregisterEditorFormClass("TPyramidSeriesEditor"); }
