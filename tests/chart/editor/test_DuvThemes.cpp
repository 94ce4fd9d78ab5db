/*
 * Applies each chart theme to a small fixed chart and checks what comes out: property values,
 * palettes, fonts, saved bytes and finally drawn pixels. Before a test touches a theme it starts
 * the editor modules, either directly or by building the fixture, whose first member does so. Two
 * pieces of program-wide state are changed on the way, the global ThemesList and the registered
 * tool classes, and the tests that change them put them back for the others. The later tests build
 * on each other's idea: a property table per theme, a reference picture per theme, then single
 * pixels compared with the colours the properties promise.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/editor/DuvThemes.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// The chart the themes are tried on: 600 x 400, a bar and a line series of five fixed points,
// a title, a legend and the two axes the series use.
struct TThemeFixture {
    // Before any series exists: the series take their value-list names from the text tables.
    bool Started = (editortest::StartEditorModules(), true);
    // The chart and both series are created with this component as owner, which is why they are
    // held as plain pointers and never deleted here. Tests also find the series by name through
    // it.
    TComponentPtr<TComponent> Owner{new TComponent(nullptr)};
    TChart* Chart = new TChart(Owner.get());
    TBarSeries* Bar = new TBarSeries(Owner.get());
    TLineSeries* Line = new TLineSeries(Owner.get());
    TThemeFixture()
    {
        Chart->SetName("Chart1");
        Chart->SetBounds(0, 0, 600, 400);
        Chart->Title()->AssignText("Sales");
        // The names Series1 and Series2 matter: property paths in the tables begin with them and
        // are resolved by FindComponent on the owner.
        Bar->SetName("Series1");
        Line->SetName("Series2");
        Bar->SetParentChart(Chart);
        Line->SetParentChart(Chart);
        // The line mirrors the bars as 7 - y, giving 4, 2, 5, 1, 3. At index 3 the bar reaches 6
        // while the line is down at 1, which keeps the middle of that bar free for the colour
        // sampling.
        const double ys[] = {3, 5, 2, 6, 4};
        for (int i = 0; i < 5; ++i) {
            Bar->AddPointXY(i, ys[i]);
            Line->AddPointXY(i, 7 - ys[i]);
        }
    }
    // Saves the whole chart to memory, so comparing two results shows whether anything that is
    // saved has changed, without naming single properties.
    std::string Text() const
    {
        TMemoryStream stream;
        SaveChartToStream(*Chart, stream, true, true);
        return stream.Bytes();
    }
    // Paths start at the chart, as in "Legend.Font.Name". Series properties are not reached this
    // way; they need the series object as root.
    TVariant Get(const std::string& path) const { return GetPropValue(Chart, path); }
};

// Lists the looks the themes load, then loads them.
class TRecordingThemesList : public TThemesList {
public:
    std::vector<std::string> Names;
    // The name is noted before the inherited call, so the list keeps the order of loading, and the
    // look is still really applied to the chart.
    void ApplyThemeResource(TCustomChart* chart, const std::string& resourceName) override
    {
        Names.push_back(resourceName);
        TThemesList::ApplyThemeResource(chart, resourceName);
    }
};

// Only the resource loading test walks this list, and it is independent of ThemesList: a new
// theme's resource is not covered there until its name is added here.
const char* const kResources[] = {"DUVDEFAULTTHEME",  "DUVEXCELTHEME",   "DUVCLASSICTHEME",      "DUVBUSINESSTHEME",
                                  "DUVWEBTHEME",      "DUVWINDOWSTHEME", "DUVBLUESKYTHEME",      "DUVFACTSTHEME",
                                  "DUVFLATTHEME",     "DUVOPERATHEME",   "DUVBLACKISBLACKTHEME", "DUVGRAYSCALETHEME",
                                  "DUVSPEEDTHEME"};

}  // namespace

TEST(DuvThemes, ListOffersThirteenThemesInOrder)
{
    editortest::StartEditorModules();
    const std::pair<const char*, const char*> expected[] = {
        {"TDefaultTheme", "Plotwise default"}, {"TExcelTheme", "Microsoft\u00ae Excel"}, {"TClassicTheme", "Classic"},
        {"TBusinessTheme", "Business"},        {"TWebTheme", "Web"},                     {"TWindowsXPTheme", "Windows"},
        {"TBlueSkyTheme", "Blues"},            {"TFactsTheme", "Facts"},                 {"TFlatTheme", "Flat"},
        {"TOperaTheme", "Opera"},              {"TBlackIsBackTheme", "BlackIsBack"},     {"TGrayscaleTheme", "Gray scale"},
        {"TSpeedTheme", "Speed"}};
    // Asserted rather than expected, because the loop below indexes both the list and the table up
    // to 12.
    ASSERT_EQ(ThemesList->Count(), 13);
    for (int i = 0; i < 13; ++i) {
        const TClassInfo* info = ThemesList->ThemeAt(i);
        EXPECT_EQ(info->Name(), expected[i].first);
        // The cast to TChartTheme two lines down is unchecked, so it relies on each class in the
        // list deriving from TChartTheme. The instance is freed at the end of each pass.
        std::unique_ptr<TPersistent> theme(info->Create(nullptr));
        std::string text;
        static_cast<TChartTheme*>(theme.get())->Description(text);
        EXPECT_EQ(text, expected[i].second) << info->Name();
    }
    // Positions 3 and 5 are TBusinessTheme and TWindowsXPTheme. The chain from Windows through
    // Business to the default theme is what makes their looks build on each other.
    EXPECT_TRUE(ThemesList->ThemeAt(3)->InheritsFrom(TDefaultTheme::StaticClass()));
    EXPECT_TRUE(ThemesList->ThemeAt(5)->InheritsFrom(TBusinessTheme::StaticClass()));
    // Valid positions run from 0 to 12, so 13 is the first one past the end and has to throw.
    EXPECT_THROW(ThemesList->ThemeAt(13), EListError);
}

// A theme applies its parents' looks first.
TEST(DuvThemes, DerivedThemesApplyTheirParentsLooksFirst)
{
    TThemeFixture f;
    struct TCase {
        const TClassInfo& Theme;
        std::vector<std::string> Names;
    };
    const TCase cases[] = {
        {TClassicTheme::StaticClass(), {"DUVCLASSICTHEME"}},
        {TBusinessTheme::StaticClass(), {"DUVDEFAULTTHEME", "DUVBUSINESSTHEME"}},
        {TWebTheme::StaticClass(), {"DUVDEFAULTTHEME", "DUVWEBTHEME"}},
        {TWindowsXPTheme::StaticClass(), {"DUVDEFAULTTHEME", "DUVBUSINESSTHEME", "DUVWINDOWSTHEME"}},
    };
    // Themes load their looks through the global list, so putting a recording list in its place is
    // enough to see the loads. The real list is parked here meanwhile.
    std::unique_ptr<TThemesList> saved = std::move(ThemesList);
    for (const TCase& c : cases) {
        auto recording = std::make_unique<TRecordingThemesList>();
        // The plain pointer is taken before ownership moves to the global. It is valid only until
        // the next pass assigns a new list, which destroys this one, so the names are compared
        // within the same pass.
        TRecordingThemesList* list = recording.get();
        ThemesList = std::move(recording);
        ApplyChartTheme(c.Theme, f.Chart, -1);
        EXPECT_EQ(list->Names, c.Names) << c.Theme.Name();
    }
    // Other tests use the global list, so it must be back before this one ends. The check in the
    // loop is an EXPECT, which lets a mismatch be reported without leaving the function early.
    ThemesList = std::move(saved);
}

TEST(DuvThemes, PaletteIndexMinusOneKeepsTheThemesPalette)
{
    TThemeFixture f;
    ApplyChartTheme(TClassicTheme::StaticClass(), f.Chart, -1);
    EXPECT_EQ(f.Chart->ColorPaletteIndex(), 5);
    // The same chart is themed a second time: with -1 the theme's own palette, 5 for Classic,
    // stood, while an index of 0 or more such as 3 replaces it.
    ApplyChartTheme(TClassicTheme::StaticClass(), f.Chart, 3);
    EXPECT_EQ(f.Chart->ColorPaletteIndex(), 3);
}

TEST(DuvThemes, EveryThemeResourceLoadsWithNothingSkipped)
{
    editortest::StartEditorModules();
    for (const char* name : kResources) {
        std::unique_ptr<TStream> stream = FindResourceStream(name);
        // The stream is dereferenced below, so a resource that is not found has to end the test
        // here.
        ASSERT_TRUE(stream) << name;
        TComponentPtr<TChart> chart(new TChart(nullptr));
        const std::vector<std::string> skipped = LoadChartFromStream(*chart, *stream);
        // The loader returns what it could not place in the chart. The first entry goes into the
        // message, and the condition keeps front() from being called on an empty vector.
        EXPECT_TRUE(skipped.empty()) << name << ": " << (skipped.empty() ? "" : skipped.front());
        EXPECT_EQ(chart->DefaultCanvas(), "TGDIPlusCanvas") << name;
    }
}

// Cells the theme tables state, read back from the themed fixture chart.
TEST(DuvThemes, ThemesGiveTheirTellingSettings)
{
    // One expectation: the theme to apply, the property to read, and the value it must then have.
    // A path beginning with "Series" names a component of the fixture's owner, other paths start
    // at the chart.
    struct TCell {
        const TClassInfo& Theme;
        const char* Path;
        TVariant Value;
    };
    const TCell cells[] = {
        {TClassicTheme::StaticClass(), "BackWall.Color", 0xFFFFFF},
        {TClassicTheme::StaticClass(), "LeftWall.Size", 8},
        {TClassicTheme::StaticClass(), "BottomWall.Dark3D", false},
        {TClassicTheme::StaticClass(), "Title.Font.Name", "Times New Roman"},
        {TClassicTheme::StaticClass(), "Title.Font.Height", -16},
        {TClassicTheme::StaticClass(), "Legend.Transparent", true},
        {TClassicTheme::StaticClass(), "BottomAxis.GridCentered", true},
        {TClassicTheme::StaticClass(), "Series1.Marks.Font.Name", "Times New Roman"},
        {TBusinessTheme::StaticClass(), "Border.Width", 6},
        {TBusinessTheme::StaticClass(), "BorderRound", 10},
        {TBusinessTheme::StaticClass(), "Series1.Marks.Gradient.Visible", true},
        {TBusinessTheme::StaticClass(), "Series1.Marks.Gradient.StartColor", 0xC0C0C0},
        {TWebTheme::StaticClass(), "Color", 0xC4C4C4},
        {TWebTheme::StaticClass(), "LeftAxis.TickInnerLength", 6},
        {TWebTheme::StaticClass(), "Series2.Marks.Font.Name", "Lucida Console"},
        {TWindowsXPTheme::StaticClass(), "Shadow.HorizSize", 10},
        {TWindowsXPTheme::StaticClass(), "Border.Width", 7},
        {TBlueSkyTheme::StaticClass(), "LeftAxis.MinorTickCount", 7},
        {TBlueSkyTheme::StaticClass(), "BevelInner", "bvLowered"},
        {TFactsTheme::StaticClass(), "LeftWall.Size", 4},
        {TFactsTheme::StaticClass(), "BottomAxis.Grid.Visible", false},
        {TFactsTheme::StaticClass(), "BottomAxis.Axis.Color", 0x404040},
        {TFactsTheme::StaticClass(), "Series1.Marks.Shadow.Color", 0xCCCCCC},
        {TFlatTheme::StaticClass(), "Title.Font.Name", "Roboto Th"},
        {TFlatTheme::StaticClass(), "Title.Font.Height", -47},
        {TOperaTheme::StaticClass(), "LeftAxis.Grid.Color", 0xA9A9A9},
        {TOperaTheme::StaticClass(), "Series1.Marks.Font.Name", "Verdana"},
        {TBlackIsBackTheme::StaticClass(), "Gradient.StartColor", 0x464646},
        {TBlackIsBackTheme::StaticClass(), "Series1.Marks.Font.Color", 0xFFFFFF},
        {TGrayscaleTheme::StaticClass(), "ColorPaletteIndex", -2},
        {TGrayscaleTheme::StaticClass(), "Series1.Marks.Font.Size", 10},
        {TSpeedTheme::StaticClass(), "View3D", false},
        {TSpeedTheme::StaticClass(), "ClipPoints", false},
        {TSpeedTheme::StaticClass(), "Title.Visible", false},
        {TSpeedTheme::StaticClass(), "Series1.Marks.Visible", false},
        {TSpeedTheme::StaticClass(), "BottomAxis.RoundFirstLabel", false},
    };
    for (const TCell& cell : cells) {
        // A fresh fixture for each cell, so that no setting left by the theme of an earlier row
        // can make a later row pass.
        TThemeFixture f;
        ApplyChartTheme(cell.Theme, f.Chart, -1);
        std::string path = cell.Path;
        TPersistent* root = f.Chart;
        // Looking for the prefix with rfind at position 0 tests only the start of the path.
        // "Series1.Marks.Font.Name" is cut at the first dot into the component "Series1" and the
        // path "Marks.Font.Name" below it.
        if (path.rfind("Series", 0) == 0) {
            const std::size_t dot = path.find('.');
            root = f.Owner->FindComponent(path.substr(0, dot));
            path = path.substr(dot + 1);
        }
        // The palette index is read through the chart's own accessor instead of by property path,
        // and wrapped so that it can be compared like the other cells.
        const TVariant value = path == "ColorPaletteIndex" ? TVariant(f.Chart->ColorPaletteIndex()) : GetPropValue(root, path);
        // Comparing as text lets one table hold numbers, booleans, font names and enumeration
        // names such as "bvLowered".
        EXPECT_EQ(value.AsString(), cell.Value.AsString()) << cell.Theme.Name() << " " << cell.Path;
    }
    TThemeFixture grey;
    ApplyChartTheme(TGrayscaleTheme::StaticClass(), grey.Chart, -1);
    // The size is asserted because front() and back() on an empty palette would be undefined. The
    // greys run from light to dark, 0xF0F0F0 down to 0x101010.
    ASSERT_EQ(grey.Chart->CustomPalette.size(), 15u);
    EXPECT_EQ(grey.Chart->CustomPalette.front(), 0xF0F0F0);
    EXPECT_EQ(grey.Chart->CustomPalette.back(), 0x101010);
    TThemeFixture speed;
    ApplyChartTheme(TSpeedTheme::StaticClass(), speed.Chart, -1);
    EXPECT_TRUE(speed.Chart->AxesList().FastCalculation());
    TThemeFixture excel;
    ApplyChartTheme(TExcelTheme::StaticClass(), excel.Chart, -1);
    EXPECT_EQ(excel.Chart->CustomPalette.size(), 22u);
    // The bars take the style bar's marks; the style chart keeps its colour-each-point bar.
    EXPECT_TRUE(GetPropValue(excel.Bar, "Marks.Transparent").AsBoolean());
    // The cast gives null when there is no style chart or it is of another kind. The assertion
    // below tests that before the count, and the count before series 0 is fetched.
    auto* style = dynamic_cast<TCustomAxisPanel*>(excel.Chart->StyleTemplate.get());
    ASSERT_TRUE(style && style->CountSeries() == 1);
    EXPECT_TRUE(GetPropValue(style->GetSeries(0), "ColorEachPoint").AsBoolean());
}

// Without a registered band tool class Facts adds nothing to the chart's tools.
TEST(DuvThemes, FactsAddsNoBandWhileNoBandToolIsRegistered)
{
    TThemeFixture f;
    ApplyChartTheme(TFactsTheme::StaticClass(), f.Chart, -1);
    // Applied twice, so that neither the first pass nor a repeat on an already themed chart may
    // add a tool.
    ApplyChartTheme(TFactsTheme::StaticClass(), f.Chart, -1);
    EXPECT_EQ(f.Chart->Tools()->Count(), 0);
}

TEST(DuvThemes, ChartWithMoreAxesTakesTheSourcesFirstAxisForTheExtraOnes)
{
    TThemeFixture f, source;
    // Gives the target one axis more than the source has. That axis has no partner at its own
    // position, so it must take the look of the source's axis 0: colour 0x123456 and tick length
    // 9.
    TChartAxis* custom = f.Chart->CustomAxes()->AddAxis();
    source.Chart->AxesList().GetAxis(0)->Axis()->SetColor(0x123456);
    source.Chart->AxesList().GetAxis(0)->SetTickLength(9);
    TThemesList::CopyChartLook(f.Chart, source.Chart);
    EXPECT_EQ(custom->Axis()->Color(), 0x123456);
    EXPECT_EQ(custom->TickLength(), 9);
    // An axis that does have a partner takes the look from the same position, here 0 from 0.
    EXPECT_EQ(f.Chart->AxesList().GetAxis(0)->TickLength(), 9);
}

TEST(DuvThemes, SchemeOneFromTheStartColoursEachPart)
{
    TThemeFixture f;
    ApplyThemePalette(f.Chart, ThemePalettes.at(1), 0);
    // From start 0 the scheme's five colours go, in order, to backgrounds, pens, fonts, the back
    // wall and the side walls. The last pair is not a colour: the flag read as an integer must be
    // 0, meaning the panel gradient is off.
    const std::pair<const char*, int> cells[] = {
        {"Color", 0x000000},           {"Legend.Color", 0x000000},          {"Title.Color", 0x000000},
        {"Border.Color", 0x483226},    {"LeftAxis.Axis.Color", 0x483226},   {"BottomAxis.Grid.Color", 0x483226},
        {"BackWall.Pen.Color", 0x483226}, {"Legend.Font.Color", 0xA28A7E}, {"LeftAxis.LabelsFont.Color", 0xA28A7E},
        {"Title.Font.Color", 0xA28A7E}, {"BackWall.Color", 0xFFFFFF},       {"LeftWall.Color", 0x0098FF},
        {"BottomWall.Color", 0x0098FF}, {"Gradient.Visible", 0},
    };
    for (const auto& [path, color] : cells) EXPECT_EQ(f.Get(path).AsInteger(), color) << path;
    EXPECT_EQ(f.Bar->Pen().Color(), 0x483226);
    EXPECT_EQ(GetPropValue(f.Bar, "Marks.Font.Color").AsInteger(), 0xA28A7E);
}

TEST(DuvThemes, SchemeStartIndexWrapsAndAnEmptySchemeChangesNothing)
{
    struct TCase {
        int Start;
        std::vector<int> Expected;  // background, pens, fonts, back wall, side walls
    };
    const TThemePalette five = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005};
    // Start 3 gives the background entry 3, which is colour 4, the pens colour 5, and then wraps
    // to 1, 2, 3. A start outside the scheme is not wrapped but begins at 0: taking 7 modulo 5
    // would give 3, 4, 5, 1, 2, while the test wants 1, 2, 3, 4, 5, and the same for -1.
    const TCase cases[] = {{3, {4, 5, 1, 2, 3}}, {0, {1, 2, 3, 4, 5}}, {7, {1, 2, 3, 4, 5}}, {-1, {1, 2, 3, 4, 5}}};
    for (const TCase& c : cases) {
        TThemeFixture f;
        ApplyThemePalette(f.Chart, five, c.Start);
        const int got[] = {static_cast<int>(f.Get("Color").AsInteger()), static_cast<int>(f.Get("Border.Color").AsInteger()),
                           static_cast<int>(f.Get("Legend.Font.Color").AsInteger()),
                           static_cast<int>(f.Get("BackWall.Color").AsInteger()),
                           static_cast<int>(f.Get("LeftWall.Color").AsInteger())};
        EXPECT_EQ(std::vector<int>(std::begin(got), std::end(got)), c.Expected) << c.Start;
    }
    TThemeFixture f;
    const std::string before = f.Text();
    // With no colours there is no entry to wrap to, so the call must leave the chart as it was;
    // the saved text is compared to catch a change in any saved property.
    ApplyThemePalette(f.Chart, {}, 0);
    EXPECT_EQ(f.Text(), before);
}

TEST(DuvThemes, ChartFontsReachEveryTextAndNeverShrinkBelowATenth)
{
    TThemeFixture f;
    // A sub-axis hangs below the left axis, so the font change only gets to it by going down into
    // each axis's own list. The cast is needed because Add returns a more general type.
    TChartAxis* sub = static_cast<TChartAxis*>(f.Chart->LeftAxis()->GetSubAxes()->Add());
    SetChartFontName(f.Chart, "Verdana");
    const char* const paths[] = {"Legend.Font.Name",        "Title.Font.Name",          "SubTitle.Font.Name",
                                 "Foot.Font.Name",          "SubFoot.Font.Name",        "LeftAxis.LabelsFont.Name",
                                 "BottomAxis.LabelsFont.Name", "LeftAxis.Title.Font.Name", "DepthTopAxis.Title.Font.Name"};
    for (const char* path : paths) EXPECT_EQ(f.Get(path).AsString(), "Verdana") << path;
    EXPECT_EQ(GetPropValue(sub, "LabelsFont.Name").AsString(), "Verdana");
    EXPECT_EQ(GetPropValue(f.Bar, "Marks.Font.Name").AsString(), "Verdana");
    EXPECT_EQ(GetPropValue(f.Line, "Marks.Font.Name").AsString(), "Verdana");

    // The number is added to each size rather than replacing it: the legend ends at 10 after a
    // change of 2.
    ChangeChartFontSizes(f.Chart, 2);
    EXPECT_DOUBLE_EQ(f.Get("Legend.Font.SizeFloat").AsFloat(), 10);
    // Taking 100 from the legend's 10 would give -90. Sizes stop at 0.1 instead, and the tolerance
    // allows for 0.1 having no exact binary form.
    ChangeChartFontSizes(f.Chart, -100);
    for (const char* path : {"Legend.Font.SizeFloat", "Title.Font.SizeFloat", "LeftAxis.LabelsFont.SizeFloat"})
        EXPECT_NEAR(f.Get(path).AsFloat(), 0.1, 1e-6) << path;
    EXPECT_NEAR(GetPropValue(f.Bar, "Marks.Font.SizeFloat").AsFloat(), 0.1, 1e-6);
}

// Excel and Flat give the line series their style bar's brush: its cleared back colour has to
// come back as it was.
TEST(DuvThemes, ThemedChartSavesLoadsAndSavesTheSameBytes)
{
    editortest::StartEditorModules();
    for (int i = 0; i < ThemesList->Count(); ++i) {
        const TClassInfo& theme = *ThemesList->ThemeAt(i);
        TThemeFixture f;
        ApplyChartTheme(theme, f.Chart, -1);
        TMemoryStream first;
        SaveChartToStream(*f.Chart, first);
        // Saving leaves the position at the end of the stream, so it has to go back to the start
        // before the chart can be read from it.
        first.Seek(0, TSeekOrigin::soBeginning);
        TComponentPtr<TComponent> owner(new TComponent(nullptr));
        TChart* loaded = new TChart(owner.get());
        const std::vector<std::string> skipped = LoadChartFromStream(*loaded, first);
        EXPECT_TRUE(skipped.empty()) << theme.Name() << ": " << (skipped.empty() ? "" : skipped.front());
        TMemoryStream second;
        SaveChartToStream(*loaded, second);
        // Comparing the bytes of both saves catches a property that is written but read back
        // differently, even when the loader skips nothing.
        EXPECT_EQ(second.Bytes(), first.Bytes()) << theme.Name();
    }
}

TEST(DuvThemes, ThemeFilesTakeTheExtensionAndABadFileLeavesTheLook)
{
    TThemeFixture f, source;
    QTemporaryDir folder;
    const std::string base = folder.path().toStdString() + "/look";
    source.Chart->SetColor(0x2468AC);
    SaveChartToFile(*source.Chart, base + ".duv");
    // The name is passed without its extension while the file on disk is base + ".duv", so this
    // works only if the theme list appends the extension itself.
    ThemesList->ApplyThemeFile(f.Chart, base);
    EXPECT_EQ(f.Chart->Color(), 0x2468AC);

    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read. The Color line has no value, which makes the text unreadable part way
    // through.
    std::ofstream(base + "-bad.duv", std::ios::binary) << "object Chart1: TChart\n  Color = \n";
    // Taken after the good file was applied, so the failed load must keep that look and not leave
    // the chart half changed.
    const std::string before = f.Text();
    EXPECT_THROW(ThemesList->ApplyThemeFile(f.Chart, base + "-bad"), Exception);
    EXPECT_EQ(f.Text(), before);
}

// The faces the theme charts name are answered by the free fonts the program installs.
TEST(DuvThemes, ThemeFontsResolveToTheirSubstitutes)
{
    editortest::StartEditorModules();
    const std::pair<const char*, const char*> faces[] = {
        {"Times New Roman", "Liberation Serif"}, {"Lucida Console", "Liberation Mono"}, {"Verdana", "DejaVu Sans"},
        {"Roboto Th", "Roboto Thin"},           {"Arial", "Liberation Sans"},
    };
    for (const auto& [face, substitute] : faces)
        EXPECT_EQ(QFontInfo(QFont(face)).family().toStdString(), substitute) << face;
}

namespace {

// Stands in for the grid band tool of the tools library, which lies above this one: an axis
// tool with two coloured bands, found by its class name.
class TBandColor : public TPersistent {
    QB_CLASS(TBandColor, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TBandColor>& p) { p.Color("Color", &TBandColor::Color).Default(0); }
    TColor Color = 0;
};

class TGridBandTool : public TDuvCustomToolAxis {
    QB_CLASS(TGridBandTool, TDuvCustomToolAxis)
public:
    explicit TGridBandTool(TComponent* owner) : TDuvCustomToolAxis(owner) {}
    // A path such as "Band1.Color" is resolved in two steps: the object property here gives the
    // band, then the band's own declaration gives the colour.
    static void DeclareProperties(TPropertyDeclarer<TGridBandTool>& p)
    {
        p.Object("Band1", [](const TGridBandTool& t) { return &t.band1_; });
        p.Object("Band2", [](const TGridBandTool& t) { return &t.band2_; });
    }

private:
    // Mutable because the getters above receive a const tool and yet hand out non-const pointers
    // to the bands.
    mutable TBandColor band1_, band2_;
};

}  // namespace

// Facts keeps one band however often it is applied, and a chart without owner owns its band.
TEST(DuvThemes, FactsReusesItsBandAndAnOwnerlessChartOwnsIt)
{
    TThemeFixture f;
    RegisterToolClasses({&TGridBandTool::StaticClass()});
    // Runs on every way out, including a failed ASSERT, which returns early. A class left
    // registered would make the test that expects no band from Facts fail.
    TScopeGuard unregister([] { UnregisterToolClasses({&TGridBandTool::StaticClass()}); });
    ApplyChartTheme(TFactsTheme::StaticClass(), f.Chart, -1);
    ApplyChartTheme(TFactsTheme::StaticClass(), f.Chart, -1);
    ASSERT_EQ(f.Chart->Tools()->Count(), 1);
    auto* band = dynamic_cast<TGridBandTool*>(f.Chart->Tools()->GetTool(0));
    ASSERT_NE(band, nullptr);
    // The band goes to the chart's owner when there is one, here the fixture's owner component,
    // and is named "GridBandTool1".
    EXPECT_EQ(band->Owner(), f.Owner.get());
    EXPECT_EQ(band->Name(), "GridBandTool1");
    EXPECT_EQ(band->Axis(), f.Chart->LeftAxis());
    EXPECT_EQ(GetPropValue(band, "Band1.Color").AsInteger(), 0xE9E9E9);
    EXPECT_EQ(GetPropValue(band, "Band2.Color").AsInteger(), 0xFFFFFF);

    // Without an owner to pass the band to, the chart itself becomes its owner. Applying the theme
    // twice checks that the band is found again in this case as well.
    TComponentPtr<TChart> preview(new TChart(nullptr));
    ApplyChartTheme(TFactsTheme::StaticClass(), preview.get(), -1);
    ApplyChartTheme(TFactsTheme::StaticClass(), preview.get(), -1);
    ASSERT_EQ(preview->Tools()->Count(), 1);
    EXPECT_EQ(preview->Tools()->GetTool(0)->Owner(), preview.get());
}

namespace {

// What each theme changes on the fixture chart, one column per property path; "Palette<n>" is
// the chart's n-th palette colour and "IndexOfPalette" its palette index.
const char* const kTableColumns[] = {
    "Color", "Gradient.Visible", "Gradient.Direction", "Gradient.StartColor", "Gradient.EndColor", "Border.Visible",
    "Border.Color", "Border.Width", "BorderRound", "BevelInner", "BevelOuter", "BevelWidth", "Shadow.HorizSize",
    "Legend.Visible", "Legend.Color", "Legend.Transparent", "Legend.Gradient.Visible", "Legend.Font.Name",
    "Legend.Font.Color", "Title.Visible", "Title.Font.Name", "Title.Font.Height", "Title.Gradient.Visible",
    "BackWall.Color", "BackWall.Size", "BackWall.Pen.Visible", "BackWall.Gradient.Visible", "LeftWall.Color",
    "LeftWall.Size", "BottomWall.Color", "LeftAxis.Axis.Color", "LeftAxis.Grid.Visible", "LeftAxis.Grid.Color",
    "BottomAxis.Grid.Visible", "LeftAxis.MinorTicks.Visible", "LeftAxis.LabelsFont.Name", "View3D", "ClipPoints",
    "IndexOfPalette", "Palette0", "Palette1", "Palette2", "Series1.Marks.Visible", "Series1.Marks.Transparent",
    "Series1.Marks.Font.Name", "Series2.Marks.Visible"};

// Gives one table cell as text. "IndexOfPalette" is named so that it does not start with
// "Palette", since whatever follows that prefix is parsed as a number: "Palette2" gives colour 2.
std::string Cell(TThemeFixture& f, const std::string& column)
{
    if (column == "IndexOfPalette") return std::to_string(f.Chart->ColorPaletteIndex());
    if (column.rfind("Palette", 0) == 0) return std::to_string(f.Chart->ColorFromPalette(std::stoi(column.substr(7))));
    if (column.rfind("Series", 0) == 0) {
        const std::size_t dot = column.find('.');
        return GetPropValue(f.Owner->FindComponent(column.substr(0, dot)), column.substr(dot + 1)).AsString();
    }
    return f.Get(column).AsString();
}

// Puts the named canvas into the chart and draws it to an image. The sampling test calls this
// before it reads bounds and projects points, so that both belong to the canvas in use.
QImage Drawn(TThemeFixture& f, const std::string& canvasClass)
{
    f.Chart->ReplaceCanvas(FindCanvasClass(canvasClass).Create(), canvasClass);
    return *f.Chart->CreatePanelBitmap();
}

}  // namespace

// The table a person has reviewed once; rerun with QB_UPDATE_PICTURES set to write it anew
// after a deliberate change.
TEST(DuvThemes, EachThemeChangesTheFixtureAsItsTableSays)
{
    editortest::StartEditorModules();
    std::string table = "Theme";
    for (const char* column : kTableColumns) table += std::string(",") + column;
    table += "\n";
    for (int i = 0; i < ThemesList->Count(); ++i) {
        TThemeFixture f;
        ApplyChartTheme(*ThemesList->ThemeAt(i), f.Chart, -1);
        table += ThemesList->ThemeAt(i)->Name();
        for (const char* column : kTableColumns) table += "," + Cell(f, column);
        table += "\n";
    }
    const std::string path = qbtest::DataPath("chart/editor/theme_properties.csv");
    // With the variable set, the file is written and then read back below, so that run passes and
    // proves nothing about the values; the new file has to be read by a person.
    if (std::getenv("QB_UPDATE_PICTURES")) qbtest::WriteFileBytes(path, table);
    EXPECT_EQ(table, qbtest::ReadFileBytes(path));
}

// Each themed fixture on the smooth canvas, compared with the picture a person has looked at.
TEST(DuvThemes, EachThemedChartLooksAsItsPicture)
{
    editortest::StartEditorModules();
    for (int i = 0; i < ThemesList->Count(); ++i) {
        TThemeFixture f;
        ApplyChartTheme(*ThemesList->ThemeAt(i), f.Chart, -1);
        const QImage picture = Drawn(f, "TGDIPlusCanvas");
        // The picture is found by the theme's class name, as in theme_TWebTheme.png, so renaming a
        // class means renaming its picture.
        EXPECT_TRUE(qbtest::LooksLikePicture(picture, "chart/editor/theme_" + ThemesList->ThemeAt(i)->Name() + ".png", 100));
    }
}

namespace {

// The colour the settings give a point: one colour, or the two ends of a gradient that crosses
// it; none where the look leaves it open.
struct TExpected {
    // An empty Start makes the sampling loop skip the point. An empty End means a single colour,
    // and Start is then used for both ends.
    std::optional<TColor> Start, End;
};

// An empty shape means the chart panel itself, read as "Color", while "Legend" is read as
// "Legend.Color". A visible gradient hides the plain colour, so it is asked for first.
TExpected Plain(TThemeFixture& f, const std::string& shape)
{
    const std::string prefix = shape.empty() ? std::string() : shape + ".";
    if (f.Get(prefix + "Gradient.Visible").AsBoolean())
        return {static_cast<TColor>(f.Get(prefix + "Gradient.StartColor").AsInteger()),
                static_cast<TColor>(f.Get(prefix + "Gradient.EndColor").AsInteger())};
    return {static_cast<TColor>(f.Get(prefix + "Color").AsInteger()), std::nullopt};
}

// A bar's front face: its point colour, or its gradient.
TExpected BarFace(TThemeFixture& f, int index)
{
    // A patterned brush mixes colours from pixel to pixel, so no single one can be expected and
    // the point is left open.
    if (GetPropValue(f.Bar, "BarBrush.Style").AsString() != "bsSolid") return {};
    if (GetPropValue(f.Bar, "Gradient.Visible").AsBoolean())
        return {static_cast<TColor>(GetPropValue(f.Bar, "Gradient.StartColor").AsInteger()),
                static_cast<TColor>(GetPropValue(f.Bar, "Gradient.EndColor").AsInteger())};
    return {f.Bar->GetPointColor(index), std::nullopt};
}

// Brings a chart colour into the form QImage::pixel returns, so that the channels can be compared
// one by one.
QRgb Rgb(TColor color) { return ToQColor(color).rgb(); }

// Each channel of the pixel lies between those of the two colours, one step either side for
// the smooth canvas' rounding.
bool Between(QRgb pixel, TColor a, TColor b)
{
    const QRgb ra = Rgb(a), rb = Rgb(b);
    // A single colour must match exactly; only a gradient gets the extra step. With ends 0x40 and
    // 0x80 in a channel, values from 0x3F to 0x81 pass.
    const int tolerance = a == b ? 0 : 1;
    // Covers blue, green and red and leaves alpha out. Minimum and maximum are taken per channel,
    // as a gradient may rise in one channel and fall in another.
    for (int shift : {0, 8, 16}) {
        const int p = (pixel >> shift) & 0xFF, x = (ra >> shift) & 0xFF, y = (rb >> shift) & 0xFF;
        if (p < std::min(x, y) - tolerance || p > std::max(x, y) + tolerance) return false;
    }
    return true;
}

QPoint Projected(TThemeFixture& f, int x, int y, int z)
{
    // Overwrites the local x and y with the screen position, using the canvas the chart has at
    // that moment.
    f.Chart->Canvas().ProjectXYZ(x, y, z);
    return {x, y};
}

}  // namespace

// Colours sampled where the property table decides them: the panel near its corner, inside the
// legend's and the title's boxes, the back wall inside the chart's top right corner, the left wall
// (its front face when it is thick, else half way into the depth) and the face of the fourth bar,
// clear of the line and the marks; on both canvases. A point a blurred shadow crosses is left out;
// where a gradient crosses it the colour lies between the gradient's ends.
TEST(DuvThemes, SampledColoursAreThoseTheSettingsGive)
{
    editortest::StartEditorModules();
    for (const char* canvas : {"TGDIPlusCanvas", "TDuvCanvas3D"})
        for (int i = 0; i < ThemesList->Count(); ++i) {
            TThemeFixture f;
            const std::string theme = ThemesList->ThemeAt(i)->Name();
            ApplyChartTheme(*ThemesList->ThemeAt(i), f.Chart, -1);
            // Drawing comes before the legend, title and wall rectangles are read, so the sample
            // points are taken from the layout of this very image.
            const QImage image = Drawn(f, canvas);
            const TExpected panel = Plain(f, "");
            struct TSample {
                const char* Where;
                QPoint At;
                TExpected Expected;
            };
            const TRect legend = f.Chart->Legend()->Bounds;
            const TRect title = f.Chart->Title()->Bounds;
            const TRect walls = f.Chart->ChartRect;
            std::vector<TSample> samples = {{"panel corner", {14, 14}, panel}};
            // A transparent legend lets the panel show through, so the panel's colour or gradient
            // is expected there; the title is treated the same way.
            if (f.Get("Legend.Visible").AsBoolean())
                samples.push_back({"legend inside", {legend.Right - 4, legend.Top + 4},
                                   f.Get("Legend.Transparent").AsBoolean() ? panel : Plain(f, "Legend")});
            // A title whose letters cast a blurred shadow has no plain point to sample.
            if (f.Get("Title.Visible").AsBoolean() && f.Get("Title.Font.Shadow.HorizSize").AsInteger() == 0)
                samples.push_back({"title inside", {title.Right - 2, title.Top + 2},
                                   f.Get("Title.Transparent").AsBoolean() ? panel : Plain(f, "Title")});
            if (!f.Get("BackWall.Transparent").AsBoolean())
                samples.push_back({"back wall", {walls.Right - 4, walls.Top + 4}, Plain(f, "BackWall")});
            if (f.Chart->View3D() && f.Get("LeftWall.Visible").AsBoolean() && !f.Get("LeftWall.Transparent").AsBoolean()) {
                // A thick wall is sampled in the middle of its front face: size 8 gives 4 pixels
                // left of the chart area at depth 0. Below 3 that face is too thin to hit, so the
                // point lies on the wall plane at half the depth.
                const int size = static_cast<int>(f.Get("LeftWall.Size").AsInteger());
                const int middle = f.Chart->LeftAxis()->CalcYPosValue(3.25);
                samples.push_back({"left wall",
                                   size >= 3 ? Projected(f, walls.Left - size / 2, middle, 0)
                                             : Projected(f, walls.Left, middle, f.Chart->DepthWidth / 2),
                                   Plain(f, "LeftWall")});
            }
            TRect bar;
            // Index 3 is the bar of value 6. It is sampled at value 3, across its middle and at
            // its front depth, where the line, at 1 for this index, does not pass.
            f.Bar->CalcBarBounds(3, bar);
            samples.push_back({"bar face",
                               Projected(f, (bar.Left + bar.Right) / 2, f.Chart->LeftAxis()->CalcYPosValue(3), f.Bar->StartZ),
                               BarFace(f, 3)});
            for (const TSample& s : samples) {
                if (!s.Expected.Start) continue;
                const QRgb got = image.pixel(s.At);
                // With End empty, Start is passed twice, which makes Between demand an exact
                // match.
                EXPECT_TRUE(Between(got, *s.Expected.Start, s.Expected.End ? *s.Expected.End : *s.Expected.Start))
                    << theme << " " << canvas << " " << s.Where << " at " << s.At.x() << "," << s.At.y() << ": "
                    << std::hex << (got & 0xFFFFFF) << " not " << (Rgb(*s.Expected.Start) & 0xFFFFFF)
                    << (s.Expected.End ? " .. " + std::to_string(Rgb(*s.Expected.End) & 0xFFFFFF) : std::string());
            }
        }
}
