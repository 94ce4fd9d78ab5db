/*
 * Checks picture filters one by one and in lists: which rectangle a filter works on, what it does
 * to pixel values, and what it asks of an editor. Apply works out the rectangle and hands it to
 * ApplyToRect, so a probe filter that overrides ApplyToRect can record it, while a recording
 * builder turns the FillEditor calls into strings that can be compared. TFilterItems runs its
 * enabled filters in order on one QImage. The registry tests share a process-wide list of class
 * names, so a test that registers filter classes has to empty that list before it ends.
 */
#include "chart/graphics/DuvFilterBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPainter>
#include <climits>
#include <functional>

#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvFilters.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "support_FilterImages.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Remembers the rectangle it was asked to work on.
class TRectProbe : public TDuvFilter {
    QB_CLASS(TRectProbe, TDuvFilter)
public:
    explicit TRectProbe(TCollection* collection = nullptr) : TDuvFilter(collection) {}
    void ApplyToRect(QImage& bitmap, const TRect& rect) override
    {
        // The base class runs first, so the probe records the rectangle without replacing the
        // normal step.
        TDuvFilter::ApplyToRect(bitmap, rect);
        Seen = rect;
    }
    // No case expects -99, so a probe that was never asked to work fails the comparison instead of
    // matching by chance.
    TRect Seen{-99, -99, -99, -99};
};

// Records the controls a filter asks the editor for.
class TRecordingBuilder : public IFilterControlBuilder, public IFilterScrollControl {
public:
    void AddCheckBoxControl(const std::string& name, const std::string& caption, const std::function<void()>& onClick) override
    {
        Controls.push_back("check " + name + " '" + caption + "'");
        // An empty handler is not stored, so the size of Clicks counts only the check boxes that
        // react to a click.
        if (onClick) Clicks.push_back(onClick);
    }
    void AddColorControl(const std::string& name, const std::string& caption) override
    {
        Controls.push_back("color " + name + " '" + caption + "'");
    }
    void AddChoiceControl(const std::string& name) override { Controls.push_back("choice " + name); }
    void AddIntegerControl(const std::string& name, const std::string& caption, int min, int max) override
    {
        Controls.push_back("integer " + name + " '" + caption + "' " + Range(min, max));
    }
    IFilterScrollControl* AddScrollControl(const std::string& name, int min, int max) override
    {
        Controls.push_back("scroll " + name + " " + Range(min, max));
        // The builder is its own scroll control. A later SetRange therefore lands in the same
        // Controls list, in call order, and the returned pointer stays valid only as long as the
        // builder lives.
        return this;
    }
    void SetRange(int min, int max) override { Controls.push_back("range " + Range(min, max)); }
    static std::string Range(int min, int max) { return std::to_string(min) + ".." + std::to_string(max); }

    std::vector<std::string> Controls;
    std::vector<std::function<void()>> Clicks;
};

// The library's texts are empty until DuvConstInitialization has run, and captions and
// descriptions are compared with those texts. Starts are counted, so each SetUp needs its TearDown
// to leave the texts empty for a test that expects them so.
class FilterBase : public testing::Test {
protected:
    void SetUp() override { DuvConstInitialization(); }
    void TearDown() override { DuvConstFinalization(); }
};

TEST_F(FilterBase, RegionGivesTheRectangle)
{
    struct Case {
        bool region;
        int left, top, width, height;
        TRect expected;
    };
    // Right and bottom are the last column and row inside the rectangle: a picture of 6 by 5 gives
    // 5 and 4. Left 1 with width 2 therefore ends at 3 and covers three columns. A rectangle whose
    // right is less than its left is empty, as with left 6 and right 5.
    const Case cases[] = {
        {false, 0, 0, 0, 0, {0, 0, 5, 4}},        // whole picture
        {true, 0, 0, 0, 0, {0, 0, 5, 4}},         // all zero is the whole picture too
        {true, 1, 1, 2, 2, {1, 1, 3, 3}},         // right = left + width
        {true, 2, 1, 0, 0, {2, 1, 5, 4}},         // no size: to the far edges
        {true, -3, -2, 100, 100, {0, 0, 5, 4}},   // clipped on every side
        {true, 4, 3, 10, 10, {4, 3, 5, 4}},
        // sizes from a damaged chart file: no overflow past the largest integer
        {true, 3, 2, INT_MAX, INT_MAX, {3, 2, 5, 4}},
        {true, INT_MAX, INT_MAX, INT_MAX, INT_MAX, {6, 5, 5, 4}},  // empty
        {true, INT_MIN, INT_MIN, -1, -1, {0, 0, -1, -1}},       // empty
    };
    for (const Case& c : cases) {
        TRectProbe probe;
        // Without a region in the case, Region() is not called at all, so the first row tests a
        // filter whose region nobody asked for.
        if (c.region) *probe.Region() = [&] {
            TFilterRegion r;
            r.Left = c.left, r.Top = c.top, r.Width = c.width, r.Height = c.height;
            return r;
        }();
        QImage image(6, 5, QImage::Format_RGB32);
        probe.Apply(image);
        EXPECT_EQ(probe.Seen, c.expected) << c.left << "," << c.top << "," << c.width << "," << c.height;
    }
}

TEST_F(FilterBase, RowsAreThePicturesOwnBytes)
{
    // other formats become 32-bit rows; the canvas's formats are kept
    struct Case {
        QImage::Format in;
        QImage::Format out;
    };
    for (const Case& c : {Case{QImage::Format_RGB32, QImage::Format_RGB32}, Case{QImage::Format_ARGB32, QImage::Format_ARGB32},
                          Case{QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32_Premultiplied},
                          Case{QImage::Format_RGB888, QImage::Format_RGB32}, Case{QImage::Format_Indexed8, QImage::Format_RGB32}}) {
        QImage image(3, 2, c.in);
        // An indexed picture stores positions in a colour table, so fill(0) needs an entry 0 to
        // mean a colour. Inverting 10, 20, 30 gives 245, 235, 225, which is F5EBE1.
        if (c.in == QImage::Format_Indexed8) image.setColorTable({qRgb(10, 20, 30)});
        image.fill(0);
        TInvertFilter().Apply(image);
        EXPECT_EQ(image.format(), c.out) << c.in;
        // The mask drops the alpha byte, which differs between the formats, and leaves only the
        // three colours to compare.
        EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFF, c.in == QImage::Format_Indexed8 ? 0xF5EBE1u : 0xFFFFFFu) << c.in;
    }
    QImage empty;
    TInvertFilter().Apply(empty);  // nothing to do, no rows
    EXPECT_TRUE(empty.isNull());
}

TEST_F(FilterBase, BlurTakesTheMeanOfInnerPixels)
{
    // 4 by 3: inner pixels (1,1) and (2,1); edges read but kept
    const QImage source = PictureOf(4, 3, {Grey(10), Grey(20), Grey(30), Grey(40),   //
                                           Grey(50), Grey(151), Grey(70), Grey(80),  //
                                           Grey(90), Grey(100), Grey(110), Grey(125)});
    struct Case {
        int amount, steps;
        int inner1, inner2;
    };
    // With two steps the first pass leaves 70 and 80 inside. The second then sums 410 from the
    // unchanged edge pixels around (1,1) plus 70 and 80, so 560 / 9 gives 62. With amount 5 the
    // weights add up to 13 and the results are rounded: the passes give 95 and 77, then 74 and 76,
    // then 66 and 74.
    const Case cases[] = {
        {1, 1, 70, 80},  // integer box mean, truncated: 631 / 9, 726 / 9
        {2, 1, 78, 80},  // the centre weighs 2 of 10: 782 / 10, 796 / 10 rounded
        {0, 1, 60, 82},  // centre left out: 480 / 8, 655 / 8 = 81.9
        {1, 2, 62, 72},  // the second pass reads the first one's result
        {5, 3, 66, 74},
    };
    for (const Case& c : cases) {
        QImage image = source;
        TBlurFilter blur;
        blur.Amount = c.amount;
        blur.Steps = c.steps;
        blur.Apply(image);
        std::vector<QRgb> expected = ColorsOf(source);
        // Rows lie one after another, so in a picture 4 wide, index 5 is (1,1) and index 6 is
        // (2,1). The other ten entries keep the source colours, which proves the edges untouched.
        expected[5] = Grey(c.inner1);
        expected[6] = Grey(c.inner2);
        EXPECT_EQ(ColorsOf(image), expected) << c.amount << " " << c.steps;
    }
}

TEST_F(FilterBase, BlurWithoutInnerPixelsOrWithZeroWeightsChangesNothing)
{
    const QImage source = PictureBy(5, 5, [](int x, int y) { return Grey(x * 40 + y * 7); });
    struct Case {
        int amount;
        int regionWidth;
    };
    // Width 1 from left 0 covers columns 0 and 1, and both are edges. With amount -8 the centre
    // cancels its eight neighbours of weight 1, so the sum of weights is 0.
    for (const Case& c : {Case{1, 1},     // a 2-pixel-wide rectangle has no inner column
                          Case{-8, 0}}) {  // the weights add up to zero: nothing to divide by
        QImage image = source;
        TBlurFilter blur;
        blur.Amount = c.amount;
        blur.Region()->Width = c.regionWidth;
        blur.Apply(image);
        EXPECT_EQ(ColorsOf(image), ColorsOf(source)) << c.amount;
    }
}

TEST_F(FilterBase, ConvolutionKeepsAlphaAndWorksOnlyInItsRegion)
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 77));
    image.setPixel(2, 2, qRgba(90, 90, 90, 200));
    TBlurFilter blur;
    // The height stays 0, so the region reaches down to the last row, and the inner pixels are
    // columns 1 to 2 and rows 1 to 4.
    blur.Region()->Width = 3;  // columns 0..3
    blur.Apply(image);
    // One pixel of 90 among nine gives 90 / 9 = 10 for each inner pixel that touches (2,2). Alpha
    // is not averaged: (1,1) keeps 77 and (2,2) keeps 200.
    EXPECT_EQ(image.pixel(1, 1), qRgba(10, 10, 10, 77));
    EXPECT_EQ(image.pixel(2, 2), qRgba(10, 10, 10, 200));
    // This pixel also touches (2,2), so it would turn to 10 if the region's edge were treated as
    // an inner column.
    EXPECT_EQ(image.pixel(3, 3), qRgba(0, 0, 0, 77));  // the region's last column stays
    EXPECT_EQ(image.pixel(2, 1), qRgba(10, 10, 10, 77));
}

TEST_F(FilterBase, ListAppliesEnabledFiltersInOrder)
{
    TFilterItems items;
    int changes = 0;
    // The list reports itself as the sender, not the filter that was added. Each AddFilter reports
    // once, hence two changes below.
    items.OnChange = [&changes, &items](TObject* sender) {
        EXPECT_EQ(sender, &items);
        ++changes;
    };
    auto* invert = items.AddFilter(TInvertFilter::StaticClass());
    auto* brightness = static_cast<TBrightnessFilter*>(items.AddFilter(TBrightnessFilter::StaticClass()));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(items.GetFilter(1), brightness);
    // With Percent off, Amount is added to each colour as a plain number and the sum stops at 255:
    // 155 + 100 gives 255.
    brightness->Percent = false;
    brightness->Amount = 100;
    struct Case {
        bool invertOn, brightOn;
        QRgb expected;
    };
    // The first case also proves the order. Brightening before inverting would give 255, 200, 150
    // and then 0, 55, 105 instead of 155, 255, 255.
    for (const Case& c : {Case{true, true, qRgb(155, 255, 255)},  // 200,100,50 -> 55,155,205 -> +100
                          Case{false, true, qRgb(255, 200, 150)},
                          Case{true, false, qRgb(55, 155, 205)}, Case{false, false, qRgb(200, 100, 50)}}) {
        invert->SetEnabled(c.invertOn);
        brightness->SetEnabled(c.brightOn);
        QImage image = PictureOf(1, 1, {qRgb(200, 100, 50)});
        items.ApplyAll(image);
        EXPECT_EQ(ColorsOf(image), std::vector<QRgb>{c.expected}) << c.invertOn << c.brightOn;
    }
    // A class that is not a filter is refused with an exception, and the list keeps its two
    // entries.
    EXPECT_THROW(items.AddFilter(TFilterRegion::StaticClass()), Exception);
    EXPECT_EQ(items.Count(), 2);
}

// A filter that would make a picture beyond what one picture of a read may hold is not applied
// (it would be made again on every repaint); the filters before it are.
TEST_F(FilterBase, ListStopsBeforeAFilterTooLargeForAPicture)
{
    struct Case {
        const char* name;
        QSize picture;
        std::function<void(TFilterItems&)> fill;
        QSize expected;
    };
    const auto resize = [](TFilterItems& items, int width, int height) {
        auto* filter = static_cast<TResizeFilter*>(items.AddFilter(TResizeFilter::StaticClass()));
        filter->Width = width;
        filter->Height = height;
    };
    const auto mirror = [](TFilterItems& items) { items.AddFilter(TMirrorFilter::StaticClass()); };
    // The expected size tells which filters ran. After a resize to 10 by 10 and a refused one the
    // picture stays 10 by 10, so the earlier result is not rolled back. A mirror with its default
    // direction doubles the height, so the limit applies to the size a filter would produce and
    // not only to sizes typed in as parameters.
    const Case cases[] = {
        {"a resize within the limit", {2, 2}, [&](TFilterItems& items) { resize(items, 300, 200); }, {300, 200}},
        {"a resize of 6000 x 6000", {2, 2}, [&](TFilterItems& items) { resize(items, 6000, 6000); }, {2, 2}},
        {"a small resize, then one too large", {2, 2},
         [&](TFilterItems& items) {
             resize(items, 10, 10);
             resize(items, 6000, 6000);
         },
         {10, 10}},
        {"a crop of a part too large", {2, 2},
         [&](TFilterItems& items) {
             auto* crop = static_cast<TCropFilter*>(items.AddFilter(TCropFilter::StaticClass()));
             crop->Width = crop->Height = 6000;
         },
         {2, 2}},
        {"a mirror of a small picture", {2, 2}, mirror, {2, 4}},
        // Twice 3000 x 3000 pixels is past what one picture may hold.
        {"a mirror of a large picture", {3000, 3000}, mirror, {3000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterItems items;
        c.fill(items);
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::gray);
        items.ApplyAll(image);
        EXPECT_EQ(image.size(), c.expected);
    }
}

// A picture a painter is open on (a canvas's back buffer) keeps its memory and size whatever a
// filter makes of it; the painter goes on drawing into it afterwards.
TEST_F(FilterBase, APictureUnderAPainterKeepsItsMemoryAndSize)
{
    DuvFiltersInitialization();
    // The guard empties the class list even when an ASSERT leaves the test early.
    // ClassListNamesEachClassOnce expects to start without a list.
    const TScopeGuard finish([] { DuvFiltersFinalization(); });
    const TStringList* names = FilterClassNames();
    ASSERT_NE(names, nullptr);
    for (int k = 0; k < names->Count(); ++k)
        for (const bool gallery : {false, true}) {
            SCOPED_TRACE((*names)[k] + (gallery ? " (gallery)" : ""));
            QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(0, 0, 20, 15, Qt::blue);
            // constBits never detaches the image, so comparing this address later shows whether
            // the filter swapped the memory the painter draws into.
            const uchar* memory = image.constBits();
            TFilterItems items;
            TDuvFilter* filter = items.AddFilter(FindClass((*names)[k]));
            if (gallery) filter->SetGalleryDefaults();
            items.ApplyAll(image);
            EXPECT_EQ(image.constBits(), memory);
            EXPECT_EQ(image.size(), QSize(40, 30));
            // The last pixel of the picture is drawn after the filter has run, so a buffer that
            // was replaced or made smaller would not show the red. The painter is ended before the
            // pixel is read, so that the drawing is finished.
            painter.fillRect(39, 29, 1, 1, Qt::red);
            painter.end();
            EXPECT_EQ(image.pixel(39, 29), qRgb(255, 0, 0));
        }
}

TEST_F(FilterBase, ListCopiesFiltersWithTheirParameters)
{
    TFilterItems source;
    auto* blur = static_cast<TBlurFilter*>(source.AddFilter(TBlurFilter::StaticClass()));
    blur->Amount = 4;
    blur->Steps = 3;
    blur->SetEnabled(false);
    blur->Region()->Left = 7;
    source.AddFilter(TSepiaFilter::StaticClass());

    TFilterItems copy;
    copy.AddFilter(TInvertFilter::StaticClass());
    // Adding a filter may already have set the flag, so it is cleared here to prove that Assign
    // sets it.
    copy.ItemsChanged = false;
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.ItemsChanged);
    // The cast checks the class of the copy. Assign drops the invert filter that was there and
    // makes new filters of the source's classes, so position 0 must be a blur.
    auto* copied = dynamic_cast<TBlurFilter*>(copy.GetFilter(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Amount, 4);
    EXPECT_EQ(copied->Steps, 3);
    EXPECT_FALSE(copied->Enabled());
    EXPECT_EQ(copied->Region()->Left, 7);
    EXPECT_EQ(copy.GetFilter(1)->ClassName(), "TSepiaFilter");

    // a filter copied from one without region still ends with one (all zero: the whole picture)
    TSepiaFilter plain, target;
    target.Assign(&plain);
    ASSERT_NE(target.PeekRegion(), nullptr);
    EXPECT_TRUE(target.PeekRegion()->IsEmpty());
}

TEST_F(FilterBase, EnabledTellsTheEditorOnlyOnAChange)
{
    TInvertFilter filter;
    std::vector<TObject*> senders;
    TRecordingBuilder builder;
    // The filter keeps the callback after FillEditor returns and uses it in SetEnabled. It starts
    // enabled, so of the three calls only the first switch to false is a change.
    filter.FillEditor(builder, [&senders](TObject* sender) { senders.push_back(sender); });
    filter.SetEnabled(true);
    filter.SetEnabled(false);
    filter.SetEnabled(false);
    EXPECT_THAT(senders, ElementsAre(&filter));
}

TEST_F(FilterBase, EditorControlsPerFilter)
{
    struct Case {
        const TClassInfo* filterClass;
        std::vector<std::string> controls;
    };
    // Controls are compared in call order, so the order in which a filter adds them is part of the
    // test. No list holds a "range" entry: the limits come with AddScrollControl, and SetRange is
    // not called while the editor is being filled.
    const Case cases[] = {
        {&TBlurFilter::StaticClass(), {"scroll Steps 1..20", "scroll Amount 0..50"}},
        {&TInvertFilter::StaticClass(), {}},
        {&TCropFilter::StaticClass(),
         {"integer Width 'Width' 0..10000", "integer Height 'Height' 0..10000", "integer Left 'Left' 0..10000",
          "integer Top 'Top' 0..10000", "check Smooth 'Smooth'"}},
        {&TBrightnessFilter::StaticClass(), {"scroll Amount -100..100", "check Percent 'Percent'"}},
        {&TMosaicFilter::StaticClass(), {"scroll Amount 0..255", "check Percent 'Percent'"}},
        {&TGammaCorrectionFilter::StaticClass(), {"scroll Amount 0..100", "check Percent 'Percent'"}},
        {&TColorReplaceFilter::StaticClass(),
         {"choice Method", "scroll FromValue 0..255", "scroll ToValue 0..255", "color Color 'Color'"}},
        {&TRotateFilter::StaticClass(), {"scroll Angle 0..360", "color BackColor 'Back'", "check AutoSize 'Autosize'"}},
        {&TTileFilter::StaticClass(), {"integer NumCols 'Columns' 1..1000", "integer NumRows 'Rows' 1..1000"}},
        {&THueLumSatFilter::StaticClass(), {"scroll Hue -255..255", "scroll Luminance -255..255", "scroll Saturation -255..255"}},
        {&TColorFilter::StaticClass(), {"scroll Red -255..255", "scroll Green -255..255", "scroll Blue -255..255"}},
        {&TBevelFilter::StaticClass(), {"scroll Bright 1..255", "scroll Size 1..1000"}},
        {&TZoomFilter::StaticClass(), {"scroll Percent 0..100", "check Smooth 'Smooth'"}},
        {&TMirrorFilter::StaticClass(), {"choice Direction"}},
        {&TGrayScaleFilter::StaticClass(), {"choice Method"}},
    };
    for (const Case& c : cases) {
        // Create hands over a new object that the test must delete. The cast to TDuvFilter below
        // is unchecked, so only filter classes may stand in the table.
        std::unique_ptr<TPersistent> filter(c.filterClass->Create());
        TRecordingBuilder builder;
        static_cast<TDuvFilter&>(*filter).FillEditor(builder, nullptr);
        EXPECT_EQ(builder.Controls, c.controls) << c.filterClass->Name();
    }
}

TEST_F(FilterBase, PercentCheckBoxSetsTheAmountRangeAgain)
{
    struct Case {
        const TClassInfo* filterClass;
        const char* rangeAfter;
    };
    for (const Case& c : {Case{&TContrastFilter::StaticClass(), "range -255..255"},
                          Case{&TGammaCorrectionFilter::StaticClass(), "range 0..255"}}) {
        std::unique_ptr<TPersistent> made(c.filterClass->Create());
        auto& filter = static_cast<TAmountFilter&>(*made);
        TRecordingBuilder builder;
        filter.FillEditor(builder, nullptr);
        ASSERT_EQ(builder.Clicks.size(), 1u);
        filter.Percent = false;
        // The click does not switch Percent itself; it reads the value set just before and passes
        // the matching limits to the scroll control. For gamma correction that turns 0..100 into
        // 0..255. The handler reaches both the filter and the builder, so both must still be alive
        // here.
        builder.Clicks[0]();
        EXPECT_EQ(builder.Controls.back(), c.rangeAfter) << c.filterClass->Name();
    }
}

TEST_F(FilterBase, DescriptionsComeFromTheTextTable)
{
    struct Case {
        const TClassInfo* filterClass;
        const char* text;
    };
    // TDuvFilter has no text of its own and falls back to its class name, while a class that is
    // not a filter throws.
    for (const Case& c : {Case{&TBlurFilter::StaticClass(), "Blur"}, Case{&TSoftenFilter::StaticClass(), "Antialias"},
                          Case{&TColorReplaceFilter::StaticClass(), "Color Replacer"},
                          Case{&THueLumSatFilter::StaticClass(), "Hue,Lum,Sat"},
                          Case{&TGammaCorrectionFilter::StaticClass(), "Gamma correction"},
                          Case{&TGrayScaleFilter::StaticClass(), "Gray scale"}, Case{&TDuvFilter::StaticClass(), "TDuvFilter"}})
        EXPECT_EQ(FilterClassDescription(*c.filterClass), c.text);
    EXPECT_THROW(FilterClassDescription(TFilterRegion::StaticClass()), EComponentError);
}

TEST_F(FilterBase, ClassListNamesEachClassOnce)
{
    EXPECT_EQ(FilterClassNames(), nullptr);
    RegisterFilterClasses({&TSepiaFilter::StaticClass(), &TBlurFilter::StaticClass()});
    // The blur class is registered a second time and must not appear twice; the names keep the
    // order of their first registration.
    RegisterFilterClasses({&TBlurFilter::StaticClass(), &TRectProbe::StaticClass()});
    ASSERT_NE(FilterClassNames(), nullptr);
    EXPECT_EQ(FilterClassNames()->Text(), "TSepiaFilter\r\nTBlurFilter\r\nTRectProbe\r\n");
    // Registering also makes the class known to GetClass, which ignores upper and lower case.
    // Unregistering takes it out of both places.
    EXPECT_EQ(GetClass("trectprobe"), &TRectProbe::StaticClass());
    EXPECT_THROW(RegisterFilterClasses({&TFilterRegion::StaticClass()}), EComponentError);

    // The invert filter was never registered here, and removing it must neither fail nor disturb
    // the other names.
    UnregisterFilterClasses({&TRectProbe::StaticClass(), &TInvertFilter::StaticClass()});
    EXPECT_EQ(FilterClassNames()->Text(), "TSepiaFilter\r\nTBlurFilter\r\n");
    EXPECT_EQ(GetClass("TRectProbe"), nullptr);
    UnregisterFilterClasses({&TSepiaFilter::StaticClass(), &TBlurFilter::StaticClass()});
    // After this call the list is gone and not merely empty, so FilterClassNames gives null again,
    // as it did at the start of the test.
    FreeFilterClassList();
    EXPECT_EQ(FilterClassNames(), nullptr);
    UnregisterFilterClasses({&TBlurFilter::StaticClass()});  // no list: nothing to do
}

}  // namespace
