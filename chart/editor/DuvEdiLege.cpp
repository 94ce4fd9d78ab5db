/*
 * Edits one chart legend through a tabbed form whose controls come from a static table. Rows that
 * name a property are bound to the legend by the binder, while rows marked unbound are filled by
 * the Load and Show methods and written by the handlers connected in the constructor. The legend
 * arrives through SetLegend or RefreshControls, is kept in legend_ without being owned, and must
 * be there before LoadControls can show anything. The flag loading_ is shared by the filling code
 * and the handlers, so that showing a value does not write it back. The title, format and lines
 * pages get their embedded editors when first opened, and the items page is read again at each
 * visit.
 */
#include "chart/editor/DuvEdiLege.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// Gives the table an object to serve as its sample, made anew at each call with a chart of its own
// that has no parent widget.
std::shared_ptr<TPersistent> SampleLegend()
{
    // A legend lives as long as its chart; the sample keeps both.
    auto chart = std::make_shared<TChart>(nullptr);
    // This shared_ptr constructor points at the legend but counts references on the chart.
    // Releasing the last copy destroys the chart, and the legend is not deleted separately.
    return std::shared_ptr<TPersistent>(chart, chart->Legend());
}

// Indexed by the row of the alignment combo box, so the order must match the Choices of
// CBItemAlign and the rows LegendItemAlignLine returns.
constexpr int kItemAligns[] = {0, 6, 2};  // left, centre, right text alignment codes

// Why input rows of the form are not bound through the table.
constexpr const char* kCustomPlace = "writes the place in pixels or in percent, by the units chosen";
// These reasons are shared by several rows. A row that carries one has no Property, so its value
// must be loaded and written by code in this form.
constexpr const char* kItemList = "a setting of the item list, which publishes none";
constexpr const char* kChosenItem = "edits the item chosen in the list";

// Returns the one table that the constructor builds from and the registry receives. It is made at
// the first call and lives until the program ends, so references to it stay valid.
const TControlTable& FormDuvLegendTable()
{
    using K = TControlKind;
    // Parent names repeated in many rows. They must equal the Name of the tab sheet or panel row
    // they refer to.
    const char* s = "TabStyle";
    const char* p = "TabPosition";
    const char* i = "PanelItem";
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // field goes at its declared place in a row and not simply at the end. Each parent row stands
    // before the rows that name it, whereas Buddy and ShownIn may name a row further down. The
    // control names are also looked up as strings in the constructor, EnableCustomPosition and
    // EnableItemControls, so a renamed row must be renamed there too.
    static const TControlTable table{
        .Name = "FormDuvLegend",
        .Caption = "Legend",
        .DesignClient = {402, 235},
        .Edited = &TChartLegend::StaticClass,
        .Sample = &SampleLegend,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Legend settings", .Place = {2, 2, 398, 231},
             .Anchors = faAll},
            // Style
            {.Kind = K::TabSheet, .Name = "TabStyle", .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 6, 150, 20}, .Parent = s,
             .Property = "Visible"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {8, 28, 150, 20}, .Parent = s,
             .Property = "Inverted"},
            {.Kind = K::CheckBox, .Name = "CBDrawBehind", .Caption = "Draw &Behind", .Place = {8, 50, 150, 20},
             .Parent = s, .Property = "DrawBehind"},
            {.Kind = K::CheckBox, .Name = "CBFontSeriesColor", .Caption = "&Font Series Color", .Place = {8, 72, 150, 20},
             .Parent = s, .Property = "FontSeriesColor"},
            {.Kind = K::ComboBox, .Name = "CBBoxes", .Accessible = "Check boxes", .Place = {8, 100, 140, 22},
             .Parent = s, .Choices = {"No check boxes", "Check boxes", "Radio buttons"},
             .Unbound = "sets whether the legend has check boxes and their style at once"},
            {.Kind = K::Label, .Name = "LLegStyle", .Caption = "Legend &Style:", .Place = {164, 10, 92, 16}, .Parent = s,
             .Buddy = "CBLegStyle"},
            {.Kind = K::ComboBox, .Name = "CBLegStyle", .Caption = "Legend &Style:", .Place = {258, 6, 128, 22},
             .Parent = s, .Property = "LegendStyle",
             .Choices = {"Automatic", "Series Names", "Series Values", "Last Values", "Series Groups"}},
            {.Kind = K::Label, .Name = "LTextStyle", .Caption = "Text St&yle:", .Place = {164, 38, 92, 16}, .Parent = s,
             .Buddy = "CBTextStyle"},
            {.Kind = K::ComboBox, .Name = "CBTextStyle", .Caption = "Text St&yle:", .Place = {258, 34, 128, 22},
             .Parent = s, .Property = "TextStyle",
             .Choices = {"Plain", "Left Value", "Right Value", "Left Percent", "Right Percent", "X Value", "Value",
                         "Percent", "X and Value", "X and Percent", "X and Text"},
             .VisibleItems = 11},
            {.Kind = K::Label, .Name = "LVertSpacing", .Caption = "V&ert. Spacing:", .Place = {164, 66, 92, 16},
             .Parent = s, .Buddy = "SEVertSpacing"},
            {.Kind = K::SpinEdit, .Name = "SEVertSpacing", .Caption = "V&ert. Spacing:", .Place = {258, 62, 64, 22},
             .Parent = s, .Property = "VertSpacing", .Min = -10, .Max = 100},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 138, 90, 16}, .Parent = s,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 132, 150, 28},
             .Parent = s, .Property = "GlobalTransparency", .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LTranspValue", .Unit = " %"},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0 %", .Accessible = "Transparency value",
             .Place = {256, 138, 50, 16}, .Parent = s},
            // Position
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "RGPosition", .Caption = "Position", .Place = {8, 4, 100, 114}, .Parent = p,
             .Property = "Alignment"},
            {.Kind = K::RadioButton, .Name = "RBLeft", .Caption = "&Left", .Place = {10, 20, 80, 20},
             .Parent = "RGPosition", .Value = laLeft},
            {.Kind = K::RadioButton, .Name = "RBRight", .Caption = "&Right", .Place = {10, 42, 80, 20},
             .Parent = "RGPosition", .Value = laRight},
            {.Kind = K::RadioButton, .Name = "RBTop", .Caption = "&Top", .Place = {10, 64, 80, 20},
             .Parent = "RGPosition", .Value = laTop},
            {.Kind = K::RadioButton, .Name = "RBBottom", .Caption = "&Bottom", .Place = {10, 86, 80, 20},
             .Parent = "RGPosition", .Value = laBottom},
            {.Kind = K::CheckBox, .Name = "CBCustomPos", .Caption = "&Custom:", .Place = {8, 126, 100, 20}, .Parent = p,
             .Unbound = "a custom place also stops the legend resizing the chart"},
            {.Kind = K::CheckBox, .Name = "CBResize", .Caption = "Resi&ze Chart", .Place = {120, 6, 150, 20}, .Parent = p,
             .Property = "ResizeChart", .EnabledBy = "!CBCustomPos"},
            {.Kind = K::Label, .Name = "LTopPos", .Caption = "&Position Offset %:", .Place = {120, 34, 124, 16},
             .Parent = p, .Buddy = "SETopPos", .EnabledBy = "!CBCustomPos"},
            {.Kind = K::SpinEdit, .Name = "SETopPos", .Caption = "&Position Offset %:", .Place = {248, 30, 64, 22},
             .Parent = p, .Property = "TopPos", .Min = -100, .Max = 100, .EnabledBy = "!CBCustomPos"},
            {.Kind = K::Label, .Name = "LMargin", .Caption = "&Margin:", .Place = {120, 62, 124, 16}, .Parent = p,
             .Buddy = "SEMargin", .EnabledBy = "!CBCustomPos"},
            {.Kind = K::SpinEdit, .Name = "SEMargin", .Caption = "&Margin:", .Place = {248, 58, 64, 22}, .Parent = p,
             .Min = -1000, .Max = 1000, .EnabledBy = "!CBCustomPos",
             .Unbound = "edits the horizontal or the vertical margin, by the legend's side"},
            {.Kind = K::Label, .Name = "LHorizJustify", .Caption = "Horiz. &Justify:", .Place = {120, 90, 124, 16},
             .Parent = p, .Buddy = "CBHorizJustify"},
            {.Kind = K::ComboBox, .Name = "CBHorizJustify", .Caption = "Horiz. &Justify:", .Place = {248, 86, 100, 22},
             .Parent = p, .Property = "HorizJustify", .Choices = {"Automatic", "Yes", "No"}},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "L&eft:", .Place = {26, 156, 40, 16}, .Parent = p,
             .Buddy = "SELeft", .EnabledBy = "CBCustomPos"},
            {.Kind = K::SpinEdit, .Name = "SELeft", .Caption = "L&eft:", .Place = {68, 152, 70, 22}, .Parent = p,
             .Min = -100, .Max = 9000, .EnabledBy = "CBCustomPos", .Unbound = kCustomPlace},
            {.Kind = K::Label, .Name = "LTop", .Caption = "T&op:", .Place = {150, 156, 40, 16}, .Parent = p,
             .Buddy = "SETop", .EnabledBy = "CBCustomPos"},
            {.Kind = K::SpinEdit, .Name = "SETop", .Caption = "T&op:", .Place = {192, 152, 70, 22}, .Parent = p,
             .Min = -100, .Max = 9000, .EnabledBy = "CBCustomPos", .Unbound = kCustomPlace},
            {.Kind = K::CheckBox, .Name = "CBPercent", .Caption = "Percent", .Place = {274, 154, 100, 20}, .Parent = p,
             .EnabledBy = "CBCustomPos", .Unbound = "picks the units of the place, pixels or percent"},
            // Symbols: the gap above the symbol editor
            {.Kind = K::TabSheet, .Name = "TabSymbols", .Caption = "Symbols", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutSymbols", .Parent = "TabSymbols", .Margin = 2},
            {.Kind = K::HBox, .Name = "LayoutGap", .Parent = "LayoutSymbols"},
            {.Kind = K::Label, .Name = "LGap", .Caption = "&Text Spacing:", .Parent = "LayoutGap", .Buddy = "TBGap"},
            {.Kind = K::TrackBar, .Name = "TBGap", .Accessible = "Text Spacing", .Parent = "LayoutGap", .Stretch = 1,
             .Property = "TextSymbolGap", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Panel, .Name = "PanelSymbol", .Accessible = "Legend symbol", .Parent = "LayoutSymbols",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabTitle", .Caption = "Title", .Parent = "PageControl1"},
            // Items
            {.Kind = K::TabSheet, .Name = "TabItems", .Caption = "Items", .Parent = "PageControl1"},
            {.Kind = K::Button, .Name = "BAddItem", .Caption = "+", .Hint = "Add an item", .Place = {4, 4, 28, 24},
             .Parent = "TabItems"},
            {.Kind = K::Button, .Name = "BDeleteItem", .Caption = "-", .Hint = "Delete the item", .Place = {36, 4, 28, 24},
             .Parent = "TabItems"},
            {.Kind = K::CheckBox, .Name = "CBCustomItems", .Caption = "&Custom", .Place = {74, 6, 100, 20},
             .Parent = "TabItems", .Unbound = kItemList},
            {.Kind = K::CheckBox, .Name = "CBItemsPosition", .Caption = "Custom &Position", .Place = {180, 6, 170, 20},
             .Parent = "TabItems", .Unbound = kItemList},
            {.Kind = K::ListBox, .Name = "LBItems", .Accessible = "Legend items", .Place = {4, 34, 128, 160},
             .Anchors = faLeft | faTop | faBottom, .Parent = "TabItems", .Unbound = "chooses the item the panel edits"},
            {.Kind = K::Panel, .Name = "PanelItem", .Accessible = "Legend item", .Place = {136, 32, 252, 164},
             .Parent = "TabItems"},
            {.Kind = K::Label, .Name = "LItemText", .Caption = "&Text:", .Place = {4, 6, 56, 16}, .Parent = i,
             .Buddy = "EItemText"},
            {.Kind = K::Edit, .Name = "EItemText", .Caption = "&Text:", .Place = {62, 2, 184, 22}, .Parent = i,
             .Unbound = kChosenItem},
            {.Kind = K::Label, .Name = "LItemText2", .Caption = "Text &2:", .Place = {4, 34, 56, 16}, .Parent = i,
             .Buddy = "EItemText2"},
            {.Kind = K::Edit, .Name = "EItemText2", .Caption = "Text &2:", .Place = {62, 30, 184, 22}, .Parent = i,
             .Unbound = kChosenItem},
            {.Kind = K::Label, .Name = "LItemAlign", .Caption = "&Align:", .Place = {4, 62, 56, 16}, .Parent = i,
             .Buddy = "CBItemAlign"},
            {.Kind = K::ComboBox, .Name = "CBItemAlign", .Caption = "&Align:", .Place = {62, 58, 100, 22}, .Parent = i,
             .Choices = {"Left", "Center", "Right"}, .Unbound = kChosenItem},
            {.Kind = K::Label, .Name = "LItemLeft", .Caption = "&Left:", .Place = {4, 90, 56, 16}, .Parent = i,
             .Buddy = "SEItemLeft"},
            {.Kind = K::SpinEdit, .Name = "SEItemLeft", .Caption = "&Left:", .Place = {62, 86, 64, 22}, .Parent = i,
             .Min = 0, .Max = 4000, .Unbound = kChosenItem},
            {.Kind = K::Label, .Name = "LItemTop", .Caption = "T&op:", .Place = {134, 90, 40, 16}, .Parent = i,
             .Buddy = "SEItemTop"},
            {.Kind = K::SpinEdit, .Name = "SEItemTop", .Caption = "T&op:", .Place = {176, 86, 64, 22}, .Parent = i,
             .Min = 0, .Max = 4000, .Unbound = kChosenItem},
            {.Kind = K::Button, .Name = "BItemFont", .Caption = "&Font...", .Place = {4, 120, 90, 26}, .Parent = i},
            {.Kind = K::CheckBox, .Name = "CBItemDefault", .Caption = "&Default", .Place = {104, 123, 120, 20},
             .Parent = i, .Unbound = "gives the chosen item the legend's font again"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
        }};
    return table;
}

}  // namespace

// Turns an item's alignment code into a combo box row: 0 for left, 1 for centre, 2 for right. A
// code above 7 first loses 8, so 14 becomes 6 and gives row 1, while 8 becomes 0 and gives row 0.
// Whatever is then neither 0 nor 6 counts as right.
int LegendItemAlignLine(int align)
{
    // The subtraction must come before the comparisons, or 8 and 14 would both fall through to row
    // 2.
    if (align > 7) align -= 8;
    if (align == 0) return 0;
    return align == 6 ? 1 : 2;
}

// The way back from a row to a code: 0, 1 and 2 give 0, 6 and 2. The clamp keeps the array access
// in range, so row -1 reads as left; a caller that means "no choice" by -1 has to test for it
// first.
int LegendItemAlignOf(int line) { return kItemAligns[std::clamp(line, 0, 2)]; }

// Appends an item and returns its index. The new item takes over the left and the alignment of the
// one before it, and continues the vertical step of the last two.
int AddLegendItem(TLegendItems& items)
{
    // The count is taken before ItemAt, because n has to stay the index of the new item and n - 1
    // that of the item it is modelled on.
    const int n = items.Count();
    TLegendItem* item = items.ItemAt(n);
    // The first item has no predecessor to copy a place from, so it stays as ItemAt gives it.
    if (n == 0) return n;
    const TLegendItem* last = items.Peek(n - 1);
    int top = last->Top();
    // With tops 10 and 24 the step is 14 and the new item goes to 38. With a single item there is
    // no step to measure, and the new one gets the same top.
    if (n > 1) top += last->Top() - items.Peek(n - 2)->Top();
    // Recorded, not set: copying a place must not turn the list's own flags on.
    item->Record(last->Left(), top, last->Align(), std::string(), std::string());
    return n;
}

// Builds the controls, fetches the ones the code needs and connects the handlers. No legend is
// needed yet, since every handler copes with a null legend_ or a null selected item.
TFormDuvLegend::TFormDuvLegend(QWidget* owner) : TDuvEditorForm(owner)
{
    // Must come first: the lookups below search what this call has built, by the names in the
    // table.
    BuildControls(FormDuvLegendTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabStyle = b.Control("TabStyle");
    TabPosition = b.Control("TabPosition");
    TabSymbols = b.Control("TabSymbols");
    TabTitle = b.Control("TabTitle");
    TabItems = b.Control("TabItems");
    TabFormat = b.Control("TabFormat");
    TabLines = b.Control("TabLines");
    CBBoxes = b.Get<QComboBox>("CBBoxes");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    CBCustomPos = b.Get<QCheckBox>("CBCustomPos");
    CBPercent = b.Get<QCheckBox>("CBPercent");
    SEMargin = b.Get<QSpinBox>("SEMargin");
    SELeft = b.Get<QSpinBox>("SELeft");
    SETop = b.Get<QSpinBox>("SETop");
    SELeft->setSingleStep(5);
    SETop->setSingleStep(5);
    PanelSymbol = b.Control("PanelSymbol");
    BAddItem = b.Get<QPushButton>("BAddItem");
    BDeleteItem = b.Get<QPushButton>("BDeleteItem");
    BItemFont = b.Get<QPushButton>("BItemFont");
    CBCustomItems = b.Get<QCheckBox>("CBCustomItems");
    CBItemsPosition = b.Get<QCheckBox>("CBItemsPosition");
    CBItemDefault = b.Get<QCheckBox>("CBItemDefault");
    LBItems = b.Get<QListWidget>("LBItems");
    PanelItem = b.Control("PanelItem");
    EItemText = b.Get<QLineEdit>("EItemText");
    EItemText2 = b.Get<QLineEdit>("EItemText2");
    CBItemAlign = b.Get<QComboBox>("CBItemAlign");
    SEItemLeft = b.Get<QSpinBox>("SEItemLeft");
    SEItemTop = b.Get<QSpinBox>("SEItemTop");
    // Without a border and aligned to the client area, the form fills the place it is put in, as a
    // page of another editor does.
    BorderStyle = TFormBorderStyle::bsNone;
    SetAlign(alClient);
    // Chosen before currentChanged is connected below, so this first choice of a page does not run
    // PageControl1Change.
    PageControl1->setCurrentWidget(TabStyle);

    // Handlers run for the user's changes only: not before the first show, not while loading.
    auto on = [this](auto* control, auto signal, void (TFormDuvLegend::*handler)()) {
        // The lambda takes no parameters, so one helper serves signals with different arguments.
        // Passing this as the context ends the connection when the form is destroyed.
        connect(control, signal, this, [this, handler] {
            // loading_ is this form's own flag, raised in FormShow, LoadItems, ShowItem and
            // EnableCustomPosition. Without this test, text put into an edit by ShowItem would
            // come back through textChanged and be written to the item.
            if (!loading_) RunUnlessLoading(this, [this, handler] { (this->*handler)(); });
        });
    };
    // The number beside the track bar follows it, also while loading.
    on(CBBoxes, &QComboBox::currentIndexChanged, &TFormDuvLegend::CBBoxesChange);
    // The margin shown is the one across the legend, which turns with its alignment.
    Binder()->OnWritten = [this](const TControlRow& row) {
        // The alignment is bound through the table, so the form hears of its change from the
        // binder and not from a handler of its own. SEMargin is unbound and would otherwise keep
        // showing the margin of the former direction.
        if (SameIdent(row.Name, "RGPosition")) LoadMargin();
    };
    // The check boxes use clicked, which Qt does not emit for setChecked. The spin boxes, edits,
    // combo boxes and the list use signals that code changes emit as well, so those depend on
    // loading_ or on blocked signals while being filled.
    on(CBCustomPos, &QCheckBox::clicked, &TFormDuvLegend::CBCustomPosClick);
    on(CBPercent, &QCheckBox::clicked, &TFormDuvLegend::CBPercentClick);
    on(SELeft, &QSpinBox::valueChanged, &TFormDuvLegend::SELeftChange);
    on(SETop, &QSpinBox::valueChanged, &TFormDuvLegend::SETopChange);
    on(SEMargin, &QSpinBox::valueChanged, &TFormDuvLegend::SEMarginChange);
    on(CBCustomItems, &QCheckBox::clicked, &TFormDuvLegend::CBCustomItemsClick);
    on(CBItemsPosition, &QCheckBox::clicked, &TFormDuvLegend::CBItemsPositionClick);
    on(LBItems, &QListWidget::currentRowChanged, &TFormDuvLegend::LBItemsClick);
    on(EItemText, &QLineEdit::textChanged, &TFormDuvLegend::EItemTextChange);
    on(EItemText2, &QLineEdit::textChanged, &TFormDuvLegend::EItemText2Change);
    on(CBItemAlign, &QComboBox::currentIndexChanged, &TFormDuvLegend::CBItemAlignChange);
    on(SEItemLeft, &QSpinBox::valueChanged, &TFormDuvLegend::SEItemLeftChange);
    on(SEItemTop, &QSpinBox::valueChanged, &TFormDuvLegend::SEItemTopChange);
    on(BItemFont, &QPushButton::clicked, &TFormDuvLegend::BItemFontClick);
    on(CBItemDefault, &QCheckBox::clicked, &TFormDuvLegend::CBItemDefaultClick);
    on(BAddItem, &QPushButton::clicked, &TFormDuvLegend::BAddItemClick);
    on(BDeleteItem, &QPushButton::clicked, &TFormDuvLegend::BDeleteItemClick);
    // Connected without the loading_ test, unlike the others: a page must get its contents however
    // it came to the front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    FollowAnchors(this);
    KeepWindowShowing(this);
}

TFormDuvLegend::~TFormDuvLegend() = default;

// Makes the form and links the legend before the first show, so that FormShow finds it in the tag.
// The form becomes a child of owner in the way its base class sets up.
TFormDuvLegend* TFormDuvLegend::CreateForLegend(QWidget* owner, TCustomChartLegend* legend)
{
    auto* form = new TFormDuvLegend(owner);
    form->SetLegend(legend);
    return form;
}

const TControlTable& TFormDuvLegend::Table() { return FormDuvLegendTable(); }

// Sets both links, because FormShow and LoadControls look in the tag while the handlers read
// legend_. Setting one alone could leave the form showing one legend and editing another.
void TFormDuvLegend::SetLegend(TCustomChartLegend* legend)
{
    legend_ = legend;
    SetTag(legend);
}

// An object that is not a legend becomes null through the cast. legend_ is assigned before the
// base class runs, since LoadControls and the handlers work on legend_ and must not meet the
// former one.
void TFormDuvLegend::RefreshControls(TPersistent* legend)
{
    legend_ = dynamic_cast<TCustomChartLegend*>(legend);
    TDuvEditorForm::RefreshControls(legend_);
}

// These three show the item texts of the legend. They are data of the chart and not captions of
// the form, so translation must leave them as they are.
std::vector<QWidget*> TFormDuvLegend::TranslationExclusions() const { return {LBItems, EItemText, EItemText2}; }

// Looks the item up by the current row at each call and does not keep the pointer, since items can
// be deleted in between. An empty list has row -1, and callers test the result for null before
// using it.
TLegendItem* TFormDuvLegend::SelectedItem() const
{
    return legend_ ? legend_->Items().Peek(LBItems->currentRow()) : nullptr;
}

// A legend in the tag takes precedence over legend_; with any other tag legend_ stays as it was.
void TFormDuvLegend::FormShow()
{
    if (auto* legend = dynamic_cast<TCustomChartLegend*>(Tag())) legend_ = legend;
    // Raised around the base class's show, so that values set meanwhile do not run the handlers
    // connected through the helper in the constructor.
    loading_ = true;
    TDuvEditorForm::FormShow();
    loading_ = false;
    GrowWindowToShow(this);
}

// Shows the state of the legend in all parts of the form that exist so far. It can run again at
// any time, for the same legend or another, and does nothing when neither legend_ nor the tag
// gives one.
void TFormDuvLegend::LoadControls()
{
    if (!legend_) legend_ = dynamic_cast<TCustomChartLegend*>(Tag());
    if (!legend_) return;
    TCustomChartLegend& l = *legend_;
    // Binds again only for a different object, so a repeated load of the same legend keeps its
    // binding.
    if (Binder()->Object() != legend_) Binder()->Bind(legend_);
    // Loading only shows: a legend at a custom place keeps the resize setting its file gave it.
    SetCheckedQuietly(CBCustomPos, l.CustomPosition());
    SetCheckedQuietly(CBPercent, l.PositionUnits() == muPercent);
    // The reverse of CBBoxesChange: row 0 without check boxes, row 2 for the radio style and row 1
    // for any other style. The style is looked at only when check boxes are on.
    SetIndexQuietly(CBBoxes, !l.CheckBoxes() ? 0 : l.CheckBoxesStyle() == cbsRadio ? 2 : 1);
    LoadMargin();
    EnableCustomPosition();
    // The symbol editor is made at the first load and from then on pointed at the symbol of the
    // current legend. Making it each time would stack editors in the panel.
    if (!symbolEditor_) symbolEditor_ = TSymbolEditor::Embed(l.Symbol(), PanelSymbol);
    else symbolEditor_->RefreshControls(l.Symbol());
    TCustomChart* chart = l.Chart();
    // The items page is hidden while the chart is being designed. A legend without a chart keeps
    // the page.
    PageControl1->setTabVisible(PageControl1->indexOf(TabItems), !(chart && chart->HasState(csDesigning)));
    // These editors exist only once their page has been opened. One not yet made needs no refresh,
    // because PageControl1Change makes it from the legend_ of that moment.
    if (formatEditor_) formatEditor_->RefreshControls(legend_);
    if (titleEditor_) titleEditor_->RefreshControls(l.GetTitle());
    if (linesEditor_) linesEditor_->RefreshControls(l.DividingLines());
    // Items are read only when their page is in front; otherwise turning to the page reads them.
    if (PageControl1->currentWidget() == TabItems) LoadItems();
}

// Shows the place in the units the legend uses now, so it has to run again after the units change.
// EnableCustomPosition calls it with loading_ raised.
void TFormDuvLegend::LoadCustomLeftTop()
{
    const bool percent = legend_->PositionUnits() == muPercent;
    SetValueQuietly(SELeft, percent ? legend_->LeftPercent() : legend_->Left());
    SetValueQuietly(SETop, percent ? legend_->TopPercent() : legend_->Top());
}

// A vertical legend shows its horizontal margin, any other its vertical one. SEMarginChange uses
// the same test, and the two must stay alike, or an edit would go to the margin that is not shown.
void TFormDuvLegend::LoadMargin()
{
    SetValueQuietly(SEMargin, legend_->IsVertical() ? legend_->HorizMargin() : legend_->VertMargin());
}

// Shows the place again and enables either the custom place controls or those for automatic
// placing, never both groups.
void TFormDuvLegend::EnableCustomPosition()
{
    // The former value is kept because LoadControls can call this while FormShow has loading_
    // raised; simply setting false at the end would let handlers run during the rest of that load.
    const bool wasLoading = loading_;
    loading_ = true;
    // Restores the flag on every way out, an exception included.
    const TScopeGuard done([this, wasLoading] { loading_ = wasLoading; });
    LoadCustomLeftTop();
    // The legend decides here and not the check box, so the controls follow what the legend really
    // holds.
    const bool custom = legend_->CustomPosition();
    for (const char* name : {"LLeft", "SELeft", "LTop", "SETop", "CBPercent"}) Built().Control(name)->setEnabled(custom);
    for (const char* name : {"CBResize", "LMargin", "SEMargin", "LTopPos", "SETopPos"})
        Built().Control(name)->setEnabled(!custom);
}

// ---------------------------------------------------------------- Style and Position

void TFormDuvLegend::CBBoxesChange()
{
    if (!legend_) return;
    const int choice = CBBoxes->currentIndex();
    legend_->SetCheckBoxes(choice > 0);
    // The style is written only when boxes are wanted: row 2 gives radio buttons, row 1 check
    // marks. Choosing row 0 leaves the style in the legend as it was.
    if (choice > 0) legend_->SetCheckBoxesStyle(choice == 2 ? cbsRadio : cbsCheck);
}

void TFormDuvLegend::CBCustomPosClick()
{
    if (!legend_) return;
    legend_->SetCustomPosition(CBCustomPos->isChecked());
    // Giving up the custom place does not turn resizing on again; the user does that with its own
    // check box, which is enabled then.
    if (CBCustomPos->isChecked()) legend_->SetResizeChart(false);
    EnableCustomPosition();
}

void TFormDuvLegend::CBPercentClick()
{
    if (!legend_) return;
    legend_->SetPositionUnits(CBPercent->isChecked() ? muPercent : muPixels);
    // The units must be set before this call, which reads the place again in the new units. While
    // it does, loading_ keeps the new numbers from being written back as if the user had typed
    // them.
    EnableCustomPosition();
}

// Writes one coordinate with whichever of the two setters fits the units of the legend.
// SELeftChange and SETopChange differ only in the box and the pair of setters they pass.
void TFormDuvLegend::WriteCustomPlace(QSpinBox* edit, void (TCustomChartLegend::*pixels)(int),
                                      void (TCustomChartLegend::*percent)(int))
{
    // Repeats the loading_ test of the connected signals, so a direct call of the handler is
    // covered too. Without a custom place the numbers are for show and are not written.
    if (!legend_ || loading_ || !legend_->CustomPosition()) return;
    (legend_->*(legend_->PositionUnits() == muPercent ? percent : pixels))(edit->value());
}

void TFormDuvLegend::SELeftChange()
{
    WriteCustomPlace(SELeft, &TCustomChartLegend::SetLeft, &TCustomChartLegend::SetLeftPercent);
}

void TFormDuvLegend::SETopChange()
{
    WriteCustomPlace(SETop, &TCustomChartLegend::SetTop, &TCustomChartLegend::SetTopPercent);
}

// Writes to the margin that LoadMargin shows for the current direction; the other margin keeps its
// value.
void TFormDuvLegend::SEMarginChange()
{
    if (!legend_) return;
    if (legend_->IsVertical())
        legend_->SetHorizMargin(SEMargin->value());
    else
        legend_->SetVertMargin(SEMargin->value());
}

// Fills a page when it comes to the front. The items are loaded at each visit, because the chart
// may have changed them meanwhile, while the embedded editors are made once and later refreshed by
// LoadControls.
void TFormDuvLegend::PageControl1Change()
{
    if (!legend_) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabItems) {
        LoadItems();
    } else if (page == TabTitle && !titleEditor_) {
        titleEditor_ = TTextShapeEditor::Embed(legend_->GetTitle(), TabTitle);
    } else if (page == TabFormat && !formatEditor_) {
        formatEditor_ = TFormDuvShape::CreateForShape(this, legend_, TabFormat);
    } else if (page == TabLines && !linesEditor_) {
        linesEditor_ = TPenDialog::Embed(legend_->DividingLines(), TabLines);
    }
}

// ---------------------------------------------------------------- Items

std::string TFormDuvLegend::ItemEntry(int index) const
{
    const TLegendItem* item = legend_->Items().Peek(index);
    // The index counts from 0, so the third item with the text "Sales" reads "2 Sales". A missing
    // item leaves the number and the space.
    return std::to_string(index) + " " + (item ? item->Text() : std::string());
}

// Sets what can be used from the two flags of the list and the selection. Adding and custom
// positions need a custom list; deleting and editing also need a selected item.
void TFormDuvLegend::EnableItemControls()
{
    const TLegendItems& items = legend_->Items();
    BAddItem->setEnabled(items.Custom);
    CBItemsPosition->setEnabled(items.Custom);
    const bool selected = items.Custom && SelectedItem();
    PanelItem->setEnabled(selected);
    BDeleteItem->setEnabled(selected);
    // These controls lie in PanelItem, and Qt disables children along with their parent. Enabled
    // here, they still cannot be used until the panel is enabled as well.
    for (const char* name : {"LItemAlign", "CBItemAlign", "LItemLeft", "SEItemLeft", "LItemTop", "SEItemTop"})
        Built().Control(name)->setEnabled(items.CustomPositioned);
}

// Reads the flags and the list afresh and selects the first item. An earlier selection is not
// kept.
void TFormDuvLegend::LoadItems()
{
    const bool wasLoading = loading_;
    loading_ = true;
    const TScopeGuard done([this, wasLoading] { loading_ = wasLoading; });
    TLegendItems& items = legend_->Items();
    SetCheckedQuietly(CBCustomItems, items.Custom);
    SetCheckedQuietly(CBItemsPosition, items.CustomPositioned);
    // The list comes before ShowItem, which takes its item from the current row.
    FillItemList(0);
    ShowItem();
}

// Rebuilds the list and selects the given row, or none when the list is empty. Callers follow it
// with ShowItem, since no handler runs for the new selection.
void TFormDuvLegend::FillItemList(int selected)
{
    // Both clear and setCurrentRow would emit currentRowChanged and show items while the list is
    // half built.
    const QSignalBlocker blocker(LBItems);
    LBItems->clear();
    const int count = legend_->Items().Count();
    for (int n = 0; n < count; ++n) LBItems->addItem(QString::fromStdString(ItemEntry(n)));
    LBItems->setCurrentRow(count > 0 ? selected : -1);
}

// Shows the selected item in the panel. Without one the texts are empty, the alignment has no row
// and both places are 0.
void TFormDuvLegend::ShowItem()
{
    const bool wasLoading = loading_;
    // setText emits textChanged, so without the flag merely selecting an item would write its
    // texts back to it.
    loading_ = true;
    const TScopeGuard done([this, wasLoading] { loading_ = wasLoading; });
    EnableItemControls();
    const TLegendItem* item = SelectedItem();
    EItemText->setText(item ? QString::fromStdString(item->Text()) : QString());
    EItemText2->setText(item ? QString::fromStdString(item->Text2()) : QString());
    SetIndexQuietly(CBItemAlign, item ? LegendItemAlignLine(item->Align()) : -1);
    SetValueQuietly(SEItemLeft, item ? item->Left() : 0);
    SetValueQuietly(SEItemTop, item ? item->Top() : 0);
    // PeekFont only looks, whereas GetFont would make a font and so turn every item shown into one
    // with a font of its own.
    const bool ownFont = item && item->PeekFont();
    SetCheckedQuietly(CBItemDefault, !ownFont);
    // The box is ticked and disabled for an item that uses the legend's font, and free to be
    // ticked for one with its own. The user can therefore tick it but not untick it; a font of its
    // own comes from the font button.
    CBItemDefault->setEnabled(ownFont);
}

// Ticking keeps the list and the selected row and only enables the controls. Unticking reads
// everything again from the legend and goes back to the first item.
void TFormDuvLegend::CBCustomItemsClick()
{
    if (!legend_) return;
    legend_->Items().SetCustom(CBCustomItems->isChecked());
    if (CBCustomItems->isChecked())
        EnableItemControls();
    else
        LoadItems();
}

void TFormDuvLegend::CBItemsPositionClick()
{
    if (!legend_) return;
    legend_->Items().SetCustomPosition(CBItemsPosition->isChecked());
    EnableItemControls();
}

void TFormDuvLegend::LBItemsClick()
{
    if (legend_) ShowItem();
}

void TFormDuvLegend::EItemTextChange()
{
    TLegendItem* item = SelectedItem();
    if (!item) return;
    // The item is written first because ItemEntry reads the text back from it. Renaming the entry
    // leaves the current row alone, so ShowItem does not run and the edit is not refilled while
    // the user types.
    item->SetText(EItemText->text().toStdString());
    if (QListWidgetItem* entry = LBItems->currentItem())
        entry->setText(QString::fromStdString(ItemEntry(LBItems->currentRow())));
}

void TFormDuvLegend::EItemText2Change()
{
    if (TLegendItem* item = SelectedItem()) item->SetText2(EItemText2->text().toStdString());
}

// Row -1 means that nothing is chosen. Without the test LegendItemAlignOf would clamp it to row 0
// and align the item left.
void TFormDuvLegend::CBItemAlignChange()
{
    if (TLegendItem* item = SelectedItem(); item && CBItemAlign->currentIndex() >= 0)
        item->SetAlign(LegendItemAlignOf(CBItemAlign->currentIndex()));
}

void TFormDuvLegend::SEItemLeftChange()
{
    if (TLegendItem* item = SelectedItem()) item->SetLeft(SEItemLeft->value());
}

void TFormDuvLegend::SEItemTopChange()
{
    if (TLegendItem* item = SelectedItem()) item->SetTop(SEItemTop->value());
}

// Has the legend redrawn after a change of font or a new item. It needs legend_, which its callers
// have tested directly or through SelectedItem.
void TFormDuvLegend::ItemsChanged() { legend_->InvalidateParent(); }

void TFormDuvLegend::BItemFontClick()
{
    TLegendItem* item = SelectedItem();
    if (!item) return;
    // Must be read before GetFont below, after which each item has a font.
    const bool hadFont = item->PeekFont() != nullptr;
    // Reading the font makes one; a cancelled first edit leaves the item with none again.
    if (!EditFont(this, item->GetFont()) && !hadFont) item->SetFont(nullptr);
    ItemsChanged();
    // Asked again after the dialog: an accepted first edit leaves a font and frees the box, a
    // cancelled one leaves the box ticked and disabled.
    const bool ownFont = item->PeekFont() != nullptr;
    SetCheckedQuietly(CBItemDefault, !ownFont);
    CBItemDefault->setEnabled(ownFont);
}

// Drops the item's own font. The box is then disabled, as there is nothing left to drop until
// another font is chosen.
void TFormDuvLegend::CBItemDefaultClick()
{
    TLegendItem* item = SelectedItem();
    if (!item) return;
    item->SetFont(nullptr);
    ItemsChanged();
    SetCheckedQuietly(CBItemDefault, true);
    CBItemDefault->setEnabled(false);
}

// The index returned by AddLegendItem is also the row of the new item once the list is rebuilt, so
// the new item is selected and shown at once.
void TFormDuvLegend::BAddItemClick()
{
    if (!legend_) return;
    const int index = AddLegendItem(legend_->Items());
    ItemsChanged();
    FillItemList(index);
    ShowItem();
    BDeleteItem->setEnabled(true);
}

void TFormDuvLegend::BDeleteItemClick()
{
    if (!legend_ || !SelectedItem()) return;
    // Kept before the list is cleared. Of four items, deleting row 1 selects row 1 again, which is
    // now the next item; deleting row 3 selects row 2. Deleting the only item leaves no selection.
    const int row = LBItems->currentRow();
    TLegendItems& items = legend_->Items();
    items.Delete(row);
    // The next item, or the new last one.
    FillItemList(std::min(row, items.Count() - 1));
    ShowItem();
}

// Registers the class name with the function that makes the form and with its table, so the
// registry can offer the form by name. Calling Table here builds the table if nothing has done so
// before.
void DuvEdiLegeInitialization()
{
    RegisterEditorFormClass("TFormDuvLegend", &CreateEditorFormOf<TFormDuvLegend>, &TFormDuvLegend::Table());
}

// The name must be the one registered above.
void DuvEdiLegeFinalization() { UnregisterEditorFormClass("TFormDuvLegend"); }
