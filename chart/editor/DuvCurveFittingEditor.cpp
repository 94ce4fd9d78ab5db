/*
 * Edits the settings of a polynomial fit: its degree, its factor and two point ranges, one for
 * calculating and one for display. Each number sits in an up-down with a text field as its buddy;
 * loading sets the up-downs from the function and applying reads them back. The two "All" boxes
 * hold no setting of their own, but are a shorthand for -1 at both ends of a range. A function
 * that is no TCustomFittingFunction gets only the base class's treatment.
 */
#include "chart/editor/DuvCurveFittingEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <tuple>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/CurvFitt.h"
#include "platform/ui/UpDown.h"

// The up-downs of the two ranges start at -1 and not at 0, because -1 is needed to stand for every
// point. Rows inside a group are placed relative to it, which is why the same positions recur in
// all three groups. The constructor fetches the controls by Name, so a row renamed here must be
// renamed there too.
const TControlTable& TCurveFittingEditor::Table()
{
    using K = TControlKind;
    // Each group: a caption and two numbered rows, the range groups with their "All" box.
    static const TControlTable table{
        .Name = "CurveFittingEditor",
        .Caption = "Curve Fitting",
        .DesignClient = {226, 214},
        .Rows = {
            {.Kind = K::GroupBox, .Name = "GroupBox1", .Caption = "&Polynomy:", .Place = {8, 4, 210, 66}},
            {.Kind = K::Label, .Name = "LDegree", .Caption = "&Degree:", .Place = {8, 20, 60, 16}, .Parent = "GroupBox1",
             .Buddy = "EDegree"},
            {.Kind = K::Edit, .Name = "EDegree", .Caption = "Degree", .Place = {72, 16, 50, 22}, .Parent = "GroupBox1",
             .Text = "5", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDDegree", .Caption = "Degree", .Place = {122, 16, 16, 22},
             .Parent = "GroupBox1", .Buddy = "EDegree", .Min = 1, .Max = 20},
            {.Kind = K::Label, .Name = "LFactor", .Caption = "&Factor:", .Place = {8, 44, 60, 16}, .Parent = "GroupBox1",
             .Buddy = "EFactor"},
            {.Kind = K::Edit, .Name = "EFactor", .Caption = "Factor", .Place = {72, 40, 50, 22}, .Parent = "GroupBox1",
             .Text = "1", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDFactor", .Caption = "Factor", .Place = {122, 40, 16, 22},
             .Parent = "GroupBox1", .Buddy = "EFactor", .Min = 1, .Max = 32767},
            {.Kind = K::GroupBox, .Name = "GroupBox2", .Caption = "&Calculate:", .Place = {8, 72, 210, 66}},
            {.Kind = K::Label, .Name = "LFirstCalc", .Caption = "F&irst:", .Place = {8, 20, 60, 16},
             .Parent = "GroupBox2", .Buddy = "EFirstCalc"},
            {.Kind = K::Edit, .Name = "EFirstCalc", .Caption = "First calculated", .Place = {72, 16, 50, 22},
             .Parent = "GroupBox2", .Text = "-1", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDFirstCalc", .Caption = "First calculated", .Place = {122, 16, 16, 22},
             .Parent = "GroupBox2", .Buddy = "EFirstCalc", .Min = -1, .Max = 32767},
            {.Kind = K::Label, .Name = "LLastCalc", .Caption = "&Last:", .Place = {8, 44, 60, 16}, .Parent = "GroupBox2",
             .Buddy = "ELastCalc"},
            {.Kind = K::Edit, .Name = "ELastCalc", .Caption = "Last calculated", .Place = {72, 40, 50, 22},
             .Parent = "GroupBox2", .Text = "-1", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDLastCalc", .Caption = "Last calculated", .Place = {122, 40, 16, 22},
             .Parent = "GroupBox2", .Buddy = "ELastCalc", .Min = -1, .Max = 32767},
            {.Kind = K::CheckBox, .Name = "CBAllCalc", .Caption = "&All", .Place = {150, 18, 52, 18},
             .Parent = "GroupBox2", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::GroupBox, .Name = "GroupBox3", .Caption = "&Display:", .Place = {8, 140, 210, 66}},
            {.Kind = K::Label, .Name = "LFirst", .Caption = "Fi&rst:", .Place = {8, 20, 60, 16}, .Parent = "GroupBox3",
             .Buddy = "EFirst"},
            {.Kind = K::Edit, .Name = "EFirst", .Caption = "First displayed", .Place = {72, 16, 50, 22},
             .Parent = "GroupBox3", .Text = "-1", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDFirst", .Caption = "First displayed", .Place = {122, 16, 16, 22},
             .Parent = "GroupBox3", .Buddy = "EFirst", .Min = -1, .Max = 32767},
            {.Kind = K::Label, .Name = "LLast", .Caption = "La&st:", .Place = {8, 44, 60, 16}, .Parent = "GroupBox3",
             .Buddy = "ELast"},
            {.Kind = K::Edit, .Name = "ELast", .Caption = "Last displayed", .Place = {72, 40, 50, 22},
             .Parent = "GroupBox3", .Text = "-1", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDLast", .Caption = "Last displayed", .Place = {122, 40, 16, 22},
             .Parent = "GroupBox3", .Buddy = "ELast", .Min = -1, .Max = 32767},
            {.Kind = K::CheckBox, .Name = "CBAll", .Caption = "All", .Accessible = "All displayed",
             .Place = {150, 18, 52, 18}, .Parent = "GroupBox3", .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

namespace {
// Both points of a range at -1 stand for every point.
bool AllPoints(int first, int last) { return first == -1 && last == -1; }
}  // namespace

TCurveFittingEditor::TCurveFittingEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    // The type asked for has to fit the Kind of the row: QLineEdit for Edit, TUpDown for UpDown
    // and QCheckBox for CheckBox.
    EDegree = Built().Get<QLineEdit>("EDegree");
    UDDegree = Built().Get<TUpDown>("UDDegree");
    EFactor = Built().Get<QLineEdit>("EFactor");
    UDFactor = Built().Get<TUpDown>("UDFactor");
    EFirstCalc = Built().Get<QLineEdit>("EFirstCalc");
    UDFirstCalc = Built().Get<TUpDown>("UDFirstCalc");
    ELastCalc = Built().Get<QLineEdit>("ELastCalc");
    UDLastCalc = Built().Get<TUpDown>("UDLastCalc");
    CBAllCalc = Built().Get<QCheckBox>("CBAllCalc");
    EFirst = Built().Get<QLineEdit>("EFirst");
    UDFirst = Built().Get<TUpDown>("UDFirst");
    ELast = Built().Get<QLineEdit>("ELast");
    UDLast = Built().Get<TUpDown>("UDLast");
    CBAll = Built().Get<QCheckBox>("CBAll");
    // The two boxes are left out because ApplyToFunction does not read them. What ticking one
    // alters is its range, whose text fields are in this list.
    EnableApplyOnChange({EDegree, EFactor, EFirstCalc, ELastCalc, EFirst, ELast}, true);
    // Each box is paired with the two ends of its own range, so that one handler serves both
    // groups: CBAllCalc resets the calculated range and CBAll the displayed one.
    const std::tuple<QCheckBox*, TUpDown*, TUpDown*> ranges[] = {{CBAllCalc, UDFirstCalc, UDLastCalc},
                                                                  {CBAll, UDFirst, UDLast}};
    for (const auto& range : ranges) {
        TUpDown* first = std::get<1>(range);
        TUpDown* last = std::get<2>(range);
        // The up-down pointers are captured by value, since the array and the loop variables are
        // gone once the constructor returns.
        connect(std::get<0>(range), &QCheckBox::toggled, this, [this, first, last](bool on) {
            // The earlier range is not remembered. With 10 to 50 entered, ticking sets both ends
            // to -1, and unticking leaves them there until the user enters new ones.
            if (!on) return;
            // A tick set by LoadFromFunction only reflects the function, so it must not write
            // positions; only a tick made outside loading does.
            RunUnlessLoading(this, [first, last] {
                first->SetPosition(-1);
                last->SetPosition(-1);
            });
        });
    }
}

void TCurveFittingEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TCustomFittingFunction*>(Function());
    // Casting a null pointer gives null as well, so this one test covers both a page without a
    // function and a function of another kind.
    if (!function) return;
    UDDegree->SetPosition(function->PolyDegree());
    UDFactor->SetPosition(function->Factor());
    UDFirstCalc->SetPosition(function->FirstCalcPoint());
    UDLastCalc->SetPosition(function->LastCalcPoint());
    UDFirst->SetPosition(function->FirstPoint());
    UDLast->SetPosition(function->LastPoint());
    // A box is ticked only when both ends are -1. A range of -1 to -1 ticks it; -1 to 40 leaves it
    // clear, since its last point is still a limit.
    CBAllCalc->setChecked(AllPoints(function->FirstCalcPoint(), function->LastCalcPoint()));
    CBAll->setChecked(AllPoints(function->FirstPoint(), function->LastPoint()));
}

void TCurveFittingEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TCustomFittingFunction*>(Function());
    if (!function) return;
    // The numbers come from the up-downs and not from the text fields, so no text has to be parsed
    // here.
    function->SetPolyDegree(UDDegree->Position());
    function->SetFactor(UDFactor->Position());
    // The ranges are written just as they stand, without asking the "All" boxes: ticking one has
    // already put -1 at both ends, and that is what the function receives.
    function->SetFirstCalcPoint(UDFirstCalc->Position());
    function->SetLastCalcPoint(UDLastCalc->Position());
    function->SetFirstPoint(UDFirst->Position());
    function->SetLastPoint(UDLast->Position());
}

void DuvCurveFittingEditorInitialization()
{
    // The table passed here is the same static object that each form is built from, so the
    // registry and the forms cannot disagree about the rows.
    RegisterEditorFormClass("TCurveFittingEditor", &CreateEditorFormOf<TCurveFittingEditor>,
                            &TCurveFittingEditor::Table());
}

void DuvCurveFittingEditorFinalization() { UnregisterEditorFormClass("TCurveFittingEditor"); }
