/*
 * Tests the chart's font: its defaults, what it writes to a stream, how it copies and whom it
 * tells about changes. `TAttributeHolder` owns a font and counts its changes; `StreamedNames`
 * gives the properties that would be written, and `StreamCopy` writes the holder and reads it into
 * a new one. The Get methods of the font's parts make a part on first use, while the Peek methods
 * only look and may give null. The default font has to be set up before a test makes a font, which
 * the fixture does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "support_Streaming.h"

using testing::ElementsAre;

class DuvFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        DuvConstInitialization();
        // Comes after the constants are set up and before any font of the test is made.
        InitDefaultFont();
    }
    void TearDown() override
    {
        DuvConstFinalization();
        // This is a global, so it is put back for the tests that run afterwards.
        ChartFileExtension = "duv";
    }
};

TEST_F(DuvFontTest, NewFontHasTheLibraryDefaultsAndStreamsNothing)
{
    TAttributeHolder holder;
    TDuvFont& font = *holder.Font();
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clBlack);
    EXPECT_EQ(font.Charset(), 1);
    EXPECT_EQ(font.Quality(), fqDefault);
    EXPECT_EQ(font.Brush()->Color(), clBlack);
    // Merely asking for a part creates it. A part still at its defaults must neither appear in the
    // stream nor count as a change, or opening an editor would already alter the chart.
    font.GetShadow();
    font.GetEmboss();
    font.GetOutLine();
    font.GetGradient();  // made on the brush, written only with it
    EXPECT_TRUE(StreamedNames(holder).empty());
    EXPECT_EQ(holder.Changes, 0);
}

TEST_F(DuvFontTest, EachChangedPropertyStreamsAndReadsBack)
{
    struct Case {
        // The complete list in stream order, so a property written by accident fails the case too.
        std::vector<std::string> names;
        std::function<void(TDuvFont&)> change;
        std::function<bool(TDuvFont&)> check;
    };
    // A whole size is written as Height alone; 10.5 needs SizeFloat besides it. The checks use the
    // Peek methods, which stay null if the stream didn't bring the part back.
    const Case cases[] = {
        {{"Font.Charset"}, [](auto& f) { f.SetCharset(238); }, [](auto& f) { return f.Charset() == 238; }},
        {{"Font.Height"}, [](auto& f) { f.SetSize(12); }, [](auto& f) { return f.Size() == 12; }},
        {{"Font.Color"}, [](auto& f) { f.SetColor(clRed); }, [](auto& f) { return f.Color() == clRed; }},
        {{"Font.Name"}, [](auto& f) { f.SetName("Tahoma"); }, [](auto& f) { return f.Name() == "Tahoma"; }},
        {{"Font.Height", "Font.SizeFloat"}, [](auto& f) { f.SetSizeFloat(10.5f); },
         [](auto& f) { return f.GetSizeFloat() == 10.5f; }},
        {{"Font.Brush.Color"}, [](auto& f) { f.Brush()->SetColor(clBlue); }, [](auto& f) { return f.Brush()->Color() == clBlue; }},
        {{"Font.Brush.Gradient.Visible"}, [](auto& f) { f.GetGradient()->SetVisible(true); },
         [](auto& f) { return f.Brush()->HasGradient(); }},
        {{"Font.Depth"}, [](auto& f) { f.SetDepth(2.5); }, [](auto& f) { return f.Depth() == 2.5; }},
        {{"Font.Emboss.Visible"}, [](auto& f) { f.GetEmboss()->SetVisible(true); },
         [](auto& f) { return f.PeekEmboss() && f.PeekEmboss()->Visible(); }},
        {{"Font.InterCharSize"}, [](auto& f) { f.SetInterCharSize(3); }, [](auto& f) { return f.InterCharSize() == 3; }},
        {{"Font.OutLine.Visible"}, [](auto& f) { f.GetOutLine()->Show(); },
         [](auto& f) { return f.PeekOutLine() && f.PeekOutLine()->Visible(); }},
        {{"Font.Quality"}, [](auto& f) { f.SetQuality(fqClearType); }, [](auto& f) { return f.Quality() == fqClearType; }},
        {{"Font.Shadow.HorizSize"}, [](auto& f) { f.GetShadow()->SetHorizSize(-3); },
         [](auto& f) { return f.PeekShadow() && f.PeekShadow()->HorizSize() == -3; }},
        {{"Font.Style"}, [](auto& f) { f.SetStyle({fsBold, fsItalic}); },
         [](auto& f) { return f.Style() == TFontStyles{fsBold, fsItalic}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        TAttributeHolder holder;
        c.change(*holder.Font());
        EXPECT_EQ(StreamedNames(holder), c.names);
        auto copy = StreamCopy(holder);
        // `copy` owns the font being checked and has to stay alive during the call.
        EXPECT_TRUE(c.check(*copy->Font()));
    }
}

TEST_F(DuvFontTest, FractionalSizes)
{
    struct Case {
        float size;
        int whole;
        bool sizeFloatStored;
    };
    // The whole size is the fractional one rounded down, not towards zero: 10.5 gives 10 and -2.5
    // gives -3. The fraction is stored only when there is one, so 10.0 needs no SizeFloat.
    const Case cases[] = {{10.5f, 10, true}, {10.0f, 10, false}, {-2.5f, -3, true}, {8.25f, 8, true}};
    for (const Case& c : cases) {
        TDuvFont font;
        font.SetSizeFloat(c.size);
        EXPECT_EQ(font.Size(), c.whole) << c.size;
        EXPECT_EQ(font.GetSizeFloat(), c.size);
        EXPECT_EQ(font.IsSizeFloatStored(), c.sizeFloatStored) << c.size;
    }
    TDuvFont font;
    font.SetSizeFloat(10.5f);
    font.SetSizeFloat(10.0f);
    // Going back to a whole size drops the earlier fraction. Height stays stored, because 10 still
    // differs from the default of 8.
    EXPECT_FALSE(font.IsSizeFloatStored());
    EXPECT_TRUE(font.IsHeightStored());
}

TEST_F(DuvFontTest, InitColorMovesTheStoredDefault)
{
    TAttributeHolder holder;
    // Sets the colour and the default it is compared with. Black, the default of a new font,
    // therefore counts as a change afterwards and is written.
    holder.Font()->InitColor(clBlue);
    EXPECT_TRUE(StreamedNames(holder).empty());
    holder.Font()->SetColor(clBlack);
    EXPECT_THAT(StreamedNames(holder), ElementsAre("Font.Color"));
}

TEST_F(DuvFontTest, AssignFreesSubObjectsTheSourceLacks)
{
    TDuvFont target;
    target.GetShadow()->SetHorizSize(4);
    target.SetSizeFloat(9.5f);
    TDuvFont source;
    source.SetName("Courier New");
    target.Assign(&source);
    // Peek is needed here: `GetShadow` would make a new shadow and hide whether the old one went
    // away.
    EXPECT_EQ(target.PeekShadow(), nullptr);
    EXPECT_EQ(target.Name(), "Courier New");
    // The source never had its size set, so its default of 8 replaces the 9.5.
    EXPECT_EQ(target.GetSizeFloat(), 8.0f);
}

// A copy is one change to whoever shows the font; between the chart's font and the plain one
// (the font dialog's) it takes what both publish.
TEST_F(DuvFontTest, ACopyTellsOnceAndTakesWhatBothKindsOfFontPublish)
{
    // Changes four properties, so a copy that told of each one separately would count more than
    // once.
    const auto styled = [](TFont& font) {
        font.SetName("Courier New");
        font.SetSize(13);
        font.SetStyle({fsBold, fsItalic});
        font.SetColor(clRed);
    };
    const struct {
        const char* copy;
        std::function<std::unique_ptr<TFont>(TChangeHandler)> makeTarget;
        std::function<std::unique_ptr<TFont>()> makeSource;
    } cases[] = {
        {"chart font from chart font", [](TChangeHandler h) { return std::make_unique<TDuvFont>(std::move(h)); },
         [] { return std::make_unique<TDuvFont>(); }},
        {"chart font from plain font", [](TChangeHandler h) { return std::make_unique<TDuvFont>(std::move(h)); },
         [] { return std::make_unique<TFont>(); }},
        {"plain font from chart font",
         [](TChangeHandler h) {
             // The plain font gets its handler after construction, the chart font through its
             // constructor.
             auto font = std::make_unique<TFont>();
             font->OnChange = std::move(h);
             return font;
         },
         [] { return std::make_unique<TDuvFont>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        // Declared before the target, whose handler holds a reference to it. Only the source is
        // styled, so the count comes from `Assign` alone.
        int told = 0;
        auto target = c.makeTarget([&](TObject*) { ++told; });
        auto source = c.makeSource();
        styled(*source);
        target->Assign(source.get());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(target->Name(), "Courier New");
        EXPECT_EQ(target->Size(), 13);
        EXPECT_TRUE(target->Style() == (TFontStyles{fsBold, fsItalic}));
        EXPECT_EQ(target->Color(), clRed);
    }
}

TEST_F(DuvFontTest, EveryPartTellsTheHandlerTheFontHasNow)
{
    const struct {
        const char* part;
        std::function<void(TDuvFont&)> change;
    } cases[] = {
        {"gradient", [](TDuvFont& f) { f.GetGradient()->SetStartColor(clRed); }},
        {"brush", [](TDuvFont& f) { f.Brush()->SetColor(clRed); }},
        {"outline", [](TDuvFont& f) { f.GetOutLine()->SetWidth(3); }},
        {"shadow", [](TDuvFont& f) { f.GetShadow()->SetHorizSize(3); }},
        {"emboss", [](TDuvFont& f) { f.GetEmboss()->SetHorizSize(3); }},
        {"colour", [](TDuvFont& f) { f.SetColor(clRed); }},
    };
    for (const auto& c : cases) {
        int first = 0, now = 0;
        // The handler given here is replaced on the next line, before any part exists. A part that
        // kept the first one, or a copy of it, would raise `first`; each must look up the font's
        // handler at the moment of the change. The gradient reaches it through the brush, one step
        // further than the others.
        TDuvFont font([&](TObject*) { ++first; });
        font.OnChange = [&](TObject*) { ++now; };
        c.change(font);
        EXPECT_EQ(first, 0) << c.part;
        // Exactly one call, although the change may also create the part: creating it stays
        // silent.
        EXPECT_EQ(now, 1) << c.part;
    }
}
