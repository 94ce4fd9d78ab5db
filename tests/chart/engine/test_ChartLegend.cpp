// The legend laid out and drawn on the recording canvas (7 pixels a character, 13 a line).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/RecordingCanvas.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::RectText;

namespace {

// Notes the font each text is written in.
class TFontNotingCanvas : public TRecordingCanvas {
public:
    // One entry per text: the words, a blank, the font colour as a decimal number, then " bold" if
    // the style has it. Tests compare the whole string, so a change to this format must be made in
    // their expectations too.
    std::vector<std::string> Fonts;
    // Keeps where each text was written. Which end of the text X names depends on the alignment in
    // force, so a position can't be judged without RightAligned.
    struct TPlacedText {
        std::string Text;
        int X, Y;
        bool RightAligned;
    };
    std::vector<TPlacedText> Placed;
    // Notes position and font before passing the call on, so the base canvas still records it and
    // both Placed and Texts() stay usable for the same drawing.
    void TextOut(int x, int y, const std::string& text) override
    {
        Placed.push_back({text, x, y, (GetTextAlign() & TA_RIGHT) == TA_RIGHT});
        Fonts.push_back(text + " " + std::to_string(Font().Color()) + (Font().Style().Contains(fsBold) ? " bold" : ""));
        TRecordingCanvas::TextOut(x, y, text);
    }
};

// Gives each test a flat 400 by 250 chart with three active series and a noting canvas. Tests
// change the legend, call Draw(), then read the legend's geometry or what the canvas recorded.
class ChartLegendTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart_.SetBounds(0, 0, 400, 250);
        auto canvas = std::make_unique<TFontNotingCanvas>();
        // The raw pointer is taken before the move, because the chart owns the canvas afterwards.
        // It serves only as long as this canvas stays the chart's canvas.
        canvas_ = canvas.get();
        chart_.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        chart_.SetView3D(false);
        // The lengths matter to the expected geometry: at 7 pixels a character, "North" and
        // "South" are 35 wide and "East West" is 63.
        const char* titles[] = {"North", "South", "East West"};
        const TColor colors[] = {clRed, clBlue, clGreen};
        for (int s = 0; s < 3; ++s) {
            // The series is created with the chart as its constructor argument and the fixture
            // never deletes it; series_ merely keeps pointers for the tests.
            auto* series = new enginetest::TTestSeries(&chart_);
            series->SetTitle(titles[s]);
            series->SeriesColor = colors[s];
            for (int i = 0; i < 4; ++i) series->AddXY(10 + i * 20, 20 + i * 10);
            series->SetParentChart(&chart_);
            series_.push_back(series);
        }
    }
    // Clears the recorded calls and both note lists first, so what a test reads afterwards comes
    // from this one drawing, even when it draws several times.
    void Draw()
    {
        canvas_->Clear();
        canvas_->Fonts.clear();
        canvas_->Placed.clear();
        chart_.DrawToCanvas(nullptr, chart_.GetPanelRect());
    }
    TChartLegend& Legend() { return *chart_.Legend(); }
    // Each drawn item: text place and symbol rectangle.
    std::vector<std::string> ItemPlaces()
    {
        std::vector<std::string> places;
        for (int i = 0; i < Legend().Items().Count(); ++i) {
            TLegendItem* item = Legend().Items().Peek(i);
            if (!item) continue;
            places.push_back(item->Text() + " " + std::to_string(item->Left()) + "," + std::to_string(item->Top()) + " " +
                             RectText(item->SymbolRect));
        }
        return places;
    }
    std::vector<std::string> Calls(const std::string& name) const { return canvas_->Texts(name); }

    TChart chart_;
    TFontNotingCanvas* canvas_ = nullptr;
    std::vector<enginetest::TTestSeries*> series_;
};

// The drawing commands inside the legend's item group.
std::vector<std::string> ItemLines(const TRecordingCanvas& canvas)
{
    // Collects only between the "Items" transform and the first PopTransform after it, so frame
    // and axis lines stay out. Each LineTo is joined to the latest MoveTo: "16,55" and "123,55"
    // become "16,55-123,55".
    std::vector<std::string> lines;
    bool inside = false;
    std::string from;
    for (const TRecordedCall& call : canvas.Calls) {
        if (call.Text() == "PushTransform(\"Items\")") inside = true;
        else if (inside && call.Name == "PopTransform") break;
        else if (inside && call.Name == "MoveTo") from = call.Args;
        else if (inside && call.Name == "LineTo") lines.push_back(from + "-" + call.Args);
    }
    return lines;
}

TEST_F(ChartLegendTest, ItemsSymbolsBoxesAndLinesByAlignment)
{
    // Every field is compared as text. The rows check each other: the laRight items, boxes and
    // lines are the laLeft ones moved 259 right (274 - 15), and the laBottom ones are the laTop
    // ones moved 199 down (211 - 12).
    struct Case {
        TLegendAlignment alignment;
        const char* bounds;
        const char* chartRect;
        // Side items are stacked 18 pixels apart (38, 56, 74) with one shared text left. In a row,
        // "North" starts at 103 and ends at 138, its dividing line is at 145 and the next check
        // box at 147.
        std::vector<std::string> items;
        std::vector<std::string> boxes;
        std::vector<std::string> lines;
    } const cases[] = {
        // A side legend: one column below 10 % of the chart height, 3 % of the chart width away.
        {laLeft, "15,34,124,95", "142,11,387,219",
         {"North 54,38 36,39,50,53", "South 54,56 36,57,50,71", "East West 54,74 36,75,50,89"},
         {"DrawCheckBox(19,39,true,16777215,true)", "DrawCheckBox(19,57,true,16777215,true)",
          "DrawCheckBox(19,75,true,16777215,true)"},
         {"16,55-123,55", "16,73-123,73"}},
        {laRight, "274,34,383,95", "20,11,263,219",
         {"North 313,38 295,39,309,53", "South 313,56 295,57,309,71", "East West 313,74 295,75,309,89"},
         {"DrawCheckBox(278,39,true,16777215,true)", "DrawCheckBox(278,57,true,16777215,true)",
          "DrawCheckBox(278,75,true,16777215,true)"},
         {"275,55-382,55", "275,73-382,73"}},
        // Above and below: one row of items as wide as their texts, centred on the chart.
        {laTop, "65,12,335,36", "20,45,387,219",
         {"North 103,16 86,17,99,30", "South 181,16 164,17,177,30", "East West 259,16 242,17,255,30"},
         {"DrawCheckBox(69,17,true,16777215,true)", "DrawCheckBox(147,17,true,16777215,true)",
          "DrawCheckBox(225,17,true,16777215,true)"},
         {"145,13-145,35", "223,13-223,35"}},
        {laBottom, "65,211,335,235", "20,11,387,182",
         {"North 103,215 86,216,99,229", "South 181,215 164,216,177,229", "East West 259,215 242,216,255,229"},
         {"DrawCheckBox(69,216,true,16777215,true)", "DrawCheckBox(147,216,true,16777215,true)",
          "DrawCheckBox(225,216,true,16777215,true)"},
         {"145,212-145,234", "223,212-223,234"}},
    };
    // These two settings hold for all four cases; the loop changes nothing but the alignment, so
    // each case also shows that no layout is left over from the one before.
    Legend().SetCheckBoxes(true);
    Legend().DividingLines()->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        Legend().SetAlignment(c.alignment);
        Draw();
        EXPECT_EQ(RectText(Legend().Bounds), c.bounds);
        EXPECT_EQ(RectText(chart_.ChartRect), c.chartRect);
        EXPECT_EQ(ItemPlaces(), c.items);
        EXPECT_EQ(Calls("DrawCheckBox"), c.boxes);
        EXPECT_EQ(ItemLines(*canvas_), c.lines);
    }
}

TEST_F(ChartLegendTest, TopLegendColumnsAndRowLimits)
{
    // One series of 40 labelled values: the legend lists its values in justified columns.
    for (int s = 1; s < 3; ++s) series_[s]->SetActive(false);
    // With the other two series inactive, the legend is expected to resolve to lsValues and list
    // these 40 points, numbered 0 to 39.
    series_[0]->ClearPoints();
    for (int i = 0; i < 40; ++i) series_[0]->AddXY(i, i, "Value " + std::to_string(i));
    Legend().SetAlignment(laTop);
    Legend().SetTextStyle(ltsPlain);
    // rows is the upper limit expected from maxRows. A maxRows of 0 is expected to act as a limit
    // of 10, not as no rows or as unlimited.
    struct Case {
        int maxRows;
        int rows;
    } const cases[] = {{0, 10}, {3, 3}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRows);
        Legend().SetMaxNumRows(c.maxRows);
        Draw();
        EXPECT_EQ(Legend().ResolvedStyle(), lsValues);
        // The column count is read from the legend, not fixed here, as it follows from the text
        // widths. More than one is required, or the row arithmetic below would prove little.
        const int columns = Legend().ColumnCount();
        ASSERT_GT(columns, 1);
        // The division rounds up. With 5 columns, for example, 40 values need 8 rows: a limit of
        // 10 gives 8 rows, while a limit of 3 gives 3.
        EXPECT_EQ(Legend().RowCount(), std::min(c.rows, (40 + columns - 1) / columns));
        // The last index is capped by the number of values. With 5 columns, 3 rows end at index
        // 14, and 8 rows end at 39.
        EXPECT_EQ(Legend().LastShownIndex(), std::min(40, columns * Legend().RowCount()) - 1);
    }
}

TEST_F(ChartLegendTest, ItemAtPointInEveryRowAndColumn)
{
    Legend().SetAlignment(laRight);
    Legend().GetTitle()->AssignText("Stations");
    Draw();
    const int top = Legend().ItemsTop();
    const int row = Legend().RowHeight();
    // The title takes one 13-pixel line plus 4 pixels, and the items start below that. The points
    // tested next are all measured from this top.
    EXPECT_EQ(top, Legend().Bounds.Top + 13 + 4) << "below the title";
    const int x = (Legend().Bounds.Left + Legend().Bounds.Right) / 2;
    // Each point lies in the middle of its row, so a small shift in the layout doesn't move it
    // into a neighbouring item.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Legend().ItemAtPoint({x, top + 1 + i * row + row / 2}), i) << i;
    EXPECT_EQ(Legend().ItemAtPoint({x, Legend().Bounds.Top + 3}), -1) << "the title";
    EXPECT_EQ(Legend().ItemAtPoint({Legend().Bounds.Left - 1, top + 5}), -1) << "outside";

    Legend().SetAlignment(laTop);
    // Justified columns are expected to share the legend's width equally, which is why a third of
    // the bounds serves as the column width below.
    Legend().SetHorizJustify(ljYes);
    Draw();
    ASSERT_EQ(Legend().ColumnCount(), 3);
    const int columnWidth = (Legend().Bounds.Right - Legend().Bounds.Left) / 3;
    // ItemsTop() is read again because the legend has moved and still carries its title.
    const int y = Legend().ItemsTop() + 1 + Legend().RowHeight() / 2;
    for (int h = 0; h < 3; ++h)
        EXPECT_EQ(Legend().ItemAtPoint({Legend().Bounds.Left + h * columnWidth + columnWidth / 2, y}), h) << h;
}

TEST_F(ChartLegendTest, ClickingACheckBoxSwitchesSeries)
{
    Legend().SetCheckBoxes(true);
    Draw();
    // No drawing happens between the clicks, so index 1 must still mean the second series after it
    // has been switched off; the second click brings it back.
    EXPECT_TRUE(Legend().ClickItem(1));
    EXPECT_FALSE(series_[1]->Active());
    EXPECT_TRUE(Legend().ClickItem(1));
    EXPECT_TRUE(series_[1]->Active());
    // An index of -1, which ItemAtPoint gives for a miss, must be refused and not reach a series.
    EXPECT_FALSE(Legend().ClickItem(-1));

    // All three series are active here, so the switch to radio style itself must turn two of them
    // off. The click on item 2 then moves the single active place from the first series to the
    // third.
    Legend().SetCheckBoxesStyle(cbsRadio);
    EXPECT_EQ(chart_.CountActiveSeries(), 1) << "the first active series stays on";
    EXPECT_TRUE(series_[0]->Active());
    EXPECT_TRUE(Legend().ClickItem(2));
    EXPECT_EQ(chart_.CountActiveSeries(), 1);
    EXPECT_TRUE(series_[2]->Active());

    Legend().SetCheckBoxes(false);
    EXPECT_FALSE(Legend().ClickItem(0)) << "no check boxes, nothing to switch";
}

TEST_F(ChartLegendTest, AnEmptyLegendTakesNoRoom)
{
    for (auto* series : series_) series->SetActive(false);
    Draw();
    EXPECT_FALSE(Legend().HasContent());
    EXPECT_EQ(Calls("DrawCheckBox").size(), 0u);
    EXPECT_THROW(Legend().SetFirstValue(-1), LegendException);
}

// The series colour and an item's own font reach the text; the legend font does not cover them.
TEST_F(ChartLegendTest, SeriesColourAndItemFontWinOverTheLegendFont)
{
    Legend().SetFontSeriesColor(true);
    Draw();
    // A superset is enough because the list also holds the other texts of the chart, such as axis
    // labels.
    EXPECT_THAT(canvas_->Fonts, testing::IsSupersetOf({"North " + std::to_string(clRed), "South " + std::to_string(clBlue)}));

    Legend().SetFontSeriesColor(false);
    // The item is changed after a drawing has filled the list, and the next Draw() must keep both
    // its text and its font instead of building them anew from the series.
    TLegendItem* item = Legend().Items().ItemAt(0);
    item->SetText("Custom");
    item->GetFont()->SetColor(clFuchsia);
    item->GetFont()->SetStyle(TFontStyles{fsBold});
    Draw();
    EXPECT_THAT(canvas_->Fonts, testing::Contains("Custom " + std::to_string(clFuchsia) + " bold"));
}

// A right legend leaves room for its emboss beside the chart, as it does for its shadow.
TEST_F(ChartLegendTest, ARightLegendKeepsRoomForItsEmboss)
{
    // With the shadow hidden in both drawings, the emboss is the only difference, so the right
    // edge must move by exactly its horizontal size of 5.
    Legend().GetShadow()->SetVisible(false);
    Draw();
    const int right = Legend().Bounds.Right;
    Legend().GetEmboss()->SetVisible(true);
    Legend().GetEmboss()->SetHorizSize(5);
    Draw();
    EXPECT_EQ(Legend().Bounds.Right, right - 5);
}

// A value and its label stand in two columns: the values end on one line, each label starts a
// blank after that line, whatever the widths of the values.
TEST_F(ChartLegendTest, ValueAndLabelColumnsStandApart)
{
    // Replaces every legend text with a value and a label split by the separator. The arrays have
    // four entries, matching the four points of a series; an index beyond 3 would read past them.
    struct TTexts {
        void Give(TCustomAxisPanel*, TLegendStyle, int index, std::string& text)
        {
            // Widths run from 7 to 21 pixels and come in no sorted order, so values aligned at
            // their left would not end on one line.
            const char* const values[] = {"1", "12", "123", "9"};
            const char* const labels[] = {"3", "May", "2", "June"};
            text = std::string(values[index]) + LegendColumnSeparator + labels[index];
        }
    } texts;
    // The handler keeps a pointer to the local texts object, so the chart must not draw after this
    // test body ends.
    chart_.OnGetLegendText = {&texts, &TTexts::Give};
    Legend().SetLegendStyle(lsValues);
    Legend().SetTextStyle(ltsLeftValue);
    for (TLegendAlignment alignment : {laRight, laTop}) {
        SCOPED_TRACE(alignment == laRight ? "side legend" : "top legend");
        Legend().SetAlignment(alignment);
        Draw();
        // Keeps only texts whose anchor lies inside the legend box, leaving out axis labels. Four
        // items with two texts each make 8, written as value then label, which the loop in steps
        // of two depends on.
        std::vector<TFontNotingCanvas::TPlacedText> items;
        const TRect& box = Legend().Bounds;
        for (const auto& placed : canvas_->Placed)
            if (placed.Y >= box.Top && placed.Y < box.Bottom && placed.X >= box.Left && placed.X < box.Right)
                items.push_back(placed);
        ASSERT_EQ(items.size(), 8u);
        for (std::size_t i = 0; i < items.size(); i += 2) {
            const auto& value = items[i];
            const auto& label = items[i + 1];
            EXPECT_TRUE(value.RightAligned) << value.Text;
            EXPECT_FALSE(label.RightAligned) << label.Text;
            // A right-aligned text ends at its x.
            EXPECT_GE(label.X, value.X + 7) << value.Text << " and " << label.Text << " overlap";
            // A side legend has a single column of items, so all values share one end. A top
            // legend may set items side by side, where each has its own.
            if (alignment == laRight) {
                EXPECT_EQ(value.X, items[0].X) << value.Text;
            }
        }
    }
}

}  // namespace

// A chart's line-list texts (titles, feet, the legend title) draw their lines as they read when
// drawn, however the lines were edited: no caller has to announce an edit of Lines().
TEST_F(ChartLegendTest, EveryLineTextDrawsItsLinesAsTheyNowRead)
{
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // list five different accessors under one type.
    const struct {
        const char* Name;
        TStringsShape* (*Shape)(TChart&);
    } shapes[] = {
        {"title", [](TChart& c) -> TStringsShape* { return c.Title(); }},
        {"sub-title", [](TChart& c) -> TStringsShape* { return c.SubTitle(); }},
        {"foot", [](TChart& c) -> TStringsShape* { return c.Foot(); }},
        {"sub-foot", [](TChart& c) -> TStringsShape* { return c.SubFoot(); }},
        {"legend title", [](TChart& c) -> TStringsShape* { return c.Legend()->GetTitle(); }},
    };
    // Each edit starts from the single line "Old" and changes the list directly; Drawn is what the
    // next drawing must write, in order.
    const struct {
        const char* Name;
        void (*Edit)(TStringList&);
        std::vector<std::string> Drawn;
    } edits[] = {
        {"new text", [](TStringList& l) { l.SetText("Press ESC key"); }, {"Press ESC key"}},
        {"a line added", [](TStringList& l) { l.Add("Second"); }, {"Old", "Second"}},
        {"a line replaced", [](TStringList& l) { l.PutString(0, "Renamed"); }, {"Renamed"}},
        {"cleared", [](TStringList& l) { l.Clear(); }, {}},
    };
    // Only these texts are compared, so axis and legend item texts don't disturb the result. An
    // edit that can draw another string needs it added here, or the string would be dropped from
    // the comparison unseen.
    const std::vector<std::string> watched = {"Old", "Second", "Renamed", "Press ESC key"};
    auto drawnLines = [&] {
        std::vector<std::string> drawn;
        for (const auto& placed : canvas_->Placed)
            if (std::find(watched.begin(), watched.end(), placed.Text) != watched.end()) drawn.push_back(placed.Text);
        return drawn;
    };
    for (const auto& shape : shapes) {
        for (const auto& edit : edits) {
            SCOPED_TRACE(std::string(shape.Name) + ", " + edit.Name);
            TStringsShape* text = shape.Shape(chart_);
            text->SetVisible(true);
            text->AssignText("Old");
            Draw();
            // Proves the old line was really drawn before the edit, so that anything kept from
            // that drawing would show up in the next one.
            ASSERT_EQ(drawnLines(), std::vector<std::string>{"Old"});
            edit.Edit(text->Lines());
            Draw();
            EXPECT_EQ(drawnLines(), edit.Drawn);
            // Empties this text again; otherwise its lines would also be drawn, and counted, while
            // the next shape is tested.
            text->AssignText("");
        }
    }
}

// A legend along the top with its items side by side at their natural widths measures each
// item's text once per drawing: twice the series cost twice the measuring, not four times.
TEST_F(ChartLegendTest, AHorizontalLegendMeasuresEachItemOncePerDrawing)
{
    // Counts calls to TextWidth and leaves the measuring to the base canvas, so the layout stays
    // the same.
    class TMeasureCountingCanvas : public TRecordingCanvas {
    public:
        int Measured = 0;
        int TextWidth(const std::string& text) override
        {
            ++Measured;
            return TRecordingCanvas::TextWidth(text);
        }
    };
    auto canvas = std::make_unique<TMeasureCountingCanvas>();
    TMeasureCountingCanvas& counting = *canvas;
    // From here canvas_ no longer names the chart's canvas, so this test must not use Draw() or
    // Calls(); it draws through the chart and reads the counter by reference.
    chart_.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
    // The great width lets even 40 items fit in one row, which the checks on RowCount() and
    // LastShownIndex() confirm.
    chart_.SetBounds(0, 0, 4000, 250);
    Legend().SetAlignment(laTop);
    // Tops the chart up to count series, including the three from SetUp, and returns the measures
    // of one drawing. It never removes series, so calls must go from smaller to larger counts.
    const auto measuredWith = [&](int count) {
        while (static_cast<int>(series_.size()) < count) {
            auto* series = new enginetest::TTestSeries(&chart_);
            series->SetTitle("S" + std::to_string(series_.size()));
            series->AddXY(1, 1);
            series->SetParentChart(&chart_);
            series_.push_back(series);
        }
        chart_.DrawToCanvas(nullptr, chart_.GetPanelRect());  // the axes settle
        // Reset after the first drawing, so only a repeated drawing of a settled chart is counted.
        counting.Measured = 0;
        chart_.DrawToCanvas(nullptr, chart_.GetPanelRect());
        EXPECT_EQ(Legend().ResolvedStyle(), lsSeries);
        EXPECT_EQ(Legend().RowCount(), 1) << "the items stand side by side";
        EXPECT_EQ(Legend().LastShownIndex(), count - 1);
        return counting.Measured;
    };
    const int few = measuredWith(20);
    const int many = measuredWith(40);
    // Taking the difference cancels the measuring that doesn't depend on the number of series. The
    // limit is 120, or six per added item; measuring every item once for each item would add 40 *
    // 40 - 20 * 20 = 1200.
    EXPECT_LE(many - few, 20 * 6) << "measures of the 20 items added";
}
