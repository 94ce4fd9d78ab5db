/*
 * Edits an arrow series through a table that ties controls to its properties by name, plus two
 * tabs for the pen and brush of its pointer. The code beyond the table covers what a single
 * property cannot: LoadSeries writes the size as a percentage beside the scroll bar, and Written
 * adjusts the pointer's colour once the points are coloured one by one.
 */
#include "chart/editor/DuvArrowEdi.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/ArrowCha.h"

namespace {

// Casts to a reference, so a series that is no TArrowSeries throws std::bad_cast instead of giving
// null. Call it only where the class is certain.
TSeriesPointer& PointerOf(TChartSeries& series) { return dynamic_cast<TArrowSeries&>(series).Pointer(); }

const TControlTable& ArrowSeriesEditorTable()
{
    using K = TControlKind;
    const char* f = "TabFormat";
    // The table is a function static, built on the first call and shared by each form made
    // afterwards, so nothing in it may depend on one form or series. The width and height start at
    // 1, so an arrow cannot be given an empty extent here, while size and transparency run from 0
    // to 100. BColor is disabled while CBColorEach is checked, as a single colour would then not
    // apply.
    static const TControlTable table{
        .Name = "ArrowSeriesEditor",
        .Caption = "Arrow",
        .DesignClient = {360, 200},
        .Edited = &TArrowSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Arrow pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = f, .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 12, 90, 16}, .Parent = f,
             .Buddy = "SEWidth"},
            {.Kind = K::SpinEdit, .Name = "SEWidth", .Caption = "&Width:", .Place = {100, 8, 60, 22}, .Parent = f,
             .Property = "ArrowWidth", .Min = 1, .Max = 100},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 40, 90, 16}, .Parent = f,
             .Buddy = "SEHeight"},
            {.Kind = K::SpinEdit, .Name = "SEHeight", .Caption = "&Height:", .Place = {100, 36, 60, 22}, .Parent = f,
             .Property = "ArrowHeight", .Min = 1, .Max = 100},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 70, 90, 16}, .Parent = f,
             .Buddy = "SBPercent"},
            {.Kind = K::ScrollBar, .Name = "SBPercent", .Caption = "&Size:", .Place = {100, 68, 120, 18}, .Parent = f,
             .Property = "ArrowPercent", .Min = 0, .Max = 100},
            {.Kind = K::Label, .Name = "LPercent", .Caption = "50%", .Accessible = "Size value",
             .Place = {226, 70, 40, 16}, .Parent = f},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 100, 90, 16}, .Parent = f,
             .Buddy = "SETransp"},
            {.Kind = K::SpinEdit, .Name = "SETransp", .Caption = "&Transparency:", .Place = {100, 96, 60, 22},
             .Parent = f, .Property = "Transparency", .Min = 0, .Max = 100},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {230, 8, 110, 20},
             .Parent = f, .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {230, 34, 100, 25}, .Parent = f,
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::CheckBox, .Name = "CBFill2D", .Caption = "Fill in 2D", .Place = {230, 98, 110, 20}, .Parent = f,
             .Property = "Fill2D"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        }};
    return table;
}

// Both tabs work on the pointer of the series, which holds the pen and brush edited here. The
// names must match the tab sheets in the table.
std::vector<TSubEditorTab> ArrowSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &PointerOf(s).Pen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &PointerOf(s).Brush(); }},
    };
}

}  // namespace

const TControlTable& TArrowSeriesEditor::Table() { return ArrowSeriesEditorTable(); }

// The base class gets the page control and colour button by name; only the percentage label and
// the button are kept as members, since the other controls work through their properties.
TArrowSeriesEditor::TArrowSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", ArrowSeriesTabs())
{
    const TBuiltForm& b = Built();
    LPercent = b.Get<QLabel>("LPercent");
    BColor = b.Get<TButtonColor>("BColor");
}

void TArrowSeriesEditor::LoadSeries()
{
    // The cast also covers a missing series, because dynamic_cast of a null pointer gives null,
    // and the label then keeps its text. A size of 50 shows as "50%".
    if (const auto* arrow = dynamic_cast<TArrowSeries*>(Series()))
        LPercent->setText(QString::number(arrow->ArrowPercent()) + QLatin1Char('%'));
}

// Relies on the row's value having reached the series already, because it reads ColorEachPoint()
// and not the check box. Checking the box sets the pointer's colour to clDefault; unchecking it
// leaves the colour alone, so an earlier colour does not come back. The name is wrapped in
// std::string so that characters are compared, not addresses.
void TArrowSeriesEditor::Written(const TControlRow& row)
{
    // Each arrow then takes its point's colour, not the pointer's.
    if (std::string(row.Name) == "CBColorEach" && Series()->ColorEachPoint()) PointerOf(*Series()).SetColor(clDefault);
}

void DuvArrowEdiInitialization()
{
    // Taking the table's address calls Table(), so the table is built at start-up, before a form
    // exists.
    RegisterEditorFormClass("TArrowSeriesEditor", &CreateEditorFormOf<TArrowSeriesEditor>,
                            &TArrowSeriesEditor::Table());
}

// Must name the same text as the registration above.
void DuvArrowEdiFinalization() { UnregisterEditorFormClass("TArrowSeriesEditor"); }
