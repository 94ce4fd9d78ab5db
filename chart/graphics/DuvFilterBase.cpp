/*
 * Runs picture filters over a QImage, singly or as an ordered list, and keeps the list of known
 * filter class names. Apply turns a filter's region into a rectangle and hands it to ApplyToRect,
 * which first collects pointers to the picture's rows. The convolution reads through these
 * pointers, writes to a separate buffer and copies the inner pixels back. Row pointers hold only
 * as long as the picture keeps its memory, so they must be collected again after a change of
 * format or size. Blur prepares rows and buffer once and repeats the convolution on them.
 */
#include "chart/graphics/DuvFilterBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "chart/graphics/DuvConst.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"

// ---------------------------------------------------------------- region

void TFilterRegion::DeclareProperties(TPropertyDeclarer<TFilterRegion>& p)
{
    // With all four at 0 the region is the whole picture, because RegionEnd takes a size of 0 as
    // reaching to the last pixel.
    p.Integer("Left", &TFilterRegion::Left).Default(0);
    p.Integer("Top", &TFilterRegion::Top).Default(0);
    p.Integer("Width", &TFilterRegion::Width).Default(0);
    p.Integer("Height", &TFilterRegion::Height).Default(0);
}

void TFilterRegion::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- filter base

TDuvFilter::TDuvFilter(TCollection* collection) : TCollectionItem(collection) {}

TDuvFilter::~TDuvFilter() = default;

void TDuvFilter::DeclareProperties(TPropertyDeclarer<TDuvFilter>& p)
{
    p.Boolean("Enabled", &TDuvFilter::Enabled, &TDuvFilter::SetEnabled).Default(true);
    p.Object("Region", &TDuvFilter::Region, &TDuvFilter::SetRegion).Peek(&TDuvFilter::PeekRegion);
}

void TDuvFilter::SetEnabled(bool value)
{
    if (!SetIfChanged(enabled_, value)) return;
    // The handler is empty until FillEditor stores one, so a filter without an editor changes
    // silently.
    if (EditorNotify) EditorNotify(this);
}

// Makes the region on first request and so never returns null. Apply tests the field itself, which
// keeps a filter without a region that way.
TFilterRegion* TDuvFilter::Region()
{
    if (!region_) region_ = std::make_unique<TFilterRegion>();
    return region_.get();
}

// Null drops the region, after which Apply covers the whole picture again.
void TDuvFilter::SetRegion(TFilterRegion* value)
{
    if (value)
        Region()->Assign(value);
    else
        region_.reset();
}

void TDuvFilter::Assign(const TPersistent* source)
{
    auto* filter = dynamic_cast<const TDuvFilter*>(source);
    // A null source ends up here too, since the cast then gives null.
    if (!filter) return TPersistent::Assign(source);
    if (filter == this) return;
    // Every parameter both classes publish, Enabled through its setter; the source's region is
    // made when it had none, so this filter always ends with one.
    AssignPublishedPropertiesExcept(*this, const_cast<TDuvFilter&>(*filter), {"Region"});
    Region()->Assign(const_cast<TDuvFilter*>(filter)->Region());
}

namespace {
// The far edge of a region side. Region values come from chart files, so the sum is taken in
// 64 bits and kept between one pixel before the picture and its last pixel: an empty side stays
// empty and the filters' own edge arithmetic cannot overflow.
int RegionEnd(int start, int size, int last)
{
    if (size == 0) return last;
    // In a picture 100 wide, 10 plus 20 gives 30, 90 plus 20 is cut to 99, and -50 plus 20 gives
    // -1. For an empty picture the last pixel is -1 as well, so the clamp's limits stay in order.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + size, -1, last));
}
}  // namespace

namespace {
// The filter's result back into the picture a painter is open on: its pixels from the top left
// into the picture's own memory, what the result does not cover white.
void PutBack(QImage& bitmap, const QImage& result)
{
    const QImage source = result.format() == bitmap.format() ? result : result.convertToFormat(bitmap.format());
    // Rows are copied as whole bytes, so a picture with several pixels to a byte is left
    // unchanged, as it is when there is no result.
    if (bitmap.depth() % 8 != 0 || source.isNull()) return;
    if (source.size() != bitmap.size()) bitmap.fill(Qt::white);
    const int rows = std::min(bitmap.height(), source.height());
    // Only the part both pictures share is copied: with 32-bit pixels, a picture 100 wide and a
    // result 80 wide, 320 bytes a row.
    const auto bytes = static_cast<std::size_t>(std::min(bitmap.width(), source.width())) * std::size_t(bitmap.depth() / 8);
    for (int y = 0; y < rows; ++y) std::copy_n(source.constScanLine(y), bytes, bitmap.scanLine(y));
}
}  // namespace

void TDuvFilter::Apply(QImage& bitmap)
{
    // Filters may give the picture new memory (a new size, another format); the painter's engine
    // would then go on drawing into the freed one.
    if (bitmap.paintingActive()) {
        QImage work = bitmap.copy();
        // No painter is open on the copy, so this inner call takes the direct way below.
        Apply(work);
        PutBack(bitmap, work);
        return;
    }
    const int width = bitmap.width(), height = bitmap.height();
    TRect rect{0, 0, width - 1, height - 1};
    if (region_) {
        const TFilterRegion& r = *region_;
        rect.Left = std::clamp(r.Left, 0, width);
        rect.Top = std::clamp(r.Top, 0, height);
        // The end is taken from the unclamped start, so a region that begins outside loses that
        // part: Left -10 and Width 30 cover columns 0 to 20.
        rect.Right = RegionEnd(r.Left, r.Width, width - 1);
        rect.Bottom = RegionEnd(r.Top, r.Height, height - 1);
    }
    ApplyToRect(bitmap, rect);
}

void TDuvFilter::ApplyToRect(QImage& bitmap, const TRect&)
{
    // A filter that makes several passes sets ReuseLines after preparing the rows itself.
    if (!ReuseLines) PrepareLines(bitmap);
}

void TDuvFilter::PrepareLines(QImage& bitmap)
{
    // Cleared first, so that a null picture leaves no pointers to the rows of an earlier one.
    Lines.clear();
    if (bitmap.isNull()) return;
    switch (bitmap.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;  // the canvas's own formats stay as they are (a painter may be open on them)
    default:
        // The filters read each pixel as a 32-bit TRGBQuad. The conversion gives the picture new
        // memory, so it must come before the row pointers are taken.
        bitmap = bitmap.convertToFormat(Uses32Bit || bitmap.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                             : QImage::Format_RGB32);
    }
    Lines.resize(static_cast<std::size_t>(bitmap.height()));
    // The non-const scanLine detaches a shared image, so the pointers lead into this picture's own
    // memory and writing through them changes no other copy.
    for (int y = 0; y < bitmap.height(); ++y) Lines[static_cast<std::size_t>(y)] = bitmap.scanLine(y);
}

void TDuvFilter::FillEditor(IFilterControlBuilder&, const TChangeHandler& notify)
{
    EditorNotify = notify;
}

std::string TDuvFilter::Description() const
{
    return ClassName();
}

namespace {
std::unique_ptr<TDuvFilter> NewFilter(const TClassInfo& filterClass)
{
    // The static_cast below relies on this check. The new filter belongs to no collection, so the
    // unique_ptr is its only owner.
    if (!filterClass.InheritsFrom(TDuvFilter::StaticClass()))
        throw EComponentError(filterClass.Name() + " is not a picture filter class");
    return std::unique_ptr<TDuvFilter>(static_cast<TDuvFilter*>(filterClass.Create(nullptr)));
}
}  // namespace

void ApplyFilterClass(const TClassInfo& filterClass, QImage& bitmap)
{
    NewFilter(filterClass)->Apply(bitmap);
}

std::string FilterClassDescription(const TClassInfo& filterClass)
{
    return NewFilter(filterClass)->Description();
}

// ---------------------------------------------------------------- filter list

TFilterItems::TFilterItems(TPersistent* owner) : TCollection(TDuvFilter::StaticClass(), owner) {}

TDuvFilter* TFilterItems::GetFilter(int index) const
{
    return static_cast<TDuvFilter*>(Items(index));
}

TDuvFilter* TFilterItems::AddFilter(const TClassInfo& filterClass)
{
    return static_cast<TDuvFilter*>(AddItem(filterClass));
}

void TFilterItems::ApplyAll(QImage& bitmap)
{
    // Filters run in list order on the same picture, so each sees the size and pixels the ones
    // before it left. One that exceeds the limit ends the run: the filters after it are skipped
    // too, while earlier results stay.
    const std::int64_t most = ReadLimit(TReadItem::PicturePixels).One;
    for (int i = 0; i < Count(); ++i) {
        TDuvFilter* filter = GetFilter(i);
        if (!filter->Enabled()) continue;
        const TDuvFilter::TWork work = filter->Work(bitmap.width(), bitmap.height());
        // Drawn again on every repaint: a file's too large a filter leaves the picture as it is.
        if (work.Pixels > most || work.Width * work.Height > most) return;
        filter->Apply(bitmap);
    }
}

void TFilterItems::SpendPixels(std::int64_t width, std::int64_t height) const
{
    // Counts the work of the enabled filters against the budget while a file is being read,
    // without needing a picture: the size one filter would produce is the size the next is asked
    // about.
    if (!TReadBudget::Reading()) return;
    for (int i = 0; i < Count(); ++i) {
        const TDuvFilter* filter = GetFilter(i);
        if (!filter->Enabled()) continue;
        const TDuvFilter::TWork work = filter->Work(width, height);
        if (work.Pixels > 0) TReadBudget::Spend(TReadItem::PicturePixels, work.Pixels);
        width = work.Width;
        height = work.Height;
    }
}

void TFilterItems::Update(TCollectionItem* item)
{
    TCollection::Update(item);
    // A changed item only raises this flag; Notify is what calls OnChange.
    ItemsChanged = true;
}

void TFilterItems::Notify(TCollectionItem* item, bool added)
{
    TCollection::Notify(item, added);
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- convolution

TConvolveFilter::TConvolveFilter(TCollection* collection) : TDuvFilter(collection) {}

TConvolveFilter::~TConvolveFilter() = default;

void TConvolveFilter::CreateBuffer(int width, int height)
{
    // A side of 0 gives a null image, which the size test in ApplyToRect then turns away.
    buffer_ = std::make_unique<QImage>(std::max(0, width), std::max(0, height), QImage::Format_ARGB32);
}

void TConvolveFilter::FreeBuffer()
{
    buffer_.reset();
}

void TConvolveFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    left_ = std::max(0, rect.Left);
    top_ = std::max(0, rect.Top);
    bottom_ = std::min(rect.Bottom, bitmap.height() - 1);
    right_ = std::min(rect.Right, bitmap.width() - 1);
    // Right and bottom are inclusive, and the outermost pixels lack some neighbours, so they are
    // never changed. From left 0 to right 2 only column 1 is computed.
    if (right_ - left_ < 2 || bottom_ - top_ < 2) return;  // no inner pixels
    float total = 0;
    for (float w : Weights) total += w;
    // Weights adding up to nothing have no mean to divide by: the picture stays as it is.
    if (total == 0) return;
    // Buffer columns count from left_, and inner pixels use 1 to right_ - left_ - 1. From 0 to 99
    // the buffer is 99 wide and columns 1 to 98 are used.
    if (!KeepBuffer) CreateBuffer(right_ - left_, bottom_ - top_);
    // A kept buffer was sized by the caller; one too small would be written past its end.
    if (!buffer_ || buffer_->width() < right_ - left_ || buffer_->height() < bottom_ - top_) return;
    // Nine equal weights of 1 need only whole-number sums and a division by 9.
    if (std::all_of(std::begin(Weights), std::end(Weights), [](float w) { return w == 1.0f; }))
        ConvolveBoxAverage();
    else
        ConvolveWeighted(1.0f / total);
    ConvolveCopyBack();
    if (!KeepBuffer) FreeBuffer();
}

namespace {
// The nine neighbours of (x, y) in kernel order.
template <class F>
void ForNeighbours(const TDuvFilter& filter, int x, int y, F&& visit)
{
    // Kernel index 0 is the upper left neighbour, 4 the pixel itself and 8 the lower right one.
    // The caller must keep one pixel away from the picture's edges, as the rows are read without a
    // check.
    for (int dy = -1; dy <= 1; ++dy) {
        const TRGBQuad* row = filter.Row(y + dy);
        for (int dx = -1; dx <= 1; ++dx) visit((dy + 1) * 3 + dx + 1, row[x + dx]);
    }
}

TRGBQuad* BufferPixel(QImage& buffer, int x, int y)
{
    return reinterpret_cast<TRGBQuad*>(buffer.scanLine(y)) + x;
}
}  // namespace

// Results go to the buffer because the following pixels still need the old values of their
// neighbours. The division rounds down, so a sum of 2294 gives 254, and nine bytes cannot average
// above 255. Alpha is taken from the middle pixel.
void TConvolveFilter::ConvolveBoxAverage()
{
    for (int y = top_ + 1; y < bottom_; ++y)
        for (int x = left_ + 1; x < right_; ++x) {
            int blue = 0, green = 0, red = 0;
            ForNeighbours(*this, x, y, [&](int, const TRGBQuad& p) {
                blue += p.Blue;
                green += p.Green;
                red += p.Red;
            });
            *BufferPixel(*buffer_, x - left_, y - top_) = {static_cast<std::uint8_t>(blue / 9),
                                                           static_cast<std::uint8_t>(green / 9),
                                                           static_cast<std::uint8_t>(red / 9), Row(y)[x].Alpha};
        }
}

void TConvolveFilter::ConvolveWeighted(float reciprocal)
{
    auto channel = [reciprocal](double sum) {
        // Weights below 0 can push a result out of the byte range, hence the clamp. With a middle
        // weight of 2 and eight of 1, a pixel of 200 among neighbours of 100 sums to 1200 and
        // becomes 120.
        return static_cast<std::uint8_t>(std::clamp<long long>(Rnd(sum * reciprocal), 0, 255));
    };
    for (int y = top_ + 1; y < bottom_; ++y)
        for (int x = left_ + 1; x < right_; ++x) {
            double blue = 0, green = 0, red = 0;
            ForNeighbours(*this, x, y, [&](int k, const TRGBQuad& p) {
                blue += static_cast<double>(Weights[k]) * p.Blue;
                green += static_cast<double>(Weights[k]) * p.Green;
                red += static_cast<double>(Weights[k]) * p.Red;
            });
            *BufferPixel(*buffer_, x - left_, y - top_) = {channel(blue), channel(green), channel(red), Row(y)[x].Alpha};
        }
}

void TConvolveFilter::ConvolveCopyBack()
{
    // The inner pixels of a row: from left 0 to right 99 these are 98, columns 1 to 98.
    const auto count = static_cast<std::size_t>(right_ - left_ - 1);
    for (int y = top_ + 1; y < bottom_; ++y)
        std::copy_n(BufferPixel(*buffer_, 1, y - top_), count, Row(y) + left_ + 1);
}

// ---------------------------------------------------------------- blur

namespace {
// The editor offers up to this many passes; a chart file asking for more (a damaged one may ask
// for billions) gets this many, so a picture never takes unbounded time to draw.
constexpr int kBlurStepsMax = 20;
}  // namespace

void TBlurFilter::DeclareProperties(TPropertyDeclarer<TBlurFilter>& p)
{
    p.Integer("Amount", &TBlurFilter::Amount).Default(1);
    p.Integer("Steps", &TBlurFilter::Steps).Default(1);
}

void TBlurFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    std::fill(std::begin(Weights), std::end(Weights), 1.0f);
    // Amount weighs the pixel itself against its eight neighbours: 1 gives the plain mean of nine,
    // 0 the mean of the neighbours alone, and a larger value a weaker blur.
    Weights[4] = static_cast<float>(Amount);
    // Must be set before PrepareLines, which reads it when choosing the format.
    Uses32Bit = bitmap.depth() == 32;
    PrepareLines(bitmap);
    // From here on each pass uses the same rows and buffer; the two flags stop the inherited
    // ApplyToRect from making or freeing them.
    ReuseLines = true;
    KeepBuffer = true;
    // The size before clipping is enough, since a pass can only clip the rectangle smaller.
    CreateBuffer(std::abs(rect.Right - rect.Left), std::abs(rect.Bottom - rect.Top));
    // Resets the flags on an exception too; otherwise the next run would reuse row pointers of
    // this picture.
    const TScopeGuard release([this] {
        FreeBuffer();
        ReuseLines = KeepBuffer = false;
    });
    // Steps of 50 becomes 20; 0 or less makes no pass.
    const int steps = std::min(Steps, kBlurStepsMax);
    for (int step = 0; step < steps; ++step) TConvolveFilter::ApplyToRect(bitmap, rect);
}

void TBlurFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddScrollControl("Steps", 1, kBlurStepsMax);
    builder.AddScrollControl("Amount", 0, 50);
}

std::string TBlurFilter::Description() const
{
    return DuvMsgFilterBlur;
}

// ---------------------------------------------------------------- filter class list

namespace {
std::unique_ptr<TStringList>& ClassList()
{
    // Created on the first call, so classes can be registered during static initialization
    // whatever the order of the source files.
    static std::unique_ptr<TStringList> list;
    return list;
}
}  // namespace

// Null before the first registration and after FreeFilterClassList. The list stays owned here.
const TStringList* FilterClassNames()
{
    return ClassList().get();
}

void RegisterFilterClasses(const std::vector<const TClassInfo*>& classes)
{
    auto& list = ClassList();
    if (!list) list = std::make_unique<TStringList>();
    for (const TClassInfo* info : classes) {
        // A wrong class stops the loop with an exception, but the classes before it in the vector
        // stay registered.
        if (!info->InheritsFrom(TDuvFilter::StaticClass()))
            throw EComponentError(info->Name() + " is not a picture filter class");
        // A name already listed is skipped entirely, so registering the same class twice does no
        // harm.
        if (list->IndexOf(info->Name()) >= 0) continue;
        list->Add(info->Name());
        RegisterClass(*info);
    }
}

void UnregisterFilterClasses(const std::vector<const TClassInfo*>& classes)
{
    auto& list = ClassList();
    // Without a list nothing is unregistered, not even in the class registry, so this must run
    // before FreeFilterClassList.
    if (!list) return;
    for (const TClassInfo* info : classes) {
        const int index = list->IndexOf(info->Name());
        if (index >= 0) list->Delete(index);
        UnregisterClass(*info);
    }
}

void FreeFilterClassList()
{
    // Drops only the names; the class registry is left as it is. A later registration starts a new
    // list.
    ClassList().reset();
}
