/*
 * Shows and edits the unit and the four sides of a TMargins object through table rows bound to its
 * properties. The form's binder writes the properties; the code here only finds the object and
 * keeps the number labels beside the bars in step. The object comes either from RefreshControls or
 * from the form's Tag, and a Tag that is set takes precedence on show and on load. The form holds
 * a plain pointer, so the margins must outlive its use of them.
 */
#include "chart/editor/DuvMargins.h"

#include <QLabel>
#include <QSlider>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvShape.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The group row names the Units property and each radio button carries the unit it stands for, so
// choosing Pixels means maPixels. The value labels have no Property; ShowValues fills them.
const TControlTable& MarginsEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "MarginsEditor",
        .Caption = "MarginsEditor",
        .DesignClient = {300, 196},
        .Edited = &TMargins::StaticClass,
        .Rows = {
            {.Kind = K::RadioGroup, .Name = "RGUnits", .Caption = "&Units:", .Place = {8, 6, 284, 44}, .Property = "Units"},
            {.Kind = K::RadioButton, .Name = "RBFont", .Caption = "Percent &Font", .Place = {8, 18, 96, 20},
             .Parent = "RGUnits", .Value = maPercentFont},
            {.Kind = K::RadioButton, .Name = "RBSize", .Caption = "P&ercent Size", .Place = {106, 18, 96, 20},
             .Parent = "RGUnits", .Value = maPercentSize},
            {.Kind = K::RadioButton, .Name = "RBPixels", .Caption = "P&ixels", .Place = {204, 18, 74, 20},
             .Parent = "RGUnits", .Value = maPixels},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 64, 56, 16}, .Buddy = "TBLeft"},
            {.Kind = K::TrackBar, .Name = "TBLeft", .Accessible = "Left", .Place = {66, 58, 180, 28},
             .Property = "Left", .Min = 0, .Max = 100, .Frequency = 10, .WhileShown = true},
            {.Kind = K::Label, .Name = "LLeftValue", .Caption = "0", .Accessible = "Left value", .Place = {250, 64, 40, 16}},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {8, 98, 56, 16}, .Buddy = "TBTop"},
            {.Kind = K::TrackBar, .Name = "TBTop", .Accessible = "Top", .Place = {66, 92, 180, 28},
             .Property = "Top", .Min = 0, .Max = 100, .Frequency = 10, .WhileShown = true},
            {.Kind = K::Label, .Name = "LTopValue", .Caption = "0", .Accessible = "Top value", .Place = {250, 98, 40, 16}},
            {.Kind = K::Label, .Name = "LRight", .Caption = "&Right:", .Place = {8, 132, 56, 16}, .Buddy = "TBRight"},
            {.Kind = K::TrackBar, .Name = "TBRight", .Accessible = "Right", .Place = {66, 126, 180, 28},
             .Property = "Right", .Min = 0, .Max = 100, .Frequency = 10, .WhileShown = true},
            {.Kind = K::Label, .Name = "LRightValue", .Caption = "0", .Accessible = "Right value",
             .Place = {250, 132, 40, 16}},
            {.Kind = K::Label, .Name = "LBottom", .Caption = "&Bottom:", .Place = {8, 166, 56, 16}, .Buddy = "TBBottom"},
            {.Kind = K::TrackBar, .Name = "TBBottom", .Accessible = "Bottom", .Place = {66, 160, 180, 28},
             .Property = "Bottom", .Min = 0, .Max = 100, .Frequency = 10, .WhileShown = true},
            {.Kind = K::Label, .Name = "LBottomValue", .Caption = "0", .Accessible = "Bottom value",
             .Place = {250, 166, 40, 16}},
        },
    };
    return table;
}


}  // namespace

TMarginsEditor::TMarginsEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls must be built before they can be looked up by name, and the binder is used only
    // after that.
    BuildControls(MarginsEditorTable());
    const TBuiltForm& b = Built();
    LLeftValue = b.Get<QLabel>("LLeftValue");
    LTopValue = b.Get<QLabel>("LTopValue");
    LRightValue = b.Get<QLabel>("LRightValue");
    LBottomValue = b.Get<QLabel>("LBottomValue");
    // Runs after the binder has written a row. All four labels are refreshed whichever row it was.
    Binder()->OnWritten = [this](const TControlRow&) { ShowValues(); };
}

TMarginsEditor::~TMarginsEditor() = default;

const TControlTable& TMarginsEditor::Table() { return MarginsEditorTable(); }

// An object of another type becomes null here, and the base class is then given null as well.
void TMarginsEditor::RefreshControls(TPersistent* margins)
{
    margins_ = dynamic_cast<TMargins*>(margins);
    TDuvEditorForm::RefreshControls(margins_);
}

void TMarginsEditor::LoadControls()
{
    // A Tag of another type also replaces an earlier object with null, and the load then stops
    // before the base class touches the controls.
    if (Tag()) margins_ = dynamic_cast<TMargins*>(Tag());
    if (!margins_) return;
    TDuvEditorForm::LoadControls();
    // The labels are not bound, so loading the bars does not fill them.
    ShowValues();
}

// Reads the numbers back from the margins and not from the bars, so a label shows what the object
// really holds. It writes nothing to the margins.
void TMarginsEditor::ShowValues()
{
    if (!margins_) return;
    const std::pair<QLabel*, int> values[] = {{LLeftValue, margins_->Left()},
                                              {LTopValue, margins_->Top()},
                                              {LRightValue, margins_->Right()},
                                              {LBottomValue, margins_->Bottom()}};
    for (const auto& [label, value] : values) label->setText(QString::number(value));
}

// Loads only when there are margins to show; the translation runs in either case.
void TMarginsEditor::FormShow()
{
    if (Tag()) margins_ = dynamic_cast<TMargins*>(Tag());
    if (margins_) LoadUnderFlag();
    TranslateControl(this);
}

void DuvMarginsInitialization()
{
    // The table is handed over together with the factory, so the form's rows are known without
    // creating a form.
    RegisterEditorFormClass("TMarginsEditor", &CreateEditorFormOf<TMarginsEditor>, &TMarginsEditor::Table());
}

void DuvMarginsFinalization() { UnregisterEditorFormClass("TMarginsEditor"); }
