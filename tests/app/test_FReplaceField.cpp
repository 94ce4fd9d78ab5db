// Field filling: the decisions of the modes (padding, replacing, file columns, zero values),
// all six modes on a real table read back by dbfread, and the form: field list, number mode
// rules, language texts, the erase question whose Cancel shows the form again, and the
// grid's controls quiet while the records are written.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "app/FReplaceField.h"
#include "app/ULng.h"
#include "platform/ui/ProgressWindow.h"
#include "support_Dialogs.h"
#include "support_TableTools.h"

using tabletest::TableToolTest;

namespace {

// ID N(6,0), CODE C(6), SIZE N(8,2), CNT I, NOTE M.
std::vector<TDbfField> FillFields()
{
    // NOTE has to stay the last field: Stored() drops whatever follows the last '|' of a row.
    return {{"ID", 'N', 6, 0}, {"CODE", 'C', 6, 0}, {"SIZE", 'N', 8, 2}, {"CNT", 'I', 4, 0}, {"NOTE", 'M', 10, 0}};
}

// The values are chosen to separate the modes. CODE holds short, spaced, empty, full, negative and
// non-numeric text. SIZE is zero or blank in records 1, 3, 4 and 6, and CNT in records 1, 3, 5 and
// 7, so a fill limited to zero values writes four records in either field. The blank CNT of record
// 3 reads back as 0, while a blank SIZE stays blank.
const std::vector<tabletest::Row> kFillRecords = {
    {"1", "7", "0", "0", "a"},      {"2", " 5", "2.5", "3", ""},  {"3", "", "", "", "b"},   {"4", "12345", "0", "7", ""},
    {"5", "-5", "1", "0", ""},      {"6", "abc", "", "2", ""},    {"7", "-9999", "3", "0", ""},
};

TEST(FillDecisions, PaddedNumber)
{
    struct Case {
        const char* text;
        int length;
        char pad;
        std::optional<std::string> padded;
    };
    // Surrounding spaces are dropped and an empty text counts as 0, so two spaces padded to 2 with
    // '#' give "#0". A zero pad goes after the sign ("-5" to 3 gives "-05"), but another pad goes
    // before it ("*-5"). Text already long enough is not cut. An empty optional means there is
    // nothing to write: that holds for "abc" and "1.5", and also for -9999, although it is an
    // integer.
    const Case cases[] = {
        {"7", 3, '0', "007"},      {" 5 ", 3, '0', "005"},     {"", 3, '0', "000"},       {"  ", 2, '#', "#0"},
        {"12345", 3, '0', "12345"}, {"007", 3, '0', "007"},     {"5", 1, '0', "5"},        {"5", 0, '0', "5"},
        {"abc", 3, '0', {}},        {"1.5", 3, '0', {}},        {"-9999", 6, '0', {}},     {"-5", 3, '0', "-05"},
        {"+5", 4, '0', "+005"},     {"-5", 3, '*', "*-5"},      {"42", 5, '#', "###42"},   {"-12", 2, '0', "-12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaddedNumber(c.text, c.length, c.pad), c.padded) << '"' << c.text << "\" " << c.length << c.pad;
}

TEST(FillDecisions, ReplacedTextEndsAlsoWhenTheReplacementHoldsTheFoundText)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        std::optional<std::string> replaced;
    };
    // The search goes on behind each replacement, so inserted text is not searched again: "aXbX"
    // with X to XX ends as "aXXbXX", and "aaaa" with aa to a gives "aa", not "a". An empty search
    // text or one that is not found gives no value, which differs from a replacement that leaves
    // an empty string.
    const Case cases[] = {
        {"aXbX", "X", "XX", "aXXbXX"}, {"Dub", "Dub", "", ""},      {"aaaa", "aa", "a", "aa"},
        {"abc", "", "z", {}},          {"abc", "d", "z", {}},       {"a.b.c", ".", ", ", "a, b, c"},
        {"ŽlutáŽ", "Ž", "Zh", "ZhlutáZh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacedText(c.text, c.find, c.replacement), c.replaced) << c.text << " " << c.find;
}

TEST(FillDecisions, SecondTabColumnAndMessages)
{
    // The result is the text between the first and second tab. A line without a tab counts whole,
    // so a plain list of values works as a file too, whereas a tab with nothing behind it gives an
    // empty value.
    EXPECT_EQ(SecondTabColumn("1\tx"), "x");
    EXPECT_EQ(SecondTabColumn("1\tx y\tz"), "x y");
    EXPECT_EQ(SecondTabColumn("plain"), "plain");
    EXPECT_EQ(SecondTabColumn("1\t"), "");
    EXPECT_EQ(SecondTabColumn(""), "");
    EXPECT_EQ(EraseQuestion("CODE"), "Erase all values in the field CODE?");
    EXPECT_EQ(MissingFileMessage("/var/x/a.txt"), "Soubor \"/var/x/a.txt\" neexistuje");
}

TEST(FillDecisions, FieldsOffered)
{
    // Plain memos are offered, but formatted memos, binary types and auto-increment fields are
    // not. Streaming the type names the failing one, since the loop shares one expectation.
    for (TFieldType type : {ftString, ftSmallint, ftInteger, ftFloat, ftCurrency, ftDate, ftMemo, ftBoolean, ftWideString})
        EXPECT_TRUE(FillOffersField(type)) << type;
    for (TFieldType type : {ftAutoInc, ftBlob, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor})
        EXPECT_FALSE(FillOffersField(type)) << type;
}

// Gives each test a fresh seven-record table on disk. Tests change it through table_ and then
// compare what the file holds, so the result does not depend on what the dataset has in memory.
class FillTest : public TableToolTest {
protected:
    FillTest() { MakeTable(FillFields(), kFillRecords); }
    // The stored ID|CODE|SIZE|CNT of every record.
    std::vector<std::string> Stored()
    {
        // The table is closed before its file is read and is left closed, so a caller that goes on
        // using table_ must open it again.
        table_.Close();
        std::vector<std::string> rows;
        for (const std::string& row : FileRows()) rows.push_back(row.substr(0, row.rfind('|')));
        return rows;
    }
    void GoToRecord(int number)
    {
        // Record numbers count from 1: after First, a move by number - 1 lands on the record, and
        // 1 does not move at all.
        table_.First();
        table_.MoveBy(number - 1);
    }
};

TEST_F(FillTest, AllSixModesWriteTheTable)
{
    struct Case {
        const char* what;
        int startRecord;  // 0: from the first record
        std::function<int(TDataSet&, bool)> fill;
        // The count the fill returns. It is checked apart from the stored rows because a record
        // may be written with the value it already had.
        int written;
        std::vector<std::string> stored;
    };
    const std::string file = dir_.file("values.txt");
    // The first line is a heading and is skipped. The other three yield A, B and C: the third
    // column of the second is ignored, and the last has no tab.
    qbtest::WriteFileBytes(file, "line\tCODE\r\n1\tA\r\n2\tB\textra\r\nC\r\n");
    const auto fromFile = [&file](TDataSet& d, bool first) {
        TStringList lines;
        lines.LoadFromFile(file);
        return FillFieldFromLines(d, "CODE", lines, first);
    };
    // The flag after the text limits a fill to zero or blank values, but only in number fields: on
    // CODE it is set and "12345" is still overwritten. Runs add the step per record, so 10 with
    // step -3 gives 10, 7, 4, 1, -2, -5, -8. A file started at record 6 writes A and B and drops
    // C. Padding counts 5 because "12345" is written back unchanged, while "abc" and "-9999" are
    // skipped.
    const std::vector<Case> cases = {
        {"erase", 0, [](TDataSet& d, bool first) { return FillFieldText(d, "CODE", "", false, first); }, 7,
         {"1||0|0", "2||2.5|3", "3|||0", "4||0|7", "5||1|0", "6|||2", "7||3|0"}},
        {"erase zero values of a number", 0, [](TDataSet& d, bool first) { return FillFieldText(d, "SIZE", "", true, first); },
         4, {"1|7||0", "2| 5|2.5|3", "3|||0", "4|12345||7", "5|-5|1|0", "6|abc||2", "7|-9999|3|0"}},
        {"constant into zero integers", 0, [](TDataSet& d, bool first) { return FillFieldText(d, "CNT", "9", true, first); },
         4, {"1|7|0|9", "2| 5|2.5|3", "3|||9", "4|12345|0|7", "5|-5|1|9", "6|abc||2", "7|-9999|3|9"}},
        {"constant from the current record", 3,
         [](TDataSet& d, bool first) { return FillFieldText(d, "CODE", "x", true, first); }, 5,
         {"1|7|0|0", "2| 5|2.5|3", "3|x||0", "4|x|0|7", "5|x|1|0", "6|x||2", "7|x|3|0"}},
        {"number run from the current record", 3,
         [](TDataSet& d, bool first) { return FillFieldNumberRun(d, "ID", 1, 1, first); }, 5,
         {"1|7|0|0", "2| 5|2.5|3", "1|||0", "2|12345|0|7", "3|-5|1|0", "4|abc||2", "5|-9999|3|0"}},
        {"number run counting down", 0, [](TDataSet& d, bool first) { return FillFieldNumberRun(d, "CNT", 10, -3, first); },
         7, {"1|7|0|10", "2| 5|2.5|7", "3|||4", "4|12345|0|1", "5|-5|1|-2", "6|abc||-5", "7|-9999|3|-8"}},
        {"from a file", 0,
         fromFile,
         3, {"1|A|0|0", "2|B|2.5|3", "3|C||0", "4|12345|0|7", "5|-5|1|0", "6|abc||2", "7|-9999|3|0"}},
        {"from a file past the last record", 6,
         fromFile,
         2, {"1|7|0|0", "2| 5|2.5|3", "3|||0", "4|12345|0|7", "5|-5|1|0", "6|A||2", "7|B|3|0"}},
        {"numbers padded", 0, [](TDataSet& d, bool first) { return PadFieldNumbers(d, "CODE", 3, '0', first); }, 5,
         {"1|007|0|0", "2|005|2.5|3", "3|000||0", "4|12345|0|7", "5|-05|1|0", "6|abc||2", "7|-9999|3|0"}},
        {"text replaced", 0, [](TDataSet& d, bool first) { return ReplaceFieldText(d, "CODE", "5", "55", first); }, 3,
         {"1|7|0|0", "2| 55|2.5|3", "3|||0", "4|123455|0|7", "5|-55|1|0", "6|abc||2", "7|-9999|3|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own table, since the previous one changed the records and Stored()
        // closed it.
        MakeTable(FillFields(), kFillRecords);
        GoToRecord(c.startRecord == 0 ? 4 : c.startRecord);  // "from the first" must not start here
        EXPECT_EQ(c.fill(table_, c.startRecord == 0), c.written);
        // The fills run to the end of the table, except from a file, which may stop at its last
        // line with the cursor on a record. The exemption looks for "file" in the case's label, so
        // rewording a label can change what is checked.
        EXPECT_TRUE(table_.Eof() || std::string(c.what).find("file") != std::string::npos);
        EXPECT_EQ(Stored(), c.stored);
    }
}

// A fill that cannot be done whole writes nothing: every value is tried first, and the refusal
// names the field and its records.
TEST_F(FillTest, ARefusedValueWritesNothing)
{
    // The value for record 1 is valid and the one for record 2 is not, so a fill that wrote as it
    // went would leave 11 in the first record.
    TStringList lines;
    lines.SetText("header\r\n1\t11\r\n2\tabc\r\n3\t33\r\n");
    const std::vector<std::string> before = Stored();
    // Stored() has closed the table, and the fill needs it open.
    table_.Open();
    try {
        FillFieldFromLines(table_, "ID", lines, true);
        ADD_FAILURE() << "filled";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Field ID, record 2: 'abc' is not a valid"), std::string::npos) << e.what();
    }
    // The refusal must not leave a record in edit state either.
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(Stored(), before);
}

// A fill runs under a progress window whose Escape cancels it, while the values are found or
// while they are written: either way the table file holds what it held, and the cursor stands
// where the fill started.
TEST_F(FillTest, EscapeCancelsAFillAndLeavesTheTableAsItWas)
{
    // Must exist before the fills start: the poll below can only press Escape in a visible
    // progress window, and seven records are done quickly.
    const TProgressTiming immediate(0, 0);
    struct Case {
        const char* what;
        int escapeAtPerMille;  // the bar's value at which Escape is pressed: walk first, writes after 500
        std::function<int(TDataSet&)> fill;
    };
    // A threshold of 0 takes the first visible window, before anything is written. At 700 the bar
    // is past the half where writing begins, so records already changed have to be put back.
    const Case cases[] = {
        {"constant, while found", 0, [](TDataSet& d) { return FillFieldText(d, "CODE", "x", false, true); }},
        {"constant, while written", 700, [](TDataSet& d) { return FillFieldText(d, "CODE", "x", false, true); }},
        {"erased, while written", 700, [](TDataSet& d) { return FillFieldText(d, "SIZE", "", false, true); }},
        {"number run, while written", 700, [](TDataSet& d) { return FillFieldNumberRun(d, "ID", 100, 1, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTable(FillFields(), kFillRecords);
        table_.Close();
        // The bytes are read with the table closed, as they are again after the fill, so the two
        // copies are comparable.
        const std::string before = qbtest::ReadFileBytes(path_);
        table_.Open();
        // The fills start from the first record, so standing on record 3 shows that the cursor
        // returns to where it was and not to the top.
        GoToRecord(3);
        // Context object of the timers. If Escape was never pressed, a shot is still pending when
        // the pass ends; it goes with this object and does not run later on references to dead
        // locals.
        QObject watch;
        bool escaped = false;
        // A std::function and not auto, because the lambda has to name itself to set the next
        // timer.
        std::function<void()> whenDue = [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<QProgressDialog*>(top);
                if (!window || !window->isVisible() || window->value() < c.escapeAtPerMille) continue;
                // The key is sent to the widget with the focus, as a real key press would be. If
                // the focus is not yet in the progress window, the poll tries again later.
                if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window) {
                    QTest::keyClick(focus, Qt::Key_Escape);
                    escaped = true;
                    // Returning without a new timer ends the polling, so Escape is pressed once.
                    return;
                }
            }
            // The zero timer comes due whenever the running fill lets events through, which is how
            // this code runs in the middle of it.
            QTimer::singleShot(0, &watch, whenDue);
        };
        QTimer::singleShot(0, &watch, whenDue);
        // A cancelled fill reports 0 records, even when some had been written before Escape.
        EXPECT_EQ(c.fill(table_), 0);
        EXPECT_TRUE(escaped);
        // For the number run this also shows that ID has its old value again, since the run would
        // have put 102 into record 3.
        EXPECT_EQ(table_.FieldByName("ID").AsInteger(), 3);
        table_.Close();
        EXPECT_TRUE(qbtest::ReadFileBytes(path_) == before);
    }
}

TEST_F(FillTest, FieldListAndTheNumberModeFollowTheChosenField)
{
    TFormReplaceField form;
    // Registered before Setup, which does not return while the dialog is up. The callback must
    // therefore end the dialog itself, here with Cancel, or the test would hang.
    qbtest::WhenDialogShows<TFormReplaceField>([](TFormReplaceField& f) {
        EXPECT_EQ(f.CBfields->count(), 5);  // the memo stays
        EXPECT_EQ(f.CBfields->itemText(4).toStdString(), "NOTE");
        EXPECT_FALSE(f.BtnOK->isEnabled());
        EXPECT_TRUE(f.RG_startCurrent->isChecked());

        f.CBfields->setCurrentText("CODE");
        EXPECT_TRUE(f.BtnOK->isEnabled());
        EXPECT_TRUE(f.RadioButton5->isEnabled());
        // 6 is the width of CODE, the upper limit for the padded length. A 9 typed into the edit
        // is brought down to 6, and clearing the edit puts 6 back, so the edit does not stay
        // empty.
        EXPECT_EQ(f.EditNumLen->toolTip().toStdString(), "Maximální velikost 6");
        f.EditNumLen->setText("9");
        EXPECT_EQ(f.EditNumLen->text().toStdString(), "6");
        f.EditNumLen->clear();
        EXPECT_EQ(f.EditNumLen->text().toStdString(), "6");
        f.EditNumLen->setText("4");
        EXPECT_EQ(f.EditNumLen->text().toStdString(), "4");
        // Checked on purpose before the field changes: SIZE has to clear the padding mode as well
        // as disable it, or a mode that is not allowed would remain chosen.
        f.RadioButton5->setChecked(true);

        f.CBfields->setCurrentText("SIZE");
        EXPECT_FALSE(f.RadioButton5->isEnabled());
        EXPECT_FALSE(f.RadioButton5->isChecked());
        EXPECT_TRUE(f.EditNumLen->toolTip().isEmpty());
        f.BtnCancel->click();
    });
    // The negative left position is moved to 0, so the window does not start off the screen; the
    // top of 30 is kept.
    form.Setup(&table_, -20, &source_, 30);
    EXPECT_EQ(form.pos(), QPoint(0, 30));
    EXPECT_EQ(source_.DataSet(), &table_);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|7|0|0", "2| 5|2.5|3", "3|||0", "4|12345|0|7", "5|-5|1|0",
                                                  "6|abc||2", "7|-9999|3|0"}));
}

// The grid does not follow the records being written, but its source stays on the dataset: the
// input panels share it and post through it while the fill moves.
TEST_F(FillTest, SetupRunsTheChosenModeWithTheGridQuiet)
{
    TFormReplaceField form;
    TDataSet* seenBySource = nullptr;
    bool followed = false;
    table_.AfterPost = [&](TDataSet&) {
        seenBySource = source_.DataSet();
        // Once true it stays true, so a single record posted with the controls enabled fails the
        // test.
        followed = followed || !table_.ControlsDisabled();
    };
    qbtest::WhenDialogShows<TFormReplaceField>([](TFormReplaceField& f) {
        f.CBfields->setCurrentText("ID");
        f.RadioButton3->setChecked(true);
        f.EditFrom->setText("100");
        f.EditStep->setText("10");
        f.RG_startFirst->setChecked(true);
        f.BtnOK->click();
    });
    form.Setup(&table_, 0, &source_, 0);
    // The handler refers to locals of this test, while table_ belongs to the fixture and lives
    // longer.
    table_.AfterPost = nullptr;
    EXPECT_EQ(seenBySource, &table_);
    EXPECT_FALSE(followed);
    EXPECT_FALSE(table_.ControlsDisabled());
    EXPECT_EQ(source_.DataSet(), &table_);
    const std::vector<std::string> stored = Stored();
    EXPECT_EQ(stored.front(), "100|7|0|0");
    // Seven records from 100 in steps of 10 end at 100 + 6 * 10 = 160.
    EXPECT_EQ(stored.back(), "160|-9999|3|0");
}

TEST_F(FillTest, CancellingTheEraseQuestionShowsTheFormAgainWithItsSettings)
{
    TFormReplaceField form;
    // The answer is queued before the dialog runs, because the question comes up inside Setup when
    // OK is clicked.
    ui_.Push(TUiAnswer::Press(mrCancel));
    qbtest::WhenDialogShows<TFormReplaceField>([this](TFormReplaceField& f) {
        f.CBfields->setCurrentText("CODE");
        f.RadioButton2->setChecked(true);  // a constant with an empty text erases
        // The second callback is set from within the first and before the click on OK, so it meets
        // the form when it is shown again. It also has to close that second dialog.
        qbtest::WhenDialogShows<TFormReplaceField>([this](TFormReplaceField& again) {
            EXPECT_TRUE(again.RepeatRequested());
            EXPECT_TRUE(again.RadioButton2->isChecked());
            EXPECT_EQ(again.CBfields->currentText().toStdString(), "CODE");
            // The controls stay disabled while the form is up again; they must be enabled once
            // Setup returns, which is checked after it.
            EXPECT_TRUE(table_.ControlsDisabled());
            again.BtnCancel->click();
        });
        f.BtnOK->click();
    });
    form.Setup(&table_, 0, &source_, 0);
    // Stops the test on a wrong count, because the entries are indexed below.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Erase all values in the field CODE?");
    EXPECT_EQ(ui_.Log()[0].MsgType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui_.Log()[0].Buttons, mbOKCancel);
    EXPECT_EQ(ui_.Log()[0].DefaultButton, mbCancel) << "Enter erases nothing";
    EXPECT_EQ(source_.DataSet(), &table_);
    EXPECT_FALSE(table_.ControlsDisabled());
    EXPECT_EQ(Stored()[0], "1|7|0|0");
}

TEST_F(FillTest, AMissingFileIsReportedAndNothingIsWritten)
{
    TFormReplaceField form;
    const std::string missing = dir_.file("missing.txt");
    // The answers are used in the order of the messages: Cancel for the warning on leaving the
    // edit, then OK for the error that the OK button brings.
    ui_.Push(TUiAnswer::Press(mrCancel));
    ui_.Push(TUiAnswer::Press(mrOk));
    qbtest::WhenDialogShows<TFormReplaceField>([&](TFormReplaceField& f) {
        f.CBfields->setCurrentText("CODE");
        f.EditFile->setText(QString::fromStdString(missing));
        // Called directly, so the warning does not depend on the focus really moving out of the
        // edit.
        f.EditFileExit();  // leaving the edit warns; Cancel lets the user go on
        f.RadioButton4->setChecked(true);
        f.BtnOK->click();
    });
    form.Setup(&table_, 0, &source_, 0);
    ASSERT_EQ(ui_.Log().size(), 2u);
    EXPECT_EQ(ui_.Log()[0].MsgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(ui_.Log()[1].MsgType, TMsgDlgType::mtError);
    EXPECT_EQ(Messages(), std::vector<std::string>(2, "Soubor \"" + missing + "\" neexistuje"));
    EXPECT_EQ(Stored()[0], "1|7|0|0");
}

TEST_F(FillTest, OpenDialogChoosesTheFileMode)
{
    TFormReplaceField form;
    ui_.Push(TUiAnswer::OpenFile("/var/data/values.txt"));
    form.btnOpen->click();
    EXPECT_EQ(ui_.Log()[0].Text, "Textový soubor|*.txt|Všechny soubory|*.*");
    EXPECT_EQ(form.EditFile->text().toStdString(), "/var/data/values.txt");
    EXPECT_TRUE(form.RadioButton4->isChecked());
    // A cancelled file dialog must not clear the path chosen before.
    ui_.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    form.btnOpen->click();
    EXPECT_EQ(form.EditFile->text().toStdString(), "/var/data/values.txt");
}

TEST_F(FillTest, LanguageTextsReplaceTheCaptions)
{
    TFormReplaceField form;
    // Without a language module the form keeps its built-in captions.
    form.ApplyLanguage(nullptr);
    EXPECT_EQ(form.windowTitle().toStdString(), "Zápis hodnot");

    TLngModule module("SetQuery");
    // Most captions get a capital first letter ("fill values" becomes "Fill values"), but "from"
    // and "the current record" appear as given. 2050 is left out on purpose: a missing text shows
    // as its number in brackets.
    module.SetText("2000=fill values\r\n511=field\r\n120=delete\r\n2021=from\r\n2070=select file\r\n"
                   "2080=start at\r\n2082=the current record\r\n520=Cancel\r\n");
    form.ApplyLanguage(&module);
    EXPECT_EQ(form.windowTitle().toStdString(), "Fill values");
    EXPECT_EQ(form.LabelAttrib->text().toStdString(), "Field");
    EXPECT_EQ(form.RadioButton1->text().toStdString(), "Delete");
    EXPECT_EQ(form.RadioButton1->accessibleName().toStdString(), "Delete");
    EXPECT_EQ(form.LabelFrom->text().toStdString(), "from");
    EXPECT_EQ(form.btnOpen->toolTip().toStdString(), "Select file");
    EXPECT_EQ(form.btnOpen->accessibleName().toStdString(), "Select file");
    EXPECT_EQ(form.RG_start->title().toStdString(), "Start at");
    EXPECT_EQ(form.RG_startCurrent->text().toStdString(), "the current record");
    // Replacing the texts must not disturb the choice of start.
    EXPECT_TRUE(form.RG_startCurrent->isChecked());
    EXPECT_EQ(form.RadioButton6->text().toStdString(), "[2050]");
    EXPECT_EQ(form.BtnCancel->text().toStdString(), "Cancel");
}

}  // namespace

namespace {

TEST_F(FillTest, EnteringAnEditChoosesItsModeAndClickingAModeEntersItsFirstEdit)
{
    TFormReplaceField form;
    form.show();
    // Focus changes reach the edits only in an active window.
    QApplication::setActiveWindow(&form);
    struct Case {
        QLineEdit* edit;
        QRadioButton* mode;
    };
    // EditStep is the second edit of its mode, which shows that the mode is chosen from any of the
    // two number edits and not just from EditFrom.
    const Case cases[] = {{form.EditConst, form.RadioButton2}, {form.EditStep, form.RadioButton3},
                          {form.EditFile, form.RadioButton4}, {form.EditFind, form.RadioButton6}};
    for (const Case& c : cases) {
        // Without an argument the focus reason is Qt::OtherFocusReason, so this stands for
        // entering an edit by other means than Tab, which the next test treats differently.
        c.edit->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(c.mode->isChecked()) << c.edit->objectName().toStdString();
    }
    // The focus is in EditFind at this point, so finding it in EditFrom afterwards is the work of
    // the click.
    form.RadioButton3->click();
    QApplication::processEvents();
    EXPECT_TRUE(form.EditFrom->hasFocus());
    form.RadioButton1->click();
    EXPECT_TRUE(form.RadioButton1->isChecked());
}

// By keys alone: the constant typed, Tab passes the other modes' edits on the way to the start
// and OK; the mode stays the constant's (passing them chose "Replace text", the last one).
TEST_F(FillTest, TabPastTheOtherModesEditsKeepsTheModeTyped)
{
    TFormReplaceField form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.EditConst->setFocus(Qt::TabFocusReason);
    // The edit was entered with the Tab reason, so it is the typing that chooses the constant
    // mode.
    QTest::keyClicks(form.EditConst, "9");
    EXPECT_TRUE(form.RadioButton2->isChecked());
    // The limit of 12 keys makes a broken tab order fail at the assertion below instead of looping
    // for ever. Either start button will do, as both belong to the same group.
    for (int i = 0; i < 12 && !form.RG_startCurrent->hasFocus() && !form.RG_startFirst->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(form.RG_startCurrent->hasFocus() || form.RG_startFirst->hasFocus()) << "Tab never reached the start";
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.RadioButton6->isChecked());
    // Going backwards with Shift+Tab must leave the mode alone just as Tab does; only the typing
    // that follows changes it.
    form.EditFind->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(form.RadioButton2->isChecked());
    QTest::keyClicks(form.EditFind, "x");
    EXPECT_TRUE(form.RadioButton6->isChecked()) << "typing into an edit reached by keys chose nothing";
}

}  // namespace
