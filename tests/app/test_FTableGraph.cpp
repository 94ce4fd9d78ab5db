// The graph strip of the table window: its controls and the look of its chart, Add line and Add
// points against the pairs python3-dbfread reads from the same file, the series following the
// dataset, the warnings, and the toolbar's pictures judged by emf2svg-conv and wmf2svg.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/FInfo.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_MainForm.h"
#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvLisB.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/support_Svg.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DBChart.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/output/widgets/DuvCommaBar.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/db/Table.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"

namespace {

// The chart modules as the program starts them, once for the test program.
void StartChartModules()
{
    // The initializer of a function-local static runs on the first call only, so each fixture can
    // call this function and the modules are still set up a single time.
    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        InitializeChartSeriesModules();
        InitializeChartOutputModules();
        InitializeChartOutputWidgetModules();
        InitializeChartEditorModules();
        return true;
    }();
    (void)started;
}

// One row of the test table. An empty size leaves the SIZE field unset when the row is appended,
// which is how the NULL gets into the file.
struct Record {
    int id;
    int year, month, day;
    std::optional<double> size;
    const char* name;
};

// Dates out of order, a NULL size, and a text that reads as a number.
const Record kGraphRecords[] = {
    {1, 2024, 3, 5, 2.5, "Anna"},
    {2, 2024, 1, 10, -10.25, "Bob"},
    {3, 2024, 2, 20, std::nullopt, "Cyril"},
    {4, 2023, 12, 31, 7, "12"},
};

// One point as both sides print it: X, then Y or nothing for a NULL.
std::string Pair(double x, std::optional<double> y)
{
    // Six fixed decimals on both sides let a C++ double and a Python float be compared as text. ID
    // 2 with SIZE -10.25 gives "2.000000|-10.250000", and ID 3 with its NULL size gives
    // "3.000000|".
    char text[80];
    std::snprintf(text, sizeof text, "%.6f|", x);
    std::string pair = text;
    if (y) {
        std::snprintf(text, sizeof text, "%.6f", *y);
        pair += text;
    }
    return pair;
}

// Gives the points of a series in the form DbfPairs uses. A null point becomes an empty Y, so
// whatever number the series stores for it doesn't enter the comparison. Sorting drops the order
// of the points, so a match proves the same pairs with the same repeats, not the same sequence.
std::vector<std::string> SeriesPairs(const TChartSeries& series)
{
    std::vector<std::string> pairs;
    for (int i = 0; i < series.PointCount(); ++i)
        pairs.push_back(Pair(series.GetXValue(i),
                             series.IsNullPoint(i) ? std::nullopt : std::optional<double>(series.GetYValue(i))));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The (X, Y) pairs of two fields as dbfread reads them; dates as days since 1899-12-30.
std::vector<std::string> DbfPairs(const std::string& path, const std::string& x, const std::string& y)
{
    // The arguments are the file, the X field and the Y field. A date turns into a day count, so
    // 2024-01-10 prints as 45301.000000, and a text goes through float(), which accepts "12". Only
    // Y may be NULL: a missing X would make float() raise. The encoding has to agree with the code
    // page the fixture sets.
    const char* const script = R"(
import sys, datetime
from dbfread import DBF
def number(v):
    if isinstance(v, datetime.date): return float((v - datetime.date(1899, 12, 30)).days)
    return float(v)
for r in DBF(sys.argv[1], encoding='cp1250'):
    x, y = r[sys.argv[2]], r[sys.argv[3]]
    print('%.6f|%s' % (number(x), '' if y is None else '%.6f' % number(y)))
)";
    // The lines are sorted here and not in the script, so both lists are put in order by the same
    // std::string comparison.
    std::vector<std::string> pairs = dbtest::Lines(dbtest::RunPython(script, {path, x, y}));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The texts of an SVG's text elements run together (wmf2svg writes one per character).
std::string JoinedSvgTexts(const std::string& path)
{
    std::string text;
    for (const svgjudge::TSvgItem& item : svgjudge::ReadSvg(path))
        if (item.tag == "text") text += item.text.toStdString();
    return text;
}

// Runs a converter through the shell and expects exit status 0. Each part is wrapped in single
// quotes, so a path may hold spaces but no single quote. A failed ASSERT leaves only this
// function, not the test that called it; the command line is shown with the failure.
void Convert(const std::vector<std::string>& command)
{
    std::string line;
    for (const std::string& part : command) line += "'" + part + "' ";
    ASSERT_EQ(std::system((line + ">/dev/null 2>&1").c_str()), 0) << line;
}

// Sets up a real DBF file of four records, a table open on it and a table window showing that
// table through a data source. The tests press the window's own buttons, and message boxes and
// file dialogs are answered from a script in ui_. A test pushes an answer before the click that
// needs it, and the destructor fails the test if an answer is left over.
class FormTableGraphTest : public testing::Test {
protected:
    FormTableGraphTest()
    {
        StartChartModules();
        // The same code page DbfPairs names to dbfread. It is program-wide state, as is
        // CommonDirectory, so the destructor puts both back.
        SetProgramCodePage(1250);
        CommonDirectory = qbtest::ShippedCommonFolder();
        path_ = dir_.file("survey.dbf");
        table_.SetTableName(path_);
        // The field definitions must be in place before CreateTable, which writes the file from
        // them. These names are also the ones the window offers in its X and Y lists, in this
        // order.
        table_.FieldDefs().Add("ID", ftInteger).Precision = 6;
        table_.FieldDefs().Add("DAY", ftDate);
        table_.FieldDefs().Add("SIZE", ftFloat, 2).Precision = 8;
        table_.FieldDefs().Add("NAME", ftString, 12);
        table_.CreateTable();
        table_.Open();
        // The rows are written before the window exists, so the window starts with four records.
        // Appending leaves the table on the last one, hence the First that follows.
        for (const Record& r : kGraphRecords) Append(r);
        table_.First();
        link_.SetDataSet(&table_);
        // The fixture keeps a plain pointer and doesn't delete the window itself: closing it and
        // running the deferred deletes does that. A test that closes the window must not use
        // window_ afterwards.
        window_ = new TFormTable;
        SetupTableWindow(window_, 409);
        window_->resize(700, 520);
        ShowTableWindow(window_, 0, &link_);
    }
    ~FormTableGraphTest() override
    {
        CloseTableWindows();
        // A deferred delete normally waits for an event loop, and none runs here. Handling it now
        // makes the window go before the table it shows is closed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        table_.Close();
        EXPECT_EQ(ui_.Pending(), 0) << "a scripted answer was not asked for";
        // The streamed message is evaluated only when the expectation fails, so front() isn't
        // called on an empty list.
        EXPECT_TRUE(ui_.Failures().empty()) << ui_.Failures().front();
        FreeLngModules();
        CommonDirectory.clear();
        SetProgramCodePage(0);
    }

    // Adds one record through the dataset, as a user's input would, so Post also tells whatever is
    // attached to the table. The table is left on the new record, and a test that cares about the
    // position has to move it back.
    void Append(const Record& r)
    {
        table_.Append();
        table_.FieldByName("ID").SetAsInteger(r.id);
        table_.FieldByName("DAY").SetAsDateTime(EncodeDate(r.year, r.month, r.day));
        if (r.size) table_.FieldByName("SIZE").SetAsFloat(*r.size);
        table_.FieldByName("NAME").SetAsString(r.name);
        table_.Post();
    }

    // Opens the strip and picks the two fields as a user does.
    void Choose(const std::string& x, const std::string& y, bool dates = false)
    {
        // The button toggles, so clicking it on a second Choose would hide the strip again.
        if (window_->PanelGraph->isHidden()) window_->BtnGraph->click();
        // The lists aren't editable, so setCurrentText selects the entry with this text and
        // changes nothing if there is none: a misspelt field name would quietly keep the earlier
        // choice. An empty string selects the blank first entry.
        window_->CB_X->setCurrentText(QString::fromStdString(x));
        window_->CB_Y->setCurrentText(QString::fromStdString(y));
        window_->CB_date->setChecked(dates);
    }

    // The series added last, or null when the chart has none. Tests call it straight after a click
    // to get the series that click made.
    TChartSeries* LastSeries() const
    {
        const int count = window_->DBChart->CountSeries();
        return count ? dynamic_cast<TChartSeries*>(window_->DBChart->GetSeries(count - 1)) : nullptr;
    }

    QWidget* ToolbarButton(int code) const { return window_->DuvCommander->ControlWidget(code); }

    // Members are destroyed in reverse order, so the directory declared first outlives the table
    // whose file it holds, and scope_ goes before the ui_ it refers to.
    qbtest::TempDir dir_;
    TScriptedUiServices ui_;
    TScopedUiServices scope_{ui_};
    std::string path_;
    TTable table_;
    TDataSource link_;
    TFormTable* window_ = nullptr;
};

TEST_F(FormTableGraphTest, GraphButtonTogglesTheStripAndFillsTheFieldLists)
{
    EXPECT_EQ(window_->BtnGraph->text(), "Graph");
    EXPECT_TRUE(window_->PanelGraph->isHidden());
    window_->BtnGraph->click();
    ASSERT_FALSE(window_->PanelGraph->isHidden());
    // The strip is the last pane of the splitter, so its height is the last of the sizes.
    EXPECT_EQ(window_->SplitterGraph->sizes().back(), 164);
    for (QComboBox* list : {window_->CB_X, window_->CB_Y}) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i));
        // The blank entry comes first and stands for no choice; after it come the fields in table
        // order.
        EXPECT_EQ(items, (QStringList{"", "ID", "DAY", "SIZE", "NAME"})) << list->objectName().toStdString();
        EXPECT_FALSE(list->isEditable()) << "a drop-down list";
    }
    struct Caption {
        QAbstractButton* control;
        const char* text;
    };
    for (const Caption& c : {Caption{window_->CB_date, "X axis in date format"}, Caption{window_->BtnAddPoints, "Add points"},
                             Caption{window_->BtnAddLine, "Add line"}}) {
        EXPECT_EQ(c.control->text(), c.text);
        EXPECT_EQ(c.control->accessibleName(), c.text);
    }

    // Choices survive hiding and showing the strip again.
    window_->CB_Y->setCurrentText("SIZE");
    // This click hides the strip and the next one shows it. X was never chosen, so it should still
    // be blank, while Y should keep SIZE.
    window_->BtnGraph->click();
    EXPECT_TRUE(window_->PanelGraph->isHidden());
    window_->BtnGraph->click();
    EXPECT_EQ(window_->CB_Y->currentText(), "SIZE");
    EXPECT_EQ(window_->CB_X->currentText(), "");
}

TEST_F(FormTableGraphTest, ChartHasTheFormsLookAndItsToolbar)
{
    TDBChart& chart = *window_->DBChart;
    EXPECT_EQ(chart.Name(), "DBChart");
    EXPECT_FALSE(chart.View3D());
    EXPECT_NE(dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas()), nullptr) << "the GDI+ canvas";
    EXPECT_EQ(chart.ColorPaletteIndex(), 13);
    // The text of the title's lines ends every line with CR LF, so a title of one line carries one
    // too.
    EXPECT_EQ(chart.Title()->Lines().Text(), "TDBChart\r\n");
    for (TDuvGradient* gradient : {chart.GetGradient(), chart.BackWall()->GetGradient()}) {
        EXPECT_TRUE(gradient->Visible());
        EXPECT_EQ(gradient->Direction(), gdBottomTop);
        EXPECT_EQ(gradient->StartColor(), TColor(0xEAEAEA));
        EXPECT_EQ(gradient->MidColor(), TColor(0xEAEAEA));
        EXPECT_EQ(gradient->EndColor(), clWhite);
    }
    EXPECT_FALSE(chart.BackWall()->Transparent());
    EXPECT_EQ(chart.LeftWall()->Color(), TColor(0xE0FFFF));
    EXPECT_EQ(chart.RightWall()->Color(), TColor(0xE0FFFF));
    for (TChartAxis* axis : chart.AxesList()) {
        EXPECT_EQ(axis->Axis()->Color(), TColor(0x404040));
        EXPECT_EQ(axis->Grid()->Color(), TColor(0xA9A9A9));
        EXPECT_EQ(axis->TicksInner()->Color(), TColor(0xA9A9A9));
        EXPECT_EQ(axis->Labels().Font()->Name(), "Verdana");
        EXPECT_EQ(axis->GetTitle()->Font()->Name(), "Verdana");
    }
    for (TDuvFont* font : {chart.Title()->Font(), chart.Foot()->Font(), chart.Legend()->Font()})
        EXPECT_EQ(font->Name(), "Verdana");
    EXPECT_EQ(chart.Foot()->Font()->Color(), clBlue);
    EXPECT_EQ(chart.Legend()->GetShadow()->Transparency(), 0);

    // The toolbar works on this chart, Edit included.
    TDuvCommander& commander = window_->DuvCommander->Commander();
    EXPECT_EQ(commander.Panel(), &chart);
    EXPECT_EQ(window_->DuvCommander->height(), 33);
    for (int code : {dcNormal, dcRotate, dcPrint, dcCopy, dcSave, dcEdit})
        EXPECT_TRUE(ToolbarButton(code)->isEnabled()) << code;
    chart.SetView3D(true);  // the toolbar enables its buttons again on a 3D change
    EXPECT_TRUE(ToolbarButton(dcEdit)->isEnabled());
    // The host widget and the window's DBChart pointer must lead to one and the same chart object,
    // or the checks above would describe a chart that isn't the one on screen.
    EXPECT_EQ(&window_->DBChartHost->Panel(), &chart);
}

// The toolbar's Edit opens the chart editor on the window's chart at its series list; what the
// editor changed in the 3D view shows on the toolbar's 3D button once it closes.
TEST_F(FormTableGraphTest, TheToolbarEditButtonOpensTheEditorAtTheSeriesList)
{
    TDBChart& chart = *window_->DBChart;
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    ASSERT_EQ(chart.CountSeries(), 1);
    const bool before = chart.View3D();
    struct Seen {
        bool opened = false;
        TCustomChart* chart = nullptr;
        QWidget* sub = nullptr;
        int rows = -1;
    } seen;
    // The click on Edit doesn't return until the editor closes, so the check has to be queued
    // before it. The timer fires inside the editor's own event loop. If the active modal window
    // isn't the chart editor, the callback returns at once and seen.opened stays false.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TChartEditForm*>(QApplication::activeModalWidget());
        if (!form) return;
        // In tree mode the chosen sheet shows in the tree's client panel instead of its tab.
        QWidget* list = form->TabSeriesList;
        const bool listShown = form->TreeActive() ? list->parentWidget() == form->TreeClient() && list->isVisible()
                                                  : form->MainPage->currentWidget() == form->TabChart &&
                                                        form->SubPage->currentWidget() == list;
        // Everything needed is copied out while the editor is open. After it closes, the sub
        // pointer is only compared with null and not followed, since the form may be gone by then.
        seen = {true, form->Chart(), listShown ? list : nullptr, form->LBSeries->count()};
        // Changes the chart behind the open editor, so the toolbar's 3D button has something to
        // catch up with. Closing the editor then ends the modal loop and lets the outer click
        // return.
        chart.SetView3D(!before);
        form->BClose->click();
    });
    dynamic_cast<QAbstractButton*>(ToolbarButton(dcEdit))->click();
    ASSERT_TRUE(seen.opened) << "the editor opened modally";
    EXPECT_EQ(seen.chart, &chart);
    EXPECT_NE(seen.sub, nullptr) << "at the series list";
    EXPECT_EQ(seen.rows, 1);
    EXPECT_EQ(chart.View3D(), !before);
    EXPECT_EQ(dynamic_cast<QAbstractButton*>(ToolbarButton(dc3D))->isChecked(), chart.View3D());
}

TEST_F(FormTableGraphTest, AddLineAndPointsDrawTheRecordsAsDbfreadReadsThem)
{
    // The third case leaves the date box unticked on a date field: X still holds day numbers such
    // as 45356 for 2024-03-05, and only the DateTime flag differs. The second case includes the
    // NULL size, which must come out as "45342.000000|" on both sides.
    const struct Case {
        const char* name;
        bool line;
        const char* x;
        const char* y;
        bool dates;
    } cases[] = {
        {"a line of SIZE over ID", true, "ID", "SIZE", false},
        {"points of SIZE over DAY as dates", false, "DAY", "SIZE", true},
        {"a line of ID over DAY, dates not ticked", true, "DAY", "ID", false},
        {"points of ID over a text that reads as numbers", false, "ID", "ID", false},
    };
    // The series of earlier cases stay on the chart, so the expected count grows by one per case
    // and the new series is the last.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(c.x, c.y, c.dates);
        (c.line ? window_->BtnAddLine : window_->BtnAddPoints)->click();
        ASSERT_EQ(window_->DBChart->CountSeries(), ++made) << "every click adds one more series";
        TChartSeries* series = LastSeries();
        EXPECT_EQ(dynamic_cast<TLineSeries*>(series) != nullptr, c.line);
        EXPECT_EQ(dynamic_cast<TPointSeries*>(series) != nullptr, !c.line);
        EXPECT_EQ(series->Title(), c.y);
        EXPECT_EQ(series->XValues()->DateTime(), c.dates);
        EXPECT_EQ(series->XValues()->ValueSource(), c.x);
        EXPECT_EQ(series->YValues()->ValueSource(), c.y);
        EXPECT_NE(series->Owner(), window_->DBChart) << "the window owns its series";
        EXPECT_EQ(SeriesPairs(*series), DbfPairs(path_, c.x, c.y));
    }
    EXPECT_TRUE(ui_.Log().empty());
}

TEST_F(FormTableGraphTest, PostedRecordsRefreshTheSeries)
{
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    TChartSeries* line = LastSeries();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->PointCount(), 4);

    // No events are processed between this post and the comparison, so the series must already be
    // up to date when Post returns.
    Append({5, 2024, 4, 1, 99.5, "Eva"});
    EXPECT_EQ(SeriesPairs(*line), DbfPairs(path_, "ID", "SIZE"));
    EXPECT_EQ(line->PointCount(), 5);

    table_.First();
    table_.Edit();
    // The first record is ID 1, so its pair changes from 2.500000 to -1.000000 while the number of
    // points stays at five.
    table_.FieldByName("SIZE").SetAsFloat(-1);
    table_.Post();
    EXPECT_EQ(SeriesPairs(*line), DbfPairs(path_, "ID", "SIZE"));

    // Deletes are gathered into one refill once the window's events run.
    table_.Last();
    // This removes ID 5 and the next Delete removes ID 1, which leaves IDs 2, 3 and 4. The refill
    // comes through the event queue, so processEvents has to run before the series is read.
    // dbfread skips records marked as deleted, so both sides see three.
    table_.Delete();
    table_.First();
    table_.Delete();
    QApplication::processEvents();
    EXPECT_EQ(SeriesPairs(*line), DbfPairs(path_, "ID", "SIZE"));
    EXPECT_EQ(line->PointCount(), 3);

    // The button asks for confirmation, so the Yes must be waiting before the click.
    ui_.Push(TUiAnswer::Press(mrYes));
    window_->BtnDelAll->click();
    QApplication::processEvents();
    EXPECT_EQ(line->PointCount(), 0);
}

// The bottom axis' last label sits on the chart rectangle's right edge, beside the legend: a wide
// one ("200,000") went under it. Its text stays clear of the legend whatever the largest X.
TEST_F(FormTableGraphTest, TheLastXLabelStaysClearOfTheLegend)
{
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    TDBChart& chart = *window_->DBChart;
    TChartAxis& axis = *chart.BottomAxis();
    // The value 4 is the largest ID already in the table, so the first pass appends nothing. The
    // other two add a record whose ID becomes the new maximum, and 999999 has as many digits as
    // the Precision of 6 given to ID.
    for (const int largest : {4, 200000, 999999}) {
        SCOPED_TRACE(largest);
        if (largest > 4) Append({largest, 2024, 5, 2, 2, "Last"});
        (void)window_->DBChartHost->grab();
        ASSERT_TRUE(chart.Legend()->Visible());
        const std::vector<TAxisLabelEntry> labels = axis.CalcLabels();
        ASSERT_FALSE(labels.empty());
        // Picks the label with the greatest value, so the test doesn't rely on the order in which
        // CalcLabels lists them.
        const auto last = std::max_element(labels.begin(), labels.end(),
                                           [](const TAxisLabelEntry& a, const TAxisLabelEntry& b) { return a.Value < b.Value; });
        // The label is centred on its pixel, so half its extent reaches to the right. The half is
        // rounded up: an extent of 45 gives (45 + 1) / 2 = 23 pixels.
        const int right = last->Pixel + (axis.LabelExtentOfValue(last->Value) + 1) / 2;
        EXPECT_LT(right, chart.Legend()->Bounds.Left) << last->Text << " reaches under the legend";
    }
}

TEST_F(FormTableGraphTest, EmptyFieldsAreWarnedAboutAndMakeNoSeries)
{
    const struct Case {
        const char* x;
        const char* y;
        const char* warning;
    } cases[] = {
        {"", "SIZE", "X field cannot be empty"},
        {"ID", "", "Y field cannot be empty"},
        {"", "", "X field cannot be empty"},
    };
    // Both buttons are tried with each pair. With both fields blank the expected warning is the
    // one about X, so X is checked first.
    for (const Case& c : cases) {
        for (QPushButton* button : {window_->BtnAddLine, window_->BtnAddPoints}) {
            SCOPED_TRACE(std::string(c.x) + "/" + c.y + " " + button->text().toStdString());
            Choose(c.x, c.y);
            ui_.Push(TUiAnswer::Press(mrOk));
            button->click();
            // This must stop the test when no message came, because back() on an empty log is
            // undefined.
            ASSERT_FALSE(ui_.Log().empty());
            EXPECT_EQ(ui_.Log().back().Text, c.warning);
            EXPECT_EQ(ui_.Log().back().MsgType, TMsgDlgType::mtWarning);
            EXPECT_EQ(ui_.Log().back().Buttons, TMsgDlgButtons(mbOK));
            EXPECT_EQ(window_->DBChart->CountSeries(), 0);
        }
    }
}

// A field whose value is no number for some record cannot be drawn on either axis: a warning
// names the field and the value, and the chart keeps no half-made series that would fail again
// on every later post.
TEST_F(FormTableGraphTest, FieldThatIsNoNumberIsNamedAndLeavesNoSeriesBehind)
{
    // A good series is made first, so the refusals below can be seen to leave it in place: the
    // count has to stay at 1, not merely return to 0.
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    ASSERT_EQ(window_->DBChart->CountSeries(), 1);

    const struct Case {
        const char* x;
        const char* y;
        const char* warning;
    } cases[] = {
        {"NAME", "SIZE", "The X field NAME holds \"Anna\", which is not a number: choose a field of numbers or dates."},
        {"ID", "NAME", "The Y field NAME holds \"Anna\", which is not a number: choose a field of numbers or dates."},
    };
    // Puts the table on ID 4, whose NAME "12" does read as a number. The warning must still name
    // "Anna" from the first record, so the check has to look through the records and then return
    // to this one.
    table_.Last();
    for (const Case& c : cases) {
        for (QPushButton* button : {window_->BtnAddLine, window_->BtnAddPoints}) {
            SCOPED_TRACE(std::string(c.x) + "/" + c.y + " " + button->text().toStdString());
            Choose(c.x, c.y);
            ui_.Push(TUiAnswer::Press(mrOk));
            // Counting from here shows that one click gives exactly one message, not one for each
            // bad record.
            const std::size_t before = ui_.Log().size();
            button->click();
            ASSERT_EQ(ui_.Log().size(), before + 1);
            EXPECT_EQ(ui_.Log().back().Text, c.warning);
            EXPECT_EQ(ui_.Log().back().MsgType, TMsgDlgType::mtWarning);
            EXPECT_EQ(window_->DBChart->CountSeries(), 1);
            EXPECT_EQ(table_.FieldByName("ID").AsInteger(), 4) << "the current record stays";
        }
    }
    EXPECT_NE(dynamic_cast<TLineSeries*>(LastSeries()), nullptr);

    const std::size_t messages = ui_.Log().size();
    // A refused series left on the chart would be refilled by this post and meet the text in NAME
    // again. The line of SIZE over ID just gains its fifth point.
    Append({5, 2024, 4, 1, 3, "Eva"});  // no message: the post and the remaining series go on
    EXPECT_EQ(LastSeries()->PointCount(), 5);
    EXPECT_EQ(ui_.Log().size(), messages);
}

// A memo field holds text: it is refused for either axis by name, unless its texts are numbers.
TEST(GraphFieldRefusal, NamesTheFieldAndTheFirstValueThatIsNoNumber)
{
    // Calls the check directly on a table, without a window. The directory is declared first so
    // that it is destroyed after the table that uses it.
    qbtest::TempDir dir;
    TTable table;
    table.SetTableName(dir.file("notes.dbf"));
    table.FieldDefs().Add("ID", ftInteger).Precision = 4;
    table.FieldDefs().Add("NOTES", ftMemo);
    table.FieldDefs().Add("COUNT", ftString, 8);
    table.CreateTable();
    table.Open();
    // The first note, "12", is a number and the second isn't, so looking at the first record alone
    // would wrongly accept NOTES. COUNT holds number texts throughout and must pass.
    const std::pair<const char*, const char*> records[] = {{"12", "3"}, {"windy morning", "4"}, {"7", "5"}};
    int id = 0;
    for (const auto& [note, count] : records) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(++id);
        table.FieldByName("NOTES").SetAsString(note);
        table.FieldByName("COUNT").SetAsString(count);
        table.Post();
    }
    table.First();
    EXPECT_EQ(GraphFieldRefusal(table, "NOTES", "Y"),
              "The Y field NOTES holds \"windy morning\", which is not a number: choose a field of numbers or dates.");
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1) << "the current record stays";
    // An empty result means the field is accepted.
    EXPECT_EQ(GraphFieldRefusal(table, "COUNT", "X"), "") << "texts that are numbers";
    EXPECT_EQ(GraphFieldRefusal(table, "ID", "X"), "");
    table.Close();
}

TEST_F(FormTableGraphTest, ToolbarSavesAndCopiesThePictureOfTheChart)
{
    // Ticking the date box makes the X labels dates, which is why the year 2024 can be looked for
    // in the saved pictures.
    Choose("DAY", "SIZE", true);
    window_->BtnAddLine->click();
    // Lets the pending layout happen, so the chart has its real size before it is saved, copied
    // and measured.
    QApplication::processEvents();
    ASSERT_GT(window_->DBChart->Width(), 100);

    // The save dialog's filter list names the two metafile kinds; find their places.
    ui_.Push(TUiAnswer::Cancel(TUiCallKind::SaveFile));
    static_cast<QAbstractButton*>(ToolbarButton(dcSave))->click();
    ASSERT_EQ(ui_.Log().size(), 1u);
    const std::string filter = ui_.Log().back().Text;
    // Turns a pattern into the 1-based filter index the save dialog uses. The filter is cut at
    // each '|' into alternating descriptions and patterns, counted from 0: a pattern in piece 1
    // gives 1 / 2 + 1 = 1 and one in piece 3 gives 2. The pattern must stand at the start of a
    // piece, and 0 means it wasn't found.
    auto indexOf = [&](const std::string& pattern) {
        int index = 0;
        std::size_t at = 0;
        for (int part = 0; at != std::string::npos; ++part, at = filter.find('|', at + 1))
            if (filter.compare(at ? at + 1 : 0, pattern.size(), pattern) == 0) return index = part / 2 + 1;
        return index;
    };
    const int emf = indexOf("*.emf"), wmf = indexOf("*.wmf");
    ASSERT_GT(emf, 0) << filter;
    ASSERT_GT(wmf, 0) << filter;

    // Both converters write to this one path, so each result has to be read before the next case
    // replaces it.
    const std::string svg = dir_.file("chart.svg");
    const struct Case {
        const char* file;
        int filterIndex;
        std::vector<std::string> convert;
    } cases[] = {
        {"strip.EMF", emf, {"/usr/bin/emf2svg-conv", "-i", dir_.file("strip.EMF"), "-o", svg}},
        {"strip.wmf", wmf, {"/usr/bin/wmf2svg", "-o", svg, dir_.file("strip.wmf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui_.Push(TUiAnswer::SaveFile(dir_.file(c.file), c.filterIndex));
        static_cast<QAbstractButton*>(ToolbarButton(dcSave))->click();
        Convert(c.convert);
        const std::string text = JoinedSvgTexts(svg);
        // The title, the date labels of the X axis, and a value of the legend.
        for (const char* shown : {"TDBChart", "2024", "-10.25"}) EXPECT_NE(text.find(shown), std::string::npos) << text;
    }

    // Emptied first, so an image found afterwards can only come from the copy button.
    QApplication::clipboard()->clear();
    static_cast<QAbstractButton*>(ToolbarButton(dcCopy))->click();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(window_->DBChart->Width(), window_->DBChart->Height()));
}

TEST_F(FormTableGraphTest, ClosingTheWindowTakesItsSeriesAndLeavesTheDatasetAlone)
{
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    window_->BtnAddPoints->click();
    window_->close();
    // Closing merely schedules the deletion. Once it has run, the global FormTable must be null as
    // well.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormTable, nullptr);
    // The two series were fed by this table. Posting after they are gone shows that the dataset no
    // longer reaches for them, and the count of 5 read back shows that the record arrived in the
    // file.
    Append({5, 2024, 4, 1, 3, "Eva"});
    EXPECT_EQ(dbtest::Lines(dbtest::RunPython("from dbfread import DBF\nimport sys\nprint(len(DBF(sys.argv[1])))", {path_})),
              std::vector<std::string>{"5"});
}

}  // namespace

namespace {
// Records the key codes passed to a chart's key event. It derives from TObject and leaves key
// unchanged, so listening doesn't alter what the chart does with the key.
struct TKeysHeard : TObject {
    std::vector<int> Keys;
    void KeyDown(TObject*, int& key, TShiftState) { Keys.push_back(key); }
};
}  // namespace

// The chart of the strip is a Tab stop that shows its focus, and the keys go to the chart (which
// hands them to its tools) while it has it.
TEST_F(FormTableGraphTest, TheChartIsATabStopThatShowsItsFocusAndTakesTheKeys)
{
    Choose("ID", "SIZE");
    window_->BtnAddLine->click();
    window_->activateWindow();
    // Focus belongs to the active window, so without this wait focusWidget() could be null when
    // the first Tab is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    TDuvPanelHost* host = window_->DBChartHost;
    // Taken before the focus moves, so it can be compared with the picture of the focused chart.
    const QImage unfocused = host->grab().toImage();
    window_->BtnAddLine->setFocus(Qt::TabFocusReason);
    // Each Tab goes to whichever widget has the focus at that moment. The limit of 40 steps turns
    // a chart that Tab can't reach into a failed assertion instead of an endless loop.
    for (int i = 0; i < 40 && QApplication::focusWidget() != host; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), host) << "Tab never reached the chart";
    EXPECT_NE(host->grab().toImage(), unfocused) << "the focus does not show";
    TKeysHeard heard;
    window_->DBChart->OnKeyDown = TEvent<void(TObject*, int&, TShiftState)>(&heard, &TKeysHeard::KeyDown);
    QTest::keyClick(host, Qt::Key_Right);
    QTest::keyClick(host, Qt::Key_Left);
    // The handler points at the local heard, while the chart lives on until the fixture is torn
    // down, so it is detached before heard goes out of scope.
    window_->DBChart->OnKeyDown = {};
    // The chart receives virtual key codes, not Qt's, in the order the keys were pressed and once
    // per click.
    EXPECT_EQ(heard.Keys, (std::vector<int>{VK_RIGHT, VK_LEFT}));
}
