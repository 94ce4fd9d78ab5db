/*
 * Tests two printers behind one TPrinter interface: one that keeps its pages as images in memory,
 * and one that prints through Qt, here mostly to a PDF file. A job runs from BeginDoc through
 * drawing on Canvas and NewPage to EndDoc or Abort, and the tests check the state, the error texts
 * and the pages after these steps. Pages in memory are compared pixel for pixel. PDF pages go
 * through pdftoppm to images at 72 dpi, where the bounds of the ink are compared with the drawn
 * rectangle converted to points. The last test swaps the program-wide printer, which is state
 * shared with whatever runs later in the same process.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRect>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Printers.h"
#include "support/TestSupport.h"

namespace {

// Turns a raised EPrinter into its text so that it can be compared in one line. An empty result
// means that nothing was raised; an exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPrinter& e) {
        return e.what();
    }
    return "";
}

// The smallest rectangle holding every pixel that is not white; empty when the page is blank.
QRect InkBounds(const QImage& page)
{
    // Starts as a null rectangle. Uniting a null rectangle with another gives the other, so the
    // first inked pixel sets the bounds and the origin is not pulled in.
    QRect bounds;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Device pixels of a printer with the given resolution, in points (the 72 dpi raster).
QRect InPoints(const QRect& r, int dpiX, int dpiY)
{
    // Converts an edge, not a pixel index, which is why the caller passes right + 1 and takes 1
    // off afterwards. At 600 dpi, QRect(600, 600, 1200, 600) has its left edge at 72 and its last
    // column 1799 gives 1800 * 72 / 600 - 1 = 215, so it is 144 points wide.
    auto x = [&](int v) { return static_cast<int>(std::lround(v * 72.0 / dpiX)); };
    auto y = [&](int v) { return static_cast<int>(std::lround(v * 72.0 / dpiY)); };
    return QRect(QPoint(x(r.left()), y(r.top())), QPoint(x(r.right() + 1) - 1, y(r.bottom() + 1) - 1));
}

// Allows each edge to be one pixel off, since an edge that falls between two points may be rounded
// either way by the rasteriser.
void ExpectNear(const QRect& actual, const QRect& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    // A blank page fails here with a plain reason instead of four odd edge differences. The
    // assertion leaves only this function; the calling test goes on.
    ASSERT_FALSE(actual.isEmpty());
    EXPECT_NEAR(actual.left(), expected.left(), 1);
    EXPECT_NEAR(actual.top(), expected.top(), 1);
    EXPECT_NEAR(actual.right(), expected.right(), 1);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1);
}

// The pages of a PDF file as poppler rasterises them at 72 dpi.
std::vector<QImage> RasterisePdf(const qbtest::TempDir& dir, const std::string& pdf)
{
    const std::string prefix = dir.file("page");
    QProcess poppler;
    // The arguments go to the program as a list without a shell, so a path with spaces, such as
    // "two pages.pdf", needs no quoting.
    poppler.start("pdftoppm", {"-r", "72", "-png", QString::fromStdString(pdf), QString::fromStdString(prefix)});
    // False both when the program cannot start and when it takes longer than a minute. The
    // function still goes on and returns the pages it finds, so callers must assert the page count
    // before they index the result.
    EXPECT_TRUE(poppler.waitForFinished(60000)) << "pdftoppm did not run (poppler-utils missing?)";
    EXPECT_EQ(poppler.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(poppler.exitCode(), 0) << poppler.readAllStandardError().toStdString();
    std::vector<QImage> pages;
    // pdftoppm numbers its files from 1, and the first number without a readable image ends the
    // list. The numbers are built without leading zeros, which fits documents of up to nine pages.
    for (int n = 1;; ++n) {
        QImage page(QString::fromStdString(prefix + "-" + std::to_string(n) + ".png"));
        if (page.isNull())
            break;
        pages.push_back(page.convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

// ---- the recording printer ----

TEST(RecordingPrinter, KeepsEachPageAsAWhiteImageWithWhatWasDrawn)
{
    // Width and height differ, and so do the two resolutions, so a mix-up of the axes would show.
    TRecordingPrinter printer(300, 200, 600, 300);
    EXPECT_EQ(printer.PageWidth(), 300);
    EXPECT_EQ(printer.PageHeight(), 200);
    EXPECT_EQ(printer.LogPixelsX(), 600);
    EXPECT_EQ(printer.LogPixelsY(), 300);
    EXPECT_EQ(printer.Canvas(), nullptr);

    const std::vector<QRect> drawn = {QRect(10, 20, 30, 40), QRect(200, 150, 50, 25)};
    printer.BeginDoc();
    for (size_t n = 0; n < drawn.size(); ++n) {
        if (n > 0)
            printer.NewPage();
        ASSERT_NE(printer.Canvas(), nullptr);
        EXPECT_TRUE(printer.Printing());
        printer.Canvas()->fillRect(drawn[n], Qt::red);
    }
    // Asked before EndDoc: the page still open is already in the list.
    EXPECT_EQ(printer.Pages().size(), drawn.size()) << "the page being printed counts";
    printer.EndDoc();

    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);
    EXPECT_EQ(printer.Steps, (std::vector<std::string>{"BeginDoc", "NewPage", "EndDoc"}));
    ASSERT_EQ(printer.Pages().size(), drawn.size());
    for (size_t n = 0; n < drawn.size(); ++n) {
        const QImage& page = printer.Pages()[n];
        EXPECT_EQ(page.size(), QSize(300, 200));
        EXPECT_EQ(page.format(), QImage::Format_RGB32);
        // The bounds must match exactly, as nothing is scaled. This also shows that each page
        // starts white: ink left over from page 1 would widen the bounds on page 2.
        EXPECT_EQ(InkBounds(page), drawn[n]) << "page " << n + 1;
        EXPECT_EQ(page.pixel(drawn[n].center()), QColor(Qt::red).rgb());
        // Fonts in points scale with the printer's resolution, as on paper.
        EXPECT_EQ(page.logicalDpiX(), 600);
        EXPECT_EQ(page.logicalDpiY(), 300);
    }
}

TEST(RecordingPrinter, ANewJobStartsWithNoPagesAndAnAbortDropsThem)
{
    TRecordingPrinter printer(50, 40);
    printer.BeginDoc();
    printer.NewPage();
    printer.EndDoc();
    ASSERT_EQ(printer.Pages().size(), 2u);

    printer.BeginDoc();
    // BeginDoc drops the two pages of the finished job and opens the first page of its own, hence
    // 1 and not 3.
    EXPECT_EQ(printer.Pages().size(), 1u);
    printer.Canvas()->fillRect(QRect(1, 1, 5, 5), Qt::black);
    printer.Abort();
    EXPECT_TRUE(printer.Pages().empty());
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);
    // Unlike the pages, the recorded steps pile up over jobs.
    EXPECT_EQ(printer.Steps, (std::vector<std::string>{"BeginDoc", "NewPage", "EndDoc", "BeginDoc", "Abort"}));
}

TEST(RecordingPrinter, AMissingPrinterRaisesOnEveryQuestionAndCannotStart)
{
    TRecordingPrinter printer(100, 100);
    printer.Missing = true;
    const std::vector<std::pair<const char*, std::function<void()>>> questions = {
        {"PageWidth", [&] { printer.PageWidth(); }},
        {"PageHeight", [&] { printer.PageHeight(); }},
        {"LogPixelsX", [&] { printer.LogPixelsX(); }},
        {"LogPixelsY", [&] { printer.LogPixelsY(); }},
        {"BeginDoc", [&] { printer.BeginDoc(); }},
    };
    for (const auto& [name, ask] : questions)
        EXPECT_EQ(ErrorOf(ask), "There is no default printer currently selected") << name;
    EXPECT_FALSE(printer.Printing());
    // The refused BeginDoc is not recorded as a step and opens no page.
    EXPECT_TRUE(printer.Steps.empty());
    EXPECT_TRUE(printer.Pages().empty());
}

// ---- steps out of order, on both printers ----

struct PrinterMaker {
    const char* name;
    // Gets the test's directory so that a printer that writes a file can put it there.
    std::function<std::unique_ptr<TPrinter>(const qbtest::TempDir&)> make;
};

const PrinterMaker kPrinters[] = {
    {"recording", [](const qbtest::TempDir&) { return std::make_unique<TRecordingPrinter>(100, 80); }},
    {"PDF",
     [](const qbtest::TempDir& dir) {
         auto printer = std::make_unique<TQtPrinter>();
         printer->SetOutputFileName(dir.file("steps.pdf"));
         return std::unique_ptr<TPrinter>(std::move(printer));
     }},
};

struct OutOfOrder {
    const char* what;
    std::function<void(TPrinter&)> before;  // brings the printer into the state
    std::function<void(TPrinter&)> step;    // the step that does not fit it
    const char* message;
    // Expected of both Printing() and the presence of a canvas, which must agree.
    bool printingAfter;
};

TEST(PrinterSteps, OutOfOrderRaiseAndLeaveTheJobAsItWas)
{
    auto none = [](TPrinter&) {};
    auto begin = [](TPrinter& p) { p.BeginDoc(); };
    auto ended = [](TPrinter& p) { p.BeginDoc(); p.EndDoc(); };
    auto aborted = [](TPrinter& p) { p.BeginDoc(); p.Abort(); };
    const OutOfOrder cases[] = {
        {"NewPage before BeginDoc", none, [](TPrinter& p) { p.NewPage(); }, "Printing not in progress", false},
        {"EndDoc before BeginDoc", none, [](TPrinter& p) { p.EndDoc(); }, "Printing not in progress", false},
        {"Abort before BeginDoc", none, [](TPrinter& p) { p.Abort(); }, "Printing not in progress", false},
        {"EndDoc twice", ended, [](TPrinter& p) { p.EndDoc(); }, "Printing not in progress", false},
        {"NewPage after EndDoc", ended, [](TPrinter& p) { p.NewPage(); }, "Printing not in progress", false},
        {"EndDoc after Abort", aborted, [](TPrinter& p) { p.EndDoc(); }, "Printing not in progress", false},
        {"BeginDoc twice", begin, [](TPrinter& p) { p.BeginDoc(); }, "Printing in progress", true},
    };
    for (const auto& maker : kPrinters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(maker.name) + ": " + c.what);
            // A new directory and printer for each case, so no job state carries over. The
            // directory is declared first and therefore outlives the printer that writes into it.
            qbtest::TempDir dir;
            auto printer = maker.make(dir);
            c.before(*printer);
            // Only the misplaced step runs inside ErrorOf. An error while the state is being set
            // up is not taken for the expected one.
            EXPECT_EQ(ErrorOf([&] { c.step(*printer); }), c.message);
            EXPECT_EQ(printer->Printing(), c.printingAfter);
            EXPECT_EQ(printer->Canvas() != nullptr, c.printingAfter);
            // The job goes on where it was.
            if (printer->Printing()) {
                // Reached only by the second BeginDoc: the first job must still accept drawing and
                // end without an error.
                printer->Canvas()->fillRect(QRect(0, 0, 10, 10), Qt::black);
                EXPECT_EQ(ErrorOf([&] { printer->EndDoc(); }), "");
            }
        }
    }
}

// ---- the system printer ----

TEST(QtPrinter, PrintsPagesToAPdfFileWhereTheyWereDrawn)
{
    qbtest::TempDir dir;
    const std::string pdf = dir.file("two pages.pdf");
    TQtPrinter printer;
    printer.SetOutputFileName(pdf);
    printer.Title = "Survey chart";
    // The size and resolution are asked before BeginDoc, so they must be available without an open
    // job.
    const int w = printer.PageWidth();
    const int h = printer.PageHeight();
    const int dpiX = printer.LogPixelsX();
    const int dpiY = printer.LogPixelsY();
    // A high-resolution device: far finer than the screen.
    EXPECT_GE(dpiX, 600);
    EXPECT_GE(dpiY, 600);
    ASSERT_GT(w, 5 * dpiX);
    ASSERT_GT(h, 5 * dpiY);

    // The first rectangle lies one inch from the left and top and is two inches by one. The second
    // starts at the middle of the page and is tall and narrow, so swapped pages or axes cannot
    // pass.
    const std::vector<QRect> drawn = {QRect(dpiX, dpiY, 2 * dpiX, dpiY),
                                      QRect(w / 2, h / 2, dpiX / 2, 3 * dpiY)};
    printer.BeginDoc();
    for (size_t n = 0; n < drawn.size(); ++n) {
        if (n > 0)
            printer.NewPage();
        ASSERT_NE(printer.Canvas(), nullptr);
        printer.Canvas()->fillRect(drawn[n], Qt::blue);
    }
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);

    const std::vector<QImage> pages = RasterisePdf(dir, pdf);
    ASSERT_EQ(pages.size(), drawn.size());
    const QSize pageInPoints(static_cast<int>(std::lround(w * 72.0 / dpiX)), static_cast<int>(std::lround(h * 72.0 / dpiY)));
    for (size_t n = 0; n < drawn.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        // The raster shows the whole sheet, so PageWidth and PageHeight must cover it including
        // margins. That is also why the rectangles are compared without an offset.
        EXPECT_NEAR(pages[n].width(), pageInPoints.width(), 1);
        EXPECT_NEAR(pages[n].height(), pageInPoints.height(), 1);
        ExpectNear(InkBounds(pages[n]), InPoints(drawn[n], dpiX, dpiY), "rectangle");
    }
}

TEST(QtPrinter, AWindowAndViewportMapLogicalUnitsOntoThePage)
{
    qbtest::TempDir dir;
    const std::string pdf = dir.file("mapped.pdf");
    TQtPrinter printer;
    printer.SetOutputFileName(pdf);
    const int w = printer.PageWidth();
    const int h = printer.PageHeight();
    const int rw = 400;
    const int rh = 250;
    // Covers the page from a quarter to three quarters across and from a fifth to three fifths
    // down.
    const QRect logical(100, 50, 200, 100);

    printer.BeginDoc();
    QPainter& canvas = *printer.Canvas();
    canvas.setWindow(0, 0, rw, rh);
    canvas.setViewport(0, 0, w, h);
    canvas.fillRect(logical, Qt::green);
    printer.EndDoc();

    // Multiplies before dividing, because 100 / 400 would be 0 in integers. With w = 4000 the left
    // edge is 100 * 4000 / 400 = 1000 and the last column is 300 * 4000 / 400 - 1 = 2999.
    const QRect device(QPoint(logical.left() * w / rw, logical.top() * h / rh),
                       QPoint((logical.right() + 1) * w / rw - 1, (logical.bottom() + 1) * h / rh - 1));
    const std::vector<QImage> pages = RasterisePdf(dir, pdf);
    ASSERT_EQ(pages.size(), 1u);
    ExpectNear(InkBounds(pages[0]), InPoints(device, printer.LogPixelsX(), printer.LogPixelsY()), "mapped rectangle");
}

TEST(QtPrinter, AnAbortedJobLeavesNoFile)
{
    qbtest::TempDir dir;
    const std::string pdf = dir.file("aborted.pdf");
    TQtPrinter printer;
    printer.SetOutputFileName(pdf);
    printer.BeginDoc();
    printer.Canvas()->fillRect(QRect(0, 0, 100, 100), Qt::black);
    // Aborts with one page finished and another open, so completed pages must vanish too.
    printer.NewPage();
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));

    // Over a file that was there, the aborted job leaves that file whole.
    qbtest::WriteFileBytes(pdf, "the old document");
    printer.BeginDoc();
    printer.Canvas()->fillRect(QRect(0, 0, 100, 100), Qt::black);
    printer.Abort();
    EXPECT_EQ(qbtest::ReadFileBytes(pdf), "the old document");
    // One entry, the old document: neither aborted job may leave a temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing of the job stays";
}

TEST(QtPrinter, AFileThatCannotBeWrittenStopsTheJobWithAClearMessage)
{
    qbtest::TempDir dir;
    const std::string pdf = dir.file("no such folder/out.pdf");
    TQtPrinter printer;
    printer.SetOutputFileName(pdf);
    EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), "Printing to the file " + pdf + " cannot start: No such file or directory");
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);
}

TEST(QtPrinter, WithoutAnInstalledPrinterEveryQuestionRaises)
{
    TQtPrinter printer;
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        // A machine with a printer answers from it.
        EXPECT_GT(printer.PageWidth(), 0);
        EXPECT_GT(printer.LogPixelsY(), 0);
        // Returns before BeginDoc is tried, so no job reaches a real printer.
        return;
    }
    const std::vector<std::pair<const char*, std::function<void()>>> questions = {
        {"PageWidth", [&] { printer.PageWidth(); }},
        {"PageHeight", [&] { printer.PageHeight(); }},
        {"LogPixelsX", [&] { printer.LogPixelsX(); }},
        {"LogPixelsY", [&] { printer.LogPixelsY(); }},
        {"BeginDoc", [&] { printer.BeginDoc(); }},
    };
    for (const auto& [name, ask] : questions)
        EXPECT_EQ(ErrorOf(ask), "There is no default printer currently selected") << name;
    EXPECT_FALSE(printer.Printing());
}

TEST(PrinterService, SetPrinterInstallsAPrinterAndReturnsThePreviousOne)
{
    auto recording = std::make_unique<TRecordingPrinter>(10, 10);
    // Ownership moves into SetPrinter on the next line; this plain pointer stays only to compare
    // identity.
    TPrinter* installed = recording.get();
    std::unique_ptr<TPrinter> previous = SetPrinter(std::move(recording));
    EXPECT_EQ(&Printer(), installed);
    EXPECT_EQ(&Printer(), installed) << "asked twice, the same printer";

    std::unique_ptr<TPrinter> back = SetPrinter(std::move(previous));
    // The recording printer is now owned by back, which keeps the compared address valid.
    EXPECT_EQ(back.get(), installed);
    // With none installed, the system printer is made on first use.
    SetPrinter(nullptr);
    // Printer() returns a reference, so it has to create a printer when none is set. That one
    // stays installed after the test.
    EXPECT_NE(dynamic_cast<TQtPrinter*>(&Printer()), nullptr);
}

}  // namespace
