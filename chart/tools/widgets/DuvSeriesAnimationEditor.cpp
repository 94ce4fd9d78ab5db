/*
 * Edits a series animation, and offers free functions that list, show and choose the series an
 * animation works on. The list functions share one numbering, in which item 0 stands for all
 * series and item n for entry n - 1 of AnimationSeriesChoices. The form loads the draw interval
 * and the series by hand, with signals blocked, and its handlers write changes back to the
 * animation in Tag. The remaining fields are tied to properties by the table.
 */
#include "chart/tools/widgets/DuvSeriesAnimationEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/RuRazazi.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/NumText.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UpDown.h"

// The animation's own chart wins over that of its series. The result is null when there is
// neither, and AnimationSeriesChoices then gives an empty list.
TCustomAxisPanel* AnimatedChart(const TCustomAnimationChart& animation)
{
    if (TCustomAxisPanel* chart = animation.Chart()) return chart;
    return animation.Series() ? animation.Series()->ParentChart() : nullptr;
}

std::vector<TChartSeries*> AnimationSeriesChoices(const TCustomAnimationChart& animation)
{
    std::vector<TChartSeries*> choices;
    // Series that are not a TChartSeries are left out, so a position in the result can differ from
    // the index in the chart. If the middle one of three is left out, the third has chart index 2
    // but position 1 here.
    if (TCustomAxisPanel* chart = AnimatedChart(animation))
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i))) choices.push_back(series);
    return choices;
}

void FillAnimationSeries(QComboBox* combo, const TCustomAnimationChart& animation)
{
    // Clearing, adding and selecting would each send index changes, which the editor would take
    // for a choice by the user. The blocker covers the whole method, the final selection included.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem("(all)");
    // Item 0, "(all)", stays selected when the animation has no series or its series is not in the
    // list.
    int selected = 0;
    for (TChartSeries* series : AnimationSeriesChoices(animation)) {
        // The count is read before the item is added, so it equals the index the item is about to
        // get: the first series sees a count of 1 and becomes item 1.
        if (series == animation.Series()) selected = combo->count();
        combo->addItem(QString::fromStdString(SeriesTitleOrName(*series, true)));
    }
    combo->setCurrentIndex(selected);
}

// Undoes the shift made by "(all)": item 2 picks choices[1]. Item 0, an empty selection (-1) and
// an item past the end all set a null series. The list is built afresh here, so the combo must
// have been filled from the same series in the same order.
void ChooseAnimationSeries(const QComboBox* combo, TCustomAnimationChart& animation)
{
    const std::vector<TChartSeries*> choices = AnimationSeriesChoices(animation);
    const int item = combo->currentIndex();
    animation.SetSeries(item >= 1 && item <= static_cast<int>(choices.size()) ? choices[item - 1] : nullptr);
}

namespace {

const TControlTable& SeriesAnimationEditorTable()
{
    using K = TControlKind;
    // EStart is enabled only while CBStartMin is unticked, as a typed start value and starting at
    // the minimum exclude each other.
    static const TControlTable table{
        .Name = "SeriesAnimationEditor",
        .Caption = "SeriesAnimationEditor",
        .DesignClient = {280, 170},
        .Edited = &TSeriesAnimation::StaticClass,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBStartMin", .Caption = "St&art at Min. value", .Place = {8, 8, 200, 20},
             .Property = "StartAtMin"},
            {.Kind = K::Label, .Name = "LStart", .Caption = "Start &Value:", .Place = {8, 42, 80, 16}, .Buddy = "EStart"},
            {.Kind = K::Edit, .Name = "EStart", .Accessible = "Start Value", .Place = {92, 38, 90, 22},
             .Property = "StartValue", .EnabledBy = "!CBStartMin"},
            {.Kind = K::Label, .Name = "LDrawEvery", .Caption = "&Draw every:", .Place = {8, 74, 80, 16},
             .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Accessible = "Draw every", .Place = {92, 70, 50, 22},
             .Unbound = "takes the number as the arrows beside it hold it; other text keeps the value"},
            {.Kind = K::UpDown, .Name = "UDEvery", .Accessible = "Draw every arrows", .Place = {142, 68, 18, 26},
             .Buddy = "Edit1", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LLoop", .Caption = "&Loop:", .Place = {8, 106, 80, 16}, .Buddy = "CBLoop"},
            {.Kind = K::ComboBox, .Name = "CBLoop", .Accessible = "Loop", .Place = {92, 102, 120, 22},
             .Property = "Loop", .Choices = {"No", "One way", "Circular"}},
            {.Kind = K::Label, .Name = "LSeries", .Caption = "&Series:", .Place = {8, 138, 80, 16}, .Buddy = "CBSeries"},
            {.Kind = K::ComboBox, .Name = "CBSeries", .Accessible = "Series", .Place = {92, 134, 170, 22},
             .Unbound = "lists the chart's series; the animation keeps the series itself"},
        },
    };
    return table;
}

}  // namespace

TSeriesAnimationEditor::TSeriesAnimationEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(SeriesAnimationEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    Edit1 = b.Get<QLineEdit>("Edit1");
    UDEvery = b.Get<TUpDown>("UDEvery");
    CBSeries = b.Get<QComboBox>("CBSeries");
    UDEvery->UpButton()->setObjectName("UDEveryUp");
    UDEvery->DownButton()->setObjectName("UDEveryDown");
    // A start value that is no number keeps the old one, which the box shows again.
    Binder()->OnError = [](const std::exception& error) {
        // Returning normally swallows a conversion error, and anything else is passed on. The bare
        // throw rethrows the exception being handled, so this function may be called only from
        // inside a catch block; elsewhere it would end the program.
        if (!dynamic_cast<const EConvertError*>(&error)) throw;
    };
    // The box has two handlers: textChanged stores a number while it is being typed, and
    // editingFinished puts the stored number back once the user presses Enter or leaves.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(this, &TSeriesAnimationEditor::Edit1Change));
    connect(Edit1, &QLineEdit::editingFinished, this, Guarded(this, &TSeriesAnimationEditor::Edit1Exit));
    connect(CBSeries, &QComboBox::currentIndexChanged, this, Guarded(this, &TSeriesAnimationEditor::CBSeriesChange));
}

// Hands out the same table the constructor builds from, so the registered description and the form
// cannot differ.
const TControlTable& TSeriesAnimationEditor::Table() { return SeriesAnimationEditorTable(); }

TSeriesAnimation* TSeriesAnimationEditor::Animation() const { return dynamic_cast<TSeriesAnimation*>(Tag()); }

void TSeriesAnimationEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TSeriesAnimation* animation = Animation();
    if (!animation) return;
    {
        // Keeps Edit1Change from running on text that came from the animation. The inner block
        // ends the blocking before the series list is filled, which has a blocker of its own.
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(QString::number(animation->DrawEvery));
    }
    FillAnimationSeries(CBSeries, *animation);
}

// The parsed number serves only as a test that the text is a whole number; what is stored is the
// position of UDEvery, whose row allows 0 to 1000. Typing "abc" fails the test and leaves
// DrawEvery as it was.
void TSeriesAnimationEditor::Edit1Change()
{
    TSeriesAnimation* animation = Animation();
    int typed = 0;
    // Only a shown form writes: filling the box before it shows changes nothing.
    if (!animation || Loading() || !isVisible() || !TryStrToInt(Edit1->text().trimmed().toStdString(), typed)) return;
    animation->DrawEvery = UDEvery->Position();
}

// Replaces whatever was left in the box by the stored interval: with DrawEvery at 5, a leftover
// "abc" turns back into 5. Signals are blocked so that this does not count as typing.
void TSeriesAnimationEditor::Edit1Exit()
{
    if (TSeriesAnimation* animation = Animation()) {
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(QString::number(animation->DrawEvery));
    }
}

void TSeriesAnimationEditor::CBSeriesChange()
{
    TSeriesAnimation* animation = Animation();
    // Without the Loading() test, a selection made while the form loads could be written back as
    // the user's choice.
    if (!animation || Loading()) return;
    ChooseAnimationSeries(CBSeries, *animation);
}

void DuvSeriesAnimationEditorInitialization()
{
    // The name given here is the one the finalization must use to remove the entry.
    RegisterEditorFormClass("TSeriesAnimationEditor", &CreateEditorFormOf<TSeriesAnimationEditor>,
                            &TSeriesAnimationEditor::Table());
}

void DuvSeriesAnimationEditorFinalization() { UnregisterEditorFormClass("TSeriesAnimationEditor"); }
