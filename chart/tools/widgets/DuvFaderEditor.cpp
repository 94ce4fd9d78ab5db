/*
 * Edits a fader tool and can start its fade from the form. FormShow takes the tool from Tag, saves
 * its OnStop handler and installs Stopped instead, so the form learns when a fade ends and can
 * enable its buttons again. The saved handler goes back when the form turns to another tool or is
 * destroyed. Style, delay and parent colour are bound through the table; the speed bar is handled
 * in code because it counts in tenths.
 */
#include "chart/tools/widgets/DuvFaderEditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <cmath>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& FaderEditorTable()
{
    using K = TControlKind;
    // The bar runs from 1 to 100 in tenths, which gives speeds from 0.1 to 10.0. The radio buttons
    // carry the style values that their group writes to Style.
    static const TControlTable table{
        .Name = "FaderEditor",
        .Caption = "FaderEditor",
        .DesignClient = {235, 208},
        .Edited = &TFaderTool::StaticClass,
        .Rows = {
            {.Kind = K::Button, .Name = "BStart", .Caption = "&Fade", .Place = {8, 8, 75, 25}},
            {.Kind = K::Button, .Name = "BReset", .Caption = "&Reset", .Place = {92, 8, 75, 25}},
            {.Kind = K::Label, .Name = "Label1", .Caption = "&Speed:", .Place = {8, 46, 48, 16}, .Buddy = "SBSpeed"},
            {.Kind = K::ScrollBar, .Name = "SBSpeed", .Accessible = "Speed", .Place = {58, 44, 120, 18}, .Min = 1,
             .Max = 100, .Unbound = "steps the speed in tenths"},
            {.Kind = K::Label, .Name = "Label2", .Caption = "3.0", .Accessible = "Speed value",
             .Place = {184, 46, 44, 16}},
            {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "Style:", .Place = {8, 70, 120, 64}, .Property = "Style"},
            {.Kind = K::RadioButton, .Name = "RBFadeIn", .Caption = "Fade &In", .Place = {8, 18, 104, 20},
             .Parent = "RGStyle", .Value = fsFadeIn},
            {.Kind = K::RadioButton, .Name = "RBFadeOut", .Caption = "Fade &Out", .Place = {8, 40, 104, 20},
             .Parent = "RGStyle", .Value = fsFadeOut},
            {.Kind = K::Label, .Name = "Label3", .Caption = "Initial &delay:", .Place = {8, 146, 84, 16},
             .Buddy = "UDDelay"},
            {.Kind = K::SpinEdit, .Name = "UDDelay", .Accessible = "Initial delay", .Place = {96, 142, 70, 22},
             .Property = "InitialDelay", .Min = 0, .Max = 32767},
            {.Kind = K::Custom, .Name = "ButtonColor1", .Caption = "&Color...", .Place = {136, 76, 92, 25},
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBParent", .Caption = "&Parent Color", .Place = {136, 110, 96, 20},
             .Property = "ParentColor"},
        },
    };
    return table;
}

}  // namespace

TFaderEditor::TFaderEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(FaderEditorTable());
    const TBuiltForm& b = Built();
    BStart = b.Get<QPushButton>("BStart");
    BReset = b.Get<QPushButton>("BReset");
    SBSpeed = b.Get<QScrollBar>("SBSpeed");
    Label2 = b.Get<QLabel>("Label2");
    ButtonColor1 = b.Get<TButtonColor>("ButtonColor1");
    connect(BStart, &QPushButton::clicked, this, Guarded(this, &TFaderEditor::BStartClick));
    connect(BReset, &QPushButton::clicked, this, Guarded(this, &TFaderEditor::BResetClick));
    connect(SBSpeed, &QScrollBar::valueChanged, this, Guarded(this, &TFaderEditor::SBSpeedChange));
}

TFaderEditor::~TFaderEditor()
{
    // Left in place, the handler would point into a destroyed form. Nothing is restored when no
    // hook was set or the tool reference is null.
    if (hooked_ && tool_) tool_->OnStop = oldStop_;
}

const TControlTable& TFaderEditor::Table() { return FaderEditorTable(); }

TFaderTool* TFaderEditor::Tool() const { return tool_; }

void TFaderEditor::FormShow()
{
    auto* tool = dynamic_cast<TFaderTool*>(Tag());
    if (tool != tool_) {
        // oldStop_ belongs to the previous tool, so it has to be given back before tool_ is
        // overwritten.
        if (hooked_ && tool_) tool_->OnStop = oldStop_;
        hooked_ = false;
        tool_ = tool;
    }
    // hooked_ keeps a repeated show from saving the form's own handler in oldStop_, which would
    // lose the tool's original one.
    if (tool_ && !hooked_) {
        oldStop_ = tool_->OnStop;
        tool_->OnStop = TNotifyEvent(this, &TFaderEditor::Stopped);
        hooked_ = true;
    }
    TDuvEditorForm::FormShow();
}

void TFaderEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TFaderTool* tool = dynamic_cast<TFaderTool*>(Tag());
    if (!tool) return;
    // A speed of 3.0 puts the bar at 30; rounding keeps a product just below a whole number from
    // being cut to the step beneath. The value is set quietly so that loading does not write the
    // speed back, and the label is therefore filled by the next call.
    SetValueQuietly(SBSpeed, static_cast<int>(std::lround(tool->Speed() * 10)));
    ShowSpeed();
    ButtonColor1->LinkProperty(tool, "Color");
}

void TFaderEditor::ShowSpeed()
{
    if (TFaderTool* tool = tool_) Label2->setText(QString::fromStdString(FormatFloat("#.0", tool->Speed())));
}

void TFaderEditor::Stopped(TObject*)
{
    BStart->setEnabled(true);
    BReset->setEnabled(true);
}

void TFaderEditor::BStartClick()
{
    if (!tool_) return;
    // Disabled before Start, so that a stop reported during that call still leaves the buttons
    // enabled. In the other order they would stay grey.
    BStart->setEnabled(false);
    BReset->setEnabled(false);
    tool_->Start();
}

void TFaderEditor::BResetClick()
{
    // Only asks the chart to repaint; no setting of the tool is changed here.
    if (tool_ && tool_->ParentChart()) tool_->ParentChart()->Invalidate();
}

void TFaderEditor::SBSpeedChange()
{
    if (!tool_ || Loading()) return;
    // Bar position 25 becomes speed 2.5. The label is then read back from the tool, so it shows
    // the speed the tool reports.
    tool_->SetSpeed(SBSpeed->value() * 0.1);
    ShowSpeed();
}

void DuvFaderEditorInitialization()
{
    RegisterEditorFormClass("TFaderEditor", &CreateEditorFormOf<TFaderEditor>, &TFaderEditor::Table());
}

void DuvFaderEditorFinalization() { UnregisterEditorFormClass("TFaderEditor"); }
