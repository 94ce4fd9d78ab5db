/*
 * Lets a chart serve as a picture and offers the save dialog for charts. Drawing is lazy: one
 * image is kept at the chart's own size and one at the last smaller size asked for, and changes
 * made through the picture drop both. Loading, cloning and saving go through the chart stream
 * functions, and registration ties the chart file extension to the picture class.
 */
#include "chart/output/DuvEditPro.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvExport.h"
#include "chart/output/DuvStore.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"
#include "platform/ui/UiServices.h"

namespace {

std::unique_ptr<TGraphic> CreateChartImage() { return std::make_unique<TChartImage>(); }

}  // namespace

TChartImage::TChartImage() = default;

TChartImage::~TChartImage()
{
    if (ownsChart_) FreeComponent(chart_);
}

std::unique_ptr<TGraphic> TChartImage::Clone() const
{
    // The copy goes through a stream, so it ends up owning a separate chart even when this picture
    // only borrows its own.
    auto copy = std::make_unique<TChartImage>();
    if (!chart_) return copy;
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SetPosition(0);
    copy->LoadFromStream(stream);
    return copy;
}

TChart* TChartImage::PeekChart() const { return chart_; }

TChart& TChartImage::Chart()
{
    if (!chart_) {
        chart_ = new TChart(nullptr);
        chart_->SetBufferedDisplay(false);
        ownsChart_ = true;
    }
    return *chart_.Get();
}

void TChartImage::SetChart(TChart* chart)
{
    // Setting the same chart again must stop here: an owned chart would otherwise be freed and
    // then stored.
    if (chart == chart_) return;
    if (ownsChart_) FreeComponent(chart_);
    chart_ = chart;
    ownsChart_ = false;
    Changed();
}

QSize TChartImage::ImageSize() const
{
    if (!chart_) return {};
    const double width = std::max(chart_->Width(), 1), height = std::max(chart_->Height(), 1);
    const double most = static_cast<double>(ReadLimit(TReadItem::PicturePixels).One);
    // The square root spreads the cut over both sides and keeps the proportions. With a limit of
    // 1,000,000 pixels, a 4000 x 1000 chart gets scale 0.5 and becomes 2000 x 500.
    const double scale = std::min(1.0, std::sqrt(most / (width * height)));
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

void TChartImage::MakeImage(QImage& image, QSize size) const
{
    image = QImage(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Draw is not const because Chart() may create a chart; both callers check chart_ first, so
    // none is created here.
    const_cast<TChartImage*>(this)->Draw(painter, {0, 0, size.width(), size.height()});
}

const QImage& TChartImage::Image() const
{
    if (chart_ && cache_.isNull()) MakeImage(cache_, ImageSize());
    return cache_;
}

const QImage& TChartImage::ImageFor(int width, int height) const
{
    // Each side is limited to the chart's own: for a 400 x 300 chart, a request of -200 x 900
    // gives 200 x 300. The inner max keeps the clamp bounds in order when there is no chart.
    const QSize own = ImageSize();
    // Either corner may come first.
    const QSize size(std::clamp(std::abs(width), 1, std::max(own.width(), 1)),
                     std::clamp(std::abs(height), 1, std::max(own.height(), 1)));
    if (!chart_ || size == own) return Image();
    // A dropped image has size 0 x 0, which never equals a clamped size, so it is drawn again.
    if (drawn_.size() != size) MakeImage(drawn_, size);
    return drawn_;
}

void TChartImage::Draw(QPainter& canvas, const TRect& r)
{
    canvas.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Qt::white);
    Chart().DrawToCanvasUnbuffered(&canvas, r);
}

void TChartImage::LoadFromStream(TStream& stream)
{
    Changed();
    if (chart_ && !ownsChart_) {
        // A borrowed chart is filled in place, so it stays the same object for its owner.
        LoadChartFromStream(*chart_.Get(), stream);
        return;
    }
    // A chart of its own is read once into a new chart: a picture inside a chart file then
    // costs one read, not one more per level it is nested.
    std::unique_ptr<TChart, void (*)(TChart*)> fresh(new TChart(nullptr), [](TChart* chart) { FreeComponent(chart); });
    fresh->SetBufferedDisplay(false);
    LoadNewChartFromStream(*fresh, stream);
    fresh->SetBufferedDisplay(false);
    // The old chart goes only after the load has succeeded; if loading throws, the new one is
    // freed and chart_ is untouched.
    FreeComponent(chart_);
    chart_ = fresh.release();
    ownsChart_ = true;
}

void TChartImage::SaveToStream(TStream& stream) const
{
    if (chart_) SaveChartToStream(*chart_.Get(), stream, true, false);
}

// Unlike SaveToStream, which writes nothing without a chart, this creates an empty one and saves
// it.
void TChartImage::SaveToFile(const std::string& fileName) { SaveChartToFile(Chart(), fileName, true, false); }

// The chart's real width, not the scaled one Width() reports; asking creates a chart if there is
// none.
int TChartImage::GetWidth() { return Chart().Width(); }

int TChartImage::GetHeight() { return Chart().Height(); }

void TChartImage::SetWidth(int value)
{
    Chart().SetWidth(value);
    Changed();
}

void TChartImage::SetHeight(int value)
{
    Chart().SetHeight(value);
    Changed();
}

void TChartImage::SetTransparent(bool value)
{
    Chart().SetColor(value ? clNone : clWhite);
    Changed();
}

void TChartImage::Assign(const TChartImage* source)
{
    if (!source || !source->chart_) return;
    Chart().Assign(source->chart_);
    Changed();
}

std::string SaveChartAs(TCustomAxisPanel& chart)
{
    TFileDialogOptions dialog;
    const std::string extension = ChartFileExtension;
    dialog.Filter = std::string(NativeFileDescription) + " (*." + extension + ")|*." + extension;
    TExportFormatItems formats;
    // The chart filter is already in place, so the picture formats follow it and index 1 below
    // means a chart file.
    AddExportFormatFilters(dialog, &chart, &formats);
    dialog.DefaultExt = extension;
    if (!UiServices().SaveFileDialog(dialog)) return {};
    if (dialog.FilterIndex == 1) {
        SaveChartToFile(chart, dialog.FileName, true, false);
    } else if (TDuvExportFormat* format = FormatOfFilterIndex(formats, dialog.FilterIndex)) {
        format->SaveToFile(dialog.FileName);
    }
    return dialog.FileName;
}

void DuvEditProInitialization()
{
    RegisterGraphicClass({{"TChartImage"}, {ChartFileExtension}, &CreateChartImage, false});
}

void DuvEditProFinalization() { UnregisterGraphicClass("TChartImage"); }
