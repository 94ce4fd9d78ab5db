#pragma once
// Organisation charts: every point is one item, its X value the index of its superior (-1 for a
// top item), its label the item's text. TCustomOrgSeries holds the item model that the tree map
// shares; TOrgSeries lays the items out as a tree of boxes joined by connector lines.
//
// What always holds:
//  - the children index lists, for every superior -1 .. PointCount() - 1, the ascending indices of
//    the points whose rounded X names it; it is rebuilt once after the X values or the item count
//    changed, and every walk over the tree (levels, layout, deletion) reads it without recursion;
//  - a superior that is not finite, below -1 or past the last point names no item: such an item,
//    and any item caught in a cycle of superiors, is never reached from a top item;
//  - measuring, layout and hit tests look only at items below the smaller of the item count and
//    the point count;
//  - the layout fills the items' bounds before anything is drawn; drawing, the hit test and the
//    marks read those bounds.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chart/engine/DuvTextShape.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Collection.h"

class TCustomOrgSeries;

// Coordinates stay well inside int, whatever sizes and spacing a file brings.
inline constexpr long long kOrgCoordinateLimit = 1LL << 29;
int OrgCoordinate(long long value);

QB_ENUM(TOrgLineStyle, lsSquared, lsDiagonal)

// The box of an item. Its repaint request repaints its series when it has one.
class TOrgShape : public TTextShape {
    QB_CLASS(TOrgShape, TTextShape)
public:
    explicit TOrgShape(TCustomDuvPanel* panel = nullptr);
    TOrgShape(TCustomOrgSeries* series, TCustomDuvPanel* panel);

    TCustomOrgSeries* Series() const { return series_; }
    void InvalidateParent() override;
    // The extent an item's text was measured at: sizing the shape for that item again takes it
    // instead of measuring the text once more.
    void UseMeasuredText(const TSize& size, int lines);
    void MeasureText(TCustomDuvPanel* panel, const std::string& text, TSize& size, int& lines,
                     TTextFormat format) override;

private:
    friend class TCustomOrgSeries;
    friend class TOrgItem;
    TCustomOrgSeries* series_ = nullptr;
    bool quiet_ = false;
    bool measured_ = false;
    TSize measuredSize_{};
    int measuredLines_ = 0;
};

class TOrgItem : public TCollectionItem {
    QB_CLASS(TOrgItem, TCollectionItem)
public:
    explicit TOrgItem(TCollection* collection = nullptr);
    ~TOrgItem() override;
    static void DeclareProperties(TPropertyDeclarer<TOrgItem>& p);

    TCustomOrgSeries* Series() const;
    // Reading makes the item's own copy of the series' Format, at the item's bounds.
    TOrgShape* GetFormat();
    TOrgShape* PeekFormat() const { return format_.get(); }
    // Nil frees the own format; a shape is copied and takes the item's text.
    void SetFormat(const TOrgShape* value);
    int Height() const { return OrgCoordinate(static_cast<long long>(Bounds.Bottom) - Bounds.Top); }
    void SetHeight(int value);
    int Width() const { return OrgCoordinate(static_cast<long long>(Bounds.Right) - Bounds.Left); }
    void SetWidth(int value);
    // Through the point's X value; an item without a point has none (-2).
    int Superior() const;
    void SetSuperior(int value);
    // The point's label.
    std::string Text() const;
    void SetText(const std::string& value);
    // Only a box of a fixed size keeps its size in a chart file; the others are measured.
    bool SizeStored() const { return format_ && !format_->AutoSize(); }

    void Assign(const TPersistent* source) override;

    int LineCount = 0;
    TSize TextSize{};
    TRect Bounds{};

private:
    std::unique_ptr<TOrgShape> format_;
};

class TOrgItemCollection : public TCollection {
    QB_CLASS(TOrgItemCollection, TCollection)
public:
    explicit TOrgItemCollection(TPersistent* owner = nullptr);
    TCustomOrgSeries* Series() const;
    TOrgItem* Item(int index) const { return static_cast<TOrgItem*>(Items(index)); }

protected:
    void Update(TCollectionItem* item) override;
};

class TSpacing : public TPersistent {
    QB_CLASS(TSpacing, TPersistent)
public:
    explicit TSpacing(TChangeHandler changed = nullptr) : changed_(std::move(changed)) {}
    static void DeclareProperties(TPropertyDeclarer<TSpacing>& p);

    int Vertical() const { return vertical_; }
    void SetVertical(int value) { Change(vertical_, value); }
    int Horizontal() const { return horizontal_; }
    void SetHorizontal(int value) { Change(horizontal_, value); }
    // Both values, without telling anyone.
    void InitSpacing(int horizontal, int vertical)
    {
        horizontal_ = horizontal;
        vertical_ = vertical;
    }
    void Assign(const TPersistent* source) override;

private:
    void Change(int& field, int value);
    int vertical_ = 16;
    int horizontal_ = 8;
    TChangeHandler changed_;
};

// A superior index read from an X value: halves to even; kNoSuperior for what names no item.
inline constexpr int kNoSuperior = -2;
int SuperiorIndexOf(double x);

// For every superior -1 .. count - 1 the ascending indices of its children, in two arrays.
class TOrgChildrenIndex {
public:
    void Build(const double* superiors, int count);
    int Count() const { return count_; }
    std::span<const int> Children(int superior) const
    {
        if (superior < -1 || superior >= count_) return {};
        const auto slot = static_cast<std::size_t>(superior + 1);
        return {children_.data() + start_[slot], children_.data() + start_[slot + 1]};
    }

private:
    int count_ = 0;
    std::vector<int> start_;
    std::vector<int> children_;
};

// A node of the item tree an editor shows: the item, the node of its superior (-1 for a top
// item) and the first line of its text.
struct TOrgTreeNode {
    int Item = -1;
    int Parent = -1;
    std::string Caption;
};

// The number of steps from item i up to a top item, for every item: an item whose superiors end
// at an index that names no item counts the steps to it, one caught in a cycle the steps until
// an item repeats, so no walk is longer than the point count.
std::vector<int> ItemLevels(const TOrgChildrenIndex& index, const double* superiors);

class TCustomOrgSeries : public TChartSeries {
    QB_CLASS(TCustomOrgSeries, TChartSeries)
public:
    explicit TCustomOrgSeries(TComponent* owner = nullptr);
    ~TCustomOrgSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomOrgSeries>& p);

    TOrgShape* Format() const { return format_.get(); }
    void SetFormat(const TOrgShape* value);
    TOrgItemCollection* Items() const { return items_.get(); }
    void SetItems(const TOrgItemCollection* value);
    TSpacing* Spacing() const { return spacing_.get(); }
    void SetSpacing(const TSpacing* value);
    TOrgItem* Item(int index) const { return items_->Item(index); }
    // The items measuring, layout and hit tests look at.
    int ItemsInUse() const;
    // The item's own format, else the series' Format.
    TOrgShape* ItemShape(int index) const;

    int AddOrgItem(const std::string& text, int superior);
    // The component walk keeps its name beside the items' one.
    using TChartSeries::GetChildren;
    virtual void GetChildren(int superior, bool onlyVisible, std::vector<int>& indices);
    // Points whose superior is superior, shown or not.
    int ChildCount(int superior);
    // The depth of the shown tree; 1 when there are only top items, 0 without any shown.
    int LevelCount();
    int ItemLevel(int item);
    const TOrgChildrenIndex& ChildrenIndex();

    // Sizes every box for its text (before each drawing).
    void MeasureItems();

    // ---- editing the tree by hand: every change marks the points as typed in (ManualData)
    // Every item reached from the top items, each before its subordinates, in item order.
    std::vector<TOrgTreeNode> TreeNodes();
    // A new item "#" followed by the point count under superior (-1: a top item); its index.
    int AddItemByHand(int superior);
    // Deletes the item with its subtree; the item to select after it (the one before, else the
    // first left, -1 when none is left).
    int DeleteItemByHand(int index);
    // On: the item's own format goes and it is drawn with Format; off: it gets its own copy.
    void UseDefaultFormat(int index, bool on);

    int AddPointXY(double x, double y, const std::string& label = {}, TColor color = clDefault) override;
    void ClearPoints() override;
    // The point's whole subtree goes with it; the superiors left keep naming the same items.
    void DeletePoint(int index) override;
    void SwapPoints(int i, int j) override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    bool CheckMouseOver(int x, int y) override;
    bool UsesAxes() const override { return false; }
    bool IsPointInChartRect(int) override { return true; }
    void DrawPoint(int) override {}
    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    std::string GetEditorClassName() const override { return "TOrgSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void Assign(const TPersistent* source) override;

protected:
    void Loaded() override;
    // The item's box without repaint requests while the series measures and draws with it.
    void DrawItemShape(int index, TOrgShape& shape, const TRect& r, TColor color);
    // The hover frame over an item's box.
    void DrawHoverFrame(int index, const TRect& r);
    // True when item i's shape is visible.
    bool ItemVisible(int index) const { return ItemShape(index)->Visible(); }
    // Hands visit the shown top items, then, depth first, the shown children of each item it was
    // handed, a group whole before the groups inside it; a walk, not a recursion.
    void VisitShownGroups(const std::function<void(int superior, const std::vector<int>& items)>& visit);
    // No item is placed until the layout places it; the hit test looks only at placed ones.
    void MarkPlaced(int count);
    std::vector<char> placed_;
    // Items with a format of their own.
    int ownFormats_ = 0;

private:
    friend class TOrgItem;
    struct TTree {
        TOrgChildrenIndex Index;
        std::vector<int> Levels;
        unsigned Mark = 0;
        int Points = -1, Items = -1;
    };
    const TTree& Tree();
    void MeasureItem(TOrgItem& item, TOrgShape& shape, int index);
    void FitItemsToPoints();

    std::unique_ptr<TOrgShape> format_;
    std::unique_ptr<TOrgItemCollection> items_;
    std::unique_ptr<TSpacing> spacing_;
    TTree tree_;
};

// One step of an organisation chart's drawing, in order: a connector line, or an item's box.
struct TOrgStep {
    int Item = -1;  // -1 for a line
    TPoint From{}, To{};
};

struct TOrgLevel {
    int Superior = -1;
    int Top = 0;       // of the level's boxes
    int Right = 0;     // where the next box would start
    int RowHeight = 0;
};

struct TOrgLayout {
    std::vector<TOrgStep> Steps;
    std::vector<TOrgLevel> Levels;  // in the order they were laid out
};

class TOrgSeries : public TCustomOrgSeries {
    QB_CLASS(TOrgSeries, TCustomOrgSeries)
public:
    explicit TOrgSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TOrgSeries>& p);

    TOrgLineStyle LineStyle() const { return lineStyle_; }
    void SetLineStyle(TOrgLineStyle value);

    // Places every shown item (its bounds) under its superior from the top of rect; the steps
    // say what drawing does in order.
    TOrgLayout LayoutItems(const TRect& rect, int horizOffset, int vertOffset);
    // The layout of the last drawing.
    const TOrgLayout& Layout() const { return layout_; }

    void DrawAllPoints() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    // A gallery preview draws its boxes in a font small enough for the whole tree to fit.
    void SetGalleryLook() override;

private:
    // Shrinks the format's font until the tree laid out in rect stays inside it.
    void FitFontToRect(const TRect& rect, int horizOffset, int vertOffset);

    TOrgLineStyle lineStyle_ = lsSquared;
    TOrgLayout layout_;
    bool fitToChart_ = false;
};

// Halves to even, clamped to the pixel range a canvas takes; 0 for what is not a number.
int OrgPixel(double value);

void DuvOrgSeriesInitialization();
void DuvOrgSeriesFinalization();
