/*
 * Checks how a picture stores its graphic and filter list, and how it produces the filtered image
 * that a brush paints. Filter lists are tested as raw bytes, through WriteFilterItems and
 * ReadFilterItems, and again inside a whole component stream. GetFiltered applies the filters to a
 * separate bitmap and leaves the graphic alone. The reader finds filters by class name, so the
 * fixture registers the blur class before its tests and removes it after them. The last test
 * covers the change reports of TFloatXYZ.
 */
#include "chart/graphics/DuvPicture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_Pictures.h"
#include "support_Streaming.h"

using testing::Contains;
using testing::Not;

namespace {

// The length is given because the bytes end in two zeros, where a plain literal would be cut. The
// byte before each name is its length: 9 for ItemClass, 11 for TBlurFilter.
const std::string kDefaultBlur = std::string("\x0E\x01\x09ItemClass\x06\x0BTBlurFilter\x00\x00", 27);

class DuvPicture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterFilterClasses({&TBlurFilter::StaticClass()});
        RegisterClass(TFloatXYZ::StaticClass());  // registered for streams, but no filter
    }
    static void TearDownTestSuite()
    {
        // The registries outlive this suite, so what was added is taken out again by the same
        // classes.
        UnregisterFilterClasses({&TBlurFilter::StaticClass()});
        UnregisterClass(TFloatXYZ::StaticClass());
        FreeFilterClassList();
    }
};

std::string WrittenFilterItems(TFilterItems& list)
{
    TMemoryStream stream;
    TWriter writer(stream);
    writer.PropPath = "Brush.Image.";  // the value itself never carries the path
    TDuvPicture::WriteFilterItems(writer, list);
    // The writer collects its output in a buffer; without the flush the stream could still lack
    // the last bytes when they are read.
    writer.FlushBuffer();
    return stream.Bytes();
}

void ReadFilterItemsFrom(const std::string& bytes, TFilterItems& list)
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    TDuvPicture::ReadFilterItems(reader, list);
}

TBlurFilter* AddBlur(TFilterItems& list, int amount, int steps)
{
    // The cast holds because the class asked for is the blur itself. The returned filter is the
    // one in the list, so callers can go on changing it.
    auto* blur = static_cast<TBlurFilter*>(list.AddFilter(TBlurFilter::StaticClass()));
    blur->Amount = amount;
    blur->Steps = steps;
    return blur;
}

// White with a black centre and a red top-left corner: a blur greys the centre only.
QImage Spot()
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(1, 1, qRgb(0, 0, 0));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

std::string StreamOf(TAttributeHolder& holder)
{
    TMemoryStream stream;
    WriteComponentToStream(stream, &holder);
    return stream.Bytes();
}

}  // namespace

TEST_F(DuvPicture, DefaultBlurIsWrittenAsTwentySevenBytesAndReadsBack)
{
    TFilterItems list;
    list.AddFilter(TBlurFilter::StaticClass());
    EXPECT_EQ(WrittenFilterItems(list), kDefaultBlur);

    TFilterItems readBack;
    ReadFilterItemsFrom(kDefaultBlur, readBack);
    ASSERT_EQ(readBack.Count(), 1);
    auto* blur = dynamic_cast<TBlurFilter*>(readBack.GetFilter(0));
    ASSERT_NE(blur, nullptr);
    // The 27 bytes name the class and no properties, so these values come from a newly made
    // filter: a property at its default is left out of the stream.
    EXPECT_EQ(blur->Amount, 1);
    EXPECT_EQ(blur->Steps, 1);
    EXPECT_TRUE(blur->Enabled());
    EXPECT_EQ(WrittenFilterItems(readBack), kDefaultBlur);
}

TEST_F(DuvPicture, FilterListsReadBackEqual)
{
    struct Case {
        const char* name;
        std::function<void(TFilterItems&)> fill;
    };
    const Case cases[] = {
        {"parameters", [](TFilterItems& l) { AddBlur(l, 4, 3); }},
        {"disabled with a region",
         [](TFilterItems& l) {
             TBlurFilter* blur = AddBlur(l, 1, 1);
             blur->SetEnabled(false);
             blur->Region()->Left = 2;
             // 300 does not fit in one byte, so the region must be written with a wider number
             // than the small values need.
             blur->Region()->Height = 300;
         }},
        {"three in order", [](TFilterItems& l) { AddBlur(l, 0, 1), AddBlur(l, 50, 20), AddBlur(l, 7, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterItems list;
        c.fill(list);
        const std::string bytes = WrittenFilterItems(list);
        TFilterItems readBack;
        ReadFilterItemsFrom(bytes, readBack);
        ASSERT_EQ(readBack.Count(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            auto* a = static_cast<TBlurFilter*>(list.GetFilter(i));
            auto* b = static_cast<TBlurFilter*>(readBack.GetFilter(i));
            EXPECT_EQ(b->Amount, a->Amount);
            EXPECT_EQ(b->Steps, a->Steps);
            EXPECT_EQ(b->Enabled(), a->Enabled());
            // Peeks so that comparing does not create a region; a filter without one counts as
            // Left 0.
            const int left = a->PeekRegion() ? a->PeekRegion()->Left : 0;
            EXPECT_EQ(b->PeekRegion() ? b->PeekRegion()->Left : 0, left);
        }
        // Writing the copy again covers what the loop does not compare, such as the region's
        // height.
        EXPECT_EQ(WrittenFilterItems(readBack), bytes);
    }
}

TEST_F(DuvPicture, ReadingReplacesTheListAndTakesItemIndexes)
{
    TFilterItems two;
    AddBlur(two, 2, 1), AddBlur(two, 3, 1);
    TFilterItems list;
    // Three filters of amount 9 stand in the way: appending would give five, and overwriting in
    // place would leave the third behind.
    AddBlur(list, 9, 1), AddBlur(list, 9, 1), AddBlur(list, 9, 1);
    ReadFilterItemsFrom(WrittenFilterItems(two), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<TBlurFilter*>(list.GetFilter(1))->Amount, 3);

    // an item index (02 05) before the item, as other writers put it
    std::string indexed = kDefaultBlur;
    // Position 1 is just behind the byte that opens the list. The reader has to step over the
    // number and still find the one filter.
    indexed.insert(1, "\x02\x05");
    ReadFilterItemsFrom(indexed, list);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(DuvPicture, BadFilterItemsGiveAClearError)
{
    // Builds a list of one item for a given class name. The 13 fixed bytes end just before the
    // name's length, which is put in as one byte, so names must stay short.
    auto named = [](const std::string& className) {
        return std::string("\x0E\x01\x09ItemClass\x06", 13) + static_cast<char>(className.size()) + className +
               std::string("\x00\x00", 2);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        int filtersLeft;  // read before the error, kept
    };
    // A filter joins the list as soon as its class is known, so a stream cut at 25, after the
    // name, leaves one and a cut at 12 leaves none. The "stranger" row drops the byte that ends
    // the first list and the one that opens the second, which makes a single list of two items.
    const Case cases[] = {
        {"a registered class that is no filter", named("TFloatXYZ"), "TFloatXYZ is not a picture filter class", 0},
        {"an unregistered class", named("TNoSuchFilter"), "Class TNoSuchFilter not found", 0},
        {"cut after the class name", kDefaultBlur.substr(0, 25), "Stream read error", 1},
        {"cut before the class name", kDefaultBlur.substr(0, 12), "", 0},
        {"a filter, then a stranger", kDefaultBlur.substr(0, 26) + named("TFloatXYZ").substr(1), "not a picture filter class", 1},
        {"an unknown property", std::string("\x0E\x01\x09ItemClass\x06\x0BTBlurFilter\x04Size\x02\x01\x00\x00", 34), "Size", 1},
        {"no list begin", std::string("\x0E\x07", 2), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterItems list;
        // This filter must be gone whatever happens: with it kept, the rows that expect 0 would
        // count 1. Even a stream with no list begin empties the list first.
        AddBlur(list, 9, 9);
        try {
            ReadFilterItemsFrom(c.bytes, list);
            ADD_FAILURE() << "no error";
        } catch (const EFilerError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(list.Count(), c.filtersLeft);
        // Reading puts the list into an update, which has to be closed on the error path too, or
        // the count would stay above 0.
        EXPECT_EQ(list.UpdateCount(), 0);
    }
}

TEST_F(DuvPicture, FilterItemsTravelInsideTheComponentStream)
{
    TAttributeHolder holder;
    TDuvPicture* picture = holder.Brush()->GetImage();
    EXPECT_EQ(picture->GetFilters()->Count(), 0);  // made on reading, yet not stored
    EXPECT_THAT(StreamedNames(holder), Not(Contains("Brush.Image.FilterItems")));
    EXPECT_EQ(StreamOf(holder).find("FilterItems"), std::string::npos);

    picture->GetFilters()->AddFilter(TBlurFilter::StaticClass());
    const std::string stream = StreamOf(holder);
    // The name's length byte is 0x17, 23 characters. It stands in a literal of its own because the
    // B of Brush is a hexadecimal digit and would be taken into the escape.
    EXPECT_NE(stream.find("\x17" "Brush.Image.FilterItems" + kDefaultBlur), std::string::npos);
    auto copy = StreamCopy(holder);
    TDuvPicture* copied = copy->Brush()->PeekImage();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->HasFilters());
    EXPECT_NE(dynamic_cast<TBlurFilter*>(copied->GetFilters()->GetFilter(0)), nullptr);
}

// A damaged chart file may ask for billions of blur passes: the picture is drawn with as many
// as the editor offers, at once, and the stored value is kept as it was.
TEST_F(DuvPicture, BlurStepsFromAStreamAreCappedWhenDrawn)
{
    // Checks four pixels wide: one-pixel checks stop changing by the twentieth pass.
    QImage checks(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 60, 0));
    // Takes the image by value, so the blur works on a copy and checks stays unchanged for the
    // next comparison.
    const auto blurredAgain = [](QImage image, int steps) {
        TBlurFilter blur;
        blur.Steps = steps;
        blur.Apply(image);
        return image;
    };
    const auto blurred = [&](int steps) { return blurredAgain(checks, steps); };
    // The last pass and one more each still change the picture: it tells how many were made.
    ASSERT_NE(blurred(20), blurred(19));
    ASSERT_NE(blurredAgain(blurred(20), 1), blurred(20));
    struct Case {
        int stored, applied;
    };
    // The cap is 20: 7 and 20 pass as they are, 21 is the first value cut, and the last row is the
    // largest 32-bit int.
    for (const Case& c : {Case{7, 7}, Case{20, 20}, Case{21, 20}, Case{2147483647, 20}}) {
        TAttributeHolder holder;
        holder.Brush()->GetImage()->SetGraphic(&checks);
        // Amount 1 is also the default that blurredAgain leaves in place, so the two images can
        // differ by the number of passes alone.
        AddBlur(*holder.Brush()->GetImage()->GetFilters(), 1, c.stored);
        auto copy = StreamCopy(holder);
        TDuvPicture* copied = copy->Brush()->PeekImage();
        ASSERT_TRUE(copied && copied->HasFilters());
        EXPECT_EQ(static_cast<TBlurFilter*>(copied->GetFilters()->GetFilter(0))->Steps, c.stored);
        const QImage* filtered = nullptr;
        {
            // The inner braces end the guard right after the filtering, so it times that call and
            // not the comparisons below.
            const qbtest::HangGuard guard("blurring with " + std::to_string(c.stored) + " passes stored");
            filtered = copied->GetFiltered();
        }
        ASSERT_NE(filtered, nullptr);
        EXPECT_EQ(*filtered, blurred(c.applied)) << c.stored;
    }
}

TEST_F(DuvPicture, GraphicTravelsAsData)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphic>()> make;
    };
    const Case cases[] = {
        {"bitmap",
         [] {
             auto g = FindGraphicClass("TBitmap")->Create();
             g->SetImage(pictures::Pattern(5, 4));
             return g;
         }},
        {"JPEG",
         [] {
             auto g = FindGraphicClass("TJPEGImage")->Create();
             g->SetImage(pictures::Pattern(16, 8));
             return g;
         }},
        {"PNG",
         [] {
             auto g = FindGraphicClass("TPngImage")->Create();
             g->SetImage(pictures::Pattern(3, 7));
             return g;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAttributeHolder holder;
        holder.Brush()->GetImage()->SetGraphic(c.make());
        EXPECT_THAT(StreamedNames(holder), Contains("Brush.Image.Data"));
        auto copy = StreamCopy(holder);
        const TDuvPicture* copied = copy->Brush()->PeekImage();
        ASSERT_TRUE(copied && copied->HasGraphic());
        // Class and size are compared, not pixels, because JPEG does not give back the exact
        // colours.
        EXPECT_EQ(copied->GetGraphic()->ClassName(), holder.Brush()->GetImage()->GetGraphic()->ClassName());
        EXPECT_EQ(copied->Graphic()->size(), holder.Brush()->GetImage()->Graphic()->size());
    }
}

TEST_F(DuvPicture, CopyTakesTheFilterListOrItsLack)
{
    TDuvPicture source, target;
    QImage spot = Spot();
    source.SetGraphic(&spot);
    AddBlur(*source.GetFilters(), 1, 1);
    target.Assign(&source);
    ASSERT_TRUE(target.HasFilters());
    // The copy owns a list of its own; with a shared one, an edit to either picture would change
    // both.
    EXPECT_NE(target.GetFilters(), source.GetFilters());
    EXPECT_TRUE(target.HasGraphic());

    TDuvPicture plain;
    target.Assign(&plain);
    // A source without filters removes the target's list instead of leaving the old blur in force.
    EXPECT_EQ(target.PeekFilters(), nullptr);
    EXPECT_FALSE(target.HasGraphic());
}

TEST_F(DuvPicture, FilteredGraphic)
{
    TDuvPicture picture;
    EXPECT_EQ(picture.GetFiltered(), nullptr);
    AddBlur(*picture.GetFilters(), 1, 1);
    EXPECT_EQ(picture.GetFiltered(), nullptr);  // filters but no graphic

    QImage spot = Spot();
    picture.SetGraphic(&spot);
    const QImage* filtered = picture.GetFiltered();
    ASSERT_NE(filtered, nullptr);
    EXPECT_NE(filtered, picture.Graphic());
    // Eight of the nine pixels, the red corner among them, have red 255 and the centre has 0: 2040
    // / 9 is 226 in whole numbers.
    EXPECT_EQ(qRed(filtered->pixel(1, 1)), 8 * 255 / 9);  // the mean of the 3x3 block
    EXPECT_EQ(qGray(picture.Graphic()->pixel(1, 1)), 0);                         // the graphic itself is kept
    // Since the bitmap is reused, a pointer kept from an earlier call shows the result of the
    // latest one.
    EXPECT_EQ(picture.GetFiltered(), filtered);                                  // one bitmap, reused

    picture.GetFilters()->GetFilter(0)->SetEnabled(false);
    EXPECT_EQ(qGray(picture.GetFiltered()->pixel(1, 1)), 0);  // worked out again on each call
    picture.SetFilters(nullptr);
    // With no filter list the graphic itself is returned, not a copy of it.
    EXPECT_EQ(picture.GetFiltered(), picture.Graphic());
}

TEST_F(DuvPicture, FilteredIconHasTheIconsSize)
{
    qbtest::TempDir dir;
    QImage icon(5, 7, QImage::Format_ARGB32);
    // The clear pixels are blue with alpha 0; if the alpha were simply dropped, the corner would
    // come out blue instead of white.
    icon.fill(qRgba(0, 0, 255, 0));
    icon.setPixel(2, 3, qRgba(0, 0, 255, 255));
    const std::string file = dir.file("small.ico");
    ASSERT_TRUE(icon.save(QString::fromStdString(file), "ICO"));
    TDuvPicture picture;
    picture.LoadFromFile(file);
    ASSERT_EQ(picture.GetGraphic()->ClassName(), "TIcon");
    AddBlur(*picture.GetFilters(), 50, 1);
    const QImage* filtered = picture.GetFiltered();
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->size(), QSize(5, 7));
    EXPECT_EQ(filtered->pixel(0, 0), qRgb(255, 255, 255));  // the icon's clear part over white
}

TEST_F(DuvPicture, CanvasDrawsTheFilteredPictureFromTheTopLeftCorner)
{
    TDuvCanvas3D canvas;
    canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 10, 10});
    // Without this the outline would be drawn over the corner pixel that is checked below.
    canvas.Pen().SetStyle(psClear);
    TDuvPicture* image = canvas.Brush().GetImage();
    QImage spot = Spot();
    image->SetGraphic(&spot);
    AddBlur(*image->GetFilters(), 1, 1);
    canvas.Rectangle(0, 0, 3, 3);
    EXPECT_EQ(canvas.GetPixel(0, 0), static_cast<TColor>(0x0000FF));  // red, at the very corner
    const TColor centre = canvas.GetPixel(1, 1);
    // The low byte of a colour is its red part; 226 is again 8 * 255 / 9, so the brush used the
    // filtered image.
    EXPECT_EQ(centre & 0xFF, static_cast<TColor>(226));  // blurred, not the black of the graphic
}

TEST(FloatXYZ, OnlyAChangeNotifiesAndCopiesAreQuiet)
{
    TFloatXYZ point;
    int changes = 0;
    point.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &point);
        ++changes;
    };
    // A new point is at 0, so this sets what is already there and must stay silent.
    point.SetX(0);
    EXPECT_EQ(changes, 0);
    point.SetX(1.5f), point.SetY(-2), point.SetZ(3);
    EXPECT_EQ(changes, 3);
    point.SetZ(3);
    EXPECT_EQ(changes, 3);
    TFloatXYZ other;
    other.Assign(&point);
    // Exact comparison is fine here, as 1.5, -2 and 3 have exact float values.
    EXPECT_EQ(other.X(), 1.5f);
    EXPECT_EQ(other.Y(), -2.0f);
    EXPECT_EQ(other.Z(), 3.0f);
    point.Assign(&other);
    EXPECT_EQ(changes, 3);
}
