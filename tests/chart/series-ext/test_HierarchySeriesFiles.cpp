// The organisation chart, tree map and tag cloud in the gallery and in chart files: captions,
// pages and sub-styles, and a chart holding each with settings off their defaults saved, loaded
// and saved again byte for byte. The fuzz target of these series starts from that chart's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Checks the three hierarchy series through the gallery's type list, the modal gallery and the
// chart file helpers. The gallery tests hand WhenModal a callback first and only then call
// CreateSeriesFromGallery, so the callback works on the open window and its findings come back
// through captured variables. The file tests share BuildHierarchyChart, whose order of
// organisation chart, tree map and tag cloud is what the casts of GetSeries(0), (1) and (2) rely
// on. StartSeriesExtModules comes first in each test, ahead of any type lookup or new series.
TEST(HierarchySeriesGallery, EntriesWithCaptionPageAndStyles)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        const char* Caption;
        const char* Page;
    } cases[] = {
        {&TOrgSeries::StaticClass(), "Org.Chart", "Extended"},
        {&TTreeMapSeries::StaticClass(), "TreeMap", "Extended"},
        {&TTagCloudSeries::StaticClass(), "Tag Cloud", "Other"},
    };
    for (const auto& c : cases) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        // Stops here on a missing entry, because the checks below dereference the pointer.
        ASSERT_NE(type, nullptr) << c.Caption;
        EXPECT_EQ(*type->Description, c.Caption);
        EXPECT_EQ(*type->GalleryPage, c.Page);
        EXPECT_EQ(type->NumGallerySeries, 1) << c.Caption;
    }
    seriestest::TTestChart chart;
    auto* org = seriestest::AddSeriesTo<TOrgSeries>(chart);
    std::vector<std::string> styles;
    org->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Lines", "Transparency"}));
    // The number is a zero-based place in the list just checked: 1 is "Lines" and 2 is
    // "Transparency". Both are applied to the same series, one after the other.
    org->ApplySubGalleryStyle(1);
    EXPECT_EQ(org->LineStyle(), lsDiagonal);
    org->ApplySubGalleryStyle(2);
    EXPECT_TRUE(org->Format()->Transparent());
    // The gallery's sample: six people under a president.
    org->FillSampleValues(0);
    // The argument 0 still has to give six items, the president included. The loop below indexes
    // items 0 to 5, so a wrong count must stop the test.
    ASSERT_EQ(org->PointCount(), 6);
    const char* roles[] = {"President", "Sales Director", "Product Manager\rUSA", "Asian Sales", "Human Relations", "Assistant"};
    // Each entry is the index of the item above, with -1 for the top. "Asian Sales" (3) hangs
    // under "Product Manager" (2), and "Assistant" (5) under "Human Relations" (4).
    const int superiors[] = {-1, 0, 0, 2, 0, 4};
    for (int i = 0; i < 6; ++i) {
        const std::string text = org->Item(i)->Text();
        // The text is a name, a carriage return and the role. Only the first return is cut at, so
        // the role "Product Manager\rUSA" keeps the one inside it.
        EXPECT_EQ(text.substr(text.find('\r') + 1), roles[i]) << i;
        EXPECT_NE(text.find(' '), std::string::npos) << text;
        EXPECT_EQ(org->Item(i)->Superior(), superiors[i]) << i;
    }
    auto* cloud = seriestest::AddSeriesTo<TTagCloudSeries>(chart);
    cloud->FillSampleValues(12);
    ASSERT_EQ(cloud->PointCount(), 12);
    // The sample words must come in ascending order. Each is compared with the one before it,
    // hence the start at 1, and equal neighbours pass.
    for (int i = 1; i < 12; ++i) EXPECT_LE(cloud->Labels().GetLabelText(i - 1), cloud->Labels().GetLabelText(i)) << i;
}

// As a user does: the gallery's page, the mini chart of the type double-clicked, a new series on
// the chart with the gallery's sample items.
TEST(HierarchySeriesGallery, ChosenFromTheirGalleryPages)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        const char* Page;
    } cases[] = {
        {&TOrgSeries::StaticClass(), "Extended"},
        {&TTagCloudSeries::StaticClass(), "Other"},
    };
    for (const auto& c : cases) {
        TChart chart;
        // Starts in 3D so that the last check of the loop can see the tag cloud turn it off.
        chart.SetView3D(true);
        // Tells a type that the gallery never offered from one that was double-clicked but gave no
        // series.
        bool found = false;
        qbtest::WhenModal([&](QWidget* window) {
            auto* gallery = static_cast<TDuvGallery*>(window);
            // Tab texts can carry the '&' that marks a shortcut letter, so it is removed before
            // the comparison with the plain page name.
            for (int i = 0; i < gallery->TabPages->count(); ++i)
                if (gallery->TabPages->tabText(i).remove('&') == c.Page) gallery->TabPages->setCurrentIndex(i);
            // Lets the events queued by the page change run before the panel's charts are read.
            QApplication::processEvents();
            TChartGalleryPanel* panel = gallery->ChartGalleryPanel1;
            for (int i = 0; i < panel->Charts().Count(); ++i) {
                TGalleryChart* mini = panel->GetChart(i);
                // A mini chart may have no series, so the count is tested before GetSeries(0). The
                // class is compared by the address of its type info, which matches this exact
                // class and not one derived from it.
                if (mini->CountSeries() == 0 || &mini->GetSeries(0)->ClassType() != c.Class) continue;
                found = true;
                // The double-click is the user's choice and ends the search. The return skips the
                // reject below, which would cancel that choice.
                QTest::mouseDClick(mini->Host(), Qt::LeftButton, {}, mini->Host()->rect().center());
                return;
            }
            // Reached only when no mini chart matched. It closes the gallery so that the call
            // waiting on it returns and the test can report the type as not found.
            gallery->reject();
        });
        TChartSeries* series = CreateSeriesFromGallery(nullptr, nullptr, &chart, false, false);
        ASSERT_TRUE(found) << c.Class->Name();
        ASSERT_NE(series, nullptr) << c.Class->Name();
        EXPECT_EQ(&series->ClassType(), c.Class);
        EXPECT_EQ(series->ParentChart(), &chart);
        if (c.Class == &TTagCloudSeries::StaticClass()) {
            EXPECT_FALSE(chart.View3D());
        }
    }
}

// The organisation chart's mini chart on the gallery page draws every box inside itself, as
// the gallery shows it (with QB_EDITOR_SHOTS naming a folder, its picture goes there).
TEST(HierarchySeriesGallery, OrgChartPreviewStaysInsideItsMiniChart)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    bool found = false;
    qbtest::WhenModal([&](QWidget* window) {
        auto* gallery = static_cast<TDuvGallery*>(window);
        for (int i = 0; i < gallery->TabPages->count(); ++i)
            if (gallery->TabPages->tabText(i).remove('&') == "Extended") gallery->TabPages->setCurrentIndex(i);
        QApplication::processEvents();
        TChartGalleryPanel* panel = gallery->ChartGalleryPanel1;
        for (int i = 0; i < panel->Charts().Count(); ++i) {
            TGalleryChart* mini = panel->GetChart(i);
            // The count is tested first so that an empty mini chart gives a null pointer instead
            // of a read of series 0.
            auto* org = mini->CountSeries() > 0 ? dynamic_cast<TOrgSeries*>(mini->GetSeries(0)) : nullptr;
            if (!org) continue;
            found = true;
            // Grabbing makes the widget paint itself, so the boxes are read below after a drawing
            // at the mini chart's real size.
            const QImage picture = mini->Host()->grab().toImage();
            if (const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS"); !shots.isEmpty())
                picture.save(shots + "/gallery-org-chart.png");
            // Without items the loop below would check nothing and still pass.
            ASSERT_GT(org->Items()->Count(), 0);
            for (int k = 0; k < org->Items()->Count(); ++k) {
                const TRect b = org->Item(k)->Bounds;
                SCOPED_TRACE(org->Item(k)->Text());
                EXPECT_GE(b.Left, 0);
                EXPECT_GE(b.Top, 0);
                EXPECT_LE(b.Right, mini->Width());
                EXPECT_LE(b.Bottom, mini->Height());
            }
        }
        // Here the gallery is always cancelled, since only the preview matters and no series is
        // wanted on the chart.
        gallery->reject();
    });
    CreateSeriesFromGallery(nullptr, nullptr, &chart, false, false);
    // The box checks sit inside the search, so a gallery without the organisation chart would skip
    // them all. This line makes that a failure.
    EXPECT_TRUE(found);
}

// One chart with each class, every setting the issue names off its default.
void BuildHierarchyChart(TChart& chart)
{
    auto* org = new TOrgSeries(&chart);
    org->SetName("Org1");
    org->SetParentChart(&chart);
    // The second argument is the index of an item added earlier, or -1 for the top. "Left\rWing"
    // and "Right" hang under item 0, and "Under" hangs under item 2, "Right".
    org->AddOrgItem("Head", -1);
    org->AddOrgItem("Left\rWing", 0);
    org->AddOrgItem("Right", 0);
    org->AddOrgItem("Under", 2);
    // Items 1 and 3 get a format of their own through GetFormat. Items 0 and 2 are left alone on
    // purpose, as the reading test expects PeekFormat to be null for them after loading.
    TOrgShape* own = org->Item(1)->GetFormat();
    own->SetColor(0x80FF80);
    own->Font()->SetSize(11);
    TOrgShape* fixed = org->Item(3)->GetFormat();
    // Automatic size is switched off in the item's format, while width and height are set on the
    // item itself, so the file has to carry both places.
    fixed->SetAutoSize(false);
    org->Item(3)->SetWidth(90);
    org->Item(3)->SetHeight(24);
    org->Spacing()->SetHorizontal(20);
    org->Spacing()->SetVertical(30);
    org->SetLineStyle(lsDiagonal);
    org->Format()->SetColor(0xE0E0FF);

    auto* map = new TTreeMapSeries(&chart);
    map->SetName("TreeMap1");
    map->SetParentChart(&chart);
    map->AddTreeMapItem("All", -1, 10);
    map->AddTreeMapItem("Part", 0, 4);
    // The only tree map item given a colour of its own; the reading test looks for it as the
    // stored colour of point 2.
    map->AddTreeMapItem("Rest", 0, 6, 0x0000FF);
    map->SetColorStyle(csByValue);
    map->SetMapStyle(tmStrip);
    map->Palette()->SetStartColor(0x00FFFF);
    map->SetPaletteSteps(20);

    auto* cloud = new TTagCloudSeries(&chart);
    cloud->SetName("Cloud1");
    cloud->SetParentChart(&chart);
    cloud->AddTag("quick", 5);
    cloud->AddTag("brown", 9);
    cloud->AddTag("fox", 2);
    // "brown" and "fox" contain the letter, "quick" does not, so the filter leaves out one word of
    // the three.
    cloud->SetFilter("o");
    cloud->Font()->SetSize(24);
    cloud->Font()->SetName("Courier New");
    cloud->SetTagSeparation(12);
}

TEST(HierarchySeriesFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    BuildHierarchyChart(chart);
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.CountSeries(), 3);

        auto* org = dynamic_cast<TOrgSeries*>(loaded.GetSeries(0));
        ASSERT_NE(org, nullptr);
        ASSERT_EQ(org->Items()->Count(), 4);
        const int superiors[] = {-1, 0, 0, 2};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(org->Item(i)->Superior(), superiors[i]) << i;
        EXPECT_EQ(org->Item(1)->Text(), "Left\rWing");
        ASSERT_NE(org->Item(1)->PeekFormat(), nullptr);
        EXPECT_EQ(org->Item(1)->PeekFormat()->Color(), 0x80FF80);
        EXPECT_EQ(org->Item(1)->PeekFormat()->Font()->Size(), 11);
        // Reads with PeekFormat, because GetFormat is the call that gives an item its own format
        // and would spoil the check for null.
        EXPECT_EQ(org->Item(0)->PeekFormat(), nullptr);
        EXPECT_EQ(org->Item(2)->PeekFormat(), nullptr);
        ASSERT_NE(org->Item(3)->PeekFormat(), nullptr);
        EXPECT_FALSE(org->Item(3)->PeekFormat()->AutoSize());
        EXPECT_EQ(org->Item(3)->Width(), 90);
        EXPECT_EQ(org->Item(3)->Height(), 24);
        EXPECT_EQ(org->Spacing()->Horizontal(), 20);
        EXPECT_EQ(org->Spacing()->Vertical(), 30);
        EXPECT_EQ(org->LineStyle(), lsDiagonal);
        EXPECT_EQ(org->Format()->Color(), 0xE0E0FF);

        auto* map = dynamic_cast<TTreeMapSeries*>(loaded.GetSeries(1));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->ColorStyle(), csByValue);
        EXPECT_EQ(map->MapStyle(), tmStrip);
        EXPECT_EQ(map->Palette()->StartColor(), 0x00FFFF);
        EXPECT_EQ(map->PaletteSteps(), 20);
        EXPECT_EQ(map->StoredPointColor(2), 0x0000FF);
        EXPECT_EQ(map->Items()->Count(), 3);

        auto* cloud = dynamic_cast<TTagCloudSeries*>(loaded.GetSeries(2));
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->Filter(), "o");
        EXPECT_EQ(cloud->Font()->Size(), 24);
        EXPECT_EQ(cloud->Font()->Name(), "Courier New");
        EXPECT_EQ(cloud->TagSeparation(), 12);
        // "brown" was added second and must still be label 1. Had the filter "o" removed "quick"
        // from the saved data, "brown" would have moved up to 0.
        EXPECT_EQ(cloud->Labels().GetLabelText(1), "brown");
    });
}

TEST(HierarchySeriesFiles, DefaultsAreNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    // The list type is spelled out because the two pointers have different types, from which the
    // compiler cannot deduce a common element type.
    for (TChartSeries* series : std::initializer_list<TChartSeries*>{new TOrgSeries(&chart), new TTagCloudSeries(&chart)}) {
        series->SetName(series->ClassName().substr(1) + "1");
        series->SetParentChart(&chart);
    }
    // Gives the file one item to write, so that the search for "Format = " also covers an item
    // without a format of its own.
    static_cast<TOrgSeries*>(chart.GetSeries(0))->AddOrgItem("A", -1);
    const std::string text = toolstest::Saved(chart, true);
    // Plain text search through the whole saved chart: a listed name fails the test wherever it
    // turns up, even inside a longer property name or under another object.
    for (const char* name : {"LineStyle", "ShowInLegend", "Vertical", "TagSeparation", "EndColor", "Filter", "Format = ",
                             "TextAlignment", "CustomPosition"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

// The fuzz target's seeds: the chart above, and the same with hostile superiors, item counts,
// spacing and palette.
TEST(HierarchySeriesFiles, FuzzSeedsHoldTheCharts)
{
    seriesexttest::StartSeriesExtModules();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The casts are unchecked and hold only for charts from BuildHierarchyChart, where the
    // organisation chart is series 0 and the tree map series 1.
    auto org = [](TChart& c) { return static_cast<TOrgSeries*>(c.GetSeries(0)); };
    auto map = [](TChart& c) { return static_cast<TTreeMapSeries*>(c.GetSeries(1)); };
    const struct {
        const char* Name;
        std::function<void(TChart&)> Change;
    } variants[] = {
        {"all-classes", [](TChart&) {}},
        {"cycle",
         [&](TChart& c) {
             // Closes a ring: item 0 now hangs under 3, which hangs under 2, which hangs under 0.
             // The next line makes a ring of two in the tree map, 0 under 1 and 1 under 0.
             org(c)->XValues()->SetValueAt(0, 3);
             map(c)->XValues()->SetValueAt(0, 1);
         }},
        {"self", [&](TChart& c) { org(c)->XValues()->SetValueAt(2, 2); }},
        {"past-end",
         [&](TChart& c) {
             // The superior is stored as a double, so it can hold 4000000000, which does not fit a
             // signed 32-bit integer. The 17 below does fit but lies past the tree map's three
             // items.
             org(c)->XValues()->SetValueAt(1, 4000000000.0);
             map(c)->XValues()->SetValueAt(2, 17);
         }},
        {"nan",
         [&](TChart& c) {
             // NaN makes every ordered comparison false, so a test such as "below 0 or past the
             // count" does not catch it. The tree map gets one as a superior and one as a value.
             org(c)->XValues()->SetValueAt(3, nan);
             map(c)->XValues()->SetValueAt(1, nan);
             map(c)->YValues()->SetValueAt(2, nan);
         }},
        {"more-items", [&](TChart& c) {
             // Adds to the collection directly and not through AddOrgItem, so these three items
             // come without a text or a superior.
             for (int k = 0; k < 3; ++k) org(c)->Items()->Add();
         }},
        {"negative-spacing",
         [&](TChart& c) {
             org(c)->Spacing()->SetHorizontal(-500);
             // One above the lowest 32-bit integer, so subtracting even 2 from it leaves the
             // range.
             org(c)->Spacing()->SetVertical(-2147483647);
             map(c)->Spacing()->SetHorizontal(-40);
         }},
        {"palette-zero", [&](TChart& c) { map(c)->SetPaletteSteps(0); }},
    };
    for (const auto& v : variants) {
        // Each variant starts from a newly built chart, so changes do not pile up and a seed holds
        // just the one its name stands for.
        TChart chart;
        BuildHierarchyChart(chart);
        v.Change(chart);
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_HierarchySeries", v.Name);
    }
}

}  // namespace
