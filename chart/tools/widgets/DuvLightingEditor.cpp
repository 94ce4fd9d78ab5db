/*
 * Edits a light tool, with most controls tied to its properties by the control table. The two
 * position sliders are handled by hand, because a stored -1 means the middle of the chart and has
 * to be shown as a real position. FormShow fits the slider ranges to the chart and then opens the
 * way for changes; LoadControls sets the sliders quietly; the two change handlers write to the
 * tool only when the form has been shown and is not loading.
 */
#include "chart/tools/widgets/DuvLightingEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Carried by both position slider rows in place of a Property name, as the reason why they are not
// bound.
constexpr const char* kCentre = "-1 stands for the chart's middle, where the slider then stands";

const TControlTable& LightToolEditorTable()
{
    using K = TControlKind;
    // The maximum of 1000 on the position sliders is provisional; FormShow replaces it with the
    // chart's size when there is a chart.
    static const TControlTable table{
        .Name = "LightToolEditor",
        .Caption = "2D Lighting",
        .DesignClient = {300, 196},
        .Edited = &TLightTool::StaticClass,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBFollowMouse", .Caption = "&Follow mouse", .Place = {8, 8, 160, 20},
             .Property = "FollowMouse"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 40, 56, 16}, .Buddy = "TBLeft"},
            {.Kind = K::TrackBar, .Name = "TBLeft", .Accessible = "Left", .Place = {66, 34, 220, 28}, .Min = 0,
             .Max = 1000, .Frequency = 40, .Unbound = kCentre},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {8, 72, 56, 16}, .Buddy = "TBTop"},
            {.Kind = K::TrackBar, .Name = "TBTop", .Accessible = "Top", .Place = {66, 66, 220, 28}, .Min = 0,
             .Max = 1000, .Frequency = 40, .Unbound = kCentre},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 104, 56, 16}, .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {66, 100, 120, 22}, .Property = "Style",
             .Choices = {"Linear", "Spotlight"}},
            {.Kind = K::Label, .Name = "LFactor", .Caption = "F&actor:", .Place = {8, 136, 56, 16}, .Buddy = "TBFactor"},
            {.Kind = K::TrackBar, .Name = "TBFactor", .Accessible = "Factor", .Place = {66, 130, 220, 28},
             .Property = "Factor", .Min = 0, .Max = 100, .Frequency = 20},
            {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "&Draw:", .Place = {8, 168, 56, 16},
             .Buddy = "CBDrawStyle"},
            {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Accessible = "Draw", .Place = {66, 164, 140, 22}, .Property = "DrawStyle",
             .Choices = {"After Chart", "Before Chart", "After Series", "Before Series", "Before Axes"}},
        },
    };
    return table;
}

}  // namespace

TLightToolEditor::TLightToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(LightToolEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    TBLeft = b.Get<QSlider>("TBLeft");
    TBTop = b.Get<QSlider>("TBTop");
    // valueChanged also fires when code changes the value, not just when the user drags, so the
    // handlers need their tests of shown_ and Loading().
    connect(TBLeft, &QSlider::valueChanged, this, Guarded(this, &TLightToolEditor::TBLeftChange));
    connect(TBTop, &QSlider::valueChanged, this, Guarded(this, &TLightToolEditor::TBTopChange));
}

const TControlTable& TLightToolEditor::Table() { return LightToolEditorTable(); }

TLightTool* TLightToolEditor::Tool() const { return dynamic_cast<TLightTool*>(Tag()); }

void TLightToolEditor::FormShow()
{
    if (TLightTool* tool = Tool(); tool && tool->ParentChart()) {
        // Lowering a maximum can pull the slider back and emit a change: at 600, a chart 400 wide
        // moves it to 400. On the first show shown_ is still false here, so that correction does
        // not reach the tool.
        TBLeft->setMaximum(tool->ParentChart()->Width());
        TBTop->setMaximum(tool->ParentChart()->Height());
    }
    TDuvEditorForm::FormShow();
    shown_ = true;
}

void TLightToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TLightTool* tool = Tool();
    if (!tool) return;
    const TCustomAxisPanel* chart = tool->ParentChart();
    // With a chart 401 wide, -1 is shown as 200 by integer division, while a stored 120 is shown
    // as 120. Setting the value quietly matters, since otherwise merely displaying the middle
    // would overwrite the -1 with a fixed position. Without a chart the stored value is passed on
    // unchanged.
    SetValueQuietly(TBLeft, tool->Left() == -1 && chart ? chart->Width() / 2 : tool->Left());
    SetValueQuietly(TBTop, tool->Top() == -1 && chart ? chart->Height() / 2 : tool->Top());
}

void TLightToolEditor::TBLeftChange()
{
    // A user's move stores a fixed position in place of -1. The slider starts at 0, so it cannot
    // bring -1 back.
    if (TLightTool* tool = Tool(); tool && shown_ && !Loading()) tool->SetLeft(TBLeft->value());
}

void TLightToolEditor::TBTopChange()
{
    if (TLightTool* tool = Tool(); tool && shown_ && !Loading()) tool->SetTop(TBTop->value());
}

void DuvLightingEditorInitialization()
{
    RegisterEditorFormClass("TLightToolEditor", &CreateEditorFormOf<TLightToolEditor>, &TLightToolEditor::Table());
}

// Undoes the registration above, by the same class name.
void DuvLightingEditorFinalization() { UnregisterEditorFormClass("TLightToolEditor"); }
