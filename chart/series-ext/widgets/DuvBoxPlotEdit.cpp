/*
 * Edits a box series through two number fields, two pen pages and three pointer pages. LoadSeries
 * fills the fields and each is written back when its editing ends, while the pen pages come from a
 * list given to the base form in the constructor. The pointer pages are added later, by FormShow,
 * because they need both a series to take the pointers from and a series page around the form.
 */
#include "chart/series-ext/widgets/DuvBoxPlotEdit.h"

#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "platform/core/NumText.h"

namespace {

// The box's numbers let an empty text pass; the binder would report it.
constexpr const char* kEmptyPassedOver = "an empty text is passed over; any other that is no number is reported";

// Gives null for a series of another class. The number callbacks run inside Edit with a
// TCustomBoxSeries already in hand, so the cast finds its class there.
TCustomBoxSeries* BoxOf(TChartSeries& series) { return dynamic_cast<TCustomBoxSeries*>(&series); }

const TControlTable& BoxSeriesEditorTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    static const TControlTable table{
        .Name = "BoxSeriesEditor",
        .Caption = "BoxPlot",
        .DesignClient = {300, 150},
        .Edited = &TBoxSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Box plot pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPos", .Caption = "&Position:", .Place = {8, 12, 80, 16}, .Parent = o,
             .Buddy = "EPos"},
            {.Kind = K::Edit, .Name = "EPos", .Caption = "&Position:", .Place = {92, 8, 100, 22}, .Parent = o,
             .Unbound = kEmptyPassedOver},
            {.Kind = K::Label, .Name = "LLength", .Caption = "&Length:", .Place = {8, 44, 80, 16}, .Parent = o,
             .Buddy = "ELength"},
            {.Kind = K::Edit, .Name = "ELength", .Caption = "&Length:", .Place = {92, 40, 100, 22}, .Parent = o,
             .Unbound = kEmptyPassedOver},
            {.Kind = K::TabSheet, .Name = "TabMedian", .Caption = "Median", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabWhisker", .Caption = "Whisker", .Parent = "PageControl1"},
        }};
    return table;
}

std::vector<TSubEditorTab> BoxSeriesTabs()
{
    using K = TSubEditorKind;
    // The first field must match the name of a tab sheet in the table above. The getters capture
    // nothing and take the pen from the series passed to them, so the list can be made before
    // there is a series.
    return {
        {"TabMedian", K::Pen, [](TChartSeries& s) -> TPersistent* { return BoxOf(s)->MedianPen(); }},
        {"TabWhisker", K::Pen, [](TChartSeries& s) -> TPersistent* { return BoxOf(s)->WhiskerPen(); }},
    };
}

}  // namespace

const TControlTable& TBoxSeriesEditor::Table() { return BoxSeriesEditorTable(); }

TBoxSeriesEditor::TBoxSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "", BoxSeriesTabs())
{
    EPos = Built().Get<QLineEdit>("EPos");
    ELength = Built().Get<QLineEdit>("ELength");
    NumberTyped(EPos, [](TChartSeries& s, double v) { BoxOf(s)->SetPosition(v); });
    NumberTyped(ELength, [](TChartSeries& s, double v) { BoxOf(s)->SetWhiskerLength(v); });
}

void TBoxSeriesEditor::NumberTyped(QLineEdit* edit, void (*store)(TChartSeries&, double))
{
    // editingFinished comes on Enter or when the field loses focus, so a half-typed number such as
    // "1e" is not converted on the way.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, store] {
        const std::string text = edit->text().toStdString();
        if (text.empty()) return;
        // The text is converted before the setter is called, so a conversion error leaves the
        // series with its old value.
        Edit<TCustomBoxSeries>([text, store](TCustomBoxSeries& s) { store(s, StrToFloat(text)); });
    });
}

void TBoxSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    auto* box = dynamic_cast<TCustomBoxSeries*>(Series());
    // Leaving here outside a series page does not set the flag, so a later show inside one can
    // still make the tabs; once made, they are not added again.
    if (!box || pointerTabsMade_ || !InsideSeriesPage()) return;
    pointerTabsMade_ = true;
    const auto creator = &CreateEditorFormOf<TSeriesPointerEditor>;
    // These calls fix the order that PointerTabs() promises. A QPointer turns null by itself when
    // its form is destroyed, so the list may hold nulls later.
    pointerTabs_.emplace_back(InsertOwnedTab(creator, &box->Pointer(), "Box", 1));
    pointerTabs_.emplace_back(InsertOwnedTab(creator, box->ExtrOut(), "ExtrOut", 2));
    pointerTabs_.emplace_back(InsertOwnedTab(creator, box->MildOut(), "MildOut", 3));
}

void TBoxSeriesEditor::LoadSeries()
{
    const TCustomBoxSeries* box = BoxOf(*Series());
    if (!box) return;
    EPos->setText(QString::fromStdString(FloatToStr(box->Position())));
    ELength->setText(QString::fromStdString(FloatToStr(box->WhiskerLength())));
}

void DuvBoxPlotEditInitialization()
{
    RegisterEditorFormClass("TBoxSeriesEditor", &CreateEditorFormOf<TBoxSeriesEditor>, &TBoxSeriesEditor::Table());
}

void DuvBoxPlotEditFinalization() { UnregisterEditorFormClass("TBoxSeriesEditor"); }
