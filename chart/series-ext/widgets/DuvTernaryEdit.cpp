/*
 * Builds the ternary series' editor from a control table and adds code for the controls that no
 * single property covers. Rows with a Property need nothing more here; the Unbound ones are filled
 * by FormShow and written back by the click and change handlers. Each handler asks Idle() before
 * it writes, and FormShow keeps loading_ true while it fills the controls, so showing a series
 * does not change it. The axis increment has two controls, a combo box and a check box, which
 * RefreshAutomatic keeps in step. The pointer, border and title format pages are embedded editors
 * made by the factories given to AddTab.
 */
#include "chart/series-ext/widgets/DuvTernaryEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

constexpr const char* kFirstTitleLine = "edits the first line of a vertex title, keeping the others";

// Built on the first call and kept from then on, so the constructor and the form registration
// share one table. A row refers to its parent by name, and each parent stands above its children.
// The constructor finds the widgets by the same Name strings, so a renamed row needs the same
// change there.
const TControlTable& TernaryTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "TernarySeriesEditor",
        .Caption = "Ternary",
        .DesignClient = {360, 250},
        .Edited = &TTernarySeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Ternary pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Ternary Style:", .Place = {8, 10, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "&Ternary Style:", .Place = {110, 6, 140, 22},
             .Parent = "TabOptions", .Property = "TernaryStyle", .Choices = {"Point", "Bubble"}},
            {.Kind = K::Label, .Name = "LLegendStyle", .Caption = "&Legend Style:", .Place = {8, 38, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBLegendStyle"},
            {.Kind = K::ComboBox, .Name = "CBLegendStyle", .Caption = "&Legend Style:", .Place = {110, 34, 170, 22},
             .Parent = "TabOptions", .Property = "TernaryLegendStyle",
             .Choices = {"Values", "Values Bubble", "Values Bubble Weight", "Bubble", "Bubble Weight", "Weight"}},
            {.Kind = K::CheckBox, .Name = "CBDefaultColor", .Caption = "&Default color", .Place = {8, 64, 150, 20},
             .Parent = "TabOptions", .Unbound = "sets the pointer border's colour to the default or to black"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &each point", .Place = {170, 64, 160, 20},
             .Parent = "TabOptions", .Property = "ColorEachPoint"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "T&ransparency:", .Place = {8, 96, 100, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {110, 90, 170, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 10, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {286, 96, 40, 16}, .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBRotateLabels", .Caption = "&Rotate Labels", .Place = {8, 124, 150, 20},
             .Parent = "TabOptions", .Property = "RotateLabels"},
            {.Kind = K::Label, .Name = "LIncrement", .Caption = "Axis &Increment:", .Place = {8, 156, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBIncrement"},
            {.Kind = K::ComboBox, .Name = "CBIncrement", .Caption = "Axis &Increment:", .Place = {110, 152, 80, 22},
             .Parent = "TabOptions", .Choices = {"1", "2", "5", "10", "20", "25", "50"},
             .Unbound = "sets the increment of the chart's bottom axis"},
            {.Kind = K::CheckBox, .Name = "CBAutoIncrement", .Caption = "Automatic", .Place = {200, 154, 120, 20},
             .Parent = "TabOptions", .Unbound = "a command: gives the bottom axis an automatic increment"},
            {.Kind = K::TabSheet, .Name = "TabPointer", .Caption = "Pointer", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabVertex", .Caption = "Vertex", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutVertex", .Parent = "TabVertex", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageVertex", .Accessible = "Vertex pages", .Parent = "LayoutVertex",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabVertexText", .Caption = "Text", .Parent = "PageVertex"},
            {.Kind = K::Label, .Name = "LTitleA", .Caption = "Title &A:", .Place = {8, 12, 60, 16},
             .Parent = "TabVertexText", .Buddy = "ETitleA"},
            {.Kind = K::Edit, .Name = "ETitleA", .Caption = "Title &A:", .Place = {70, 8, 200, 22},
             .Parent = "TabVertexText", .Unbound = kFirstTitleLine},
            {.Kind = K::Label, .Name = "LTitleB", .Caption = "Title &B:", .Place = {8, 42, 60, 16},
             .Parent = "TabVertexText", .Buddy = "ETitleB"},
            {.Kind = K::Edit, .Name = "ETitleB", .Caption = "Title &B:", .Place = {70, 38, 200, 22},
             .Parent = "TabVertexText", .Unbound = kFirstTitleLine},
            {.Kind = K::Label, .Name = "LTitleC", .Caption = "Title &C:", .Place = {8, 72, 60, 16},
             .Parent = "TabVertexText", .Buddy = "ETitleC"},
            {.Kind = K::Edit, .Name = "ETitleC", .Caption = "Title &C:", .Place = {70, 68, 200, 22},
             .Parent = "TabVertexText", .Unbound = kFirstTitleLine},
            {.Kind = K::TabSheet, .Name = "TabVertexFormat", .Caption = "Format", .Parent = "PageVertex"},
        },
    };
    return table;
}

}  // namespace

TTernarySeriesEditor::TTernarySeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, TernaryTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabPointer = b.Control("TabPointer");
    TabBorder = b.Control("TabBorder");
    TabVertex = b.Control("TabVertex");
    PageVertex = b.Get<QTabWidget>("PageVertex");
    TabVertexText = b.Control("TabVertexText");
    TabVertexFormat = b.Control("TabVertexFormat");
    CBIncrement = b.Get<QComboBox>("CBIncrement");
    // Lets the user type an increment that is not listed. setEditText also works only on an
    // editable box, and FormShow and CBAutoIncrementClick use it to show values such as 0, which
    // is not among the choices.
    CBIncrement->setEditable(true);
    CBDefaultColor = b.Get<QCheckBox>("CBDefaultColor");
    CBAutoIncrement = b.Get<QCheckBox>("CBAutoIncrement");
    // The index is the vertex number that SetVertexTitle and VertexTitles() work with, so A, B and
    // C must stay at 0, 1 and 2.
    ETitle[0] = b.Get<QLineEdit>("ETitleA");
    ETitle[1] = b.Get<QLineEdit>("ETitleB");
    ETitle[2] = b.Get<QLineEdit>("ETitleC");
    PageControl1->setCurrentWidget(TabOptions);
    PageVertex->setCurrentWidget(TabVertexText);

    AddTab(TabPointer, [this](QWidget* tab) { return TSeriesPointerEditor::Embed(&Series()->Pointer(), tab); });
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pointer().Pen(), tab); });
    AddTab(TabVertexFormat, [this](QWidget* tab) {
        TTextShapeEditor* editor = TTextShapeEditor::Embed(Series()->VertexTitle(), tab);
        // The titles' lines are edited on the "Text" page beside it.
        editor->PageControl1->setTabVisible(editor->PageControl1->indexOf(editor->TabText), false);
        return editor;
    });
    // The pages given to AddTab lie in both page controls, TabVertexFormat being in the inner one,
    // so both have to be watched.
    WatchPages(PageControl1);
    WatchPages(PageVertex);
    // setChecked does not raise clicked, but the text signals connected below also fire when code
    // sets the text; hence loading_ and the signal blockers.
    connect(CBDefaultColor, &QCheckBox::clicked, this, Guarded(this, &TTernarySeriesEditor::CBDefaultColorClick));
    connect(CBIncrement, &QComboBox::currentTextChanged, this, Guarded(this, &TTernarySeriesEditor::CBIncrementChange));
    connect(CBAutoIncrement, &QCheckBox::clicked, this, Guarded(this, &TTernarySeriesEditor::CBAutoIncrementClick));
    // The vertex number is captured by value; a reference to the loop variable would dangle once
    // the loop ends.
    for (int vertex = 0; vertex < 3; ++vertex)
        connect(ETitle[vertex], &QLineEdit::textChanged, this,
                [this, vertex] { RunHandler([this, vertex] { ETitleChange(vertex); }); });
}

const TControlTable& TTernarySeriesEditor::Table() { return TernaryTable(); }

// Half-typed text must leave the axis as it is instead of failing. With a current increment of 10,
// "25" gives 25, while "2.5" and "abc" give 10. "0" is a number too and gives 0, which
// RefreshAutomatic reads as automatic.
double TTernarySeriesEditor::TypedIncrement(const std::string& text, double current)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : current;
}

// Changes its own copy of the lines. {"Sand", "in %"} with "Clay" becomes {"Clay", "in %"}; an
// empty list becomes {"Clay"}, as front() needs at least one element.
std::vector<std::string> TTernarySeriesEditor::WithFirstLine(std::vector<std::string> lines, const std::string& text)
{
    if (lines.empty())
        lines.push_back(text);
    else
        lines.front() = text;
    return lines;
}

TChartAxis* TTernarySeriesEditor::BottomAxis() const
{
    const TTernarySeries* series = Series();
    return series && series->ParentChart() ? series->ParentChart()->BottomAxis() : nullptr;
}

void TTernarySeriesEditor::FormShow()
{
    // Idle() is true from here to the end of the function, so the textChanged signals raised by
    // setText below do not reach the series. The scope guard also clears the flag on the early
    // return and on an exception; left set, it would silence all the handlers.
    loading_ = true;
    const TScopeGuard done([this] { loading_ = false; });
    TPaletteSeriesEditor::FormShow();
    TTernarySeries* series = Series();
    if (!series) return;
    SetCheckedQuietly(CBDefaultColor, series->Pointer().Pen().Color() == clDefault);
    if (const TChartAxis* axis = BottomAxis()) {
        const QSignalBlocker blocker(CBIncrement);
        CBIncrement->setEditText(QString::fromStdString(FloatToStr(axis->Increment())));
    }
    RefreshAutomatic();
    for (int vertex = 0; vertex < 3; ++vertex) {
        // A vertex without lines shows an empty edit. Lines after the first are not shown here,
        // but WithFirstLine keeps them when the first is edited.
        const std::vector<std::string>& lines = series->VertexTitles()[static_cast<std::size_t>(vertex)];
        ETitle[vertex]->setText(QString::fromStdString(lines.empty() ? std::string() : lines.front()));
    }
}

// Derives the check box from the axis, where an increment of 0 counts as automatic. The box can
// only switch automatic on, so it is disabled once that is done. At 10 it is unchecked and
// enabled; a click sets 0 and leaves it checked and disabled; typing 5 unchecks and enables it
// again. With no axis it is unchecked and disabled.
void TTernarySeriesEditor::RefreshAutomatic()
{
    const TChartAxis* axis = BottomAxis();
    const bool automatic = axis && axis->Increment() == 0;
    SetCheckedQuietly(CBAutoIncrement, automatic);
    CBAutoIncrement->setEnabled(axis && !automatic);
}

// The box has already toggled when clicked arrives, so isChecked() is the new state. Clearing it
// sets black; the colour held before is not remembered.
void TTernarySeriesEditor::CBDefaultColorClick()
{
    if (!Idle()) Series()->Pointer().Pen().SetColor(CBDefaultColor->isChecked() ? clDefault : clBlack);
}

// Runs at each change of the text: typing 25 sets the increment to 2 and then to 25. A typed 0
// makes RefreshAutomatic check the box.
void TTernarySeriesEditor::CBIncrementChange()
{
    TChartAxis* axis = BottomAxis();
    if (Idle() || !axis) return;
    axis->SetIncrement(TypedIncrement(CBIncrement->currentText().toStdString(), axis->Increment()));
    RefreshAutomatic();
}

void TTernarySeriesEditor::CBAutoIncrementClick()
{
    TChartAxis* axis = BottomAxis();
    if (Idle() || !axis || !CBAutoIncrement->isChecked()) return;
    axis->SetIncrement(0);
    {
        // setEditText would otherwise raise currentTextChanged, which leads to CBIncrementChange,
        // in the middle of this handler. The braces lift the block again before RefreshAutomatic.
        const QSignalBlocker blocker(CBIncrement);
        CBIncrement->setEditText(QStringLiteral("0"));
    }
    RefreshAutomatic();
}

// SetVertexTitle takes all lines of a vertex, so the whole title is sent back with its first line
// exchanged. The series is dereferenced only after Idle() has ruled out null.
void TTernarySeriesEditor::ETitleChange(int vertex)
{
    if (Idle()) return;
    TTernarySeries& series = *Series();
    series.SetVertexTitle(vertex, WithFirstLine(series.VertexTitles()[static_cast<std::size_t>(vertex)],
                                                ETitle[vertex]->text().toStdString()));
}

void DuvTernaryEditInitialization()
{
    RegisterEditorFormClass("TTernarySeriesEditor", &CreateEditorFormOf<TTernarySeriesEditor>,
                            &TTernarySeriesEditor::Table());
}

void DuvTernaryEditFinalization() { UnregisterEditorFormClass("TTernarySeriesEditor"); }
