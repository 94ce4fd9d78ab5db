/*
 * Builds the editor form of dial gauges on top of the linear gauge editor: a table of control
 * rows, a list of sub-editor tabs, and a constructor that looks the built controls up by name and
 * connects them. The row chosen in the hand list is the state the hand methods share. SelectedHand
 * turns it into a hand, LoadHand shows that hand in the boxes, and EditHand writes a changed box
 * back. The list needs its rows before a hand can be shown, so FormShow fills it ahead of the
 * inherited work.
 */
#include "chart/series-ext/widgets/DuvCircularGaugeEditor.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPoEdi.h"
#include "platform/core/NumText.h"

namespace {
// These texts do two jobs: they say in a row why it has no Property, and the constructor passes
// the same constants to handControls_ to name the rows that depend on the chosen hand. A new row
// that edits the hand has to carry one of them as well.
constexpr const char* kOfTheHand = "edits the hand chosen in the list";
constexpr const char* kOfTheFirstHand = "edits the hand chosen in the list, the first hand with the gauge's value";
}  // namespace

// A page or box stands in the list before the rows that name it as Parent; keep that order when
// adding rows. Rows with a Property are tied to the series by that name, while Unbound rows and
// the two buttons get their behaviour from the constructor. The sheets without rows of their own
// are filled by sub-editors, the face from Tabs() and the others by the constructor's visited
// tabs.
std::vector<TControlRow> TCircularGaugeEditor::Rows()
{
    using K = TControlKind;
    const char* a = "TabAngles";
    const char* f = "TabCircularFrame";
    const char* h = "TabHandsOptions";
    return {
        {.Kind = K::TabSheet, .Name = a, .Caption = "Angles", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LTotalAngle", .Caption = "&Total Angle:", .Place = {8, 12, 90, 16}, .Parent = a,
         .Buddy = "ETotalAngle"},
        {.Kind = K::SpinEdit, .Name = "ETotalAngle", .Caption = "&Total Angle:", .Place = {102, 8, 60, 22}, .Parent = a,
         .Property = "TotalAngle", .Min = 0, .Max = 360, .WhileShown = true},
        {.Kind = K::Label, .Name = "LRotation", .Caption = "Rotation:", .Place = {8, 40, 90, 16}, .Parent = a,
         .Buddy = "Edit4"},
        {.Kind = K::SpinEdit, .Name = "Edit4", .Caption = "Rotation:", .Place = {102, 36, 60, 22}, .Parent = a,
         .Property = "RotationAngle", .Min = 0, .Max = 360, .WhileShown = true},
        {.Kind = K::CheckBox, .Name = "CBCircled", .Caption = "Circled", .Place = {8, 66, 160, 20}, .Parent = a,
         .Property = "Circled", .WhileShown = true},
        {.Kind = K::CheckBox, .Name = "CBRotateLabels", .Caption = "&Rotate Labels", .Place = {8, 90, 160, 20},
         .Parent = a, .Property = "RotateLabels", .WhileShown = true},
        {.Kind = K::CheckBox, .Name = "CBLabelsInside", .Caption = "Labels &Inside", .Place = {8, 114, 160, 20},
         .Parent = a, .Property = "LabelsInside", .WhileShown = true},
        {.Kind = K::TabSheet, .Name = f, .Caption = "Circular Frame", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LDisplayRotationAngle", .Caption = "&Rotation:", .Place = {8, 12, 90, 16},
         .Parent = f, .Buddy = "EDisplayRotationAngle"},
        {.Kind = K::SpinEdit, .Name = "EDisplayRotationAngle", .Caption = "&Rotation:", .Place = {102, 8, 60, 22},
         .Parent = f, .Property = "DisplayRotationAngle", .Min = -360, .Max = 360, .WhileShown = true},
        {.Kind = K::Label, .Name = "LDisplayTotalAngle", .Caption = "&Total Angle:", .Place = {8, 40, 90, 16},
         .Parent = f, .Buddy = "EDisplayTotalAngle"},
        {.Kind = K::SpinEdit, .Name = "EDisplayTotalAngle", .Caption = "&Total Angle:", .Place = {102, 36, 60, 22},
         .Parent = f, .Property = "DisplayTotalAngle", .Min = -360, .Max = 360, .WhileShown = true},
        {.Kind = K::TabSheet, .Name = "TabHands", .Caption = "Hands", .Parent = "PageControl1"},
        {.Kind = K::VBox, .Name = "LayoutHands", .Parent = "TabHands", .Margin = 0},
        {.Kind = K::PageControl, .Name = "PageHands", .Accessible = "Hand pages", .Parent = "LayoutHands",
         .Stretch = 1},
        {.Kind = K::TabSheet, .Name = h, .Caption = "Options", .Parent = "PageHands"},
        {.Kind = K::ListBox, .Name = "LBHands", .Accessible = "Hands", .Place = {8, 8, 80, 120}, .Parent = h,
         .Unbound = "chooses the hand the rows beside it edit"},
        {.Kind = K::Button, .Name = "BAddHand", .Caption = "&Add", .Place = {8, 132, 38, 25}, .Parent = h},
        {.Kind = K::Button, .Name = "BDeleteHand", .Caption = "&Delete", .Place = {48, 132, 52, 25}, .Parent = h},
        {.Kind = K::Label, .Name = "LHandValue", .Caption = "&Value:", .Place = {108, 12, 80, 16}, .Parent = h,
         .Buddy = "EHandValue"},
        {.Kind = K::Edit, .Name = "EHandValue", .Caption = "&Value:", .Place = {192, 8, 80, 22}, .Parent = h,
         .Unbound = kOfTheFirstHand},
        {.Kind = K::Label, .Name = "LHandDistance", .Caption = "D&istance:", .Place = {108, 40, 80, 16}, .Parent = h,
         .Buddy = "EHandDistance"},
        {.Kind = K::SpinEdit, .Name = "EHandDistance", .Caption = "D&istance:", .Place = {192, 36, 80, 22},
         .Parent = h, .Min = -32000, .Max = 32000, .Unbound = kOfTheHand},
        {.Kind = K::Label, .Name = "LHandOffset", .Caption = "&Offset:", .Place = {108, 68, 80, 16}, .Parent = h,
         .Buddy = "EHandOffset"},
        {.Kind = K::SpinEdit, .Name = "EHandOffset", .Caption = "&Offset:", .Place = {192, 64, 80, 22}, .Parent = h,
         .Min = -32000, .Max = 32000, .Unbound = kOfTheHand},
        {.Kind = K::Label, .Name = "LHandStyle", .Caption = "&Style:", .Place = {108, 96, 80, 16}, .Parent = h,
         .Buddy = "CBHandStyle"},
        {.Kind = K::ComboBox, .Name = "CBHandStyle", .Caption = "&Style:", .Place = {192, 92, 90, 22}, .Parent = h,
         .Choices = {"Hand", "Needle", "Arrow"}, .Unbound = kOfTheHand},
        {.Kind = K::TabSheet, .Name = "TabHandFormat", .Caption = "Format", .Parent = "PageHands"},
        {.Kind = K::TabSheet, .Name = "TabCenter", .Caption = "Center", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabEndPoint", .Caption = "End Point", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabFace", .Caption = "Face", .Parent = "PageControl1"},
    };
}

std::vector<TSubEditorTab> TCircularGaugeEditor::Tabs()
{
    std::vector<TSubEditorTab> tabs = TLinearGaugeEditor::Tabs();
    // The cast is to a reference, so a series that is not a TCustomGauge raises std::bad_cast
    // instead of giving a null brush.
    tabs.push_back({"TabFace", TSubEditorKind::Pattern,
                    [](TChartSeries& s) -> TPersistent* { return &dynamic_cast<TCustomGauge&>(s).Face().Brush(); }});
    return tabs;
}

// Puts the dial's rows before those of a derived editor, so extra rows can name the dial's pages
// as their Parent, then leaves the rest to the linear gauge editor's function of the same name.
TControlTable TCircularGaugeEditor::ExtendedTable(const char* name, const char* caption,
                                                  const TClassInfo& (*edited)(), std::vector<TControlRow> extra)
{
    std::vector<TControlRow> rows = Rows();
    rows.insert(rows.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return TLinearGaugeEditor::ExtendedTable(name, caption, edited, std::move(rows));
}

const TControlTable& TCircularGaugeEditor::Table()
{
    // Built on the first call and kept until the program ends, which the registry relies on: it is
    // given the table's address, not a copy.
    static const TControlTable table =
        ExtendedTable("CircularGaugeEditor", "Circular Gauge", &TCircularGauge::StaticClass, {});
    return table;
}

TCircularGaugeEditor::TCircularGaugeEditor(QWidget* owner) : TCircularGaugeEditor(owner, Table(), Tabs()) {}

// For derived editors with a larger table. The table must still hold the controls looked up here,
// so it is best made with ExtendedTable.
TCircularGaugeEditor::TCircularGaugeEditor(QWidget* owner, const TControlTable& table,
                                           std::vector<TSubEditorTab> tabs)
    : TLinearGaugeEditor(owner, table, std::move(tabs))
{
    const TBuiltForm& b = Built();
    EHandDistance = b.Get<QSpinBox>("EHandDistance");
    EHandOffset = b.Get<QSpinBox>("EHandOffset");
    LBHands = b.Get<QListWidget>("LBHands");
    handControls_ = TChosenItemControls(b, {kOfTheHand, kOfTheFirstHand}, {"TabHandFormat"});
    EHandValue = b.Get<QLineEdit>("EHandValue");
    CBHandStyle = b.Get<QComboBox>("CBHandStyle");
    BAddHand = b.Get<QPushButton>("BAddHand");
    BDeleteHand = b.Get<QPushButton>("BDeleteHand");
    // In a dialog Qt lets Enter press an auto-default button, so without this Enter in the value
    // box could add or delete a hand.
    BAddHand->setAutoDefault(false);
    BDeleteHand->setAutoDefault(false);

    // handEditor_ stays null until this page is made with a hand chosen. From then on LoadHand and
    // BDeleteHandClick point the same editor at another hand rather than making a new one.
    AddVisitedTab("TabHandFormat", [this](QWidget* tab) -> TDuvEditorForm* {
        TGaugeHandItem* hand = SelectedHand();
        if (!hand) return nullptr;
        // The style is chosen on the options page.
        handEditor_ = EmbedPointer(hand->Format(), tab, true);
        return handEditor_;
    });
    AddVisitedTab("TabCenter", [this](QWidget* tab) -> TDuvEditorForm* {
        return Circular() ? EmbedPointer(Circular()->Center(), tab) : nullptr;
    });
    AddVisitedTab("TabEndPoint", [this](QWidget* tab) -> TDuvEditorForm* {
        return Circular() ? EmbedPointer(Circular()->EndPoint(), tab) : nullptr;
    });

    connect(LBHands, &QListWidget::currentRowChanged, this, [this] { LBHandsClick(); });
    connect(BAddHand, &QPushButton::clicked, this, [this] { BAddHandClick(); });
    connect(BDeleteHand, &QPushButton::clicked, this, [this] { BDeleteHandClick(); });
    // textEdited reports typing but not setText, whereas the valueChanged and currentIndexChanged
    // signals below also fire when code sets the control. That is why LoadHand sets those boxes
    // quietly.
    connect(EHandValue, &QLineEdit::textEdited, this, [this] { EHandValueChange(); });
    connect(EHandDistance, &QSpinBox::valueChanged, this,
            [this](int distance) { EditHand([distance](TGaugeHand& h) { h.SetDistance(distance); }); });
    connect(EHandOffset, &QSpinBox::valueChanged, this,
            [this](int offset) { EditHand([offset](TGaugeHand& h) { h.SetOffset(offset); }); });
    connect(CBHandStyle, &QComboBox::currentIndexChanged, this,
            [this](int line) { EditHand([line](TGaugeHand& h) { h.SetStyle(HandStyleOfLine(line)); }); });
}

int TCircularGaugeEditor::HandStyleLine(TSeriesPointerStyle style)
{
    if (style == psRectangle) return 0;
    return style == psTriangle ? 1 : 2;
}

TSeriesPointerStyle TCircularGaugeEditor::HandStyleOfLine(int line)
{
    // Lines other than 0 and 1 give psArrow, including the -1 Qt reports for a box with no choice.
    if (line == 0) return psRectangle;
    return line == 1 ? psTriangle : psArrow;
}

void TCircularGaugeEditor::SetColor(TColor colour)
{
    if (TCircularGauge* gauge = Circular()) {
        gauge->Face().SetColor(colour);
        gauge->RequestRepaint();
    }
}

// The row is checked against the hands as well as the list, because the two can differ for a
// moment. After row 2 of three hands is deleted the list may still stand on 2 while the count is
// 2, and the answer is null until FillHands runs.
TGaugeHandItem* TCircularGaugeEditor::SelectedHand() const
{
    TCircularGauge* gauge = Circular();
    const int row = LBHands->currentRow();
    if (!gauge || row < 0 || row >= gauge->Hands()->Count()) return nullptr;
    return gauge->Hands()->Hand(row);
}

void TCircularGaugeEditor::FormShow()
{
    // A negative answer from Find falls back to row 0. The list is filled before the inherited
    // FormShow, so that a load during it finds a chosen row.
    if (TCircularGauge* gauge = Circular()) FillHands(std::max(handControls_.Find(gauge->Hands()), 0));
    TLinearGaugeEditor::FormShow();
}

void TCircularGaugeEditor::LoadSeries()
{
    TLinearGaugeEditor::LoadSeries();
    TCircularGauge* gauge = Circular();
    if (!gauge) return;
    // The list itself is not refilled here, so a reload keeps the row the user has chosen.
    LoadHand();
}

void TCircularGaugeEditor::FillHands(int select)
{
    if (TCircularGauge* gauge = Circular()) FillNumbered(LBHands, gauge->Hands()->Count(), select);
    // Called outright, so the boxes follow the new row whether or not filling the list reports a
    // change of row.
    LoadHand();
}

void TCircularGaugeEditor::LoadHand()
{
    TGaugeHandItem* item = SelectedHand();
    // The first hand cannot be deleted, since it carries the gauge's own value; row 0 and the -1
    // of an empty choice both disable the button.
    BDeleteHand->setEnabled(LBHands->currentRow() >= 1);
    // Told of the hand before the test for null, so the dependent controls also learn that there
    // is none.
    handControls_.Show(item);
    if (!item) return;
    TGaugeHand* hand = item->Format();
    // The mask shows at most four decimals: 2.5 stays 2.5 and 3.14159 shows as 3.1416.
    ShowText(EHandValue, FormatFloat("0.####", hand->Value()));
    SetValueQuietly(EHandDistance, hand->Distance());
    SetValueQuietly(EHandOffset, hand->Offset());
    SetIndexQuietly(CBHandStyle, HandStyleLine(hand->Style()));
    Repoint(handEditor_, hand);
}

// The common way for the boxes to change the chosen hand. Changes are dropped while the form is
// not visible, so signals raised during its set-up do not reach the series.
void TCircularGaugeEditor::EditHand(const std::function<void(TGaugeHand&)>& change)
{
    TGaugeHandItem* item = SelectedHand();
    if (!item || !isVisible()) return;
    EditSeries([item, change] { change(*item->Format()); });
}

void TCircularGaugeEditor::LBHandsClick() { RunUnlessLoading(this, [this] { LoadHand(); }); }

void TCircularGaugeEditor::BAddHandClick()
{
    TCircularGauge* gauge = Circular();
    if (!gauge) return;
    EditSeries([gauge] { gauge->Hands()->AddHand(0); });
    // Chooses the last row: going from two hands to three, the count is 3 and row 2 is chosen.
    FillHands(gauge->Hands()->Count() - 1);
}

void TCircularGaugeEditor::BDeleteHandClick()
{
    TCircularGauge* gauge = Circular();
    const int row = LBHands->currentRow();
    if (!gauge || row < 1 || row >= gauge->Hands()->Count()) return;
    // Must come before the deletion. The format page would otherwise keep a pointer into the hand
    // being removed while EditSeries runs. Hand 0 exists here, because row is at least 1 and below
    // the count.
    if (handEditor_ && handEditor_->Pointer() == gauge->Hands()->Hand(row)->Format())
        Repoint(handEditor_, gauge->Hands()->Hand(0)->Format());
    EditSeries([gauge, row] { gauge->Hands()->Delete(row); });
    // The row above takes over: deleting row 2 chooses row 1, and deleting row 1 chooses the first
    // hand.
    FillHands(row - 1);
}

void TCircularGaugeEditor::EHandValueChange()
{
    const bool first = LBHands->currentRow() == 0;
    TCircularGauge* gauge = Circular();
    // The first hand and the gauge's value are kept equal by setting both in one edit. The gauge
    // needs no test for null inside, because EditHand runs the change only when SelectedHand found
    // a hand, and that takes a gauge.
    NumberTyped(EHandValue, [this, first, gauge](double value) {
        EditHand([value, first, gauge](TGaugeHand& h) {
            h.SetValue(value);
            if (first) gauge->SetValue(value);
        });
    });
}

void DuvCircularGaugeEditorInitialization()
{
    RegisterEditorFormClass("TCircularGaugeEditor", &CreateEditorFormOf<TCircularGaugeEditor>,
                            &TCircularGaugeEditor::Table());
}

void DuvCircularGaugeEditorFinalization() { UnregisterEditorFormClass("TCircularGaugeEditor"); }
