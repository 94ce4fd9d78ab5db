/*
 * Holds one graphic and an optional filter list, and hands out either the graphic's own image or a
 * filtered copy. New graphics, whether set, loaded, assigned or streamed, pass through the owning
 * SetGraphic, which replaces the old one and then notifies. GetFiltered works on the separate
 * filtered_ buffer, so the graphic keeps its original pixels. The filters are left out of the
 * published table's storage and travel as a custom property beside the graphic's data. A small
 * coordinate triple with change notification follows at the end.
 */
#include "chart/graphics/DuvPicture.h"

#include <QPainter>

#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

TDuvPicture::TDuvPicture() = default;

TDuvPicture::~TDuvPicture() = default;

void TDuvPicture::DeclareProperties(TPropertyDeclarer<TDuvPicture>& p)
{
    p.Object("Filters", &TDuvPicture::GetFilters, &TDuvPicture::SetFilters).Peek(&TDuvPicture::PeekFilters).NotStored();
}

void TDuvPicture::NotifyChanged()
{
    // Announced even when no OnChange handler is set.
    AnnounceChange(this);
    if (OnChange) OnChange(this);
}

const QImage* TDuvPicture::Graphic() const
{
    // The pointer leads into graphic_ and is valid only until the graphic is replaced.
    return HasGraphic() ? &graphic_->Image() : nullptr;
}

bool TDuvPicture::HasGraphic() const
{
    // A graphic object can exist and still be empty; that counts as no picture.
    return graphic_ && !graphic_->Empty();
}

void TDuvPicture::SetGraphic(const QImage* value)
{
    std::unique_ptr<TGraphic> bitmap;
    // Null and a null QImage both clear the picture; other images are wrapped in a TBitmap
    // graphic.
    if (value && !value->isNull()) {
        bitmap = FindGraphicClass("TBitmap")->Create();
        bitmap->SetImage(*value);
    }
    SetGraphic(std::move(bitmap));
}

void TDuvPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    // The old graphic is destroyed before the notification, so handlers already see the new one.
    // Null clears the picture and notifies as well.
    graphic_ = std::move(graphic);
    NotifyChanged();
}

void TDuvPicture::LoadFromFile(const std::string& fileName)
{
    // Loading finishes before anything is replaced, so a load that raises leaves the current
    // graphic in place.
    SetGraphic(LoadGraphicFile(fileName));
}

void TDuvPicture::SaveToFile(const std::string& fileName) const
{
    if (!graphic_) throw EInvalidGraphic("The picture is empty");
    graphic_->SaveToFile(fileName);
}

// ---------------------------------------------------------------- filters

TFilterItems* TDuvPicture::GetFilters()
{
    if (!filters_) filters_ = std::make_unique<TFilterItems>(this);
    return filters_.get();
}

void TDuvPicture::SetFilters(const TFilterItems* value)
{
    if (!value) {
        filters_.reset();
        return;
    }
    GetFilters()->Assign(value);
}

bool TDuvPicture::HasFilters() const
{
    return filters_ && filters_->Count() > 0;
}

const QImage* TDuvPicture::GetFiltered()
{
    // With nothing to filter, the graphic's own image is returned without a copy, or null when
    // there is none.
    if (!HasFilters() || !HasGraphic()) return Graphic();
    // The buffer is reused and refilled on each filtered call, so a pointer from an earlier call
    // shows the latest result.
    if (!filtered_) filtered_ = std::make_unique<QImage>();
    // ApplyAll changes the image in place, so it must start from a fresh copy; otherwise filters
    // would pile up on the previous result.
    GraphicToBitmap(*filtered_, *graphic_);
    filters_->ApplyAll(*filtered_);
    return filtered_.get();
}

const QImage* TDuvPicture::GetFiltered(int width, int height)
{
    if (!HasGraphic()) return nullptr;
    if (!HasFilters()) return &graphic_->ImageFor(width, height);
    if (!filtered_) filtered_ = std::make_unique<QImage>();
    // The size is applied first, so the filters run on the image chosen for it.
    GraphicToBitmap(*filtered_, *graphic_, width, height);
    filters_->ApplyAll(*filtered_);
    return filtered_.get();
}

void GraphicToBitmap(QImage& bitmap, const TGraphic& graphic)
{
    if (graphic.ClassName() != "TIcon") {
        // A deep copy, so that changing the bitmap can't touch the graphic's pixels.
        bitmap = graphic.Image().copy();
        return;
    }
    // RGB32 has no transparency, so the icon is painted over white and its transparent parts turn
    // white. The fill must come first, as a new QImage holds uninitialized pixels.
    bitmap = QImage(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, graphic.Image());
}

void GraphicToBitmap(QImage& bitmap, const TGraphic& graphic, int width, int height)
{
    // Icons ignore the requested size: a 32 by 32 icon asked for at 100 by 50 still gives 32 by
    // 32.
    if (graphic.ClassName() == "TIcon") return GraphicToBitmap(bitmap, graphic);
    bitmap = graphic.ImageFor(width, height).copy();
}

// ---------------------------------------------------------------- copying and streaming

void TDuvPicture::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) return TPersistent::Assign(source);
    // The graphic goes with the stream's own data, not through the table.
    const auto& picture = static_cast<const TDuvPicture&>(*source);
    // Cloned, so each picture owns its graphic. An empty source clears this one.
    SetGraphic(picture.graphic_ ? picture.graphic_->Clone() : nullptr);
}

void TDuvPicture::DefineProperties(TFiler& filer)
{
    // The last argument decides whether the property is written, so an empty picture stores no
    // data.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { SetGraphic(ReadPictureData(stream)); },
        [this](TStream& stream) { WritePictureData(stream, graphic_.get()); }, HasGraphic());
    // Written only when there are filters, so the GetFilters call in the writer never creates a
    // list just for saving.
    filer.DefineProperty(
        "FilterItems", [this](TReader& reader) { ReadFilterItems(reader, *GetFilters()); },
        [this](TWriter& writer) { WriteFilterItems(writer, *GetFilters()); }, HasFilters());
}

// Writes a collection mark, then for each filter a list of its class name and properties, then the
// closing end mark. ReadFilterItems expects this same order.
void TDuvPicture::WriteFilterItems(TWriter& writer, TFilterItems& list)
{
    const std::string savedPath = writer.PropPath;
    // Cleared so that the filters' property names don't carry the path of the picture being
    // written; the guard restores it even if writing raises.
    writer.PropPath.clear();
    const TScopeGuard restore([&] { writer.PropPath = savedPath; });
    writer.WriteValue(vaCollection);
    for (int i = 0; i < list.Count(); ++i) {
        TDuvFilter* filter = list.GetFilter(i);
        writer.WriteListBegin();
        // The class name comes before the properties because the reader must create the filter
        // before it can fill it.
        writer.WritePropName("ItemClass");
        writer.WriteString(filter->ClassName());
        writer.WriteProperties(filter);
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

namespace {

bool IsIntegerValue(TValueType value)
{
    return value == vaInt8 || value == vaInt16 || value == vaInt32;
}

// Only filter classes: any other class registered for streams could otherwise be created
// inside the list from a chart file.
const TClassInfo& FindFilterClass(const std::string& className)
{
    const TClassInfo& info = FindClass(className);
    if (!info.InheritsFrom(TDuvFilter::StaticClass()))
        throw EReadError("Invalid stream format: " + className + " is not a picture filter class");
    return info;
}

void ReadFilterItem(TReader& reader, TFilterItems& list)
{
    if (IsIntegerValue(reader.NextValue())) reader.ReadInteger();  // an item index, never written
    reader.ReadListBegin();
    reader.ReadStr();  // "ItemClass"
    // The class is checked before the filter is added, so a rejected name leaves no item behind.
    TDuvFilter* filter = list.AddFilter(FindFilterClass(reader.ReadString()));
    reader.ReadProperties(filter);
}

}  // namespace

void TDuvPicture::ReadFilterItems(TReader& reader, TFilterItems& list)
{
    list.BeginUpdate();
    // Ends the update even when a damaged stream raises halfway.
    const TScopeGuard endUpdate([&] { list.EndUpdate(); });
    // Drops the present filters, so the stream's list replaces them instead of being appended.
    if (!reader.EndOfList()) list.Clear();
    // Consumes the collection mark that precedes the items.
    reader.ReadValue();
    while (!reader.EndOfList()) ReadFilterItem(reader, list);
    reader.ReadListEnd();
    // The sizes the filters take from the file count as pictures of the read; what they make of
    // the picture's own size is bounded each time they are applied.
    list.SpendPixels(1, 1);
}

// ---------------------------------------------------------------- coordinates

void TFloatXYZ::DeclareProperties(TPropertyDeclarer<TFloatXYZ>& p)
{
    p.Float("X", &TFloatXYZ::X, &TFloatXYZ::SetX);
    p.Float("Y", &TFloatXYZ::Y, &TFloatXYZ::SetY);
    p.Float("Z", &TFloatXYZ::Z, &TFloatXYZ::SetZ);
}

void TFloatXYZ::SetCoordinate(float& coordinate, float value)
{
    // An exact comparison: NaN never equals itself, so setting it again notifies each time.
    if (coordinate == value) return;
    coordinate = value;
    if (OnChange) OnChange(this);
}

void TFloatXYZ::Assign(const TPersistent* source)
{
    // The table covers all three coordinates, so nothing is left to copy by hand.
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}
