/*
 * Keep copies the bytes that the canvas's image has under a rectangle, and Unchanged compares them
 * with the live image, which is held by pointer and so must still exist with the same size and
 * format.
 */
#include "chart/graphics/KeptPixels.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "chart/graphics/DuvCanvas.h"

bool TKeptPixels::Keep(TDuvCanvas& canvas, const QRect& area)
{
    image_ = nullptr;
    const QPainter* painter = canvas.ReferenceCanvas();
    if (!painter || !painter->device() || painter->device()->devType() != QInternal::Image) return false;
    const auto* image = static_cast<const QImage*>(painter->device());
    // Rows are copied as whole bytes, so formats with several pixels to a byte are refused.
    if (image->isNull() || image->depth() % 8 != 0) return false;
    // Without a transform, a 20 x 20 area at 10, 10 becomes 22 x 22 at 9, 9, cut to the image.
    pixels_ = painter->combinedTransform().mapRect(QRectF(area)).toAlignedRect().adjusted(-1, -1, 1, 1) & image->rect();
    const auto row = static_cast<std::size_t>(pixels_.width()) * static_cast<std::size_t>(image->depth() / 8);
    kept_.resize(row * static_cast<std::size_t>(std::max(pixels_.height(), 0)));
    const auto left = static_cast<std::size_t>(pixels_.left()) * static_cast<std::size_t>(image->depth() / 8);
    for (int y = 0; y < pixels_.height(); ++y)
        std::memcpy(kept_.data() + row * static_cast<std::size_t>(y), image->constScanLine(pixels_.top() + y) + left, row);
    image_ = image;
    return true;
}

bool TKeptPixels::Unchanged() const
{
    // Without a successful Keep the answer is "changed".
    if (!image_) return false;
    const auto row = static_cast<std::size_t>(pixels_.width()) * static_cast<std::size_t>(image_->depth() / 8);
    const auto left = static_cast<std::size_t>(pixels_.left()) * static_cast<std::size_t>(image_->depth() / 8);
    for (int y = 0; y < pixels_.height(); ++y)
        if (std::memcmp(kept_.data() + row * static_cast<std::size_t>(y), image_->constScanLine(pixels_.top() + y) + left,
                        row) != 0)
            return false;
    return true;
}
