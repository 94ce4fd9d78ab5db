// The marks object of a series, its box shapes and per-point formats, and the "Items" stream.
#include "chart/series/RuRazaziMarks.h"

#include <cstdint>
#include <string>

#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

namespace {

// The list begin and end markers an item takes at the least.
constexpr std::int64_t kSmallestItemSize = 2;

// Never returns, so the checks in ReadItems need no return after calling it.
[[noreturn]] void BadItems(const std::string& what) { throw EReadError("Invalid marks items: " + what); }

// Set while a mark format takes the text of the mark being drawn.
thread_local bool markTextQuiet = false;

}  // namespace

// The flag is up only during this call, and the guard lowers it even when setting the text throws.
// Both TextChanged overrides test it. Without it a computed text would turn an item custom, and
// MarkTextOf would go on returning that old text.
void SetMarkFormatText(TCustomTextShape& shape, const std::string& text)
{
    markTextQuiet = true;
    const TScopeGuard done([] { markTextQuiet = false; });
    shape.SetPassingText(text);
}

// ---------------------------------------------------------------- symbol

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomDuvPanel* panel) : TDuvCustomShape(nullptr)
{
    const TRepaintHold hold(panel);
    AttachToPanel(panel);
    InitVisible(false);
    SetDefaultTransparent(false);
    InitShadow(*GetShadow());
    InitEmboss(*GetEmboss());
}

void TSeriesMarksSymbol::DeclareProperties(TPropertyDeclarer<TSeriesMarksSymbol>& p)
{
    using B = TDuvCustomShapeBrushPen;
    DeclareShapeProperties(p, {"Bevel", "BevelWidth", "Brush", "Children", "ChildLayout", "Emboss", "Frame",
                               "Gradient"});
    p.Object("Pen", &B::Frame, &B::SetPen);
    DeclareShapeProperties(p, {"Picture", "Shadow", "ShapeCallout", "ShapeStyle", "Transparency", "Visible"});
}

// The present visibility is passed back in, so only the other defaults are changed.
void TSeriesMarksSymbol::InitShadow(TDuvShadow& shadow) { shadow.SetDefaultValues(shadow.Visible(), clBlack, 1); }

void TSeriesMarksSymbol::InitEmboss(TDuvEmboss& emboss) { emboss.SetDefaultValues(emboss.Visible(), clBlack, 1); }

// ---------------------------------------------------------------- mark shape

TSeriesMarkShape::TSeriesMarkShape(TCustomDuvPanel* panel) : TCustomTextShape(panel)
{
    SetShapeStyle(fosRoundRectangle);
    // The base constructor could only ask its own class: mark children are mark shapes, with a style.
    Children()->ShapeClass = &GetChildShapeClass();
}

void TSeriesMarkShape::DeclareProperties(TPropertyDeclarer<TSeriesMarkShape>& p)
{
    using S = TDuvCustomShape;
    DeclareShapeProperties(p, {"Angle", "Bevel", "BevelWidth", "Brush", "Children", "ChildLayout", "Color", "Emboss",
                               "Font", "Frame", "Gradient", "Picture", "RoundSize", "Shadow", "ShapeCallout",
                               "Transparency", "Transparent", "Visible"});
    // The default has to match the style set in the constructor, or a box would load with a
    // different shape than it was saved with.
    p.Enum("ShapeStyle", &S::ShapeStyle, &S::SetShapeStyle).Default(fosRoundRectangle);
    DeclareTextShapeProperties(p, {"ClipText", "Margins", "Text", "TextAlignment", "TextFormat", "VertTextAlign"});
    p.Enum("Style", &TSeriesMarkShape::Style, &TSeriesMarkShape::SetStyle).Default(smsLabelOrValue);
}

// A shape inside a parent invalidates that parent. One without a parent reaches the series through
// its owner marks, if both are set; otherwise the new style is only stored.
void TSeriesMarkShape::SetStyle(TSeriesMarksStyle value)
{
    if (!SetIfChanged(style_, value)) return;
    if (Parent()) InvalidateParent();
    else if (marks_ && marks_->Series()) marks_->Series()->RequestRepaint();
}

// DrawAllMarks looks for children of this class to give each the text of its own style.
const TClassInfo& TSeriesMarkShape::GetChildShapeClass() const { return TSeriesMarkShape::StaticClass(); }

void TSeriesMarkShape::TextChanged()
{
    // Dropping the base call here is what keeps a text set for drawing from being handled as an
    // edit.
    if (!markTextQuiet) TCustomTextShape::TextChanged();
}

// ---------------------------------------------------------------- per-point items

TMarksItem::TMarksItem(TCustomDuvPanel* panel) : TCustomTextShape(panel) { SetColor(kMarksColor); }

TMarksItem::~TMarksItem() = default;

void TMarksItem::DeclareProperties(TPropertyDeclarer<TMarksItem>& p)
{
    using S = TDuvCustomShape;
    DeclareShapeProperties(p, {"Bevel", "BevelWidth", "Children", "ChildLayout"});
    p.Color("Color", &S::Color, &S::SetColor).Default(kMarksColor);
    DeclareShapeProperties(p, {"Emboss", "Font", "Gradient", "Picture", "Shadow", "ShapeCallout", "ShapeStyle",
                               "Transparency", "Transparent"});
    // The text is published as lines. A change to them runs TextListChanged, so a text loaded from
    // a stream also makes the item custom.
    p.Strings("Text", &TMarksItem::GetText).OnChanged(&TMarksItem::TextListChanged);
}

TStringList* TMarksItem::GetText()
{
    // The list is a cache beside the shape text. Once made it is not refreshed from there until
    // Assign or a null SetTextLines drops it.
    if (!lines_) {
        lines_ = std::make_unique<TStringList>();
        if (!Text().empty()) lines_->SetText(Text());
    }
    return lines_.get();
}

void TMarksItem::SetTextLines(const TStringList* value)
{
    if (value) {
        GetText()->Assign(*value);
        TextListChanged();
        return;
    }
    lines_.reset();
    SetText(std::string());
    // Has to come last: emptying the text can run TextChanged, which sets the flag again.
    customText_ = false;
}

void TMarksItem::TextListChanged()
{
    if (lines_) SetText(lines_->Text());
    // Set here as well, so lines equal to the present text still count as custom.
    customText_ = true;
    InvalidateParent();
}

void TMarksItem::TextChanged()
{
    // Leaves before the flag is touched, so a text passed in for drawing never counts as the
    // item's own.
    if (markTextQuiet) return;
    TCustomTextShape::TextChanged();
    customText_ = true;
}

void TMarksItem::Assign(const TPersistent* source)
{
    TCustomTextShape::Assign(source);
    const auto* other = dynamic_cast<const TMarksItem*>(source);
    // Taken after the base copy, which may have raised the flag through TextChanged. A source that
    // is not an item, such as the marks, leaves it false.
    customText_ = other && other->customText_;
    // The lines follow the copied text when next asked for.
    lines_.reset();
}

// Never makes an item, so callers can ask about a point without changing the list.
TMarksItem* TMarksItems::ItemIfAny(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

// Grows the list as needed: with 2 entries, asking for index 5 makes 6, where 2 to 4 stay empty
// and only 5 gets an item. Items are held by pointer, so growing the list does not move those
// already handed out.
TMarksItem* TMarksItems::Item(int index)
{
    // A negative index would shrink the list to nothing and read before its start.
    if (index < 0) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (index >= Count()) items_.resize(static_cast<std::size_t>(index) + 1);
    auto& entry = items_[static_cast<std::size_t>(index)];
    if (!entry) {
        // The item is finished before it goes into the list, so a failure while copying leaves the
        // entry empty.
        auto item = std::make_unique<TMarksItem>(marks_ ? marks_->Parent() : nullptr);
        if (marks_) item->Assign(marks_);
        entry = std::move(item);
    }
    return entry.get();
}

void TMarksItems::Delete(int index)
{
    // Later items move down by one, which keeps them in step with points when the point at the
    // same index is removed.
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TMarksItems::Clear()
{
    items_.clear();
    // After Detach there are no marks to invalidate, so clearing is silent.
    if (marks_) marks_->InvalidateParent();
}

// ---------------------------------------------------------------- marks



void TSeriesMarks::SetMarksAngle(int value)
{
    if (value == Angle()) return;
    InitAngle(value);
    RepaintSeries();
}

void TSeriesMarks::RepaintSeries()
{
    AnnounceChange(this);
    if (series_) series_->RequestRepaint();
}

// The result is never null and no item is made. Without an item it is the marks object itself, so
// a change made through it reaches the other points sharing that format; drawing code has to put
// back what it alters.
TCustomTextShape* TSeriesMarks::FormatFor(int index)
{
    if (TMarksItem* item = items_.ItemIfAny(index)) return item;
    return this;
}

void TSeriesMarks::ClearPositions()
{
    positions_.Clear();
    // Loading is raised by ReadItems. Without this test, items read from a stream would be lost
    // when the points are cleared.
    if (!items_.Loading && items_.Count() > 0) items_.Clear();
}

void TSeriesMarks::InitShadow(TDuvShadow& shadow) { shadow.SetDefaultValues(shadow.Visible(), static_cast<TColor>(8421504), 3); }

void TSeriesMarks::InitEmboss(TDuvEmboss& emboss) { emboss.SetDefaultValues(emboss.Visible(), static_cast<TColor>(8421504), 3); }

void TSeriesMarks::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TSeriesMarks*>(source)) {
        // The marks publish only the moving of their automatic text, as AutoPosition.
        AssignPublishedPropertiesExcept(*automatic_, *other->automatic_, {"Move"});
        // Copied by hand because the marks do not declare it as a property.
        onTop_ = other->onTop_;
        // Assigning marks to themselves would otherwise clear the very items about to be copied.
        if (other != this) {
            items_.Clear();
            auto& from = const_cast<TSeriesMarks*>(other)->items_;
            // Item fills gaps on both sides, so an empty entry in the source is made there too and
            // then copied.
            for (int i = 0; i < from.Count(); ++i) items_.Item(i)->Assign(from.Item(i));
        }
    }
    TSeriesMarkShape::Assign(source);
}

void TSeriesMarks::DefineProperties(TFiler& filer)
{
    TSeriesMarkShape::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Items", [this](TStream& stream) { ReadItems(stream); }, [this](TStream& stream) { WriteItems(stream); },
        items_.Count() > 0);
}

// The layout is a 32-bit count, then each item's properties between list markers. ReadItems
// depends on exactly this order.
void TSeriesMarks::WriteItems(TStream& stream)
{
    TWriter writer(stream, 1024);
    const std::int32_t count = items_.Count();
    writer.Write(&count, sizeof count);
    for (int i = 0; i < count; ++i) {
        writer.WriteListBegin();
        // An empty entry is filled before writing, so an item's place in the stream equals its
        // point index.
        writer.WriteProperties(items_.Item(i));
        writer.WriteListEnd();
    }
    // Bytes still waiting in the writer's buffer have to reach the stream before the writer goes
    // away.
    writer.FlushBuffer();
}

void TSeriesMarks::ReadItems(TStream& stream)
{
    std::int32_t count = 0;
    if (stream.Remaining() < static_cast<std::int64_t>(sizeof count))
        BadItems("the item count is cut off");
    stream.ReadBuffer(&count, sizeof count);
    // A zero or negative count leaves the present items alone and does not raise Loading.
    if (count < 1) return;
    // A count the bytes cannot hold is a damaged file; nothing is made for it.
    if (count > stream.Remaining() / kSmallestItemSize)
        BadItems(std::to_string(count) + " items cannot fit in " + std::to_string(stream.Remaining()) + " bytes");
    // Items collect in a local list. If the reader throws, that list is freed and the present
    // items have not been touched.
    std::vector<std::unique_ptr<TMarksItem>> read(static_cast<std::size_t>(count));
    TReader reader(stream, 1024);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<TMarksItem>(Parent());
        // Each item starts from the present one at its index, or from the marks' format, so
        // properties the stream does not mention keep sensible values.
        item->Assign(items_.ItemIfAny(i) ? static_cast<TPersistent*>(items_.ItemIfAny(i)) : this);
        reader.ReadListBegin();
        reader.ReadProperties(item.get());
        read[static_cast<std::size_t>(i)] = std::move(item);
    }
    // Items beyond the stored ones stay as they were.
    for (int i = count; i < items_.Count(); ++i)
        if (TMarksItem* kept = items_.ItemIfAny(i)) {
            // The swap replaces the whole list, so kept items are copied over first. With 2 read
            // and an old item at index 3, the list grows to 4 and index 2 stays empty.
            read.resize(static_cast<std::size_t>(i) + 1);
            read[static_cast<std::size_t>(i)] = std::make_unique<TMarksItem>(Parent());
            read[static_cast<std::size_t>(i)]->Assign(kept);
        }
    // The old items land in the local list and are freed on return, so pointers to them end here.
    items_.Swap(read);
    items_.Loading = true;
    InvalidateParent();
}

TSeriesMarksSymbol* TSeriesMarks::GetSymbol()
{
    // Callers that only want to know whether a symbol exists use PeekSymbol, which makes none.
    if (!symbol_) symbol_ = std::make_unique<TSeriesMarksSymbol>(Parent());
    return symbol_.get();
}

void TSeriesMarks::SetSymbol(const TSeriesMarksSymbol* value)
{
    if (value)
        GetSymbol()->Assign(value);
    else
        symbol_.reset();
}

