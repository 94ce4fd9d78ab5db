/*
 * Checks which values animations write into a chart's properties, when they write them, and what
 * survives copying and streaming. The fixture tests point an animation at an object and a property
 * path, set a fraction or step a player through frames on a hand-set clock, and mostly read the
 * result straight from the chart. The stream tests build or read a component tree, pass it through
 * the binary and text forms, and compare what comes back. Having no fixture, those that handle
 * components call StartToolsModules themselves. Sound requests go to a recording service, so
 * nothing is played.
 */
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "platform/ui/Sound.h"

namespace {

// The smallest object with a declared property. It gives a path a last step that has nothing to do
// with charts, so the list lookup is tested on its own.
struct Valued : TPersistent {
    QB_CLASS(Valued, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<Valued>& p) { p.Integer("Value", &Valued::Value); }
    int Value = 0;
};

// A plain object list that paths reach by "ItemN".
struct ValueList : TObject, IObjectList {
    Valued Items[2];
    int ObjectCount() const override { return 2; }
    // The index is not checked here, so a caller has to compare it with ObjectCount first: index 2
    // would lie past the array. The const_cast is needed because the method is const while the
    // interface hands out a mutable object.
    TObject* ObjectAt(int index) const override { return const_cast<Valued*>(&Items[index]); }
};

// Gives each test a chart named Chart1 with two added axes, and a player to run animations on it.
// Members are destroyed in reverse order, so the player goes before the chart its animations point
// at, and the clock goes last.
struct OnChart : testing::Test {
    void SetUp() override
    {
        toolstest::StartToolsModules();
        chart.SetName("Chart1");
        // Two axes make Item0 and Item1 valid, and Item2 the first index out of range.
        chart.CustomAxes()->AddAxis();
        chart.CustomAxes()->AddAxis();
    }
    // Makes an animation without an owner, aims it at the fixture's chart and puts it into the
    // player's list. The tests keep the returned pointer for setting it up and do not delete it.
    TNumberAnimation* Number(const std::string& path)
    {
        auto* animation = new TNumberAnimation(nullptr);
        animation->SetInstance(&chart);
        animation->SetPropertyName(path);
        player.Animations().Add(animation);
        return animation;
    }
    // Reads the property from the title itself, not from the animation, so a check sees what was
    // really written.
    int Margin() { return chart.Title()->VertMargin(); }
    // The clock is set before the frame is asked for, so that the frame is worked out for the new
    // time. Times are in milliseconds.
    void FrameAt(std::int64_t ms)
    {
        clock.Now = ms;
        player.NextFrame(nullptr);
    }
    animtest::HandClock clock;
    TScopedComponent<TChart> chart{nullptr};
    TScopedComponent<TDuvAnimate> player{nullptr};
};

// A path is followed step by step from a root object to the object that holds the last property.
// Names and the ItemN form match in any letter case, and a path that breaks off anywhere gives a
// null result.
TEST_F(OnChart, PathsReachPropertiesOfReachableObjects)
{
    // Counting starts at zero, so Items(1) is the second axis and has to be the object that Item1
    // reaches.
    TObject* axis1 = chart.CustomAxes()->Items(1);
    const struct {
        const char* Path;
        TObject* Holder;  // nullptr: no target
        const char* Property;
    } cases[] = {
        {"Title.Font.Color", chart.Title()->Font(), "Color"},
        {"CustomAxes.Item1.Minimum", axis1, "Minimum"},
        {"CustomAxes.ITEM1.Minimum", axis1, "Minimum"},
        {"CustomAxes.iTeM1.Minimum", axis1, "Minimum"},
        {"Title.Text.TEXT", chart.Title(), "Text"},
        {"CustomAxes.Item2.Minimum", nullptr, ""},
        {"CustomAxes.Item-1.Minimum", nullptr, ""},
        {"CustomAxes.ItemX.Minimum", nullptr, ""},
        {"CustomAxes.Item.Minimum", nullptr, ""},
        {"Title.VertMargin.Color", nullptr, ""},  // a number is no object
        {"Title.Nope", nullptr, ""},
        {"Nope.Color", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        // Both arguments go in and come out: object starts as the root and ends as the holder,
        // path starts whole and ends as the last property's name. Each case therefore needs fresh
        // copies.
        TObject* object = &chart;
        std::string path = c.Path;
        const TPropInfo* info = ResolvePropertyPath(object, path);
        // For a path without a target just the null result is checked; what object and path hold
        // then is left open.
        if (!c.Holder) {
            EXPECT_EQ(info, nullptr) << c.Path;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.Path;
        EXPECT_EQ(object, c.Holder) << c.Path;
        EXPECT_EQ(path, c.Property) << c.Path;
    }
    ValueList list;
    // The number is the expected index, with -1 for no target. Item2 equals the list's count of 2,
    // so it has to be turned down before ObjectAt is called.
    for (const auto& [path, index] : {std::pair{"Item1.Value", 1}, {"item0.Value", 0}, {"Item2.Value", -1}}) {
        TObject* object = &list;
        std::string name = path;
        const TPropInfo* info = ResolvePropertyPath(object, name);
        EXPECT_EQ(info != nullptr, index >= 0) << path;
        if (index >= 0) {
            EXPECT_EQ(object, &list.Items[index]) << path;
        }
    }
}

TEST_F(OnChart, NumberWritesTheRangeAndRestoresOnStop)
{
    TNumberAnimation* animation = Number("Title.VertMargin");
    EXPECT_TRUE(animation->IsEnabled());
    EXPECT_EQ(animation->DisplayName(), "Chart1 Title.VertMargin");
    animation->SetEndValue(100);
    // Setting the fraction writes at once, with no player running: from 0 to 100 at 0.25 gives 25.
    animation->SetFraction(0.25f);
    EXPECT_EQ(Margin(), 25);
    // Halves go to the even neighbour when a number is written to an integer property: 12.5
    // becomes 12 and 13.5 becomes 14, while 12.6 simply goes to the nearer 13.
    const std::pair<double, int> rounding[] = {{12.5, 12}, {13.5, 14}, {12.6, 13}};
    for (const auto& [value, written] : rounding) {
        animation->SetValue(value);
        EXPECT_EQ(Margin(), written) << value;
    }
    // The run is stopped halfway, at 50 of 100 ms. Without KeepEndValue the margin goes back to
    // the 5 it had before Play; with it, Stop writes the end value 100 although the run never got
    // there.
    for (bool keep : {false, true}) {
        chart.Title()->SetVertMargin(5);
        animation->SetKeepEndValue(keep);
        animation->SetDuration(100);
        // The second pass needs the clock back at 0, since the first one left it at 50.
        clock.Now = 0;
        player.Play();
        FrameAt(0);
        FrameAt(50);
        EXPECT_EQ(Margin(), 50);
        player.Stop();
        EXPECT_EQ(Margin(), keep ? 100 : 5) << keep;
    }
}

// With UseStartValue off, the start is read from the property when the animation's own window
// opens, not when the player starts. The margin changes to 30 after the frame at 0 but before the
// window opens at 100, and that 30 has to count.
TEST_F(OnChart, StartValueFromThePropertyWhenTheWindowOpens)
{
    TNumberAnimation* animation = Number("Title.VertMargin");
    animation->SetUseStartValue(false);
    animation->SetStartValue(-7);
    animation->SetEndValue(100);
    animation->SetStartTime(100);
    animation->SetDuration(100);
    player.Play();
    FrameAt(0);
    chart.Title()->SetVertMargin(30);
    FrameAt(100);
    FrameAt(150);
    // At 150 ms the window from 100 to 200 is half over: 30 + 0.5 * (100 - 30) = 65. The stored
    // start of -7 would have led to 46.5 instead.
    EXPECT_EQ(Margin(), 65);
    player.Stop();
}

// A handler is enough to make an animation run: IsEnabled turns true once OnSetValue is assigned,
// even with no instance or property and with SetEnabled(false).
TEST_F(OnChart, OnSetValueRunsWithoutAPropertyEvenWhenDisabled)
{
    struct Sink : TObject {
        std::vector<double> Values;
        void Take(TDuvAnimation*, double value) { Values.push_back(value); }
    } sink;
    auto* animation = new TNumberAnimation(nullptr);
    player.Animations().Add(animation);
    animation->SetEnabled(false);
    animation->SetUseStartValue(false);  // nothing to read: the current value is taken
    animation->SetEndValue(10);
    EXPECT_FALSE(animation->IsEnabled());
    animation->OnSetValue = TAnimationSetValue(&sink, &Sink::Take);
    EXPECT_TRUE(animation->IsEnabled());
    animation->SetDuration(100);
    player.Play();
    FrameAt(0);
    FrameAt(50);
    // The current value is 0, so halfway to 10 the handler receives 5.
    EXPECT_EQ(sink.Values.back(), 5);
    // The sink is local while the player belongs to the fixture and outlives it, so the run ends
    // while the handler's object still exists.
    player.Stop();
}

TEST_F(OnChart, ColoursThroughRgbAndHls)
{
    auto* animation = new TColorsAnimation(nullptr);
    player.Animations().Add(animation);
    animation->SetInstance(&chart);
    animation->SetPropertyName("Title.Font.Color");
    // Colours hold red in the lowest byte and blue in the third, so 0x0000FF is red. A quarter of
    // the way to blue, red is 191.25, rounded to 0xBF, and blue is 63.75, rounded to 0x40, which
    // gives 0x4000BF. The last case expects blue after a trip through HLS and back, so rounding in
    // the conversion cannot fail the test.
    const struct {
        TAnimationColorMethod Method;
        TColor From, To;
        float Fraction;
        TColor Expected;
    } cases[] = {
        {cmRGB, 0x000000, 0xFFFFFF, 0.5f, 0x808080},  // 127.5 goes to the even 128
        {cmRGB, 0x0000FF, 0xFF0000, 0.25f, 0x4000BF},
        {cmHLS, 0x0000FF, 0xFF0000, 0.5f, 0x00FF00},  // red to blue passes green
        {cmHLS, 0x0000FF, 0xFF0000, 1.0f, ColorFromHLS(ColorToHLS(0xFF0000).Hue, ColorToHLS(0xFF0000).Luminance,
                                                       ColorToHLS(0xFF0000).Saturation)},
    };
    for (const auto& c : cases) {
        animation->SetMethod(c.Method);
        animation->SetStartValue(c.From);
        animation->SetEndValue(c.To);
        // Comes after the method and both colours, because this call works out the mix and writes
        // it.
        animation->SetFraction(c.Fraction);
        EXPECT_EQ(chart.Title()->Font()->Color(), c.Expected) << c.Method << " " << c.Fraction;
    }
}

// The value is start + (end - start) * sin(2 * pi * fraction), so the end value is the top of the
// swing and not where it finishes. From 10 with a swing of 10 it reaches 20 at a quarter, falls to
// 0 at three quarters and is back at 10 at the end.
TEST_F(OnChart, SineSwingsAroundTheStart)
{
    auto* animation = new TSinusAnimation(nullptr);
    player.Animations().Add(animation);
    animation->SetInstance(&chart);
    animation->SetPropertyName("Title.VertMargin");
    animation->SetStartValue(10);
    animation->SetEndValue(20);
    for (const auto& [f, margin] : {std::pair{0.25f, 20}, {0.5f, 10}, {0.75f, 0}, {1.0f, 10}}) {
        animation->SetFraction(f);
        EXPECT_EQ(Margin(), margin) << f;
    }
}

// Flips are counted in frames. Frame 0 does not flip, and with the default setting the property
// changes at frames 5, 10 and 15; running on to 17 shows that no extra flip follows.
TEST_F(OnChart, ToggleFlipsEveryFifthFrame)
{
    auto* animation = new TToggleAnimation(nullptr);
    player.Animations().Add(animation);
    animation->SetInstance(&chart);
    animation->SetPropertyName("Title.AdjustFrame");
    player.Play();
    std::vector<int> flips;
    // Read before the first frame, so a flip in frame 0 would be noticed too.
    bool last = chart.Title()->AdjustFrame();
    for (int frame = 0; frame <= 17; ++frame) {
        FrameAt(frame * 16);
        if (chart.Title()->AdjustFrame() != last) flips.push_back(frame);
        last = chart.Title()->AdjustFrame();
    }
    EXPECT_EQ(flips, (std::vector<int>{5, 10, 15}));
    player.Stop();
}

// While a link leads to a property, that property's value replaces the stored end value, and it is
// read anew each time a value is worked out. Objects that are freed must vanish from both the link
// and the animation, or a dangling pointer would stay behind.
TEST_F(OnChart, LinksFollowTheLinkedPropertyAndLetGoOfFreedObjects)
{
    auto* other = new TChart(nullptr);
    other->Title()->SetVertMargin(40);
    TNumberAnimation* animation = Number("Title.VertMargin");
    animation->EndLink()->SetInstance(other);
    // The spaces around the path are trimmed when it is set.
    animation->EndLink()->SetPropertyName(" Title.VertMargin ");
    EXPECT_EQ(animation->EndLink()->PropertyName(), "Title.VertMargin");
    animation->SetEndValue(1000);
    animation->SetFraction(0.5f);
    // Half of the linked 40, not half of the stored 1000. After the linked margin changes to 80
    // the same fraction gives 40.
    EXPECT_EQ(Margin(), 20);
    other->Title()->SetVertMargin(80);
    animation->SetFraction(0.5f);
    EXPECT_EQ(Margin(), 40);
    // A link that leads nowhere counts as not set.
    animation->EndLink()->SetPropertyName("Title.Nope");
    animation->SetFraction(0.5f);
    // With the link out of use the stored end value counts again: half of 1000.
    EXPECT_EQ(Margin(), 500);
    other->Free();
    EXPECT_EQ(animation->EndLink()->Instance(), nullptr);
    // The animated object going leaves the animation without a target.
    auto* target = new TChart(nullptr);
    animation->SetInstance(target);
    target->Free();
    EXPECT_EQ(animation->Instance(), nullptr);
    EXPECT_FALSE(animation->IsEnabled());
}

// Each setting on the source is given a value that a fresh animation would not have, so a copy and
// an omission can be told apart. Special, the timing style and the OnSetValue handler stay behind.
TEST_F(OnChart, AssignCopiesTheListedSettingsOnly)
{
    struct Sink : TObject {
        void Take(TDuvAnimation*, double) {}
    } sink;
    TNumberAnimation* source = Number("Title.VertMargin");
    source->SetKeepEndValue(true);
    source->SetUseEndValue(false);
    source->SetUseStartValue(false);
    source->SetStartValue(3);
    source->SetEndValue(4);
    source->InitStart = true;
    source->EndLink()->SetInstance(&chart);
    source->StartLink()->SetPropertyName("Title.VertMargin");
    source->Curve()->X = {0, 0.5, 1};
    source->Curve()->Y = {0, 1, 0};
    source->SetSpecial(9);
    source->SetTimingStyle(atOut);
    source->OnSetValue = TAnimationSetValue(&sink, &Sink::Take);
    TScopedComponent<TNumberAnimation> target(nullptr);
    target.Assign(source);
    EXPECT_EQ(target.Instance(), &chart);
    EXPECT_EQ(target.PropertyName(), "Title.VertMargin");
    EXPECT_TRUE(target.KeepEndValue());
    EXPECT_FALSE(target.UseEndValue() || target.UseStartValue());
    EXPECT_EQ(target.StoredStartValue(), 3);
    EXPECT_EQ(target.StoredEndValue(), 4);
    EXPECT_TRUE(target.InitStart);
    ASSERT_NE(target.PeekEndLink(), nullptr);
    // The target gets a link object of its own, so changing one animation's link later does not
    // touch the other's.
    EXPECT_NE(target.PeekEndLink(), source->PeekEndLink());
    EXPECT_EQ(target.PeekEndLink()->Instance(), &chart);
    EXPECT_EQ(target.PeekStartLink()->PropertyName(), "Title.VertMargin");
    EXPECT_EQ(target.PeekCurve()->Y, source->Curve()->Y);
    EXPECT_EQ(target.Special(), 0);
    EXPECT_EQ(target.TimingStyle(), atIn);
    EXPECT_FALSE(target.OnSetValue.Assigned());
    EXPECT_EQ(target.GetEditorClassName(), "TAnimationEditors");

    TScopedComponent<TPlaySoundAnimation> sound(nullptr), copy(nullptr);
    sound.FileName = "a.wav";
    sound.Synchronous = true;
    copy.Assign(&sound);
    EXPECT_EQ(copy.FileName, "a.wav");
    // Assign takes over the file name but leaves the Synchronous flag as it was.
    EXPECT_FALSE(copy.Synchronous);
}

// ---------------------------------------------------------------- streams

std::string BinaryOf(TComponent& root)
{
    TMemoryStream stream;
    WriteComponentToStream(stream, &root);
    return stream.Bytes();
}

// The reverse of BinaryOfText. Tests use the text form where they look for single properties or
// need a readable message on failure.
std::string TextOf(const std::string& binary)
{
    TMemoryStream in(binary), out;
    ObjectBinaryToText(in, out);
    return out.Bytes();
}

std::string BinaryOfText(const std::string& text)
{
    TMemoryStream in(text), out;
    ObjectTextToBinary(in, out);
    return out.Bytes();
}

// Fills the given root instead of creating a new one. The components named in the stream are then
// found through the root's FindComponent.
void ReadInto(TComponent& root, const std::string& binary)
{
    TMemoryStream stream(binary);
    ReadComponentFromStream(stream, &root);
}

// Takes a tree from components to binary, to text, back to binary and into a second root. Writing
// that root must give the same text and the same bytes, so a property lost or changed on the way
// shows up even without a check of its own.
TEST(AnimationStream, PlayerWithFourKindsReadsBackAndWritesTheSameBytes)
{
    toolstest::StartToolsModules();
    TScopedComponent<TComponent> root(nullptr);
    root.SetName("Form1");
    auto* chart = new TChart(&root);
    chart->SetName("Chart1");
    auto* player = new TDuvAnimate(&root);
    player->SetName("DuvAnimate1");
    player->SetSpeed(30);
    player->SetSpeedFactor(2);
    auto* number = new TNumberAnimation(&root);
    number->SetName("Number1");
    number->SetAnimate(player);
    number->SetInstance(chart);
    number->SetPropertyName("Title.VertMargin");
    number->Curve()->X = {0, 0.5, 1};
    number->Curve()->Y = {0, 1, 0.25};
    number->StartLink()->SetInstance(chart);
    number->StartLink()->SetPropertyName("Title.Font.Height");
    // Only the path is set on this link, so a link without an instance is written and read as
    // well.
    number->EndLink()->SetPropertyName("Title.VertMargin");
    number->SetEndValue(12.5);
    number->SetSpecial(7);
    number->SetStartTime(250);
    number->SetTiming(atBounce);
    auto* colors = new TColorsAnimation(&root);
    colors->SetName("Colors1");
    colors->SetAnimate(player);
    colors->SetMethod(cmHLS);
    // The parent is another component of the same tree. The stream holds it by name, as Number1,
    // and reading has to find the object again.
    colors->SetParent(number);
    auto* toggle = new TToggleAnimation(&root);
    toggle->SetName("Toggle1");
    toggle->SetAnimate(player);
    toggle->Every = 3;
    auto* sound = new TPlaySoundAnimation(&root);
    sound->SetName("Sound1");
    sound->SetAnimate(player);
    sound->FileName = "$(SOUNDDIR)\\ding.wav";
    sound->Synchronous = true;

    const std::string binary = BinaryOf(root);
    const std::string text = TextOf(binary);
    for (const char* expected : {"object DuvAnimate1: TDuvAnimate", "object Number1: TNumberAnimation",
                                 "Special = 7", "Curve = {", "Method = cmHLS", "Parent = Number1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    TScopedComponent<TComponent> back(nullptr);
    ReadInto(back, BinaryOfText(text));
    // Text is compared before bytes, since a difference there can be read in the failure message.
    EXPECT_EQ(TextOf(BinaryOf(back)), text);
    EXPECT_EQ(BinaryOf(back), binary);
    auto* player2 = static_cast<TDuvAnimate*>(back.FindComponent("DuvAnimate1"));
    ASSERT_NE(player2, nullptr);
    ASSERT_EQ(player2->Animations().Count(), 4);
    auto* number2 = static_cast<TNumberAnimation*>(player2->Animation(0));
    // References have to lead into the new tree: the instance is the Chart1 that belongs to back,
    // not the original chart.
    EXPECT_EQ(number2->Instance(), back.FindComponent("Chart1"));
    EXPECT_EQ(number2->Special(), 7);
    EXPECT_EQ(number2->Curve()->Y, (std::vector<double>{0, 1, 0.25}));
    EXPECT_EQ(player2->Animation(1)->Parent(), number2);
}

// Covers an older property that is read but stored differently, and the rule for when a curve is
// written at all.
TEST(AnimationStream, LegacyStartFrameAndCurves)
{
    toolstest::StartToolsModules();
    TScopedComponent<TComponent> root(nullptr);
    ReadInto(root, BinaryOfText("object Form1: TComponent\r\n"
                                "  object DuvAnimate1: TDuvAnimate\r\n"
                                "    object Number1: TNumberAnimation\r\n"
                                "      StartFrame = 30\r\n"
                                "    end\r\n"
                                "  end\r\n"
                                "end\r\n"));
    auto* number = static_cast<TNumberAnimation*>(root.FindComponent("Number1"));
    ASSERT_NE(number, nullptr);
    // Frames are turned into milliseconds at 60 per second: 30 * 1000 / 60 = 500.
    EXPECT_EQ(number->StartTime(), 500);
    // Nesting inside the player in the text is enough to attach the animation to it, although the
    // root can still find it by name.
    EXPECT_EQ(number->Animate(), root.FindComponent("DuvAnimate1"));

    number->Curve();  // the flat default curve is not written
    EXPECT_EQ(TextOf(BinaryOf(root)).find("Curve"), std::string::npos);
    number->Curve()->Y = {0, 1};
    const std::string text = TextOf(BinaryOf(root));
    const auto at = text.find("Curve = {");
    ASSERT_NE(at, std::string::npos) << text;
    std::string hex;
    // Starts behind the nine characters of "Curve = {" and keeps just the hex digits, because the
    // text form breaks the data over lines and indents it.
    for (std::size_t i = at + 9; i < text.size() && text[i] != '}'; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i]))) hex += text[i];
    EXPECT_EQ(hex.size(), 72u);  // 36 bytes
}

// The curve's direction comes back with the curve, with the flat default curve too; a file
// written before the flag was kept reads as not inverted.
TEST(AnimationStream, CurveDirectionComesBackFromTheFile)
{
    toolstest::StartToolsModules();
    struct TCase {
        const char* Name;
        std::vector<double> Y;  // at x 0 and 1
        bool Inverted;
    };
    // The flat, inverted case matters most: a flat default curve is normally left out of the file,
    // and leaving it out here would lose the direction.
    const TCase cases[] = {
        {"rising, inverted", {0, 1}, true},
        {"rising", {0, 1}, false},
        {"flat, inverted", {0, 0}, true},
        {"flat", {0, 0}, false},
    };
    for (const TCase& c : cases) {
        TScopedComponent<TComponent> root(nullptr), back(nullptr);
        root.SetName("Form1");
        auto* player = new TDuvAnimate(&root);
        player->SetName("DuvAnimate1");
        auto* number = new TNumberAnimation(&root);
        number->SetName("Number1");
        number->SetAnimate(player);
        number->Curve()->Y = c.Y;
        number->Curve()->SetInverted(c.Inverted);
        const std::string binary = BinaryOf(root);
        ReadInto(back, binary);
        auto* number2 = static_cast<TNumberAnimation*>(back.FindComponent("Number1"));
        ASSERT_NE(number2, nullptr) << c.Name;
        EXPECT_EQ(number2->Curve()->Inverted(), c.Inverted) << c.Name;
        EXPECT_EQ(number2->Curve()->Y, c.Y) << c.Name;
        // Writing the tree that was read must give the same bytes, so the flag neither disappears
        // nor turns up where it was not set.
        EXPECT_EQ(BinaryOf(back), binary) << c.Name << "\n" << TextOf(binary);
    }

    TScopedComponent<TComponent> old(nullptr);
    ReadInto(old, BinaryOfText("object Form1: TComponent\r\n"
                               "  object DuvAnimate1: TDuvAnimate\r\n"
                               "    object Number1: TNumberAnimation\r\n"
                               "      Curve = {\r\n"
                               "        0200000000000000000000000000000000000000000000000000F03F000000000000F03F}\r\n"
                               "    end\r\n"
                               "  end\r\n"
                               "end\r\n"));
    auto* number = static_cast<TNumberAnimation*>(old.FindComponent("Number1"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Curve()->Y, (std::vector<double>{0, 1}));
    EXPECT_FALSE(number->Curve()->Inverted());
}

TEST(AnimationStream, BadCurveBytesAreRefused)
{
    TAnimationCurve curve;
    for (const std::string& bytes : {std::string("\x01\x00\x00"), std::string("\x02\x00\x00\x00", 4),
                                     std::string("\xff\xff\xff\xff", 4)})
        EXPECT_THROW(curve.SetBytes(bytes), EReadError);
    // The refused data left the curve's points in place: there are still two.
    EXPECT_EQ(curve.X.size(), 2u);
}

// ---------------------------------------------------------------- sound

struct RecordingSound : ISoundService {
    // Holds each request in the order it came, with the file name as it reaches the service, so
    // the test sees the name after it was resolved.
    std::vector<std::pair<std::string, bool>> Played;
    bool PlaySound(const std::string& fileName, bool synchronous) override
    {
        Played.emplace_back(fileName, synchronous);
        return true;
    }
};

// The window runs from 100 to 300 ms. Four of the frames fall inside it, at 100, 150, 200 and 250,
// yet one request is expected, because the sound starts when the window opens and not on each
// frame.
TEST_F(OnChart, SoundPlaysOncePerRunOfItsWindow)
{
    RecordingSound recorder;
    SetSoundService(&recorder);
    auto* sound = new TPlaySoundAnimation(nullptr);
    player.Animations().Add(sound);
    // An animation without a file name has nothing to play and counts as disabled.
    EXPECT_FALSE(sound->IsEnabled());
    // The spaces, the lower-case placeholder and the backslashes are all deliberate: the name has
    // to be trimmed, matched in any letter case and given forward slashes.
    sound->FileName = " $(sounddir)\\bells\\ding.wav ";
    sound->Synchronous = true;
    sound->SetStartTime(100);
    sound->SetDuration(200);
    player.Play();
    for (int ms : {0, 50, 100, 150, 200, 250}) FrameAt(ms);
    const std::string soundDir;  // $(sounddir) names no folder here
    EXPECT_EQ(recorder.Played, (std::vector<std::pair<std::string, bool>>{{soundDir + "/bells/ding.wav", true}}));
    player.Stop();
    SetSoundFolder("/usr/share/sounds");
    EXPECT_EQ(ResolveSoundFileName("$(SOUNDDIR)\\a\\b.wav"), "/usr/share/sounds/a/b.wav");
    EXPECT_EQ(ResolveSoundFileName("C:\\x.wav"), "C:/x.wav");
    // The folder and the service are set for the whole process, so they are put back for later
    // tests. The recorder is local, and the service pointer must not outlive it.
    SetSoundFolder("");
    SetSoundService(nullptr);
}

}  // namespace
