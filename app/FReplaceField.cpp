/*
 * Fills one field across many records of a dataset: with a constant or nothing, a number run,
 * lines of a text file, padded numbers or replaced text. Small functions decide the new value for
 * one record, and FillRecords walks the dataset with such a function, checks the results and only
 * then writes them. The dialog collects the field, the mode and the starting point. Setup shows
 * it, and after OK RunChosenMode hands the inputs to the matching fill. Setup also quiets the
 * bound controls during the writes and reopens the dialog when the user declines to erase.
 */
#include "app/FReplaceField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/ULng.h"
#include "platform/core/NumText.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldFit.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WindowFit.h"

// ---- Decisions ---------------------------------------------------------------------------

bool FillOffersField(TFieldType type)
{
    // Everything outside this list is offered, so a field type added later appears in the dialog
    // unless it is entered here.
    static const TFieldType kNotOffered[] = {ftAutoInc,   ftBlob,     ftGraphic,      ftFmtMemo,
                                             ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor};
    return std::find(std::begin(kNotOffered), std::end(kNotOffered), type) == std::end(kNotOffered);
}

bool FillWritesRecord(const TField& field, bool onlyZeroValues)
{
    if (!onlyZeroValues)
        return true;
    // The zero test exists for the numeric types listed here. A field of another type, such as
    // text, is written even when onlyZeroValues is set.
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return field.AsInteger() == 0;
    case ftFloat:
    case ftCurrency: return field.AsFloat() == 0;
    default: return true;
    }
}

// Answers the trimmed number filled up to length, or nothing when the record is to stay as it is:
// the text is no whole number, or it is -9999. The original digits are kept, not reformatted from
// the parsed value. Blank text counts as 0, so length 3 with padChar 0 gives 000.
std::optional<std::string> PaddedNumber(const std::string& text, int length, char padChar)
{
    std::string number = Trim(text);
    if (number.empty())
        number = "0";
    int value = 0;
    if (!TryStrToInt(number, value) || value == -9999)
        return std::nullopt;
    const int missing = length - static_cast<int>(number.size());
    // A number already long enough is never cut, but its trimmed form is still written back.
    if (missing <= 0)
        return number;
    const bool signed_ = number[0] == '-' || number[0] == '+';
    // Zeros go behind the sign and other characters in front of it. With length 4, -5 becomes -005
    // with padChar 0 and **-5 with an asterisk.
    const size_t at = padChar == '0' && signed_ ? 1 : 0;
    return number.insert(at, static_cast<size_t>(missing), padChar);
}

std::optional<std::string> ReplacedText(const std::string& text, const std::string& find,
                                        const std::string& replacement)
{
    // An empty find text has to be refused here: it would match at start every time and the loop
    // below would never advance. Answering nothing when there is no match spares the record a
    // needless write.
    if (find.empty() || text.find(find) == std::string::npos)
        return std::nullopt;
    std::string result;
    size_t start = 0;
    // The search resumes behind each match in the source text, so replacements are not searched
    // again and matches do not overlap. Replacing aa by b in aaa gives ba.
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, start)) {
        result.append(text, start, at - start).append(replacement);
        start = at + find.size();
    }
    return result.append(text, start);
}

// Cuts out the text between the first and second tab. A line without a tab is taken whole, and
// with a single tab the rest of the line counts, so a, tab, b gives b.
std::string SecondTabColumn(const std::string& line)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return line;
    const size_t next = line.find('\t', tab + 1);
    return line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
}

std::string EraseQuestion(const std::string& fieldName) { return "Erase all values in the field " + fieldName + "?"; }

std::string MissingFileMessage(const std::string& fileName) { return "Soubor \"" + fileName + "\" neexistuje"; }

// ---- The record loop ---------------------------------------------------------------------

namespace {

// What a mode does with the current record: leave it, give it a value, or stop.
struct TFillStep {
    enum { Leave, Write, Stop } Action = Leave;
    Variant Value{};
};

TFillStep Write(Variant value) { return {TFillStep::Write, std::move(value)}; }
// No text means the record is left alone, which differs from an empty text: that one is written
// and clears the field.
TFillStep WriteText(std::optional<std::string> text)
{
    return text ? Write(Variant::String(*text)) : TFillStep{};
}

// Text goes through the field's string setter, so one constant typed by the user can serve fields
// of different types.
void PutValue(TField& field, const Variant& value)
{
    if (value.Type() == TVarType::String)
        field.SetAsString(value.StringValue());  // an empty text clears the field
    else
        field.SetValue(value);
}

// Every value is found and tried against the field before the first one is written: a fill
// that cannot be done whole is refused, naming the records whose values do not fit.
// The walk and the writes run under a progress window; cancelled while the values are written,
// the records written so far get their old values back, so a cancelled fill leaves the table as
// it was, and the cursor where the fill started.
int FillRecords(TDataSet& dataSet, const std::string& fieldName, bool fromFirst,
                const std::function<TFillStep(TField&)>& stepFor)
{
    TField& field = dataSet.FieldByName(fieldName);
    // Taken before the move to the first record, so a cancelled fill returns to the user's row and
    // not to the top. An empty dataset has no record to mark; the -1 stands in and is tested with
    // BookmarkValid before use.
    const TBookmark start = dataSet.IsEmpty() ? TBookmark(-1) : dataSet.GetBookmark();
    const auto cancelled = [&dataSet, start] {
        if (dataSet.BookmarkValid(start)) dataSet.GotoBookmark(start);
        return 0;
    };
    TProgressWindow progress("Fill", "Filling the field " + fieldName);
    // The walk is the first half of the bar, the writes the second.
    const long long records = std::max(1, dataSet.RecordCount());
    if (fromFirst)
        dataSet.First();
    struct TWrite {
        TBookmark Record;
        Variant Value;
        Variant Old;
    };
    std::vector<TWrite> writes;
    TFitReport report;
    long long walked = 0;
    // Without fromFirst the walk begins at the current record and leaves the earlier ones
    // untouched.
    for (; !dataSet.Eof(); dataSet.Next()) {
        if (!progress.Step(++walked, 2 * records))
            return cancelled();
        // Called once per walked record and in order. The number run and the file lines rely on
        // this, because their functions advance a counter at each call.
        const TFillStep step = stepFor(field);
        if (step.Action == TFillStep::Stop)
            break;
        if (step.Action == TFillStep::Leave)
            continue;
        // PutValue turns an empty text into a cleared field, so the check is given an empty value
        // too. Otherwise a numeric field would be tested against text it never receives.
        const bool clears = step.Value.Type() == TVarType::String && step.Value.StringValue().empty();
        report.Check(field, clears ? Variant() : step.Value, dataSet.RecNo());
        // The old value is kept beside the new one, since a cancel during the writes needs it to
        // undo them.
        writes.push_back({dataSet.GetBookmark(), step.Value, field.Value()});
    }
    // Still ahead of the first write, so a refusal here leaves the records unchanged.
    if (!report.Empty())
        DatabaseError(report.Text());
    // The end of the walk is remembered now because each write below moves the cursor to its own
    // record.
    const bool ended = dataSet.Eof();
    const TBookmark end = dataSet.IsEmpty() ? TBookmark(-1) : dataSet.GetBookmark();
    const auto put = [&dataSet, &field](const TWrite& write, const Variant& value) {
        dataSet.GotoBookmark(write.Record);
        dataSet.Edit();
        try {
            PutValue(field, value);
            dataSet.Post();
        } catch (...) {
            // A refused value must not leave the dataset in edit mode, so the edit is dropped
            // before the error goes on to the caller.
            dataSet.Cancel();
            throw;
        }
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // Asked before the write with index i, so on a cancel exactly the entries 0 to i - 1 are
        // in the table. They are put back last first.
        if (!progress.Step(records + (long long)(i) * records / (long long)(writes.size()), 2 * records)) {
            for (std::size_t back = i; back-- > 0;)
                put(writes[back], writes[back].Old);
            return cancelled();
        }
        put(writes[i], writes[i].Value);
    }
    // The fill ends where its walk ended: past the last record, or on the one it stopped at.
    if (!writes.empty() && !dataSet.IsEmpty()) {
        // The bookmark can only lead back to a record. If the walk had run past the last one, one
        // more Next restores that end position. Without any writes the cursor has not moved since
        // the walk.
        dataSet.GotoBookmark(end);
        if (ended)
            dataSet.Next();
    }
    return int(writes.size());
}

}  // namespace

// An empty text clears the field. Like the other fills, it answers the number of records written,
// and 0 when cancelled.
int FillFieldText(TDataSet& dataSet, const std::string& fieldName, const std::string& text, bool onlyZeroValues,
                  bool fromFirst)
{
    return FillRecords(dataSet, fieldName, fromFirst, [&](TField& field) {
        return FillWritesRecord(field, onlyZeroValues) ? Write(Variant::String(text)) : TFillStep{};
    });
}

int FillFieldNumberRun(TDataSet& dataSet, const std::string& fieldName, int from, int step, bool fromFirst)
{
    // Wider than the int arguments, so a long run can pass the int range without overflowing the
    // counter; the check in FillRecords then judges each value against the field. From 10 with
    // step 5 gives 10, 15, 20 in walking order.
    long long value = from;
    return FillRecords(dataSet, fieldName, fromFirst, [&](TField&) {
        const Variant current = Variant::Integer(value);
        value += step;
        return Write(current);
    });
}

int FillFieldFromLines(TDataSet& dataSet, const std::string& fieldName, const TStringList& lines, bool fromFirst)
{
    int next = 1;  // the first line is a header
    // Records and lines are paired by position. With four lines, three records are filled and the
    // walk stops on the fourth, which keeps its value. If the records run out first, the remaining
    // lines are unused.
    return FillRecords(dataSet, fieldName, fromFirst, [&](TField&) {
        if (next >= lines.Count())
            return TFillStep{TFillStep::Stop};
        return Write(Variant::String(SecondTabColumn(lines[next++])));
    });
}

int PadFieldNumbers(TDataSet& dataSet, const std::string& fieldName, int length, char padChar, bool fromFirst)
{
    // Records whose text PaddedNumber rejects are skipped, so other text in the same field
    // survives.
    return FillRecords(dataSet, fieldName, fromFirst,
                       [&](TField& field) { return WriteText(PaddedNumber(field.AsString(), length, padChar)); });
}

int ReplaceFieldText(TDataSet& dataSet, const std::string& fieldName, const std::string& find,
                     const std::string& replacement, bool fromFirst)
{
    // Only records that contain the find text are written and counted.
    return FillRecords(dataSet, fieldName, fromFirst,
                       [&](TField& field) { return WriteText(ReplacedText(field.AsString(), find, replacement)); });
}

// ---- The form ----------------------------------------------------------------------------

namespace {

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption)
{
    return Named(new QRadioButton(caption, parent), name, caption);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, const QString& accessibleName)
{
    return Named(new QLineEdit(text, parent), name, accessibleName);
}

QLabel* MakeBuddyLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* label = Named(new QLabel(caption, parent), name, caption);
    label->setBuddy(buddy);
    return label;
}

// Sets the visible caption and the accessible name together, so that a screen reader follows the
// language too. A widget that is no button, label or group box, here the dialog itself, gets the
// text as its window title.
void SetCaption(QWidget* control, const std::string& text)
{
    const QString caption = QText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(caption);
    else
        control->setWindowTitle(caption);
    control->setAccessibleName(caption);
}

}  // namespace

// The captions given here are the defaults that stay when ApplyLanguage gets no module. RG_start
// is the parent of the two start radios, so it has to be constructed before them.
TFormReplaceField::TFormReplaceField(QWidget* parent)
    : QDialog(parent),
      CBfields(Named(new QComboBox(this), "CBfields", "Atribut")),
      RadioButton1(MakeRadio(this, "RadioButton1", "vymazat")),
      CBnull(Named(new QCheckBox("pouze nulové hodnoty", this), "CBnull", "pouze nulové hodnoty")),
      RadioButton2(MakeRadio(this, "RadioButton2", "vyplnit konstantu")),
      EditConst(MakeEdit(this, "EditConst", "", "vyplnit konstantu")),
      RadioButton3(MakeRadio(this, "RadioButton3", "řada")),
      EditFrom(MakeEdit(this, "EditFrom", "1", "od")),
      EditStep(MakeEdit(this, "EditStep", "1", "přírůstek")),
      RadioButton4(MakeRadio(this, "RadioButton4", "ze souboru")),
      EditFile(MakeEdit(this, "EditFile", "", "ze souboru")),
      btnOpen(Named(new QToolButton(this), "btnOpen", "Vybrat soubor")),
      RadioButton5(MakeRadio(this, "RadioButton5", "číslo v textovém poli - délka")),
      EditNumLen(MakeEdit(this, "EditNumLen", "2", "číslo v textovém poli - délka")),
      EditNumChar(MakeEdit(this, "EditNumChar", "0", "znak")),
      RadioButton6(MakeRadio(this, "RadioButton6", "nahradit text")),
      EditFind(MakeEdit(this, "EditFind", "", "nahradit text")),
      EditReplace(MakeEdit(this, "EditReplace", "", "za")),
      RG_start(Named(new QGroupBox("Provést od", this), "RG_start", "Provést od")),
      RG_startFirst(MakeRadio(RG_start, "RG_startItem0", "počátku")),
      RG_startCurrent(MakeRadio(RG_start, "RG_startItem1", "aktivní řádky")),
      BtnOK(Named(new QPushButton("OK", this), "BtnOK", "OK")),
      BtnCancel(Named(new QPushButton("Cancel", this), "BtnCancel", "Cancel"))
{
    setObjectName("FormReplaceField");
    setWindowTitle("Zápis hodnot");
    setAccessibleName(windowTitle());
    setFont(FormFont());
    KeepOnScreen(this);

    LabelAttrib = MakeBuddyLabel(this, "LabelAttrib", "Atribut", CBfields);
    LabelFrom = MakeBuddyLabel(this, "LabelFrom", "od", EditFrom);
    LabelStep = MakeBuddyLabel(this, "LabelStep", "přírůstek", EditStep);
    LabelChar = MakeBuddyLabel(this, "LabelChar", "znak", EditNumChar);
    LabelReplace = MakeBuddyLabel(this, "LabelReplace", "za", EditReplace);

    RadioButton1->setChecked(true);
    // Qt excludes radio buttons among siblings. The start radios sit in RG_start and the mode
    // radios in the dialog, so each group keeps its own choice.
    RG_startCurrent->setChecked(true);
    btnOpen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnOpen->setToolTip("Vybrat soubor");
    EditNumChar->setMaxLength(1);
    EditNumChar->setToolTip("Doporučované znaky 0 # *");
    // CBfieldsChange enables OK once a field is chosen, which is why the fills can rely on
    // FieldName naming one.
    BtnOK->setEnabled(false);
    BtnOK->setDefault(true);
    SetNumberModeEnabled(false);  // until a text field is chosen

    auto* startLayout = new QVBoxLayout(RG_start);
    startLayout->addWidget(RG_startFirst);
    startLayout->addWidget(RG_startCurrent);

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelAttrib, 0, 0);
    layout->addWidget(CBfields, 0, 1, 1, 4);
    layout->addWidget(RadioButton1, 1, 0);
    layout->addWidget(CBnull, 1, 1, 1, 4);
    layout->addWidget(RadioButton2, 2, 0);
    layout->addWidget(EditConst, 2, 1, 1, 4);
    layout->addWidget(RadioButton3, 3, 0);
    layout->addWidget(LabelFrom, 3, 1);
    layout->addWidget(EditFrom, 3, 2);
    layout->addWidget(LabelStep, 3, 3);
    layout->addWidget(EditStep, 3, 4);
    layout->addWidget(RadioButton4, 4, 0);
    layout->addWidget(EditFile, 4, 1, 1, 3);
    layout->addWidget(btnOpen, 4, 4);
    layout->addWidget(RadioButton5, 5, 0);
    layout->addWidget(EditNumLen, 5, 1, 1, 2);
    layout->addWidget(LabelChar, 5, 3);
    layout->addWidget(EditNumChar, 5, 4);
    layout->addWidget(RadioButton6, 6, 0);
    layout->addWidget(EditFind, 6, 1, 1, 2);
    layout->addWidget(LabelReplace, 6, 3);
    layout->addWidget(EditReplace, 6, 4);
    layout->addWidget(RG_start, 7, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons, 8, 0, 1, 5);

    AddMode(RadioButton2, EditConst, {EditConst});
    AddMode(RadioButton3, EditFrom, {EditFrom, EditStep});
    AddMode(RadioButton4, EditFile, {EditFile});
    AddMode(RadioButton5, EditNumLen, {EditNumLen, EditNumChar});
    AddMode(RadioButton6, EditFind, {EditFind});
    connect(CBfields, &QComboBox::currentIndexChanged, this, Guarded(this, &TFormReplaceField::CBfieldsChange));
    connect(EditNumLen, &QLineEdit::textChanged, this, Guarded(this, &TFormReplaceField::EditNumLenChange));
    connect(btnOpen, &QToolButton::clicked, this, Guarded(this, &TFormReplaceField::btnOpenClick));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Entering one of the mode's edits chooses the mode; clicking the mode goes to its first edit.
// Passing an edit by Tab on the way to the start or OK chooses nothing: typing into it does.
void TFormReplaceField::AddMode(QRadioButton* mode, QLineEdit* firstEdit, std::initializer_list<QLineEdit*> edits)
{
    for (QLineEdit* edit : edits) {
        // The edit carries its mode as a property, so eventFilter can find the radio button
        // without knowing which edit it watches.
        edit->setProperty("fillMode", QVariant::fromValue(static_cast<QObject*>(mode)));
        edit->installEventFilter(this);
        // textEdited reports typing only. Text set by the program, as in EditNumLenChange,
        // therefore does not switch the mode.
        connect(edit, &QLineEdit::textEdited, mode, [mode] { mode->setChecked(true); });
    }
    // clicked is not emitted by setChecked. Clicking into EditStep thus checks its mode without
    // the focus jumping back to EditFrom.
    connect(mode, &QRadioButton::clicked, firstEdit, [firstEdit] { firstEdit->setFocus(); });
}

bool TFormReplaceField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::TabFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::BacktabFocusReason) {
        if (auto* mode = qobject_cast<QRadioButton*>(watched->property("fillMode").value<QObject*>()))
            mode->setChecked(true);
    }
    if (watched == EditFile && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup menu is not leaving the edit, so the file
        // is not checked then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunHandler([this] { EditFileExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFormReplaceField::ApplyLanguage(const TLngModule* module)
{
    if (!module)
        return;
    struct Text {
        QWidget* control;
        int id;
        bool capitalized;
    };
    // Pairs each control with its text number in the language module and says whether the text is
    // capitalized. A new translatable control needs a row here.
    const Text texts[] = {
        {this, 2000, true},         {LabelAttrib, 511, true},  {RadioButton1, 120, true},  {RadioButton2, 2010, true},
        {RadioButton3, 2020, true}, {LabelFrom, 2021, false},  {LabelStep, 2022, false},   {RadioButton4, 2030, true},
        {RadioButton5, 2040, true}, {LabelChar, 2041, false},  {RadioButton6, 2050, true}, {LabelReplace, 2051, false},
        {CBnull, 2060, true},       {RG_start, 2080, true},    {RG_startFirst, 2081, false},
        {RG_startCurrent, 2082, false}, {BtnCancel, 520, false},
    };
    for (const Text& text : texts)
        SetCaption(text.control, text.capitalized ? module->GetTextCapitalized(text.id) : module->GetText(text.id));
    // The button shows an icon and no caption, so its text goes to the tooltip and the accessible
    // name instead of through SetCaption.
    const QString openHint = QText(module->GetTextCapitalized(2070));
    btnOpen->setToolTip(openHint);
    btnOpen->setAccessibleName(openHint);
}

void TFormReplaceField::FillFieldList()
{
    CBfields->clear();
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
        const TField& field = dataSet_->Fields().Fields(i);
        if (FillOffersField(field.DataType()))
            CBfields->addItem(QText(field.FieldName()));
    }
    // Qt selects the first item added to an empty combo box. Clearing the selection makes the user
    // choose a field, and the change signal disables OK again.
    CBfields->setCurrentIndex(-1);
}

// Runs the dialog modally, and again as long as a fill sets repeat_. The dataset must be stored
// before the field list is built, because filling the combo box already triggers CBfieldsChange,
// which reads it. Negative positions are raised to 0.
void TFormReplaceField::Setup(TDataSet* dataSet, int left, TDataSource* dataSource, int top)
{
    dataSet_ = dataSet;
    FillFieldList();
    move(std::max(left, 0), std::max(top, 0));
    // The grid and the other controls on the dataset stop following the records while they are
    // written, and follow again after. The source stays on its dataset: the input panels share
    // it, and the main window's record handlers post and read through it at every move.
    bool quiet = false;
    try {
        do {
            const bool confirmed = exec() == QDialog::Accepted;
            // The controls are disabled once, even when the dialog is shown several times, so that
            // the single EnableControls below balances it.
            if (dataSource && !quiet) {
                dataSet->DisableControls();
                quiet = true;
            }
            // Reset before each run, so the loop repeats only if this very run asks for it.
            repeat_ = false;
            if (!confirmed)
                break;
            RunChosenMode();
        } while (repeat_);
    } catch (...) {
        if (quiet) {
            try {
                dataSet->EnableControls();
            } catch (...) {
                // The fill's own failure is the one the user is told about.
            }
        }
        throw;
    }
    if (quiet)
        dataSet->EnableControls();
}

std::string TFormReplaceField::FieldName() const { return CBfields->currentText().toStdString(); }

bool TFormReplaceField::FromFirst() const { return RG_startFirst->isChecked(); }

// Exactly one branch runs. With no mode checked, which SetNumberModeEnabled can bring about,
// nothing is written and the dialog is not shown again.
void TFormReplaceField::RunChosenMode()
{
    if (RadioButton1->isChecked())
        FillText("");
    else if (RadioButton2->isChecked())
        FillText(EditConst->text().toStdString());
    else if (RadioButton3->isChecked())
        FillNumberRun();
    else if (RadioButton4->isChecked())
        FillFromFile(EditFile->text().toStdString());
    else if (RadioButton5->isChecked())
        PadNumbers();
    else if (RadioButton6->isChecked())
        ReplaceText();
}

void TFormReplaceField::FillText(const std::string& text)
{
    // The question depends on the text and not on the mode, so an empty constant asks as well.
    // Declining makes Setup show the dialog again with the inputs as they were.
    if (text.empty() && !UiServices().AskOkCancel(EraseQuestion(FieldName()), mbCancel)) {
        repeat_ = true;
        return;
    }
    FillFieldText(*dataSet_, FieldName(), text, CBnull->isChecked(), FromFirst());
}

void TFormReplaceField::FillNumberRun()
{
    // Both texts are converted before the fill is called, so no record has been visited when one
    // is not a number.
    FillFieldNumberRun(*dataSet_, FieldName(), StrToInt(EditFrom->text().toStdString()),
                       StrToInt(EditStep->text().toStdString()), FromFirst());
}

void TFormReplaceField::FillFromFile(const std::string& fileName)
{
    // Checked again because the warning in EditFileExit can be dismissed with the wrong name still
    // in place. Here the fill ends without a repeat.
    if (!std::filesystem::is_regular_file(fileName)) {
        UiServices().ShowError(MissingFileMessage(fileName));
        return;
    }
    TStringList lines;
    lines.LoadFromFile(fileName);
    FillFieldFromLines(*dataSet_, FieldName(), lines, FromFirst());
}

void TFormReplaceField::PadNumbers()
{
    const std::string padChar = EditNumChar->text().toStdString();
    // The size counts UTF-8 bytes, and the fill takes a single char. An empty edit is refused, and
    // so is a letter like č, which takes two bytes.
    if (padChar.size() != 1)
        throw Exception("Enter one character to fill the numbers with");
    PadFieldNumbers(*dataSet_, FieldName(), StrToInt(EditNumLen->text().toStdString()), padChar[0], FromFirst());
}

void TFormReplaceField::ReplaceText()
{
    ReplaceFieldText(*dataSet_, FieldName(), EditFind->text().toStdString(), EditReplace->text().toStdString(),
                     FromFirst());
}

void TFormReplaceField::SetNumberModeEnabled(bool enabled)
{
    if (!enabled && RadioButton5->isChecked()) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusion is
        // lifted for a moment. Afterwards no mode is chosen until the user picks one.
        RadioButton5->setAutoExclusive(false);
        RadioButton5->setChecked(false);
        RadioButton5->setAutoExclusive(true);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{RadioButton5, EditNumLen, LabelChar, EditNumChar})
        control->setEnabled(enabled);
}

// Keeps OK, the number mode and the length limit in step with the chosen field. A limit of 0, for
// no field or one that is not text, switches the correction in EditNumLenChange off.
void TFormReplaceField::CBfieldsChange()
{
    const TField* field = CBfields->currentIndex() >= 0 ? dataSet_->FindField(FieldName()) : nullptr;
    BtnOK->setEnabled(field != nullptr);
    const bool text = field && (field->DataType() == ftString || field->DataType() == ftWideString);
    SetNumberModeEnabled(text);
    maxNumberLength_ = text ? field->Size() : 0;
    EditNumLen->setToolTip(text ? QText("Maximální velikost " + IntToStr(maxNumberLength_)) : QString());
}

void TFormReplaceField::EditNumLenChange()
{
    if (maxNumberLength_ <= 0)
        return;
    const std::string text = EditNumLen->text().toStdString();
    int length = 0;
    // An empty or too large length becomes the field's size: with size 10, typing 25 gives 10.
    // Setting the text calls this handler again, but the corrected value passes and the recursion
    // ends there.
    if (text.empty() || (TryStrToInt(text, length) && length > maxNumberLength_))
        EditNumLen->setText(QText(IntToStr(maxNumberLength_)));
}

void TFormReplaceField::btnOpenClick()
{
    TFileDialogOptions dialog;
    dialog.Filter = "Textový soubor|*.txt|Všechny soubory|*.*";
    dialog.FileName = EditFile->text().toStdString();
    if (!UiServices().OpenFileDialog(dialog))
        return;
    EditFile->setText(QText(dialog.FileName));
    // Setting the text from code emits no textEdited, so the mode has to be chosen explicitly.
    RadioButton4->setChecked(true);
}

void TFormReplaceField::EditFileExit()
{
    const std::string fileName = EditFile->text().toStdString();
    if (fileName.empty() || std::filesystem::is_regular_file(fileName))
        return;
    // Only a warning: OK brings the user back to the edit, any other answer leaves the name and
    // the focus as they are.
    if (UiServices().MessageDlg(MissingFileMessage(fileName), TMsgDlgType::mtWarning, mbOKCancel) == mrOk)
        EditFile->setFocus();
}
