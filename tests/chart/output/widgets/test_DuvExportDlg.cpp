// The export dialog: its decisions as tables, then the window driven offscreen (data saves,
// mail, buttons, the options forms) with the save dialogs scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "chart/output/DuvBmpOptions.h"
#include "chart/output/DuvEmfOptions.h"
#include "chart/output/DuvExport.h"
#include "chart/output/DuvStore.h"
#include "chart/output/widgets/DuvBmpOptionsForm.h"
#include "chart/output/widgets/DuvEmfOptionsForm.h"
#include "chart/output/widgets/DuvExportDlg.h"
#include "chart/series/SeriesBar.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"
#include "chart/output/support_DuvStoreTest.h"
#include "chart/output/support_ExportTest.h"
#include "chart/graphics/support_Svg.h"

using namespace exporttest;
using qbtest::TempDir;

// ---------------------------------------------------------------- decisions

TEST(ExportDecisions, KeepingTheAspectComputesTheOtherSide)
{
    struct Case {
        int changed;
        double aspect;
        bool heightChanged;
        int other;
    };
    // An edited width is divided by the aspect, 800 / 1.6 = 500, and an edited height multiplied,
    // 500 * 1.6 = 800. The row with 5 tells the rounding apart: 5 / 2.0 = 2.5 gives 2, where
    // rounding halves up would give 3.
    const Case cases[] = {
        {800, 400.0 / 250, false, 500}, {500, 400.0 / 250, true, 800}, {0, 1.6, false, 0},
        {3, 2.0, false, 2},  // 1.5 rounds to even
        {5, 2.0, false, 2},   {7, 0.0, false, 7},  // no aspect: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptAspectSide(c.changed, c.aspect, c.heightChanged), c.other) << c.changed << " " << c.aspect;
}

TEST(ExportDecisions, DataFilterEntriesMatchTheDataSettings)
{
    struct Case {
        int format, delimiter;
        int index;
        const char* extension;
    };
    // The index counts from 1. The text format takes entries 1 to 5, one for each delimiter, and
    // the other formats take one entry each from 6 to 9.
    const Case cases[] = {
        {dfText, ddSpace, 1, "txt"}, {dfText, ddTab, 2, "txt"},    {dfText, ddComma, 3, "csv"},
        {dfText, ddColon, 4, "txt"}, {dfText, ddCustom, 5, "txt"}, {dfXML, ddTab, 6, "xml"},
        {dfHTML, ddTab, 7, "htm"},   {dfExcel, ddComma, 8, "xls"}, {dfJSON, ddSpace, 9, "json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(DataFilterIndex(c.format, c.delimiter), c.index);
        EXPECT_EQ(DataFileExtension(c.format, c.delimiter), c.extension);
        // The two values start as -1 and ddTab to show what the call writes: format has to change,
        // and delimiter may change only for a text entry.
        int format = -1, delimiter = ddTab;
        DataChoiceOfFilterIndex(c.index, format, delimiter);
        EXPECT_EQ(format, c.format);
        // Text entries set their delimiter (comma-delimited files were written with the old one);
        // the others keep it.
        EXPECT_EQ(delimiter, c.format == dfText ? c.delimiter : ddTab);
    }
    EXPECT_EQ(DataFileFilter(),
              "Space delimited text files (*.txt)|*.txt|Tab delimited text files (*.txt)|*.txt|Comma delimited text "
              "files (*.csv)|*.csv|Colon delimited text files (*.txt)|*.txt|Custom delimited text files "
              "(*.txt)|*.txt|XML files (*.xml)|*.xml|HTML files (*.htm)|*.htm|Microsoft Excel files "
              "(*.xls)|*.xls|JSON files (*.json)|*.json");
}

TEST(ExportDecisions, DelimitersAndNativeFiles)
{
    // The second argument counts only for ddCustom, which takes its first character and falls back
    // to a space when it is empty.
    EXPECT_EQ(DelimiterChar(ddSpace, "x"), ' ');
    EXPECT_EQ(DelimiterChar(ddTab, "x"), '\t');
    EXPECT_EQ(DelimiterChar(ddComma, "x"), ',');
    EXPECT_EQ(DelimiterChar(ddColon, "x"), ';');
    EXPECT_EQ(DelimiterChar(ddCustom, "|x"), '|');
    EXPECT_EQ(DelimiterChar(ddCustom, ""), ' ');
    EXPECT_EQ(NativeFileFilter(nfBinary), "Plotwise files (*.duv)|*.duv");
    EXPECT_EQ(NativeFileFilter(nfText), "Plotwise files (*.txt)|*.txt");
    EXPECT_EQ(NativeFileFilter(nfXML), "Plotwise files (*.xml)|*.xml");
}

TEST(ExportDecisions, ButtonsWorkWhereTheTabHasSomethingToGive)
{
    struct Case {
        int tab;
        bool hasData;
        int native;
        bool mail;
        TExportButtons expected;
    };
    // Without mail just Send goes off. The binary native form also loses Copy and View, which text
    // and XML keep. The data tab with no data gives nothing, while the picture tab does not need
    // data.
    const Case cases[] = {
        {etPicture, false, nfBinary, true, {true, true, true, false, true}},
        {etPicture, false, nfBinary, false, {true, true, false, false, true}},
        {etNative, true, nfBinary, true, {false, true, true, false, false}},
        {etNative, true, nfText, true, {true, true, true, true, true}},
        {etNative, true, nfXML, false, {true, true, false, true, true}},
        {etData, true, nfText, true, {true, true, true, false, true}},
        {etData, false, nfText, true, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const TExportButtons b = ExportButtonsEnabled(c.tab, c.hasData, c.native, c.mail);
        SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.native));
        EXPECT_EQ(b.Copy, c.expected.Copy);
        EXPECT_EQ(b.Save, c.expected.Save);
        EXPECT_EQ(b.Send, c.expected.Send);
        EXPECT_EQ(b.View, c.expected.View);
        EXPECT_EQ(b.Preview, c.expected.Preview);
    }
}

// ---------------------------------------------------------------- the window

namespace {

// config_ and chart_ are declared before form_, so they outlive it, and the scripted services in
// ui_ outlive the scope that installs them. form_ is built with the fixture, before SetUp starts
// the export modules; what it offers is filled in when it is shown.
class ExportDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartExportModules();
        FillBarChart(chart_);
        // The cast relies on FillBarChart making a bar series first. Tests look this series up as
        // Rain in the list and in the saved files.
        auto* bars = static_cast<TBarSeries*>(chart_.GetSeries(0));
        bars->SetTitle("Rain");
        scope_ = std::make_unique<TScopedUiServices>(ui_);
    }
    // Panel has to be set before show, since showing fills the formats, sizes and series from it.
    void Show()
    {
        form_.Panel = &chart_;
        form_.show();
    }
    qbtest::ScopedConfigDir config_;
    TChart chart_;
    TScriptedUiServices ui_;
    std::unique_ptr<TScopedUiServices> scope_;
    TDuvExportForm form_;
    TempDir dir_;
};

}  // namespace

TEST_F(ExportDialogTest, ShowingFillsTheFormatsSizesAndSeries)
{
    Show();
    EXPECT_EQ(form_.windowTitle(), "Export Dialog");
    ASSERT_EQ(form_.ListFormats->count(), 2);
    EXPECT_EQ(form_.ListFormats->item(0)->text(), "as Bitmap");
    EXPECT_EQ(form_.ListFormats->item(1)->text(), "as Metafile");
    EXPECT_EQ(form_.SelectedFormat()->ClassName(), "TBMPExportFormat");
    EXPECT_EQ(form_.EWidth->value(), 400);
    EXPECT_EQ(form_.EHeight->value(), 250);
    // Entry 0 stands for all series, so the count is one more than the number of series in the
    // chart.
    ASSERT_EQ(form_.CBSeries->count(), 2);
    EXPECT_EQ(form_.CBSeries->itemText(0), "(all)");
    EXPECT_EQ(form_.CBSeries->itemText(1), "Rain");
    EXPECT_EQ(form_.Delimiter(), ddTab);
    EXPECT_EQ(form_.DataFormat(), dfText);
    EXPECT_TRUE(form_.PictureTabs->isTabVisible(0)) << "the bitmap has options";
    EXPECT_EQ(form_.PictureTabs->currentWidget(), form_.PageOptions);
}

TEST_F(ExportDialogTest, WidthAndHeightKeepThePanelsAspect)
{
    Show();
    // The ratio is 400 / 250 = 1.6: a width of 800 gives 800 / 1.6 = 500, and a height of 100
    // gives 100 * 1.6 = 160. The format receives the same pair the boxes show.
    form_.EWidth->setValue(800);
    EXPECT_EQ(form_.EHeight->value(), 500);
    EXPECT_EQ(form_.SelectedFormat()->Width, 800);
    EXPECT_EQ(form_.SelectedFormat()->Height, 500);
    form_.EHeight->setValue(100);
    EXPECT_EQ(form_.EWidth->value(), 160);
    form_.CBAspect->setChecked(false);
    // With the box off the sides are independent: 300 / 1.6 would be 187.5, but the height stays
    // 100.
    form_.EWidth->setValue(300);
    EXPECT_EQ(form_.EHeight->value(), 100);
}

TEST_F(ExportDialogTest, TheFileSizeLabelShowsTheSizeOfThePicture)
{
    Show();
    form_.PictureTabs->setCurrentWidget(form_.PageSize);
    EXPECT_EQ(form_.LSize->text(), "?");
    // The size is worked out when the box is ticked; until then the label holds a question mark.
    form_.CBFileSize->setChecked(true);
    // 400 x 250 in 24 bits: rows of 1200 bytes and the 54-byte header.
    EXPECT_EQ(form_.LSize->text(), "300054 bytes");
    // The scale reaches the format but leaves the bitmap's width and height alone, so the byte
    // count stays the same.
    form_.CBScale->setCurrentText("2");
    EXPECT_FLOAT_EQ(form_.SelectedFormat()->Scale, 2.0f);
    EXPECT_EQ(form_.LSize->text(), "300054 bytes");
}

// A data save writes the format and the delimiter of the chosen filter entry; a name typed
// without an extension takes the entry's.
TEST_F(ExportDialogTest, DataSavesWriteTheChosenFormatAndDelimiter)
{
    Show();
    form_.Tabs->setCurrentIndex(etData);
    struct Case {
        int filterIndex;
        std::string start;  // the first bytes
        std::string holds;  // found in the file
        const char* extension;
    };
    // An empty start matches any file, as substr(0, 0) is empty, and an empty holds is found at
    // once. The spreadsheet row gives its length of 2 outright and is judged by its first bytes
    // alone.
    const Case cases[] = {
        {1, "", "Mon 10", ".txt"},         {2, "", "Mon\t10", ".txt"},   {3, "", "Mon,10", ".csv"},
        {4, "", "Mon;10", ".txt"},         {5, "", "Mon 10", ".txt"},     {6, "<?xml", "<series", ".xml"},
        {7, "<table", "<td>10</td>", ".htm"}, {8, std::string("\x09\x08", 2), "", ".xls"}, {9, "{", "\"Rain\"", ".json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterIndex);
        const std::string typed = dir_.file("data" + std::to_string(c.filterIndex));
        ui_.Push(TUiAnswer::SaveFile(typed, c.filterIndex));
        form_.SaveClick();
        EXPECT_FALSE(std::filesystem::exists(typed));
        const std::string file = typed + c.extension;
        const std::string bytes = qbtest::ReadFileBytes(file);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        EXPECT_NE(bytes.find(c.holds), std::string::npos) << bytes.substr(0, 200);
        // Entries 1 to 5 are all text. Above that the format is the index less 5, so entry 6 gives
        // 1, the value of dfXML, and entry 9 gives 4.
        EXPECT_EQ(form_.DataFormat(), c.filterIndex > 5 ? c.filterIndex - 5 : dfText);
        // The next save proposes the entry just chosen.
        EXPECT_EQ(DataFilterIndex(form_.DataFormat(), form_.Delimiter()), c.filterIndex <= 5 ? c.filterIndex : c.filterIndex);
    }
    // One question for each save: the nine rows leave nine log entries. This has to be counted
    // before the save below adds another.
    ASSERT_EQ(ui_.Log().size(), std::size(cases));
    EXPECT_EQ(ui_.Log()[0].Text, DataFileFilter());
    // A name with an extension of its own keeps it.
    ui_.Push(TUiAnswer::SaveFile(dir_.file("rain.dat"), 3));
    form_.SaveClick();
    EXPECT_NE(qbtest::ReadFileBytes(dir_.file("rain.dat")).find("Mon,10"), std::string::npos);
}

// The filter entry chosen decides what a picture save writes, whichever format the list shows
// and whatever the typed name ends with; a name without an extension takes the entry's. Each file
// is judged by its signature and by an outside reader.
TEST_F(ExportDialogTest, PictureSavesWriteTheFormatOfTheChosenEntry)
{
    Show();
    enum Kind { kBitmap, kEnhanced, kOldStyle };
    struct Case {
        int row;          // the format shown in the list
        int filterIndex;  // 1 bitmaps, 2 enhanced metafiles, 3 metafiles
        const char* typed;
        const char* written;
        Kind kind;
    };
    // The rows set the listed format, the filter entry and the typed ending against each other. In
    // the fifth, the list shows metafiles, the name ends in bmp and entry 3 is chosen: c5.bmp then
    // holds an old-style metafile.
    const Case cases[] = {
        {0, 3, "c1", "c1.wmf", kOldStyle},     {1, 3, "c2.wmf", "c2.wmf", kOldStyle},
        {1, 1, "c3.bmp", "c3.bmp", kBitmap},   {0, 2, "c4", "c4.emf", kEnhanced},
        {1, 3, "c5.bmp", "c5.bmp", kOldStyle}, {1, 2, "c6.wmf", "c6.wmf", kEnhanced},
        {0, 1, "c7", "c7.bmp", kBitmap},
    };
    // The lengths are passed because a plain literal would be cut at its first zero byte.
    const std::string enhanced("\x01\0\0\0", 4), oldStyle("\x01\0\x09\0", 4), placeable("\xD7\xCD\xC6\x9A", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        form_.ListFormats->setCurrentRow(c.row);
        ui_.Push(TUiAnswer::SaveFile(dir_.file(c.typed), c.filterIndex));
        form_.SaveClick();
        // The check box belongs to the metafile options page, so it may not exist yet, and it says
        // nothing about a bitmap save.
        if (auto* shown = form_.findChild<QCheckBox*>("CBEnhanced"); shown && c.kind != kBitmap) {
            EXPECT_EQ(shown->isChecked(), c.kind == kEnhanced) << "the options show what the save wrote";
        }
        const std::string file = dir_.file(c.written);
        const std::string bytes = qbtest::ReadFileBytes(file);
        // Bytes 40 to 43 are read below; a shorter file would make substr throw or return too
        // little.
        ASSERT_GT(bytes.size(), 44u);
        const std::string svg = dir_.file(std::string(c.written) + ".svg");
        int rc = 0;
        std::string out;
        switch (c.kind) {
        case kBitmap:
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            EXPECT_EQ(QImage(QString::fromStdString(file), "BMP").size(), QSize(400, 250));
            // This continue belongs to the for loop, so bitmaps skip the converter result checked
            // after the switch.
            continue;
        case kEnhanced:
            EXPECT_EQ(bytes.substr(0, 4), enhanced);
            EXPECT_EQ(bytes.substr(40, 4), " EMF");
            out = storetest::RunCommand("emf2svg-conv -i '" + file + "' -o '" + svg + "'", rc);
            break;
        case kOldStyle:
            // Two headers are accepted, as an old-style metafile may start with a placeable header
            // or directly with the standard one.
            EXPECT_TRUE(bytes.substr(0, 4) == placeable || bytes.substr(0, 4) == oldStyle) << bytes.substr(0, 4);
            out = storetest::RunCommand("wmf2svg -o '" + svg + "' '" + file + "'", rc);
            break;
        }
        ASSERT_EQ(rc, 0) << out;
        EXPECT_FALSE(svgjudge::ReadSvg(svg).empty()) << "the reader found the chart's drawing";
    }
}

// The metafile format has options, so the dialog saves it with them: the file holds the chart,
// as the outside reader of enhanced metafiles sees it.
TEST_F(ExportDialogTest, AMetafileSavedWithItsOptionsHoldsTheChart)
{
    Show();
    form_.ListFormats->setCurrentRow(1);
    ASSERT_EQ(form_.SelectedFormat()->ClassName(), "TEMFExportFormat");
    // Passing false asks for options that already exist, so choosing the row has to be what made
    // them.
    ASSERT_NE(form_.SelectedFormat()->Options(false), nullptr) << "the options page made the options";
    auto* enhanced = form_.findChild<QCheckBox*>("CBEnhanced");
    ASSERT_NE(enhanced, nullptr);
    EXPECT_TRUE(enhanced->isChecked());
    const std::string file = dir_.file("chart.emf");
    ui_.Push(TUiAnswer::SaveFile(file, 2));
    form_.SaveClick();
    ASSERT_GT(std::filesystem::file_size(file), 0u);

    const std::string svg = dir_.file("chart.svg");
    int rc = 0;
    const std::string out = storetest::RunCommand("emf2svg-conv -i '" + file + "' -o '" + svg + "'", rc);
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> texts;
    std::size_t shapes = 0;
    for (const svgjudge::TSvgItem& item : svgjudge::ReadSvg(svg)) {
        if (!item.text.isEmpty()) texts.push_back(item.text.trimmed().toStdString());
        if (!item.points.empty()) ++shapes;
    }
    EXPECT_GT(shapes, 0u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mon"), texts.end()) << "the bottom axis' first label";
}

TEST_F(ExportDialogTest, NativeSavesAddTheFormatsExtensionToANameWithout)
{
    Show();
    form_.Tabs->setCurrentIndex(etNative);
    form_.RBXML->setChecked(true);
    EXPECT_TRUE(form_.BView->isEnabled());
    ui_.Push(TUiAnswer::SaveFile(dir_.file("chart"), 1));
    form_.SaveClick();
    EXPECT_EQ(qbtest::ReadFileBytes(dir_.file("chart.xml")).substr(0, 5), "<?xml");
    // A name typed with an extension of its own keeps it.
    form_.RBText->setChecked(true);
    ui_.Push(TUiAnswer::SaveFile(dir_.file("m1-text.duv"), 1));
    form_.SaveClick();
    // The name keeps duv though the content is text: the chosen radio button, not the ending,
    // decides what is written.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("m1-text.txt")));
    EXPECT_EQ(qbtest::ReadFileBytes(dir_.file("m1-text.duv")).substr(0, 7), "object ");
    form_.RBXML->setChecked(true);
    form_.RBBinary->setChecked(true);
    EXPECT_FALSE(form_.BView->isEnabled());
    EXPECT_FALSE(form_.BCopy->isEnabled());
    EXPECT_TRUE(form_.LNativeSize->text().endsWith(" bytes"));
}

// A long native save shows the progress window and writes what a save without one writes; its
// Cancel leaves no file, and an earlier file of the name as it was.
TEST_F(ExportDialogTest, ALongNativeSaveShowsProgressAndItsCancelWritesNothing)
{
    Show();
    auto* bars = static_cast<TBarSeries*>(chart_.GetSeries(0));
    // The extra points make the save long enough to be watched and cancelled part-way; i % 97
    // keeps the values between 0 and 96.
    for (int i = 0; i < 20'000; ++i) bars->AddPointY(i % 97);
    form_.Tabs->setCurrentIndex(etNative);
    // The object lives until the test ends, so it is in force for each save below; a case fails if
    // no window is seen.
    const TProgressTiming immediate(0, 0);
    enum { fBinary, fText, fXml };
    QRadioButton* const radios[] = {form_.RBBinary, form_.RBText, form_.RBXML};
    const struct {
        const char* name;
        int form;
        std::string file;
        bool cancel;
        const char* before;  // an earlier file of that name, or nullptr
    } cases[] = {
        {"binary", fBinary, "chart.duv", false, nullptr},
        {"text", fText, "chart.txt", false, nullptr},
        {"XML", fXml, "chart.xml", false, nullptr},
        {"XML cancelled", fXml, "none.xml", true, nullptr},
        {"text cancelled over an earlier file", fText, "kept.txt", true, "earlier"},
        {"XML cancelled over an earlier file", fXml, "kept.xml", true, "earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radios[c.form]->setChecked(true);
        const std::string path = dir_.file(c.file);
        // The earlier file has to exist before the save starts, or the cancel would have nothing
        // to preserve.
        if (c.before) qbtest::WriteFileBytes(path, c.before);
        ui_.Push(TUiAnswer::SaveFile(path, 1));
        std::string shown;
        QTimer watch;
        // SaveClick returns only when the save is over, so the window is looked at from a timer
        // that fires while the save handles events. With an interval of 0 it fires at each turn of
        // the event loop. shown stays empty if no window came up, which the check after the save
        // reports.
        watch.callOnTimeout([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != "ProgressWindow" || !top->isVisible()) continue;
                shown = top->windowTitle().toStdString();
                // Cancel is pressed from inside the running save, just in the rows that ask for
                // it.
                if (auto* cancel = top->findChild<QAbstractButton*>("BtnCancel"); cancel && c.cancel) cancel->click();
            }
        });
        watch.start(0);
        form_.SaveClick();
        watch.stop();
        EXPECT_EQ(shown, "Export");
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->objectName() == "ProgressWindow" && top->isVisible());
        if (c.cancel) {
            EXPECT_EQ(std::filesystem::exists(path), c.before != nullptr);
            if (c.before) {
                EXPECT_EQ(qbtest::ReadFileBytes(path), c.before);
            }
            continue;
        }
        const std::string plain = dir_.file("plain-" + c.file);
        if (c.form == fXml) SaveChartToXMLFile(chart_, plain);
        else SaveChartToFile(chart_, plain, true, c.form == fText);
        EXPECT_TRUE(qbtest::ReadFileBytes(path) == qbtest::ReadFileBytes(plain)) << "the bytes differ";
    }
    // Three saved files, their three plain copies and the two earlier ones, kept.txt and kept.xml,
    // make eight; none.xml must be absent.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 8) << "no temporary file is left";
}

TEST_F(ExportDialogTest, SendMailsTheTemporaryFileThroughXdgEmail)
{
    // The fake program has to be in place before the availability is reset, and the reset before
    // Show, so that the dialog finds it when it decides on Send.
    FakeProgram mail("xdg-email", 0);
    ResetMailAvailability();
    Show();
    ASSERT_TRUE(form_.BSend->isEnabled());
    form_.BSend->click();
    const std::string file = ExportTempFolder() + "/Plotwise.bmp";
    EXPECT_EQ(mail.Arguments(), "--subject\nPlotwise\n--attach\n" + file + "\n");
    EXPECT_EQ(qbtest::ReadFileBytes(file).substr(0, 2), "BM");

    form_.Tabs->setCurrentIndex(etData);
    form_.CBDelimiter->setCurrentIndex(ddComma);
    form_.BSend->click();
    EXPECT_NE(mail.Arguments().find("Plotwise.csv"), std::string::npos);
    // The remembered answer is dropped, so a later test does not inherit it.
    ResetMailAvailability();
}

TEST_F(ExportDialogTest, WithoutXdgEmailSendIsDisabled)
{
    {
        // The block ends the empty path before the last reset, so the next question about mail is
        // answered with the real one.
        EmptyPath none;
        ResetMailAvailability();
        Show();
        EXPECT_FALSE(form_.BSend->isEnabled());
        form_.Tabs->setCurrentIndex(etData);
        EXPECT_FALSE(form_.BSend->isEnabled());
        EXPECT_TRUE(form_.BSave->isEnabled());
    }
    ResetMailAvailability();
}

TEST_F(ExportDialogTest, TheDataPreviewShowsTheExportExceptForSpreadsheets)
{
    Show();
    form_.Tabs->setCurrentIndex(etData);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents, so
    // the tab shown does not matter.
    EXPECT_TRUE(form_.MemoPreview->isHidden());
    form_.CBPreview->setChecked(true);
    EXPECT_FALSE(form_.MemoPreview->isHidden());
    EXPECT_TRUE(form_.MemoPreview->toPlainText().contains("Mon\t10"));
    // Each change of a data setting has to redraw the preview at once: Mon, a tab and 10 become
    // Mon|10 with no other call.
    form_.CBDelimiter->setCurrentIndex(ddCustom);
    EXPECT_TRUE(form_.ECustom->isEnabled());
    form_.ECustom->setText("|");
    EXPECT_TRUE(form_.MemoPreview->toPlainText().contains("Mon|10"));
    form_.CBDataFormat->setCurrentIndex(dfExcel);
    EXPECT_TRUE(form_.MemoPreview->isHidden());
    form_.CBDataFormat->setCurrentIndex(dfJSON);
    EXPECT_TRUE(form_.DataTabs->isTabVisible(2));
    EXPECT_FALSE(form_.CBEncoding->isEnabled());
    form_.CBSeriesFormat->setChecked(true);
    EXPECT_FALSE(form_.CBValueFormat->isEnabled());
}

// In a maximised window the Include boxes stay one under the other at the top of their page,
// as in a small one, instead of spreading over its height.
TEST_F(ExportDialogTest, IncludeBoxesStayTogetherInATallWindow)
{
    Show();
    form_.Tabs->setCurrentIndex(2);  // Data
    form_.DataTabs->setCurrentIndex(0);
    ASSERT_TRUE(form_.CBColors->isVisible());
    const auto spacing = [this] { return form_.CBColors->y() - form_.CBIndex->y(); };
    form_.resize(520, 430);
    // Pending layout work is done while events are handled; without this the measurement could
    // read old positions.
    QApplication::processEvents();
    const int small = spacing();
    form_.resize(1366, 740);
    QApplication::processEvents();
    qbtest::ScreenShotIfAsked("export-dialog-include-tall");
    EXPECT_EQ(spacing(), small);
    // Equal spacing could also mean that both windows spread, so the distance has a limit too:
    // boxes 20 pixels high allow less than 4 * 28 = 112.
    EXPECT_LT(spacing(), 4 * (form_.CBIndex->height() + 8));
}

TEST_F(ExportDialogTest, ClosingKeepsTheDialogsSize)
{
    Show();
    form_.resize(520, 430);
    form_.close();
    // The second dialog is not shown, so the size has to be stored on closing and read back while
    // constructing.
    TDuvExportForm again;
    EXPECT_EQ(again.size(), QSize(520, 430));
}

// The dialog reaches its panel only through Panel, which forgets a panel freed elsewhere: shown
// again it offers nothing, and no other road (a "Tag" left on the window) brings the freed
// panel back.
TEST_F(ExportDialogTest, APanelFreedWhileTheDialogLivesIsForgotten)
{
    // The same dialog serves both passes, first left open after the panel is freed, then hidden
    // and shown again.
    for (bool shownAgain : {false, true}) {
        SCOPED_TRACE(shownAgain ? "shown again" : "still showing");
        TComponentPtr<TChart> panel(new TChart(nullptr));
        FillBarChart(*panel);
        form_.Panel = panel.get();
        // This leaves the panel's address on the window as a plain number, which stays behind once
        // the panel is freed; following it would reach freed memory.
        form_.setProperty("Tag", QVariant::fromValue(reinterpret_cast<quintptr>(panel.get())));
        form_.show();
        ASSERT_EQ(form_.CBSeries->count(), 2);
        ASSERT_NE(form_.SelectedFormat(), nullptr);
        panel.reset();
        if (shownAgain) {
            form_.hide();
            form_.show();
            EXPECT_EQ(form_.ListFormats->count(), 0);
        }
        EXPECT_EQ(form_.Panel.Get(), nullptr);
        EXPECT_FALSE(form_.HasData());
        EXPECT_EQ(form_.CreateDataExporter(), nullptr);
        // No format made for the freed panel is reached: nothing is drawn, no file asked for.
        EXPECT_EQ(form_.SelectedFormat(), nullptr);
        form_.Tabs->setCurrentIndex(etPicture);
        // Ticking the box would normally work out a size; with no format the label has to stay a
        // question mark.
        form_.CBFileSize->setChecked(true);
        form_.RefreshFileSize();
        EXPECT_EQ(form_.LSize->text(), "?");
        // No answer is queued, since the click has to return before asking for a file.
        form_.SaveClick();
        EXPECT_EQ(form_.MakeTempExportFile(), "");
        // Hiding makes the next pass's show a real one, as show does nothing on a window already
        // visible.
        form_.hide();
    }
}

// The series list follows the chart while the dialog is open: a series freed there leaves the
// list, and the export is made only for series that are still there.
TEST_F(ExportDialogTest, ASeriesFreedWhileTheDialogIsOpenLeavesTheSeriesList)
{
    auto* snow = new TBarSeries(&chart_);
    snow->SetTitle("Snow");
    snow->SetParentChart(&chart_);
    snow->AddPointY(3, "Mon");
    Show();
    ASSERT_EQ(form_.CBSeries->count(), 3);
    for (const char* chosen : {"Snow", "Rain"}) {
        form_.CBSeries->setCurrentIndex(form_.CBSeries->findText(chosen));
        const std::unique_ptr<TDuvExportData> exporter = form_.CreateDataExporter();
        auto* data = dynamic_cast<TSeriesData*>(exporter.get());
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->Series(), nullptr);
        EXPECT_EQ(data->Series()->Title(), chosen);
    }
    // The freed series is the one selected, the case in which a stale choice could lead the
    // exporter to it.
    form_.CBSeries->setCurrentIndex(form_.CBSeries->findText("Snow"));
    snow->Free();
    ASSERT_EQ(form_.CBSeries->count(), 2);
    EXPECT_EQ(form_.CBSeries->findText("Snow"), -1);
    for (int i = 0; i < form_.CBSeries->count(); ++i) {
        form_.CBSeries->setCurrentIndex(i);
        const std::unique_ptr<TDuvExportData> exporter = form_.CreateDataExporter();
        auto* data = dynamic_cast<TSeriesData*>(exporter.get());
        ASSERT_NE(data, nullptr);
        // Entry 0 exports all series and so names none; entry 1 has to be Rain, which is series 0
        // of the chart.
        EXPECT_EQ(data->Series(), i == 0 ? nullptr : chart_.GetSeries(0));
    }
}

TEST_F(ExportDialogTest, EveryControlHasAnAccessibleName)
{
    Show();
    for (QWidget* w : form_.findChildren<QWidget*>()) {
        // Widgets a user operates need the name; labels, frames and pages are passed over.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QSpinBox*>(w) &&
            !qobject_cast<QLineEdit*>(w) && !qobject_cast<QListWidget*>(w))
            continue;
        // An editable combo box or a spin box holds a line edit of its own, and the name belongs
        // to the outer widget. Names starting with qt_ mark parts made by Qt itself.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (qobject_cast<QSpinBox*>(w->parentWidget())) continue;
        if (w->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString() << " "
                                                     << w->metaObject()->className();
    }
}

// ---------------------------------------------------------------- options forms

TEST_F(ExportDialogTest, BitmapOptionsResetTheDepthWhenShownAndPreviewTheBitmap)
{
    TBMPExportFormat format;
    format.Panel = &chart_;
    TBMPOptions options(&format);
    options.CBColors->setCurrentIndex(3);
    EXPECT_EQ(format.Options(false)->PixelFormat, 3);
    options.CBMono->setChecked(true);
    EXPECT_FALSE(options.CBColors->isEnabled());
    EXPECT_TRUE(format.Options(false)->Monochrome);
    // Showing sets the depth back to entry 0, in the box and in the format, although 3 was chosen
    // before.
    options.show();
    EXPECT_EQ(options.CBColors->currentIndex(), 0);
    EXPECT_EQ(format.Options(false)->PixelFormat, 0);
    ASSERT_FALSE(options.Image1->pixmap().isNull());
    EXPECT_EQ(options.Image1->pixmap().size(), QSize(400, 250));
    EXPECT_FALSE(options.BFilters->isEnabled()) << "no filter editor installed";
    TBMPOptions empty(nullptr);
    empty.show();
    EXPECT_TRUE(empty.Image1->pixmap().isNull());
}

TEST_F(ExportDialogTest, MetafileOptionsSwitchTheKind)
{
    TEMFExportFormat format;
    format.Panel = &chart_;
    // The options are made before the form, which then starts with the enhanced kind ticked.
    format.Options(true);
    TEMFOptions options(&format);
    EXPECT_TRUE(options.CBEnhanced->isChecked());
    options.show();
    EXPECT_FALSE(options.Image1->pixmap().isNull());
    options.CBEnhanced->setChecked(false);
    EXPECT_FALSE(format.Enhanced());
    EXPECT_EQ(format.FileExtension(), "wmf");
}
