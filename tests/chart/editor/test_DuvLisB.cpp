/*
 * Drives the chart editor's series list, TChartListBox, with simulated mouse and key input and
 * checks what it draws, lists and reports. A shared fixture puts the list and a mirror combo box
 * on one window; tests add series to its chart, call Show to hand that chart to the list, act, and
 * then compare rows, series order and the events collected in TListEvents. Drawing is checked as
 * text, because a recording canvas takes the place of the chart's own. Dialogs are scripted: an
 * answer has to be pushed, or a gallery handler set, before the action that asks for it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "chart/editor/DuvLisB.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/Random.h"
#include "platform/ui/ScriptedUiServices.h"
#include "chart/graphics/CanvasHelpers.h"
#include "support/TestSupport.h"

namespace {

// Counts what the list tells its user.
struct TListEvents : public TObject {
    // The series pointers are kept in the order they were reported and are compared, not followed:
    // a series in Removed may be freed by the time a test looks at it.
    std::vector<TCustomChartSeries*> Active, Colors, Removed;
    std::vector<std::pair<TCustomChartSeries*, TCustomChartSeries*>> Orders;
    std::vector<int> DblClicks;
    // Others rises when the rows are refilled and also when a press or key makes a row current, so
    // tests take its value beforehand and check the difference.
    int Others = 0, Refreshes = 0;
    void ChangeActive(TObject*, TCustomChartSeries* s) { Active.push_back(s); }
    void ChangeColor(TObject*, TCustomChartSeries* s) { Colors.push_back(s); }
    void RemovedSeries(TObject*, TCustomChartSeries* s) { Removed.push_back(s); }
    void ChangeOrder(TObject*, TCustomChartSeries* a, TCustomChartSeries* b) { Orders.emplace_back(a, b); }
    void DblClick(TObject*, int index) { DblClicks.push_back(index); }
    void OtherItems(TObject*) { ++Others; }
    void Refresh(TObject*) { ++Refreshes; }
};

// Counts the chart's series events of one kind.
struct TSeriesEventCounter : public IPanelEventListener {
    // The one kind that counts. A counter for OrderChanged stays at 0 while series are added,
    // retitled or switched on and off.
    TSeriesEventKind Kind;
    int Count = 0;
    explicit TSeriesEventCounter(TSeriesEventKind kind) : Kind(kind) {}
    void PanelEvent(TDuvEvent& event) override
    {
        // A listener gets panel events of other types too; the cast gives null for those, and the
        // test on e keeps them from being read as series events.
        if (auto* e = dynamic_cast<TDuvSeriesEvent*>(&event); e && e->Event == Kind) ++Count;
    }
};

// Fixture with a chart, the list under test, its mirror combo box and the scripted services. After
// SetUp the list still has no chart, so a test can set up series first or check how the list
// behaves without one.
class ChartListBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        // The scripted dialogs answer for the editor from here until TearDown resets this. A test
        // sets its own handlers on dialogs afterwards, and the list's gallery calls end up there.
        installed.emplace(dialogs);
        chart.SetName("Chart1");
        host.resize(320, 200);
        auto* layout = new QVBoxLayout(&host);
        list = new TChartListBox(&host);
        mirror = new QComboBox(&host);
        mirror->setAccessibleName("Series");
        layout->addWidget(list);
        layout->addWidget(mirror);
        list->SetMirror(mirror);
        // Each handler writes into the one events object, so a test can also prove that something
        // was not reported, by finding its vector empty or its count unchanged.
        list->OnChangeActive = TNotifySeriesEvent(&events, &TListEvents::ChangeActive);
        list->OnChangeColor = TNotifySeriesEvent(&events, &TListEvents::ChangeColor);
        list->OnRemovedSeries = TNotifySeriesEvent(&events, &TListEvents::RemovedSeries);
        list->OnChangeOrder = TChangeOrderEvent(&events, &TListEvents::ChangeOrder);
        list->OnDblClickSeries = TDblClickSeriesEvent(&events, &TListEvents::DblClick);
        list->OnOtherItemsChange = TNotifyEvent(&events, &TListEvents::OtherItems);
        list->OnRefresh = TNotifyEvent(&events, &TListEvents::Refresh);
    }
    void TearDown() override { installed.reset(); }
    TScriptedEditorDialogs dialogs;
    std::optional<TScopedChartEditorServices> installed;
    // Makes a series owned by the chart and gives it its name and title before SetParentChart, so
    // a list that hears of the new series finds both in place. Without a title the row shows the
    // name instead. The four sample values have the indexes 0 to 3.
    template <class S>
    S* Add(const std::string& name, const std::string& title = {})
    {
        auto* series = new S(&chart);
        series->SetName(name);
        series->SetTitle(title);
        series->SetParentChart(&chart);
        series->FillSampleValues(4);
        return series;
    }
    // The first row painted alone, on a fresh recording, width pixels wide.
    void DrawFirstRow(int width, const TChartListRowState& state)
    {
        // Drops the calls of earlier paintings, so that Calls[0] is the first call of this row.
        Recording().Clear();
        QImage image(width, 24, QImage::Format_RGB32);
        QPainter painter(&image);
        // The canvas paints through the local painter for this one call. It is detached again
        // below because painter and image end with this method, while the recorded calls stay
        // readable.
        Recording().SetCanvas(&painter);
        list->DrawRow(Recording(), 0, TRect{0, 0, width, 24}, state);
        Recording().SetCanvas(nullptr);
    }
    // Names and titles differ on purpose, so a test can tell which of the two a row shows. Calling
    // it again after the chart was emptied points a, b and c at the new series; the old pointers
    // must not be used then.
    void ThreeLines()
    {
        a = Add<TLineSeries>("A", "Alpha");
        b = Add<TLineSeries>("B", "Beta");
        c = Add<TLineSeries>("C", "Gamma");
    }
    // Gives the list its chart, which fills the rows, and waits until the window is really on
    // screen, since focus, visibility and painting depend on that. A failed ASSERT leaves this
    // method but not the test that called it.
    void Show()
    {
        list->SetChart(&chart);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Swaps the chart's canvas for a recording one on the first call and returns the same one
    // later. The chart owns it and the fixture keeps a bare pointer, so a test that replaces the
    // canvas itself must not call this afterwards.
    TRecordingCanvas& Recording()
    {
        if (!recording) {
            auto canvas = std::make_unique<TRecordingCanvas>();
            recording = canvas.get();
            chart.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        }
        return *recording;
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }
    QStringList MirrorRows() const
    {
        QStringList rows;
        for (int i = 0; i < mirror->count(); ++i) rows << mirror->itemText(i);
        return rows;
    }
    // A point 5 pixels into the column and 12 pixels below the row's top, half of its 24. With the
    // columns all shown, row 2 of the check column gives (31, 60). Scrolling is not counted, so
    // the row has to lie on the unscrolled first page.
    QPoint At(int row, TChartListColumn column) const
    {
        return {list->ColumnLeft(column) + 5, row * TChartListBox::kItemHeight + 12};
    }
    // Lists names rather than titles, straight from the chart, so it shows the real order even if
    // the rows were out of step.
    std::vector<std::string> SeriesOrder() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < chart.CountSeries(); ++i) names.push_back(chart.GetSeries(i)->Name());
        return names;
    }

    TScriptedUiServices ui;
    // Takes ui when it is built, so ui has to be declared before it; it also ends before ui does.
    TScopedUiServices scoped{ui};
    TChart chart{nullptr};
    // Declared after the chart and so destroyed before it: the list, a child of this window, goes
    // while its chart still exists.
    QWidget host;
    TChartListBox* list = nullptr;
    QComboBox* mirror = nullptr;
    TListEvents events;
    TRecordingCanvas* recording = nullptr;
    TLineSeries *a = nullptr, *b = nullptr, *c = nullptr;
};

// The calls a row's painting left on the chart's canvas, without the background fills.
std::vector<std::string> RowCalls(TRecordingCanvas& canvas)
{
    std::vector<std::string> calls;
    // Background fills are left out here; RowStateDecidesTheColours checks them by themselves. The
    // other calls keep their order, which matters, as the symbol is drawn before the check box.
    for (const auto& call : canvas.Calls)
        if (call.Name != "FillRect") calls.push_back(call.Text());
    return calls;
}

TEST_F(ChartListBoxTest, RowsAreDrawnThroughTheChartCanvas)
{
    Add<TLineSeries>("Line1", "Line");
    Add<TBarSeries>("Bar1", "Bar")->SetColorEachPoint(true);
    Add<TPieSeries>("Pie1", "Pie");
    Show();
    Recording().Clear();
    // Grabbing paints the viewport at once, so the calls are there when the next statement reads
    // them. Each row repeats the first one's pattern 24 pixels lower: the box at 5 to 18 in row 0
    // stands at 29 to 42 in row 1.
    list->viewport()->grab();
    // Picture at the row's top, the symbol in the colour cell shrunk by 4 (the pie has no single
    // colour, so none), the 13 x 13 box 2 pixels into its column and centred, the title 1 pixel in.
    const std::vector<std::string> expected{
        "DrawGraphic(0,0,24,24)",   "Rectangle(45,5,63,19)",  "Rectangle(28,5,41,18)",
        "Polyline([31:11 33:14 38:8])", "TextOut(69,5,\"Line\")", "DrawGraphic(0,24,24,24)",
        "Rectangle(45,29,63,43)",   "Rectangle(28,29,41,42)", "Polyline([31:35 33:38 38:32])",
        "TextOut(69,29,\"Bar\")",   "DrawGraphic(0,48,24,24)", "Rectangle(28,53,41,66)",
        "Polyline([31:59 33:62 38:56])", "TextOut(69,53,\"Pie\")",
    };
    EXPECT_EQ(RowCalls(Recording()), expected);
}

TEST_F(ChartListBoxTest, HiddenColumnsMoveTheLaterOnesLeft)
{
    Add<TLineSeries>("Line1", "Line");
    Show();
    struct Case {
        const char* Name;
        TChartListColumn Hidden;
        std::vector<std::string> Calls;
    };
    // A hidden column takes its full width away from those after it. Without the picture
    // everything moves 26 pixels left: the box from 28 to 2, the symbol from 45 to 19, the text
    // from 69 to 43. The check column is 16 wide, so the text goes to 53. Hiding the title, the
    // last column, moves nothing.
    const Case cases[] = {
        {"picture hidden", lcIcon, {"Rectangle(19,5,37,19)", "Rectangle(2,5,15,18)", "Polyline([5:11 7:14 12:8])",
                                    "TextOut(43,5,\"Line\")"}},
        {"check hidden", lcActive, {"DrawGraphic(0,0,24,24)", "Rectangle(29,5,47,19)", "TextOut(53,5,\"Line\")"}},
        {"colour hidden", lcColor, {"DrawGraphic(0,0,24,24)", "Rectangle(28,5,41,18)", "Polyline([31:11 33:14 38:8])",
                                    "TextOut(43,5,\"Line\")"}},
        {"title hidden", lcTitle, {"DrawGraphic(0,0,24,24)", "Rectangle(45,5,63,19)", "Rectangle(28,5,41,18)",
                                   "Polyline([31:11 33:14 38:8])"}},
    };
    auto show = [&](TChartListColumn column, bool visible) {
        switch (column) {
        case lcIcon: list->SetShowSeriesIcon(visible); break;
        case lcActive: list->SetShowActiveCheck(visible); break;
        case lcColor: list->SetShowSeriesColor(visible); break;
        case lcTitle: list->SetShowSeriesTitle(visible); break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        show(c.Hidden, false);
        Recording().Clear();
        list->viewport()->grab();
        EXPECT_EQ(RowCalls(Recording()), c.Calls);
        // Shows the column again, so that the next case starts from a full row and hides a single
        // column.
        show(c.Hidden, true);
    }
}

TEST_F(ChartListBoxTest, RowStateDecidesTheColours)
{
    auto* line = Add<TLineSeries>("Line1", "Line");
    line->SetSeriesColor(clRed);
    Show();
    // The expected colours are read from the list's own palette, so the test holds under whatever
    // style and theme it runs with.
    const TColor base = FromQRgb(list->palette().color(QPalette::Active, QPalette::Base).rgb());
    const TColor highlight = FromQRgb(list->palette().color(QPalette::Active, QPalette::Highlight).rgb());
    const TColor highlightText = FromQRgb(list->palette().color(QPalette::Active, QPalette::HighlightedText).rgb());
    const TColor text = FromQRgb(list->palette().color(QPalette::Active, QPalette::Text).rgb());
    struct Case {
        const char* Name;
        // The three flags stand for selected, current and list focused, in that order, as the case
        // names spell out.
        TChartListRowState State;
        bool FontSeriesColor;
        TColor Back, Title;
    };
    // The highlight needs a selected row in a focused list. A row that is selected without the
    // focus, or just current, gets the inactive caption colour and normal text. The series colour
    // replaces the text colour on a plain row but gives way to the highlight text.
    const Case cases[] = {
        {"plain row", {false, false, true}, false, base, text},
        {"selected, focused list", {true, true, true}, false, highlight, highlightText},
        {"selected, unfocused list", {true, true, false}, false, TChartListBox::kInactiveCaption, text},
        {"current only, unfocused", {false, true, false}, false, TChartListBox::kInactiveCaption, text},
        {"focus row of a focused list", {false, true, true}, false, TChartListBox::kInactiveCaption, text},
        {"series colour", {false, false, true}, true, base, clRed},
        {"selected wins over series colour", {true, true, true}, true, highlight, highlightText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        list->SetFontSeriesColor(c.FontSeriesColor);
        DrawFirstRow(300, c.State);
        // Stops here if fewer than two calls were recorded, because the next lines index Calls[0]
        // and Calls[1].
        ASSERT_GE(Recording().Calls.size(), 2u);
        EXPECT_EQ(Recording().Calls[0].Text(), "FillRect(0,0,300,24)");
        EXPECT_EQ(Recording().Calls[0].BrushColor, c.Back);
        // Left of the title the row keeps the list's colour.
        EXPECT_EQ(Recording().Calls[1].Text(), "FillRect(0,0,66,24)");
        EXPECT_EQ(Recording().Calls[1].BrushColor, base);
        // The title is the last thing the row writes, so the font still holds its colour after the
        // drawing.
        EXPECT_EQ(Recording().Font().Color(), c.Title);
    }
}

// A title is written without its outer blanks, and one wider than its column ends in "..."
// inside it: 131 pixels from the title's start to the row's right edge, 7 pixels a character.
TEST_F(ChartListBoxTest, TitlesAreTrimmedAndCutToTheirColumn)
{
    struct Case {
        const char* Title;
        const char* Drawn;
    };
    // 131 / 7 leaves room for 18 characters. "Eighteen chars abc" has exactly 18 (126 pixels) and
    // stays whole. A longer title keeps 15 characters plus the three dots: "Humidity of the" fits
    // exactly, while the 15th character of "Temperature at " is a blank, which is dropped before
    // the dots.
    const Case cases[] = {
        {"  Pressure  ", "Pressure"},
        {"Eighteen chars abc", "Eighteen chars abc"},
        {"Temperature at the north gate, hourly", "Temperature at..."},
        {"   Humidity of the soil under the east field", "Humidity of the..."},
    };
    auto* series = Add<TLineSeries>("Line1");
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        series->SetTitle(c.Title);
        DrawFirstRow(200, {});
        const std::vector<std::string> texts = Recording().Texts("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "TextOut(69,5,\"" + std::string(c.Drawn) + "\")");
        // Checks the cut by measuring as well: "Humidity of the..." ends at 69 + 126 = 195, inside
        // the 200 pixel row.
        EXPECT_LE(69 + Recording().TextWidth(c.Drawn), 200);
    }
}

TEST_F(ChartListBoxTest, RadioStyleDrawsRoundBoxes)
{
    Add<TLineSeries>("Line1", "Line");
    Add<TLineSeries>("Line2", "Other")->SetActive(false);
    Show();
    chart.Legend()->SetCheckBoxes(true);
    chart.Legend()->SetCheckBoxesStyle(cbsRadio);
    EXPECT_EQ(list->CheckStyle(), cbsRadio);
    // The tick is a second ellipse 4 pixels inside the box: 28 + 4 = 32 on the left and 41 - 4 =
    // 37 on the right. An empty button is therefore known by its missing inner ellipse.
    Recording().Clear();
    list->viewport()->grab();
    // The active series' radio button is ticked, the inactive one's is empty.
    EXPECT_EQ(Recording().Texts("Ellipse"),
              (std::vector<std::string>{"Ellipse(28,5,41,18)", "Ellipse(32,9,37,14)", "Ellipse(28,29,41,42)"}));
}

TEST_F(ChartListBoxTest, ALegendShadowShrinksWhileTheSymbolIsDrawn)
{
    Add<TLineSeries>("Line1", "Line");
    Show();
    TDuvShadow* shadow = chart.Legend()->Symbol()->Shadow();
    shadow->SetVisible(true);
    shadow->SetSize(10);
    Recording().Clear();
    list->viewport()->grab();
    // The symbol (44,4)-(64,20) casts a shadow 3 pixels away, not 10.
    bool shadowAt3 = false;
    for (const auto& call : Recording().Calls)
        if (call.Args.rfind("47,7,", 0) == 0) shadowAt3 = true;
    EXPECT_TRUE(shadowAt3) << testing::PrintToString(Recording().Texts());
    // The smaller shadow is a passing state. The legend's own size has to be back after painting,
    // or drawing the list would change the chart, and AutoRepaint has to be on again so that later
    // changes still repaint it.
    EXPECT_EQ(shadow->HorizSize(), 10);
    EXPECT_EQ(shadow->VertSize(), 10);
    EXPECT_TRUE(chart.AutoRepaint);
}

TEST_F(ChartListBoxTest, APressFallsIntoTheColumnUnderIt)
{
    list->resize(300, 100);
    struct Case {
        const char* Name;
        int Hidden;  // -1: all shown
        int X, Column;
    };
    // With nothing hidden, the check starts at 26, the colour at 42 and the title at 68. Without
    // the picture the later two start at 16 and 42. A column number of -1 means the press hit
    // none, which happens right of the colour when the title is hidden.
    const Case cases[] = {
        {"picture", -1, 0, lcIcon},         {"picture's last pixel", -1, 25, lcIcon},
        {"check", -1, 26, lcActive},        {"colour", -1, 42, lcColor},
        {"title", -1, 68, lcTitle},         {"title at the right edge", -1, 290, lcTitle},
        {"no picture: check", lcIcon, 0, lcActive}, {"no picture: colour", lcIcon, 16, lcColor},
        {"no picture: title", lcIcon, 42, lcTitle}, {"no check: colour", lcActive, 26, lcColor},
        {"no check: title", lcActive, 52, lcTitle}, {"no colour: title", lcColor, 42, lcTitle},
        {"no title: colour", lcTitle, 60, lcColor}, {"no title: nothing right of it", lcTitle, 68, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A Hidden of -1 equals none of the columns, so the four calls then show them all. Setting
        // the four each time also undoes the case before.
        list->SetShowSeriesIcon(c.Hidden != lcIcon);
        list->SetShowActiveCheck(c.Hidden != lcActive);
        list->SetShowSeriesColor(c.Hidden != lcColor);
        list->SetShowSeriesTitle(c.Hidden != lcTitle);
        EXPECT_EQ(list->ColumnAt(c.X), c.Column);
    }
}

TEST_F(ChartListBoxTest, APressOnTheCheckTogglesThatRowsSeries)
{
    ThreeLines();
    Show();
    // Row 0 is current while row 2 is pressed, which proves that the press acts on the row under
    // the mouse and not on the current one.
    list->SetItemIndex(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(2, lcActive));
    EXPECT_FALSE(c->Active());
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(events.Active, (std::vector<TCustomChartSeries*>{c}));
    // As radio buttons the pressed series becomes the only active one.
    c->SetActive(true);
    chart.Legend()->SetCheckBoxesStyle(cbsRadio);
    chart.Legend()->SetCheckBoxes(true);
    ASSERT_EQ(list->CheckStyle(), cbsRadio);
    // The series is already on before the press. A plain toggle would switch it off; as a radio
    // button it has to stay on while the other two go off.
    b->SetActive(true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(1, lcActive));
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(b->Active());
    EXPECT_FALSE(c->Active());
    EXPECT_EQ(events.Active.back(), b);
}

TEST_F(ChartListBoxTest, DraggingARowExchangesTheSeries)
{
    ThreeLines();
    Show();
    // Counts at the chart, next to the list's own OnChangeOrder, to show that one exchange raises
    // a single chart event. The counter is a local, so it is removed from the chart before the
    // test ends.
    TSeriesEventCounter orders(TSeriesEventKind::OrderChanged);
    chart.AddListener(&orders);
    const QPoint from = At(0, lcTitle), to = At(2, lcTitle);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // A first move just beyond the platform's drag distance begins the drag; the second one
    // carries the row to its target.
    QTest::mouseMove(list->viewport(), from + QPoint(0, QApplication::startDragDistance() + 1));
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    chart.RemoveListener(&orders);
    // The two rows change places and the one between them stays. Moving the row to the end instead
    // would have given B, C, A.
    EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(orders.Count, 1);
    EXPECT_EQ(Rows(), (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(MirrorRows(), (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(events.Orders, (std::vector<std::pair<TCustomChartSeries*, TCustomChartSeries*>>{{a, c}}));
    // The dragged series stays selected at its new row, and the list's event names it first and
    // the series it was exchanged with second.
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->SelectedSeries(), a);
}

TEST_F(ChartListBoxTest, SomePressesNeverStartADrag)
{
    ThreeLines();
    Show();
    struct Case {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        bool AfterDoubleClick;
    };
    const Case cases[] = {
        {"shift", Qt::ShiftModifier, false},
        {"ctrl", Qt::ControlModifier, false},
        {"right after a double click", {}, true},
    };
    // Inside the loop c is the case and hides the fixture's series of that name. The order is not
    // reset between cases, so a drag that wrongly went through would also fail the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QPoint from = At(0, lcTitle), to = At(2, lcTitle);
        if (c.AfterDoubleClick) {
            list->SetItemIndex(0);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, c.Modifiers, from);
        } else {
            QTest::mousePress(list->viewport(), Qt::LeftButton, c.Modifiers, from);
        }
        QTest::mouseMove(list->viewport(), to);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, c.Modifiers, to);
        EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_TRUE(events.Orders.empty());
    }
}

TEST_F(ChartListBoxTest, MovingPastEitherEndDoesNothing)
{
    ThreeLines();
    Show();
    list->SetItemIndex(0);
    list->MoveUp();
    list->SetItemIndex(2);
    list->MoveDown();
    EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"A", "B", "C"}));
    // Checked before the last MoveUp, which does exchange two series. That move shows that the
    // quiet calls above were stopped by the ends of the list and not by a command that never
    // works.
    EXPECT_TRUE(events.Orders.empty());
    list->MoveUp();
    EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(MirrorRows(), (QStringList{"Alpha", "Gamma", "Beta"}));
}

TEST_F(ChartListBoxTest, InsertAddsThroughTheGalleryWhenAllowed)
{
    ThreeLines();
    Show();
    int asked = 0;
    // Stands in for the gallery: it creates the series and puts it into the chart, as the list
    // expects of it, and counts how often it was opened.
    dialogs.AddSeries = [&](QWidget*, TCustomChart& into) -> TChartSeries* {
        TCustomChart* target = &into;
        ++asked;
        auto* made = new TBarSeries(target);
        made->SetName("Bar9");
        made->SetParentChart(target);
        return made;
    };
    list->setFocus();
    list->AllowAddSeries = false;
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(asked, 0);
    list->AllowAddSeries = true;
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(asked, 1);
    // The new series has no title, so its row shows the name. It is also made the current row,
    // index 3 after the three lines.
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "Beta", "Gamma", "Bar9"}));
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ChartListBoxTest, DeleteAsksAboutTheSelection)
{
    struct Case {
        const char* Name;
        bool AskDelete;
        int Selected;
        const char* Question;  // none: nothing asked
        int Answer;
        QStringList Left;
    };
    // A single row is asked about by its title, with the line break in "Al\npha" shown as a blank;
    // several rows share one general text. Answering no keeps all three series, and with AskDelete
    // off no dialog opens, so that case has no question.
    const Case cases[] = {
        {"one row, cleaned title", true, 1, "Delete Al pha ?", mrYes, {"Beta", "Gamma"}},
        {"two rows", true, 2, "Delete (Selected Series) ?", mrYes, {"Gamma"}},
        {"answered no", true, 1, "Delete Al pha ?", mrNo, {"Al pha", "Beta", "Gamma"}},
        {"without asking", false, 2, nullptr, mrNone, {"Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an emptied chart and three new series. That clearing may itself be
        // reported, so events.Removed is cleared after it and before the key is pressed.
        chart.RemoveAndFreeSeries(nullptr);
        ThreeLines();
        a->SetTitle("Al\npha");
        Show();
        events.Removed.clear();
        list->AskDelete = c.AskDelete;
        list->SetItemIndex(0);
        if (c.Selected == 2) list->item(1)->setSelected(true);
        if (c.Question) ui.Push(TUiAnswer::Press(c.Answer));
        // Noted just before the key, so the log can be compared for this case alone: one more
        // entry if a question is expected, none if not.
        const std::size_t asked = ui.Log().size();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(Rows(), c.Left);
        EXPECT_EQ(MirrorRows(), c.Left);
        // A removal is reported per series: with two of three deleted one row is left, and 3 - 1 =
        // 2 events are expected.
        EXPECT_EQ(static_cast<int>(events.Removed.size()), 3 - c.Left.size());
        if (c.Question) {
            ASSERT_EQ(ui.Log().size(), asked + 1);
            EXPECT_EQ(ui.Log().back().Text, c.Question);
        } else {
            EXPECT_EQ(ui.Log().size(), asked);
        }
        EXPECT_EQ(chart.CountSeries(), c.Left.size());
    }
}

TEST_F(ChartListBoxTest, TheInPlaceEditWritesOnEnterUpAndDown)
{
    struct Case {
        const char* Name;
        Qt::Key Key;
        std::string Title;
    };
    const Case cases[] = {
        {"enter", Qt::Key_Return, "New"},
        {"escape", Qt::Key_Escape, "Beta"},
        {"up", Qt::Key_Up, "New"},
        {"down", Qt::Key_Down, "New"},
    };
    ThreeLines();
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts back the title that the case before may have changed to "New"; escape would
        // otherwise have nothing to prove.
        b->SetTitle("Beta");
        list->SetItemIndex(1);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* edit = list->TitleEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->text(), "Beta");
        // The edit covers the title part of row 1: it starts at 66, where the row's title
        // background begins, and at 1 * 24 = 24 from the top.
        EXPECT_EQ(edit->geometry(), QRect(66, 24, 216, 25));
        edit->setText("New");
        QTest::keyClick(edit, c.Key);
        EXPECT_FALSE(edit->isVisible());
        EXPECT_EQ(b->Title(), c.Title);
        EXPECT_EQ(list->item(1)->text().toStdString(), c.Title);
        // The focus has to return to the list, or the next F2 would not reach it.
        EXPECT_TRUE(list->hasFocus());
    }
}

TEST_F(ChartListBoxTest, DoubleClicksActByColumn)
{
    ThreeLines();
    b->SetSeriesColor(clRed);
    b->SetColorEachPoint(true);
    Show();
    list->SetItemIndex(1);
    int typeChanges = 0;
    // Returning the series' own class means OK without a change, so the test counts the opening of
    // the gallery and leaves the series as it is.
    dialogs.ChangeSeries = [&](QWidget*, TChartSeries*& series) -> const TClassInfo* {
        ++typeChanges;
        return &series->ClassType();
    };
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(1, lcIcon));
    EXPECT_EQ(typeChanges, 1);

    ui.Push(TUiAnswer::ChooseColor(clBlue));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(1, lcColor));
    EXPECT_EQ(b->SeriesColor(), clBlue);
    // Choosing a new colour also turns off the colouring by point, under which the single colour
    // would not show. The repeat below, with the same blue, leaves that switch on and sends no
    // event.
    EXPECT_FALSE(b->ColorEachPoint());
    EXPECT_EQ(events.Colors, (std::vector<TCustomChartSeries*>{b}));
    // The same colour again changes nothing.
    b->SetColorEachPoint(true);
    ui.Push(TUiAnswer::ChooseColor(clBlue));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(1, lcColor));
    EXPECT_TRUE(b->ColorEachPoint());
    EXPECT_EQ(events.Colors.size(), 1u);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(1, lcTitle));
    // The exact list {1} also proves that the double clicks on the picture and the colour were
    // handled by the list and not passed on to its user.
    EXPECT_EQ(events.DblClicks, (std::vector<int>{1}));
    // Both colour answers were used up, so the second double click did open the dialog even though
    // it changed nothing.
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ChartListBoxTest, RadioStyleLeavesOnlyTheFirstActive)
{
    ThreeLines();
    Show();
    // The three lines start out active. Radio buttons allow one active series, so the list keeps
    // the first and switches the others off itself.
    list->SetCheckStyle(cbsRadio);
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(b->Active());
    EXPECT_FALSE(c->Active());
}

TEST_F(ChartListBoxTest, CheckStyleFollowsTheLegend)
{
    ThreeLines();
    Show();
    struct Case {
        const char* Name;
        bool CheckBoxes;
        TCheckBoxesStyle Legend, List;
    };
    // The legend's style counts just while its check boxes are shown. In the last case it is set
    // to radio with the boxes off, and the list falls back to plain checks.
    const Case cases[] = {
        {"legend radio", true, cbsRadio, cbsRadio},
        {"legend checks", true, cbsCheck, cbsCheck},
        {"legend without boxes", false, cbsRadio, cbsCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.Legend()->SetCheckBoxesStyle(c.Legend);
        chart.Legend()->SetCheckBoxes(c.CheckBoxes);
        EXPECT_EQ(list->CheckStyle(), c.List);
    }
    // An active change reads the legend again.
    chart.Legend()->SetCheckBoxes(true);
    chart.Legend()->SetCheckBoxesStyle(cbsRadio);
    // Makes the list differ from the legend by hand. The change of a below is an event from the
    // chart, on which the list takes over the legend's radio style again.
    list->SetCheckStyle(cbsCheck);
    a->SetActive(false);
    EXPECT_EQ(list->CheckStyle(), cbsRadio);
}

TEST_F(ChartListBoxTest, ChartEventsKeepTheRowsInStep)
{
    ThreeLines();
    Show();
    list->SetItemIndex(1);
    Add<TBarSeries>("D", "Delta");
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    // The refill after an added series restores the selection by series, so b is still the
    // selected one.
    EXPECT_EQ(list->SelectedSeries(), b);

    c->Free();
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(MirrorRows(), (QStringList{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(events.Removed, (std::vector<TCustomChartSeries*>{c}));

    // Separates a refill from an update of one row: a new title has to change the row's text
    // without raising this count.
    const int refills = events.Others;
    a->SetTitle("First");
    EXPECT_EQ(Rows(), (QStringList{"First", "Beta", "Delta"}));
    EXPECT_EQ(events.Others, refills);  // only that row changed

    chart.RemoveAndFreeSeries(nullptr);
    // An index beyond the rows is harmless on an empty list; the current index simply stays -1.
    list->SetItemIndex(2);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ChartListBoxTest, NothingIsRefilledWhileTypesChange)
{
    ThreeLines();
    Show();
    list->SetItemIndex(0);
    // Starts at -1, so the test also fails if the gallery handler is never reached.
    int refillsDuring = -1;
    dialogs.ChangeSeries = [&](QWidget*, TChartSeries*& series) -> const TClassInfo* {
        const int before = events.Others;
        // Converting replaces the series in the chart while the list is still inside its own
        // command. A refill at that moment would rebuild the rows it is working on, so the count
        // must not move before the handler returns.
        ConvertSeriesClass(series, TBarSeries::StaticClass());
        refillsDuring = events.Others - before;
        return &series->ClassType();
    };
    list->ChangeTypeSeries();
    EXPECT_EQ(refillsDuring, 0);
}

TEST_F(ChartListBoxTest, RenameSeriesWritesTitlesOrNames)
{
    struct Case {
        const char* Name;
        bool Names;
        std::string Answer;
        std::string Title, ComponentName;
        QString Row;
        bool Changed;
        const char* Error;  // none: no error shown
    };
    // In title mode a blank answer or the series' own name, compared without outer blanks, clears
    // the title and the row falls back to "B". Other text is stored as typed, so " New " keeps its
    // blanks. In name mode the title stays, and a refused name leaves the old one in place.
    const Case cases[] = {
        {"blank clears the title", false, "  ", "", "B", "B", true, nullptr},
        {"own name clears the title", false, " B ", "", "B", "B", true, nullptr},
        {"other text stays untrimmed", false, " New ", " New ", "B", " New ", true, nullptr},
        {"same title", false, "Beta", "Beta", "B", "Beta", false, nullptr},
        {"new valid name", true, "Renamed", "Beta", "Renamed", "Renamed", true, nullptr},
        {"not an identifier", true, "1 bad", "Beta", "B", "B", false, "'1 bad' is not a valid component name"},
        {"name taken", true, "A", "Beta", "B", "B", false, ""},
        {"blank name", true, "", "Beta", "B", "B", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.RemoveAndFreeSeries(nullptr);
        ThreeLines();
        list->SetShowNames(c.Names);
        Show();
        list->SetItemIndex(1);
        // The answers are used in the order they are pushed: first the input box, then, in the
        // failing cases, the OK on the error message.
        ui.Push(TUiAnswer::Input(c.Answer));
        if (c.Error) ui.Push(TUiAnswer::Press(mrOk));
        const std::size_t logged = ui.Log().size();
        EXPECT_EQ(list->RenameSeries(), c.Changed);
        EXPECT_EQ(b->Title(), c.Title);
        EXPECT_EQ(b->Name(), c.ComponentName);
        EXPECT_EQ(list->item(1)->text(), c.Row);
        EXPECT_EQ(list->ItemIndex(), 1);
        // Makes sure that the input box was logged before ui.Log()[logged] is read. An error
        // message is the entry after it, hence logged + 2 below.
        ASSERT_GT(ui.Log().size(), logged);
        EXPECT_EQ(ui.Log()[logged].Caption, DuvMsgChangeSeriesTitle);
        EXPECT_EQ(ui.Log()[logged].Text, DuvMsgNewSeriesTitle);
        EXPECT_EQ(ui.Log()[logged].Default, c.Names ? "B" : "Beta");
        if (c.Error) {
            ASSERT_EQ(ui.Log().size(), logged + 2);
            EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtError);
            // The text is compared just for a case that spells one out; that the dialog is an
            // error is checked in either case.
            if (*c.Error) {
                EXPECT_EQ(ui.Log().back().Text, c.Error);
            }
        }
        list->SetShowNames(false);
    }
}

TEST_F(ChartListBoxTest, ChangeTypeConvertsTheWholeSelection)
{
    ThreeLines();
    Show();
    list->SelectAll();
    // Makes row 0 current without touching the selection, so all three rows stay selected for the
    // command.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Gives b more points than the others, so the check at index 6 shows that a conversion carries
    // over the full length and not just four values.
    b->FillSampleValues(7);
    // Read before the conversion: a line object cannot turn into a bar, so other objects stand in
    // the chart afterwards, and the loop fetches them from there instead of using a, b and c.
    std::vector<double> points{a->YValues()->GetValueAt(2), b->YValues()->GetValueAt(6), c->YValues()->GetValueAt(3)};
    const int indexes[] = {2, 6, 3};
    // Converts just the series handed to it, as the gallery does. Turning the remaining selected
    // series into the returned class is left to the list, which the loop below checks.
    dialogs.ChangeSeries = [&](QWidget*, TChartSeries*& series) -> const TClassInfo* {
        ConvertSeriesClass(series, TBarSeries::StaticClass());
        return &TBarSeries::StaticClass();
    };
    list->ChangeTypeSeries();
    ASSERT_EQ(chart.CountSeries(), 3);
    const char* titles[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* series = dynamic_cast<TBarSeries*>(chart.GetSeries(i));
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(series->Title(), titles[i]);
        EXPECT_EQ(series->YValues()->GetValueAt(indexes[i]), points[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(list->item(i)->isSelected());
    }
}

TEST_F(ChartListBoxTest, ACancelledTypeChangeConvertsNothing)
{
    ThreeLines();
    Show();
    list->SelectAll();
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The gallery answers "cancelled" although it got a series of its own class.
    dialogs.ChangeSeries = [](QWidget*, TChartSeries*&) -> const TClassInfo* { return nullptr; };
    list->ChangeTypeSeries();
    ASSERT_EQ(chart.CountSeries(), 3);
    // Comparing the pointers shows more than comparing the classes would: the series are still the
    // same objects and were not rebuilt.
    EXPECT_EQ(chart.GetSeries(0), a);
    EXPECT_EQ(chart.GetSeries(1), b);
    EXPECT_EQ(chart.GetSeries(2), c);
    for (TCustomChartSeries* s : {a, b, c}) EXPECT_EQ(&s->ClassType(), &TLineSeries::StaticClass());
    // Kept the class with OK: the others are still turned into the first one's class.
    TChartSeries* kept = nullptr;
    auto* bar = Add<TBarSeries>("D", "Delta");
    list->clearSelection();
    // The bar at row 3 is current and the line at row 0 is added to the selection. The gallery is
    // still handed a, the first in row order, and the bar then becomes a line with its title kept.
    list->SetItemIndex(list->RowOf(bar));
    list->item(0)->setSelected(true);
    dialogs.ChangeSeries = [&](QWidget*, TChartSeries*& series) -> const TClassInfo* {
        kept = series;
        return &series->ClassType();
    };
    list->ChangeTypeSeries();
    EXPECT_EQ(kept, a);
    EXPECT_EQ(&chart.GetSeries(3)->ClassType(), &TLineSeries::StaticClass());
    EXPECT_EQ(chart.GetSeries(3)->Title(), "Delta");
}

TEST_F(ChartListBoxTest, GroupsMirrorAndSelection)
{
    ThreeLines();
    Show();
    TSeriesGroup* group = chart.SeriesList().AddGroup("Pair");
    group->AddSeries(a);
    group->AddSeries(c);
    // The list narrows to the group's members and the mirror follows; setting no group brings back
    // the whole chart.
    list->SetSeriesGroup(group);
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "Gamma"}));
    EXPECT_EQ(MirrorRows(), (QStringList{"Alpha", "Gamma"}));
    list->SetSeriesGroup(nullptr);
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "Beta", "Gamma"}));

    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetItemIndex(0);
    // In single selection there is no more than one selected row, so SelectAll leaves it at one.
    // In extended selection the same call takes all three.
    list->SelectAll();
    EXPECT_EQ(list->selectedItems().size(), 1);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SelectAll();
    EXPECT_EQ(list->selectedItems().size(), 3);

    list->ClearItems();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(mirror->count(), 0);
}

TEST_F(ChartListBoxTest, NamesModeListsComponentNames)
{
    ThreeLines();
    Show();
    list->SetShowNames(true);
    EXPECT_EQ(Rows(), (QStringList{"A", "B", "C"}));
}

TEST_F(ChartListBoxTest, FiveRowsLookRight)
{
    // A fixed seed makes whatever draws on the random sequence come out the same on each run,
    // which a comparison with a stored picture needs.
    SetRandSeed(4321);
    // The rows take the look of the chart's canvas: the plain one here, whatever ran before.
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    Add<TLineSeries>("Line1", "Temperature");
    Add<TBarSeries>("Bar1", "Rainfall")->SetColorEachPoint(true);
    Add<TPieSeries>("Pie1", "Shares");
    Add<TAreaSeries>("Area1", "Level")->SetActive(false);
    Add<TPointSeries>("Point1", "Samples");
    list->SetFontSeriesColor(true);
    host.resize(320, 190);
    Show();
    list->SetItemIndex(1);
    list->setFocus();
    EXPECT_TRUE(qbtest::LooksLikePicture(list->viewport()->grab().toImage(), "chart/editor/series_list.png", 100));
}

TEST_F(ChartListBoxTest, DraggingNeedsTheSwitchOn)
{
    ThreeLines();
    Show();
    list->EnableDragSeries = false;
    const QPoint from = At(0, lcTitle), to = At(2, lcTitle);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // Goes straight to the third row, far beyond the drag distance, so it is the switch alone that
    // keeps the order.
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"A", "B", "C"}));
    // A move shorter than the platform's distance is no drag either.
    list->EnableDragSeries = true;
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list->viewport(), from + QPoint(1, 0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(1, 0));
    EXPECT_EQ(SeriesOrder(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(events.Orders.empty());
}

TEST_F(ChartListBoxTest, EveryPressTellsAndTheHandShowsOverThePictureAndColour)
{
    ThreeLines();
    Show();
    const int before = events.Others;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(1, lcTitle));
    EXPECT_EQ(events.Others, before + 1);
    struct Case {
        const char* Name;
        TChartListColumn Column;
        bool ChangeType, ChangeColor;
        bool Hand;
    };
    // The hand shows where a double click would change something: over the picture while the type
    // may change, and over the colour while the colour may. The check and the title keep the
    // normal cursor even with both allowed.
    const Case cases[] = {
        {"picture", lcIcon, true, true, true},       {"picture, type fixed", lcIcon, false, true, false},
        {"colour", lcColor, true, true, true},       {"colour, colour fixed", lcColor, true, false, false},
        {"check", lcActive, true, true, false},      {"title", lcTitle, true, true, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        list->EnableChangeType = c.ChangeType;
        list->EnableChangeColor = c.ChangeColor;
        // Gives the rows 1, 2, 0, 1, 2, 0, so that neighbouring cases never share a position and
        // each move is a real one.
        row = (row + 1) % 3;  // a move to a new place each time
        QTest::mouseMove(list->viewport(), At(row, c.Column));
        EXPECT_EQ(list->viewport()->cursor().shape() == Qt::PointingHandCursor, c.Hand);
    }
}

TEST_F(ChartListBoxTest, ClassPicturesComeFromTheGalleryLookOnce)
{
    const QImage& bar = SeriesClassPicture(TBarSeries::StaticClass());
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar.size(), QSize(24, 24));
    // Kept per class: the same picture again, not a new drawing; the random sequence goes on
    // as if no picture had been drawn.
    EXPECT_EQ(&SeriesClassPicture(TBarSeries::StaticClass()), &bar);
    SetRandSeed(77);
    // The bar's picture is already kept, so asking for it again would draw nothing. Another class
    // is used to test that a drawing leaves the seed where it was.
    SeriesClassPicture(TAreaSeries::StaticClass());
    const std::uint32_t after = RandSeed;
    SetRandSeed(77);
    EXPECT_EQ(RandSeed, after);
    // The bars leave colour on the white.
    int coloured = 0;
    // The mask drops the alpha byte, so a pixel counts when its red, green or blue differs from
    // white.
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            if ((bar.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++coloured;
    EXPECT_GT(coloured, 24);
    // A class that is no series has no picture.
    EXPECT_TRUE(SeriesClassPicture(TChart::StaticClass()).isNull());
}

TEST_F(ChartListBoxTest, TheMirrorFillsOnlyOnAWindow)
{
    ThreeLines();
    // This combo box has no parent and is not on a window, so the list leaves it empty even when
    // it gets its rows.
    QComboBox loose;
    list->SetMirror(&loose);
    Show();
    EXPECT_EQ(loose.count(), 0);
    // The fixture's box replaces the local one before the test ends; the list outlives loose and
    // must not keep it as its mirror.
    list->SetMirror(mirror);
    list->UpdateSeries();
    EXPECT_EQ(MirrorRows(), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The item's data is the address of the series as a TCustomChartSeries. The cast comes first
    // because a base class part may lie at another address than the whole object.
    EXPECT_EQ(mirror->itemData(1).value<quintptr>(), reinterpret_cast<quintptr>(static_cast<TCustomChartSeries*>(b)));
}

TEST_F(ChartListBoxTest, CommandsNeedAChart)
{
    // Fills the chart but not the list, which gets its chart in Show. The commands below therefore
    // have to return without opening a gallery or touching the three series.
    ThreeLines();
    int asked = 0;
    dialogs.AddSeries = [&](QWidget*, TCustomChart&) -> TChartSeries* {
        ++asked;
        return nullptr;
    };
    dialogs.ChangeSeries = [&](QWidget*, TChartSeries*&) -> const TClassInfo* {
        ++asked;
        return nullptr;
    };
    EXPECT_EQ(list->AddSeriesFromGallery(), nullptr);
    list->ChangeTypeSeries();
    list->DeleteSeries();
    list->CloneSeries();
    EXPECT_FALSE(list->RenameSeries());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(chart.CountSeries(), 3);
    // With the chart, a clone is listed through the chart's event.
    Show();
    // The clone needs a current row to copy. The fourth row then appears without the test
    // refilling the list.
    list->SetItemIndex(1);
    list->CloneSeries();
    EXPECT_EQ(chart.CountSeries(), 4);
    EXPECT_EQ(list->count(), 4);
    // Freeing the chart empties the list.
    list->SetChart(nullptr);
    EXPECT_EQ(list->count(), 0);
}

// A row made current by keys tells the window as a press on it does, once per move; a key
// that moves nothing tells nothing.
TEST_F(ChartListBoxTest, ARowMadeCurrentByKeysTellsAsAPressDoes)
{
    ThreeLines();
    Show();
    list->SetItemIndex(0);
    list->setFocus();
    struct Case {
        const char* Name;
        Qt::Key Key;
        int Row;
        int Told;
    };
    // The cases run on from each other: the row goes 0, 1, 2, stays at 2, goes back to 0 and stays
    // there. Adding or moving a case changes where the later ones start.
    const Case cases[] = {
        {"down", Qt::Key_Down, 1, 1}, {"end", Qt::Key_End, 2, 1},  {"down at the last", Qt::Key_Down, 2, 0},
        {"home", Qt::Key_Home, 0, 1}, {"up at the first", Qt::Key_Up, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = events.Others;
        QTest::keyClick(list, c.Key);
        EXPECT_EQ(list->ItemIndex(), c.Row);
        EXPECT_EQ(events.Others - before, c.Told);
    }
}

TEST_F(ChartListBoxTest, KeysActWhenTheyComeUp)
{
    ThreeLines();
    Show();
    list->AskDelete = false;
    list->SetItemIndex(0);
    list->setFocus();
    struct Case {
        const char* Name;
        Qt::Key Key;
    };
    const Case cases[] = {{"delete", Qt::Key_Delete}, {"rename in place", Qt::Key_F2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = chart.CountSeries();
        // Press and release are sent apart to show that the press alone deletes nothing and opens
        // no edit. Other tests use keyClick, which sends both.
        QTest::keyPress(list, c.Key);
        EXPECT_EQ(chart.CountSeries(), before);
        // The edit may not exist before its first use, so both a null pointer and a hidden edit
        // count as not open.
        EXPECT_TRUE(!list->TitleEdit() || !list->TitleEdit()->isVisible());
        QTest::keyRelease(list, c.Key);
    }
    // The released Delete took one of three series, and the released F2 then opened the edit on a
    // row that was left.
    EXPECT_EQ(chart.CountSeries(), 2);
    ASSERT_NE(list->TitleEdit(), nullptr);
    EXPECT_TRUE(list->TitleEdit()->isVisible());
}

}  // namespace
