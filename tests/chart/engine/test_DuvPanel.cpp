/*
 * These tests drive a panel through its public calls and check what comes out: the chart
 * rectangle, text measurements, listener calls, pixels, metafiles, printed pages and streamed
 * text. Geometry and text tests draw on a recording canvas with fixed character sizes, while
 * picture tests read pixels from real images, and some results go to outside command line tools
 * for an independent reading. The fixtures start the chart modules before each test and, for
 * printing, put a recording printer in place of the global one. The installed printer, the
 * decoration switch and the stored editor option are shared by the whole program, so tests that
 * change them also set them again before they end.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>

#include "chart/engine/DuvPanel.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/Registry.h"
#include "chart/graphics/BmpCodec.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/Metafile.h"
#include "chart/graphics/RecordingCanvas.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "platform/ui/Printers.h"
#include "support/TestSupport.h"
#include "support_ChartEngine.h"
#include "chart/graphics/support_Svg.h"

using enginetest::ComponentTextOf;
using enginetest::ReadComponentText;
using enginetest::TTestPanel;

namespace {

// Base fixture for the whole document. It holds no data of its own, so each test builds its panel
// locally and only program-wide state can pass from one test to the next.
class PanelTest : public testing::Test {
protected:
    // PrinterTest inherits this and overrides only TearDown, so the modules are started for the
    // printing tests as well.
    void SetUp() override { enginetest::StartChartModules(); }
    // The panel drawn once into its own rectangle on a recording canvas.
    static TRecordingCanvas& Record(TTestPanel& panel)
    {
        // The reference is taken before ownership moves to the panel. It stays valid only while
        // the panel lives and keeps this canvas, so a caller must not use it after another
        // ReplaceCanvas.
        auto canvas = std::make_unique<TRecordingCanvas>();
        TRecordingCanvas& recording = *canvas;
        panel.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        panel.DrawToCanvas(nullptr, panel.GetPanelRect());
        return recording;
    }
    static QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
};

// ---------------------------------------------------------------- chart rectangle

struct ChartRectCase {
    const char* name;
    int width, height;
    // Runs after the size is set and before the panel is drawn, so a case can rely on its width
    // and height being in place.
    std::function<void(TTestPanel&)> setUp;
    TRect expected;
};

TEST_F(PanelTest, ChartRectFollowsBordersMarginsShadowAndEmboss)
{
    // A new panel has a one pixel outer bevel and margins of 3 percent left and right and 4
    // percent top and bottom, taken from the full panel size. At 400 by 250 that gives 12 + 1 = 13
    // on the left, 10 + 1 = 11 on top, 400 - 13 = 387 and 250 - 11 = 239. At a width of 50 the 3
    // percent is 1.5, which truncates to 1, so the left edge is 2.
    const ChartRectCase cases[] = {
        {"new panel", 400, 250, [](TTestPanel&) {}, {13, 11, 387, 239}},
        {"percent margins truncate", 50, 100, [](TTestPanel&) {}, {2, 5, 48, 95}},
        {"pixel margins", 400, 250,
         [](TTestPanel& p) {
             // Changing the unit keeps the numbers: the untouched right and bottom margins of 3
             // and 4 are now pixels, which gives 400 - 1 - 3 = 396 and 250 - 1 - 4 = 245.
             p.SetMarginUnits(muPixels);
             p.SetMarginLeft(20);
             p.SetMarginTop(7);
         },
         {21, 8, 396, 245}},
        {"no bevel", 400, 250, [](TTestPanel& p) { p.SetBevelOuter(bvNone); }, {12, 10, 388, 240}},
        {"both bevels and border width", 400, 250,
         [](TTestPanel& p) {
             // The bevel width counts once for each bevel and the border width comes on top: 2 + 2
             // + 3 = 7 pixels on every side, so the left edge is 12 + 7 = 19 and the right edge
             // 400 - 19 = 381.
             p.SetBevelInner(bvLowered);
             p.SetBevelWidth(2);
             p.SetBorderWidth(3);
         },
         {19, 17, 381, 233}},
        {"visible border pen", 400, 250,
         [](TTestPanel& p) {
             // The pen width is added to the bevel on all four sides: 12 + 1 + 2 = 15 on the left.
             p.Border().SetVisible(true);
             p.Border().SetWidth(2);
         },
         {15, 13, 385, 237}},
        {"shadow to the left", 400, 250, [](TTestPanel& p) { p.Shadow().SetHorizSize(-4); }, {17, 11, 387, 239}},
        {"shadow right and down", 400, 250,
         [](TTestPanel& p) {
             // A shadow takes room only on the side it falls to. Positive sizes pull in the right
             // and bottom edges, 387 - 3 = 384 and 239 - 3 = 236, while the negative size in the
             // case above pushes the left edge from 13 to 17.
             p.Shadow().SetHorizSize(3);
             p.Shadow().SetVertSize(3);
         },
         {13, 11, 384, 236}},
        {"hidden shadow", 400, 250,
         [](TTestPanel& p) {
             // A shadow that isn't visible takes no room, whatever its size, so the rectangle
             // equals that of a new panel.
             p.Shadow().SetSize(5);
             p.Shadow().SetVisible(false);
         },
         {13, 11, 387, 239}},
        {"emboss", 400, 250,
         [](TTestPanel& p) {
             // The emboss size is taken from the left and top only: 13 + 3 = 16 and 11 + 3 = 14,
             // with the right and bottom edges unmoved.
             p.Emboss().SetVisible(true);
             p.Emboss().SetSize(3);
         },
         {16, 14, 387, 239}},
        {"margins cross", 100, 60,
         [](TTestPanel& p) {
             // The left edge lands at 80 + 1 = 81 and the right one at 100 - 1 - 80 = 19. A right
             // edge that falls before the left one is moved to left + 1, so the width is 1 and
             // never negative.
             p.SetMarginUnits(muPixels);
             p.SetMarginLeft(80);
             p.SetMarginRight(80);
         },
         {81, 5, 82, 55}},
        {"margins meet", 100, 60,
         [](TTestPanel& p) {
             // Here both edges meet exactly: 49 + 1 = 50 and 100 - 1 - 49 = 50, and likewise 30
             // and 30 vertically. A width or height of exactly zero is replaced by that of the
             // panel, so the rectangle runs to 50 + 100 = 150 and 30 + 60 = 90. This differs from
             // crossed edges, which give a size of 1.
             p.SetMarginUnits(muPixels);
             p.SetMarginLeft(49);
             p.SetMarginRight(49);
             p.SetMarginTop(29);
             p.SetMarginBottom(29);
         },
         {50, 30, 150, 90}},
    };
    for (const ChartRectCase& c : cases) {
        TTestPanel panel;
        panel.SetBounds(0, 0, c.width, c.height);
        c.setUp(panel);
        // The rectangle is worked out during drawing, so the panel has to be drawn once before its
        // fields are read.
        Record(panel);
        EXPECT_EQ(panel.ChartRect, c.expected) << c.name;
        EXPECT_EQ(panel.ChartWidth, c.expected.Right - c.expected.Left) << c.name;
        EXPECT_EQ(panel.ChartXCenter, (c.expected.Left + c.expected.Right) / 2) << c.name;
        // Code that divides by the chart size depends on this lower bound, so it is checked for
        // every case, including those where the margins use up the whole panel.
        EXPECT_GE(panel.ChartWidth, 1) << c.name;
        EXPECT_GE(panel.ChartHeight, 1) << c.name;
    }
}

TEST_F(PanelTest, AFixedChartRectKeepsTheRectangleOfTheDrawingBeforeTheSwitch)
{
    TTestPanel panel;
    Record(panel);
    ASSERT_EQ(panel.ChartRect, (TRect{13, 11, 387, 239}));
    // Fixing captures the rectangle left by the last drawing, which is why the panel is recorded
    // first. The margins set afterwards are stored but have no effect on the rectangle until it is
    // released.
    panel.FixChartRect(true);
    panel.SetMarginUnits(muPixels);
    panel.SetMarginLeft(100);
    panel.DrawToCanvas(nullptr, panel.GetPanelRect());
    EXPECT_EQ(panel.ChartRect, (TRect{13, 11, 387, 239}));
    panel.FixChartRect(false);
    panel.DrawToCanvas(nullptr, panel.GetPanelRect());
    // Once released, the next drawing uses the margin that was set while the rectangle was fixed:
    // 100 pixels plus the one pixel bevel.
    EXPECT_EQ(panel.ChartRect.Left, 101);
    panel.FixChartRect(true);  // captures the current one anew
    panel.SetMarginLeft(5);
    panel.DrawToCanvas(nullptr, panel.GetPanelRect());
    EXPECT_EQ(panel.ChartRect.Left, 101);
}

TEST_F(PanelTest, ANewPanelHasItsDefaultSettings)
{
    TTestPanel panel;
    EXPECT_EQ(panel.Width(), 400);
    EXPECT_EQ(panel.Height(), 250);
    EXPECT_TRUE(panel.View3D());
    EXPECT_TRUE(panel.TabStop());
    EXPECT_EQ(panel.PrintMargins, (TRect{15, 15, 15, 15}));
    EXPECT_FALSE(panel.Border().Visible());
    // No chart canvas of another name is registered yet: the GDI canvas draws.
    EXPECT_EQ(panel.DefaultCanvas(), "TGDIPlusCanvas");
    EXPECT_NE(dynamic_cast<TDuvCanvas3D*>(&panel.Canvas()), nullptr);
}

// ---------------------------------------------------------------- text lines

TEST_F(PanelTest, MeasureTextLinesSplitsAtCarriageReturns)
{
    // The recording canvas counts 7 units for a character and 13 for a line, so the width is that
    // of the longest line: "three" has 5 characters and gives 35, and three lines give 39. A line
    // feed after a return adds no line, a return at the very end opens no further line, leading
    // returns do count as empty lines, and empty text has no lines at all.
    struct Case {
        const char* text;
        int lines, width, height;
    } const cases[] = {
        {"A\r\nBB", 2, 14, 26}, {"A\rBB", 2, 14, 26},   {"ABC\r", 1, 21, 13},
        {"", 0, 0, 0},          {"\r\rX", 3, 7, 39},    {"one\r\ntwo\r\nthree", 3, 35, 39},
    };
    TTestPanel panel;
    Record(panel);
    for (const Case& c : cases) {
        TSize size;
        // Starts at a value no measurement returns, so a call that failed to set the count would
        // show up, even for the empty text whose count is 0.
        int lines = -1;
        panel.MeasureTextLines(c.text, false, size, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(size.cx, c.width) << c.text;
        EXPECT_EQ(size.cy, c.height) << c.text;
        EXPECT_EQ(panel.TextLinesWidth(c.text, lines, false), c.width) << c.text;
    }
}

// ---------------------------------------------------------------- listeners

class RecordingListener : public IPanelEventListener {
public:
    RecordingListener(std::vector<std::string>& log, std::string name, bool cancels)
        : log_(log), name_(std::move(name)), cancels_(cancels)
    {
    }
    // Writes one "name:kind" entry for each call, so the log shows both who was called and in what
    // order. Only a mouse event is given a reply here, so a listener built with cancels set lets
    // the other kinds pass.
    void PanelEvent(TDuvEvent& event) override
    {
        // An event of a type not tried here is logged as "other", so an unexpected event breaks
        // the log comparison and doesn't go unnoticed.
        const char* kind = dynamic_cast<TDuvMouseEvent*>(&event)        ? "mouse"
                           : dynamic_cast<TDuvView3DEvent*>(&event)     ? "view3d"
                           : dynamic_cast<TMouseLeaveEvent*>(&event)    ? "leave"
                                                                        : "other";
        log_.push_back(name_ + ":" + kind);
        EXPECT_NE(event.Sender, nullptr);
        if (auto* mouse = dynamic_cast<TDuvMouseEvent*>(&event); mouse && cancels_) mouse->Reply = TEventReply::CancelChart;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool cancels_;
};

TEST_F(PanelTest, ACancellingListenerStopsOnlyMouseEvents)
{
    // The log and the listeners are declared before the panel and are therefore destroyed after
    // it. The panel is given plain pointers to them, so they have to outlive it.
    std::vector<std::string> log;
    RecordingListener first(log, "1", false), second(log, "2", true), third(log, "3", false);
    TTestPanel panel;
    panel.AddListener(&first);
    panel.AddListener(&second);
    panel.AddListener(&second);  // listed once
    panel.AddListener(&third);
    EXPECT_EQ(panel.Listeners().Count(), 3);

    panel.MouseMove({}, 5, 5);
    // The second listener is still told about the event it cancels; the third, which comes after
    // it, is not.
    EXPECT_EQ(log, (std::vector<std::string>{"1:mouse", "2:mouse"}));
    log.clear();
    panel.SetView3D(false);
    EXPECT_EQ(log, (std::vector<std::string>{"1:view3d", "2:view3d", "3:view3d"}));
    log.clear();
    panel.MouseLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"1:leave", "2:leave", "3:leave"}));

    // RemoveListener returns the position the listener had, counted from zero, or -1 when it isn't
    // in the list. The second call also shows that adding the same listener twice left no second
    // entry behind.
    EXPECT_EQ(panel.Listeners().RemoveListener(&second), 1);
    EXPECT_EQ(panel.Listeners().RemoveListener(&second), -1);
    log.clear();
    panel.MouseDown(mbLeft, {}, 1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"1:mouse", "3:mouse"}));
}

TEST_F(PanelTest, AMouseDownHandlerThatCancelsKeepsTheEventFromTheListeners)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "1", false);
    TTestPanel panel;
    panel.AddListener(&listener);
    struct Handler {
        void Down(TObject* sender, TMouseButton, TShiftState, int, int)
        {
            // The handler cancels through the sender, as it has no event object to set a reply on.
            // The panel looks at this reply after the handler returns and before it calls the
            // listeners.
            static_cast<TCustomDuvPanel*>(sender)->ReplyToMouse(TEventReply::CancelChart);
        }
        void Double(TObject* sender) { static_cast<TCustomDuvPanel*>(sender)->ReplyToMouse(TEventReply::CancelChart); }
    } handler;
    panel.OnMouseDown = {&handler, &Handler::Down};
    panel.MouseDown(mbLeft, {}, 3, 4);
    EXPECT_TRUE(log.empty());
    panel.MouseUp(mbLeft, {}, 3, 4);  // the flag is cleared for the next event
    EXPECT_EQ(log, (std::vector<std::string>{"1:mouse"}));
    panel.OnDblClick = {&handler, &Handler::Double};
    // A cancelled double click is reported by an EAbort exception, unlike a cancelled mouse down,
    // which just ends without calling the listeners.
    EXPECT_THROW(panel.DblClick(), EAbort);
}

// ---------------------------------------------------------------- bevels on the real canvas

TEST_F(PanelTest, BevelsAreWhiteAndGreyOnTheRightSides)
{
    constexpr QRgb white = 0xFFFFFFFF, grey = 0xFFA0A0A0;
    struct Case {
        TPanelBevel outer;
        QRgb topLeft, bottomRight;
    } const cases[] = {{bvRaised, white, grey}, {bvLowered, grey, white}, {bvSpace, white, white}};
    for (const Case& c : cases) {
        TTestPanel panel;
        panel.SetBounds(0, 0, 60, 40);
        // Panel colours hold blue in the high byte and red in the low one, so 0x336699 is red
        // 0x99, green 0x66 and blue 0x33, the order used for the inside pixel below.
        panel.SetColor(0x336699);
        panel.SetBevelOuter(c.outer);
        const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
        ASSERT_EQ(image->size(), QSize(60, 40));
        // The first pair fixes the element type of the list and the bare braces after it take that
        // type. The points are the left edge, the top edge and the corner they share; the top
        // right and bottom left corners, where the two colours meet, are not sampled.
        for (const auto& [x, y] : {std::pair{0, 20}, {30, 0}, {0, 0}})
            EXPECT_EQ(image->pixel(x, y), c.topLeft) << c.outer << " at " << x << "," << y;
        for (const auto& [x, y] : {std::pair{59, 20}, {30, 39}, {59, 39}})
            EXPECT_EQ(image->pixel(x, y), c.bottomRight) << c.outer << " at " << x << "," << y;
        EXPECT_EQ(QColor(image->pixel(30, 20)), QColor(0x99, 0x66, 0x33)) << "the inside keeps the panel colour";
    }
}

TEST_F(PanelTest, ARoundedPanelDrawsItsBevelAsARoundedFrame)
{
    TTestPanel panel;
    panel.SetBounds(0, 0, 80, 50);
    panel.SetColor(clBlack);
    panel.SetBorderRound(16);
    // With rounding set, the bevel is a frame that runs one pixel inside the edge. Row 0 therefore
    // keeps the black panel colour, whereas the square bevel paints the outermost row itself.
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    EXPECT_EQ(image->pixel(40, 1), 0xFFFFFFFFu) << "the straight top edge, one pixel in";
    EXPECT_EQ(image->pixel(1, 25), 0xFFFFFFFFu) << "the straight left edge";
    EXPECT_EQ(image->pixel(1, 1), 0xFF000000u) << "the corner is cut off";
    EXPECT_EQ(image->pixel(40, 0), 0xFF000000u);
}

// ---------------------------------------------------------------- pictures

TEST_F(PanelTest, BitmapsHaveTheirBackColoursAndTransparency)
{
    TTestPanel panel;
    panel.SetBounds(0, 0, 200, 120);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(0x80C0FF);
    panel.Draw = enginetest::DrawSampleScene;

    // The colour passed in replaces the panel's own as the background, and the last argument is a
    // resolution in dots per inch, with 0 used where the test doesn't look at it.
    const std::unique_ptr<QImage> white = panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0);
    EXPECT_EQ(white->pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(white->pixel(50, 40), 0xFFFF0000u);

    const std::unique_ptr<QImage> own = panel.CreatePanelBitmap();
    EXPECT_EQ(QColor(own->pixel(5, 5)), QColor(0xFF, 0xC0, 0x80));
    EXPECT_EQ(own->pixel(150, 40), 0xFF0000FFu);

    // clNone leaves the background fully transparent in an image with an alpha channel, while the
    // shapes drawn on it stay opaque.
    const std::unique_ptr<QImage> clear = panel.RenderBitmap(clNone, panel.GetPanelRect(), 0);
    EXPECT_TRUE(clear->hasAlphaChannel());
    EXPECT_EQ(qAlpha(clear->pixel(5, 5)), 0);
    EXPECT_EQ(clear->pixel(50, 40), 0xFFFF0000u);

    const std::unique_ptr<QImage> stamped = panel.RenderBitmap(clWhite, panel.GetPanelRect(), 150);
    // Images hold whole dots per metre, and 150 / 0.0254 is 5905.5, so either neighbouring whole
    // number has to pass.
    EXPECT_NEAR(stamped->dotsPerMeterX(), 150 / 0.0254, 1);
}

TEST_F(PanelTest, TheClipboardGetsTheBitmapOnThePanelColour)
{
    TTestPanel panel;
    panel.SetBounds(0, 0, 200, 120);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(0x80C0FF);
    panel.Draw = enginetest::DrawSampleScene;
    panel.CopyBitmapToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(200, 120));
    EXPECT_EQ(QColor(copied.pixel(5, 5)), QColor(0xFF, 0xC0, 0x80));
    EXPECT_EQ(QColor(copied.pixel(50, 40)), QColor(Qt::red));
}

TEST_F(PanelTest, AMetafileOfAnEmptyRectangleIsOneByOne)
{
    TTestPanel panel;
    panel.Draw = enginetest::DrawSampleScene;
    // The rectangle has no width and no height, and each is raised to 1 separately from the
    // panel's size. Without a rectangle the metafile takes the whole panel, 400 by 250.
    const std::unique_ptr<TMetafile> metafile = panel.RenderMetafile(true, TRect{});
    EXPECT_EQ(metafile->Width(), 1);
    EXPECT_EQ(metafile->Height(), 1);
    const std::unique_ptr<TMetafile> whole = panel.RenderMetafile(false);
    EXPECT_EQ(whole->Width(), 400);
    EXPECT_EQ(whole->Height(), 250);
    EXPECT_FALSE(whole->Enhanced());
}

// ---------------------------------------------------------------- printing

TEST_F(PanelTest, PrintRectFromMarginsTakesPercentagesOfThePage)
{
    // The four fields of the margins rectangle are percentages for the left, top, right and
    // bottom. The result is rounded, not truncated as chart margins are: 10 percent of 999 is 99.9
    // and gives 100, and 20 percent is 199.8, which leaves 999 - 200 = 799.
    struct Case {
        TRect margins;
        int width, height;
        TRect expected;
    } const cases[] = {
        {{15, 15, 15, 15}, 1000, 1400, {150, 210, 850, 1190}},
        {{0, 0, 0, 0}, 1000, 1400, {0, 0, 1000, 1400}},
        {{10, 5, 20, 25}, 999, 1001, {100, 50, 799, 751}},
    };
    for (const Case& c : cases) {
        TTestPanel panel;
        panel.PrintMargins = c.margins;
        EXPECT_EQ(panel.PrintRectFromMargins(c.width, c.height), c.expected);
    }
}

// Adds a recording printer to the panel fixture. Tests draw through the global printer and then
// read the finished pages as images.
class PrinterTest : public PanelTest {
protected:
    void Install(int width, int height, int dpiX = 600, int dpiY = 600)
    {
        auto printer = std::make_unique<TRecordingPrinter>(width, height, dpiX, dpiY);
        // The pointer is taken before the printer is handed over. It doesn't own the printer and
        // is valid only while that printer is installed.
        recording_ = printer.get();
        previous_ = SetPrinter(std::move(printer));
    }
    void TearDown() override
    {
        // A test that never called Install has nothing in previous_, and without this check the
        // global printer would be replaced by null.
        if (recording_) SetPrinter(std::move(previous_));
    }
    TRecordingPrinter* recording_ = nullptr;
    std::unique_ptr<TPrinter> previous_;
};

TEST_F(PrinterTest, ProportionalMarginsKeepThePanelsShapeAndStayOnThePage)
{
    // The longer side of the panel keeps margins of 15 percent and the other side is fitted to its
    // shape. For the panel of 100 by 200, the height is 70 percent of 1400 = 980 and the width
    // 490, which leaves 51 percent of 1000, halved and truncated to 25. For the panel of 400 by
    // 390, a width of 1400 asks for a height of 1365 on a page of 1000; the negative margin
    // becomes 0.
    struct Case {
        const char* name;
        int panelWidth, panelHeight, pageWidth, pageHeight, dpiX, dpiY;
        TRect margins;
    } const cases[] = {
        // (1400 - 0.7 * 1000 * 0.5) * 100 / 1400 = 75, halved and truncated.
        {"twice as wide", 400, 200, 1000, 1400, 600, 600, {15, 37, 15, 37}},
        {"taller than wide", 100, 200, 1000, 1400, 600, 600, {25, 15, 25, 15}},
        {"wider pixels", 400, 200, 1000, 1400, 600, 300, {15, 25, 15, 25}},
        {"more elongated than the page", 400, 390, 2000, 1000, 600, 600, {15, 0, 15, 0}},
    };
    for (const Case& c : cases) {
        Install(c.pageWidth, c.pageHeight, c.dpiX, c.dpiY);
        TTestPanel panel;
        panel.SetBounds(0, 0, c.panelWidth, c.panelHeight);
        // This call also stores the new margins in PrintMargins, so it has to come before they are
        // checked.
        const TRect page = panel.PrinterDrawRect();
        EXPECT_EQ(panel.PrintMargins, c.margins) << c.name;
        EXPECT_GE(page.Top, 0) << c.name;
        EXPECT_LE(page.Bottom, c.pageHeight) << c.name;
        EXPECT_LT(page.Top, page.Bottom) << c.name;
    }
}

TEST_F(PrinterTest, WithoutAPrinterProportionalMarginsUseTheScreen)
{
    Install(1000, 1400);
    recording_->Missing = true;
    TTestPanel panel;
    panel.SetBounds(0, 0, 400, 200);
    panel.ProportionalPrintMargins();
    EXPECT_EQ(panel.PrintMargins.Left, 15);
    // The top margin depends on the shape of the screen the test runs on, so only its lower bound
    // can be checked.
    EXPECT_GE(panel.PrintMargins.Top, 0);
    // Margins can be worked out without a printer, but a place on the page can't, so this call
    // throws where ProportionalPrintMargins falls back.
    EXPECT_THROW(panel.PrinterDrawRect(), EPrinter);
}

TEST_F(PrinterTest, PrintResolutionChangesTheLogicalSizeNotThePlaceOnThePage)
{
    struct Case {
        int resolution;
        TRect logical;
    } const cases[] = {{0, {0, 0, 400, 250}}, {50, {0, 0, 200, 125}}, {-50, {0, 0, 600, 375}}};
    for (const Case& c : cases) {
        Install(1000, 800);
        TTestPanel panel;
        panel.SetBevelOuter(bvNone);
        panel.SetPrintResolution(c.resolution);
        // Fills exactly the rectangle it is given, so the red area on the page shows where the
        // logical rectangle ends up after scaling.
        panel.Draw = [](TTestPanel& p, const TRect& r) {
            p.Canvas().Brush().SetColor(clRed);
            p.Canvas().ApplyBrush(p.Canvas().Brush());
            p.Canvas().FillRect(r);
        };
        recording_->BeginDoc();
        panel.PrintPartialCanvas(recording_->Canvas(), {100, 100, 500, 350});
        recording_->EndDoc();
        ASSERT_EQ(panel.Drawn.size(), 1u);
        const TRect& drawn = panel.Drawn[0];
        EXPECT_EQ(drawn.Right - drawn.Left, c.logical.Right) << c.resolution;
        EXPECT_EQ(drawn.Bottom - drawn.Top, c.logical.Bottom) << c.resolution;
        EXPECT_FALSE(panel.IsPrinting);
        const QImage& page = recording_->Pages().at(0);
        // The points lie one or two pixels inside the printed rectangle here and about two outside
        // it below, which leaves room for rounding at the edge but would show a wrong scale or
        // offset.
        for (const auto& [x, y] : {std::pair{101, 101}, {498, 348}, {300, 200}})
            EXPECT_EQ(page.pixel(x, y), 0xFFFF0000u) << c.resolution << " inside at " << x << "," << y;
        for (const auto& [x, y] : {std::pair{98, 98}, {502, 352}, {300, 360}, {510, 200}})
            EXPECT_EQ(page.pixel(x, y), 0xFFFFFFFFu) << c.resolution << " outside at " << x << "," << y;
    }
}

// A panel laid out far narrower (or flatter) than the printed rectangle: stretched as it is, its
// text became glyphs the font engine cannot render and crashed a raster painter. It prints whole,
// its text drawn, filling the rectangle and nothing beside it.
TEST_F(PrinterTest, APanelStretchedFarOneWayPrintsWithItsText)
{
    struct Case {
        // Onto the 400 by 250 rectangle, a panel of 1 by 1000 is stretched 400 times across and
        // shrunk to a quarter down; 1000 by 1 is shrunk across and stretched 250 times down. The
        // angle turns the text, so that upright, level and slanted text each meet a strong
        // stretch.
        int width, height, angle;
    } const cases[] = {{1, 1000, 90}, {1000, 1, 0}, {2, 800, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Install(1000, 800);
        TTestPanel panel;
        panel.SetBevelOuter(bvNone);
        panel.SetBounds(0, 0, c.width, c.height);
        panel.Draw = [angle = c.angle](TTestPanel& p, const TRect& r) { enginetest::DrawDarkWithText(p, r, angle); };
        recording_->BeginDoc();
        panel.PrintPartialCanvas(recording_->Canvas(), {100, 100, 500, 350});
        recording_->EndDoc();
        EXPECT_FALSE(panel.IsPrinting);
        // The panel is drawn in a single pass even when the stretch is extreme, so a Draw handler
        // with side effects runs once for each print.
        ASSERT_EQ(panel.Drawn.size(), 1u);
        const QImage& page = recording_->Pages().at(0);
        for (const auto& [x, y] : {std::pair{101, 101}, {498, 348}, {300, 225}})
            EXPECT_EQ(page.pixel(x, y), 0xFF404040u) << "inside at " << x << "," << y;
        for (const auto& [x, y] : {std::pair{98, 98}, {502, 352}, {300, 360}, {510, 200}})
            EXPECT_EQ(page.pixel(x, y), 0xFFFFFFFFu) << "outside at " << x << "," << y;
    }
}

TEST_F(PrinterTest, AnEmptyPrintRectanglePrintsNothing)
{
    Install(1000, 800);
    TTestPanel panel;
    recording_->BeginDoc();
    // The first rectangle has no width and the second no height. Either is enough to skip the
    // drawing, and IsPrinting must still be false afterwards.
    panel.PrintPartialCanvas(recording_->Canvas(), {100, 100, 100, 300});
    panel.PrintPartialCanvas(recording_->Canvas(), {100, 100, 300, 100});
    recording_->EndDoc();
    EXPECT_TRUE(panel.Drawn.empty());
    EXPECT_FALSE(panel.IsPrinting);
}

TEST_F(PrinterTest, PrintingPanelDecorationsCanBeLeftOut)
{
    Install(400, 250);
    TTestPanel panel;
    panel.SetColor(clBlack);
    recording_->BeginDoc();
    PrintPanelDecorations = false;
    panel.PrintPartialCanvas(recording_->Canvas(), {0, 0, 400, 250});
    // The switch is global, so it has to be back on for the second page and for the tests that run
    // later.
    PrintPanelDecorations = true;
    recording_->NewPage();
    panel.PrintPartialCanvas(recording_->Canvas(), {0, 0, 400, 250});
    recording_->EndDoc();
    // The right edge is the telling one: a raised bevel is grey there, while its white left edge
    // couldn't be told from blank paper.
    EXPECT_EQ(recording_->Pages().at(0).pixel(399, 100), 0xFFFFFFFFu) << "no bevel: the page stays white";
    EXPECT_EQ(recording_->Pages().at(1).pixel(0, 100), 0xFFFFFFFFu) << "the raised bevel's white edge";
    EXPECT_EQ(recording_->Pages().at(1).pixel(399, 100), 0xFFA0A0A0u);
}

// ---------------------------------------------------------------- copying and streaming

// ---------------------------------------------------------------- layers

// A filled square on a layer of the panel, moved by its left edge.
class TLayerSquare : public TLayerPainter {
public:
    // Joining the panel here is what gets PaintLayer called. The square keeps a reference to the
    // panel, so it must be declared after it and go away first.
    TLayerSquare(TCustomDuvPanel& panel, TPanelLayer layer, TColor color) : panel_(panel), color_(color) { Join(&panel, layer); }
    void PaintLayer() override
    {
        // The canvas is asked for at each paint and not stored, because the panel can be given
        // another canvas between paints.
        TCanvas3D& canvas = panel_.Canvas();
        canvas.Brush().SetColor(color_);
        canvas.Brush().SetStyle(bsSolid);
        canvas.ApplyBrush(canvas.Brush());
        canvas.FillRect({Left, 30, Left + 20, 50});
    }
    // Public so that a test can move the square. A change shows only after the layer or the whole
    // panel is painted again.
    int Left = 20;

private:
    TCustomDuvPanel& panel_;
    TColor color_;
};

// A panel that keeps its picture under the live layer, as a chart does, repaints that layer alone
// whether or not a figure stands on the overlay above it; the picture under an overlay nobody
// joined is not kept. A figure that joins the overlay later is drawn by a whole paint.
TEST_F(PanelTest, TheLiveLayerRepaintsAloneWithOrWithoutAnOverlay)
{
    const auto paint = [](TTestPanel& panel) {
        // The device only gives the panel something to paint on. The picture compared is the
        // canvas's own buffer, converted to one fixed format so that images from different calls
        // can be compared directly.
        QImage device(panel.Width(), panel.Height(), QImage::Format_RGB32);
        QPainter painter(&device);
        panel.DrawToCanvas(&painter, panel.GetPanelRect());
        painter.end();
        return static_cast<TDuvCanvas3D&>(panel.Canvas()).BufferBitmap()->convertToFormat(QImage::Format_RGB32);
    };
    const auto buffer = [](TTestPanel& panel) {
        // Copies the buffer without painting. The cast holds because each panel in this test is
        // given a TDuvCanvas3D before it is first painted.
        return static_cast<TDuvCanvas3D&>(panel.Canvas()).BufferBitmap()->convertToFormat(QImage::Format_RGB32);
    };
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "a figure on the overlay" : "nothing on the overlay");
        TTestPanel panel;
        panel.SetBounds(0, 0, 200, 120);
        panel.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        panel.Draw = [](TTestPanel& p, const TRect& r) {
            p.Canvas().Brush().SetColor(clWhite);
            p.Canvas().ApplyBrush(p.Canvas().Brush());
            p.Canvas().FillRect(r);
            enginetest::DrawSampleScene(p, r);
            // The order matters: the picture is kept after the scene is drawn and before the live
            // figures. Kept any later, it would contain the square at its old place, and a moved
            // square would appear twice.
            p.KeepPictureUnderLayer();
            p.DrawLayerFigures(TPanelLayer::Live);
        };
        TLayerSquare live(panel, TPanelLayer::Live, clRed);
        std::optional<TLayerSquare> above;
        if (overlay) above.emplace(panel, TPanelLayer::Overlay, clBlue);
        paint(panel);
        // A picture under the overlay is kept exactly when a figure has joined that layer.
        EXPECT_EQ(panel.KeptPicture(TPanelLayer::Overlay) != nullptr, overlay);
        // Drawn grows by one entry for each full drawing, so an unchanged count after RepaintLayer
        // shows that the Draw handler was not run again.
        const std::size_t paints = panel.Drawn.size();
        live.Left = 100;
        ASSERT_TRUE(panel.RepaintLayer(TPanelLayer::Live));
        EXPECT_EQ(panel.Drawn.size(), paints) << "the picture under the layer was drawn again";
        // Taken before the next paint overwrites the buffer. The layer repaint must match a
        // complete drawing with the square at 100, which also shows that nothing of it remains at
        // 20.
        const QImage repainted = buffer(panel);
        EXPECT_EQ(repainted, paint(panel));
        // The rest needs a figure that joins after the paint, which only the pass without an
        // overlay can offer.
        if (overlay) continue;
        // Joined after the paint, the figure has no picture kept under it yet.
        above.emplace(panel, TPanelLayer::Overlay, clBlue);
        EXPECT_FALSE(panel.RepaintLayer(TPanelLayer::Live));
        paint(panel);
        EXPECT_NE(panel.KeptPicture(TPanelLayer::Overlay), nullptr);
        EXPECT_TRUE(panel.RepaintLayer(TPanelLayer::Overlay));
    }
}

TEST_F(PanelTest, AssignCopiesThePanelSettings)
{
    // Each value set below is compared after the copy, and most differ from what a new panel has,
    // so a setting that Assign skipped would keep its default and fail.
    TTestPanel source, copy;
    source.SetBevelInner(bvLowered);
    source.SetBorderRound(7);
    source.SetMarginUnits(muPixels);
    source.SetMarginTop(33);
    source.Shadow().SetHorizSize(5);
    source.Panning().SetInsideBounds(true);
    source.Panning().SetMouseWheel(pmwInverted);
    source.PrintMargins = {1, 2, 3, 4};
    source.SetView3D(false);
    source.View3DOptions().SetRotation(20);
    copy.Assign(&source);
    EXPECT_EQ(copy.BevelInner(), bvLowered);
    EXPECT_EQ(copy.BorderRound(), 7);
    EXPECT_EQ(copy.MarginUnits(), muPixels);
    EXPECT_EQ(copy.MarginTop(), 33);
    EXPECT_EQ(copy.Shadow().HorizSize(), 5);
    EXPECT_TRUE(copy.Panning().InsideBounds());
    EXPECT_EQ(copy.Panning().MouseWheel(), pmwNormal) << "only InsideBounds travels";
    EXPECT_EQ(copy.PrintMargins, (TRect{1, 2, 3, 4}));
    EXPECT_FALSE(copy.View3D());
    EXPECT_EQ(copy.View3DOptions().Rotation(), 20);
}

TEST_F(PanelTest, TheOldBorderStyleSwitchMapsOntoTheBorderPen)
{
    TTestPanel panel;
    EXPECT_EQ(panel.GetBorderStyle(), bsNone);
    panel.SetBorderStyle(bsSingle);
    EXPECT_TRUE(panel.Border().Visible());
    EXPECT_EQ(panel.GetBorderStyle(), bsSingle);
    panel.SetBorderStyle(bsNone);
    EXPECT_FALSE(panel.Border().Visible());
}

TEST_F(PanelTest, AutomaticTextZoomFollowsTheSizeAfterLoading)
{
    TTestPanel panel;
    panel.View3DOptions().SetZoomText(ztAuto);
    panel.LoadedWidth = 400;
    panel.LoadedHeight = 250;
    panel.SetBounds(0, 0, 600, 250);
    // The zoom follows the width against the loaded width: 600 / 400 gives 150 and 300 / 400 gives
    // 75. The lower height ratios, 100 and 50 percent, don't pull it down.
    EXPECT_EQ(panel.View3DOptions().FontZoom(), 150);
    panel.SetBounds(0, 0, 300, 125);
    EXPECT_EQ(panel.View3DOptions().FontZoom(), 75);
}

}  // namespace

namespace {

TEST_F(PanelTest, APanelStreamsItsChangedSettingsAndReadsThemBack)
{
    TCustomDuvPanel panel(nullptr);
    panel.SetName("Panel1");
    const std::string fresh = ComponentTextOf(panel);
    EXPECT_EQ(fresh.find("Margin"), std::string::npos) << fresh;
    // The space and equals sign belong to the search, as the bare name would also match longer
    // property names that begin with View3D.
    EXPECT_EQ(fresh.find("View3D ="), std::string::npos) << fresh;
    // Settings at their default are left out of the text, but the canvas name is written even on a
    // fresh panel.
    EXPECT_NE(fresh.find("DefaultCanvas = 'TGDIPlusCanvas'"), std::string::npos) << fresh;

    panel.SetMarginUnits(muPixels);
    panel.SetMarginTop(9);
    panel.SetView3D(false);
    panel.SetBorderRound(12);
    panel.Shadow().SetHorizSize(4);
    panel.Border().SetVisible(true);
    panel.SetPrintResolution(-20);
    const std::string changed = ComponentTextOf(panel);
    TCustomDuvPanel copy(nullptr);
    ReadComponentText(copy, changed);
    EXPECT_EQ(copy.MarginUnits(), muPixels);
    EXPECT_EQ(copy.MarginTop(), 9);
    EXPECT_FALSE(copy.View3D());
    EXPECT_EQ(copy.BorderRound(), 12);
    EXPECT_EQ(copy.Shadow().HorizSize(), 4);
    EXPECT_TRUE(copy.Border().Visible());
    EXPECT_EQ(copy.PrintResolution(), -20);
    EXPECT_TRUE(copy.AutoRepaint) << "reading ends with repainting on";
    // Writing the copy again and comparing the whole text also covers properties that have no
    // check of their own above.
    EXPECT_EQ(ComponentTextOf(copy), changed);
}

TEST_F(PanelTest, TheOldBorderStylePropertyIsReadIntoTheBorderPen)
{
    for (const auto& [ident, visible] : {std::pair{"bsSingle", true}, {"bsNone", false}}) {
        TCustomDuvPanel panel(nullptr);
        ReadComponentText(panel, std::string("object Panel1: TCustomDuvPanel\r\n  BorderStyle = ") + ident + "\r\nend\r\n");
        EXPECT_EQ(panel.Border().Visible(), visible) << ident;
        // BorderStyle is accepted when reading but the state is written as the border pen, so text
        // that is loaded and saved once no longer holds the old property.
        EXPECT_EQ(ComponentTextOf(panel).find("BorderStyle"), std::string::npos) << "never written";
    }
}

TEST_F(PanelTest, AnUnknownCanvasClassFallsBackToTheGdiCanvasAfterLoading)
{
    TCustomDuvPanel panel(nullptr);
    ReadComponentText(panel, "object Panel1: TCustomDuvPanel\r\n  DefaultCanvas = 'TNoSuchCanvas'\r\nend\r\n");
    // The name in the text is resolved only once loading ends. A name with no registered class
    // leaves the panel with a working canvas and raises no error.
    EXPECT_NE(dynamic_cast<TDuvCanvas3D*>(&panel.Canvas()), nullptr);
    // The loaded size is recorded even though the text gives no width, since automatic text zoom
    // later compares the panel with it.
    EXPECT_EQ(panel.LoadedWidth, 400);
}

}  // namespace

namespace {

TEST_F(PanelTest, PrintingToPdfPutsTheDrawingInsideThePrinterRectangle)
{
    qbtest::TempDir dir;
    auto pdf = std::make_unique<TQtPrinter>();
    pdf->SetOutputFileName(dir.file("chart.pdf"));
    // The printer replaced here is kept and put back once the document is finished, so later tests
    // don't print into this file.
    std::unique_ptr<TPrinter> previous = SetPrinter(std::move(pdf));
    TTestPanel panel;
    panel.SetBounds(0, 0, 400, 200);
    panel.SetBevelOuter(bvNone);
    panel.Draw = [](TTestPanel& p, const TRect& r) {
        p.Canvas().Brush().SetColor(0x404040);
        p.Canvas().ApplyBrush(p.Canvas().Brush());
        p.Canvas().FillRect(r);
    };
    const TRect page = panel.PrinterDrawRect();
    // Converts printer pixels to the 72 per inch used to render the page below: at 600 pixels per
    // inch, 1200 printer pixels become 144. It has to be read while the PDF printer is still
    // installed.
    const double scale = 72.0 / Printer().LogPixelsX();
    Printer().BeginDoc();
    panel.PrintInRect(page);
    Printer().EndDoc();
    SetPrinter(std::move(previous));

    // With -singlefile the output is named page.png, without a page number, which is the name
    // opened next.
    enginetest::Run({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", dir.file("chart.pdf"), dir.file("page")});
    QImage image(QString::fromStdString(dir.file("page.png")));
    ASSERT_FALSE(image.isNull());
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) inked |= QRect(x, y, 1, 1);
    // A QRect built from two points includes both of them, while the page rectangle ends before
    // its right and bottom edges, hence the - 1. Scaled edges are truncated here and smoothed by
    // the renderer, so one pixel of difference is allowed.
    const QRect expected(QPoint(static_cast<int>(page.Left * scale), static_cast<int>(page.Top * scale)),
                         QPoint(static_cast<int>(page.Right * scale) - 1, static_cast<int>(page.Bottom * scale) - 1));
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_LE(std::abs(inked.left() - expected.left()), 1) << inked.left() << " " << expected.left();
    EXPECT_LE(std::abs(inked.top() - expected.top()), 1);
    EXPECT_LE(std::abs(inked.right() - expected.right()), 1);
    EXPECT_LE(std::abs(inked.bottom() - expected.bottom()), 1);
}

}  // namespace

namespace {

// The panel's metafile read back by an outside reader: its shapes and the text's place.
struct TReadBack {
    std::vector<svgjudge::TSvgItem> items;
    std::optional<QPointF> textAt;
    QString text;
};

// Saves the panel in one of the two formats, has an outside tool turn it into SVG and collects the
// shapes and text from that. The file names differ by extension, so both formats can share one
// directory.
TReadBack ReadBackMetafile(TTestPanel& panel, bool enhanced, const qbtest::TempDir& dir)
{
    const std::string file = dir.file(enhanced ? "chart.emf" : "chart.wmf"), svg = file + ".svg";
    if (enhanced) {
        panel.SaveAsEMF(file);
        enginetest::Run({"/usr/bin/emf2svg-conv", "-i", file, "-o", svg});
    } else {
        panel.SaveAsWMF(file);
        enginetest::Run({"/usr/bin/wmf2svg", "-o", svg, file});
    }
    TReadBack result;
    result.items = svgjudge::ReadSvg(svg);
    for (const svgjudge::TSvgItem& item : result.items)
        if (item.tag == "text" && !item.text.isEmpty()) {
            // A converter may split a string into several text elements. The first one gives the
            // position and all of them are joined, so the text compares as a whole.
            if (!result.textAt) result.textAt = item.points.front();
            result.text += item.text;
        }
    return result;
}

TEST_F(PanelTest, EmfAndWmfShowTheSameShapesAndTextAtTheSamePlaces)
{
    TTestPanel panel;
    panel.SetBounds(0, 0, 200, 120);
    panel.SetBevelOuter(bvNone);
    panel.Draw = enginetest::DrawSampleScene;
    qbtest::TempDir dir;
    const TReadBack emf = ReadBackMetafile(panel, true, dir), wmf = ReadBackMetafile(panel, false, dir);
    struct Shape {
        const char* name;
        TRect box;
        QColor fill;
    } const shapes[] = {{"red rectangle", enginetest::kRedRect, Qt::red},
                        {"blue rectangle", enginetest::kBlueRect, Qt::blue},
                        {"green ellipse", enginetest::kGreenEllipse, QColor(0, 128, 0)}};
    for (const TReadBack* read : {&emf, &wmf}) {
        const char* format = read == &emf ? "EMF" : "WMF";
        // The WMF reader maps the drawing's extent widened by its pens onto the frame: points far
        // from the origin come out up to two pixels short.
        const double tolerance = read == &emf ? 1.0 : 2.5;
        for (const Shape& shape : shapes) {
            // The shape only has to be somewhere in the list, with the right fill and all four
            // edges within the tolerance, so other items that a converter adds do no harm.
            const bool found = std::any_of(read->items.begin(), read->items.end(), [&](const svgjudge::TSvgItem& i) {
                const QRectF r = svgjudge::Bounds(i.points);
                return i.fill && i.fill->rgb() == shape.fill.rgb() && std::abs(r.left() - shape.box.Left) <= tolerance &&
                       std::abs(r.top() - shape.box.Top) <= tolerance &&
                       std::abs(r.right() - shape.box.Right) <= tolerance &&
                       std::abs(r.bottom() - shape.box.Bottom) <= tolerance;
            });
            // Lists every item read with its fill and bounds, so that a failure shows where the
            // shape went and not just that it is absent.
            std::string listing;
            for (const svgjudge::TSvgItem& i : read->items) {
                const QRectF r = svgjudge::Bounds(i.points);
                listing += i.tag.toStdString() + " " + (i.fill ? i.fill->name().toStdString() : "-") + " " +
                           std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.right()) +
                           "," + std::to_string(r.bottom()) + "\n";
            }
            EXPECT_TRUE(found) << format << ": " << shape.name << "\n" << listing;
        }
        EXPECT_EQ(read->text.toStdString(), "Quellbrook") << format;
        ASSERT_TRUE(read->textAt) << format;
        EXPECT_LE(std::abs(read->textAt->x() - enginetest::kTextX), tolerance) << format;
    }
    ASSERT_TRUE(emf.textAt && wmf.textAt);
    // The two formats are compared with each other here, as there is no fixed value for the
    // baseline. The limit is the wider tolerance, that of the WMF reader.
    EXPECT_LE(std::abs(emf.textAt->y() - wmf.textAt->y()), 2.5) << "the same baseline";
}

}  // namespace

namespace {

TEST_F(PanelTest, TheEditorOptionNamesTheCanvasOfNewPanels)
{
    // The option is read when a panel is created, so it has to be written before the panel is
    // constructed.
    WriteEditorString("DefaultCanvas", "TDuvCanvas3D");
    TTestPanel chosen;
    EXPECT_EQ(chosen.DefaultCanvas(), "TDuvCanvas3D");
    WriteEditorString("DefaultCanvas", "TNoSuchCanvas");
    TTestPanel unknown;
    EXPECT_EQ(unknown.DefaultCanvas(), "TNoSuchCanvas") << "kept for when such a canvas is installed";
    EXPECT_NE(dynamic_cast<TDuvCanvas3D*>(&unknown.Canvas()), nullptr);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + EditorOptionsKey, false));
    // The option is stored outside the test's own objects. Left there, it would decide the canvas
    // name of every panel created later, such as in the test of a new panel's defaults.
    registry.DeleteValue("DefaultCanvas");
}

}  // namespace

namespace {

TEST_F(PanelTest, ABitmapFileOpensElsewhereWithItsSizeResolutionAndWhiteBackground)
{
    TTestPanel panel;
    panel.SetBounds(0, 0, 200, 120);
    panel.SetColor(clSilver);
    panel.Draw = enginetest::DrawSampleScene;
    qbtest::TempDir dir;
    panel.SaveAsBitmapFile(dir.file("chart.bmp"));
    EXPECT_EQ(enginetest::Run({"/usr/bin/identify", "-format", "%w %h", dir.file("chart.bmp")}), "200 120");
    // Reads one pixel through an outside tool as "r,g,b". The tool gives channels from 0 to 1, so
    // they are scaled by 255 and cut to whole numbers.
    const auto pixel = [&](const std::string& file, int x, int y) {
        return enginetest::Run({"/usr/bin/convert", file, "-format",
                                "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.r)]," +
                                    "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.g)]," +
                                    "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.b)]",
                                "info:"});
    };
    EXPECT_EQ(pixel(dir.file("chart.bmp"), 100, 5), "255,255,255") << "white, not the panel colour";
    EXPECT_EQ(pixel(dir.file("chart.bmp"), 50, 40), "255,0,0");

    const std::unique_ptr<QImage> stamped = panel.RenderBitmap(clWhite, panel.GetPanelRect(), 300);
    qbtest::WriteFileBytes(dir.file("stamped.bmp"), WriteBitmapData(*stamped));
    // A bitmap file stores whole pixels per metre: 300 / 0.0254 is cut to 11811, which reads back
    // as 299.9994. The added 0.5 rounds that to 300, where plain truncation would give 299.
    const std::string resolution = enginetest::Run(
        {"/usr/bin/identify", "-units", "PixelsPerInch", "-format", "%[fx:int(resolution.x+0.5)]", dir.file("stamped.bmp")});
    EXPECT_EQ(resolution, "300");
}

}  // namespace

namespace {

TEST_F(PanelTest, FontHeightOfSetsTheFontWithTheViewsZoom)
{
    TTestPanel panel;
    TDuvFont small, large;
    small.SetSize(8);
    large.SetSize(20);
    // The order counts: measuring leaves the font set on the canvas, and the larger one is
    // measured last, which is why the canvas then reports size 20.
    const int smallHeight = panel.FontHeightOf(small), largeHeight = panel.FontHeightOf(large);
    EXPECT_GT(largeHeight, smallHeight);
    EXPECT_EQ(panel.Canvas().Font().Size(), 20);
    panel.View3DOptions().SetFontZoom(200);
    panel.DrawToCanvas(nullptr, panel.GetPanelRect());  // the canvas takes the zoom when drawing starts
    // Twice the zoom should give about twice the height, but font heights are whole numbers and
    // don't scale exactly, so the test asks only for more than one and a half times.
    EXPECT_GT(panel.FontHeightOf(large), largeHeight * 3 / 2);
}

}  // namespace
