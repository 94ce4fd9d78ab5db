/*
 * Gives the Kagi series four pages and fills them in two ways. The pen pages are listed in
 * KagiTabs and handed to the base form, which gets each pen through a callback on the series. The
 * pointer editors of the buy and sell pages are embedded by FormShow on the first show and pointed
 * at the current series' symbols on later ones.
 */
#include "chart/series-ext/widgets/DuvKagiSeriesEditor.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series-ext/DuvKagiSeries.h"

namespace {

// The reference cast throws std::bad_cast for a series of another class, where the pointer cast in
// FormShow gives null and lets it return.
TKagiSeries& KagiOf(TChartSeries& series) { return dynamic_cast<TKagiSeries&>(series); }

const TControlTable& KagiEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "KagiSeriesEditor",
        .Caption = "Kagi",
        .DesignClient = {320, 200},
        .Edited = &TKagiSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Kagi pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabUp", .Caption = "Up", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabDown", .Caption = "Down", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBuy", .Caption = "Buy", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabSell", .Caption = "Sell", .Parent = "PageControl1"},
        }};
    return table;
}

// The names must match the tab sheets of the table above. "TabBuy" and "TabSell" are left out
// because FormShow embeds their editors itself.
std::vector<TSubEditorTab> KagiTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabUp", K::Pen, [](TChartSeries& s) -> TPersistent* { return KagiOf(s).UpSwing(); }},
        {"TabDown", K::Pen, [](TChartSeries& s) -> TPersistent* { return KagiOf(s).DownSwing(); }},
    };
}

}  // namespace

const TControlTable& TKagiSeriesEditor::Table() { return KagiEditorTable(); }

TKagiSeriesEditor::TKagiSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "PageControl1", "", KagiTabs())
{
}

void TKagiSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    auto* kagi = dynamic_cast<TKagiSeries*>(Series());
    if (!kagi) return;
    // The "Up" page shows first: its pen editor comes with the form.
    PageChanged();
    // The symbols' editors come with the form; shown again it binds them to its series anew.
    if (!buy_) buy_ = TDuvEditorForm::Embed<TSeriesPointerEditor>(kagi->BuySymbol(), Built().Control("TabBuy"));
    else buy_->RefreshControls(kagi->BuySymbol());
    // QPointer turns null when its editor is destroyed, so this test also makes a new editor in
    // place of a deleted one.
    if (!sell_) sell_ = TDuvEditorForm::Embed<TSeriesPointerEditor>(kagi->SellSymbol(), Built().Control("TabSell"));
    else sell_->RefreshControls(kagi->SellSymbol());
}

void DuvKagiSeriesEditorInitialization()
{
    RegisterEditorFormClass("TKagiSeriesEditor", &CreateEditorFormOf<TKagiSeriesEditor>, &TKagiSeriesEditor::Table());
}

void DuvKagiSeriesEditorFinalization() { UnregisterEditorFormClass("TKagiSeriesEditor"); }
