/*
 * Edits a series band tool through a form built from a static table. The second series and the
 * bound value are handled by code, and they depend on each other: the bound can be edited only
 * while no second series is set. LoadControls fills the form from the tool in Tag, and the change
 * handlers write back to it. The pen and brush editors are made when their pages are first opened,
 * then kept and pointed at the current tool on each later load.
 */
#include "chart/tools/widgets/DuvSeriesBandToolEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvPen.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvAxisToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TSeriesBandToolEdit::Table()
{
    using K = TControlKind;
    // The page control takes what is left of the 250 design height below the base class's strip,
    // hence 250 - top.
    constexpr int top = TopHeight;
    // The Condition property belongs to the radio group's row, and each button only supplies the
    // value it stands for. The buttons are children of the group, so their places count from its
    // corner.
    static const TControlTable table = Extended(
        "SeriesBandToolEdit", &TSeriesBandTool::StaticClass, {320, 250},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Series band pages",
             .Place = {0, top, 320, 250 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSeries2", .Caption = "S&eries 2:", .Place = {8, 12, 80, 16},
             .Parent = "TabOptions", .Buddy = "CBSeries2"},
            {.Kind = K::ComboBox, .Name = "CBSeries2", .Accessible = "Series 2", .Place = {96, 8, 160, 22},
             .Parent = "TabOptions", .Unbound = kSeriesChoice},
            {.Kind = K::Label, .Name = "LBound", .Caption = "&Bound Value:", .Place = {8, 42, 84, 16},
             .Parent = "TabOptions", .Buddy = "EBound"},
            {.Kind = K::Edit, .Name = "EBound", .Accessible = "Bound Value", .Place = {96, 38, 100, 22},
             .Parent = "TabOptions", .Unbound = kDotNumber},
            {.Kind = K::RadioGroup, .Name = "RGCondition", .Caption = "&Condition:", .Place = {8, 70, 120, 90},
             .Parent = "TabOptions", .Property = "Condition"},
            {.Kind = K::RadioButton, .Name = "RBAll", .Caption = "&All", .Place = {10, 20, 100, 20},
             .Parent = "RGCondition", .Value = bcAll},
            {.Kind = K::RadioButton, .Name = "RBLower", .Caption = "&Lower", .Place = {10, 42, 100, 20},
             .Parent = "RGCondition", .Value = bcLower},
            {.Kind = K::RadioButton, .Name = "RBHigher", .Caption = "&Higher", .Place = {10, 64, 100, 20},
             .Parent = "RGCondition", .Value = bcHigher},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBDrawBehindSeries", .Caption = "&Draw Behind Series",
             .Place = {8, 10, 200, 20}, .Parent = "TabFormat", .Property = "DrawBehindSeries"},
            {.Kind = K::Label, .Name = "LTranspCaption", .Caption = "&Transparency:", .Place = {8, 44, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 38, 150, 28},
             .Parent = "TabFormat", .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5,
             .ShownIn = "LTransp"},
            {.Kind = K::Label, .Name = "LTransp", .Accessible = "Transparency value", .Place = {256, 44, 36, 16},
             .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        });
    return table;
}

TSeriesBandToolEdit::TSeriesBandToolEdit(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFormat = b.Control("TabFormat");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    CBSeries2 = b.Get<QComboBox>("CBSeries2");
    EBound = b.Get<QLineEdit>("EBound");
    // Done before the connections below, so choosing the first page does not reach
    // PageControl1Change.
    PageControl1->setCurrentWidget(TabOptions);
    connect(CBSeries2, &QComboBox::currentIndexChanged, this, Guarded(this, &TSeriesBandToolEdit::CBSeries2Change));
    connect(EBound, &QLineEdit::editingFinished, this, Guarded(this, &TSeriesBandToolEdit::EBoundChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSeriesBandToolEdit::PageControl1Change));
}

// Null when Tag is empty or holds another kind of tool; the other methods return early in that
// case.
TSeriesBandTool* TSeriesBandToolEdit::Band() const { return dynamic_cast<TSeriesBandTool*>(Tag()); }

void TSeriesBandToolEdit::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TSeriesBandTool* band = Band();
    if (!band) return;
    {
        // Rebuilding the list would otherwise fire CBSeries2Change, and a passing selection such
        // as "(none)" might be taken for the user's choice.
        const QSignalBlocker quiet(CBSeries2);
        CBSeries2->clear();
        // Each item carries its series as a void pointer, and "(none)" carries null.
        // CBSeries2Change therefore needs no special case for it, and no index has to be turned
        // into a series.
        CBSeries2->addItem("(none)", QVariant::fromValue<void*>(nullptr));
        TCustomAxisPanel* chart = band->ParentChart();
        // With no chart the count is 0, so the loop is skipped and the list holds "(none)" alone
        // and is disabled.
        const int count = chart ? chart->SeriesList().Count() : 0;
        for (int i = 0; i < count; ++i) {
            TCustomChartSeries* series = chart->SeriesList().GetSeries(i);
            CBSeries2->addItem(QString::fromStdString(SeriesTitleOrName(*series, true)),
                               QVariant::fromValue<void*>(series));
        }
        CBSeries2->setEnabled(count > 0);
        // The lookup is by pointer. If Series2 is the second series of the chart, it is found at
        // item 2, after "(none)" and the first series. If it is not in the list, findData gives
        // -1, which max raises to 0, so "(none)" is shown.
        CBSeries2->setCurrentIndex(std::max(0, CBSeries2->findData(QVariant::fromValue<void*>(band->Series2()))));
    }
    EBound->setEnabled(!band->Series2());
    ShowDotNumber(EBound, band->BoundValue());
    // These editors outlive a change of tool, so each one already made has to be moved to this
    // band's pen or brush; otherwise it would go on editing the previous band's. Those not yet
    // made are null and will start from the current band.
    if (borderEditor_) borderEditor_->RefreshControls(band->GetPen());
    if (patternEditor_) patternEditor_->RefreshControls(band->GetBrush());
}

void TSeriesBandToolEdit::CBSeries2Change()
{
    TSeriesBandTool* band = Band();
    if (!band || Loading()) return;
    // The pointer went into the item as a TCustomChartSeries* and must come out as exactly that
    // type, because a void pointer carries no type to check or adjust by.
    band->SetSeries2(static_cast<TCustomChartSeries*>(CBSeries2->currentData().value<void*>()));
    // Read back from the band after the change, so the bound box follows the value the tool really
    // holds: open after "(none)", closed after a series.
    EBound->setEnabled(!band->Series2());
}

void TSeriesBandToolEdit::EBoundChange()
{
    TSeriesBandTool* band = Band();
    // The editingFinished signal also comes when the box loses focus, which can happen without any
    // typing. A form that is not visible writes nothing.
    if (!band || Loading() || !isVisible()) return;
    band->SetBoundValue(ReadDotNumber(EBound, band->BoundValue()));
}

// Makes an editor the first time its page is in front and does nothing on later visits, since the
// pointer is then set. Without a band it returns before making one, so the pointer stays null and
// a later page change can try again.
void TSeriesBandToolEdit::PageControl1Change()
{
    TSeriesBandTool* band = Band();
    if (!band) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(band->GetPen()), TabBorder);
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(band->GetBrush(), TabPattern);
}

void DuvSeriesBandToolEditorInitialization()
{
    // The creator makes the form and the table describes it; both are stored under the class name,
    // which the finalization repeats.
    RegisterEditorFormClass("TSeriesBandToolEdit", &CreateEditorFormOf<TSeriesBandToolEdit>,
                            &TSeriesBandToolEdit::Table());
}

void DuvSeriesBandToolEditorFinalization() { UnregisterEditorFormClass("TSeriesBandToolEdit"); }
