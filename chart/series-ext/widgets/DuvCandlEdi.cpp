/*
 * Edits a candle series on a form built from a table. Rows with a Property are bound by name, and
 * the EnabledWhen functions make some of them depend on the candle style or the automatic width.
 * Depth and margin inflation have no published property, so the constructor connects their
 * controls to setters and LoadSeries fills them. The gradient and pen editors come from the list
 * in CandleTabs, which goes to the base form along with the table. The two colour buttons are
 * linked in FormShow and repainted on each load.
 */
#include "chart/series-ext/widgets/DuvCandlEdi.h"

#include <QCheckBox>
#include <QSpinBox>
#include <algorithm>
#include <initializer_list>

#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "platform/ui/Application.h"

namespace {

// A reference cast throws std::bad_cast for a series of another class, where the pointer casts in
// the style tests below give null. The getters in CandleTabs use it, so they must be given a
// candle series.
TCandleSeries& CandleOf(TChartSeries& series) { return dynamic_cast<TCandleSeries&>(series); }

// Which options the candles' style draws.
bool StyleIs(TObject& series, std::initializer_list<TCandleStyle> styles)
{
    // An object of another class answers false, which leaves the dependent controls disabled.
    auto* candle = dynamic_cast<TCandleSeries*>(&series);
    return candle && std::find(styles.begin(), styles.end(), candle->CandleStyle()) != styles.end();
}
// The open and close tick boxes are enabled for the bar style alone.
bool DrawsTicks(TObject& series) { return StyleIs(series, {csCandleBar}); }
// The 3D boxes are enabled for the stick and open-close styles. csLine is in neither list, so with
// that style both the tick boxes and the 3D boxes are disabled.
bool DrawsIn3D(TObject& series) { return StyleIs(series, {csCandleStick, csOpenClose}); }
bool WidthOwn(TObject& series)
{
    auto* candle = dynamic_cast<TCandleSeries*>(&series);
    // The width can be typed only when it is not automatic and the style has one: a stick candle
    // with AutoSize off gives true, the same candle with AutoSize on gives false, and a line gives
    // false either way.
    return candle && !candle->AutoSize() && candle->CandleStyle() != csLine;
}

const TControlTable& CandleEditorTable()
{
    using K = TControlKind;
    // Each of these three names serves as the Name of a sheet and as the Parent of the rows on it,
    // so one constant keeps the two in step.
    const char* o = "TabOptions";
    const char* c = "TabColors";
    const char* s = "TabSize";
    // Radio buttons carry their enum value in Value, so their order on the form need not follow
    // the enum. The width label has the same EnabledWhen as its field, so both grey out together.
    // The two Unbound rows are served by the constructor and LoadSeries, and the two panels start
    // at 34, below the colour choice of their page.
    static const TControlTable table{
        .Name = "CandleEditor",
        .Caption = "Candle",
        .DesignClient = {360, 260},
        .Edited = &TCandleSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Candle pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "Style:", .Place = {8, 4, 130, 118}, .Parent = o, .Property = "CandleStyle"},
            {.Kind = K::RadioButton, .Name = "RBStick", .Caption = "&Stick", .Place = {8, 20, 110, 20},
             .Parent = "RGStyle", .Value = csCandleStick},
            {.Kind = K::RadioButton, .Name = "RBBar", .Caption = "&Bar", .Place = {8, 44, 110, 20}, .Parent = "RGStyle", .Value = csCandleBar},
            {.Kind = K::RadioButton, .Name = "RBOpenClose", .Caption = "Ope&n Close", .Place = {8, 68, 110, 20},
             .Parent = "RGStyle", .Value = csOpenClose},
            {.Kind = K::RadioButton, .Name = "RBLine", .Caption = "&Line", .Place = {8, 92, 110, 20},
             .Parent = "RGStyle", .Value = csLine},
            {.Kind = K::CheckBox, .Name = "CBShowOpen", .Caption = "Show &Open", .Place = {150, 8, 130, 20},
             .Parent = o, .Property = "ShowOpenTick", .EnabledWhen = &DrawsTicks},
            {.Kind = K::CheckBox, .Name = "CBShowClose", .Caption = "Show &Close", .Place = {150, 32, 130, 20},
             .Parent = o, .Property = "ShowCloseTick", .EnabledWhen = &DrawsTicks},
            {.Kind = K::CheckBox, .Name = "CBDraw3D", .Caption = "Draw &3D", .Place = {150, 56, 130, 20}, .Parent = o,
             .Property = "Draw3D", .EnabledWhen = &DrawsIn3D},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "Dar&k 3D", .Place = {150, 80, 130, 20}, .Parent = o,
             .Property = "Dark3D", .EnabledWhen = &DrawsIn3D},
            {.Kind = K::CheckBox, .Name = "CBRemoveGaps", .Caption = "Remove &Gaps", .Place = {150, 104, 130, 20},
             .Parent = o, .Property = "RemoveGaps"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 138, 86, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {96, 132, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::TabSheet, .Name = c, .Caption = "Colors", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LColorStyle", .Caption = "&Color style:", .Place = {8, 10, 80, 16}, .Parent = c,
             .Buddy = "CBColorStyle"},
            {.Kind = K::ComboBox, .Name = "CBColorStyle", .Caption = "&Color style:", .Place = {92, 6, 170, 22},
             .Parent = c, .Property = "ColorStyle", .Choices = {"Relative to Open", "Relative to previous Close"}},
            {.Kind = K::PageControl, .Name = "PageColors", .Accessible = "Candle colour pages",
             .Place = {4, 34, 348, 190}, .Anchors = faAll, .Parent = c},
            {.Kind = K::TabSheet, .Name = "TabColorButtons", .Caption = "Colors", .Parent = "PageColors"},
            {.Kind = K::Custom, .Name = "BUpClose", .Caption = "&Up Close...", .Place = {8, 8, 130, 25},
             .Parent = "TabColorButtons", .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BDownClose", .Caption = "&Down Close...", .Place = {8, 40, 130, 25},
             .Parent = "TabColorButtons", .Class = "TButtonColor"},
            {.Kind = K::TabSheet, .Name = "TabGradients", .Caption = "Gradients", .Parent = "PageColors"},
            {.Kind = K::VBox, .Name = "LayoutGradients", .Parent = "TabGradients", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageGradients", .Accessible = "Candle gradient pages",
             .Parent = "LayoutGradients", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabUpGradient", .Caption = "Up Close", .Parent = "PageGradients"},
            {.Kind = K::TabSheet, .Name = "TabDownGradient", .Caption = "Down Close", .Parent = "PageGradients"},
            {.Kind = K::TabSheet, .Name = s, .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "Candle &Width:", .Place = {8, 12, 96, 16}, .Parent = s,
             .Buddy = "UDWidth", .EnabledWhen = &WidthOwn},
            {.Kind = K::SpinEdit, .Name = "UDWidth", .Caption = "Candle &Width:", .Place = {108, 8, 64, 22},
             .Parent = s, .Property = "CandleWidth", .Min = 0, .Max = 1000, .EnabledWhen = &WidthOwn},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "Candle &Depth:", .Place = {8, 42, 96, 16}, .Parent = s,
             .Buddy = "UDDepth"},
            {.Kind = K::SpinEdit, .Name = "UDDepth", .Caption = "Candle &Depth:", .Place = {108, 38, 64, 22},
             .Parent = s, .Min = 0, .Max = 1000, .Unbound = "the candles' depth, which the series does not publish"},
            {.Kind = K::CheckBox, .Name = "CBAutoSize", .Caption = "&Automatic Width", .Place = {190, 10, 150, 20},
             .Parent = s, .Property = "AutoSize"},
            {.Kind = K::CheckBox, .Name = "CBInflate", .Caption = "Inflate &Margins", .Place = {8, 72, 150, 20},
             .Parent = s, .Unbound = "sets the candles' pointer, which the series does not publish"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LBorderColor", .Caption = "&Color:", .Place = {8, 10, 50, 16},
             .Parent = "TabBorder", .Buddy = "CBBorderColor"},
            {.Kind = K::ComboBox, .Name = "CBBorderColor", .Caption = "&Color:", .Place = {62, 6, 140, 22},
             .Parent = "TabBorder", .Property = "BorderColor", .Choices = {"Use Color", "Same as Candle"}},
            {.Kind = K::Panel, .Name = "PanelBorderPen", .Accessible = "Border pen", .Place = {0, 34, 352, 196},
             .Anchors = faAll, .Parent = "TabBorder"},
            {.Kind = K::TabSheet, .Name = "TabHighLow", .Caption = "High-Low", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LHighLowColor", .Caption = "&Color:", .Place = {8, 10, 50, 16},
             .Parent = "TabHighLow", .Buddy = "CBHighLowColor"},
            {.Kind = K::ComboBox, .Name = "CBHighLowColor", .Caption = "&Color:", .Place = {62, 6, 140, 22},
             .Parent = "TabHighLow", .Property = "HighLowColor", .Choices = {"Use Color", "Same as Candle"}},
            {.Kind = K::Panel, .Name = "PanelHighLowPen", .Accessible = "High-low pen", .Place = {0, 34, 352, 196},
             .Anchors = faAll, .Parent = "TabHighLow"},
        },
    };
    return table;
}

std::vector<TSubEditorTab> CandleTabs()
{
    using K = TSubEditorKind;
    // The first field names the control that will hold the editor. The gradients take a whole tab
    // sheet each, but the pens go into panels, because their sheets also hold a colour choice that
    // a pen editor filling the sheet would cover. The written return type turns the different
    // gradient and pen pointers into the one type the list expects.
    return {
        {"TabUpGradient", K::Gradient, [](TChartSeries& s) -> TPersistent* { return CandleOf(s).UpCloseGradient(); }},
        {"TabDownGradient", K::Gradient,
         [](TChartSeries& s) -> TPersistent* { return CandleOf(s).DownCloseGradient(); }},
        {"PanelBorderPen", K::Pen, [](TChartSeries& s) -> TPersistent* { return CandleOf(s).CandlePen(); }},
        {"PanelHighLowPen", K::Pen, [](TChartSeries& s) -> TPersistent* { return CandleOf(s).HighLowPen(); }},
    };
}

}  // namespace

const TControlTable& TCandleEditor::Table() { return CandleEditorTable(); }

TCandleEditor::TCandleEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "PageControl1", "", CandleTabs())
{
    const TBuiltForm& b = Built();
    UDDepth = b.Get<QSpinBox>("UDDepth");
    CBInflate = b.Get<QCheckBox>("CBInflate");
    BUpClose = b.Get<TButtonColor>("BUpClose");
    BDownClose = b.Get<TButtonColor>("BDownClose");
    // valueChanged also comes when code sets the box, so LoadSeries must fill it quietly or
    // loading would write the depth back to the series.
    connect(UDDepth, &QSpinBox::valueChanged, this,
            [this](int value) { Edit<TCandleSeries>([value](TCandleSeries& s) { s.SetCandleDepth(value); }); });
    // clicked reports the user's action and is not emitted by setChecked, so filling the box from
    // the series does not come back here as an edit.
    connect(CBInflate, &QCheckBox::clicked, this, [this](bool on) {
        // The flag belongs to the series' pointer, not to the series itself, which is why the row
        // has no property to bind to.
        Edit<TCandleSeries>([on](TCandleSeries& s) { s.Pointer().SetInflateMargins(on); });
    });
}

// Null both when there is no series and when it is of another class; FormShow and LoadSeries test
// for it.
TCandleSeries* TCandleEditor::Candle() const { return dynamic_cast<TCandleSeries*>(Series()); }

void TCandleEditor::FormShow()
{
    if (TCandleSeries* candle = Candle()) {
        // The link is renewed on every show, so the buttons follow the series the form has now.
        // The colours are reached by property name, so renaming either property in the series
        // means changing the text here as well.
        BUpClose->LinkProperty(candle, "UpCloseColor");
        BDownClose->LinkProperty(candle, "DownCloseColor");
    }
    TSeriesEditorForm::FormShow();
}

void TCandleEditor::LoadSeries()
{
    TCandleSeries* candle = Candle();
    if (!candle) return;
    // Depth and inflation are read straight from the series, as the table binds neither of them.
    SetValueQuietly(UDDepth, candle->CandleDepth());
    SetCheckedQuietly(CBInflate, candle->Pointer().InflateMargins());
    // The buttons are given no colour here: they reach it through the link made in FormShow, and a
    // repaint is enough to show a change.
    BUpClose->update();
    BDownClose->update();
}

void DuvCandlEdiInitialization()
{
    // The name must be the same text that the finalization passes, since the form is unregistered
    // by name alone.
    RegisterEditorFormClass("TCandleEditor", &CreateEditorFormOf<TCandleEditor>, &TCandleEditor::Table());
}

void DuvCandlEdiFinalization() { UnregisterEditorFormClass("TCandleEditor"); }
