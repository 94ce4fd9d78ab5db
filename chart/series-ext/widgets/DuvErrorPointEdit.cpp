/*
 * Builds the error point form from the shared width rows plus a border list, and keeps two
 * embedded editors in step with the series shown. The pointer tab is made on the first show that
 * finds a pointer and refreshed on later ones, while the pen editor waits until the Borders sheet
 * is opened. From then on the selected row picks the pen through a row-to-pen table, both when the
 * row changes and when the form is shown again.
 */
#include "chart/series-ext/widgets/DuvErrorPointEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/widgets/DuvErrBarEd.h"

std::vector<TControlRow> TErrorPointSeriesEditor::RowsWith(const std::vector<std::string>& borders)
{
    using K = TControlKind;
    std::vector<TControlRow> rows = ErrorWidthRows("Error point pages", "Errors.Size", "Errors.SizeUnits");
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = "TabBorders", .Caption = "Borders", .Parent = "PageControl1"},
        {.Kind = K::HBox, .Name = "LayoutBorders", .Parent = "TabBorders", .Margin = 2},
        {.Kind = K::ListBox, .Name = "LBBorders", .Accessible = "Borders", .Parent = "LayoutBorders", .Choices = borders,
         .Unbound = "chooses the border the pen page edits"},
        {.Kind = K::Panel, .Name = "PanelBorderPen", .Accessible = "Border pen", .Parent = "LayoutBorders",
         .Stretch = 1},
    });
    return rows;
}

namespace {

const TControlTable& ErrorPointTable()
{
    static const TControlTable table{
        .Name = "ErrorPointSeriesEditor",
        .Caption = "Error Point",
        .DesignClient = {340, 190},
        .Edited = &TErrorPointSeries::StaticClass,
        .Rows = TErrorPointSeriesEditor::RowsWith({"Left", "Top", "Right", "Bottom"}),
    };
    return table;
}

// The list's order against the numbering of the series' pens (left, right, top, bottom, front, back).
constexpr int kPenOfRow[] = {0, 2, 1, 3, 4, 5};

}  // namespace

const TControlTable& TErrorPointSeriesEditor::Table() { return ErrorPointTable(); }

TErrorPointSeriesEditor::TErrorPointSeriesEditor(QWidget* owner) : TErrorPointSeriesEditor(owner, Table()) {}

// A table passed in must hold the controls looked up below; the 3D editor comes through here with
// its longer border list.
TErrorPointSeriesEditor::TErrorPointSeriesEditor(QWidget* owner, const TControlTable& table)
    : TSeriesEditorForm(owner, table, "PageControl1", "", {})
{
    const TBuiltForm& b = Built();
    UDBarWidth = b.Get<QSpinBox>("UDBarWidth");
    RGWidthUnit = b.Get<QGroupBox>("RGWidthUnit");
    CBColorEach = b.Get<QCheckBox>("CBColorEach");
    TabBorders = b.Control("TabBorders");
    LBBorders = b.Get<QListWidget>("LBBorders");
    LBBorders->setMaximumWidth(90);
    // Chosen before the signal is connected, so LBBordersClick does not run during construction.
    LBBorders->setCurrentRow(0);
    connect(LBBorders, &QListWidget::currentRowChanged, this, [this] { RunUnlessLoading(this, [this] { LBBordersClick(); }); });
    connect(Pages(), &QTabWidget::currentChanged, this, [this] { RunUnlessLoading(this, [this] { BordersShown(); }); });
}

TErrorsBase* TErrorPointSeriesEditor::Errors() const
{
    // A series of neither class, or none at all, fails both casts and gives null.
    if (auto* series = dynamic_cast<TCustomErrorPointSeries*>(Series())) return series->Errors();
    if (auto* series = dynamic_cast<TCustomErrorPoint3DSeries*>(Series())) return series->Errors();
    return nullptr;
}

TPen* TErrorPointSeriesEditor::BorderPen(const TErrorsBase& errors, int row)
{
    // Row -1, Qt's answer when nothing is selected, gives no pen. Row 1 (Top) maps to pen 2 and
    // row 2 (Right) to pen 1.
    if (row < 0 || row >= static_cast<int>(std::size(kPenOfRow))) return nullptr;
    return errors.FormatObject().PenOf(kPenOfRow[row]);
}

void TErrorPointSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    TChartSeries* series = Series();
    TSeriesPointer* pointer = nullptr;
    if (auto* flat = dynamic_cast<TCustomErrorPointSeries*>(series)) pointer = &flat->Pointer();
    if (auto* deep = dynamic_cast<TCustomErrorPoint3DSeries*>(series)) pointer = deep->PointerObject();
    if (!pointer) return;
    if (point_)
        point_->RefreshControls(pointer);
    else
        point_ = InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, pointer, "Point", 1);
    // A pen editor already made follows the series shown now.
    LBBordersClick();
}

void TErrorPointSeriesEditor::BordersShown()
{
    // Runs on page changes, but makes the pen editor once, on the Borders sheet and with errors to
    // edit.
    if (penEditor_ || Pages()->currentWidget() != TabBorders || !Errors()) return;
    penEditor_ = TPenDialog::Embed(BorderPen(*Errors(), LBBorders->currentRow()), Built().Control("PanelBorderPen"));
}

void TErrorPointSeriesEditor::LBBordersClick()
{
    TErrorsBase* errors = Errors();
    // Until the pen editor exists a row change only moves the selection; BordersShown reads the
    // current row when it makes the editor.
    if (!errors || !penEditor_) return;
    if (TPen* pen = BorderPen(*errors, LBBorders->currentRow())) penEditor_->RefreshControls(pen);
}

void DuvErrorPointEditInitialization()
{
    RegisterEditorFormClass("TErrorPointSeriesEditor", &CreateEditorFormOf<TErrorPointSeriesEditor>,
                            &TErrorPointSeriesEditor::Table());
}

void DuvErrorPointEditFinalization() { UnregisterEditorFormClass("TErrorPointSeriesEditor"); }
