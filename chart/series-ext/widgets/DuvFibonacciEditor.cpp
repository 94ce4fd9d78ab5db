/*
 * Edits a Fibonacci tool: plain settings are bound to properties by the table, while the trend
 * pen, the levels and the font are handled in code. The level controls show one level at a time,
 * chosen by a spin box whose value is an index into the tool's level list. Loading, adding,
 * removing and resetting all end in SelectLevel, which refits the spin box to the list and lets
 * ShowLevel fill the pen button and value box. Text typed in the value box goes straight to the
 * chosen level.
 */
#include "chart/series-ext/widgets/DuvFibonacciEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

// The table is built on the first call and kept, so the constructor and the registration use the
// same one.
const TControlTable& TFibonacciEditor::Table()
{
    using K = TControlKind;
    // Added to the rows that sit directly on the form; rows with a Parent are placed within that
    // parent and need no shift.
    constexpr int top = TopHeight;
    const char* t = "TabTrend";
    const char* l = "TabLevels";
    const char* b = "TabLabels";
    static const TControlTable table = Extended(
        "FibonacciEditor", &TFibonacciTool::StaticClass, {330, 250},
        {
            {.Kind = K::Label, .Name = "LStyle", .Caption = "Fibonacci &style:", .Place = {8, top + 8, 96, 16},
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "Fibonacci &style:", .Place = {108, top + 4, 130, 22},
             .Property = "DrawStyle", .Choices = {"Arcs", "Fans", "Retracement"}},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Fibonacci pages",
             .Place = {0, top + 32, 330, 250 - top - 32}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = t, .Caption = "Trendline", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BTrendPen", .Caption = "&Trend...", .Place = {8, 8, 90, 25}, .Parent = t,
             .Class = "TButtonPen"},
            {.Kind = K::Label, .Name = "LStart", .Caption = "Start:", .Place = {8, 46, 40, 16}, .Parent = t},
            {.Kind = K::Edit, .Name = "EXStart", .Accessible = "Start X", .Place = {52, 42, 90, 22}, .Parent = t,
             .Property = "StartX", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::Edit, .Name = "EYStart", .Accessible = "Start Y", .Place = {148, 42, 90, 22}, .Parent = t,
             .Property = "StartY", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::Label, .Name = "LEnd", .Caption = "End:", .Place = {8, 76, 40, 16}, .Parent = t},
            {.Kind = K::Edit, .Name = "EXEnd", .Accessible = "End X", .Place = {52, 72, 90, 22}, .Parent = t,
             .Property = "EndX", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::Edit, .Name = "EYEnd", .Accessible = "End Y", .Place = {148, 72, 90, 22}, .Parent = t,
             .Property = "EndY", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::TabSheet, .Name = l, .Caption = "Levels", .Parent = "PageControl1"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "Add", .Place = {8, 8, 75, 25}, .Parent = l},
            {.Kind = K::Button, .Name = "BRemoveLevel", .Caption = "Remove", .Place = {8, 38, 75, 25}, .Parent = l},
            {.Kind = K::Button, .Name = "Button3", .Caption = "Reset", .Place = {8, 68, 75, 25}, .Parent = l},
            {.Kind = K::GroupBox, .Name = "GBLevels", .Caption = "&Level:", .Place = {92, 4, 220, 100}, .Parent = l},
            {.Kind = K::SpinEdit, .Name = "UDLevel", .Accessible = "Level", .Place = {10, 22, 60, 22},
             .Parent = "GBLevels", .Unbound = "chooses the level the rows beside it edit"},
            {.Kind = K::Custom, .Name = "BLevelPen", .Caption = "&Pen...", .Place = {80, 20, 90, 25},
             .Parent = "GBLevels", .Class = "TButtonPen"},
            {.Kind = K::Label, .Name = "LValue", .Caption = "&Value:", .Place = {10, 62, 50, 16}, .Parent = "GBLevels",
             .Buddy = "ELevelValue"},
            {.Kind = K::Edit, .Name = "ELevelValue", .Caption = "&Value:", .Place = {64, 58, 100, 22},
             .Parent = "GBLevels", .Unbound = "edits the level chosen above it"},
            {.Kind = K::TabSheet, .Name = b, .Caption = "Labels", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBLabels", .Caption = "&Draw Labels", .Place = {8, 8, 160, 20}, .Parent = b,
             .Property = "ShowLabels"},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Font...", .Place = {8, 36, 75, 25}, .Parent = b},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "A&ngle:", .Place = {8, 76, 50, 16}, .Parent = b,
             .Buddy = "UDAngle"},
            {.Kind = K::SpinEdit, .Name = "UDAngle", .Caption = "A&ngle:", .Place = {62, 72, 64, 22}, .Parent = b,
             .Property = "LabelsAngle", .Min = 0, .Max = 360, .Frequency = 5, .Wraps = true},
        });
    return table;
}

TFibonacciEditor::TFibonacciEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    BTrendPen = b.Get<TButtonPen>("BTrendPen");
    Button1 = b.Get<QPushButton>("Button1");
    BRemoveLevel = b.Get<QPushButton>("BRemoveLevel");
    Button3 = b.Get<QPushButton>("Button3");
    Button2 = b.Get<QPushButton>("Button2");
    GBLevels = b.Get<QGroupBox>("GBLevels");
    UDLevel = b.Get<QSpinBox>("UDLevel");
    BLevelPen = b.Get<TButtonPen>("BLevelPen");
    ELevelValue = b.Get<QLineEdit>("ELevelValue");
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TFibonacciEditor::AddClick));
    connect(BRemoveLevel, &QPushButton::clicked, this, Guarded(this, &TFibonacciEditor::RemoveClick));
    connect(Button3, &QPushButton::clicked, this, Guarded(this, &TFibonacciEditor::ResetClick));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TFibonacciEditor::FontClick));
    // Turning the up-down only reloads the controls beside it; nothing is written to the tool.
    connect(UDLevel, &QSpinBox::valueChanged, this, [this] { RunUnlessLoading(this, [this] { ShowLevel(); }); });
    connect(ELevelValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        TFibonacciItem* level = SelectedLevel();
        const std::optional<double> value = TypedNumber(text.toStdString());
        // Runs at each keystroke, so half-typed text that is no number yet leaves the level's
        // value as it was.
        if (!level || Loading() || !isVisible() || !value) return;
        level->SetValue(*value);
    });
}

// Null when the form has no tag or a tag of another class, so callers test the result before using
// it.
TFibonacciTool* TFibonacciEditor::Fibonacci() const { return dynamic_cast<TFibonacciTool*>(Tag()); }

TFibonacciItem* TFibonacciEditor::SelectedLevel() const
{
    TFibonacciTool* tool = Fibonacci();
    if (!tool) return nullptr;
    const int index = UDLevel->value();
    // With no levels the up-down still reads 0, and it is this bounds check that turns an empty
    // list into null.
    return index >= 0 && index < tool->Levels()->Count() ? tool->Levels()->Level(index) : nullptr;
}

void TFibonacciEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TFibonacciTool* tool = Fibonacci();
    BTrendPen->LinkPen(tool ? tool->TrendPen() : nullptr);
    // A load starts again at the first level, whichever level was chosen before.
    SelectLevel(0);
}

// Fits the up-down to the level count and shows the level at index, held within the list. With 3
// levels the range is 0 to 2, so index 5 chooses 2; with none the range is 0 to 0 and index -1
// becomes 0.
void TFibonacciEditor::SelectLevel(int index)
{
    TFibonacciTool* tool = Fibonacci();
    const int count = tool ? tool->Levels()->Count() : 0;
    {
        // Changing the range can move the value by itself, so both calls are muted and the level
        // is shown once, below.
        const QSignalBlocker quiet(UDLevel);
        UDLevel->setRange(0, std::max(count - 1, 0));
        UDLevel->setValue(std::clamp(index, 0, std::max(count - 1, 0)));
    }
    GBLevels->setEnabled(count > 0);
    BRemoveLevel->setEnabled(count > 0);
    // Called directly because the muted up-down sent no signal. It is also needed when the index
    // stays the same but another level now stands there, as after a removal.
    ShowLevel();
}

void TFibonacciEditor::ShowLevel()
{
    TFibonacciItem* level = SelectedLevel();
    BLevelPen->LinkPen(level ? level->Pen() : nullptr);
    // Without the blocker, setting the text would raise textChanged and write the displayed number
    // back into the level.
    const QSignalBlocker quiet(ELevelValue);
    ELevelValue->setText(level ? QString::fromStdString(FloatToStr(level->Value())) : QString());
}

void TFibonacciEditor::AddClick()
{
    TFibonacciTool* tool = Fibonacci();
    if (!tool) return;
    tool->Levels()->Add();
    // Chooses the last index of the grown list: if 4 levels became 5, that is 4.
    SelectLevel(tool->Levels()->Count() - 1);
}

void TFibonacciEditor::RemoveClick()
{
    TFibonacciTool* tool = Fibonacci();
    // A chosen level implies a tool, so the pointer needs no test of its own after this.
    if (!SelectedLevel()) return;
    const int index = UDLevel->value();
    tool->Levels()->Delete(index);
    // Keeps the index, so the following level moves into view. Deleting index 2 of 3 leaves 2
    // levels and chooses 1; deleting the only level passes -1, which SelectLevel raises to 0.
    SelectLevel(std::min(index, tool->Levels()->Count() - 1));
}

void TFibonacciEditor::ResetClick()
{
    TFibonacciTool* tool = Fibonacci();
    if (!tool) return;
    tool->ResetLevels();
    // The former index may lie beyond the end of the reset list.
    SelectLevel(0);
}

void TFibonacciEditor::FontClick()
{
    if (TFibonacciTool* tool = Fibonacci()) EditFont(this, tool->LabelsFont());
}

void DuvFibonacciEditorInitialization()
{
    // The finalization removes the class by this same name, so the two strings must change
    // together.
    RegisterEditorFormClass("TFibonacciEditor", &CreateEditorFormOf<TFibonacciEditor>, &TFibonacciEditor::Table());
}

void DuvFibonacciEditorFinalization() { UnregisterEditorFormClass("TFibonacciEditor"); }
