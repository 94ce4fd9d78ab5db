// Drawing marks on the recording canvas: which points get one, where boxes and texts go, moving
// off earlier marks, finding a mark under the mouse and marks the user moved.
#include <gtest/gtest.h>

#include <climits>

#include "chart/series/RuRazaziCallout.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// The drawing tests also need the series modules started before their charts are made.
class SeriesMarksDrawTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }
};

// Values are screen pixels, so each mark's place follows from its point alone.
class TPixelSeries : public TTestSeries {
    QB_CLASS(TPixelSeries, TTestSeries)
public:
    explicit TPixelSeries(TComponent* owner = nullptr) : TTestSeries(owner) {}
    // Bypasses the axes: the X value itself is the pixel, with any fraction cut off. A point added
    // at (100, 200) stands at pixel 100, 200 whatever the chart's size or scales, which lets the
    // tests state exact places.
    int GetPointScreenX(int index) override { return static_cast<int>(XValues()->GetValueAt(index)); }
    int GetPointScreenY(int index) override { return static_cast<int>(YValues()->GetValueAt(index)); }
};

// The same pixel mapping for a series turned horizontal, where overlapping marks move sideways
// instead of down.
class THorizPixelSeries : public TPixelSeries {
    QB_CLASS(THorizPixelSeries, TPixelSeries)
public:
    explicit THorizPixelSeries(TComponent* owner = nullptr) : TPixelSeries(owner) { MakeHorizontal(); }
};

// A chart with one pixel series whose marks show their values without shadow.
struct TMarksFixture {
    // Must stay declared before the series: members are initialised in this order, and the series
    // is constructed with the chart as its owner.
    TTestChart chart;
    TPixelSeries* series;
    explicit TMarksFixture(bool horizontal = false)
        : series(horizontal ? new THorizPixelSeries(&chart) : new TPixelSeries(&chart))
    {
        series->SetParentChart(&chart);
        series->SetValueFormat("0");
        // Keeps points in the order they were added. Some cases add a second point with a smaller
        // X than the first, and sorting would swap their indexes and with them which mark counts
        // as the earlier one.
        series->XValues()->SetOrder(loNone);
        series->Marks().SetVisible(true);
        series->Marks().SetStyle(smsLabel);
        series->Marks().GetShadow()->SetVisible(false);
    }
    // The text outputs of the marks, as "x,y,"text"".
    std::vector<std::string> MarkOutputs()
    {
        std::vector<std::string> outputs;
        // True while the latest PushTransform names "Marks". A PushTransform with other arguments
        // ends the section, so texts of axes or titles drawn under another name are left out.
        bool inMarks = false;
        for (const TRecordedCall& call : chart.Recording().Calls) {
            if (call.Name == "PushTransform") inMarks = call.Args.find("\"Marks\"") != std::string::npos;
            if (inMarks && call.Name == "TextOut") outputs.push_back(call.Args);
        }
        return outputs;
    }
    // The texts of the marks drawn, in drawing order.
    std::vector<std::string> Drawn()
    {
        chart.Draw();
        std::vector<std::string> texts;
        // Cuts after the last comma, so the quotes stay on: 100,50,"ab" gives "ab" with its
        // quotes. A label containing a comma would be cut short, so test labels must not have one.
        for (const std::string& out : MarkOutputs()) texts.push_back(out.substr(out.rfind(',') + 1));
        return texts;
    }
    // The position list may hold null entries for points without a mark. This returns the indexes
    // that do have a stored place, in rising order.
    std::vector<int> Stored() const
    {
        std::vector<int> indexes;
        const TSeriesMarksPositions& positions = series->Marks().Positions();
        for (int i = 0; i < positions.Count(); ++i)
            if (positions.PositionAt(i)) indexes.push_back(i);
        return indexes;
    }
    // Returns a copy, so a place taken before a later draw, move or delete can still be compared
    // afterwards. The point must have a stored place, since the pointer is dereferenced unchecked.
    TSeriesMarkPosition At(int index) const { return *series->Marks().Positions().PositionAt(index); }
};

}  // namespace

TEST_F(SeriesMarksDrawTest, OnlyShownPointsWithATextAndAVisibleFormatGetAMark)
{
    // In the three index columns -1 means that the condition is not used in that case.
    struct Case {
        const char* what;
        int drawEvery;
        int nullPoint;
        int hiddenItem;
        int unlabelled;
        std::vector<int> marks;
    } const cases[] = {
        {"every point", 1, -1, -1, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"every third point", 3, -1, -1, -1, {0, 3, 6, 9}},
        {"a null point", 3, 6, -1, -1, {0, 3, 9}},
        {"an item hidden", 1, -1, 4, -1, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"a label missing", 1, -1, -1, 2, {0, 1, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& k : cases) {
        TMarksFixture f;
        // The points stand 35 pixels apart on one height, far enough for one-digit marks not to
        // push each other away. The last is at 20 + 35 * 9 = 335.
        for (int i = 0; i < 10; ++i) f.series->AddPointXY(20 + 35 * i, 150, i == k.unlabelled ? "" : std::to_string(i));
        f.series->Marks().SetDrawEvery(k.drawEvery);
        if (k.nullPoint >= 0) f.series->SetNull(k.nullPoint);
        // Item creates the point's own format on first use, and hiding that format hides this one
        // mark while the marks as a whole stay visible.
        if (k.hiddenItem >= 0) f.series->Marks().Items().Item(k.hiddenItem)->SetVisible(false);
        std::vector<std::string> texts;
        // The recorded text keeps its quotes, so the expected texts need them too.
        for (int i : k.marks) texts.push_back("\"" + std::to_string(i) + "\"");
        EXPECT_EQ(f.Drawn(), texts) << k.what;
        EXPECT_EQ(f.Stored(), k.marks) << k.what;
        for (int i = 0; i < 10; ++i) {
            const bool shown = std::find(k.marks.begin(), k.marks.end(), i) != k.marks.end();
            // A box ends at its point and reaches upwards, so 5 pixels above the point is inside
            // it. The same place must answer -1 for a point whose mark was not drawn.
            EXPECT_EQ(f.series->MarkIndexAtPoint({20 + 35 * i, 150 - 5}), shown ? i : -1) << k.what << ", point " << i;
        }
    }
}

TEST_F(SeriesMarksDrawTest, TheBoxStandsCentredOnItsPointAndTheTextInIt)
{
    TMarksFixture f;
    f.series->AddPointXY(100, 200, "ab");
    f.series->AddPointXY(300, 100, "long text");
    f.chart.Draw();
    for (int i = 0; i < 2; ++i) {
        const TSeriesMarkPosition p = f.At(i);
        const int x = static_cast<int>(f.series->XValues()->GetValueAt(i));
        const int y = static_cast<int>(f.series->YValues()->GetValueAt(i));
        // The box is centred across the point by integer division, and its last pixel row is the
        // point's own row. A box 40 by 20 at (100, 200) would start at x = 100 - 20 = 80 and y =
        // 200 - 20 + 1 = 181.
        EXPECT_EQ(p.LeftTop.X, x - p.Width / 2) << i;
        EXPECT_EQ(p.LeftTop.Y, y - p.Height + 1) << i;
        EXPECT_EQ(p.ArrowFrom.X, x);
        EXPECT_EQ(p.ArrowTo.Y, y);
        // Strictly wider than the characters alone, so there is room for a margin beside the text.
        EXPECT_GT(p.Width, f.chart.Recording().CharWidth * static_cast<int>(f.series->MarkTextOf(i).size()));
        EXPECT_FALSE(p.Custom);
    }
    // The text is centred in its box, below the box's top margin.
    const std::vector<std::string> outs = f.MarkOutputs();
    ASSERT_EQ(outs.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const TSeriesMarkPosition p = f.At(i);
        // The rfind from position 0 is a test for "starts with". The recorded x must be the middle
        // of the box, so the text is put out centred on that x.
        EXPECT_EQ(outs[i].rfind(std::to_string(p.LeftTop.X + p.Width / 2) + ",", 0), 0u) << outs[i];
        // Reads the number after the first comma; stoi stops by itself at the comma that follows.
        const int y = std::stoi(outs[i].substr(outs[i].find(',') + 1));
        EXPECT_GT(y, p.LeftTop.Y) << outs[i];
        // The text's lower edge must also stay inside the box, so together with the check above
        // there is room on both sides.
        EXPECT_LT(y + f.chart.Recording().LineHeight, p.LeftTop.Y + p.Height) << outs[i];
    }
}

TEST_F(SeriesMarksDrawTest, MarksOfPointsAtTheEndsOfIntStandWithinIt)
{
    // Pixels of far values saturate at the ends of int, and a file may give a mark any size.
    struct TCase {
        // The first case is the plain sum. In the second, INT_MIN - 20 would run below int and is
        // held at INT_MIN. In the third, the negative size makes the subtraction run upwards past
        // INT_MAX, where it is held. The last starts at the upper end but its results, 20 and 19
        // less, fit and must not be changed.
        int X, Y, Width, Height, Left, Top;
    } const cases[] = {
        {100, 200, 40, 20, 80, 181},
        {INT_MIN, INT_MIN, 40, 20, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, -40, -20, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, 40, 20, INT_MAX - 20, INT_MAX - 19},
    };
    TMarksFixture f;
    f.series->Marks().GetSymbol()->SetVisible(true);
    for (const TCase& c : cases) {
        TSeriesMarkPosition position;
        position.Width = c.Width;
        position.Height = c.Height;
        // Places one position directly, without a draw, so sizes can be tried that no measured
        // text would give.
        f.series->Marks().PlaceAt(position, c.X, c.Y);
        EXPECT_EQ(position.LeftTop.X, c.Left) << c.X << "," << c.Y;
        EXPECT_EQ(position.LeftTop.Y, c.Top) << c.X << "," << c.Y;
    }
}

TEST_F(SeriesMarksDrawTest, AMarkOverlappingAnEarlierOneMovesOffItOrIsLeftOut)
{
    // The first mark belongs to the point at (100, 100), and the second point is near enough for
    // the boxes to overlap, except in the case at x = 300. With automatic positions off the
    // overlap is accepted and both marks are drawn.
    struct Case {
        const char* what;
        bool horizontal;
        bool autoPosition;
        TPoint second;
        bool drawn;
    } const cases[] = {
        // The earlier mark lies higher: the later one goes below it.
        {"earlier higher", false, true, {105, 108}, true},
        // The earlier mark lies lower: moved up, the box is tested with only its top edge moved.
        {"earlier lower", false, true, {105, 92}, false},
        {"no automatic positions", false, false, {105, 92}, true},
        {"far apart", false, true, {300, 100}, true},
        {"horizontal, earlier to the left", true, true, {110, 103}, true},
        {"horizontal, earlier to the right", true, true, {90, 103}, false},
    };
    for (const Case& k : cases) {
        TMarksFixture f(k.horizontal);
        TPixelSeries* series = f.series;
        series->AddPointXY(100, 100, "first");
        series->AddPointXY(k.second.X, k.second.Y, "second");
        series->Marks().SetAutoPosition(k.autoPosition);
        const std::vector<std::string> drawn = f.Drawn();
        EXPECT_EQ(drawn.size(), k.drawn ? 2u : 1u) << k.what;
        // Where a mark was left out, was allowed to overlap or stood apart from the start, there
        // is no move to check.
        if (!k.drawn || !k.autoPosition || k.second.X == 300) continue;
        // These are the places stored by the draw, so they show where the boxes ended up after
        // moving, not where the points would have put them.
        const TRect first = f.At(0).GetBounds(), second = f.At(1).GetBounds();
        if (k.horizontal)
            EXPECT_EQ(second.Left, first.Right) << k.what;
        else
            EXPECT_EQ(second.Top, first.Bottom) << k.what;
        // The middle of the moved box must find mark 1: the hit test has to use the stored place,
        // not one worked out again from the point.
        EXPECT_EQ(f.series->MarkIndexAtPoint({(second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2}), 1);
    }
}

TEST_F(SeriesMarksDrawTest, MarksTheUserMovedStayWhereTheyWereUntilReset)
{
    TMarksFixture f;
    f.series->AddPointXY(100, 200, "a");
    f.chart.Draw();
    // Starts from the computed place so that the width and height remain valid. The unchanged copy
    // below serves to prove that the old place is given up and later taken back.
    TSeriesMarkPosition moved = f.At(0);
    const TSeriesMarkPosition computed = moved;
    moved.LeftTop = {20, 30};
    moved.ArrowTo = {25, 40};
    moved.ArrowFrom = {1, 1};
    // Storing a place from outside is what marks it as custom; computed places have that flag off.
    f.series->Marks().Positions().StorePosition(0, moved);
    EXPECT_TRUE(f.series->HasCustomMarkPositions());

    struct Case {
        bool arrowFix;
        TPoint arrowFrom;
    } const cases[] = {{false, {1, 1}}, {true, {100, 200}}};
    for (const Case& k : cases) {
        // PositionAt points at the stored entry itself, so the flag is changed in place for the
        // next draw and the custom place is kept.
        f.series->Marks().Positions().PositionAt(0)->ArrowFix = k.arrowFix;
        f.chart.Draw();
        EXPECT_EQ(f.At(0).LeftTop, (TPoint{20, 30}));
        EXPECT_TRUE(f.At(0).Custom) << "the stored place stays the user's";
        EXPECT_EQ(f.series->MarkIndexAtPoint({22, 32}), 0);
        // The hit test must no longer answer at the place the mark would have had by computation.
        EXPECT_EQ(f.series->MarkIndexAtPoint({computed.LeftTop.X + 2, computed.LeftTop.Y + 2}), -1);
    }
    f.series->Marks().ResetPositions();
    EXPECT_FALSE(f.series->HasCustomMarkPositions());
    // The reset drops the custom place, and it takes a draw to compute a new one that can be read.
    f.chart.Draw();
    EXPECT_EQ(f.At(0).LeftTop, computed.LeftTop) << "back at its computed place";
}

TEST_F(SeriesMarksDrawTest, PointsDeletedTakeTheirMarkPlacesAlong)
{
    TMarksFixture f;
    for (int i = 0; i < 4; ++i) f.series->AddPointXY(40 + 80 * i, 150, "p" + std::to_string(i));
    // Gives point 1 a format of its own, so that the delete below has an item to take away besides
    // the stored place.
    f.series->Marks().Items().Item(1)->Font()->SetSize(20);
    f.chart.Draw();
    const TSeriesMarkPosition third = f.At(2);
    f.series->DeletePoint(1);
    EXPECT_EQ(f.series->Marks().Items().ItemIfAny(1), nullptr) << "the deleted point's format went with it";
    // No draw has happened since the delete, so the match proves that the list of places was
    // itself shifted: the place of old point 2 is now entry 1.
    EXPECT_EQ(f.At(1).LeftTop, third.LeftTop) << "later places move down with their points";
    // Removes two points starting at index 0. Of the three left after the first delete one
    // remains, and its place moves to index 0.
    f.series->DeletePoints(0, 2);
    EXPECT_EQ(f.Stored(), (std::vector<int>{0}));
}

TEST_F(SeriesMarksDrawTest, TheChartAsksTheSeriesAboutItsMarks)
{
    TMarksFixture f;
    f.series->AddPointXY(100, 150, "one");
    f.series->AddPointXY(200, 150, "two\rlonger");
    // The calls go through the base class, so the test covers the answers a caller gets that knows
    // the series by this type alone.
    TCustomChartSeries& asked = *f.series;
    EXPECT_TRUE(asked.HasMarks());
    EXPECT_TRUE(asked.MarksVisible());
    asked.SetMarksVisible(false);
    EXPECT_FALSE(f.series->Marks().Visible());
    EXPECT_EQ(asked.MaxMarkExtent(), 0) << "hidden marks need no room";
    asked.SetMarksVisible(true);
    // Width is measured line by line: "longer" has 6 characters, more than "one" or "two".
    // Measuring the whole second label as a single line would give a larger number.
    EXPECT_EQ(asked.MaxMarkExtent(), 6 * f.chart.Recording().CharWidth) << "the widest line of any mark";
    f.series->Marks().SetClip(true);
    f.series->Marks().SetOnTop(true);
    EXPECT_TRUE(asked.MarksClipped());
    EXPECT_TRUE(asked.MarksOnTop());
    f.chart.Draw();
    const TSeriesMarkPosition p = f.At(0);
    EXPECT_EQ(asked.MarkIndexAtPoint({p.LeftTop.X + 1, p.LeftTop.Y + 1}), 0);
    // One pixel up and to the left of the corner is already outside, while one pixel inside it
    // hits.
    EXPECT_EQ(asked.MarkIndexAtPoint({p.LeftTop.X - 1, p.LeftTop.Y - 1}), -1);
}

TEST_F(SeriesMarksDrawTest, CustomItemTextsReplaceTheComputedTextWithoutTheLastLineBreak)
{
    TMarksFixture f;
    f.series->Marks().SetStyle(smsValue);
    f.series->AddPointXY(100, 150);
    f.series->AddPointXY(200, 150);
    TStringList lines;
    // A string list's text ends with a line break, which would show as an extra blank line in the
    // mark, so the computed text leaves it off.
    lines.SetText("own\r\n");
    f.series->Marks().Items().Item(1)->SetTextLines(&lines);
    EXPECT_EQ(f.series->MarkTextOf(1), "own");
    EXPECT_EQ(f.series->MarkTextOf(0), "150");
    // Creates an item for point 0 without giving it a text. The draw must still use the computed
    // "150" for it.
    f.series->Marks().Items().Item(0);
    EXPECT_EQ(f.Drawn(), (std::vector<std::string>{"\"150\"", "\"own\""}));
    EXPECT_FALSE(f.series->Marks().Items().Item(0)->CustomText()) << "drawing does not make a text custom";
}

TEST_F(SeriesMarksDrawTest, TheCalloutLiftsTheMarkAndDrawsItsArrow)
{
    struct Case {
        // The box rises by length plus distance, and the arrow's end at the point by the distance
        // alone. For 10 and 4 that is 14 and 4. For -5 and 2 the sum is -3, so the box moves 3
        // pixels down.
        int length, distance;
        int boxUp, pointEndUp;
    } const cases[] = {{8, 0, 8, 0}, {0, 0, 0, 0}, {10, 4, 14, 4}, {-5, 2, -3, 2}};
    for (const Case& k : cases) {
        TMarksCallout callout;
        callout.SetLength(k.length);
        callout.SetDistance(k.distance);
        TSeriesMarkPosition p;
        p.LeftTop = {10, 100};
        p.ArrowTo = p.ArrowFrom = {20, 120};
        callout.OffsetPosition(p);
        EXPECT_EQ(p.LeftTop, (TPoint{10, 100 - k.boxUp}));
        // The end at the box moves exactly as far as the box does, so the arrow stays joined to
        // it.
        EXPECT_EQ(p.ArrowTo, (TPoint{20, 120 - k.boxUp}));
        EXPECT_EQ(p.ArrowFrom, (TPoint{20, 120 - k.pointEndUp}));
    }

    TMarksFixture f;
    f.series->AddPointXY(100, 150, "a");
    f.series->Marks().Callout().Arrow().SetColor(clRed);
    f.chart.Draw();
    const std::vector<std::string> lines = f.chart.Recording().Texts("LineTo");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LineTo(100,150)"), lines.end())
        << "the arrow ends on the point";
}

TEST_F(SeriesMarksDrawTest, ADrawingForgetsThePlacesOfMarksItNoLongerDraws)
{
    TMarksFixture f;
    for (int i = 0; i < 3; ++i) f.series->AddPointXY(60 + 100 * i, 150, "p" + std::to_string(i));
    f.chart.Draw();
    EXPECT_EQ(f.Stored(), (std::vector<int>{0, 1, 2}));
    // Taken before the item is hidden, because the next draw drops this stored place.
    const TSeriesMarkPosition hidden = f.At(1);
    f.series->Marks().Items().Item(1)->SetVisible(false);
    f.chart.Draw();
    EXPECT_EQ(f.Stored(), (std::vector<int>{0, 2}));
    EXPECT_EQ(f.series->MarkIndexAtPoint({hidden.LeftTop.X + 2, hidden.LeftTop.Y + 2}), -1)
        << "a mark no longer drawn is not found under the mouse";
    // A later mark standing where the hidden one stood is not pushed away by it.
    f.series->SetXValue(2, 165);
    EXPECT_EQ(f.Drawn(), (std::vector<std::string>{"\"p0\"", "\"p2\""}));
    // Point 1 stands at x = 160, so the mark moved to 165 covers its old box. Had that place still
    // been kept, the mark would have been pushed to another height.
    EXPECT_EQ(f.At(2).LeftTop.Y, hidden.LeftTop.Y);
}

TEST_F(SeriesMarksDrawTest, DrawingLendsTheClipToTheBoxShadowWithoutStoringIt)
{
    // Runs both ways round, so neither a clip that is always on nor one that is always off would
    // pass.
    for (const bool clip : {true, false}) {
        TMarksFixture f;
        f.series->AddPointXY(100, 200, "ab");
        f.series->Marks().SetClip(clip);
        TDuvShadow* shadow = f.series->Marks().GetShadow();
        shadow->SetVisible(true);
        // The stored clips are set to the opposite of the marks' clip. If the value lent during
        // the draw were left behind, it would show as a changed flag in the checks below.
        shadow->SetClip(!clip);
        f.series->Marks().GetEmboss()->SetClip(!clip);
        f.chart.Draw();
        EXPECT_EQ(shadow->Clip(), !clip) << "the stored shadow clip is what is saved";
        EXPECT_EQ(f.series->Marks().GetEmboss()->Clip(), !clip);
        // DrawClip must answer with the shadow's own setting again once the draw has ended, just
        // as before it.
        EXPECT_EQ(shadow->DrawClip(), !clip) << "lent only while the marks draw";
    }
}
