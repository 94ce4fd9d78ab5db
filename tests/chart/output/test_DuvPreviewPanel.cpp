// The print preview panel: paper and image rectangles, hit tests, cursors and drags driven
// offscreen, and printing to a PDF judged by poppler's pdftoppm.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <functional>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvPreviewPanel.h"
#include "chart/output/support_DuvStoreTest.h"
#include "chart/output/support_FullRotationCanvas.h"
#include "platform/ui/Printers.h"
#include "support/TestSupport.h"

namespace {

using enginetest::TTestPanel;

// A printer of the given page for the test's lifetime (A4 at 300 dpi by default).
class ScopedPrinter {
public:
    explicit ScopedPrinter(int width = 2480, int height = 3508)
    {
        auto printer = std::make_unique<TRecordingPrinter>(width, height, 300, 300);
        // SetPrinter takes ownership in the next step, so the pointer is taken before the move. It
        // is valid only while this printer is installed.
        recording = printer.get();
        previous_ = SetPrinter(std::move(printer));
    }
    // Recording stays null here; a test using this constructor keeps its own pointer to the
    // device, as the PDF test does.
    explicit ScopedPrinter(std::unique_ptr<TPrinter> printer) : previous_(SetPrinter(std::move(printer))) {}
    // The printer that SetPrinter hands back here is the test's own, and it is destroyed with the
    // discarded result. Nested scopes must end in reverse order, or an older printer would come
    // back too early.
    ~ScopedPrinter() { SetPrinter(std::move(previous_)); }
    TRecordingPrinter* recording = nullptr;

private:
    std::unique_ptr<TPrinter> previous_;
};

// A panel filled with one dark colour, margins fixed (not proportional).
TComponentPtr<TTestPanel> DarkPanel(int width = 200, int height = 120)
{
    auto panel = MakeComponent<TTestPanel>();
    panel->SetName("DarkPanel");
    panel->SetBounds(0, 0, width, height);
    // A bevel would draw its own lines along the border, while several tests need the dark fill to
    // reach the edge of the image rectangle.
    panel->SetBevelOuter(bvNone);
    panel->SetPrintProportional(false);
    panel->Draw = [](TTestPanel& p, const TRect& r) {
        // All three channels are equal, so the tests can look for 0x40 in red or blue whatever the
        // byte order of the colour.
        p.Canvas().Brush().SetColor(0x404040);
        p.Canvas().ApplyBrush(p.Canvas().Brush());
        p.Canvas().FillRect(r);
    };
    return panel;
}

// Paints the preview once into an image of its size, as the window would.
QImage PaintedPreview(TDuvPreviewPanel& preview)
{
    QImage image(preview.Width(), preview.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    preview.DrawToCanvasUnbuffered(&painter, preview.GetPanelRect());
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// Overwrites whatever it is given with a rectangle of 100 x 200; the reference is the way back to
// the preview.
struct PaperMover {
    void Move(TObject*, TRect& paper) { paper = {10, 10, 110, 210}; }
};

// Keeps the margins of the last call and folds the flag over all calls with a logical and. With no
// call the flag stays true, so checking it is harmless in the cases that expect no change.
struct MarginsLog {
    int Changes = 0;
    bool AllDisabledProportional = true;
    TRect Told;
    void Changed(TObject*, bool disableProportional, const TRect& margins)
    {
        AllDisabledProportional = AllDisabledProportional && disableProportional;
        Told = margins;
        ++Changes;
    }
};

class PreviewPanelTest : public ::testing::Test {
protected:
    void SetUp() override { storetest::StartStoreModules(); }
};

}  // namespace

TEST_F(PreviewPanelTest, PaperFollowsThePageOfThePrinterOrTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    struct Case {
        const char* name;
        int clientWidth, clientHeight;
        int pageWidth, pageHeight;  // 0: no printer
        TDuvPreviewPanelOrientation orientation;
        TRect expected;  // empty: computed from the screen below
    };
    // The paper keeps the page's shape, takes about four fifths of the window in the tighter
    // direction and is centred in the other. First case: 312 * 2480 is less than 432 * 3508, so
    // the height decides: 312 - 62 = 250 high, 250 * 2480 / 3508 = 176 wide, left (432 - 176) / 2
    // = 128, top 31. In the tall window the width decides: 160 by 226 at 20, 87. Landscape swaps
    // the page's sides first, which gives 346 by 244.
    const Case cases[] = {
        {"portrait page in a wide window", 432, 312, 2480, 3508, ppoDefault, {128, 31, 304, 281}},
        {"portrait page in a tall window", 200, 400, 2480, 3508, ppoDefault, {20, 87, 180, 313}},
        {"landscape turns the page", 432, 312, 2480, 3508, ppoLandscape, {43, 34, 389, 278}},
        {"portrait keeps the page", 432, 312, 2480, 3508, ppoPortrait, {128, 31, 304, 281}},
        {"no printer: the screen's shape", 432, 312, 0, 0, ppoDefault, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing printer still needs an object to install; its page of 100 x 100 must not
        // influence the result.
        ScopedPrinter printer(c.pageWidth ? c.pageWidth : 100, c.pageHeight ? c.pageHeight : 100);
        printer.recording->Missing = c.pageWidth == 0;
        TDuvPreviewPanel preview;
        preview.SetBounds(0, 0, c.clientWidth, c.clientHeight);
        preview.SetOrientation(c.orientation);
        TRect expected = c.expected;
        if (c.pageWidth == 0) {
            // The same rule with the screen as the page.
            const int w = c.clientWidth, h = c.clientHeight;
            // Cross-multiplying compares the two shapes without a division. With a screen of 1920
            // x 1080, 312 * 1920 is not less than 432 * 1080, so the width decides: 346 wide, 346
            // * 1080 / 1920 = 194 high, which gives {43, 59, 389, 253}.
            if (static_cast<long long>(h) * screen.width() < static_cast<long long>(w) * screen.height()) {
                const int paperHeight = h - qRound(h / 5.0);
                const int paperWidth = paperHeight * screen.width() / screen.height();
                expected = {(w - paperWidth) / 2, qRound(h / 10.0), (w - paperWidth) / 2 + paperWidth,
                            qRound(h / 10.0) + paperHeight};
            } else {
                const int paperWidth = w - qRound(w / 5.0);
                const int paperHeight = paperWidth * screen.height() / screen.width();
                expected = {qRound(w / 10.0), (h - paperHeight) / 2, qRound(w / 10.0) + paperWidth,
                            (h - paperHeight) / 2 + paperHeight};
            }
        }
        const TRect paper = preview.CalcPaperRect();
        EXPECT_EQ(paper, expected) << paper.Left << "," << paper.Top << "," << paper.Right << "," << paper.Bottom;
    }
}

TEST_F(PreviewPanelTest, OnGetPaperRectMayMoveThePaper)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    PaperMover mover;
    preview.OnGetPaperRect = {&mover, &PaperMover::Move};
    // The handler has the last word: its rectangle is returned as it is, although it lacks the
    // shape of the page.
    EXPECT_EQ(preview.CalcPaperRect(), (TRect{10, 10, 110, 210}));
}

TEST_F(PreviewPanelTest, ImageLiesByThePrintMarginsInsideThePaper)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    // Margins are percentages in the order left, top, right, bottom, the sides taken from the
    // paper's width and the others from its height, with fractions of a pixel cut off. This paper
    // is 176 x 250, so 15 % gives 26 and 37 pixels. Margins of 10, 20, 30, 40 give 17 (from 17.6),
    // 50, 52 (from 52.8) and 100, hence 145 to 252 across and 81 to 181 down.
    const TRect paper{128, 31, 304, 281};
    EXPECT_EQ(preview.PanelRect(nullptr, paper), (TRect{154, 68, 278, 244})) << "15 % each without a panel";
    auto panel = DarkPanel();
    panel->PrintMargins = {10, 20, 30, 40};
    EXPECT_EQ(preview.PanelRect(panel.get(), paper), (TRect{145, 81, 252, 181}));
}

TEST_F(PreviewPanelTest, HitTestsAndCursorsFollowTheEdgesOfTheImage)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    auto panel = DarkPanel();
    preview.SetPanel(panel.get());
    // The picture itself is not needed. The paint brings ImageRect up to date, against which the
    // points below are judged; the preview has its default size of 432 x 312.
    PaintedPreview(preview);
    ASSERT_EQ(preview.ImageRect(), (TRect{154, 68, 278, 244}));
    struct Case {
        const char* name;
        int x, y;
        bool allowMove, allowResize;
        int part;
        TCursor cursor;
    };
    // An edge is caught from up to 4 pixels away: x 150 still hits the left edge at 154, x 149
    // does not. A corner is within reach of two edge lines, as (155, 69) is of left and top, so
    // corners have to win over edges. AllowResize governs edges and corners, AllowMove only the
    // inside.
    const Case cases[] = {
        {"left edge", 150, 150, true, true, dpLeft, crHSplit},
        {"right edge", 282, 150, true, true, dpRight, crHSplit},
        {"top edge", 200, 64, true, true, dpTop, crVSplit},
        {"bottom edge", 200, 248, true, true, dpBottom, crVSplit},
        {"left-top corner", 155, 69, true, true, dpLeftTop, crSizeNWSE},
        {"right-top corner", 277, 67, true, true, dpRightTop, crSizeNESW},
        {"left-bottom corner", 153, 245, true, true, dpLeftBottom, crSizeNESW},
        {"right-bottom corner", 280, 240, true, true, dpRightBottom, crSizeNWSE},
        {"inside", 200, 150, true, true, dpMove, crDuvHand},
        {"outside", 100, 20, true, true, dpNone, crDefault},
        {"just beyond the edge", 149, 150, true, true, dpNone, crDefault},
        {"edge line reaches beyond the image", 154, 10, true, true, dpLeft, crHSplit},
        {"edge without resizing", 150, 150, true, false, dpNone, crDefault},
        {"corner without resizing", 155, 69, true, false, dpNone, crDefault},
        {"inside without moving", 200, 150, false, true, dpNone, crDefault},
        {"edge without moving", 282, 150, false, true, dpRight, crHSplit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview.AllowMove = c.allowMove;
        preview.AllowResize = c.allowResize;
        EXPECT_EQ(preview.DragPart(c.x, c.y), c.part);
        preview.MouseMove({}, c.x, c.y);
        // The points (100, 20) and (154, 10) lie off the paper, and for them the cursor left by
        // the move is not checked. Two sides are enough here, since no point of the table lies
        // beyond the paper's right or bottom.
        if (c.x >= preview.PaperRect().Left && c.y >= preview.PaperRect().Top) {
            EXPECT_EQ(preview.Cursor(), c.cursor);
        }
        EXPECT_EQ(TDuvPreviewPanel::DragCursor(c.part), c.cursor);
    }
}

TEST_F(PreviewPanelTest, DragsMoveAndResizeTheImageAndWriteTheMarginsBack)
{
    ScopedPrinter printer;
    const TRect start{154, 68, 278, 244};
    struct Case {
        const char* name;
        TPoint down;
        TPoint move;
        bool allowResize;
        TRect image;
        // Worked back from the image's pixels, with the fraction cut off. The top inset at the
        // start is 37 of 250 pixels, 14.8 %, so a margin set to 15 reads 14 as soon as a drag
        // writes all four.
        TRect margins;
        int changes;
    };
    // A move keeps the image's size and stops at the paper: going from x 200 to 130 asks for 70
    // pixels, but only 26 are free on the left, so the image ends at 128 and its right margin
    // becomes 52 of 176, or 29 %. A resize that would turn the image inside out is refused instead
    // of stopped, and a pointer outside the paper, such as x 400, is ignored. Where nothing
    // changes the margins must stay 15; writing them back would already give 14.
    const Case cases[] = {
        {"move right and down", {200, 150}, {210, 155}, true, {164, 73, 288, 249}, {20, 16, 9, 12}, 1},
        {"a move stops at the paper's left edge", {200, 150}, {130, 150}, true, {128, 68, 252, 244}, {0, 14, 29, 14}, 1},
        {"a move stops at the paper's right edge", {200, 150}, {240, 150}, true, {180, 68, 304, 244}, {29, 14, 0, 14}, 1},
        {"a move stops at the paper's bottom edge", {200, 150}, {200, 280}, true, {154, 105, 278, 281}, {14, 29, 14, 0}, 1},
        {"left edge inward", {154, 150}, {180, 150}, true, {180, 68, 278, 244}, {29, 14, 14, 14}, 1},
        {"left edge past the right is refused", {154, 150}, {290, 150}, true, start, {15, 15, 15, 15}, 0},
        {"right edge to the paper's edge", {278, 150}, {304, 150}, true, {154, 68, 304, 244}, {14, 14, 0, 14}, 1},
        {"bottom-right corner out", {278, 244}, {290, 260}, true, {154, 68, 290, 260}, {14, 14, 7, 8}, 1},
        {"top edge below the bottom is refused", {200, 68}, {200, 250}, true, start, {15, 15, 15, 15}, 0},
        {"a press without a move keeps the margins", {200, 150}, {200, 150}, true, start, {15, 15, 15, 15}, 0},
        {"outside the paper nothing happens", {200, 150}, {400, 150}, true, start, {15, 15, 15, 15}, 0},
        {"no resize: an edge drag does nothing", {154, 150}, {180, 150}, false, start, {15, 15, 15, 15}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDuvPreviewPanel preview;
        auto panel = DarkPanel();
        preview.SetPanel(panel.get());
        preview.AllowResize = c.allowResize;
        MarginsLog log;
        preview.OnChangeMargins = {&log, &MarginsLog::Changed};
        PaintedPreview(preview);
        ASSERT_EQ(preview.ImageRect(), start);
        // Set only after the paint, so that the image starts from the fixed margins. From here on,
        // a drag that changes margins has to switch it off, and one that changes nothing has to
        // leave it on.
        panel->SetPrintProportional(true);
        preview.MouseDown(mbLeft, {}, c.down.X, c.down.Y);
        preview.MouseMove({}, c.move.X, c.move.Y);
        // Everything is checked with the button still down: the move itself changes the image,
        // writes the margins and calls the handler, not the release.
        EXPECT_EQ(preview.ImageRect(), c.image);
        EXPECT_EQ(panel->PrintMargins, c.margins);
        EXPECT_EQ(log.Changes, c.changes);
        EXPECT_TRUE(log.AllDisabledProportional);
        EXPECT_EQ(panel->PrintProportional(), log.Changes == 0);
        if (log.Changes) {
            EXPECT_EQ(log.Told, c.margins);
        }
        preview.MouseUp(mbLeft, {}, c.move.X, c.move.Y);
        EXPECT_EQ(preview.Dragging(), dpNone);
    }
}

TEST_F(PreviewPanelTest, PaintingDrawsPaperImageAndInvertedMarginLines)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    // The preview becomes the owner in the next line; the raw pointer is kept to read the recorded
    // calls and is valid as long as the preview holds this canvas.
    auto* canvas = new TRecordingCanvas;
    preview.ReplaceCanvas(std::unique_ptr<TCanvas3D>(canvas), "TRecordingCanvas");
    auto panel = DarkPanel();
    preview.SetPanel(panel.get());
    preview.DrawToCanvas(nullptr, preview.GetPanelRect());
    const std::vector<std::string> lines = enginetest::Lines(canvas->Calls);
    // The lines run just outside the image {154, 68, 278, 244}. Right and bottom are exclusive, so
    // the image covers x 154 to 277 and y 68 to 243, and the lines lie at x 153 and 278, y 67 and
    // 244. Each crosses the whole paper, starting one pixel inside its left or top edge. Only the
    // last four are compared, since the margins are drawn over everything else.
    const std::vector<std::string> expected = {"153,32-153,281", "278,32-278,281", "129,67-304,67", "129,244-304,244"};
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), expected);
    EXPECT_FALSE(canvas->Texts("Rectangle").empty());
    EXPECT_FALSE(canvas->Texts("StretchDraw").empty()) << "the chart's picture is drawn";
    EXPECT_FALSE(panel->IsPrinting);

    // The calls pile up over paints, so those of the first one must go before their absence can be
    // checked.
    canvas->Clear();
    preview.Margins().SetVisible(false);
    preview.SetShowImage(false);
    preview.DrawToCanvas(nullptr, preview.GetPanelRect());
    EXPECT_TRUE(enginetest::Lines(canvas->Calls).empty());
    EXPECT_TRUE(canvas->Texts("StretchDraw").empty());
}

// The panel's own canvas, counting the shadows it draws.
class TShadowCountingCanvas : public TDuvCanvas3D {
public:
    void DrawShadow(TDuvShadow& shadow, const TRect& rect, bool ellipse, int cornerSize, const TPointArray& points,
                    int high, double holePercent, double startAngle, double endAngle) override
    {
        ++Shadows;
        // The shadow is still drawn in full, so the pictures compared below contain it.
        TDuvCanvas3D::DrawShadow(shadow, rect, ellipse, cornerSize, points, high, holePercent, startAngle, endAngle);
    }
    int Shadows = 0;
};

// A figure on the overlay.
class TOverlayDot : public TLayerPainter {
public:
    // Joining the layer is what makes the preview keep the picture underneath. The panel is held
    // by reference and must outlive the figure.
    explicit TOverlayDot(TCustomDuvPanel& panel) : panel_(panel) { Join(&panel, TPanelLayer::Overlay); }
    void PaintLayer() override { panel_.Canvas().FillRect({5, 5, 9, 9}); }

private:
    TCustomDuvPanel& panel_;
};

// The preview is painted again at every step of a margin's drag and whenever the window is
// uncovered. A paint that changes nothing around the paper keeps no copy of the picture for an
// overlay nobody joined, and puts the paper's blurred shadow back as it was instead of blurring
// it again; a new size of the paper or another shadow blurs it once more.
TEST_F(PreviewPanelTest, ARepaintNeitherCopiesThePictureNorBlursTheShadowAgain)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    auto* canvas = new TShadowCountingCanvas;
    preview.ReplaceCanvas(std::unique_ptr<TCanvas3D>(canvas), "TDuvCanvas3D");
    auto panel = DarkPanel();
    preview.SetPanel(panel.get());
    // Without an active, blurred shadow there would be nothing to put back, and the counts below
    // would say nothing.
    ASSERT_TRUE(preview.PaperShadow().IsActive() && preview.PaperShadow().Smooth());
    // The picture a paint leaves in the buffer (a panel on no window shows it nowhere).
    const auto drawn = [](TDuvPreviewPanel& panel) {
        QImage device(panel.Width(), panel.Height(), QImage::Format_RGB32);
        QPainter painter(&device);
        panel.DrawToCanvas(&painter, panel.GetPanelRect());
        painter.end();
        // The cast holds because both previews drawn here were given a TDuvCanvas3D or a class
        // derived from it. Converting to one format lets the images be compared pixel by pixel.
        const QImage* buffer = static_cast<TDuvCanvas3D&>(panel.Canvas()).BufferBitmap();
        return buffer ? buffer->convertToFormat(QImage::Format_RGB32) : QImage();
    };
    const auto paint = [&] { return drawn(preview); };
    const QImage first = paint();
    // Two null images compare equal, so without this check a preview that drew nothing would pass
    // the comparisons.
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(canvas->Shadows, 1);
    EXPECT_EQ(preview.KeptPicture(TPanelLayer::Overlay), nullptr);
    EXPECT_EQ(paint(), first);
    EXPECT_EQ(canvas->Shadows, 1) << "a paint of the same preview";
    EXPECT_EQ(preview.KeptPicture(TPanelLayer::Overlay), nullptr);
    // What is put back is what blurring again gives: a fresh preview of the same settings shows
    // the same picture.
    const auto drawnAfresh = [&] {
        // A new preview has no shadow to put back and must blur its own. Its separate canvas
        // leaves the counter alone, and since Assign takes neither bounds nor panel, both are set
        // by hand.
        TDuvPreviewPanel fresh;
        fresh.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        fresh.Assign(&preview);
        fresh.SetBounds(0, 0, preview.Width(), preview.Height());
        fresh.SetPanel(panel.get());
        return drawn(fresh);
    };
    // A margin moved changes the image on the paper, not the paper.
    panel->PrintMargins = {20, 5, 10, 25};
    const QImage moved = paint();
    EXPECT_EQ(canvas->Shadows, 1) << "a margin moved";
    EXPECT_EQ(moved, drawnAfresh());
    const TRect paper = preview.PaperRect();
    const int middle = (paper.Top + paper.Bottom) / 2;
    // Equal pictures prove nothing if neither shows a shadow, so a pixel 2 to the right of the
    // paper must be darker than one 40 away.
    EXPECT_LT(qGray(moved.pixel(paper.Right + 2, middle)), qGray(moved.pixel(paper.Right + 40, middle))) << "the shadow shows";

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"another size", [&] { preview.SetBounds(0, 0, 500, 360); }},
        {"another shadow", [&] { preview.PaperShadow().SetSize(9); }},
        {"another background", [&] { preview.SetColor(clYellow); }},
        {"a paper without colour", [&] { preview.SetPaperColor(clNone); }},
    };
    // The changes stay in force from case to case, so each is tried on top of those before. Each
    // must cost exactly one new blur, and the next paint, with the left margin 3 larger, must
    // reuse it: the left margin goes from 20 to 32 over the four cases, and no step adds a second
    // shadow.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const int before = canvas->Shadows;
        c.change();
        paint();
        EXPECT_EQ(canvas->Shadows, before + 1);
        panel->PrintMargins.Left += 3;
        EXPECT_EQ(paint(), drawnAfresh());
        EXPECT_EQ(canvas->Shadows, before + 1);
    }

    // Once a figure joins the overlay, the picture under it is kept, so that the figure can move
    // without the preview being painted again.
    TOverlayDot dot(preview);
    // The figure has only joined; it takes this paint to store the picture that RepaintLayer then
    // builds on.
    paint();
    EXPECT_NE(preview.KeptPicture(TPanelLayer::Overlay), nullptr);
    EXPECT_TRUE(preview.RepaintLayer(TPanelLayer::Overlay));
}

TEST_F(PreviewPanelTest, TheChartImageLandsInTheImageRectangle)
{
    ScopedPrinter printer;
    for (const bool asBitmap : {false, true}) {
        SCOPED_TRACE(asBitmap ? "bitmap" : "metafile");
        TDuvPreviewPanel preview;
        // Margin lines and shadow could bring dark pixels of their own, and the area measured
        // below must be the chart's alone.
        preview.Margins().SetVisible(false);
        preview.PaperShadow().SetVisible(false);
        preview.SetAsBitmap(asBitmap);
        auto panel = DarkPanel();
        // On paper {128, 31, 304, 281} this gives insets of 17 and 25 pixels and an image of 142 x
        // 200, so the panel of 200 x 120 is stretched out of its own shape.
        panel->PrintMargins = {10, 10, 10, 10};
        preview.SetPanel(panel.get());
        const QImage image = PaintedPreview(preview);
        const TRect r = preview.ImageRect();
        // Grows into the bounding box of all pixels near 0x40, so a stray dark pixel outside the
        // image is noticed, but a hole inside it is not.
        QRect dark;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(qRed(image.pixel(x, y)) - 0x40) < 8 && std::abs(qBlue(image.pixel(x, y)) - 0x40) < 8)
                    dark |= QRect(x, y, 1, 1);
        EXPECT_EQ(dark, QRect(r.Left, r.Top, r.Width(), r.Height()));
    }
}

// A chart of many points takes long to draw: the preview draws it once per change of the chart,
// not at every paint, and a margin moved only places the drawing again.
TEST_F(PreviewPanelTest, ThePanelIsDrawnOncePerChangeOfItsOwn)
{
    ScopedPrinter printer;
    for (const bool asBitmap : {false, true}) {
        SCOPED_TRACE(asBitmap ? "bitmap" : "metafile");
        TDuvPreviewPanel preview;
        preview.Margins().SetVisible(false);
        preview.PaperShadow().SetVisible(false);
        preview.SetAsBitmap(asBitmap);
        auto panel = DarkPanel();
        int draws = 0;
        // The old drawing function is copied into the new one before the assignment replaces it,
        // so counting does not change the picture.
        panel->Draw = [&draws, dark = panel->Draw](TTestPanel& p, const TRect& r) {
            ++draws;
            dark(p, r);
        };
        preview.SetPanel(panel.get());
        const auto darkArea = [](const QImage& image) {
            QRect dark;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (std::abs(qRed(image.pixel(x, y)) - 0x40) < 8 && std::abs(qBlue(image.pixel(x, y)) - 0x40) < 8)
                        dark |= QRect(x, y, 1, 1);
            return dark;
        };
        PaintedPreview(preview);
        PaintedPreview(preview);
        EXPECT_EQ(draws, 1) << "a paint of the same chart";
        // Written straight to the field, with no call that marks the panel as changed. Invalidate
        // below is such a call, and it is what costs the second drawing.
        panel->PrintMargins = {20, 5, 10, 25};
        const QImage moved = PaintedPreview(preview);
        EXPECT_EQ(draws, 1) << "a margin changed";
        const TRect r = preview.ImageRect();
        EXPECT_EQ(darkArea(moved), QRect(r.Left, r.Top, r.Width(), r.Height()));
        panel->Invalidate();
        PaintedPreview(preview);
        EXPECT_EQ(draws, 2) << "the chart changed";
        preview.SetPaperColor(clYellow);
        PaintedPreview(preview);
        EXPECT_EQ(draws, 3) << "the paper's colour is the drawing's background";
    }
}

TEST_F(PreviewPanelTest, PanelListFollowsSettingAndFreeing)
{
    ScopedPrinter printer;
    TScopedComponent<TDuvPreviewPanel> preview;
    preview.SetPanel(&preview);
    EXPECT_EQ(preview.Panel(), nullptr) << "the preview never previews itself";
    auto panel = DarkPanel();
    preview.SetPanel(panel.get());
    // Setting the same panel twice must leave one entry, not two.
    preview.SetPanel(panel.get());
    EXPECT_EQ(preview.Panels().size(), 1u);
    EXPECT_FALSE(preview.AsBitmap());
    // Frees the panel while the preview still shows it; the preview has to drop its pointer by
    // itself.
    panel.reset();
    EXPECT_EQ(preview.Panel(), nullptr);

    // Declared after the preview and so destroyed before it, which again relies on the preview
    // letting go of a freed panel.
    TScopedComponent<TTestPanel> turning;
    turning.ReplaceCanvas(std::make_unique<outputtest::FullRotationCanvas>(), "FullRotationCanvas");
    preview.SetPanel(&turning);
    EXPECT_TRUE(preview.AsBitmap()) << "a canvas that turns the chart itself gives no metafile";
}

// A preview's copy takes its settings through its table once: the preview's own and its parts,
// not its place on the form nor the panel it shows, which its owner links.
TEST_F(PreviewPanelTest, ACopyTakesThePreviewsSettingsNotItsPlaceOrPanel)
{
    ScopedPrinter printer;
    TScopedComponent<TDuvPreviewPanel> source, copy;
    auto panel = DarkPanel();
    source.SetPanel(panel.get());
    source.SetBounds(5, 6, 300, 200);
    // A dotted path reaches into a part of the preview, and enumerations and colours are given by
    // name.
    const std::pair<const char*, TVariant> settings[] = {
        {"AllowMove", false},          {"AllowResize", false},       {"AsBitmap", true},
        {"DragImage", true},           {"Margins.Style", "psDash"},  {"Orientation", "ppoLandscape"},
        {"PaperColor", "clRed"},       {"PaperShadow.HorizSize", 9},     {"ShowImage", false},
        {"SmoothBitmap", false},       {"Title", "Copied page"},
    };
    for (const auto& [path, value] : settings) SetPropValue(&source, path, value);
    copy.Assign(&source);
    // Compares what both objects give back, not the values above, so it does not matter in which
    // form a property returns a name or a colour.
    for (const auto& [path, value] : settings) EXPECT_EQ(GetPropValue(&copy, path), GetPropValue(&source, path)) << path;
    EXPECT_EQ(copy.Left(), 0);
    // The width a new preview starts with, not the 300 of the source.
    EXPECT_EQ(copy.Width(), 432);
    EXPECT_EQ(copy.Panel(), nullptr);
}

TEST_F(PreviewPanelTest, PrintingToPdfPutsTheChartInsideItsMargins)
{
    struct Case {
        const char* name;
        bool asBitmap;
        bool gdiCanvas;  // else the smooth canvas every chart of the program names
    };
    const Case cases[] = {
        {"drawn on the smooth canvas", false, false},
        {"drawn on the GDI canvas", false, true},
        {"as a bitmap", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool asBitmap = c.asBitmap;
        // Declared before the printer, so the directory outlives the device that writes into it.
        qbtest::TempDir dir;
        auto pdf = std::make_unique<TQtPrinter>();
        pdf->SetOutputFileName(dir.file("preview.pdf"));
        // Taken before ownership moves to ScopedPrinter, whose recording pointer stays null for
        // this kind of printer.
        TQtPrinter* device = pdf.get();
        ScopedPrinter printer(std::move(pdf));
        TDuvPreviewPanel preview;
        preview.SetAsBitmap(asBitmap);
        preview.Title = "Preview test";
        preview.SetOrientation(ppoLandscape);
        auto panel = DarkPanel(300, 200);
        if (c.gdiCanvas) panel->ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        panel->PrintMargins = {10, 20, 30, 15};
        preview.SetPanel(panel.get());
        enginetest::TNotifyCounter afterDraw;
        preview.OnAfterDraw = {&afterDraw, &enginetest::TNotifyCounter::On};
        preview.Print();
        EXPECT_EQ(afterDraw.Count, 1);
        EXPECT_FALSE(device->Printing());
        EXPECT_EQ(device->Orientation(), TPrinterOrientation::poLandscape);

        // At 36 dpi a pixel is two points, which keeps the page small for the loop below. With
        // -singlefile the result is named page.png, without a page number.
        enginetest::Run({"/usr/bin/pdftoppm", "-r", "36", "-png", "-singlefile", dir.file("preview.pdf"), dir.file("page")});
        QImage page(QString::fromStdString(dir.file("page.png")));
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(page.width(), page.height()) << "landscape page";
        QRect inked;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) inked |= QRect(x, y, 1, 1);
        const double w = page.width(), h = page.height();
        // Width and height are what the margins leave: 100 - 10 - 30 = 60 % and 100 - 20 - 15 = 65
        // %. A page of 400 x 280 pixels would give 240 x 182 at 40, 56.
        const QRect margins(qRound(0.10 * w), qRound(0.20 * h), qRound(0.60 * w), qRound(0.65 * h));
        // One pixel of slack for the rasteriser's rounding.
        EXPECT_TRUE(margins.adjusted(-1, -1, 1, 1).contains(inked)) << "inked " << inked.x() << "," << inked.y() << " "
                                                                   << inked.width() << "x" << inked.height();
        // Lying inside the margins would also hold for a tiny picture, so the ink's bounds must
        // cover nine tenths of the area as well.
        EXPECT_GT(inked.width() * inked.height(), margins.width() * margins.height() * 9 / 10);
    }
}

TEST_F(PreviewPanelTest, APrinterErrorAbortsTheJobAndReachesTheCaller)
{
    ScopedPrinter printer;
    TDuvPreviewPanel preview;
    auto panel = DarkPanel();
    panel->SetName("Failing");
    // Throws in the middle of the job, after BeginDoc, which is the moment when an open document
    // would be left behind.
    panel->Draw = [](TTestPanel&, const TRect&) { throw Exception("drawing failed"); };
    preview.SetPanel(panel.get());
    EXPECT_THROW(preview.Print(), Exception);
    // Abort takes the place of the normal end of the document, and the exception still goes on to
    // the caller.
    EXPECT_EQ(printer.recording->Steps, (std::vector<std::string>{"BeginDoc", "Abort"}));
    // The preview has no title of its own here, so the job carries the panel's name.
    EXPECT_EQ(printer.recording->Title, "Failing");

    TDuvPreviewPanel empty;
    // Drops the steps of the failed job, so that an empty list means the empty preview never began
    // a document.
    printer.recording->Steps.clear();
    empty.Print();
    EXPECT_TRUE(printer.recording->Steps.empty()) << "nothing to print without panels";
}

// A chart squeezed far more one way than the other (one laid out 1 pixel wide, its paper
// rectangle not proportional): its recorded picture stretched into the image rectangle turns
// text into glyphs the font engine cannot render, which crashed the preview. It is drawn, and
// fills the image rectangle.
TEST_F(PreviewPanelTest, AChartSqueezedFarOneWayIsDrawnWithItsText)
{
    ScopedPrinter printer;
    struct TCase {
        int Width, Height, Angle;
    };
    // In a window of 330 x 330 the paper is 186 x 264 and the image 132 x 186. A chart of 1 x 1000
    // is thus widened 132 times and shrunk to 0.186 in height, about 710 to 1. The other two cases
    // squeeze the opposite way and with slanted text.
    for (const TCase c : {TCase{1, 1000, 90}, TCase{1000, 1, 0}, TCase{2, 800, 45}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        TDuvPreviewPanel preview;
        preview.SetBounds(0, 0, 330, 330);
        preview.Margins().SetVisible(false);
        preview.PaperShadow().SetVisible(false);
        auto panel = DarkPanel(c.Width, c.Height);
        panel->Draw = [angle = c.Angle](TTestPanel& p, const TRect& r) { enginetest::DrawDarkWithText(p, r, angle); };
        preview.SetPanel(panel.get());
        const QImage image = PaintedPreview(preview);
        const TRect r = preview.ImageRect();
        // An empty rectangle would make the pixel read below meaningless.
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_EQ(qRed(image.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)), 0x40) << "the chart's picture fills its rectangle";
    }
}
