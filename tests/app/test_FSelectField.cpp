// The field chooser and "Save as text" on a real table: the exact bytes of the file (header,
// running numbers, locale texts, ANSI code page, CR LF), values that could break a line, the
// chooser's field filter and OK rule, and a cancelled chooser writing nothing.
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/FSelectField.h"
#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "support_Dialogs.h"
#include "support/FileLimits.h"
#include "support_TableTools.h"

using tabletest::TableToolTest;

namespace {

// Starts from the invariant settings and changes only what the expected texts depend on. The "/"
// in the date format stands for the date separator, and d and M are not padded, so 1 March 2024 is
// written 1.3.2024.
TFormatSettings CzechNumbers()
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = ',';
    settings.DateSeparator = '.';
    settings.ShortDateFormat = "d/M/yyyy";
    return settings;
}

// Keeps the given order, so a test can name fields in another order than the table's.
TStringList Names(std::initializer_list<const char*> names)
{
    TStringList list;
    for (const char* name : names) list.Add(name);
    return list;
}

// Reads the texts from the top row down, so comparing the result checks the order of the fields as
// well as their names.
std::vector<std::string> ListItems(const QListWidget& list)
{
    std::vector<std::string> items;
    for (int row = 0; row < list.count(); ++row) items.push_back(list.item(row)->text().toStdString());
    return items;
}

// Runs each export test under Czech number and date settings. These are not held by the fixture
// but set for the code under test, so the destructor puts the invariant ones back; otherwise later
// tests would read and write numbers with a decimal comma.
class TextExportTest : public TableToolTest {
protected:
    TextExportTest() { SetFormatSettings(CzechNumbers()); }
    ~TextExportTest() override { SetFormatSettings(TFormatSettings::Invariant()); }
    std::string Exported() const { return qbtest::ReadFileBytes(exportPath_); }

    // Built from the base class's dir_, which exists before this member is initialised. This is
    // only a path; a test that needs an earlier file there writes it itself.
    std::string exportPath_ = dir_.file("export.txt");
};

TEST_F(TextExportTest, WritesChosenFieldsInFieldOrderAsAnsiLinesWithCrLf)
{
    // The values follow the table's field order, and the empty row stands for a record with no
    // values. The last value, A1, belongs to CODE, which is not chosen below and so must not
    // appear in the file.
    MakeTable(tabletest::SurveyFields(), {{"7", "Žluť", "2,5", "1.3.2024", "A1"},
                                          {},
                                          {"12", "Olše", "-0,75", "", ""}});
    // Ticked in another order than the dataset's: the file keeps the dataset's order.
    WriteTextExport(exportPath_, table_, Names({"SEEN", "ID", "NAME", "SIZE"}));

    // The first column is the running number, headed "line". An empty value still gets its tab, so
    // the second record is a 2 followed by four tabs, and the columns stay aligned.
    const std::string expected = std::string("line\tID\tNAME\tSIZE\tSEEN\r\n") +
                                 "1\t7\t" + Utf8ToAnsi("Žluť") + "\t2,5\t1.3.2024\r\n" +
                                 "2\t\t\t\t\r\n" +
                                 "3\t12\t" + Utf8ToAnsi("Olše") + "\t-0,75\t\r\n";
    EXPECT_EQ(Exported(), expected);
    // The export moves the table's own cursor and leaves it at the end.
    EXPECT_TRUE(table_.Eof());
}

// Whole numbers are written with the digits the file holds, at every width, also those ending in
// zeros that the general float text would write in exponent form.
TEST_F(TextExportTest, WholeNumbersKeepTheirDigitsAtEveryWidth)
{
    // Each field gives name, type, width and decimals: W and S hold whole numbers of up to 20 and
    // 16 characters, D has two decimals.
    const std::vector<TDbfField> fields = {{"W", 'N', 20, 0}, {"S", 'N', 16, 0}, {"D", 'N', 20, 2}};
    // The values go beyond what a double keeps digit by digit: above 2^53 (9007199254740992) it
    // can no longer hold every whole number, so 12345678901234567890 cannot come through one
    // unchanged. That value is also larger than a signed 64-bit integer.
    const std::vector<tabletest::Row> rows = {
        {"9007199254741710", "9007199254741710", "9007199254741710"},
        {"10000000000000000000", "1000000000000000", "10000000000000000"},
        {"-999999999999999000", "-999999999999990", "-1000000000000000"},
        {"12345678901234567890", "1234567890123450", "1000000000000000,5"},
        {"1000000000000000", "100", "0"},
    };
    MakeTable(fields, rows);
    WriteTextExport(exportPath_, table_, Names({"W", "S", "D"}));
    // In D the large values show both decimals, so 1000000000000000,5 is written with ,50 and a
    // whole number with ,00, while the zero in the last record is a plain 0.
    const std::string expected = std::string("line\tW\tS\tD\r\n") +
                                 "1\t9007199254741710\t9007199254741710\t9007199254741710,00\r\n" +
                                 "2\t10000000000000000000\t1000000000000000\t10000000000000000,00\r\n" +
                                 "3\t-999999999999999000\t-999999999999990\t-1000000000000000,00\r\n" +
                                 "4\t12345678901234567890\t1234567890123450\t1000000000000000,50\r\n" +
                                 "5\t1000000000000000\t100\t0\r\n";
    EXPECT_EQ(Exported(), expected);
}

TEST_F(TextExportTest, EmptyDatasetGivesTheHeaderLineOnly)
{
    MakeTable(tabletest::SurveyFields(), {});
    WriteTextExport(exportPath_, table_, Names({"CODE", "ID"}));
    // The header ends with CR LF even when no record follows, and ID comes before CODE as in the
    // table.
    EXPECT_EQ(Exported(), "line\tID\tCODE\r\n");
}

TEST_F(TextExportTest, ValuesHoldingTabOrLineEndsStayOnTheirLine)
{
    struct Case {
        const char* stored;
        const char* written;
    };
    // Each tab, CR or LF becomes one blank, so the pair CR LF gives two. Left as they are, these
    // characters would start a new column or line for the reader of the file.
    const Case cases[] = {
        {"a\tb", "a b"}, {"x\r\ny", "x  y"}, {"\ttab", " tab"}, {"cr\rz", "cr z"}, {"lf\nz", "lf z"},
    };
    std::vector<tabletest::Row> rows;
    for (const Case& c : cases) rows.push_back({"1", c.stored});
    MakeTable(tabletest::SurveyFields(), rows);
    WriteTextExport(exportPath_, table_, Names({"NAME", "ID"}));

    std::string expected = "line\tID\tNAME\r\n";
    // The running number starts at 1, and the 1 after it is the ID that every row was given.
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += std::to_string(i + 1) + "\t1\t" + cases[i].written + "\r\n";
    EXPECT_EQ(Exported(), expected);
}

TEST_F(TextExportTest, ReplacesAnExistingFileAndLeavesItWhenTheFolderIsMissing)
{
    MakeTable(tabletest::SurveyFields(), {{"1", "Buk"}});
    // The old text is longer than the new one, so writing over it without cutting the file would
    // leave its tail behind.
    qbtest::WriteFileBytes(exportPath_, "old contents that are longer than the new file\r\n");
    WriteTextExport(exportPath_, table_, Names({"ID"}));
    EXPECT_EQ(Exported(), "line\tID\r\n1\t1\r\n");

    const std::string missing = dir_.file("no/such/folder/export.txt");
    EXPECT_THROW(WriteTextExport(missing, table_, Names({"ID"})), Exception);
    // The missing folders are not created for the export.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A full disk or a size limit stops the export with the file and the cause; the old file stays
// and no temporary file is left.
TEST_F(TextExportTest, FailedWriteNamesTheFileAndTheCauseAndKeepsTheOldFile)
{
    // Each line takes at least 9 bytes (number, tab, 1, tab, Buk, CR LF), so 200 records give over
    // 1800 bytes, well past the limit of 512.
    std::vector<tabletest::Row> rows(200, tabletest::Row{"1", "Buk"});
    MakeTable(tabletest::SurveyFields(), rows);
    qbtest::WriteFileBytes(exportPath_, "old export\r\n");
    std::string message;
    {
        // The limit starts only after the table and the old file have been written, and the block
        // ends it before the results are checked, so that it affects nothing but the export.
        qbtest::FileSizeLimit limit(512);
        try {
            WriteTextExport(exportPath_, table_, Names({"ID", "NAME"}));
        } catch (const Exception& e) {
            message = e.Message();
        }
    }
    // "File too large" is the system's text for the error EFBIG, which a write past the size limit
    // gives.
    EXPECT_EQ(message, "Cannot write file \"" + exportPath_ + "\". File too large");
    EXPECT_EQ(Exported(), "old export\r\n");
    // The dot after the name matters: export.txt itself must be there and does not match, while a
    // leftover with a further suffix does.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().find("export.txt."), std::string::npos) << entry.path();
}

// Save as text given the very table it reads (opened alone, not as a collection's) refuses
// naming it, and the table keeps its records; through a link to another file it replaces that
// file and keeps the link.
TEST_F(TextExportTest, SavesNeitherOntoItsOwnTableAndThroughALinkReplacesTheFileItLeadsTo)
{
    MakeTable(tabletest::SurveyFields(), {{"1", "Buk"}, {"2", "Dub"}});
    // Kept for comparison, because a refusal must come before a single byte of the table has
    // changed.
    const std::string tableBytes = qbtest::ReadFileBytes(path_);
    // The table is reached once by its own path and once by a link to it, so comparing the path
    // texts alone would not notice the second.
    for (const std::string& onto : {path_, dir_.file("own.txt")}) {
        if (onto != path_) std::filesystem::create_symlink(path_, onto);
        SCOPED_TRACE(onto);
        try {
            WriteTextExport(onto, table_, Names({"ID"}));
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            // The message names the path the caller gave, which for the second pass is the link
            // and not the table behind it.
            EXPECT_NE(e.Message().find(onto), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("open in this program"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(qbtest::ReadFileBytes(path_), tableBytes);
    }
    std::filesystem::create_directory(dir_.file("other"));
    const std::string book = dir_.file("other/book.txt"), link = dir_.file("out.txt");
    qbtest::WriteFileBytes(book, "earlier");
    // A relative target is resolved from the folder of the link, so this leads to the book.txt
    // written above.
    std::filesystem::create_symlink("other/book.txt", link);
    WriteTextExport(link, table_, Names({"ID"}));
    // Renaming a finished file onto the link would turn it into a regular file and leave book.txt
    // with its earlier text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(qbtest::ReadFileBytes(book), "line\tID\r\n1\t1\r\n2\t2\r\n");
}

// The table has no records, since the chooser works from the field definitions. The memo field
// NOTE sits between the others, so filtering it out shifts the rows after it.
class FieldChooserTest : public TableToolTest {
protected:
    FieldChooserTest()
    {
        MakeTable({{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}, {"NAME", 'C', 10, 0}, {"OK", 'L', 1, 0},
                   {"SIZE", 'N', 8, 2}, {"SEEN", 'D', 8, 0}},
                  {});
    }
    // One form serves a whole test, so repeated calls also show that nothing stays over from the
    // call before.
    TFormSelectField form_;
};

TEST_F(FieldChooserTest, PrepareOffersTheFieldsOfTheGivenTypes)
{
    struct Case {
        TFieldTypes types;
        std::vector<std::string> offered;
    };
    // ftUnknown in the set offers every field, memo included, whereas an empty set offers none.
    // The types for the text export leave out the memo field NOTE.
    const Case cases[] = {
        {TextExportFieldTypes(), {"ID", "NAME", "OK", "SIZE", "SEEN"}},
        {{ftUnknown}, {"ID", "NOTE", "NAME", "OK", "SIZE", "SEEN"}},
        {{ftString}, {"NAME"}},
        {{ftMemo, ftDate}, {"NOTE", "SEEN"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        form_.Prepare("Pick", table_, c.types);
        EXPECT_EQ(ListItems(*form_.ListBox), c.offered);
        // Even with fields on offer OK stays disabled, because nothing is selected after Prepare.
        EXPECT_FALSE(form_.BtnOK->isEnabled());
        EXPECT_EQ(form_.windowTitle().toStdString(), "Pick");
    }
}

TEST_F(FieldChooserTest, OkNeedsASelectionInBothModes)
{
    form_.Prepare("Pick", table_, {ftUnknown});
    form_.SetMultiSelect(true);
    EXPECT_FALSE(form_.BtnOK->isEnabled());
    form_.ListBox->item(2)->setSelected(true);
    EXPECT_TRUE(form_.BtnOK->isEnabled());
    form_.BtnClear->click();
    EXPECT_FALSE(form_.BtnOK->isEnabled());
    EXPECT_TRUE(form_.ListBox->selectedItems().isEmpty());
    form_.BtnSelAll->click();
    EXPECT_TRUE(form_.BtnOK->isEnabled());
    EXPECT_EQ(form_.ListBox->selectedItems().size(), 6);

    // Six fields are selected and OK is enabled at this point, so the check below shows that
    // preparing again clears both.
    form_.Prepare("Pick", table_, {ftUnknown});
    form_.SetMultiSelect(false);
    EXPECT_FALSE(form_.BtnOK->isEnabled());
    // In single selection Qt also selects the row that is made current, which is what enables OK.
    form_.ListBox->setCurrentRow(1);
    EXPECT_TRUE(form_.BtnOK->isEnabled());
}

TEST_F(FieldChooserTest, SelectFieldsAnswersTheTickedNamesInListOrder)
{
    qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& form) {
        EXPECT_TRUE(form.BtnSelAll->isVisible());
        EXPECT_TRUE(form.BtnClear->isVisible());
        EXPECT_EQ(form.windowTitle().toStdString(), "Fields to export");
        // Row 3 is SIZE, as NOTE is not offered. It is ticked before row 0 to show that the answer
        // follows the list and not the order of the clicks.
        form.ListBox->item(3)->setSelected(true);
        form.ListBox->item(0)->setSelected(true);
        form.BtnOK->click();
    });
    const auto chosen = form_.SelectFields("Fields to export", table_, TextExportFieldTypes());
    // The next line reads through the pointer, so a null answer has to stop the test here.
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Text(), "ID\r\nSIZE\r\n");

    qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& form) {
        // Every field is ticked before the cancel, so the null answer below cannot come from an
        // empty selection.
        form.BtnSelAll->click();
        form.BtnCancel->click();
    });
    EXPECT_EQ(form_.SelectFields("Fields to export", table_, TextExportFieldTypes()), nullptr);
}

TEST_F(TextExportTest, ExportToTextFileWritesTheChosenFieldsAndACancelWritesNothing)
{
    MakeTable(tabletest::SurveyFields(), {{"3", "Lípa", "1", "", "K"}, {"4", "Dub", "", "", ""}});
    qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& form) {
        // Rows 4 and 1 are CODE and NAME, ticked against the field order; the file must have NAME
        // first.
        form.ListBox->item(4)->setSelected(true);
        form.ListBox->item(1)->setSelected(true);
        form.BtnOK->click();
    });
    EXPECT_TRUE(ExportToTextFile(exportPath_, table_, "Fields to export"));
    // The second record has no CODE, so its line ends with the tab before the empty value.
    EXPECT_EQ(Exported(), "line\tNAME\tCODE\r\n1\t" + Utf8ToAnsi("Lípa") + "\tK\r\n2\tDub\t\r\n");

    // A path not used before, so that a file found there could only come from the cancelled
    // export.
    const std::string other = dir_.file("cancelled.txt");
    qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& form) { form.BtnCancel->click(); });
    EXPECT_FALSE(ExportToTextFile(other, table_, "Fields to export"));
    EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace
