/*
 * Edits the breaks of an axis breaks tool through a list whose row i stands for break i of the
 * tool's collection. Selecting a row loads that break's ends into the two boxes, and typing there
 * or checking a row writes straight to the break. Adding and deleting change the collection first
 * and then rebuild the list with FillList, which keeps rows and breaks in step. Signals are
 * blocked while code fills the controls, so that loading does not write back.
 */
#include "chart/tools/widgets/DuvAxisBreaksEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Shared by the EStart and EEnd rows: their target changes with the selected line, so they have no
// Property and are served by handlers instead.
constexpr const char* kBreakEnd = "edits the break chosen in the list, as a date on a date axis";

}  // namespace

const TControlTable& TAxisBreaksEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // The lambda lets the caption be set on a local table before it becomes the const static one.
    static const TControlTable table = [] {
        TControlTable made = Extended(
            "AxisBreaksEditor", &TAxisBreaksTool::StaticClass, {320, top + 200},
            {
                {.Kind = K::Button, .Name = "BBrush", .Caption = "&Pattern...", .Place = {150, 38, 90, 25},
                 .Parent = "PanelTop"},
                {.Kind = K::GroupBox, .Name = "GroupBreaks", .Caption = "&Breaks:", .Place = {8, top + 4, 130, 188}},
                {.Kind = K::ListBox, .Name = "LBreaks", .Accessible = "Breaks", .Place = {8, 20, 114, 126},
                 .Parent = "GroupBreaks",
                 .Unbound = "chooses the break the boxes edit; its checks show or hide breaks"},
                {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "+", .Hint = "Add", .Place = {8, 152, 28, 25},
                 .Parent = "GroupBreaks"},
                {.Kind = K::Button, .Name = "SBDelete", .Caption = "-", .Hint = "Delete", .Place = {40, 152, 28, 25},
                 .Parent = "GroupBreaks"},
                {.Kind = K::Label, .Name = "LGap", .Caption = "&Gap:", .Place = {150, top + 12, 50, 16},
                 .Buddy = "TrackBar1"},
                {.Kind = K::TrackBar, .Name = "TrackBar1", .Accessible = "Gap", .Place = {150, top + 30, 160, 28},
                 .Property = "GapSize", .Min = 0, .Max = 100, .Frequency = 10},
                {.Kind = K::Label, .Name = "LStart", .Caption = "&Start:", .Place = {150, top + 72, 50, 16},
                 .Buddy = "EStart"},
                {.Kind = K::Edit, .Name = "EStart", .Accessible = "Start", .Place = {204, top + 68, 106, 22},
                 .Unbound = kBreakEnd},
                {.Kind = K::Label, .Name = "LEnd", .Caption = "&End:", .Place = {150, top + 102, 50, 16},
                 .Buddy = "EEnd"},
                {.Kind = K::Edit, .Name = "EEnd", .Accessible = "End", .Place = {204, top + 98, 106, 22},
                 .Unbound = kBreakEnd},
            });
        made.Caption = "AxisBreaksEditor";
        return made;
    }();
    return table;
}

TAxisBreaksEditor::TAxisBreaksEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    LBreaks = b.Get<QListWidget>("LBreaks");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    SBDelete = b.Get<QPushButton>("SBDelete");
    BBrush = b.Get<QPushButton>("BBrush");
    EStart = b.Get<QLineEdit>("EStart");
    EEnd = b.Get<QLineEdit>("EEnd");
    LStart = b.Get<QLabel>("LStart");
    LEnd = b.Get<QLabel>("LEnd");
    // The controls start disabled because no break is selected yet; LBreaksClick enables them once
    // Selected() finds one. The explicit list type is needed because the pointers have different
    // classes.
    for (QWidget* control : std::initializer_list<QWidget*>{EStart, EEnd, LStart, LEnd, SBDelete})
        control->setEnabled(false);
    connect(LBreaks, &QListWidget::currentRowChanged, this, Guarded(this, &TAxisBreaksEditor::LBreaksClick));
    // This handler needs the item that changed, so it goes through RunHandler with a lambda rather
    // than through Guarded with a plain method.
    connect(LBreaks, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunHandler([this, item] { LineChecked(item); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TAxisBreaksEditor::SpeedButton1Click));
    connect(SBDelete, &QPushButton::clicked, this, Guarded(this, &TAxisBreaksEditor::SBDeleteClick));
    connect(BBrush, &QPushButton::clicked, this, Guarded(this, &TAxisBreaksEditor::BBrushClick));
    connect(EStart, &QLineEdit::textChanged, this, Guarded(this, &TAxisBreaksEditor::EStartChange));
    connect(EEnd, &QLineEdit::textChanged, this, Guarded(this, &TAxisBreaksEditor::EEndChange));
}

TAxisBreaksTool* TAxisBreaksEditor::Breaks() const { return dynamic_cast<TAxisBreaksTool*>(Tag()); }

TAxisBreak* TAxisBreaksEditor::Selected() const
{
    TAxisBreaksTool* tool = Breaks();
    const int line = LBreaks->currentRow();
    // The current row is -1 when nothing is selected. The upper bound covers a list that is longer
    // than the collection: row 2 with two breaks gives null instead of reading past the end.
    if (!tool || line < 0 || line >= tool->Breaks()->Count()) return nullptr;
    return tool->Breaks()->Break(line);
}

int TAxisBreaksEditor::LineAfterDelete(int deleted, int count)
{
    if (count <= 0) return -1;
    return std::min(std::max(deleted - 1, 0), count - 1);
}

bool TAxisBreaksEditor::DateAxis() const
{
    TChartAxis* axis = GetAxis();
    // Without an axis the values are treated as plain numbers.
    return axis && axis->ShowsDateTime();
}

std::string TAxisBreaksEditor::ValueText(double value) const
{
    // A break holds its ends as doubles in both cases; the axis alone decides how they are
    // written. ReadValue makes the same choice, so text and value stay of one kind.
    return DateAxis() ? DateToStr(value) : FloatToStr(value);
}

double TAxisBreaksEditor::ReadValue(const QString& text, double old) const
{
    const std::string typed = text.trimmed().toStdString();
    double value = old;
    if (DateAxis()) {
        // The date is parsed into a local, so a failed parse leaves value at old.
        TDateTime date = 0;
        if (TryStrToDateTime(typed, date)) value = date;
    } else if (!TryStrToFloat(typed, value)) {
        // Restores old explicitly, so the result does not depend on what a failed TryStrToFloat
        // leaves in value.
        value = old;
    }
    return value;
}

void TAxisBreaksEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    // Loading a tool selects its first break; FillList turns the 0 into no selection when there
    // are no breaks.
    if (Breaks()) FillList(0);
}

// Rebuilds the rows from the collection, then selects a line and loads its break into the boxes.
void TAxisBreaksEditor::FillList(int selected)
{
    TAxisBreaksTool* tool = Breaks();
    {
        // Without the blocker, setting the check states would reach LineChecked and moving the
        // current row would run LBreaksClick on a half-filled list.
        const QSignalBlocker quiet(LBreaks);
        LBreaks->clear();
        const int count = tool ? tool->Breaks()->Count() : 0;
        for (int i = 0; i < count; ++i) {
            // Passing LBreaks to the constructor appends the item and gives the list its
            // ownership, so clear() deletes it on the next fill.
            auto* item = new QListWidgetItem(QString::number(i), LBreaks);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(tool->Breaks()->Break(i)->Enabled() ? Qt::Checked : Qt::Unchecked);
        }
        // With 3 breaks a selected of 5 becomes 2. The empty case is split off because std::clamp
        // needs a low bound no greater than the high one, and count - 1 would be -1.
        LBreaks->setCurrentRow(count > 0 ? std::clamp(selected, 0, count - 1) : -1);
    }
    // The row change above was silent, so the boxes are brought up to date by hand, after the
    // block has ended.
    LBreaksClick();
}

void TAxisBreaksEditor::LBreaksClick()
{
    TAxisBreak* item = Selected();
    for (QWidget* control : std::initializer_list<QWidget*>{EStart, EEnd, LStart, LEnd, SBDelete})
        control->setEnabled(item != nullptr);
    // Both boxes are silenced before either is filled. Otherwise EStartChange and EEndChange would
    // take the new text for typing, write it back to the break and perhaps push its other end.
    const QSignalBlocker quietStart(EStart);
    const QSignalBlocker quietEnd(EEnd);
    EStart->setText(item ? QString::fromStdString(ValueText(item->StartValue())) : QString());
    EEnd->setText(item ? QString::fromStdString(ValueText(item->EndValue())) : QString());
}

void TAxisBreaksEditor::LineChecked(QListWidgetItem* line)
{
    TAxisBreaksTool* tool = Breaks();
    const int index = LBreaks->row(line);
    // itemChanged reports a change of any item data, also one made by code, so changes during
    // loading and rows without a break are dropped here.
    if (!tool || Loading() || index < 0 || index >= tool->Breaks()->Count()) return;
    tool->Breaks()->Break(index)->SetEnabled(line->checkState() == Qt::Checked);
}

void TAxisBreaksEditor::SpeedButton1Click()
{
    TAxisBreaksTool* tool = Breaks();
    if (!tool) return;
    // The new break spans 0 to 0 until its ends are typed; the refill then selects the last line.
    tool->Breaks()->AddBreak(0, 0);
    FillList(tool->Breaks()->Count() - 1);
}

void TAxisBreaksEditor::SBDeleteClick()
{
    TAxisBreaksTool* tool = Breaks();
    TAxisBreak* item = Selected();
    if (!tool || !item) return;
    // The row is read before the delete because FillList clears the list. The count passed below
    // is read after it, as LineAfterDelete expects the number of remaining breaks; this relies on
    // the break leaving the collection when it is destroyed.
    const int deleted = LBreaks->currentRow();
    delete item;
    FillList(LineAfterDelete(deleted, tool->Breaks()->Count()));
}

// Runs on each change of the text. For a break 10 to 20, typing 30 gives 30 > 20, so EEnd is set
// to 30. That runs EEndChange at once, which finds 30 not below the stored start 10 and stores the
// end; then the start is stored here.
void TAxisBreaksEditor::EStartChange()
{
    TAxisBreak* item = Selected();
    if (!item || Loading()) return;
    const double start = ReadValue(EStart->text(), item->StartValue());
    if (StartPushesEnd(start, item->EndValue())) EEnd->setText(EStart->text());
    item->SetStartValue(start);
}

// The mirror of EStartChange: for a break 10 to 20, an end of 5 sets EStart to 5, whose handler
// compares it with the stored end 20 and does not push back. Both comparisons are strict, so equal
// ends do not set each other off.
void TAxisBreaksEditor::EEndChange()
{
    TAxisBreak* item = Selected();
    if (!item || Loading()) return;
    const double end = ReadValue(EEnd->text(), item->EndValue());
    if (EndPushesStart(end, item->StartValue())) EStart->setText(EEnd->text());
    item->SetEndValue(end);
}

void TAxisBreaksEditor::BBrushClick()
{
    // The dialog gets the address of the tool's own brush, not a copy held by this form.
    if (TAxisBreaksTool* tool = Breaks()) EditBrush(this, &tool->Brush());
}

void DuvAxisBreaksEditorInitialization()
{
    RegisterEditorFormClass("TAxisBreaksEditor", &CreateEditorFormOf<TAxisBreaksEditor>, &TAxisBreaksEditor::Table());
}

void DuvAxisBreaksEditorFinalization() { UnregisterEditorFormClass("TAxisBreaksEditor"); }
