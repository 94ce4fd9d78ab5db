/*
 * Runs print jobs behind one replaceable, process-wide printer: through QPrinter to a device or a
 * PDF file, or into images in memory. Callers draw with the painter from Canvas(); the job steps
 * open and close that painter, and a printing flag decides which calls are allowed. The system
 * side makes its QPrinter late and drops it when the target changes, so the next use builds
 * another with the chosen orientation. File output goes to a staged file that EndDoc commits only
 * after the painter ended without error.
 */
#include "platform/ui/Printers.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/SafeFile.h"

// A job is BeginDoc, then any number of NewPage, then EndDoc or Abort; a step out of this order
// raises EPrinter and leaves the job as it was. Canvas() is an active painter exactly while a job
// runs.

namespace {

const char* const kNoPrinter = "There is no default printer currently selected";

// The message tells the state the job is in, not the one wanted: BeginDoc during a job raises
// "Printing in progress". Callers check before they change anything.
void CheckPrinting(bool printing, bool wanted)
{
    if (printing == wanted)
        return;
    throw EPrinter(printing ? "Printing in progress" : "Printing not in progress");
}

// The owning slot is empty until Printer() fills it, and again after SetPrinter is given null.
std::unique_ptr<TPrinter>& CurrentPrinter()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

QImage WhitePage(int width, int height, int logPixelsX, int logPixelsY)
{
    QImage page(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels.
    page.fill(Qt::white);
    // Text sized in points comes out as large on this page as on the printer it stands for.
    page.setDotsPerMeterX(static_cast<int>(std::lround(logPixelsX / 0.0254)));
    // Dots per inch over 0.0254 metres per inch: 600 dpi gives 23622.05, rounded to 23622.
    page.setDotsPerMeterY(static_cast<int>(std::lround(logPixelsY / 0.0254)));
    return page;
}

}  // namespace

TPrinter& Printer()
{
    auto& printer = CurrentPrinter();
    if (!printer)
        printer = std::make_unique<TQtPrinter>();
    return *printer;
}

// Ownership moves both ways: the caller gets the old printer, or null when none was made yet, and
// may hand it back later. Giving null makes the next Printer() create a system printer.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer)
{
    std::swap(CurrentPrinter(), printer);
    return printer;
}

// ---- TQtPrinter ----

namespace {
// Staged files go by their bare name: "out/chart.pdf" gives "chart.pdf". BeginDoc and EndDoc must
// agree on it.
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

struct TQtPrinter::Impl {
    std::string outputFileName;
    // The printer chosen by name; empty: the default one.
    std::string printerName;
    TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
    // Until this is set, the device's own orientation stands.
    bool orientationSet = false;
    // Made on first use: the machine's printers are looked up only when something is printed.
    std::unique_ptr<QPrinter> printer;
    // Declared after the QPrinter so that it is destroyed before the device it paints on.
    QPainter painter;
    bool printing = false;
    // A file is printed beside its target and replaces it at EndDoc, so an aborted or killed
    // job leaves the old file whole.
    std::unique_ptr<TStagedFiles> staged;

    // Returns the cached QPrinter or builds one. An output file wins over a chosen printer; a
    // printer that is not found gives way to the first installed one, and only an empty list
    // raises EPrinter. Whatever changes the target must reset the cache, or the old device would
    // still be returned.
    QPrinter& Device()
    {
        if (printer)
            return *printer;
        if (!outputFileName.empty()) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(outputFileName));
            // A PDF page has no unprintable edge: the page is the whole sheet.
            printer->setFullPage(true);
            ApplyOrientation();
            return *printer;
        }
        QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                                : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
        if (info.isNull()) {
            const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
            if (installed.isEmpty())
                throw EPrinter(kNoPrinter);
            info = installed.first();
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        ApplyOrientation();
        return *printer;
    }

    void ApplyOrientation()
    {
        if (!orientationSet) return;
        printer->setPageOrientation(orientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
    }

    // Where the pages go, for messages.
    std::string Destination() const
    {
        if (!outputFileName.empty())
            return "the file " + outputFileName;
        // Needs the QPrinter already made, so call this only after Device().
        return "the printer " + printer->printerName().toStdString();
    }
};

TQtPrinter::TQtPrinter() : impl_(std::make_unique<Impl>()) {}

// A job still running is dropped while the QPrinter and painter both exist; its staged file is
// never committed.
TQtPrinter::~TQtPrinter()
{
    if (!impl_->printing)
        return;
    impl_->printer->abort();
    impl_->painter.end();
}

// An empty name goes back to the chosen or default printer. The reset is needed because the output
// format is set only when the QPrinter is built.
void TQtPrinter::SetOutputFileName(const std::string& fileName)
{
    CheckPrinting(impl_->printing, false);
    impl_->outputFileName = fileName;
    impl_->printer.reset();
}

QPrinter& TQtPrinter::Device() { return impl_->Device(); }

bool TQtPrinter::Installed()
{
    return !impl_->outputFileName.empty() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

std::vector<std::string> TQtPrinter::PrinterNames()
{
    if (!impl_->outputFileName.empty()) return {impl_->outputFileName};
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    return names;
}

// With printers A, B and C and B chosen this gives 1. A name not in the list gives 0, in line with
// Device() falling back to the first printer.
int TQtPrinter::PrinterIndex()
{
    if (!impl_->outputFileName.empty()) return 0;
    const std::vector<std::string> names = PrinterNames();
    std::string current = impl_->printerName;
    if (current.empty()) current = QPrinterInfo::defaultPrinterName().toStdString();
    const auto found = std::find(names.begin(), names.end(), current);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    return names.empty() ? -1 : 0;
}

void TQtPrinter::SetPrinterIndex(int index)
{
    CheckPrinting(impl_->printing, false);
    if (!impl_->outputFileName.empty()) return;
    const std::vector<std::string> names = PrinterNames();
    // The comparison is with the chosen name, so picking the default printer while none was chosen
    // still stores its name and drops the QPrinter.
    if (index < 0 || index >= static_cast<int>(names.size()) || names[static_cast<std::size_t>(index)] == impl_->printerName)
        return;
    impl_->printerName = names[static_cast<std::size_t>(index)];
    impl_->printer.reset();
}

TPrinterOrientation TQtPrinter::Orientation()
{
    // Without a printer the stored value answers, since Device() would raise.
    if (impl_->orientationSet || !Installed()) return impl_->orientation;
    return impl_->Device().pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                               : TPrinterOrientation::poPortrait;
}

void TQtPrinter::SetOrientation(TPrinterOrientation orientation)
{
    CheckPrinting(impl_->printing, false);
    impl_->orientation = orientation;
    impl_->orientationSet = true;
    // With no QPrinter yet the choice waits until Device() builds one, so setting it looks up no
    // printer.
    if (impl_->printer) impl_->ApplyOrientation();
}

int TQtPrinter::PageWidth() { return impl_->Device().width(); }
int TQtPrinter::PageHeight() { return impl_->Device().height(); }
int TQtPrinter::LogPixelsX() { return impl_->Device().logicalDpiX(); }
int TQtPrinter::LogPixelsY() { return impl_->Device().logicalDpiY(); }

QPainter* TQtPrinter::Canvas() { return impl_->printing ? &impl_->painter : nullptr; }

// The printing flag is set last, so a start that fails at any step leaves no job running.
void TQtPrinter::BeginDoc()
{
    CheckPrinting(impl_->printing, false);
    QPrinter& device = impl_->Device();
    device.setDocName(QString::fromStdString(Title));
    if (!impl_->outputFileName.empty()) {
        try {
            impl_->staged = std::make_unique<TStagedFiles>(impl_->outputFileName);
        } catch (const EFileWriteError& e) {
            throw EPrinter("Printing to " + impl_->Destination() + " cannot start: " + e.Reason);
        }
        // Set anew for each job, because the staging object lasts for one job only, and before
        // begin(), which opens the output.
        device.setOutputFileName(QString::fromStdString(impl_->staged->PathOf(FileNameOf(impl_->outputFileName))));
    }
    if (!impl_->painter.begin(&device)) {
        impl_->staged.reset();
        throw EPrinter("Printing to " + impl_->Destination() + " cannot start");
    }
    impl_->printing = true;
}

void TQtPrinter::NewPage()
{
    CheckPrinting(impl_->printing, true);
    // A refused page raises with the job still running, so the caller can still Abort.
    if (!impl_->printer->newPage())
        throw EPrinter("Printing to " + impl_->Destination() + " cannot start a new page");
}

// The flag is cleared and the staging moved to a local first, so a raise also leaves no job and no
// staging behind. The painter must end before the commit, since ending it finishes the output.
void TQtPrinter::EndDoc()
{
    CheckPrinting(impl_->printing, true);
    impl_->printing = false;
    const bool ended = impl_->painter.end();
    std::unique_ptr<TStagedFiles> staged = std::move(impl_->staged);
    if (!ended || impl_->printer->printerState() == QPrinter::Error)
        throw EPrinter("Printing to " + impl_->Destination() + " failed");
    if (!staged) return;
    try {
        staged->Commit({FileNameOf(impl_->outputFileName)});
    } catch (const EFileWriteError& e) {
        throw EPrinter("Printing to " + impl_->Destination() + " failed: " + e.Reason);
    }
}

// The staging is released after the painter has ended, as the output may be in use until then.
void TQtPrinter::Abort()
{
    CheckPrinting(impl_->printing, true);
    impl_->printing = false;
    impl_->printer->abort();
    impl_->painter.end();
    impl_->staged.reset();  // the unfinished file goes, the old one stays
}

bool TQtPrinter::Printing() const { return impl_->printing; }

// ---- TRecordingPrinter ----

struct TRecordingPrinter::Impl {
    Impl(int width, int height, int dpiX, int dpiY)
        : pageWidth(width), pageHeight(height), logPixelsX(dpiX), logPixelsY(dpiY)
    {
    }
    int pageWidth;
    int pageHeight;
    int logPixelsX;
    int logPixelsY;
    TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
    std::vector<QImage> pages;
    QPainter painter;
    bool printing = false;

    // The previous painter must have ended: push_back may move the images to new storage under it.
    // A 4000 by 6000 page in landscape becomes an image 6000 wide and 4000 high.
    void StartPage()
    {
        const bool turned = orientation == TPrinterOrientation::poLandscape;
        pages.push_back(WhitePage(turned ? pageHeight : pageWidth, turned ? pageWidth : pageHeight, logPixelsX, logPixelsY));
        painter.begin(&pages.back());
    }
};

TRecordingPrinter::TRecordingPrinter(int pageWidth, int pageHeight, int logPixelsX, int logPixelsY)
    : impl_(std::make_unique<Impl>(pageWidth, pageHeight, logPixelsX, logPixelsY))
{
}

TRecordingPrinter::~TRecordingPrinter()
{
    if (impl_->painter.isActive())
        impl_->painter.end();
}

const std::vector<QImage>& TRecordingPrinter::Pages() const { return impl_->pages; }

namespace {

// Passes the value through, or raises when the printer is missing; BeginDoc uses it for the raise
// alone.
int Answer(bool missing, int value)
{
    if (missing)
        throw EPrinter(kNoPrinter);
    return value;
}

}  // namespace

std::vector<std::string> TRecordingPrinter::PrinterNames()
{
    if (Missing) return {};
    return {"Recording printer"};
}

TPrinterOrientation TRecordingPrinter::Orientation() { return impl_->orientation; }

void TRecordingPrinter::SetOrientation(TPrinterOrientation orientation)
{
    CheckPrinting(impl_->printing, false);
    // Orientation changes enter the log too, so it may read "Landscape", "BeginDoc", "EndDoc".
    Steps.push_back(orientation == TPrinterOrientation::poLandscape ? "Landscape" : "Portrait");
    impl_->orientation = orientation;
}

// Swaps the sides just as StartPage does, so the answer fits the image drawn on.
int TRecordingPrinter::PageWidth()
{
    const bool turned = impl_->orientation == TPrinterOrientation::poLandscape;
    return Answer(Missing, turned ? impl_->pageHeight : impl_->pageWidth);
}

int TRecordingPrinter::PageHeight()
{
    const bool turned = impl_->orientation == TPrinterOrientation::poLandscape;
    return Answer(Missing, turned ? impl_->pageWidth : impl_->pageHeight);
}
int TRecordingPrinter::LogPixelsX() { return Answer(Missing, impl_->logPixelsX); }
int TRecordingPrinter::LogPixelsY() { return Answer(Missing, impl_->logPixelsY); }

QPainter* TRecordingPrinter::Canvas() { return impl_->printing ? &impl_->painter : nullptr; }

// Both checks come before the log and the clearing, so a refused start adds no step and keeps the
// last job's pages.
void TRecordingPrinter::BeginDoc()
{
    CheckPrinting(impl_->printing, false);
    Answer(Missing, 0);
    Steps.push_back("BeginDoc");
    impl_->pages.clear();
    impl_->StartPage();
    impl_->printing = true;
}

void TRecordingPrinter::NewPage()
{
    CheckPrinting(impl_->printing, true);
    Steps.push_back("NewPage");
    // Each page gets a fresh begin(), so pen, font and other painter settings return to their
    // defaults.
    impl_->painter.end();
    impl_->StartPage();
}

void TRecordingPrinter::EndDoc()
{
    CheckPrinting(impl_->printing, true);
    Steps.push_back("EndDoc");
    // The images stay, so Pages() shows the finished job until the next BeginDoc.
    impl_->painter.end();
    impl_->printing = false;
}

void TRecordingPrinter::Abort()
{
    CheckPrinting(impl_->printing, true);
    Steps.push_back("Abort");
    // The painter ends before clear() destroys the image it draws on.
    impl_->painter.end();
    impl_->pages.clear();
    impl_->printing = false;
}

bool TRecordingPrinter::Printing() const { return impl_->printing; }
