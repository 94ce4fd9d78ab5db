/*
 * Edits how a chart function groups its points: all of them, a fixed number, or a range of values,
 * together with the alignment of the result. Loading turns the function's period and period style
 * into one of three choices, and CBStyleChange then sets up the number box to match. User changes
 * only enable Apply; the function itself is written in ApplyToFunction. The range dialog likewise
 * returns its result to the number box, so there is one place from which the period is read.
 */
#include "chart/editor/DuvEdiPeri.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/TypedNumber.h"

// Text that gives no number counts as 0, the period that LoadFromFunction shows as "All points".
double PeriodFromText(const std::string& text) { return TypedNumber(text).value_or(0); }

// The choices of CBStyle and CBAlign are read back by index, so their order must match
// TPeriodChoice and TFunctionPeriodAlign.
const TControlTable& TDuvFunctionEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "DuvFunctionEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Calculate using:", .Place = {8, 12, 110, 16},
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "Calculate using", .Place = {122, 8, 170, 22},
             .Choices = {"All points", "Every number of points", "Every range"}, .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LNum", .Caption = "&Number of points:", .Place = {8, 44, 110, 16},
             .Buddy = "ENum"},
            {.Kind = K::Edit, .Name = "ENum", .Caption = "Number of points", .Place = {122, 40, 80, 22}, .Text = "0",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Button, .Name = "BChange", .Caption = "&Change...", .Place = {210, 38, 82, 25}},
            {.Kind = K::Label, .Name = "LAlign", .Caption = "&Alignment:", .Place = {8, 76, 110, 16},
             .Buddy = "CBAlign"},
            {.Kind = K::ComboBox, .Name = "CBAlign", .Caption = "Alignment", .Place = {122, 72, 110, 22},
             .Choices = {"First", "Center", "Last"}, .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TDuvFunctionEditor::TDuvFunctionEditor(QWidget* owner) : TDuvFunctionEditor(owner, Table()) {}

// Lets a derived editor bring its own table, which must still hold rows with the names looked up
// here, since this code uses those controls without a null test.
TDuvFunctionEditor::TDuvFunctionEditor(QWidget* owner, const TControlTable& table) : TBaseFunctionEditor(owner, table)
{
    LStyle = Built().Get<QLabel>("LStyle");
    CBStyle = Built().Get<QComboBox>("CBStyle");
    LNum = Built().Get<QLabel>("LNum");
    ENum = Built().Get<QLineEdit>("ENum");
    BChange = Built().Get<QPushButton>("BChange");
    LAlign = Built().Get<QLabel>("LAlign");
    CBAlign = Built().Get<QComboBox>("CBAlign");
    ENum->setEnabled(false);
    BChange->setEnabled(false);
    connect(CBStyle, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBStyleChange(); }); });
    // textEdited reports typing but not setText, so filling the box from code does not pass
    // through here; CBStyleChange and BChangeClick call EnableApply themselves.
    connect(ENum, &QLineEdit::textEdited, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(CBAlign, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(BChange, &QPushButton::clicked, this, Guarded(this, &TDuvFunctionEditor::BChangeClick));
}

// Without a function the controls stay as they are. The index is set quietly, so CBStyleChange is
// called by hand to fill and enable the number box.
void TDuvFunctionEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const TDuvFunction* function = Function();
    if (!function) return;
    // A moving window always counts points.
    const bool range = function->PeriodStyle() == psRange && !dynamic_cast<const TDuvMovingFunction*>(function);
    // The range style is tested first, so a range of 0.3 stays a range. Counted in points, 0.3
    // rounds to 0 and shows as "All points", while 5 shows as a number of points.
    const TPeriodChoice choice = range ? pcRange : (Rnd(function->Period()) != 0 ? pcNumPoints : pcAllPoints);
    SetIndexQuietly(CBStyle, static_cast<int>(choice));
    SetIndexQuietly(CBAlign, static_cast<int>(function->PeriodAlign()));
    CBStyleChange();
}

// Refills the box from the function's stored period, so a number typed but not applied is lost
// when the style changes. A period of 7.2 shows as 7 for points and as 7.2 for a range; a negative
// one shows as 0 points. "All points" empties the box.
void TDuvFunctionEditor::CBStyleChange()
{
    const int choice = CBStyle->currentIndex();
    ENum->setEnabled(choice == pcNumPoints || choice == pcRange);
    BChange->setEnabled(choice == pcRange);
    const double period = Function() ? Function()->Period() : 0;
    switch (choice) {
    case pcNumPoints: ENum->setText(QString::number(std::max(0LL, Rnd(period)))); break;
    case pcRange: ENum->setText(QString::fromStdString(FloatToStr(period))); break;
    default: ENum->clear(); break;
    }
    if (ENum->isEnabled()) ENum->setFocus();
    EnableApply();
}

// "All points" has no style of its own: it is stored as psNumPoints with period 0, which comes
// from the emptied number box. The clamp turns an index of -1, no selection, into the first
// alignment.
void TDuvFunctionEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    TDuvFunction* function = Function();
    if (!function) return;
    function->SetPeriodAlign(static_cast<TFunctionPeriodAlign>(std::clamp(CBAlign->currentIndex(), 0, 2)));
    function->SetPeriodStyle(CBStyle->currentIndex() == pcRange ? psRange : psNumPoints);
    function->SetPeriod(PeriodFromText(ENum->text().toStdString()));  // refuses a negative one itself
}

// Lets the user pick the range in a dialog, which works in date-time terms when the x values of
// the output series' first source are dates. A missing function, output or source simply means
// plain numbers. Cancel changes nothing; OK fills the number box and leaves the function untouched
// until Apply.
void TDuvFunctionEditor::BChangeClick()
{
    std::unique_ptr<TAxisIncrement> dialog(new TAxisIncrement(this));
    const TDuvFunction* function = Function();
    const TChartSeries* output = function ? function->OutputSeries() : nullptr;
    const auto* source = output && output->DataSourceCount() > 0
                             ? dynamic_cast<const TChartSeries*>(output->DataSource(0))
                             : nullptr;
    dialog->IsDateTime = source && source->XValues()->DateTime();
    dialog->Exact = true;
    dialog->Value = function ? function->Period() : 0;
    dialog->Step = MatchDateTimeStep(dialog->Value);
    dialog->setWindowTitle(QString::fromStdString(DuvMsgPeriodRange));
    CenterForm(dialog.get());
    if (dialog->ShowModal() != mrOk) return;
    ENum->setText(QString::fromStdString(FloatToStr(dialog->Value)));
    EnableApply();
}

// Registers the form under the name that DuvEdiPeriFinalization uses to remove it.
void DuvEdiPeriInitialization()
{
    RegisterEditorFormClass("TDuvFunctionEditor", &CreateEditorFormOf<TDuvFunctionEditor>,
                            &TDuvFunctionEditor::Table());
}

void DuvEdiPeriFinalization() { UnregisterEditorFormClass("TDuvFunctionEditor"); }
