/*
 * Drives a chart grid and its navigator with simulated keys, mouse clicks and direct calls, then
 * checks the series' points, the grid's model and the handlers that were called. A fixture test
 * adds series to the chart, calls Show to attach and focus the grid, and sends input through Key
 * and Type, which pick the open editor or the grid. Dialogs are answered by a scripted service, so
 * an answer has to be pushed before the input that opens the dialog. While series titles are shown
 * there are two header rows, so grid row r stands for point r - 2.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "chart/output/support_ChartGridTest.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

using namespace gridtest;
using Texts = std::vector<std::string>;

namespace {

// Records what the grid reports. A written text is kept as "col,row=value" in grid coordinates, so
// 12.5 typed for the first point of the first series is "2,2=12.5".
struct TGridEvents {
    int ColorChanges = 0;
    std::vector<std::string> Written;
    void ChangeColor(TCustomChartGrid*) { ++ColorChanges; }
    void SetEditText(TCustomChartGrid*, int col, int row, const std::string& value)
    {
        Written.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + value);
    }
};

struct TTopLeftCounter {
    int Count = 0;
    void Changed(TCustomChartGrid*) { ++Count; }
};

// Members are destroyed in reverse order of declaration, and that order matters here: the grid
// refers to the chart and to the handler objects, so they are declared before it.
class ChartGridTest : public testing::Test {
protected:
    // The handlers are connected before a test attaches a chart, so the records cover everything
    // from Show on.
    ChartGridTest()
    {
        StartGridModules();
        grid_.OnChangeColor = TChartGridNotifyEvent(&events_, &TGridEvents::ChangeColor);
        grid_.OnSetEditText = TSetEditEvent(&events_, &TGridEvents::SetEditText);
    }

    // Shows the grid on the chart with the current cell at (col, row).
    void Show(int col = 2, int row = 2)
    {
        // The chart comes first, because the cells exist only once the model has rows and columns.
        // Waiting for the window makes later cell rectangles and key events meaningful.
        grid_.SetChart(&chart_.Chart);
        grid_.resize(400, 300);
        grid_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid_));
        grid_.setFocus();
        grid_.SetCurrentCell(col, row);
    }
    // Keys go to the open editor, else to the grid, as the focus would take them.
    QWidget* KeyTarget()
    {
        // The editor is the widget set on the current index. If there is none, the key goes to the
        // grid, which may open an editor in answer to it.
        QWidget* editor = grid_.Editing() ? grid_.indexWidget(grid_.currentIndex()) : nullptr;
        return editor ? editor : static_cast<QWidget*>(&grid_);
    }
    // The editor closes through a queued call: it has run when Key returns.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(KeyTarget(), key, modifiers);
        QCoreApplication::processEvents();
    }
    void Type(const char* text)
    {
        // The target is looked up again for each character: with "12.5" the "1" goes to the grid
        // and opens the editor, and the rest goes into that editor.
        for (const char* c = text; *c; ++c) QTest::keyClick(KeyTarget(), *c);
    }
    // Gives null when no editor is open at the current cell, so callers dereference it only after
    // input that opens one.
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(grid_.indexWidget(grid_.currentIndex())); }

    TScriptedUiServices ui_;
    // Declared after ui_, which it refers to, so it is gone before the scripted service is.
    TScopedUiServices scoped_{ui_};
    TGridChart chart_;
    TGridEvents events_;
    TTopLeftCounter topLeft_;
    // Declared last, so it is destroyed first, while the chart and the handler objects above still
    // exist.
    TChartGrid grid_;
};

}  // namespace

// The row numbers show whole in their column, a six-digit one too.
TEST(ChartGridRowNumbers, TheWidestNumberFitsItsColumn)
{
    // This test runs without the fixture, whose constructor makes this call for the others.
    StartGridModules();
    for (const int points : {3, 150000}) {
        SCOPED_TRACE(points);
        TGridChart chart;
        chart.AddSeries(std::vector<double>(static_cast<std::size_t>(points), 1.0));
        TChartGrid grid;
        grid.SetChart(&chart.Chart);
        grid.resize(400, 300);
        grid.show();
        // Row numbers start at 0, so 3 points end at "2" and 150000 points at "149999", the
        // six-digit case.
        const QString widest = QString::number(points - 1);
        EXPECT_GT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(widest) + 2);
        // Short numbers must not shrink the column below its fixed minimum.
        EXPECT_GE(grid.columnWidth(0), TChartGrid::kIndexColumnWidth);
        if (points > 100000) {
            // The screenshot is of use only with the widest numbers in view, and these stand at
            // the end.
            grid.scrollToBottom();
            qbtest::ScreenShotIfAsked("data-grid-row-numbers");
        }
    }
}

// Covers a plain value and a null point in one series, and checks that each accepted edit reaches
// the handler once.
TEST_F(ChartGridTest, TypingValuesWritesThemIntoTheSeries)
{
    TChartSeries* series = chart_.AddSeries({1, 2, 3});
    // Makes point 1 null, which is grid row 3, for the second edit below.
    series->SetNull(1);
    Show(2, 2);
    Type("12.5");
    ASSERT_TRUE(grid_.Editing());
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid_.Editing());
    grid_.SetCurrentCell(2, 3);
    Type("4");  // a null point: the editor starts empty
    EXPECT_EQ(Editor()->text().toStdString(), "4");
    Key(Qt::Key_Return);
    EXPECT_EQ(YTexts(*series), (Texts{"12.5", "4", "3"}));
    // The point that was null ends up with the default colour as its stored one, like a point that
    // never had a colour of its own.
    EXPECT_EQ(series->StoredPointColor(1), clDefault);
    EXPECT_TRUE(series->DataLoaded);
    EXPECT_EQ(events_.Written, (Texts{"2,2=12.5", "2,3=4"}));
}

TEST_F(ChartGridTest, DeleteKeyClearsAValueToNull)
{
    TChartSeries* series = chart_.AddSeries({1, 2, 3});
    Show(2, 3);
    // Delete does not clear the point at once: it opens an empty editor, and the point turns null
    // when Return accepts the empty text.
    Key(Qt::Key_Delete);
    ASSERT_TRUE(grid_.Editing());
    EXPECT_EQ(Editor()->text().toStdString(), "");
    Key(Qt::Key_Return);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "null", "3"}));
    EXPECT_EQ(grid_.Model().CellText(2, 3), "2");  // a null point keeps its stored value
}

TEST_F(ChartGridTest, TypingPastThePointsAddsNullPointsUpToTheRow)
{
    chart_.AddSeries({1, 2, 3});
    TChartSeries* shorter = chart_.AddSeries({5});
    // Column 3 is the second series and row 4 is point 2. That series has only point 0, so the
    // edit has to create point 1 as a null as well as point 2 with the typed 9.
    Show(3, 4);
    Type("9");
    Key(Qt::Key_Return);
    EXPECT_EQ(YTexts(*shorter), (Texts{"5", "null", "9"}));
    // The point added to fill the gap gets an empty label.
    EXPECT_EQ(shorter->Labels().GetLabelText(1), "");
}

TEST_F(ChartGridTest, EscapeKeepsTheStoredValue)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    Show(2, 2);
    Type("77");
    ASSERT_TRUE(grid_.Editing());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid_.Editing());
    EXPECT_EQ(YTexts(*series), (Texts{"1", "2"}));
    // The model must give the stored value again, not the text left in the cancelled editor.
    EXPECT_EQ(grid_.Model().CellText(2, 2), "1");
    EXPECT_TRUE(events_.Written.empty());
}

// A text that is no number is not dropped silently: the user is told and the cell shows the
// stored value again.
TEST_F(ChartGridTest, TextThatIsNoNumberIsReported)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    Show(2, 3);
    // The message box opens while Return is being handled, so its answer has to be waiting
    // already.
    ui_.Push(TUiAnswer::Press(mrOk));
    Type("abc");
    Key(Qt::Key_Return);
    ASSERT_EQ(ui_.Log().size(), 1u);
    EXPECT_EQ(ui_.Log()[0].Text, "'abc' is not a valid floating point value");
    EXPECT_EQ(ui_.Log()[0].MsgType, TMsgDlgType::mtError);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "2"}));
    // Asks the Qt model for the shown text, with the row first and the column second, whereas
    // SetCurrentCell takes the column first.
    EXPECT_EQ(grid_.model()->index(3, 2).data().toString().toStdString(), "2");
    EXPECT_TRUE(events_.Written.empty());
}

// Runs each key sequence on a fresh chart and grid, so a row appended in one case cannot influence
// the next.
TEST_F(ChartGridTest, RowKeys)
{
    struct Case {
        const char* Name;
        std::vector<double> Ys;
        int Row;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
        Texts Want;
        int WantRows, WantRow;
    };
    // Row counts include the two header rows: two points and an appended one make 5 rows, with the
    // new point on row 4. Ctrl+Delete on row 3 removes point 1, so 1, 2, 3 becomes 1, 3. A series
    // without points still shows one empty row, which gives 3 rows and current row 2.
    const Case cases[] = {
        {"Insert appends a null row", {1, 2}, 2, {{Qt::Key_Insert, Qt::NoModifier}}, {"1", "2", "null"}, 5, 4},
        {"Down on the last row appends", {1, 2}, 3, {{Qt::Key_Down, Qt::NoModifier}}, {"1", "2", "null"}, 5, 4},
        {"Down then Up takes it back",
         {1, 2},
         3,
         {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}},
         {"1", "2"},
         4,
         3},
        {"Up on a last row the user did not append moves up", {1, 2}, 3, {{Qt::Key_Up, Qt::NoModifier}}, {"1", "2"}, 4, 2},
        {"Ctrl+Delete deletes the row", {1, 2, 3}, 3, {{Qt::Key_Delete, Qt::ControlModifier}}, {"1", "3"}, 4, 3},
        {"Ctrl+Delete on the only row keeps an empty row", {7}, 2, {{Qt::Key_Delete, Qt::ControlModifier}}, {}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridChart chart;
        TChartSeries* series = chart.AddSeries(c.Ys);
        TChartGrid grid;
        grid.SetChart(&chart.Chart);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        grid.SetCurrentCell(2, c.Row);
        // The keys go straight to the grid, as none of these sequences opens an editor.
        for (const auto& [key, modifiers] : c.Keys) QTest::keyClick(&grid, key, modifiers);
        EXPECT_EQ(YTexts(*series), c.Want);
        EXPECT_EQ(grid.Model().RowCount(), c.WantRows);
        EXPECT_EQ(grid.Row(), c.WantRow);
        grid.SetChart(nullptr);
    }
}

// Up takes back the appended point only: a point the user cleared on the last row stays.
TEST_F(ChartGridTest, UpKeepsAPointTheUserCleared)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    Show(2, 3);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Return);
    // The series now looks the same as after an appended row, with a null at its end. Only the way
    // it came about tells the grid to keep the point when Up follows.
    ASSERT_EQ(YTexts(*series), (Texts{"1", "null"}));
    Key(Qt::Key_Up);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "null"}));
    EXPECT_EQ(grid_.Row(), 2);
}

TEST_F(ChartGridTest, ColoursThroughTheColourDialog)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    // Showing colours puts the colour column at 1, so the cell chosen by Show is the colour of
    // point 0.
    grid_.SetShowColors(true);
    Show(1, 2);
    EXPECT_EQ(grid_.ColumnWidth(1), 40);
    EXPECT_EQ(grid_.ColumnWidth(0), 30);

    ui_.Push(TUiAnswer::ChooseColor(0x0000FF));
    // On a colour cell Return opens the colour dialog instead of a text editor.
    Key(Qt::Key_Return);
    EXPECT_EQ(series->GetPointColor(0), static_cast<TColor>(0x0000FF));
    EXPECT_EQ(events_.ColorChanges, 1);
    EXPECT_TRUE(series->DataLoaded);

    // Keeping the colour changes nothing.
    ui_.Push(TUiAnswer::ChooseColor(0x0000FF));
    // The model's index takes row, then column: this is row 2, column 1, the same cell as before.
    const QRect cell = grid_.visualRect(grid_.model()->index(2, 1));
    QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The count still stands at 1 from the first choice, so choosing the same colour again did not
    // call the handler.
    EXPECT_EQ(events_.ColorChanges, 1);

    grid_.SetCurrentCell(1, 3);
    // A cancelled dialog must leave point 1 without a colour of its own. Space is tried here as
    // another key that opens the dialog.
    ui_.Push(TUiAnswer::Cancel(TUiCallKind::Color));
    Key(Qt::Key_Space);
    EXPECT_EQ(series->StoredPointColor(1), clDefault);
    EXPECT_EQ(grid_.Model().CellPointColor(2), static_cast<TColor>(0x0000FF));
}

TEST_F(ChartGridTest, SeriesColourFromTheHeaderSymbol)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    Show();
    QHeaderView* header = grid_.TitleHeader();
    const int left = header->sectionViewportPosition(2);
    ui_.Push(TUiAnswer::ChooseColor(0x00FF00));
    // The double click lands 8 pixels inside the left edge of the first series' header section, on
    // its symbol. It changes the colour of the series as a whole, not of a single point.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + 8, 8));
    EXPECT_EQ(series->GetSeriesColor(), static_cast<TColor>(0x00FF00));
}

TEST_F(ChartGridTest, HeaderClickSelectsAColumnThenItsCell)
{
    chart_.AddSeries({1, 2, 3}, {"a", "b", "c"});
    TChartSeries* second = chart_.AddSeries({4, 5, 6});
    (void)second;
    Show(2, 3);
    grid_.HeaderClicked(3, false);
    // Three cells are selected, one for each point; the header rows are not part of it.
    EXPECT_EQ(grid_.selectionModel()->selectedIndexes().size(), 3);
    grid_.HeaderClicked(3, false);
    ASSERT_EQ(grid_.selectionModel()->selectedIndexes().size(), 1);
    // The second click on the same header narrows the selection to one cell. It lies in the
    // clicked column but keeps row 3, the row that was current before.
    EXPECT_EQ(grid_.selectionModel()->selectedIndexes()[0], grid_.model()->index(3, 3));
    grid_.HeaderClicked(1, false);  // the label column is left alone
    EXPECT_EQ(grid_.selectionModel()->selectedIndexes().size(), 1);
}

// Follows a series through its life in the grid: typing makes the first, Right on the last column
// adds one, and Left removes it again while it has no points.
TEST_F(ChartGridTest, SeriesChangesAddAndRemoveSeries)
{
    grid_.SetAllowSeriesChanges(true);
    Show(1, 2);
    Type("first");  // a label in an empty chart: the grid makes a series for it
    Key(Qt::Key_Return);
    ASSERT_EQ(chart_.Chart.CountSeries(), 1);
    auto* made = dynamic_cast<TChartSeries*>(chart_.Chart.GetSeries(0));
    EXPECT_EQ(made->Labels().GetLabelText(0), "first");

    grid_.SetCurrentCell(grid_.Model().ColCount() - 1, 2);
    Key(Qt::Key_Right);  // on the last column: one more series of the same class
    ASSERT_EQ(chart_.Chart.CountSeries(), 2);
    TCustomChartSeries* added = chart_.Chart.GetSeries(1);
    // Compares the addresses of the class descriptions, so the added series has to be of the very
    // same class and not just a related one.
    EXPECT_EQ(&added->ClassType(), &made->ClassType());
    EXPECT_EQ(added->Name(), "Series2");
    // The current cell has moved on to the new series, which is again the last column.
    EXPECT_EQ(grid_.Col(), grid_.Model().ColCount() - 1);
    Key(Qt::Key_Left);  // its last series has no points: freed
    EXPECT_EQ(chart_.Chart.CountSeries(), 1);

    grid_.SetAllowSeriesChanges(false);
    grid_.SetCurrentCell(grid_.Model().ColCount() - 1, 2);
    // The same key on the last column, now without permission to change the series, must add
    // nothing.
    Key(Qt::Key_Right);
    EXPECT_EQ(chart_.Chart.CountSeries(), 1);
}

TEST_F(ChartGridTest, ReadOnlyGridDoesNotEdit)
{
    TChartSeries* series = chart_.AddSeries({1, 2});
    grid_.SetReadOnly(true);
    // Row 3 is the last row, where Down would append a point in a grid that may be edited. Typing,
    // Insert and Ctrl+Delete would each have an effect there too.
    Show(2, 3);
    Type("5");
    Key(Qt::Key_Insert);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    Key(Qt::Key_Down);
    EXPECT_FALSE(grid_.Editing());
    EXPECT_EQ(YTexts(*series), (Texts{"1", "2"}));
}

TEST_F(ChartGridTest, NavigatorButtonsDriveTheGrid)
{
    TChartSeries* series = chart_.AddSeries({1, 2, 3});
    Show(2, 2);
    TChartGridNavigator navigator;
    navigator.SetGrid(&grid_);
    EXPECT_EQ(grid_.Navigator(), &navigator);
    auto enabled = [&](TDuvNavigateBtn index) { return navigator.Button(index)->isEnabled(); };
    auto states = [&] {
        std::string text;
        // Gives one character per button in the order of the enumeration, "1" for enabled, so a
        // single comparison covers the whole bar.
        for (int i = 0; i < kDuvNavButtonCount; ++i) text += enabled(static_cast<TDuvNavigateBtn>(i)) ? '1' : '0';
        return text;
    };
    auto click = [&](TDuvNavigateBtn index) { navigator.Button(index)->click(); };
    // First Prior Next Last Insert Delete Edit Post Cancel
    EXPECT_EQ(states(), "001111100");
    click(TDuvNavigateBtn::nbLast);
    EXPECT_EQ(grid_.Row(), 4);
    // On the last row Next and Last are off, just as First and Prior were off on the first row.
    // Post and Cancel stay off while no editor is open.
    EXPECT_EQ(states(), "110011100");
    click(TDuvNavigateBtn::nbPrior);
    EXPECT_EQ(grid_.Row(), 3);
    click(TDuvNavigateBtn::nbFirst);
    EXPECT_EQ(grid_.Row(), 2);
    click(TDuvNavigateBtn::nbNext);
    EXPECT_EQ(grid_.Row(), 3);

    click(TDuvNavigateBtn::nbEdit);
    ASSERT_TRUE(grid_.Editing());
    // With an editor open Insert, Delete and Edit are off, and Post and Cancel are on. The four
    // moves are enabled because row 3 lies between the first and the last point.
    EXPECT_EQ(states(), "111100011");
    Editor()->setText("8");
    click(TDuvNavigateBtn::nbPost);
    EXPECT_FALSE(grid_.Editing());
    EXPECT_EQ(YTexts(*series), (Texts{"1", "8", "3"}));

    click(TDuvNavigateBtn::nbEdit);
    // The text is put into the editor but never accepted, so Cancel has to drop it.
    Editor()->setText("99");
    click(TDuvNavigateBtn::nbCancel);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "8", "3"}));

    click(TDuvNavigateBtn::nbInsert);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "8", "3", "null"}));
    // Four points and two header rows make row 5 the last one. Insert made it current, which is
    // why the Delete that follows removes the new point.
    EXPECT_EQ(grid_.Row(), 5);
    click(TDuvNavigateBtn::nbDelete);
    EXPECT_EQ(YTexts(*series), (Texts{"1", "8", "3"}));

    // Without a chart there is nothing to move to or to edit, so the whole bar is disabled.
    grid_.SetChart(nullptr);
    EXPECT_EQ(states(), "000000000");
}

// A user clicks a cell, types, presses Tab, clicks "+" and types again: the keys after each
// mouse click on the navigator reach the grid's new row, not the navigator.
TEST_F(ChartGridTest, TypingAfterTheNavigatorsInsertFillsTheNewRow)
{
    TChartSeries* series = chart_.AddSeries({});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The window takes the grid as its child only for this test. The grid is a member of the
    // fixture and must be taken out again before the window is destroyed, since a QWidget deletes
    // its children.
    grid_.setParent(&window);
    layout->addWidget(&grid_);
    auto* navigator = new TChartGridNavigator(&window);
    layout->addWidget(navigator);
    navigator->SetGrid(&grid_);
    grid_.SetChart(&chart_.Chart);
    grid_.SetSeries(series);
    grid_.SetShowColors(true);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Being exposed is not enough here: QApplication reports a focus widget only while one of its
    // windows is active, and the keys below are sent to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto typeKeys = [](const char* text) {
        // The focus is asked for before each key, because the first character moves it from the
        // grid into the editor it opens.
        for (const char* c = text; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
        // Tab accepts the text, and the editor then closes through a queued call that
        // processEvents lets run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    auto insert = [&] {
        QAbstractButton* plus = navigator->Button(TDuvNavigateBtn::nbInsert);
        ASSERT_TRUE(plus->isEnabled());
        // A real mouse click is used because it can move the focus as a user's click does, which
        // click() would not.
        QTest::mouseClick(plus, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // Takes the first row below the headers and the last column, where the only series has its
    // values, without relying on fixed numbers.
    const QRect cell = grid_.visualRect(grid_.model()->index(grid_.Model().HeaderRowCount(), grid_.Model().ColCount() - 1));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, cell.center());
    typeKeys("5");
    insert();
    typeKeys("8");
    insert();
    typeKeys("3");
    // Takes the grid back from the window, which would otherwise delete a member object when it
    // goes out of scope.
    grid_.setParent(nullptr);
    EXPECT_EQ(YTexts(*series), (Texts{"5", "8", "3"}));
}

// Tries both orders of destruction: first the grid goes while the navigator lives on, then the
// other way round. The one that remains must hold no pointer to the one that is gone.
TEST_F(ChartGridTest, NavigatorForgetsAGridThatGoes)
{
    TChartGridNavigator navigator;
    {
        TChartGrid grid;
        navigator.SetGrid(&grid);
    }
    EXPECT_EQ(navigator.Grid(), nullptr);
    TChartGrid grid;
    {
        TChartGridNavigator gone;
        gone.SetGrid(&grid);
    }
    EXPECT_EQ(grid.Navigator(), nullptr);
}

TEST_F(ChartGridTest, VisualsMenuIsNamed)
{
    chart_.AddSeries({1});
    grid_.SetShowVisuals(cgsYes);
    // Adds a column of visuals behind the values, which puts it at 3 for this single series.
    Show(3, 2);
    EXPECT_EQ(grid_.Model().CellText(3, 2), "...");
    QMenu* menu = grid_.VisualsMenu();
    Texts captions;
    for (QAction* action : menu->actions()) captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions, (Texts{"Edit", "&Change...", "Delete"}));
    // Without a visual and without the editor hook, Enter leaves the point as it is.
    Key(Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ChartGridTest, EveryControlHasAnAccessibleName)
{
    TChartGridNavigator navigator;
    EXPECT_FALSE(grid_.accessibleName().isEmpty());
    EXPECT_FALSE(navigator.accessibleName().isEmpty());
    // findChildren searches the whole tree below the navigator, so a button nested in another
    // widget is checked as well.
    for (QAbstractButton* button : navigator.findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
}

namespace {

// Refuses editing in one column and allows it elsewhere. The initial -1 matches no column, so
// nothing is refused until a test sets RefusedCol.
struct TEditGate {
    int RefusedCol = -1;
    void Editing(TCustomChartGrid*, int col, int, bool& allow) { allow = col != RefusedCol; }
};

}  // namespace

TEST_F(ChartGridTest, F2StartsEditingWhereItIsAllowed)
{
    TChartSeries* source = chart_.AddSeries({1, 2});
    TChartSeries* dependent = chart_.AddSeries({});
    TChartSeries* other = chart_.AddSeries({5, 6});
    (void)source;
    (void)other;
    // The second series has no points of its own and takes them from the first. This dependence,
    // not a handler, is what must keep its cells from being edited.
    dependent->SetDataSource(source);
    dependent->NotifyDataChanged();
    TEditGate gate;
    grid_.OnEditingCell = TEditingCellEvent(&gate, &TEditGate::Editing);
    Show(2, 2);
    const int dependentCol = 3, otherCol = 4;
    // Makes sure that the column numbers used below really belong to the intended series.
    ASSERT_EQ(grid_.Model().Column(dependentCol).Series, dependent);
    Key(Qt::Key_F2);
    EXPECT_TRUE(grid_.Editing());
    // The editor starts with the value stored for point 0.
    EXPECT_EQ(grid_.EditStartText(), "1");
    Key(Qt::Key_Escape);
    grid_.SetCurrentCell(dependentCol, 2);
    Key(Qt::Key_F2);  // fed from a data source: not edited
    EXPECT_FALSE(grid_.Editing());
    // The handler is asked at each attempt, so changing the field now is enough to refuse the next
    // F2.
    gate.RefusedCol = otherCol;
    grid_.SetCurrentCell(otherCol, 2);
    Key(Qt::Key_F2);
    EXPECT_FALSE(grid_.Editing());
}

TEST_F(ChartGridTest, ColourOnAnEmptyChartMakesASeries)
{
    grid_.SetShowColors(true);
    // Without this permission the grid could not make the series that the chosen colour needs.
    grid_.SetAllowSeriesChanges(true);
    Show(1, 2);
    ui_.Push(TUiAnswer::ChooseColor(0x123456));
    Key(Qt::Key_Return);
    ASSERT_EQ(chart_.Chart.CountSeries(), 1);
    auto* made = dynamic_cast<TChartSeries*>(chart_.Chart.GetSeries(0));
    // Choosing a colour on the empty row creates one point to carry it.
    ASSERT_EQ(made->PointCount(), 1);
    EXPECT_EQ(made->GetPointColor(0), static_cast<TColor>(0x123456));
}

TEST_F(ChartGridTest, HandCursorOverColoursOfExistingPoints)
{
    chart_.AddSeries({1});
    grid_.SetShowColors(true);
    Show(2, 2);
    // With colours shown, column 1 holds the colour and the values have moved to column 3. The
    // index again takes the row first.
    const QPoint colour = grid_.visualRect(grid_.model()->index(2, 1)).center();
    const QPoint value = grid_.visualRect(grid_.model()->index(2, 3)).center();
    QTest::mouseMove(grid_.viewport(), colour);
    EXPECT_EQ(grid_.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(grid_.viewport(), value);
    EXPECT_EQ(grid_.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartGridTest, GradientFillsTheCellsFirst)
{
    chart_.AddSeries({1});
    EXPECT_EQ(grid_.PeekGradient(), nullptr);  // made on first read
    // Both ends get the same green, so the expected pixel does not depend on the gradient's
    // direction or on the place within the cell.
    grid_.Gradient()->SetStartColor(0x00FF00);
    grid_.Gradient()->SetEndColor(0x00FF00);
    grid_.Gradient()->SetVisible(true);
    Show(2, 2);
    grid_.SetCurrentCell(1, 2);  // the value cell is neither current nor selected
    grid_.clearSelection();
    const QRect cell = grid_.visualRect(grid_.model()->index(2, 2));
    const QImage image = grid_.viewport()->grab().toImage();
    // The pixel is taken 3 pixels from the left edge at half height, away from the cell's border
    // lines.
    EXPECT_EQ(QColor(image.pixel(cell.left() + 3, cell.center().y())), QColor(0, 255, 0));
}

TEST_F(ChartGridTest, Grid3DCellsAreEdited)
{
    auto* series = new TGridTestSeries(nullptr);
    series->SetParentChart(&chart_.Chart);
    // Fills the series as a grid of 2 by 3, which makes the 6 points counted below.
    series->FillGrid(2, 3);
    grid_.SetGrid3D(true);
    Show(2, 4);
    EXPECT_EQ(grid_.ColumnWidth(1), grid_.ColumnWidth(2));
    Type("5");
    Key(Qt::Key_Return);
    // In this mode a cell's row and column together choose the point, so Grid3DPointAt has to
    // translate the cell into the index.
    EXPECT_EQ(series->YValues()->GetValueAt(grid_.Model().Grid3DPointAt(2, 4)), 5);
    EXPECT_EQ(series->PointCount(), 6);
    Key(Qt::Key_Down);  // no rows are appended in grid 3D mode
    Key(Qt::Key_Down);
    EXPECT_EQ(series->PointCount(), 6);
}

TEST_F(ChartGridTest, TitlesOffKeepsThePointRowAndScrollingTellsTopLeft)
{
    std::vector<double> many(200, 1.0);
    chart_.AddSeries(many);
    // The counter lives as long as the grid: a handler's object is never gone before it.
    TTopLeftCounter& counter = topLeft_;
    grid_.OnTopLeftChanged = TChartGridNotifyEvent(&counter, &TTopLeftCounter::Changed);
    Show(2, 5);
    // Hiding the titles removes one of the two header rows, so point 3 moves from row 5 to row 4
    // and the current row has to follow it.
    grid_.SetShowSeriesTitles(false);
    EXPECT_EQ(grid_.Model().HeaderRowCount(), 1);
    EXPECT_EQ(grid_.Row(), 4);  // still point 3
    // Showing the grid and changing the titles may already have called the handler, so only the
    // increase from here on counts.
    const int before = counter.Count;
    // Row 150 lies far outside the visible part of a grid 300 pixels high, so making it current
    // has to scroll.
    grid_.SetRow(150);
    EXPECT_GT(counter.Count, before);
}

// A grid on its way out tells nobody: letting its model go scrolls it and moves its current
// cell, and the objects behind its handlers may be gone already.
TEST_F(ChartGridTest, AGridOnItsWayOutTellsNobody)
{
    chart_.AddSeries(std::vector<double>(200, 1.0));
    TGridEvents events;
    TTopLeftCounter topLeft;
    struct TAskCounter {
        int Count = 0;
        void Editing(TCustomChartGrid*, int, int, bool&) { ++Count; }
    } asks;
    // The grid is made with new so that the test can destroy it at a chosen moment, while the
    // counters are still there to be read.
    auto* grid = new TChartGrid;
    grid->OnChangeColor = TChartGridNotifyEvent(&events, &TGridEvents::ChangeColor);
    grid->OnSetEditText = TSetEditEvent(&events, &TGridEvents::SetEditText);
    grid->OnTopLeftChanged = TChartGridNotifyEvent(&topLeft, &TTopLeftCounter::Changed);
    grid->OnEditingCell = TEditingCellEvent(&asks, &TAskCounter::Editing);
    grid->SetChart(&chart_.Chart);
    grid->resize(400, 300);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    // Scrolls far down first, so that losing the model has both a scroll position and a current
    // cell to move.
    grid->SetRow(150);
    QCoreApplication::processEvents();
    const int topLefts = topLeft.Count, asked = asks.Count;
    // Proves that the handler is connected and does get called; otherwise equal counts after the
    // deletion would mean nothing.
    EXPECT_GT(topLefts, 0);
    delete grid;
    EXPECT_EQ(topLeft.Count, topLefts);
    EXPECT_EQ(asks.Count, asked);
    EXPECT_EQ(events.ColorChanges, 0);
    EXPECT_TRUE(events.Written.empty());
}

// Small grids hide their header rows, large ones scroll past them: either way the first data row
// is the top one, however far up the grid is scrolled, and the last point can be reached.
TEST_F(ChartGridTest, HeaderRowsNeverScrollIntoViewSmallOrLarge)
{
    // The two sizes lie on either side of the limit for hiding rows. Both passes use the fixture's
    // grid and chart, so each frees its series at the end.
    for (const int points : {5, TCustomChartGrid::kMostRowsToHide + 100}) {
        SCOPED_TRACE(points);
        std::vector<double> ys(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) ys[static_cast<std::size_t>(i)] = i % 7;
        chart_.AddSeries(ys);
        Show(2, 2);
        const int headerRows = grid_.Model().HeaderRowCount();
        // Looks up the row under a point just inside the viewport's top left corner, which is the
        // first row that can be seen.
        auto topRow = [this] { return grid_.indexAt(QPoint(5, 2)).row(); };
        EXPECT_EQ(topRow(), headerRows);
        grid_.scrollToBottom();
        QCoreApplication::processEvents();
        // The last row's centre has to lie inside the viewport, so a scroll range that ends too
        // early is noticed.
        const QModelIndex last = grid_.model()->index(grid_.Model().RowCount() - 1, 2);
        EXPECT_TRUE(grid_.viewport()->rect().contains(grid_.visualRect(last).center()));
        grid_.scrollToTop();
        QCoreApplication::processEvents();
        EXPECT_EQ(topRow(), headerRows);
        grid_.SetCurrentCell(2, headerRows);
        // Page Up from the first data row has nowhere to go: neither the current cell nor the view
        // may move into the header rows.
        Key(Qt::Key_PageUp);
        EXPECT_EQ(topRow(), headerRows);
        EXPECT_EQ(grid_.Row(), headerRows);
        while (chart_.Chart.CountSeries() > 0) chart_.Chart.GetSeries(chart_.Chart.CountSeries() - 1)->Free();
    }
}
