#pragma once
// Windows and editor pages declared as tables. A table lists the controls of one form in
// creation order (kind, component name, caption, hint, place, anchors, and for editors the
// property path they edit); BuildForm makes the widgets, TFormBinder moves values between
// them and the edited object through its property table. The window's own code keeps only
// what a row cannot say (handlers, pictures drawn at run time, texts known later).
//
// Rules every registered table keeps (one test walks them all):
//  - every control has an accessible name: its caption, else its hint (or the caller names it);
//  - every control shown at the start lies inside its parent at the form's designed client size;
//  - no two sibling controls shown at the start overlap unless one of them says MayOverlap;
//  - Tab leaves every memo but those whose text takes TAB (TakesTab), which Ctrl+Tab leaves;
//  - every bound property path resolves on a sample of the edited class (Sample, else a new
//    object of the class Edited names).
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Properties.h"
#include "platform/ui/Anchors.h"

class QGridLayout;
class TAnchorSet;
class QLayout;
class QWidget;

// ToolButton: a flat button showing a picture (announced by its hint) or a short text.
// TrackBar and ScrollBar: horizontal, Min..Max (a track bar ticks every Frequency). PageControl:
// tabs; TabSheet: a page of the PageControl row named as its Parent, captioned on its tab.
// Custom: a control of the class registered under Class (RegisterControlClass), for the
// controls of the higher libraries (colour buttons, galleries) this library cannot name.
// RadioGroup: a group box bound to an enumeration, whole number or truth; each radio button
// inside it (directly or through a layout) stands for its Value, so the binder checks the
// button of the property's value and stores the value of the button the user checks.
enum class TControlKind {
    Label, Button, ToolButton, Edit, Memo, ListBox, ComboBox, CheckBox, RadioButton,
    GroupBox, Panel, SpinEdit, UpDown, StringGrid, Picture, DBText, DBGrid, DBNavigator,
    TrackBar, ScrollBar, PageControl, TabSheet, Custom, RadioGroup,
    // Layout only: boxes and grids (in a cell or box of their parent layout, or the whole layout
    // of their parent panel or of the form), and a stretch inside a box.
    HBox, VBox, Grid, Stretch
};


// A cell of a grid layout.
struct TGridCell {
    int Row = 0, Column = 0, RowSpan = 1, ColumnSpan = 1;
};

// The range of a spin edit or bar, and its step (spin edits) or distance between ticks (track bars).
struct TRowRange {
    int Min = 0, Max = 0, Frequency = 0;
};

struct TControlRow {
    TControlKind Kind = TControlKind::Label;
    const char* Name = "";
    // Shown by kinds that show a caption, and announced by every kind (the label's text for
    // the edit it names); controls that show only a picture are announced by their hint.
    const char* Caption = "";
    const char* Hint = "";  // tool tip
    // Announced instead of caption and hint where the window sets the shown text at run time.
    const char* Accessible = "";
    // Anchored forms, and any row inside a group box or panel: the design rectangle; one
    // without a size takes the size of its text.
    QRect Place = {};
    unsigned Anchors = faLeft | faTop;
    TGridCell Cell = {};  // the cell in the parent grid (the grid form's, or a Grid row's)
    const char* Parent = "";  // a group box, panel or layout row declared earlier
    int Stretch = 0;  // in a box: the share of spare room
    int Margin = -1;  // layout rows: their margin; -1 keeps the style's
    int StretchColumn = -1;  // grid rows: the column that takes the spare width
    const char* Buddy = "";  // labels: the control they name; up-downs: the edit they step
    const char* Text = "";  // edits and memos: the starting text
    int Picture = -1;  // a QStyle::StandardPixmap shown on a button
    // Editors: the edited property ("Legend.Symbol.Width"), its range or its choices.
    const char* Property = "";
    int Min = 0, Max = 0;
    // Radio buttons of a radio group: the value they stand for (an enumeration's ordinal, 0 or 1 for a truth).
    int Value = 0;
    int Frequency = 0;  // track bars: the distance between ticks (0 draws none); spin edits: the step
    int PageStep = 0;  // track bars and scroll bars: the step of a click beside the thumb (0 keeps Qt's)
    // Track bars and scroll bars: the label that shows their value, also while the thumb is dragged.
    const char* ShownIn = "";
    // The text after the number: in a spin edit, and in the label that shows a bar's value (" %").
    const char* Unit = "";
    bool Wraps = false;  // spin edits: stepping past one end goes on from the other
    const char* Class = "";  // Custom rows: the registered control class
    std::vector<std::string> Choices = {};  // combo and list boxes: the items (enumerations: in ordinal order)
    int VisibleItems = 0;  // combo boxes: the items their list shows at once (0 keeps Qt's)
    // Enabled only while this check box is checked ("!Name": while it is not).
    const char* EnabledBy = "";
    // Bound rows and the controls beside them: enabled only while this holds for the edited
    // object, asked each time the binder shows the object (so after every write).
    bool (*EnabledWhen)(TObject& edited) = nullptr;
    // Bound rows and the controls beside them: shown only while this holds for the edited object,
    // asked as EnabledWhen is.
    bool (*VisibleWhen)(TObject& edited) = nullptr;
    // Bound spin edits and bars whose range follows the edited object: given the range the
    // control has now, the one it takes, asked as EnabledWhen is and set before the value,
    // without a word from the control (a value the range cuts is shown cut, not written back).
    TRowRange (*RangeWhen)(TObject& edited, const TRowRange& now) = nullptr;
    // Bound edits of a number: the object takes each value as it is typed, as soon as the text
    // reads as a number, not only when the user leaves the edit.
    bool WhileTyped = false;
    // Bound rows: the object takes the control's value only while the form is shown; a value the
    // control takes while the form is hidden stays in the control.
    bool WhileShown = false;
    // Bound edits of a real number: shown and read with '.' decimals whatever the user's notation.
    bool DotDecimals = false;
    // Input rows that name no property: why the binder does not carry them.
    const char* Unbound = "";
    bool ReadOnly = false;
    bool TakesTab = false;  // memos: the text holds TAB characters, so Tab types one and Ctrl+Tab leaves
    bool Hidden = false;
    bool MayOverlap = false;  // placed over another control on purpose (alternatives shown one at a time)
    bool CaptionFromCaller = false;  // named and captioned by whoever shows the window
};

enum class TFormLayout { Anchored, Grid };

struct TControlTable {
    const char* Name = "";  // the window's object name
    const char* Caption = "";
    QSize DesignClient = {};
    bool ProgramFont = true;  // shown in the program's form font, else in the desktop's
    // The window may be made smaller than its laid-out controls want (the window keeps its own floor).
    bool Squeezes = false;
    TFormLayout Layout = TFormLayout::Anchored;
    int Margin = -1;  // grid forms: the layout's margin; -1 keeps the style's
    std::vector<std::pair<int, int>> ColumnStretch = {}, RowStretch = {};  // grid forms: (index, factor)
    // Editors: the class of the edited object, for the walk's sample.
    const TClassInfo& (*Edited)() = nullptr;
    // Editors whose edited object is no fair sample when made alone (an axis needs its chart):
    // makes the walk's sample, keeping alive whatever the sample needs.
    std::shared_ptr<TPersistent> (*Sample)() = nullptr;
    std::vector<TControlRow> Rows = {};

    const TControlRow* Find(const std::string& name) const;  // ignores case
    const TControlRow& Row(const std::string& name) const;  // raises EComponentError when missing
    // The radio buttons of a radio group row, in table order: the radio rows inside it and in
    // no radio group nested inside it.
    std::vector<const TControlRow*> Buttons(const TControlRow& group) const;
};

// The controls BuildForm made for one table.
class TBuiltForm {
public:
    TBuiltForm() = default;
    TBuiltForm(const TControlTable& table, QWidget* form);

    const TControlTable& Table() const { return *table_; }
    QWidget* Form() const { return form_; }
    // The control of a row; raises EComponentError for a row that made none.
    QWidget* Control(const std::string& name) const;
    template <class W>
    W* Get(const std::string& name) const;
    QLayout* Layout(const std::string& name) const;  // a box row's layout
    QGridLayout* Grid() const { return grid_; }
    // The anchored top-level controls at the table's design (anchored forms).
    TAnchorSet& Anchors() { return *anchors_; }
    // Places the anchored top-level controls again for another design client size, each at
    // the rectangle adjust returns for its row (the row's own place when adjust is empty).
    void Replace(const QSize& designClient, const std::function<QRect(const TControlRow&)>& adjust = {});

private:
    friend TBuiltForm BuildForm(QWidget* form, const TControlTable& table);
    const TControlTable* table_ = nullptr;
    QWidget* form_ = nullptr;
    std::map<std::string, QWidget*> controls_;  // upper-case name -> control
    std::map<std::string, QLayout*> layouts_;
    QGridLayout* grid_ = nullptr;
    std::shared_ptr<TAnchorSet> anchors_;
};

// Makes the controls of the table as children of form (object names, accessible names, tool
// tips, items, places) and gives the form its object name, caption and designed size. The
// table must outlive the form.
TBuiltForm BuildForm(QWidget* form, const TControlTable& table);

template <class W>
W* TBuiltForm::Get(const std::string& name) const
{
    auto* control = dynamic_cast<W*>(Control(name));
    if (!control) throw EComponentError("Control " + name + " is not of the kind asked for");
    return control;
}

// The property path of a bound row resolved on object: null when it does not resolve.
const TPropInfo* BoundProperty(TObject* object, const std::string& path);

// Moves values between the bound controls of a built form and the edited object. Edits go to
// the object as the user makes them; every write shows the object again, so a setter that
// changes other properties is seen at once. Cancel puts back what the bound properties held
// when the object was bound (or at the last Snapshot).
// A real number shown in a control of whole numbers (an up-down, a track bar) is rounded into
// the control's range, and one that is no finite number shows as 0 held in that range: loading
// an object never fails on its value. Edits show a real number as its general text ("NAN",
// "INF" for no finite one) and read back what they show.
// A change the bound object (or a part a row shows) announces, made anywhere, is shown once the
// changes of that turn of the event loop are made: one refresh for them all, none for the
// binder's own writes. The binder shows nothing heard while its window is hidden, and forgets
// its object when the object is freed (a component, or a part freed with its owner).
class TFormBinder {
public:
    explicit TFormBinder(const TBuiltForm& form);
    ~TFormBinder();
    TFormBinder(const TFormBinder&) = delete;
    TFormBinder& operator=(const TFormBinder&) = delete;

    // Binds object (null unbinds), takes the snapshot and shows its values.
    void Bind(TObject* object);
    TObject* Object() const { return object_; }
    // Shows the object's values now (after a change it does not announce).
    void Refresh();
    // Writes the value of the row's control to the object, then shows the object again.
    // Raises EPropertyError / EConvertError for a value the property does not take, after
    // showing the object's unchanged value.
    void Write(const std::string& rowName);
    void Snapshot();
    void Cancel();
    // Told after each write made from a control (the window repaints its preview).
    std::function<void(const TControlRow&)> OnWritten;
    // Told when a write from a control failed; without it the error goes to the application.
    std::function<void(const std::exception&)> OnError;
    // Shows the changes the object announced (a window refreshes under its loading state);
    // without it the binder refreshes itself.
    std::function<void()> OnHeard;

private:
    void Show(const TControlRow& row);
    void ControlEdited(const TControlRow& row);
    void Typed(const TControlRow& row);
    // A change of the row's control goes to the object now.
    bool Writes(const TControlRow& row) const;
    // Shows every bound row but skipped, and follows the enabling of the rows that ask the object.
    void ShowRows(const TControlRow* skipped);
    TVariant ControlValue(const TControlRow& row) const;
    // The entry a bound path names on the object, its value, and a value stored through it.
    const TPropInfo* Entry(const std::string& path) const;
    TVariant Value(const std::string& path) const;
    void Store(const std::string& path, const TVariant& value);
    const TBuiltForm& form_;
    TObject* object_ = nullptr;
    bool showing_ = false;
    std::vector<std::pair<std::string, TVariant>> snapshot_;  // path -> value
    struct TWatch;
    std::unique_ptr<TWatch> watch_;  // the changes of the bound object
};

// ---- Control classes a Custom row names, registered by the library that defines them.
using TControlCreator = QWidget* (*)(QWidget* parent);
void RegisterControlClass(const std::string& name, TControlCreator creator);
void UnregisterControlClass(const std::string& name);
// Raises EComponentError naming the class when it is not registered.
TControlCreator FindControlClass(const std::string& name);

// ---- Registry: every form table of the program, for the walk test and for lookups.
void RegisterControlTable(const TControlTable& table);
const std::vector<const TControlTable*>& RegisteredControlTables();
const TControlTable* FindControlTable(const std::string& name);
