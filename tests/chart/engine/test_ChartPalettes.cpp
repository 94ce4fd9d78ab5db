/*
 * Checks the colour palettes of the chart: the built-in lists and their names, how a palette
 * colours the series, and which palette a new chart starts with. A chart takes its first palette
 * from an editor option, so the tests write that option before they build one and count how often
 * the settings store is read. Index 0 stands for the library's default colours, 1 to 19 for the
 * built-in lists, -1 for none and -2 for a custom list. A series takes a palette colour as long as
 * its own is clDefault.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/ClassRegistry.h"
#include "support/TestSupport.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

namespace {

// A series that takes the colour the chart picks for it from the palette.
class TPaletteTestSeries : public enginetest::TTestSeries {
    QB_CLASS(TPaletteTestSeries, enginetest::TTestSeries)
public:
    // Made without an owner, because the tests keep these series as locals. Passing clDefault asks
    // the chart for a colour; any other value is the series' own.
    explicit TPaletteTestSeries(TColor color) : TTestSeries(nullptr) { SeriesColor = color; }
    ~TPaletteTestSeries() override
    {
        // The tests declare a series after its chart, so it goes first and has to leave the chart,
        // which would otherwise keep a pointer to a destroyed series.
        if (ParentChart()) SetParentChart(nullptr);
    }
    void SetAutoColor(TColor color) override { SeriesColor = color; }
};

// Each test reads and writes the editor options in a settings store of its own.
class ChartPalettesTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
    }
    // A chart that starts with the library's default palette and no series.
    static TComponentPtr<TChart> ChartWithPalette(int index)
    {
        // Written before the chart is made, since the constructor reads it. With no option stored
        // the chart would start with palette 13 and its colours.
        WriteEditorInteger("DefaultPalette", 0);
        auto chart = MakeComponent<TChart>();
        chart->SetColorPaletteIndex(index);
        return chart;
    }

private:
    // The test framework builds a new fixture for each test, so an option written by one test is
    // not seen by the next.
    qbtest::ScopedConfigDir config_;
};

// Colours as the stored charts hold them: red in the lowest byte.
TEST_F(ChartPalettesTest, BuiltInPalettesHoldTheirColours)
{
    // The index is the number a chart keeps as its ColorPaletteIndex, so both the order of the
    // palettes and the order of the colours within them must hold.
    const struct {
        int index;
        const char* name;
        std::vector<TColor> colors;
    } palettes[] = {
        {1, "Excel",
         {0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000,
          0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC,
          0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF}},
        {2, "Victorian",
         {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9, 0x51798C, 0xB7CDD8, 0x536508,
          0x7BD8F7, 0x846401}},
        {3, "Pastels",
         {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999, 0xCCCCFF, 0x66CCFF,
          0xFFCCCC, 0x9999FF, 0x99FFFF, 0xFFCC99, 0xCCFFCC}},
        {4, "Solid",
         {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF}},
        {5, "Classic",
         {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x808000,
          0x000080, 0x800080, 0x008080}},
        {6, "Web",
         {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080}},
        {7, "Modern",
         {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC, 0x99CCFF, 0xFF6699,
          0xCCCCCC, 0xCCFF66, 0xFF9966, 0x996699, 0xFFCCCC}},
        {8, "Rainbow",
         {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
          0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
          0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC}},
        {9, "Win. XP",
         {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829, 0x0094B7, 0x00865A,
          0x0046D2, 0xFAE5D3, 0xD8D8D8, 0x7B715F}},
        {10, "Mac OS",
         {0xFFFFFF, 0x05F3FC, 0x0264FF, 0x0608DD, 0x8408F2, 0xA50046, 0xD40000, 0xEAAB02, 0x14B71F,
          0x116400, 0x052C56, 0x3A7190, 0xC0C0C0, 0x808080, 0x404040, 0x000000}},
        {11, "Win. Vista",
         {0xD21F00, 0x0102E0, 0x02661E, 0x7ECDE8, 0xACABAF, 0xD9D0A4, 0x3C3B3D, 0x31DD95, 0x01009E,
          0x74F7DC, 0xFDFD45, 0x748ED1, 0x91D8A0, 0x657AD5, 0xD99596}},
        {12, "Gray scale",
         {0xF0F0F0, 0xE0E0E0, 0xD0D0D0, 0xC0C0C0, 0xB0B0B0, 0xA0A0A0, 0x909090, 0x808080, 0x707070,
          0x606060, 0x505050, 0x404040, 0x303030, 0x202020, 0x101010}},
        {13, "Opera",
         {0xA36644, 0x359CF3, 0x144CF1, 0xA8974E, 0x6B402B, 0x637B1D, 0x0E08B3, 0x5DC0F2, 0x9EB75D,
          0x707070, 0x8DEAF3, 0xB4B4B4}},
        {14, "Warm",
         {0x8DEAF3, 0x5DC0F2, 0x359CF3, 0x1C81F5, 0x156BF3, 0x144CF1, 0x0A18E6, 0x0E08B3}},
        {15, "Cool",
         {0x6B402B, 0x8C543B, 0xA36644, 0xA8974E, 0x9EB75D, 0x8AA041, 0x7D922B, 0x637B1D}},
        {16, "BlackIsBack",
         {0x5AE6C8, 0xDC965A, 0x285AE6, 0x0FA0E6}},
        {17, "Metro",
         {0xFF00A2, 0x9700FF, 0xA9AB00, 0x26BF8C, 0x0050A0, 0xB871E6, 0x0996F0, 0xE2A11B, 0x0014E5,
          0x339933}},
        {18, "iOS",
         {0xFDCC48, 0x4DCD86, 0x9A9A9A, 0x84D2F7, 0x985F46, 0x415FA6, 0x487B9C, 0xD2618C, 0xAC8E75,
          0x0489FF, 0x3E39E2, 0x97D1B5}},
        {19, "Android",
         {0xE5B533, 0xCC66AA, 0x00CC99, 0x33BBFF, 0x4444FF, 0xCC9900, 0xCC3399, 0x009966, 0x0088FF,
          0x0000CC, 0xE5C488, 0xDEB1CF, 0x00FFCC, 0x91ECFF, 0xBBBBFF}},
    };
    for (const auto& palette : palettes) {
        SCOPED_TRACE(palette.name);
        // Compares whole lists, so a missing, extra or swapped colour fails as well as a wrong
        // one.
        EXPECT_EQ(TColorPalettes::BuiltInPalette(palette.index), palette.colors);
        EXPECT_EQ((*ChartPaletteNames)[palette.index], palette.name);
    }
    // Numbers without a built-in list give an empty one instead of failing: the default 0, the two
    // negative values, and 20, one past the last palette.
    for (int index : {0, -1, -2, 20}) EXPECT_TRUE(TColorPalettes::BuiltInPalette(index).empty()) << index;
}

TEST_F(ChartPalettesTest, PickerListsDefaultThenEveryPalette)
{
    TStringList picker;
    ChartPaletteNames->AddNamesTo(picker, true);
    ASSERT_EQ(picker.Count(), 21);
    EXPECT_EQ(picker[0], "Default");
    EXPECT_EQ(picker[1], DuvMsgPaletteLibrary);
    EXPECT_EQ(picker[14], "Opera");
    EXPECT_EQ(picker[20], "Android");

    TStringList plain;
    ChartPaletteNames->AddNamesTo(plain, false);
    // Without the extra entry the line number equals the palette index again.
    ASSERT_EQ(plain.Count(), 20);
    EXPECT_EQ(plain[19], "Android");

    // Overrides nothing but Apply, so the description below comes from the base class.
    struct TPlainTheme : TChartTheme {
        void Apply() override {}
    } theme;
    std::string description;
    theme.Description(description);
    EXPECT_EQ(description, "Default");
}

TEST_F(ChartPalettesTest, ApplyPaletteRecoloursOnlyDefaultColouredSeries)
{
    auto chart = ChartWithPalette(5);
    constexpr TColor kOwnColor = 0x123456;
    TPaletteTestSeries own(kOwnColor), automatic(clDefault);
    // The series with its own colour joins first. The other still gets the first colour of the
    // palette, which shows that an own colour uses up no palette entry.
    own.SetParentChart(chart.get());
    automatic.SetParentChart(chart.get());

    TColorPalettes::ApplyPalette(chart.get(), 16);
    EXPECT_EQ(chart->ColorPaletteIndex(), 16);
    EXPECT_EQ(chart->CustomPalette, (std::vector<TColor>{0x5AE6C8, 0xDC965A, 0x285AE6, 0x0FA0E6}));
    EXPECT_EQ(own.SeriesColor, kOwnColor);
    EXPECT_EQ(automatic.SeriesColor, 0x5AE6C8);

    // The colour given above now counts as the series' own, so it has to go back to clDefault
    // before a second palette can reach it.
    automatic.SeriesColor = clDefault;
    // Palette 0 leaves the chart's list empty, and the colour comes from the library's default
    // palette instead.
    TColorPalettes::ApplyPalette(chart.get(), 0);
    EXPECT_EQ(chart->ColorPaletteIndex(), 0);
    EXPECT_TRUE(chart->CustomPalette.empty());
    EXPECT_EQ(own.SeriesColor, kOwnColor);
    EXPECT_EQ(automatic.SeriesColor, DefaultPaletteColor(0));
}

TEST_F(ChartPalettesTest, NewChartTakesTheEditorsDefaultPalette)
{
    {
        TChart chart;  // no option stored
        EXPECT_EQ(chart.ColorPaletteIndex(), 13);
        EXPECT_EQ(chart.CustomPalette, TColorPalettes::BuiltInPalette(13));
        TPaletteTestSeries series(clDefault);
        series.SetParentChart(&chart);
        // Joining the chart is followed by this call, which gives a colour to series that are
        // still at clDefault.
        chart.ResolveDefaultColors();
        EXPECT_EQ(series.SeriesColor, 0xA36644);  // the first "Opera" colour
    }
    // A stored 0 differs from no option at all: the next chart starts with palette 0 and an empty
    // list, not with 13.
    WriteEditorInteger("DefaultPalette", 0);
    TChart chart;
    EXPECT_EQ(chart.ColorPaletteIndex(), 0);
    EXPECT_TRUE(chart.CustomPalette.empty());
}

// The default palette is read from the settings store once per change, not once per chart; an
// edit of the settings file is still seen by the next chart.
TEST_F(ChartPalettesTest, NewChartsLookUpTheDefaultPaletteOncePerChange)
{
    WriteEditorInteger("DefaultPalette", 4);
    {
        TChart first;
        EXPECT_EQ(first.ColorPaletteIndex(), 4);
    }
    // Taken after the first chart, which may have had to read the store because the option had
    // just been written.
    int reads = EditorOptionStoreReads();
    for (int i = 0; i < 5; ++i) {
        TChart chart;
        EXPECT_EQ(chart.ColorPaletteIndex(), 4);
    }
    EXPECT_EQ(EditorOptionStoreReads(), reads);
    // The file is edited directly, past WriteEditorInteger, so the store isn't told of the change
    // and has to notice it by itself.
    const std::string file = std::string(std::getenv("QUELLBROOK_CONFIG_DIR")) + "/HKEY_CURRENT_USER.ini";
    std::string bytes = qbtest::ReadFileBytes(file);
    const std::size_t at = bytes.find("DefaultPalette=dword:00000004");
    ASSERT_NE(at, std::string::npos) << bytes;
    // 29 is the length of the text found: 15 characters up to the equals sign, 6 for "dword:" and
    // 8 digits. The new text is just as long, so the size of the file doesn't give the edit away.
    bytes.replace(at, 29, "DefaultPalette=dword:00000007");
    qbtest::WriteFileBytes(file, bytes);
    TChart edited;
    EXPECT_EQ(edited.ColorPaletteIndex(), 7);
}

// No panel class looks an option up again when nothing changed: its second instance is made
// from what the first one read.
TEST_F(ChartPalettesTest, EveryPanelClassReadsTheOptionsOncePerChange)
{
    int walked = 0;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(name);
        // Abstract classes can't be created, and classes that don't descend from the panel are
        // outside this test.
        if (info.IsAbstract() || !info.InheritsFrom(TCustomDuvPanel::StaticClass())) continue;
        SCOPED_TRACE(name);
        ++walked;
        // Created and destroyed at once. This first instance may read the store; the second, made
        // after the count is taken, may not.
        std::unique_ptr<TPersistent>(info.Create()).reset();
        const int reads = EditorOptionStoreReads();
        std::unique_ptr<TPersistent>(info.Create()).reset();
        EXPECT_EQ(EditorOptionStoreReads(), reads);
    }
    // Guards against an empty walk, which would pass without having checked a single class.
    EXPECT_GT(walked, 0);
}

// Switching to -2 copies the colours in use into the chart's own list. From 5 these are the
// built-in colours; 0 and -1 have no list in the chart, so the library's default colours are
// copied.
TEST_F(ChartPalettesTest, SwitchingToCustomKeepsTheColoursInUse)
{
    const struct {
        int from;
        std::vector<TColor> kept;
    } cases[] = {
        {5, TColorPalettes::BuiltInPalette(5)},
        {0, DefaultColorPalette},
        {-1, DefaultColorPalette},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.from);
        auto chart = ChartWithPalette(k.from);
        // An own colour, so the switch must leave it alone.
        TPaletteTestSeries series(clNavy);
        series.SetParentChart(chart.get());
        chart->SetColorPaletteIndex(-2);
        EXPECT_EQ(chart->ColorPaletteIndex(), -2);
        EXPECT_EQ(chart->CustomPalette, k.kept);
        EXPECT_EQ(series.SeriesColor, clNavy);
    }
}

TEST_F(ChartPalettesTest, StoredCustomPaletteWithoutColoursMeansNone)
{
    // Starts from 0, so the -1 expected below can only come from reading the text.
    auto chart = ChartWithPalette(0);
    enginetest::ReadComponentText(*chart, "object Chart1: TChart\n"
                                          "  ColorPaletteIndex = -2\n"
                                          "  ColorPalette = ()\n"
                                          "end\n");
    EXPECT_EQ(chart->ColorPaletteIndex(), -1);
    EXPECT_TRUE(chart->CustomPalette.empty());

    // Stored colours come back as the custom palette.
    auto other = ChartWithPalette(0);
    // The numbers are decimal: 255 fills the lowest byte and is clRed, 65280 fills the second and
    // is clLime. With colours present the index stays -2.
    enginetest::ReadComponentText(*other, "object Chart1: TChart\n"
                                          "  ColorPaletteIndex = -2\n"
                                          "  ColorPalette = (\n    255\n    65280)\n"
                                          "end\n");
    EXPECT_EQ(other->ColorPaletteIndex(), -2);
    EXPECT_EQ(other->CustomPalette, (std::vector<TColor>{clRed, clLime}));
}

}  // namespace
