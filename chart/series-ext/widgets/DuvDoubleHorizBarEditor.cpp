/*
 * Edits a double bar whose right half is the series itself and whose left half is a separate
 * series on a chart of its own. Bound rows of the table handle the split and the inverted flags,
 * while axis titles and axis choice go through handlers connected in the constructor, because they
 * touch both halves. LoadSeries carries values from the series to the controls without writing
 * back, and the handlers carry user edits the other way. The editors on the other tabs are built
 * by TabShown when their tab becomes current.
 */
#include "chart/series-ext/widgets/DuvDoubleHorizBarEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvStackBarEdit.h"
#include "platform/ui/Application.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvDoubleHorizBar.h"
#include "chart/tools/DuvSubChart.h"
#include "platform/ui/FormTable.h"

namespace {

// Given as the Unbound reason of both title edits: the binder has no series property to tie them
// to, so LoadSeries reads the captions and WriteTitles writes them.
constexpr const char* kAxisTitle = "titles a horizontal axis of the chart, which the series does not publish";

// Builds the table once and returns the same object at each call. Choices of CBHorizAxis must stay
// in the order of THorizAxis, since the combo index is cast to that enum and back without a
// lookup.
const TControlTable& DoubleHorizBarTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "DoubleHorizBarEditor",
        .Caption = "Double Horiz. Bar",
        .DesignClient = {330, 190},
        .Edited = &TDoubleHorizBarSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Double bar pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LabelSplit", .Caption = "&Split:", .Place = {8, 12, 60, 16},
             .Parent = "TabOptions", .Buddy = "TBSplit"},
            {.Kind = K::TrackBar, .Name = "TBSplit", .Accessible = "Split", .Place = {70, 6, 170, 28},
             .Parent = "TabOptions", .Property = "SplitSize", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LSplit", .Caption = "50 %", .Accessible = "Split value",
             .Place = {246, 12, 60, 16}, .Parent = "TabOptions"},
            {.Kind = K::GroupBox, .Name = "GBInverted", .Caption = "Inverted:", .Place = {8, 40, 110, 70},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBInvertedHoriz", .Caption = "&Horizontal", .Place = {8, 20, 96, 20},
             .Parent = "GBInverted", .Property = "InvertedHoriz"},
            {.Kind = K::CheckBox, .Name = "CBInvertedVert", .Caption = "&Vertical", .Place = {8, 44, 96, 20},
             .Parent = "GBInverted", .Property = "InvertedVert"},
            {.Kind = K::GroupBox, .Name = "GBTitles", .Caption = "Axis Title:", .Place = {126, 40, 190, 70},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LabelLeft", .Caption = "&Left:", .Place = {8, 22, 50, 16}, .Parent = "GBTitles",
             .Buddy = "ELeft"},
            {.Kind = K::Edit, .Name = "ELeft", .Caption = "&Left:", .Place = {60, 18, 120, 21}, .Parent = "GBTitles",
             .Unbound = kAxisTitle},
            {.Kind = K::Label, .Name = "LabelRight", .Caption = "&Right:", .Place = {8, 46, 50, 16},
             .Parent = "GBTitles", .Buddy = "ERight"},
            {.Kind = K::Edit, .Name = "ERight", .Caption = "&Right:", .Place = {60, 42, 120, 21}, .Parent = "GBTitles",
             .Unbound = kAxisTitle},
            {.Kind = K::Label, .Name = "LabelHorizAxis", .Caption = "Horiz. &Axis:", .Place = {8, 124, 80, 16},
             .Parent = "TabOptions", .Buddy = "CBHorizAxis"},
            {.Kind = K::ComboBox, .Name = "CBHorizAxis", .Caption = "Horiz. &Axis:", .Place = {92, 120, 130, 22},
             .Parent = "TabOptions", .Choices = {"Top", "Bottom", "Top and Bottom"},
             .Unbound = "also moves the left series and turns its axis the other way"},
            {.Kind = K::TabSheet, .Name = "TabLeft", .Caption = "Left", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabRight", .Caption = "Right", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLeftChart", .Caption = "Left Chart", .Parent = "PageControl1"},
        },
    };
    return table;
}

// A bar editor for one half, filling its tab.
TDuvEditorForm* EmbedBarEditor(QWidget* tab, TChartSeries* series)
{
    // The tab is given as owner and is also where the form is embedded. The form's own OK/Cancel
    // panel is hidden, as an editor inside a tab has no dialog to close.
    TDuvEditorForm* form = CreateEditorFormOf<TBarSeriesEditor>(tab);
    if (QWidget* panel = form->OKCancelPanel()) panel->hide();
    form->SetAlign(alClient);
    EmbedFormWithTag(form, tab, series);
    return form;
}

}  // namespace

const TControlTable& TDoubleHorizBarEditor::Table() { return DoubleHorizBarTable(); }

TDoubleHorizBarEditor::TDoubleHorizBarEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "", {})
{
    // The controls were made by the base class from Table(). They are fetched here by row name, so
    // renaming a row in the table means changing the name here as well.
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabLeft = b.Control("TabLeft");
    TabRight = b.Control("TabRight");
    TabLeftChart = b.Control("TabLeftChart");
    LSplit = b.Get<QLabel>("LSplit");
    ELeft = b.Get<QLineEdit>("ELeft");
    ERight = b.Get<QLineEdit>("ERight");
    CBHorizAxis = b.Get<QComboBox>("CBHorizAxis");
    // Chosen before currentChanged is connected, so picking the first page does not run TabShown
    // while the form is still being constructed.
    PageControl1->setCurrentWidget(TabOptions);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { TabShown(); }); });
    // currentIndexChanged also fires when code sets the index, hence RunUnlessLoading here and
    // SetIndexQuietly in LoadSeries. Without them, showing a series could write to it.
    connect(CBHorizAxis, &QComboBox::currentIndexChanged, this,
            [this](int index) { RunUnlessLoading(this, [this, index] { CBHorizAxisChange(index); }); });
    // textEdited fires only for the user's typing, not for setText, so filling the edits in
    // LoadSeries does not write the titles back.
    connect(ELeft, &QLineEdit::textEdited, this, [this] { RunUnlessLoading(this, [this] { ELeftChange(); }); });
    connect(ERight, &QLineEdit::textEdited, this, [this] { RunUnlessLoading(this, [this] { ERightChange(); }); });
}

TDoubleHorizBarSeries* TDoubleHorizBarEditor::DoubleBar() const { return dynamic_cast<TDoubleHorizBarSeries*>(Series()); }

TBarSeriesEditor* TDoubleHorizBarEditor::LeftEditor() const { return dynamic_cast<TBarSeriesEditor*>(left_.data()); }

TBarSeriesEditor* TDoubleHorizBarEditor::RightEditor() const { return dynamic_cast<TBarSeriesEditor*>(right_.data()); }

void TDoubleHorizBarEditor::LoadSeries()
{
    TDoubleHorizBarSeries* series = DoubleBar();
    if (!series) return;
    LSplit->setText(QString::number(series->SplitSize()) + QStringLiteral(" %"));
    // Showing writes nothing: a series without its left half gets one only when the user edits it.
    THorizBarSeries* left = series->PeekLeftSeries();
    // The axis is asked for only when the half has a chart. A missing left half or a half without
    // a chart leaves its title edit empty.
    TChartAxis* leftAxis = left && left->ParentChart() ? left->HorizAxisObject() : nullptr;
    TChartAxis* rightAxis = series->ParentChart() ? series->HorizAxisObject() : nullptr;
    ELeft->setText(leftAxis ? QString::fromStdString(leftAxis->GetTitle()->Caption()) : QString());
    ERight->setText(rightAxis ? QString::fromStdString(rightAxis->GetTitle()->Caption()) : QString());
    const THorizAxis choice = series->HorizAxis();
    // The enum value serves directly as the combo index. A value beyond aBothHorizAxis has no
    // entry in the list and shows as -1, nothing chosen.
    SetIndexQuietly(CBHorizAxis, choice <= aBothHorizAxis ? static_cast<int>(choice) : -1);
    // Tabs made for another double bar move to this one's left half and left chart.
    if (left_ && left_->Tag() != left) left_->RefreshControls(series->LeftSeries());
    // The left chart's editor holds pages of its own chart: it is made anew.
    if (chartPanel_ && chartPanel_->Chart() != series->LeftChart()) {
        DropLeftChartEditor();
        // The current tab does not change here, so currentChanged will not fire and the editor
        // must be rebuilt directly. On another tab nothing is built until the next visit.
        if (PageControl1->currentWidget() == TabLeftChart) TabShown();
    }
}

void TDoubleHorizBarEditor::Written(const TControlRow& row)
{
    // The label is taken from the series after the write, not from the track bar, so it shows the
    // value the series holds: 30 reads "30 %".
    if (std::string(row.Name) == "TBSplit")
        if (TDoubleHorizBarSeries* series = DoubleBar())
            LSplit->setText(QString::number(series->SplitSize()) + QStringLiteral(" %"));
}

void TDoubleHorizBarEditor::CBHorizAxisChange(int index)
{
    TDoubleHorizBarSeries* series = DoubleBar();
    // An index of -1, which the combo reports when its choice is cleared, is dropped here before
    // it can be cast to the enum.
    if (!series || index < 0 || index > aBothHorizAxis) return;
    const auto choice = static_cast<THorizAxis>(index);
    series->SetHorizAxis(choice);
    // Unlike PeekLeftSeries() in LoadSeries, this call may make the left half, which is wanted now
    // that the user is editing.
    THorizBarSeries* left = series->LeftSeries();
    left->SetHorizAxis(choice);
    // Read after SetHorizAxis, so it is the direction of the newly chosen axis. Without a chart it
    // counts as not inverted.
    const bool inverted = series->ParentChart() && series->HorizAxisObject()->Inverted();
    if (left->ParentChart()) {
        // The left axis runs opposite to the right one: if the right is not inverted, the left
        // becomes inverted, and the other way round.
        left->HorizAxisObject()->SetInverted(!inverted);
        // With both axes chosen, the top axis of the left chart is set as well, so that it agrees
        // with the axis set just above.
        if (choice == aBothHorizAxis) left->ParentChart()->TopAxis()->SetInverted(!inverted);
    }
    // Titles belong to the axis objects, and the choice may have switched each half to another
    // axis, so the texts in the edits are put on the axes now in use.
    WriteTitles();
}

void TDoubleHorizBarEditor::WriteTitles()
{
    // Writes both captions whichever edit changed; the other edit still holds what LoadSeries put
    // there or the user typed. A half without a chart is skipped.
    TDoubleHorizBarSeries* series = DoubleBar();
    if (!series) return;
    THorizBarSeries* left = series->LeftSeries();
    if (left->ParentChart()) left->HorizAxisObject()->GetTitle()->SetCaption(ELeft->text().toStdString());
    if (series->ParentChart()) series->HorizAxisObject()->GetTitle()->SetCaption(ERight->text().toStdString());
}

void TDoubleHorizBarEditor::ELeftChange() { WriteTitles(); }

void TDoubleHorizBarEditor::ERightChange() { WriteTitles(); }

void TDoubleHorizBarEditor::DropLeftChartEditor()
{
    // Deleting the panel clears the QPointer, which is what lets TabShown see that a new one is
    // needed. Deleting null does nothing, so this may be called when no editor exists.
    delete chartPanel_.data();
    // The layout must go too: a widget takes only one layout, and TabShown installs a new one on
    // this tab for each new panel.
    delete TabLeftChart->layout();
}

void TDoubleHorizBarEditor::TabShown()
{
    TDoubleHorizBarSeries* series = DoubleBar();
    if (!series) return;
    QWidget* tab = PageControl1->currentWidget();
    // The double bar copies its marks and format onto its left half as it lays out, replacing
    // their parts: the left chart's editor is made anew at each visit, never kept hidden on them.
    if (tab != TabLeftChart) DropLeftChartEditor();
    // The bar editors are made once and kept, unlike the left chart's editor, since left_ and
    // right_ stay set after the first visit.
    if (tab == TabLeft && !left_) {
        left_ = EmbedBarEditor(TabLeft, series->LeftSeries());
        // The series page's "Stack" tab is the right half's; the left half's would only repeat it.
        if (TBarSeriesEditor* bar = LeftEditor(); bar && bar->InsideSeriesPage())
            if (TStackBarSeriesEditor* stack = bar->StackEditor())
                delete stack->parentWidget();
    } else if (tab == TabRight && !right_) {
        // The right half has no series of its own: the double bar itself is passed.
        right_ = EmbedBarEditor(TabRight, series);
    } else if (tab == TabLeftChart && !chartPanel_) {
        // Called for its effect, with the result unused: the left half has to exist before
        // LeftChart() is asked for below.
        series->LeftSeries();
        auto* panel = new TChartEditorPanel(TabLeftChart);
        auto* layout = new QVBoxLayout(TabLeftChart);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panel->Form()->SetTreeMode(false);
        panel->SetChart(series->LeftChart());
        panel->show();
        chartPanel_ = panel;
    }
}

void DuvDoubleHorizBarEditorInitialization()
{
    RegisterEditorFormClass("TDoubleHorizBarEditor", &CreateEditorFormOf<TDoubleHorizBarEditor>,
                            &TDoubleHorizBarEditor::Table());
}

void DuvDoubleHorizBarEditorFinalization() { UnregisterEditorFormClass("TDoubleHorizBarEditor"); }
