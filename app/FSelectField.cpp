/*
 * Lets the user choose fields of a dataset and writes them as TAB-separated text, one numbered
 * line per record. ExportToTextFile joins the two halves: the chooser returns field names, and
 * WriteTextExport turns them into field pointers, gathers lines in memory and writes them in
 * batches. The file counts as written only once it is committed after the last batch. In the
 * chooser, the signals and the select buttons lead to ListBoxClick, which decides whether OK is
 * enabled.
 */
#include "app/FSelectField.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/WindowFit.h"

namespace {
const QSize kFormSelectFieldClient(185, 297);
const char* const kLineEnd = "\r\n";
const char* const kTextExportCaption = "Save as text";

void CenterOnScreen(QWidget& window)
{
    // Without a screen the window stays where it is. The available area leaves out space taken by
    // task bars and docks.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

bool Offered(const TFieldTypes& types, TFieldType type)
{
    return types.count(ftUnknown) > 0 || types.count(type) > 0;
}
}  // namespace

const TControlTable& FormSelectFieldTable()
{
    static const TControlTable table{
        .Name = "FormSelectField",
        .DesignClient = kFormSelectFieldClient,
        .Layout = TFormLayout::Grid,
        .Margin = 4,
        .Rows = {
            {.Kind = TControlKind::ListBox, .Name = "ListBox", .Caption = "Fields", .Cell = {0, 0},
             .Unbound = "the dialog's answer, read when it closes with OK"},
            // Offered where several fields may be chosen.
            {.Kind = TControlKind::HBox, .Name = "SelectRow", .Cell = {1, 0}},
            {.Kind = TControlKind::Button, .Name = "BtnSelAll", .Caption = "Vše Ano", .Parent = "SelectRow", .Hidden = true},
            {.Kind = TControlKind::Button, .Name = "BtnClear", .Caption = "Vše Ne", .Parent = "SelectRow", .Hidden = true},
            {.Kind = TControlKind::HBox, .Name = "ConfirmRow", .Cell = {2, 0}},
            {.Kind = TControlKind::Button, .Name = "BtnOK", .Caption = "OK", .Parent = "ConfirmRow"},
            {.Kind = TControlKind::Button, .Name = "BtnCancel", .Caption = "Cancel", .Parent = "ConfirmRow"},
        },
    };
    return table;
}

TFormSelectField::TFormSelectField(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(BuildForm(this, FormSelectFieldTable()))
{
    ListBox = form_.Get<QListWidget>("ListBox");
    BtnOK = form_.Get<QPushButton>("BtnOK");
    BtnCancel = form_.Get<QPushButton>("BtnCancel");
    BtnSelAll = form_.Get<QPushButton>("BtnSelAll");
    BtnClear = form_.Get<QPushButton>("BtnClear");
    setFont(FormFont());
    KeepOnScreen(this);

    BtnOK->setEnabled(false);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSelAll, &QPushButton::clicked, this, Guarded(this, &TFormSelectField::BtnSelAllClick));
    connect(BtnClear, &QPushButton::clicked, this, Guarded(this, &TFormSelectField::BtnClearClick));
    // Both signals are needed: several fields are judged by the selection, a single one by the
    // current row, and either can change without the other.
    connect(ListBox, &QListWidget::itemSelectionChanged, this, Guarded(this, &TFormSelectField::ListBoxClick));
    connect(ListBox, &QListWidget::currentRowChanged, this, Guarded(this, &TFormSelectField::ListBoxClick));
}

void TFormSelectField::Prepare(const std::string& caption, TDataSet& dataSet, const TFieldTypes& types)
{
    BtnOK->setEnabled(false);
    setWindowTitle(QText(caption));
    setAccessibleName(QText(caption));
    ListBox->clear();
    TStringList names;
    dataSet.GetFieldNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        const int index = dataSet.FieldDefs().IndexOf(names[i]);
        // A name without a definition counts as ftUnknown and is offered only when the wanted
        // types hold ftUnknown. The text export's set does not, so it leaves such a field out.
        const TFieldType type = index >= 0 ? dataSet.FieldDefs().Items(index).DataType : ftUnknown;
        if (Offered(types, type))
            ListBox->addItem(QText(names[i]));
    }
    ListBoxClick();
}

void TFormSelectField::SetMultiSelect(bool multiSelect)
{
    // ListBoxClick reads this flag to know what counts as a choice, so it has to change together
    // with the list's selection mode.
    multiSelect_ = multiSelect;
    ListBox->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    BtnSelAll->setVisible(multiSelect);
    BtnClear->setVisible(multiSelect);
}

std::unique_ptr<TStringList> TFormSelectField::SelectFields(const std::string& caption, TDataSet& dataSet,
                                                            const TFieldTypes& types)
{
    Prepare(caption, dataSet, types);
    SetMultiSelect(true);
    CenterOnScreen(*this);
    if (exec() != QDialog::Accepted)
        return nullptr;
    // OK is enabled only while something is selected, so an accepted chooser yields at least one
    // name. The null result is left to mean that it was cancelled.
    auto chosen = std::make_unique<TStringList>();
    // Walking the rows keeps the list's order; selectedItems() promises none.
    for (int row = 0; row < ListBox->count(); ++row)
        if (ListBox->item(row)->isSelected())
            chosen->Add(ListBox->item(row)->text().toStdString());
    return chosen;
}

void TFormSelectField::ListBoxClick()
{
    // With several choices the current row is not enough: a row can be current, for example
    // through the keyboard focus, without being selected.
    const bool chosen = multiSelect_ ? !ListBox->selectedItems().isEmpty() : ListBox->currentRow() >= 0;
    BtnOK->setEnabled(chosen);
}

void TFormSelectField::BtnSelAllClick()
{
    ListBox->selectAll();
    ListBoxClick();
}

void TFormSelectField::BtnClearClick()
{
    ListBox->clearSelection();
    ListBoxClick();
}

const TFieldTypes& TextExportFieldTypes()
{
    static const TFieldTypes types{ftString, ftSmallint, ftInteger, ftWord, ftBoolean,
                                   ftFloat,  ftDate,     ftTime,    ftDateTime};
    return types;
}

std::string TextExportValue(const std::string& text)
{
    std::string value = text;
    // Replaced one for one, so CR LF inside a value becomes two spaces. Working on bytes is fine
    // for UTF-8, whose multi-byte characters never contain these values.
    std::replace_if(value.begin(), value.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return value;
}

std::string TextExportLine(int number, const std::vector<std::string>& values)
{
    // Number 2 with the values "x" and "y" gives 2, TAB, x, TAB, y and the line end.
    std::string line = std::to_string(number);
    for (const std::string& value : values)
        line += '\t' + TextExportValue(value);
    return line + kLineEnd;
}

std::string TextExportHeader(const std::vector<std::string>& fieldNames)
{
    // This word heads the column of record numbers, which keeps the field names above their
    // values.
    std::string line = "line";
    for (const std::string& name : fieldNames)
        line += '\t' + TextExportValue(name);
    return line + kLineEnd;
}

namespace {
// The chosen fields in the dataset's field order.
std::vector<TField*> ExportedFields(TDataSet& dataSet, const TStringList& fieldNames)
{
    std::vector<TField*> fields;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields().Fields(i);
        // A chosen name the dataset does not have is passed over. The pointers belong to the
        // dataset and are not freed here.
        if (fieldNames.IndexOf(field.FieldName()) >= 0)
            fields.push_back(&field);
    }
    return fields;
}
}  // namespace

bool WriteTextExport(const std::string& fileName, TDataSet& dataSet, const TStringList& fieldNames,
                     const TTextExportProgress& progress)
{
    const std::vector<TField*> fields = ExportedFields(dataSet, fieldNames);
    std::vector<std::string> texts;
    // The vector serves twice: for the header's names here, then for the values of one record
    // after another.
    for (const TField* field : fields)
        texts.push_back(field->FieldName());

    TFileStream file(fileName, fmCreate);
    std::string lines = TextExportHeader(texts);
    // A batch ends at a line end, so converting it to the code page never cuts a UTF-8 character
    // in two.
    const auto flush = [&file, &lines] {
        file.WriteString(Utf8ToAnsi(lines));
        lines.clear();
    };
    // A grid that followed the cursor would repaint at every record.
    dataSet.DisableControls();
    // The guard turns the controls on again on every way out, including a stop by progress and an
    // exception.
    const TScopeGuard enable([&dataSet] { dataSet.EnableControls(); });
    // The records are counted only when there is a progress function to be told.
    const long long total = progress ? dataSet.RecordCount() : 0;
    constexpr int kRecordsAStep = 1024;
    dataSet.First();
    for (int number = 1; !dataSet.Eof(); ++number) {
        texts.clear();
        for (const TField* field : fields)
            texts.push_back(field->AsString());
        lines += TextExportLine(number, texts);
        dataSet.Next();
        // Numbers start at 1, so the number is also the count written. With 2500 records, batches
        // go out after 1024 and 2048, progress is asked twice, and the flush after the loop writes
        // the other 452.
        if (number % kRecordsAStep != 0) continue;
        flush();
        if (progress && !progress(number, total)) return false;  // the uncommitted file goes
    }
    // Writes the rest of the lines; for a dataset without records that is the header alone.
    flush();
    file.Commit();
    return true;
}

bool ExportToTextFile(const std::string& fileName, TDataSet& dataSet, const std::string& chooserCaption,
                      QWidget* owner)
{
    std::unique_ptr<TStringList> fieldNames;
    {
        // The block destroys the chooser before the progress window is made.
        TFormSelectField chooser(owner);
        fieldNames = chooser.SelectFields(chooserCaption, dataSet, TextExportFieldTypes());
    }
    if (!fieldNames)
        return false;
    TProgressWindow progress(kTextExportCaption, "Writing the records to " + fileName, owner);
    return WriteTextExport(fileName, dataSet, *fieldNames,
                           [&progress](long long done, long long total) { return progress.Step(done, total); });
}
