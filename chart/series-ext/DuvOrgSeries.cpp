/*
 * Draws a tree of text boxes from a series' points: the X value of a point is the index of its
 * superior, with -1 for a top box, and its label is the box's text. Each point is paired by index
 * with an item that keeps the box's bounds and perhaps a format of its own; the other items share
 * the series' format, which is lent to one item at a time. A drawing measures the items, lays them
 * out level by level into a list of steps, and then draws those steps in order. The children index
 * behind this is cached and rebuilt when the points change.
 */
#include "chart/series-ext/DuvOrgSeries.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ScopeGuard.h"

namespace {

std::string SubTransparency = "Transparency";

// Sample people of the organisation chart's gallery picture.
const char* const kFirstNames[] = {"Alma", "Bruno", "Cecilie", "Dusan", "Edith", "Filip", "Greta", "Hugo", "Irena"};
const char* const kSurnames[] = {"Novak", "Berger", "Lindqvist", "Moreau", "Kowal", "Brandt", "Sato", "Oduya", "Ferrer"};

}  // namespace

// Callers add in 64 bits and pass the sum through here before it goes into a rectangle, so extreme
// sizes or spacings from a file end at the limit instead of wrapping round.
int OrgCoordinate(long long value) { return static_cast<int>(std::clamp(value, -kOrgCoordinateLimit, kOrgCoordinateLimit)); }

// NaN and infinities give 0. Other values are held to a quarter of the int range, so that adding
// two or three results still fits an int.
int OrgPixel(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(Rnd(std::clamp(value, INT_MIN / 4.0, INT_MAX / 4.0)));
}

// The test is written as a negated range so that NaN fails it too. 2.2 gives 2 and -1 gives -1 (a
// top item); -3 gives kNoSuperior. Should the rounding take -1.5 to -2, the second check catches
// it.
int SuperiorIndexOf(double x)
{
    if (!(x >= -1.5 && x < static_cast<double>(INT_MAX))) return kNoSuperior;
    const long long s = Rnd(x);
    return s < -1 ? kNoSuperior : static_cast<int>(s);
}

// ---------------------------------------------------------------- children index

void TOrgChildrenIndex::Build(const double* superiors, int count)
{
    count_ = std::max(count, 0);
    // One slot per possible superior from -1 to count - 1, plus a closing end entry. For superiors
    // -1, 0, 0, 1 the finished offsets are 0, 1, 3, 4, 4, 4: the top list is item 0, item 0 has
    // items 1 and 2, item 1 has item 3, and items 2 and 3 have none.
    start_.assign(static_cast<std::size_t>(count_) + 2, 0);
    // Counting sort by superior: slot s + 1 holds superior s, and items keep their order.
    std::vector<int> slotOf(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        const int s = SuperiorIndexOf(superiors[i]);
        // A superior that names no item puts the item in no list. It is then never reached from
        // the top, so it gets neither a box in the layout nor a tree node.
        const int slot = s >= -1 && s < count_ ? s + 1 : -1;
        slotOf[static_cast<std::size_t>(i)] = slot;
        // Counted one place further on, so that the running sum below turns the counts into the
        // start of each slot.
        if (slot >= 0) ++start_[static_cast<std::size_t>(slot) + 1];
    }
    for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
    children_.resize(static_cast<std::size_t>(start_.back()));
    // A moving copy of the starts: filling advances these, while start_ stays as the finished
    // index.
    std::vector<int> next(start_.begin(), start_.end() - 1);
    for (int i = 0; i < count_; ++i) {
        const int slot = slotOf[static_cast<std::size_t>(i)];
        if (slot >= 0) children_[static_cast<std::size_t>(next[static_cast<std::size_t>(slot)]++)] = i;
    }
}

// Steps from each item up to its top item, 0 for a top item itself. Items that no top item leads
// to get a count as well, so every entry of the result is set.
std::vector<int> ItemLevels(const TOrgChildrenIndex& index, const double* superiors)
{
    const int n = index.Count();
    // -1 means not counted yet; both passes below rely on it.
    std::vector<int> levels(static_cast<std::size_t>(n), -1);
    // Items under a top item: breadth first from the top.
    std::vector<int> queue;
    queue.reserve(static_cast<std::size_t>(n));
    for (const int c : index.Children(-1)) {
        levels[static_cast<std::size_t>(c)] = 0;
        queue.push_back(c);
    }
    // Walked by index because the queue grows meanwhile. No visited test is needed: an item has
    // one superior and so stands in one list at most, and a cycle cannot be reached from the top.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int item = queue[head];
        for (const int c : index.Children(item)) {
            levels[static_cast<std::size_t>(c)] = levels[static_cast<std::size_t>(item)] + 1;
            queue.push_back(c);
        }
    }
    // The others climb until their superiors name no item, an item already counted, or an item
    // of this climb again (a cycle): each then counts the steps it takes to that end.
    std::vector<int> onPath(static_cast<std::size_t>(n), -1);
    std::vector<int> path;
    // Each climb leaves levels for its whole path, so later climbs stop on meeting them and no
    // stretch is climbed twice.
    for (int start = 0; start < n; ++start) {
        if (levels[static_cast<std::size_t>(start)] >= 0) continue;
        path.clear();
        int item = start;
        int after = 0;  // the count of the place the last item of the path leads to
        std::size_t cycleAt = std::string::npos;
        while (true) {
            // Holds the item's position in the current path, which tells both that the climb has
            // come round and where the cycle begins.
            onPath[static_cast<std::size_t>(item)] = static_cast<int>(path.size());
            path.push_back(item);
            const int s = SuperiorIndexOf(superiors[item]);
            if (s < 0 || s >= n) break;
            if (levels[static_cast<std::size_t>(s)] >= 0) {
                after = levels[static_cast<std::size_t>(s)];
                break;
            }
            if (const int at = onPath[static_cast<std::size_t>(s)]; at >= 0) {
                cycleAt = static_cast<std::size_t>(at);
                break;
            }
            item = s;
        }
        // Only the entries this climb touched are reset, which keeps many short climbs from
        // costing a pass over all items each.
        for (const int k : path) onPath[static_cast<std::size_t>(k)] = -1;
        if (cycleAt != std::string::npos) {
            // Every item of the cycle takes as many steps as the cycle is long.
            after = static_cast<int>(path.size() - cycleAt);
            for (std::size_t k = cycleAt; k < path.size(); ++k) levels[static_cast<std::size_t>(path[k])] = after;
            // What is left is the run leading into the cycle. With 0 under 1, 1 under 2 and 2
            // under 1, the path is 0, 1, 2 and the cycle starts at 1: items 1 and 2 get 2, and
            // item 0 then gets 3.
            path.resize(cycleAt);
        }
        // From the item nearest the end back to the start of the climb, each one step more than
        // the item it leads to. An item whose superior names nothing starts from 0 and so gets 1,
        // not the 0 of a top item.
        for (auto k = path.size(); k-- > 0;) levels[static_cast<std::size_t>(path[k])] = ++after;
    }
    return levels;
}

// ---------------------------------------------------------------- the box of an item

TOrgShape::TOrgShape(TCustomDuvPanel* panel) : TTextShape(panel)
{
    InitCustomPosition(true);
    SetDefaultTextAlignment(taCenter);
}

TOrgShape::TOrgShape(TCustomOrgSeries* series, TCustomDuvPanel* panel) : TOrgShape(panel) { series_ = series; }

// While quiet_ is set, changes to the shape ask for no repaint. Measuring and drawing depend on
// this: they change the text of a shape on every pass, and each change would otherwise call for
// another drawing.
void TOrgShape::InvalidateParent()
{
    if (quiet_) return;
    if (series_)
        series_->RequestRepaint();
    else
        TTextShape::InvalidateParent();
}

// From here MeasureText answers with these values whatever text it is given, until measured_ is
// cleared. The caller has to clear it, or the next item that borrows the shape would get this
// item's size.
void TOrgShape::UseMeasuredText(const TSize& size, int lines)
{
    measured_ = true;
    measuredSize_ = size;
    measuredLines_ = lines;
}

void TOrgShape::MeasureText(TCustomDuvPanel* panel, const std::string& text, TSize& size, int& lines,
                            TTextFormat format)
{
    if (measured_) {
        size = measuredSize_;
        lines = measuredLines_;
        return;
    }
    TTextShape::MeasureText(panel, text, size, lines, format);
    // Kept after a real measurement too, because MeasureItem reads the size from here once
    // CalcSize has run.
    measuredSize_ = size;
    measuredLines_ = lines;
}

// ---------------------------------------------------------------- items

TOrgItem::TOrgItem(TCollection* collection) : TCollectionItem(collection) {}

// Keeps the series' count of own formats right when an item goes with its format. A series that is
// itself being destroyed is not asked to repaint.
TOrgItem::~TOrgItem()
{
    TCustomOrgSeries* series = Series();
    if (format_ && series) --series->ownFormats_;
    format_.reset();
    if (series && !series->HasState(csDestroying)) series->RequestRepaint();
}

void TOrgItem::DeclareProperties(TPropertyDeclarer<TOrgItem>& p)
{
    using I = TOrgItem;
    // Reading through GetFormat would give the item a format of its own. Peek lets the property be
    // looked at without that, and an item that follows the series' format stores none.
    p.Object("Format", &I::GetFormat, &I::SetFormat).Peek(&I::PeekFormat).Stored([](const I& i) {
        return i.PeekFormat() != nullptr;
    });
    p.Integer("Height", &I::Height, &I::SetHeight).Stored(&I::SizeStored);
    // The point data carries superior and text.
    p.Integer("Superior", &I::Superior, &I::SetSuperior).NotStored();
    p.String("Text", &I::Text, &I::SetText).NotStored();
    p.Integer("Width", &I::Width, &I::SetWidth).Stored(&I::SizeStored);
}

// Null for an item outside an organisation series' collection, so callers have to test the result.
TCustomOrgSeries* TOrgItem::Series() const
{
    const auto* items = dynamic_cast<const TOrgItemCollection*>(Collection());
    return items ? items->Series() : nullptr;
}

// Makes the item's own format on first read, and from then on the item no longer follows later
// changes of the series' format. Use PeekFormat just to look.
TOrgShape* TOrgItem::GetFormat()
{
    if (format_) return format_.get();
    TCustomOrgSeries* series = Series();
    format_ = std::make_unique<TOrgShape>(series, series ? series->ParentChart() : nullptr);
    if (series) ++series->ownFormats_;
    // A format read from a chart file starts from the defaults its file was written against;
    // a copy of the series' format would turn what the file left out into the series' settings.
    if (series && !series->HasState(csReading | csLoading)) {
        const bool quiet = format_->quiet_;
        // The copy sets many values; quietly, none of them asks for a repaint.
        format_->quiet_ = true;
        format_->Assign(series->Format());
        format_->quiet_ = quiet;
    }
    format_->Bounds = Bounds;
    return format_.get();
}

// Null drops the item's own format, and the item falls back on the series' one. Any other value is
// copied into the own format, which is made first if there is none.
void TOrgItem::SetFormat(const TOrgShape* value)
{
    TCustomOrgSeries* series = Series();
    if (!value) {
        if (!format_) return;
        if (series) --series->ownFormats_;
        format_.reset();
        if (series) series->RequestRepaint();
        return;
    }
    GetFormat()->Assign(value);
    // The box shows the label of its own point, whatever text came with the assigned format.
    format_->SetText(Text());
}

// Moves the bottom edge and keeps the top: with Top at 40, a height of 25 puts Bottom at 65. It
// lasts only for a shape without AutoSize, since MeasureItem writes the measured size over it
// otherwise.
void TOrgItem::SetHeight(int value)
{
    if (Height() == value) return;
    Bounds.Bottom = OrgCoordinate(static_cast<long long>(Bounds.Top) + value);
    if (TCustomOrgSeries* series = Series()) series->RequestRepaint();
}

void TOrgItem::SetWidth(int value)
{
    if (Width() == value) return;
    Bounds.Right = OrgCoordinate(static_cast<long long>(Bounds.Left) + value);
    if (TCustomOrgSeries* series = Series()) series->RequestRepaint();
}

// The item's place in the collection is the index of its point. An item without a point, as while
// a file is being read, answers kNoSuperior.
int TOrgItem::Superior() const
{
    const TCustomOrgSeries* series = Series();
    const int index = Index();
    if (!series || index < 0 || index >= series->PointCount()) return kNoSuperior;
    return SuperiorIndexOf(series->XValues()->GetValueAt(index));
}

// Written straight into the point's X value; without a point to write to, nothing happens.
void TOrgItem::SetSuperior(int value)
{
    TCustomOrgSeries* series = Series();
    const int index = Index();
    if (series && index >= 0 && index < series->PointCount()) series->SetXValue(index, value);
}

std::string TOrgItem::Text() const
{
    const TCustomOrgSeries* series = Series();
    const int index = Index();
    if (!series || index < 0) return {};
    return series->Labels().GetLabelText(index);
}

void TOrgItem::SetText(const std::string& value)
{
    TCustomOrgSeries* series = Series();
    const int index = Index();
    if (series && index >= 0 && index < series->PointCount()) series->SetPointLabel(index, value);
}

void TOrgItem::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TOrgItem*>(source)) {
        // Superior and text are the series' point data; the size is that of the bounds below.
        AssignPublishedPropertiesExcept(*this, const_cast<TOrgItem&>(*other), {"Superior", "Text", "Height", "Width"});
        // Setting a format shows the item's text; a copy keeps the text its source's format has.
        if (format_ && other->PeekFormat()) format_->SetText(other->PeekFormat()->Text());
        Bounds = other->Bounds;
        LineCount = other->LineCount;
        TextSize = other->TextSize;
        return;
    }
    TCollectionItem::Assign(source);
}

TOrgItemCollection::TOrgItemCollection(TPersistent* owner) : TCollection(TOrgItem::StaticClass(), owner) {}

TCustomOrgSeries* TOrgItemCollection::Series() const { return dynamic_cast<TCustomOrgSeries*>(GetOwner()); }

void TOrgItemCollection::Update(TCollectionItem* item)
{
    TCollection::Update(item);
    TCustomOrgSeries* series = Series();
    if (series && !series->HasState(csDestroying)) series->RequestRepaint();
}

// ---------------------------------------------------------------- spacing

void TSpacing::DeclareProperties(TPropertyDeclarer<TSpacing>& p)
{
    p.Integer("Vertical", &TSpacing::Vertical, &TSpacing::SetVertical).Default(16);
    p.Integer("Horizontal", &TSpacing::Horizontal, &TSpacing::SetHorizontal).Default(8);
}

void TSpacing::Change(int& field, int value)
{
    if (field == value) return;
    field = value;
    if (changed_) changed_(this);
}

void TSpacing::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// ---------------------------------------------------------------- the item model

TCustomOrgSeries::TCustomOrgSeries(TComponent* owner)
    : TChartSeries(owner),
      format_(std::make_unique<TOrgShape>(this, nullptr)),
      items_(std::make_unique<TOrgItemCollection>(this)),
      spacing_(std::make_unique<TSpacing>([this](TObject*) { RequestRepaint(); }))
{
    // The X values are indices of other points. Sorting the points by them would move points away
    // from the indices that name them.
    XValues()->SetOrder(loNone);
    ComputeVisiblePoints = false;
    Pen().InitEndStyle(esFlat);
    GetLegend()->InitVisible(false);
}

TCustomOrgSeries::~TCustomOrgSeries()
{
    // Destroying items reach back into the series for its state and its format count. They
    // therefore go first, while the series is still whole and already marked as being destroyed.
    Destroying();
    items_.reset();
}

void TCustomOrgSeries::DeclareProperties(TPropertyDeclarer<TCustomOrgSeries>& p)
{
    using S = TCustomOrgSeries;
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("Format", &S::Format, &S::SetFormat);
    // An item to each point: the series' copy takes them after its data copy.
    p.Collection("Items", &S::Items).ViewOfState();
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
    p.Object("Spacing", &S::Spacing, &S::SetSpacing);
}

void TCustomOrgSeries::SetFormat(const TOrgShape* value)
{
    if (value) format_->Assign(value);
}

void TCustomOrgSeries::SetItems(const TOrgItemCollection* value)
{
    if (value) items_->Assign(value);
}

void TCustomOrgSeries::SetSpacing(const TSpacing* value)
{
    if (!value) return;
    spacing_->Assign(value);
    RequestRepaint();
}

// Items and points can differ in number while a file loads. Loops held to the smaller number have
// both an item and a label at each index.
int TCustomOrgSeries::ItemsInUse() const { return std::min(items_->Count(), PointCount()); }

// Never makes a format. The result may be the shared shape, so a caller that changes its text,
// colour or bounds for one item must put them back afterwards.
TOrgShape* TCustomOrgSeries::ItemShape(int index) const
{
    if (index >= 0 && index < items_->Count())
        if (TOrgShape* own = Item(index)->PeekFormat()) return own;
    return format_.get();
}

// The superior goes in as X and the point's own index as Y. The answer is the new index, which can
// serve as the superior of further items.
int TCustomOrgSeries::AddOrgItem(const std::string& text, int superior)
{
    return AddPointXY(superior, PointCount(), text, clDefault);
}

// Lists the tree with each superior before its children. The parent stored in a node is a position
// in this list, not an item index, and -1 for a top item. Items the top does not lead to are left
// out.
std::vector<TOrgTreeNode> TCustomOrgSeries::TreeNodes()
{
    std::vector<TOrgTreeNode> nodes;
    const TOrgChildrenIndex& index = ChildrenIndex();
    // Depth first without recursion: a stack of (item, node of its superior), children pushed
    // in reverse so they come off in item order.
    std::vector<std::pair<int, int>> pending;
    const auto push = [&](int superior, int parentNode) {
        const std::span<const int> children = index.Children(superior);
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, parentNode);
    };
    push(-1, -1);
    while (!pending.empty()) {
        const auto [item, parent] = pending.back();
        pending.pop_back();
        std::string caption = Labels().GetLabelText(item);
        // Only the first line of the label: "Ann\rPresident" gives "Ann". Without a break find
        // answers npos, and the whole text stays.
        caption = caption.substr(0, caption.find('\r'));
        nodes.push_back({item, parent, std::move(caption)});
        push(item, static_cast<int>(nodes.size()) - 1);
    }
    return nodes;
}

// Any negative superior makes a top item. The text is the new index, so the fourth item is called
// "#3".
int TCustomOrgSeries::AddItemByHand(int superior)
{
    const int added = AddOrgItem("#" + std::to_string(PointCount()), superior < 0 ? -1 : superior);
    ManualData = true;
    return added;
}

// Answers the index of a remaining neighbour, or -1 when nothing was deleted or nothing is left.
// The upper bound matters because the subtree may have lower indices: deleting item 5 of 6 with
// items 0 to 3 under it leaves one point, and 4 becomes 0.
int TCustomOrgSeries::DeleteItemByHand(int index)
{
    if (index < 0 || index >= PointCount()) return -1;
    DeletePoint(index);
    ManualData = true;
    if (PointCount() == 0) return -1;
    return std::clamp(index - 1, 0, PointCount() - 1);
}

void TCustomOrgSeries::UseDefaultFormat(int index, bool on)
{
    if (index < 0 || index >= items_->Count()) return;
    // Switching the default off calls GetFormat for its side effect alone: the item gets its own
    // copy of the series' format.
    if (on)
        Item(index)->SetFormat(nullptr);
    else
        Item(index)->GetFormat();
    ManualData = true;
    RequestRepaint();
}

// Rebuilds the index when the number of points or items or the change mark of the X values differs
// from the last time. Levels are only cleared here and counted on demand. References into the
// index hold until the next rebuild, so they must not be kept across changes to the points.
const TCustomOrgSeries::TTree& TCustomOrgSeries::Tree()
{
    const unsigned mark = XValues()->ChangeMark();
    if (tree_.Points != PointCount() || tree_.Items != items_->Count() || tree_.Mark != mark) {
        tree_.Index.Build(XValues()->Values(), PointCount());
        tree_.Levels.clear();
        tree_.Points = PointCount();
        tree_.Items = items_->Count();
        tree_.Mark = mark;
    }
    return tree_;
}

const TOrgChildrenIndex& TCustomOrgSeries::ChildrenIndex() { return Tree().Index; }

void TCustomOrgSeries::GetChildren(int superior, bool onlyVisible, std::vector<int>& indices)
{
    indices.clear();
    const int limit = ItemsInUse();
    for (const int c : ChildrenIndex().Children(superior)) {
        // Children stand in ascending order, so the first one without an item ends the list.
        if (c >= limit) break;
        if (!onlyVisible || ItemVisible(c)) indices.push_back(c);
    }
}

// Counts from the point data alone, so hidden children are included.
int TCustomOrgSeries::ChildCount(int superior) { return static_cast<int>(ChildrenIndex().Children(superior).size()); }

int TCustomOrgSeries::LevelCount()
{
    // Depth of the shown tree, breadth first: the deepest level reached is the answer.
    std::vector<int> level, next;
    GetChildren(-1, true, level);
    int depth = 0;
    std::vector<int> children;
    while (!level.empty()) {
        ++depth;
        next.clear();
        for (const int item : level) {
            GetChildren(item, true, children);
            next.insert(next.end(), children.begin(), children.end());
        }
        level.swap(next);
    }
    return depth;
}

int TCustomOrgSeries::ItemLevel(int item)
{
    // Called to bring tree_ up to date, which the lines below read directly.
    Tree();
    // Counted for every item at once, on the first question after a change.
    if (tree_.Levels.size() != static_cast<std::size_t>(tree_.Index.Count()))
        tree_.Levels = ItemLevels(tree_.Index, XValues()->Values());
    // An index out of range gets 0, the same answer as a top item.
    if (item < 0 || item >= static_cast<int>(tree_.Levels.size())) return 0;
    return tree_.Levels[static_cast<std::size_t>(item)];
}

// ---------------------------------------------------------------- measuring

void TCustomOrgSeries::MeasureItem(TOrgItem& item, TOrgShape& shape, int index)
{
    TCustomAxisPanel* chart = ParentChart();
    const bool quiet = shape.quiet_;
    shape.quiet_ = true;
    // Runs on every way out, exceptions included. The quiet flag goes back last, so that clearing
    // the text asks for no repaint.
    const TScopeGuard restore([&] {
        shape.SetText({});
        shape.measured_ = false;
        shape.quiet_ = quiet;
    });
    shape.measured_ = false;
    shape.SetText(Labels().GetLabelText(index));
    shape.CalcSize(chart);
    item.LineCount = shape.LineCount();
    item.TextSize = shape.measuredSize_;
    // Without text the size is zero, whatever measuredSize_ still holds.
    if (shape.Text().empty()) item.TextSize = {};
    // A box of fixed size keeps its bounds, but its line count and text size are recorded above
    // because drawing needs them.
    if (!shape.AutoSize()) return;
    // Only the size matters here; left and top are those of the last layout, and LayoutItems moves
    // the box later without changing its size.
    item.Bounds.Right = item.Bounds.Left + shape.BoundsWidth();
    item.Bounds.Bottom = item.Bounds.Top + shape.BoundsHeight();
}

// Has to run before LayoutItems, which takes widths and heights from the items' bounds.
void TCustomOrgSeries::MeasureItems()
{
    if (!ParentChart()) return;
    const int count = ItemsInUse();
    for (int i = 0; i < count; ++i) {
        TOrgItem& item = *Item(i);
        TOrgShape* shape = ItemShape(i);
        // A box of fixed size is the item's own, so that each item keeps its size.
        if (!shape->AutoSize() && !item.PeekFormat()) shape = item.GetFormat();
        MeasureItem(item, *shape, i);
    }
}

// Lends the shape to one item for the length of a drawing, then restores text, colour and bounds,
// since the same shape may serve the next item. clDefault as colour keeps the shape's own.
void TCustomOrgSeries::DrawItemShape(int index, TOrgShape& shape, const TRect& r, TColor color)
{
    TCustomAxisPanel* chart = ParentChart();
    TOrgItem& item = *Item(index);
    const bool quiet = shape.quiet_;
    const TColor oldColor = shape.Color();
    const TRect oldBounds = shape.Bounds;
    shape.quiet_ = true;
    const TScopeGuard restore([&] {
        shape.SetText({});
        if (color != clDefault) shape.SetColor(oldColor);
        shape.Bounds = oldBounds;
        shape.measured_ = false;
        shape.quiet_ = quiet;
    });
    shape.SetText(Labels().GetLabelText(index));
    // Sizing again gives the text's line count and margins without measuring the text anew.
    shape.UseMeasuredText(item.TextSize, item.LineCount);
    shape.CalcSize(chart);
    shape.measured_ = false;
    // Sizing may have changed the bounds; the place to draw at is passed as r instead.
    shape.Bounds = oldBounds;
    if (color != clDefault) shape.SetColor(color);
    shape.DrawInPanel(chart, r, 0, 0);
}

void TCustomOrgSeries::DrawHoverFrame(int index, const TRect& r)
{
    if (!ApplyHoverPen(index)) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    // A clear brush leaves only the outline, so the frame does not cover the box just drawn.
    canvas.Brush().SetStyle(bsClear);
    canvas.ApplyBrush(canvas.Brush());
    canvas.RectangleRect(r);
}

// ---------------------------------------------------------------- points and items stay paired

int TCustomOrgSeries::AddPointXY(double x, double y, const std::string& label, TColor color)
{
    const int index = TChartSeries::AddPointXY(x, y, label, color);
    if (index >= 0) {
        // Adds only the items that are missing: items read ahead of their points are kept and
        // taken up as the points arrive. The update bracket joins several additions into one
        // notice.
        items_->BeginUpdate();
        const TScopeGuard end([this] { items_->EndUpdate(); });
        while (items_->Count() < PointCount()) items_->Add();
    }
    return index;
}

void TCustomOrgSeries::ClearPoints()
{
    TChartSeries::ClearPoints();
    // Items read from a file wait for their points.
    if (HasState(csLoading | csReading | csDestroying)) return;
    items_->Clear();
}

// Deletes the point with everything under it. Superiors of the remaining points are renumbered
// first, while the old indices still hold, and then points and items go together.
void TCustomOrgSeries::DeletePoint(int index)
{
    const int count = PointCount();
    if (index < 0 || index >= count) {
        TChartSeries::DeletePoint(index);  // raises the range error
        return;
    }
    // The subtree, each item once: superiors that point at each other end the walk.
    std::vector<char> doomed(static_cast<std::size_t>(count), 0);
    // A reference into the cached tree, so the walk has to be finished before the X values are
    // changed below.
    const TOrgChildrenIndex& tree = ChildrenIndex();
    std::vector<int> pending{index};
    doomed[static_cast<std::size_t>(index)] = 1;
    while (!pending.empty()) {
        const int item = pending.back();
        pending.pop_back();
        for (const int c : tree.Children(item)) {
            if (doomed[static_cast<std::size_t>(c)]) continue;
            doomed[static_cast<std::size_t>(c)] = 1;
            pending.push_back(c);
        }
    }
    // below[k]: doomed points before k; a superior loses one for each doomed point below it.
    std::vector<int> below(static_cast<std::size_t>(count) + 1, 0);
    for (int k = 0; k < count; ++k) below[static_cast<std::size_t>(k) + 1] = below[static_cast<std::size_t>(k)] + doomed[static_cast<std::size_t>(k)];
    double* xs = XValues()->WritableValues();
    for (int k = 0; k < count; ++k) {
        const double x = xs[k];
        // Superiors 0 and -1 have no point before them and stay as they are; the negated test
        // skips NaN as well.
        if (doomed[static_cast<std::size_t>(k)] || !(x > 0)) continue;
        // With superiors -1, 0, 0, 1, 2, deleting item 1 dooms 1 and 3, so below is 0, 0, 1, 1, 2,
        // 2. Item 4 names 2 and loses one, which is the new index of old item 2. A value past the
        // last point loses all doomed points and so still names no item.
        const int under = x > count - 1 ? below.back() : below[static_cast<std::size_t>(std::ceil(x))];
        xs[k] = x - under;
    }
    SuspendUpdates();
    items_->BeginUpdate();
    const TScopeGuard resume([this] {
        items_->EndUpdate();
        ResumeUpdates();
    });
    // Runs of doomed points from the end, so the indices before them stay.
    for (int end = count; end > 0;) {
        if (!doomed[static_cast<std::size_t>(end) - 1]) {
            --end;
            continue;
        }
        // Doomed flags 0, 1, 1, 0, 1 give two runs: first one point at 4, then two points from 1.
        int start = end - 1;
        while (start > 0 && doomed[static_cast<std::size_t>(start) - 1]) --start;
        TChartSeries::DeletePoints(start, end - start);
        // From the top of the run down, so that each deletion leaves the lower indices in place.
        // The bound covers a series with fewer items than points.
        for (int k = std::min(end, items_->Count()) - 1; k >= start; --k) items_->Delete(k);
        end = start;
    }
}

void TCustomOrgSeries::SwapPoints(int i, int j)
{
    TChartSeries::SwapPoints(i, j);
    // The item goes with its point, so size and own format stay with the box they belong to.
    if (i >= 0 && j >= 0 && i < items_->Count() && j < items_->Count()) items_->Exchange(i, j);
}

// Surplus items go from the end, so the items that remain keep their pairing with the points.
void TCustomOrgSeries::FitItemsToPoints()
{
    items_->BeginUpdate();
    const TScopeGuard end([this] { items_->EndUpdate(); });
    while (items_->Count() > PointCount()) items_->Delete(items_->Count() - 1);
    while (items_->Count() < PointCount()) items_->Add();
}

void TCustomOrgSeries::Loaded()
{
    TChartSeries::Loaded();
    FitItemsToPoints();
}

// ---------------------------------------------------------------- screen positions and mouse

int TCustomOrgSeries::GetPointScreenX(int index)
{
    if (index < 0 || index >= items_->Count()) return 0;
    const TRect& r = Item(index)->Bounds;
    return (r.Left + r.Right) / 2;
}

// Together with GetPointScreenX this gives the middle of the box's bottom edge as last laid out,
// or 0 for an index without an item.
int TCustomOrgSeries::GetPointScreenY(int index)
{
    if (index < 0 || index >= items_->Count()) return 0;
    return Item(index)->Bounds.Bottom;
}

// Tests only boxes placed by the last layout. A hidden item still has its old bounds and would
// otherwise be hit where nothing is drawn. Where boxes overlap, the lowest index wins.
int TCustomOrgSeries::PointAtScreen(int x, int y)
{
    const int count = std::min(ItemsInUse(), static_cast<int>(placed_.size()));
    for (int i = 0; i < count; ++i)
        if (placed_[static_cast<std::size_t>(i)] && PointInRect(Item(i)->Bounds, x, y)) return i;
    return -1;
}

bool TCustomOrgSeries::CheckMouseOver(int x, int y)
{
    const int index = PointAtScreen(x, y);
    if (index >= 0 && ParentChart()) {
        const TCursor cursor = ItemShape(index)->Cursor();
        if (cursor != 0) {
            ParentChart()->SetCursor(cursor);
            return true;
        }
    }
    return TChartSeries::CheckMouseOver(x, y);
}

bool TCustomOrgSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return source != this && dynamic_cast<const TCustomOrgSeries*>(source) != nullptr;
}

void TCustomOrgSeries::SetParentChart(TCustomAxisPanel* value)
{
    TChartSeries::SetParentChart(value);
    // After the base call, so that ParentChart already answers the new chart. Peeking below keeps
    // items without a format from getting one.
    format_->AttachToPanel(ParentChart());
    for (int i = 0; i < items_->Count(); ++i)
        if (TOrgShape* own = Item(i)->PeekFormat()) own->AttachToPanel(ParentChart());
}

void TCustomOrgSeries::AssignFormat(const TCustomChartSeries* source)
{
    TChartSeries::AssignFormat(source);
    if (const auto* other = dynamic_cast<const TCustomOrgSeries*>(source)) {
        // The format by hand and quietly: through its setter each of its values would ask a repaint.
        const bool quiet = format_->quiet_;
        format_->quiet_ = true;
        format_->Assign(other->format_.get());
        format_->quiet_ = quiet;
        AssignPublishedNamed(*this, *other, {"Spacing"});
    }
}

void TCustomOrgSeries::Assign(const TPersistent* source)
{
    TChartSeries::Assign(source);
    if (const auto* other = dynamic_cast<const TCustomOrgSeries*>(source)) items_->Assign(other->items_.get());
}

// Calls visit once for each group of shown siblings, a superior's own group always before that of
// its children, which lets the layout place children from a finished parent. A hidden item hides
// everything under it, and the walk ends because cycles are not reachable from -1.
void TCustomOrgSeries::VisitShownGroups(const std::function<void(int superior, const std::vector<int>& items)>& visit)
{
    struct TFrame {
        std::vector<int> Items;
        std::size_t Next = 0;
    };
    std::vector<TFrame> stack(1);
    GetChildren(-1, true, stack[0].Items);
    if (stack[0].Items.empty()) return;
    visit(-1, stack[0].Items);
    std::vector<int> children;
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Items.size()) {
            stack.pop_back();
            continue;
        }
        const int item = frame.Items[frame.Next++];
        GetChildren(item, true, children);
        if (children.empty()) continue;
        visit(item, children);
        // The group is copied because children is filled anew on the next round. Growing the stack
        // may move the frames, so the reference frame must not be used after this line.
        stack.push_back({children, 0});
    }
}

// Sets all flags to not placed; LayoutItems then raises the flag of each box it places.
void TCustomOrgSeries::MarkPlaced(int count)
{
    placed_.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
}

// ---------------------------------------------------------------- the organisation chart

TOrgSeries::TOrgSeries(TComponent* owner) : TCustomOrgSeries(owner) {}

void TOrgSeries::DeclareProperties(TPropertyDeclarer<TOrgSeries>& p)
{
    p.Enum("LineStyle", &TOrgSeries::LineStyle, &TOrgSeries::SetLineStyle).Default(lsSquared);
}

void TOrgSeries::SetLineStyle(TOrgLineStyle value)
{
    if (lineStyle_ == value) return;
    lineStyle_ = value;
    RequestRepaint();
}

// Moves the boxes, keeping the sizes MeasureItems gave them, and records lines and boxes in
// drawing order. An item's connecting line comes before its box, so the box is drawn over it.
TOrgLayout TOrgSeries::LayoutItems(const TRect& rect, int horizOffset, int vertOffset)
{
    TOrgLayout layout;
    const int count = ItemsInUse();
    MarkPlaced(count);
    // Sums in 64 bits, each kept to the coordinates a canvas takes: files may hold any spacing.
    const long long h = Spacing()->Horizontal(), v = Spacing()->Vertical();
    const bool squared = lineStyle_ == lsSquared;
    auto line = [&layout](long long x0, long long y0, long long x1, long long y1) {
        layout.Steps.push_back({-1, {OrgCoordinate(x0), OrgCoordinate(y0)}, {OrgCoordinate(x1), OrgCoordinate(y1)}});
    };
    auto middle = [this](int item) {
        const TRect& r = Item(item)->Bounds;
        return (static_cast<long long>(r.Left) + r.Right) / 2;
    };
    // One level: its items side by side, centred at c, their tops at t; answers the row height.
    auto place = [&](const std::vector<int>& items, int superior, long long c, long long t) {
        // Edges are inclusive, so a box takes its width plus 1. Widths 50 and 30 with a spacing of
        // 8 give 8 + 51 + 31 = 90; centred at 200, the boxes run from 155 to 205 and from 214 to
        // 244.
        long long w = static_cast<long long>(items.size() - 1) * h;
        for (const int i : items) w += std::max(static_cast<long long>(Item(i)->Width()) + 1, 0LL);
        const int top = OrgCoordinate(t + vertOffset);
        for (const int i : items) {
            TRect& b = Item(i)->Bounds;
            // Read before Top changes, since the box has to keep its height when it moves.
            const long long height = static_cast<long long>(b.Bottom) - b.Top;
            b.Top = top;
            b.Bottom = OrgCoordinate(top + height);
        }
        long long x = c - w / 2;
        long long rowHeight = 0;
        const bool single = items.size() == 1;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const int i = items[k];
            TOrgItem& item = *Item(i);
            const long long width = item.Width();
            item.Bounds.Left = OrgCoordinate(x);
            item.Bounds.Right = OrgCoordinate(x + width);
            if (TOrgShape* own = item.PeekFormat()) own->Bounds = item.Bounds;
            placed_[static_cast<std::size_t>(i)] = 1;
            if (superior >= 0) {
                const TRect& p = Item(superior)->Bounds;
                const long long pm = middle(superior);
                // Diagonal lines run from the child's top to the middle of the superior's bottom.
                // Squared ones give each child a short upright from half the spacing above it, so
                // 92 to 100 for a top of 100 and a spacing of 16. An only child is joined straight
                // to its superior's bottom.
                if (!squared)
                    line(single ? pm : middle(i), item.Bounds.Top, pm, p.Bottom);
                else
                    line(middle(i), single ? p.Bottom : item.Bounds.Top - v / 2, middle(i), item.Bounds.Top);
            }
            layout.Steps.push_back({i, {}, {}});
            rowHeight = std::max(rowHeight, static_cast<long long>(item.Bounds.Bottom) - item.Bounds.Top + 1);
            x += width + 1;
            if (k + 1 < items.size()) {
                x += h;
            } else if (const TDuvShadow* shadow = ItemShape(i)->PeekShadow();
                       shadow && shadow->Visible() && shadow->HorizSize() > 0) {
                // No box follows the last one, so the shadow only widens the extent recorded for
                // the level.
                x += shadow->HorizSize();
            }
        }
        if (squared && items.size() > 1 && superior >= 0)
            line(middle(items.front()), top - v / 2, middle(items.back()), top - v / 2);
        layout.Levels.push_back({superior, top, OrgCoordinate(x), OrgCoordinate(rowHeight)});
        return rowHeight;
    };
    // Each placed item's row: where its children's level starts.
    std::vector<long long> rowTop(static_cast<std::size_t>(count)), rowHeight(static_cast<std::size_t>(count));
    VisitShownGroups([&](int superior, const std::vector<int>& items) {
        // Top items are centred on the rectangle; every other group is centred under its superior.
        long long top = rect.Top, centre = (static_cast<long long>(rect.Left) + rect.Right) / 2 + horizOffset;
        if (superior >= 0) {
            const long long above = rowTop[static_cast<std::size_t>(superior)];
            const long long height = rowHeight[static_cast<std::size_t>(superior)];
            // Kept to the coordinate range, so that no depth of levels runs the sums over.
            top = OrgCoordinate(above + height + v);
            centre = middle(superior);
            // The upright from the superior down to the crossbar. It starts at the box's own
            // bottom, which may lie above the end of its row. With a row at 10, a height of 31, a
            // spacing of 16 and no offset, the children's tops are at 57, and upright and crossbar
            // meet at 49.
            if (squared && items.size() > 1)
                line(centre, Item(superior)->Bounds.Bottom, centre, above + vertOffset + height + v / 2);
        }
        const long long height = place(items, superior, centre, top);
        for (const int i : items) {
            // Kept without vertOffset, which place adds itself; stored with it, the offset would
            // be added again at each deeper level.
            rowTop[static_cast<std::size_t>(i)] = top;
            rowHeight[static_cast<std::size_t>(i)] = height;
        }
    });
    return layout;
}

void TOrgSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // Sizes first, then fitting, then the final layout: each step works on the bounds the one
    // before has left.
    MeasureItems();
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    const bool is3D = chart->View3D();
    const int horizOffset = is3D ? chart->View3DOptions().HorizOffset() : 0;
    const int vertOffset = is3D ? chart->View3DOptions().VertOffset() : 0;
    // The size fitted belongs to this drawing: the saved font keeps the user's size, and the
    // next drawing fits from it again (a larger chart gets larger boxes back).
    TDuvFont& font = *Format()->Font();
    const float fontSize = font.GetSizeFloat();
    const TScopeGuard keepFont([&] {
        // Putting the size back is a change like any other; the hold keeps it from asking for a
        // new drawing at the end of each one.
        if (font.GetSizeFloat() == fontSize) return;
        const TRepaintHold hold(chart);
        font.SetSizeFloat(fontSize);
    });
    if (fitToChart_) FitFontToRect(chart->ChartRect, horizOffset, vertOffset);
    layout_ = LayoutItems(chart->ChartRect, horizOffset, vertOffset);
    for (const TOrgStep& step : layout_.Steps) {
        if (step.Item < 0) {
            // Set for each line, because a box or hover frame drawn in between uses a pen of its
            // own.
            canvas.AssignPen(Pen());
            canvas.Line(step.From.X, step.From.Y, step.To.X, step.To.Y);
            continue;
        }
        const TRect r = Item(step.Item)->Bounds;
        DrawItemShape(step.Item, *ItemShape(step.Item), r, clDefault);
        DrawHoverFrame(step.Item, r);
    }
}

void TOrgSeries::SetGalleryLook()
{
    TCustomOrgSeries::SetGalleryLook();
    // Stays on from here, so each later drawing fits the shared font to the chart rectangle.
    fitToChart_ = true;
}

// Shrinks the series' font one size at a time until all placed boxes are inside, or until size 1
// even if they still do not fit. The top edge is not tested, because rows start at the rectangle's
// top and grow downwards.
void TOrgSeries::FitFontToRect(const TRect& rect, int horizOffset, int vertOffset)
{
    TCustomAxisPanel* chart = ParentChart();
    TDuvFont* font = Format()->Font();
    // The size found belongs to this drawing: changing it must not ask for another one.
    const TRepaintHold hold(chart);
    for (;;) {
        const TOrgLayout trial = LayoutItems(rect, horizOffset, vertOffset);
        bool inside = true;
        for (const TOrgStep& step : trial.Steps) {
            if (step.Item < 0) continue;
            const TRect& b = Item(step.Item)->Bounds;
            inside = inside && b.Left >= rect.Left && b.Right <= rect.Right && b.Bottom <= rect.Bottom;
        }
        if (inside || font->Size() <= 1) return;
        font->SetSize(font->Size() - 1);
        // The boxes depend on the font, so they are measured again before the next trial layout.
        MeasureItems();
    }
}

void TOrgSeries::AddRandomSamples(int, bool)
{
    const struct {
        const char* Role;
        int Superior;
    } people[] = {{"President", -1},       {"Sales Director", 0},  {"Product Manager\rUSA", 0},
                  {"Asian Sales", 2},      {"Human Relations", 0}, {"Assistant", 4}};
    const int first = PointCount();
    for (const auto& person : people) {
        // The 9 is the length of both name arrays and has to change with them.
        const std::string name = std::string(kFirstNames[RandomInt(9)]) + " " + kSurnames[RandomInt(9)];
        // The superiors in the table count from the first sample. Added after four existing
        // points, "Asian Sales" with superior 2 names point 6, the product manager.
        AddOrgItem(name + "\r" + person.Role, person.Superior < 0 ? -1 : first + person.Superior);
    }
}

void TOrgSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomOrgSeries::ListSubGalleryStyles(callback);
    callback(SeriesExtSubLines);
    callback(SubTransparency);
}

// The numbers follow the order in which ListSubGalleryStyles reports the styles, with the base's
// entry at 0. An entry inserted there shifts the cases here.
void TOrgSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1: SetLineStyle(lsDiagonal); break;
    case 2: Format()->SetTransparent(true); break;
    default: TCustomOrgSeries::ApplySubGalleryStyle(index);
    }
}

void TOrgSeries::AssignFormat(const TCustomChartSeries* source)
{
    TCustomOrgSeries::AssignFormat(source);
    if (const auto* other = dynamic_cast<const TOrgSeries*>(source)) AssignPublishedNamed(*this, *other, {"LineStyle"});
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts the starts still open: only the first initialization registers, and only the finalization
// that matches it, bringing the count back to 0, unregisters.
int orgStarted = 0;
}  // namespace

void DuvOrgSeriesInitialization()
{
    if (orgStarted++ != 0) return;
    RegisterClassForStreaming(TOrgShape::StaticClass());
    RegisterClassForStreaming(TOrgItem::StaticClass());
    RegisterClassForStreaming(TOrgSeries::StaticClass());
    RegisterSeriesType(&TOrgSeries::StaticClass(), &DuvMsgGalleryOrgChart, &DuvMsgGalleryExtended, 1);
}

void DuvOrgSeriesFinalization()
{
    if (--orgStarted != 0) return;
    UnregisterSeriesClasses({&TOrgSeries::StaticClass()});
}
