/*
 * Edits a Bollinger function's period, exponential switch and deviation on one page and the pens
 * of its two bands on two others. The options wait for Apply: a change only enables the button,
 * and ApplyToFunction later writes all three. The band pages go another way, as each is handed its
 * pen from the function when first opened, and ApplyToFunction writes nothing for them.
 */
#include "chart/editor/DuvBollingerEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/UpDown.h"

const TControlTable& TBollingerFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "BollingerFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Bollinger pages", .Place = {0, 0, 312, 213},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabUpper", .Caption = "Upper", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLower", .Caption = "Lower", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period:", .Place = {8, 12, 80, 16},
             .Parent = "TabOptions", .Buddy = "ENum"},
            {.Kind = K::Edit, .Name = "ENum", .Caption = "Period", .Place = {92, 8, 60, 22}, .Parent = "TabOptions",
             .Text = "0", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Period", .Place = {152, 8, 16, 22},
             .Parent = "TabOptions", .Buddy = "ENum", .Min = 0, .Max = 30000},
            {.Kind = K::CheckBox, .Name = "CheckBox1", .Caption = "&Exponential", .Place = {92, 40, 120, 18},
             .Parent = "TabOptions", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LDeviation", .Caption = "&Deviation:", .Place = {8, 72, 80, 16},
             .Parent = "TabOptions", .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Deviation", .Place = {92, 68, 80, 22},
             .Parent = "TabOptions", .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TBollingerFuncEditor::TBollingerFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    PageControl1 = Built().Get<QTabWidget>("PageControl1");
    TabOptions = Built().Control("TabOptions");
    TabUpper = Built().Control("TabUpper");
    TabLower = Built().Control("TabLower");
    ENum = Built().Get<QLineEdit>("ENum");
    UpDown1 = Built().Get<TUpDown>("UpDown1");
    CheckBox1 = Built().Get<QCheckBox>("CheckBox1");
    Edit1 = Built().Get<QLineEdit>("Edit1");
    // The boxes also change while LoadFromFunction fills them; the loading test keeps that from
    // enabling Apply.
    for (QLineEdit* edit : {ENum, Edit1})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TBollingerFuncEditor::PageControl1Change));
}

void TBollingerFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TBollingerFunction*>(Function());
    if (!function) return;
    // The period passes through UpDown1 both here and in ApplyToFunction; the text of its buddy
    // ENum is not read directly. It is handled as a whole number, within the 0 to 30000 of the
    // table row.
    UpDown1->SetPosition(static_cast<int>(Rnd(function->Period())));
    CheckBox1->setChecked(function->Exponential());
    Edit1->setText(QString::fromStdString(FloatToStr(function->Deviation())));
}

// Does nothing when the bound function is of another class. It runs inside FormCloseQuery, which
// holds recalculation back, so the three setters lead to one recalculation and not three.
void TBollingerFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TBollingerFunction*>(Function());
    if (!function) return;
    // Converted first, so a bad deviation leaves the function as it was.
    const double deviation = StrToFloat(Edit1->text().toStdString());
    function->SetPeriod(UpDown1->Position());
    function->SetExponential(CheckBox1->isChecked());
    function->SetDeviation(deviation);
}

// Fills a band tab at the first visit that finds a function. Without one the tab stays empty, and
// since the test runs at each page change, a function attached by a later Apply is picked up when
// the user comes back to the tab.
void TBollingerFuncEditor::PageControl1Change()
{
    auto* function = dynamic_cast<TBollingerFunction*>(Function());
    QWidget* tab = PageControl1->currentWidget();
    if (!function || (tab != TabUpper && tab != TabLower)) return;
    // An editor already in the tab is kept; without this test each visit would add another one.
    if (tab->findChild<TPenDialog*>()) return;
    TPenDialog::Embed(tab == TabUpper ? function->UpperBandPen() : function->LowBandPen(), tab);
}

void DuvBollingerEditorInitialization()
{
    // Registered under the same name that DuvBollingerEditorFinalization removes, so a change of
    // one string needs the other changed too.
    RegisterEditorFormClass("TBollingerFuncEditor", &CreateEditorFormOf<TBollingerFuncEditor>,
                            &TBollingerFuncEditor::Table());
}

void DuvBollingerEditorFinalization() { UnregisterEditorFormClass("TBollingerFuncEditor"); }
