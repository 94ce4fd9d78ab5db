/*
 * Edits the spreadsheet source of one chart series: a file, a worksheet in it, and cell ranges for
 * values and labels. The constructor builds the controls from a table and loads them from the
 * series' source, or from a new one. Control then runs in steps: a file fills the worksheet list,
 * a chosen worksheet enables the range edits, and ApplyClick checks the input, hands it to the
 * source and opens it. The name of the file last listed is kept, so an unchanged name doesn't
 * refill the list.
 */
#include "chart/output/widgets/DuvExcelSourceEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "chart/output/DuvExcelSource.h"
#include "chart/output/widgets/SpokenCaption.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/UiServices.h"

namespace {

// Bounds are relative to the control's parent, so the rows of controls inside a group box start
// again near its corner: EditFrom at 52, 18 lies within GroupValues.
struct TControlRow {
    const char* Name;
    const char* Caption;  // edits and lists take the caption of their label
    QRect Bounds;
};

// Layout in pixels, as the form is designed; rows in tab order.
constexpr TControlRow kRows[] = {
    {"LabelFile", "&Excel file:", {8, 12, 70, 16}},        {"EditFile", "&Excel file:", {80, 8, 200, 21}},
    {"BBrowse", "&Browse...", {288, 7, 75, 23}},           {"LabelSheet", "&Worksheet:", {8, 42, 70, 16}},
    {"CBSheet", "&Worksheet:", {80, 38, 200, 21}},         {"GroupValues", "&Values Range:", {8, 70, 170, 80}},
    {"LabelFrom", "&From:", {8, 22, 40, 16}},              {"EditFrom", "&From:", {52, 18, 100, 21}},
    {"LabelTo", "&To:", {8, 50, 40, 16}},                  {"EditTo", "&To:", {52, 46, 100, 21}},
    {"GroupLabels", "&Labels Range:", {190, 70, 170, 80}}, {"LabelLabelsFrom", "F&rom:", {8, 22, 40, 16}},
    {"EditLabelsFrom", "F&rom:", {52, 18, 100, 21}},       {"LabelLabelsTo", "T&o:", {8, 50, 40, 16}},
    {"EditLabelsTo", "T&o:", {52, 46, 100, 21}},           {"BApply", "&Apply", {288, 160, 75, 23}},
};

// A name without a row raises an exception, so a mistyped name shows as soon as the form is built.
const TControlRow& Row(const char* name)
{
    for (const TControlRow& row : kRows)
        if (std::string_view(row.Name) == name) return row;
    throw Exception(std::string("No control ") + name);
}

// The control of the named row, placed as the row says.
template <class Widget>
Widget* MakeFromRow(QWidget* parent, const char* name)
{
    const TControlRow& row = Row(name);
    auto* widget = Named(new Widget(parent), row.Name, SpokenCaption(row.Caption));
    widget->setGeometry(row.Bounds);
    return widget;
}

template <class Captioned>
Captioned* MakeCaptioned(QWidget* parent, const char* name)
{
    Captioned* widget = MakeFromRow<Captioned>(parent, name);
    // The text keeps the ampersand, which Qt reads as the accelerator mark; the accessible name
    // went through SpokenCaption instead.
    widget->setText(QString::fromUtf8(Row(name).Caption));
    return widget;
}

// The buddy must exist first, which is why the constructor makes an edit before its label.
QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* buddy)
{
    QLabel* label = MakeCaptioned<QLabel>(parent, name);
    label->setBuddy(buddy);
    return label;
}

std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// Qt stacks override cursors, so one wait may nest in another, and the destructor restores the
// cursor when a call throws.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// The labels range isn't asked for, so it may stay empty, and the range texts are tested for
// presence, not parsed.
void CheckExcelSourceInput(const std::string& fileName, const std::string& workSheet, const std::string& from,
                           const std::string& to)
{
    if (fileName.empty()) throw Exception("Excel file empty");
    if (workSheet.empty()) throw Exception("Excel WorkSheet must be specified");
    if (from.empty() || to.empty()) throw Exception("Range must be specified. (ie: From A1 to A10)");
}

TDuvExcelSource* TExcelSourceForm::Source() const { return source_; }

TExcelSourceForm::TExcelSourceForm(TChartSeries* series, QWidget* parent) : QWidget(parent)
{
    series_ = series;
    setObjectName("ExcelSourceForm");
    setAccessibleName("Excel");
    resize(372, 192);
    EditFile = MakeFromRow<QLineEdit>(this, "EditFile");
    LabelFile = MakeLabel(this, "LabelFile", EditFile);
    BBrowse = MakeCaptioned<QPushButton>(this, "BBrowse");
    CBSheet = MakeFromRow<QComboBox>(this, "CBSheet");
    LabelSheet = MakeLabel(this, "LabelSheet", CBSheet);
    GroupValues = MakeFromRow<QGroupBox>(this, "GroupValues");
    GroupValues->setTitle(QString::fromUtf8(Row("GroupValues").Caption));
    EditFrom = MakeFromRow<QLineEdit>(GroupValues, "EditFrom");
    LabelFrom = MakeLabel(GroupValues, "LabelFrom", EditFrom);
    EditTo = MakeFromRow<QLineEdit>(GroupValues, "EditTo");
    LabelTo = MakeLabel(GroupValues, "LabelTo", EditTo);
    GroupLabels = MakeFromRow<QGroupBox>(this, "GroupLabels");
    GroupLabels->setTitle(QString::fromUtf8(Row("GroupLabels").Caption));
    EditLabelsFrom = MakeFromRow<QLineEdit>(GroupLabels, "EditLabelsFrom");
    LabelLabelsFrom = MakeLabel(GroupLabels, "LabelLabelsFrom", EditLabelsFrom);
    EditLabelsTo = MakeFromRow<QLineEdit>(GroupLabels, "EditLabelsTo");
    LabelLabelsTo = MakeLabel(GroupLabels, "LabelLabelsTo", EditLabelsTo);
    BApply = MakeCaptioned<QPushButton>(this, "BApply");

    // A data source of another type gives null here too, and then a new source is made for the
    // series.
    source_ = dynamic_cast<TDuvExcelSource*>(series->DataSource());
    if (!source_) source_ = new TDuvExcelSource(series);
    EditFile->setText(QText(source_->FileName()));
    EditFrom->setText(QText(source_->RangeFrom()));
    EditTo->setText(QText(source_->RangeTo()));
    EditLabelsFrom->setText(QText(source_->LabelsFrom()));
    EditLabelsTo->setText(QText(source_->LabelsTo()));
    CBSheet->setEnabled(false);
    EnableRanges(false);
    if (!source_->FileName().empty()) {
        FillSheets();
        if (!source_->WorkSheet().empty()) {
            CBSheet->setCurrentText(QText(source_->WorkSheet()));
            EnableRanges(true);
        }
    }
    // A source the series doesn't use yet can be applied at once, without an edit.
    BApply->setEnabled(series->DataSource() != source_);

    // textEdited reports typing but not setText, so loading the fields above or from code doesn't
    // enable the button.
    for (QLineEdit* edit : {EditFile, EditFrom, EditTo, EditLabelsFrom, EditLabelsTo})
        connect(edit, &QLineEdit::textEdited, this, [this] { BApply->setEnabled(true); });
    connect(CBSheet, &QComboBox::activated, this, [this] {
        EnableRanges(true);
        BApply->setEnabled(true);
    });
    // This signal comes on Return or loss of focus, so the disk isn't consulted at every
    // keystroke.
    connect(EditFile, &QLineEdit::editingFinished, this, [this] { FileTyped(); });
    connect(BBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(BApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

void TExcelSourceForm::EnableRanges(bool enabled)
{
    for (QLineEdit* edit : {EditFrom, EditTo, EditLabelsFrom, EditLabelsTo}) edit->setEnabled(enabled);
}

void TExcelSourceForm::FillSheets()
{
    TWaitCursor wait;
    CBSheet->clear();
    // Set before the workbook is read: if reading throws, FileTyped takes the same name as handled
    // and doesn't try it again.
    sheetsOf_ = Text(EditFile);
    for (const std::string& name : WorkbookSheetNames(sheetsOf_)) CBSheet->addItem(QText(name));
    CBSheet->setEnabled(CBSheet->count() > 0);
}

void TExcelSourceForm::FileTyped()
{
    // Refilling for the same name would reset the worksheet the user has chosen.
    if (Text(EditFile) == sheetsOf_) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(Text(EditFile), error)) {
        CBSheet->clear();
        CBSheet->setEnabled(false);
        // Forgetting the file lets a return to its name fill the list again.
        sheetsOf_.clear();
        return;
    }
    FillSheets();
}

void TExcelSourceForm::BrowseClick()
{
    TFileDialogOptions dialog;
    dialog.Filter = kExcelFileFilter;
    dialog.DefaultExt = "xls";
    dialog.FileName = Text(EditFile);
    if (!UiServices().OpenFileDialog(dialog)) return;
    EditFile->setText(QText(dialog.FileName));
    // setText above sends no textEdited, so the button is enabled by hand.
    BApply->setEnabled(true);
    std::error_code error;
    if (!std::filesystem::is_regular_file(dialog.FileName, error)) {
        CBSheet->setEnabled(false);
        return;
    }
    FillSheets();
}

void TExcelSourceForm::ApplyClick()
{
    // The series (and the source it owns) may have gone while the form stayed open.
    if (!series_ || !source_) return;
    if (Text(EditFile).empty()) EditFile->setFocus();
    // Takes in a name that hasn't been handled yet, so the worksheet checked next belongs to the
    // file now in the edit.
    FileTyped();
    CheckExcelSourceInput(Text(EditFile), CBSheet->currentText().toStdString(), Text(EditFrom), Text(EditTo));
    TWaitCursor wait;
    // The source stays closed while its fields change and is opened last, when the new values are
    // complete. If Open throws, the Apply button stays enabled for another try.
    source_->Close();
    source_->SetFileName(Text(EditFile));
    source_->SetWorkSheet(CBSheet->currentText().toStdString());
    source_->SetRangeFrom(Text(EditFrom));
    source_->SetRangeTo(Text(EditTo));
    source_->SetLabelsFrom(Text(EditLabelsFrom));
    source_->SetLabelsTo(Text(EditLabelsTo));
    source_->SetSeries(series_);
    source_->Open();
    BApply->setEnabled(false);
}
