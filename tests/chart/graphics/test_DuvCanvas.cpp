/*
 * Tests what a canvas does with its pen, brush, font and transparency, and which drawing calls
 * come out, without looking at pixels. The drawing tests use a TRecordingCanvas, which keeps the
 * calls as text, so an expectation reads as a list of steps. Other tests hand the canvas a pen,
 * brush or font and compare what it then holds with the source or with a copy made through the
 * published property table. Those walk the table instead of naming properties, so a property added
 * later is covered once it is in the table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvCorners.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/RecordingCanvas.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;

TEST(DuvCanvas, ArrowPoints)
{
    struct Case {
        TPoint from, to;
        int headWidth, headLength;
        float body;
        TPointArray points;
    };
    // In the first row the head is 20 long, so its base lies at x = 100 - 20 = 80, and 10 wide, so
    // its corners are 5 to either side. The body is a percentage of the head's width: 50 percent
    // of 5 is 2.5, which lands on whole pixels as 2 and -2. At 100 percent, in the upward row,
    // shaft and head are equally wide, so two neighbouring points coincide on each side of the
    // base.
    const Case cases[] = {
        {{0, 0}, {100, 0}, 10, 20, 50, {{0, 2}, {0, -2}, {80, -2}, {80, -5}, {100, 0}, {80, 5}, {80, 2}}},
        // a head longer than the arrow starts at the start point
        {{0, 0}, {10, 0}, 10, 20, 50, {{0, 2}, {0, -2}, {0, -2}, {0, -5}, {10, 0}, {0, 5}, {0, 2}}},
        // upwards on screen: the frame turns with the arrow
        {{0, 0}, {0, -100}, 10, 20, 100, {{5, 0}, {-5, 0}, {-5, -80}, {-5, -80}, {0, -100}, {5, -80}, {5, -80}}},
        {{5, 5}, {5, 5}, 10, 20, 50, {}},
    };
    for (const Case& c : cases) {
        // The array starts with a leftover point: the result must replace what the caller had, and
        // an arrow without length must leave the array empty.
        TPointArray points{{9, 9}};
        CalcArrowPoints(c.from, c.to, points, c.headWidth, c.headLength, c.body);
        EXPECT_EQ(points, c.points) << c.to.X << "," << c.to.Y;
    }
}

TEST(DuvCanvas, OutlineArrowAndEmptyArrow)
{
    TRecordingCanvas canvas;
    canvas.Arrow(false, {0, 0}, {100, 0}, 10, 20, 50);
    // Not filled, the arrow is its shaft from start to tip and two strokes for the head. The pen
    // is moved back to the tip before the second stroke, since the first one ended at (80,5).
    EXPECT_THAT(canvas.Texts(), ElementsAre("MoveTo(0,0)", "LineTo(100,0)", "LineTo(80,5)", "MoveTo(100,0)", "LineTo(80,-5)"));
    canvas.Clear();
    canvas.Arrow(true, {3, 3}, {3, 3}, 10, 20, 50);
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST(DuvCanvas, Frame3D)
{
    struct Case {
        TRect rect;
        int width;
        TRect inner;
        std::size_t lines;
    };
    // The width counts nested one-pixel frames: 2 shrinks the rectangle by 2 on each side and
    // takes two polylines a frame, 4 in all. Width 0 leaves the rectangle alone and draws nothing.
    // The last rectangle ends with no height left, top and bottom both at 6, yet its frame is
    // still drawn.
    const Case cases[] = {{{0, 0, 10, 10}, 2, {2, 2, 8, 8}, 4}, {{0, 0, 10, 10}, 0, {0, 0, 10, 10}, 0}, {{5, 5, 9, 7}, 1, {6, 6, 8, 6}, 2}};
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        TRect r = c.rect;
        canvas.Frame3D(r, clWhite, clGray, c.width);
        EXPECT_EQ(r, c.inner) << c.width;
        EXPECT_EQ(canvas.Texts("Polyline").size(), c.lines);
    }
    TRecordingCanvas canvas;
    TRect r{0, 0, 10, 10};
    canvas.Frame3D(r, clWhite, clGray, 1);
    ASSERT_EQ(canvas.Calls.size(), 2u);
    // The right and bottom edges are exclusive, so the frame of 0 to 10 runs along pixel 9. The
    // second polyline goes on to x = -1 because a one-pixel line leaves out its last point;
    // stopping at 0 would leave the bottom left pixel in the first colour.
    EXPECT_EQ(canvas.Calls[0].Text(), "Polyline([0:9 0:0 9:0])");
    EXPECT_EQ(canvas.Calls[0].PenColor, clWhite);
    EXPECT_EQ(canvas.Calls[1].Text(), "Polyline([9:0 9:9 -1:9])");
    EXPECT_EQ(canvas.Calls[1].PenColor, clGray);
}

TEST(DuvCanvas, NestedBlendingCombinesTransparencies)
{
    struct Case {
        int outer, inner, combined;
    };
    // What stays opaque multiplies: 50 in 50 leaves 0.5 * 0.5 = 0.25, so 75 is transparent; 25
    // inside 20 leaves 0.8 * 0.75 = 0.6, so 40. An outer 0 hands on the inner value, and an outer
    // 100 stays 100.
    const Case cases[] = {{50, 50, 75}, {0, 30, 30}, {100, 0, 100}, {20, 25, 40}};
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        canvas.Transparency = 0;
        TDuvBlend* outer = canvas.BeginBlending({0, 0, 10, 10}, c.outer);
        EXPECT_EQ(canvas.Transparency, c.outer);
        TDuvBlend* inner = canvas.BeginBlending({}, c.inner);
        EXPECT_EQ(canvas.Transparency, c.combined) << c.outer << " in " << c.inner;
        // Blends end in reverse order, the inner one first, and each end puts back the
        // transparency that was in force when its blend began.
        canvas.EndBlending(inner);
        EXPECT_EQ(canvas.Transparency, c.outer);
        canvas.EndBlending(outer);
        EXPECT_EQ(canvas.Transparency, 0);
    }
    TRecordingCanvas canvas;
    canvas.EndBlending(nullptr);  // no blend and an empty stack: nothing changes
    EXPECT_EQ(canvas.Transparency, 0);
}

TEST(DuvCanvas, TextSizeCountsShadowAndEmbossNotOutline)
{
    TRecordingCanvas canvas;
    canvas.CharWidth = 6;
    canvas.LineHeight = 12;
    EXPECT_EQ(canvas.TextWidth("abc"), 18);
    // Three letters of 6 pixels make 18. A shadow widens the text by the size of its offset
    // whatever the sign, so -3 gives 21, and a vertical 2 gives a height of 12 + 2 = 14. The
    // outline adds nothing.
    canvas.Font().GetShadow()->SetHorizSize(-3);
    canvas.Font().GetShadow()->SetVertSize(2);
    canvas.Font().GetOutLine()->Show();
    EXPECT_EQ(canvas.TextWidth("abc"), 21);
    EXPECT_EQ(canvas.FontHeight(), 14);
    // Emboss adds to the shadow: 18 + 3 + 1 = 22. Once the shadow is not visible its 3 drops out
    // again and 18 + 1 = 19 remains.
    canvas.Font().GetEmboss()->SetVisible(true);
    canvas.Font().GetEmboss()->SetHorizSize(1);
    TPointFloat size;
    canvas.TextSizeFloat("abc", size);
    EXPECT_EQ(size, (TPointFloat{22, 14}));
    canvas.Font().GetShadow()->SetVisible(false);
    EXPECT_EQ(canvas.TextWidth("abc"), 19);
}

TEST(DuvCanvas, ArcAnglesRunCounterclockwiseFromTheSmallerAngle)
{
    TRecordingCanvas canvas;
    canvas.ArcAngles(0, 0, 100, 50, 270, 90);
    canvas.ArcAngles(0, 0, 100, 50, 90, 270);
    // Both calls give the same arc, because the angles are put in order first: it starts at 90
    // degrees, the top point (50,0) of the box, and ends at 270 degrees, the bottom point (50,50).
    EXPECT_THAT(canvas.Texts(), ElementsAre("Arc(0,0,100,50,50,0,50,50)", "Arc(0,0,100,50,50,0,50,50)"));
    double start, end;
    // Seen from the centre (50,50) the point (100,50) lies to the right, which is 0 degrees.
    // (50,100) lies below, and as y grows downwards on screen while angles run counterclockwise,
    // that is 270 and not 90.
    TDuvCanvas::PointsToAngles(0, 0, 100, 100, 100, 50, 50, 100, start, end);
    EXPECT_DOUBLE_EQ(start, 0);
    EXPECT_DOUBLE_EQ(end, 270);
}

TEST(DuvCanvas, AssignFontSizeAppliesTheFontZoomOnlyWhenTextZooms)
{
    struct Case {
        bool zoomActive;
        float size;
    };
    // A zoom of 150 percent turns 10 points into 15, but only while FontZoomActive is set;
    // otherwise the font arrives in its own size.
    for (const Case& c : {Case{false, 10}, Case{true, 15}}) {
        TRecordingCanvas canvas;
        canvas.FontZoom = 150;
        canvas.FontZoomActive = c.zoomActive;
        TDuvFont font;
        font.SetSize(10);
        canvas.AssignFont(font);
        EXPECT_EQ(canvas.Font().GetSizeFloat(), c.size);
    }
}

TEST(DuvCanvas, AssignPenAndBrush)
{
    TRecordingCanvas canvas;
    TDuvPen hidden;
    hidden.Hide();
    canvas.AssignPenColor(hidden, clRed);
    EXPECT_EQ(canvas.Pen().Style(), psClear);
    EXPECT_FALSE(canvas.Pen().Visible());

    TDuvPen pen;
    pen.SetWidth(3);
    canvas.AssignPenColor(pen, clBlue);
    EXPECT_EQ(canvas.Pen().Color(), clBlue);
    EXPECT_EQ(canvas.Pen().Width(), 3);
    canvas.SetMonochrome(true);
    canvas.AssignPen(pen);
    EXPECT_EQ(canvas.Pen().Color(), clBlack);

    TDuvBrush brush;
    brush.SetStyle(bsCross);
    brush.SetColor(clRed);
    brush.SetBackColor(clYellow);
    canvas.SetMonochrome(false);
    // For a hatch the colour passed in becomes the Color of the canvas brush and the brush's own
    // Color moves to BackColor. The brush's own BackColor, yellow here, is not used.
    canvas.AssignBrushBack(brush, clGreen);
    EXPECT_EQ(canvas.Brush().Color(), clGreen);
    EXPECT_EQ(canvas.Brush().BackColor(), clRed);
    EXPECT_EQ(canvas.GetBackMode(), OPAQUE);  // a hatch shows its back colour
    brush.SetStyle(bsClear);
    canvas.AssignBrush(brush);
    EXPECT_EQ(canvas.GetBackMode(), TRANSPARENT);
}

namespace {
// Gives the property another value through the table: an object one is made, anything else set
// to a value it does not have. False when the property takes no other value.
bool ChangeThroughTable(TPersistent& object, const TPropInfo& info)
{
    switch (info.Kind) {
    // An object property counts as changed once it exists; passing true asks the table to create
    // it where it is absent.
    case TPropKind::Object: return info.Object(object, true) != nullptr;
    case TPropKind::Boolean: info.Set(object, TVariant(!info.Get(object).AsBoolean())); return true;
    case TPropKind::Enumeration: {
        const TVariant before = info.Get(object);
        // The names are tried in order until reading back gives something else, because setting
        // the value already held changes nothing and a setter may not take every name.
        for (int ordinal = 0; ordinal < info.Enum->Count(); ++ordinal) {
            info.Set(object, TVariant(info.Enum->Name(ordinal)));
            if (!(info.Get(object) == before)) return true;
        }
        return false;
    }
    case TPropKind::Integer:
    case TPropKind::Color:
    case TPropKind::Set: {
        const long long before = info.Get(object).AsInteger();
        // Both neighbours are tried because a setter may keep its value inside a range: at the
        // upper end one more changes nothing, but one less does.
        for (const long long other : {before + 1, before - 1}) {
            info.Set(object, TVariant(other));
            if (info.Get(object).AsInteger() != before) return true;
        }
        return false;
    }
    case TPropKind::Float: {
        const double before = info.Get(object).AsFloat();
        info.Set(object, TVariant(before + 1.5));
        return info.Get(object).AsFloat() != before;
    }
    case TPropKind::String: {
        const std::string before = info.Get(object).AsString();
        info.Set(object, TVariant(before + "x"));
        return info.Get(object).AsString() != before;
    }
    default: return false;
    }
}

// A canvas takes a pen or brush per figure and skips the copy when only the colours differ: every
// other published value, any added later too, still reaches the canvas.
template <class T>
void WalkCanvasTakesEveryValue(const std::function<void(TRecordingCanvas&, T&)>& take,
                               const std::function<T&(TRecordingCanvas&)>& held, std::initializer_list<const char*> colours)
{
    const T plain;
    for (const TPropInfo* info : plain.ClassType().Properties()) {
        // Properties without a setter are passed over, except objects, which are changed by making
        // them and so need no setter.
        if (!info->Set && info->Kind != TPropKind::Object) continue;
        SCOPED_TRACE(info->Name);
        // There is a new canvas for each property and two objects alike in all but that one. If
        // the canvas mistook the second for the first, the old value would stay and show in the
        // comparison.
        TRecordingCanvas canvas;
        T first, second;
        take(canvas, first);
        if (!ChangeThroughTable(second, *info)) continue;
        take(canvas, second);
        T& taken = held(canvas);
        const bool colour = std::any_of(colours.begin(), colours.end(), [&](const char* name) { return info->Name == name; });
        if (colour) continue;
        // A part is only asked for here, not made, so a canvas that dropped it answers null. The
        // values inside the part are not compared.
        if (info->Kind == TPropKind::Object)
            EXPECT_NE(info->Object(taken, false), nullptr);
        else
            EXPECT_TRUE(info->Get(taken) == info->Get(second)) << "the canvas kept the value before";
    }
}
}  // namespace

TEST(DuvCanvas, APenOrBrushTakenAfterAnotherBringsEveryValueButTheColours)
{
    // The type is spelled out because the compiler cannot deduce T from a lambda passed where a
    // std::function is expected.
    WalkCanvasTakesEveryValue<TDuvPen>([](TRecordingCanvas& c, TDuvPen& pen) { c.AssignPen(pen); },
                                       [](TRecordingCanvas& c) -> TDuvPen& { return c.Pen(); }, {"Color"});
    WalkCanvasTakesEveryValue<TDuvBrush>([](TRecordingCanvas& c, TDuvBrush& brush) { c.AssignBrush(brush); },
                                         [](TRecordingCanvas& c) -> TDuvBrush& { return c.Brush(); }, {"Color", "BackColor"});
    // The colours themselves are taken as asked.
    TRecordingCanvas canvas;
    TDuvPen pen;
    canvas.AssignPenColor(pen, clRed);
    // This call differs from the one before in nothing but the colour, the very case in which the
    // copy is skipped, so it shows that the colour is still set on its own.
    canvas.AssignPenColor(pen, clBlue);
    EXPECT_EQ(canvas.Pen().Color(), clBlue);
    TDuvBrush brush;
    canvas.AssignBrushColor(brush, clRed, clGreen);
    canvas.AssignBrushColor(brush, clYellow, clNavy);
    EXPECT_EQ(canvas.Brush().Color(), clYellow);
    EXPECT_EQ(canvas.Brush().BackColor(), clNavy);
}

namespace {
// What the published values of a pen read as, an object by whether it is there.
std::vector<std::string> PenValues(TDuvPen& pen)
{
    std::vector<std::string> values;
    // The table of TDuvPen itself is walked, whatever class the pen has, so two lists have the
    // same entries in the same order and can be compared directly.
    for (const TPropInfo* info : TDuvPen::StaticClass().Properties())
        values.push_back(info->Name + "=" +
                         (info->Kind == TPropKind::Object ? (info->Object(pen, false) ? "made" : "none")
                                                          : info->Get(pen).AsString()));
    return values;
}
}  // namespace

// The canvas's own pen takes pens by a way of its own: whatever the pen's class and whichever of
// its values differs, it ends as a pen copied through the property table ends, told as often.
TEST(DuvCanvas, ThePenOfTheCanvasTakesAPenAsThePropertyTableCopiesIt)
{
    const std::pair<const char*, std::function<std::unique_ptr<TDuvPen>()>> classes[] = {
        {"TDuvPen", [] { return std::make_unique<TDuvPen>(); }},
        {"TDuvHiddenPen", [] { return std::make_unique<TDuvHiddenPen>(); }},
        {"TDarkGrayPen", [] { return std::make_unique<TDarkGrayPen>(); }},
        {"TWhitePen", [] { return std::make_unique<TWhitePen>(); }},
    };
    // Before: a pen with every value changed and a fill, so that each value has to be taken.
    TDuvPen before;
    for (const TPropInfo* info : before.ClassType().Properties()) ChangeThroughTable(before, *info);
    for (const auto& [name, make] : classes) {
        const std::unique_ptr<TDuvPen> probe = make();
        for (const TPropInfo* info : probe->ClassType().Properties()) {
            SCOPED_TRACE(std::string(name) + "." + info->Name);
            // The source is made anew for each property, so that changes do not pile up from one
            // property to the next.
            const std::unique_ptr<TDuvPen> source = make();
            if (!ChangeThroughTable(*source, *info)) continue;
            for (const bool fromFill : {true, false}) {
                TRecordingCanvas canvas;
                TDuvPen expected;
                if (fromFill) {
                    canvas.Pen().Assign(&before);
                    expected.Assign(&before);
                }
                int told = 0, toldByTable = 0;
                // The canvas has its own handler on this pen. It is kept and called on, so the
                // canvas still hears of changes while they are counted. The counter goes in after
                // the pen was prepared, so only the assign under test is counted.
                const TChangeHandler handler = canvas.Pen().OnChange;
                canvas.Pen().OnChange = [&](TObject* sender) {
                    ++told;
                    handler(sender);
                };
                expected.OnChange = [&](TObject*) { ++toldByTable; };
                canvas.Pen().Assign(source.get());
                expected.Assign(source.get());
                EXPECT_EQ(PenValues(canvas.Pen()), PenValues(expected)) << (fromFill ? "after a pen with a fill" : "");
                EXPECT_EQ(told, toldByTable);
            }
        }
    }
}

namespace {
// The published values of an object and of the parts it holds, a part by whether it is there.
void PublishedValues(TPersistent& object, const std::string& prefix, std::vector<std::string>& values)
{
    for (const TPropInfo* info : object.ClassType().Properties()) {
        // Asking with false keeps the reading from making the part, which would alter the object
        // being compared. A part that is present adds an entry for itself and then its own values,
        // with its name and a dot put before theirs.
        if (info->Kind == TPropKind::Object) {
            auto* part = dynamic_cast<TPersistent*>(info->Object(object, false));
            values.push_back(prefix + info->Name + (part ? "=made" : "=none"));
            if (part) PublishedValues(*part, prefix + info->Name + ".", values);
        } else if (info->Get) {
            values.push_back(prefix + info->Name + "=" + info->Get(object).AsString());
        }
    }
}

std::vector<std::string> FontValues(TDuvFont& font)
{
    std::vector<std::string> values;
    PublishedValues(font, "", values);
    return values;
}
}  // namespace

// A canvas takes a font per text and copies it only where it differs from its own in more than
// the size: taken after any other font, whichever of its values or its parts' values differs (one
// added later too), it ends as the property table's copy of it in that size.
TEST(DuvCanvas, AFontTakenAfterAnotherEndsAsThePropertyTablesCopyOfIt)
{
    struct TChange {
        std::string name;
        std::function<bool(TDuvFont&)> apply;
        const TPropInfo* part;  // the part whose value it is; none for the font's own
    };
    std::vector<TChange> changes;
    TDuvFont probe;
    for (const TPropInfo* info : probe.ClassType().Properties()) {
        if (!info->Set && info->Kind != TPropKind::Object) continue;
        changes.push_back({info->Name, [info](TDuvFont& font) { return ChangeThroughTable(font, *info); }, nullptr});
        // The part is made on the probe only to learn its class and with it the table to walk; the
        // changes themselves are applied later to other fonts.
        auto* part = info->Kind == TPropKind::Object ? dynamic_cast<TPersistent*>(info->Object(probe, true)) : nullptr;
        if (!part) continue;
        for (const TPropInfo* inner : part->ClassType().Properties())
            if (inner->Set)
                changes.push_back({info->Name + "." + inner->Name,
                                   [info, inner](TDuvFont& font) {
                                       // The part is made first where the font has none and then
                                       // its value is changed, so this entry covers both a part
                                       // that is new and a value that differs inside it.
                                       auto* made = dynamic_cast<TPersistent*>(info->Object(font, true));
                                       return made && ChangeThroughTable(*made, *inner);
                                   },
                                   info});
    }
    for (const TChange& change : changes)
        for (const bool bothHaveThePart : {false, true})
            for (const bool changedFirst : {false, true}) {
            // Making the part on both fonts means something only for a value inside a part, so a
            // change of the font's own value runs once for each order of the two fonts.
            if (bothHaveThePart && !change.part) continue;
            SCOPED_TRACE(change.name + (changedFirst ? ", the changed font first" : ", the changed font second") +
                         (bothHaveThePart ? ", the part made on both" : ""));
            TDuvFont plain, changed;
            // The part on both, so that its values are what differs.
            if (bothHaveThePart) change.part->Object(plain, true);
            if (!change.apply(changed)) continue;
            // Both orders matter: with the changed font second the canvas has to gain the value,
            // with it first the canvas has to lose the value again.
            TDuvFont& first = changedFirst ? changed : plain;
            TDuvFont& second = changedFirst ? plain : changed;
            TRecordingCanvas canvas;
            // The sizes differ as well, so the copy must not be skipped as if the size were all
            // that changed. The expected font gets its size after the copy, since it is the size
            // asked for, not the source's own, that has to stand.
            canvas.AssignFontSize(first, 12);
            canvas.AssignFontSize(second, 9.5f);
            TDuvFont expected;
            expected.Assign(&second);
            expected.SetSizeFloat(9.5f);
            EXPECT_EQ(FontValues(canvas.Font()), FontValues(expected));
        }
}

// Texts one after another in one font (a title's lines, an axis's labels) take it each: only a
// size that differs is a change of the canvas font, the same font taken again copies nothing.
TEST(DuvCanvas, ATextTakingTheFontTheCanvasHasChangesNothing)
{
    TRecordingCanvas canvas;
    TDuvFont font;
    font.SetColor(clNavy);
    font.GetShadow()->SetHorizSize(2);
    canvas.AssignFont(font);
    // However many changes the first assign counts, what follows is measured from this number.
    const unsigned taken = canvas.FontChanges();
    for (int text = 0; text < 100; ++text) canvas.AssignFont(font);
    EXPECT_EQ(canvas.FontChanges(), taken) << "each text copied the font again";
    struct Step {
        const char* name;
        std::function<void()> take;
        float size;
    };
    // The steps run in this order on one canvas and one font, and each must add exactly one
    // change. The last one sets the font's own size to the 11.5 the canvas already has, so that
    // the colour is all that differs.
    const Step steps[] = {
        {"another size", [&] { canvas.AssignFontSize(font, 11); }, 11},
        {"the decimals of the size alone", [&] { canvas.AssignFontSize(font, 11.5f); }, 11.5f},
        {"another colour", [&] {
             font.SetColor(clRed);
             font.SetSizeFloat(11.5f);
             canvas.AssignFont(font);
         }, 11.5f},
    };
    unsigned told = taken;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.take();
        EXPECT_EQ(canvas.FontChanges(), ++told);
        EXPECT_EQ(canvas.Font().GetSizeFloat(), step.size);
    }
    EXPECT_EQ(canvas.Font().Color(), clRed);
    EXPECT_EQ(canvas.Font().PeekShadow()->HorizSize(), 2);
}

TEST(DuvCanvas, CornerOutlines)
{
    struct Case {
        TDuvCornerStyle lb, lt, rb, rt;
        std::vector<std::string> steps;
    };
    // The outline starts at the top right, goes down the right side, along the bottom and up the
    // left. A round corner is a quarter of a 20 x 20 ellipse set into the corner, hence x = 100 -
    // 20 = 80. A bevel cuts off half of that size, hence the line from (10,50) to (0,40).
    const Case cases[] = {
        {cosNone, cosNone, cosNone, cosNone,
         {"Path.MoveTo(100,0)", "Path.LineTo(100,50)", "Path.LineTo(0,50)", "Path.LineTo(0,0)", "Path.CloseFigure()"}},
        {cosRound, cosRound, cosRound, cosRound,
         {"Path.AddArc(80,0,20,20,270,90)", "Path.AddArc(80,30,20,20,0,90)", "Path.AddArc(0,30,20,20,90,90)",
          "Path.AddArc(0,0,20,20,180,90)", "Path.CloseFigure()"}},
        {cosBevel, cosNone, cosNone, cosRound,
         {"Path.MoveTo(0,0)", "Path.LineTo(80,0)", "Path.AddArc(80,0,20,20,270,90)", "Path.MoveTo(100,20)",
          "Path.LineTo(100,50)", "Path.LineTo(10,50)", "Path.LineTo(0,40)", "Path.CloseFigure()"}},
    };
    for (const Case& c : cases) {
        TDuvCorners corners;
        corners.LeftBottom()->SetStyle(c.lb);
        corners.LeftTop()->SetStyle(c.lt);
        corners.RightBottom()->SetStyle(c.rb);
        corners.RightTop()->SetStyle(c.rt);
        TRecordingCanvas canvas;
        corners.BuildPath(canvas, {0, 0, 100, 50}, 20, 20);
        EXPECT_EQ(canvas.Texts(), c.steps);
    }
    // corner ellipses never exceed the rectangle, and never vanish
    TDuvCorners corners;
    TRecordingCanvas canvas;
    // The width of 30 is cut to the rectangle's 10, so the first arc starts at x = 10 - 10 = 0,
    // while the height of 1 is kept. The arc also shows that new corners are round.
    corners.BuildPath(canvas, {0, 0, 10, 50}, 30, 1);
    EXPECT_EQ(canvas.Texts().front(), "Path.AddArc(0,0,10,1,270,90)");
}

TEST(DuvCanvas, CopyingCornersKeepsEveryStyle)
{
    TDuvCorners source;
    source.LeftBottom()->SetStyle(cosBevel);
    source.LeftTop()->SetStyle(cosNone);
    source.RightBottom()->SetStyle(cosRound);
    source.RightTop()->SetStyle(cosBevel);
    int changes = 0;
    // Assign copies the styles into the corners the target already has, so a pointer taken before
    // stays good. The copy itself is not reported, but the corners keep their handler, and the
    // later SetStyle counts.
    TDuvCorners target([&](TObject*) { ++changes; });
    TDuvCorner* kept = target.LeftBottom();
    target.Assign(&source);
    EXPECT_EQ(target.LeftBottom(), kept);
    EXPECT_EQ((std::vector<int>{target.LeftBottom()->Style(), target.LeftTop()->Style(), target.RightBottom()->Style(),
                                target.RightTop()->Style()}),
              (std::vector<int>{cosBevel, cosNone, cosRound, cosBevel}));
    EXPECT_EQ(changes, 0);
    target.RightTop()->SetStyle(cosNone);
    EXPECT_EQ(changes, 1);
}

TEST(DuvCanvas, ATransparencyGivenToASystemColourKeepsItsColour)
{
    // A system colour is only a number for a colour the system holds, so it is turned into real
    // red, green and blue before an alpha goes into the top byte. Given an alpha of 0 it stays the
    // system colour.
    const TColor button = FromQRgb(ToQColor(clBtnFace).rgb());
    const struct {
        TColor color;
        std::uint8_t alpha;
        std::uint8_t alphaBefore;
        TColor result;
    } cases[] = {
        {clRed, 0x40, 0, static_cast<TColor>(0x400000FF)},
        {static_cast<TColor>(0x400000FF), 0, 0x40, clRed},
        {clBtnFace, 0x40, 0, static_cast<TColor>(0x40000000 | (button & 0xFFFFFF))},
        {clBtnFace, 0, 0, clBtnFace},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDuvCanvas::ColorAlpha(c.color), c.alphaBefore) << std::hex << c.color;
        EXPECT_EQ(TDuvCanvas::ColorWithAlpha(c.color, c.alpha), c.result) << std::hex << c.color;
    }
}
