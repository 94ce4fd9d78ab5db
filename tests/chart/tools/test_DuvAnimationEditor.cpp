// The general animation editor: each control writes its property (the three boxes only while the
// form shows, letters keeping the old number), the Timing page draws every curve in the chosen
// easing and runs a preview marker along the chosen one, and the form moves to another animation
// without being made again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "chart/tools/widgets/DuvAnimationEditor.h"
#include "platform/core/NumText.h"

using namespace toolstest;

namespace {

// Counts the calls of its duration setter, as a kind whose setter does more would see them.
class TSetterCountingAnimation : public TDuvAnimation {
public:
    using TDuvAnimation::TDuvAnimation;
    // Counting happens in the override, so a write that stored the number without calling the
    // virtual setter would leave SetterCalls at 0.
    void SetDuration(int value) override
    {
        ++SetterCalls;
        // The base call does the storing; without it the property would keep its old duration and
        // the comparison with "250" would fail.
        TDuvAnimation::SetDuration(value);
    }
    int SetterCalls = 0;
};

// The animation is a fixture member and the forms are locals of the test bodies, so a form is
// destroyed before the animation it edits.
class AnimationEditor : public testing::Test {
protected:
    void SetUp() override { StartToolsModules(); }
    static TAnimationEditor& Form(TEmbeddedToolEditor& e) { return e.As<TAnimationEditor>(); }
    // Showing this page is what fills the gallery and starts the preview, so a test that looks at
    // the charts or at a running player calls this first.
    static void ShowTiming(TAnimationEditor& form)
    {
        form.PageControl1->setCurrentWidget(form.TabTiming);
        Settle();
    }
    // Reads a published property by name as text, so one string comparison serves numbers, texts,
    // switches and enumerations: "250", "Grow", "True", "atBounce".
    std::string Value(TDuvAnimation& animation, const char* path) { return GetPropValue(&animation, path).AsString(); }

    TScopedComponent<TSetterCountingAnimation> animation{nullptr};
};

TEST_F(AnimationEditor, EachControlWritesItsPropertyAndNothingElse)
{
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    struct Case {
        const char* Control;
        TControlAction Act;
        const char* Path;
        const char* Value;
    };
    // A click flips a switch, so the expected texts depend on the starting state: Enabled begins
    // on and turns False, while Loop, TwoWay and Inverted begin off and turn True. Choose takes a
    // list position, so position 6 of CBTiming must be atBounce and position 2 of CBEasing
    // atInOut.
    const Case cases[] = {
        {"EDuration", Type("250"), "Duration", "250"},
        {"EStartTime", Type("40"), "StartTime", "40"},
        {"ETitle", Type("Grow"), "Title", "Grow"},
        {"CBEnabled", Click(), "Enabled", "False"},
        {"CBLoop", Click(), "Loop", "True"},
        {"CBTwoWay", Click(), "TwoWay", "True"},
        {"CBInverted", Click(), "Inverted", "True"},
        {"CBTiming", Choose(6), "Timing", "atBounce"},
        {"CBEasing", Choose(2), "TimingStyle", "atInOut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Control);
        const std::string old = Value(animation, c.Path);
        // Taken anew for each row, because the rows share one animation; a single snapshot for the
        // whole loop would carry the changes of earlier rows into the difference.
        const std::vector<std::string> before = PublishedValues(animation);
        c.Act(editor.Control(c.Control));
        EXPECT_EQ(Value(animation, c.Path), c.Value);
        // The difference holds the new text and, with a leading minus, the old one: for the first
        // row "Duration=250" and "-Duration=" plus the old number. A control that also touched a
        // second property would add entries and fail here.
        EXPECT_EQ(ChangedValues(before, PublishedValues(animation)),
                  (std::vector<std::string>{std::string(c.Path) + "=" + c.Value,
                                            "-" + std::string(c.Path) + "=" + old}));
    }
    // At least one call is asked for, which leaves open how often the box writes while the text is
    // typed.
    EXPECT_GE(animation.SetterCalls, 1) << "the duration goes through its setter";
}

TEST_F(AnimationEditor, TheBoxesWriteOnlyWhileTheFormShows)
{
    struct Case {
        const char* Control;
        const char* Text;
        const char* Path;
    };
    const Case cases[] = {
        {"EDuration", "250", "Duration"}, {"EStartTime", "40", "StartTime"}, {"ETitle", "Grow", "Title"}};
    TAnimationEditor hidden;
    // Binds the animation, so that an unchanged value below comes from the form being hidden and
    // not from its having nothing to edit.
    hidden.RefreshControls(&animation);
    ASSERT_FALSE(hidden.isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Control);
        const std::string old = Value(animation, c.Path);
        Type(c.Text)(hidden.Built().Control(c.Control));
        EXPECT_EQ(Value(animation, c.Path), old);
    }
    // The switches write whether the form shows or not.
    hidden.Built().Get<QCheckBox>("CBLoop")->click();
    // Loop starts off, so one click must turn it on. This also proves that the hidden form is
    // bound to the animation.
    EXPECT_TRUE(animation.Loop());
}

TEST_F(AnimationEditor, TextThatIsNoNumberKeepsTheOldValue)
{
    // Both are set before the editor is made, so the boxes load 1200 and 300 and these are the
    // values to fall back to.
    animation.SetDuration(1200);
    animation.SetStartTime(300);
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    struct Case {
        const char* Control;
        const char* Text;
        const char* Path;
        const char* Kept;
    };
    // The rows cover letters, a fraction, an empty box, and digits with letters before or after
    // them. "1.5" and "10ms" must be refused whole: taking the leading digits would store 1 or 10.
    const Case cases[] = {
        {"EDuration", "abc", "Duration", "1200"}, {"EDuration", "1.5", "Duration", "1200"},
        {"EDuration", "", "Duration", "1200"},    {"EStartTime", "x10", "StartTime", "300"},
        {"EStartTime", "10ms", "StartTime", "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Text);
        auto* edit = editor.Control<QLineEdit>(c.Control);
        Type(c.Text)(edit);
        // The property and the box are checked apart, since a form could keep 1200 in the
        // animation and still leave "abc" on the screen.
        EXPECT_EQ(Value(animation, c.Path), c.Kept);
        EXPECT_EQ(edit->text().toStdString(), c.Kept) << "leaving the box shows the value kept";
    }
}

TEST_F(AnimationEditor, TheTimingPageDrawsEveryCurveInTheChosenEasing)
{
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    TAnimationEditor& form = Form(editor);
    EXPECT_EQ(form.Gallery->Charts().Count(), 0) << "the gallery waits for its page";
    ShowTiming(form);
    EXPECT_EQ(form.Gallery->NumCols(), 3);
    EXPECT_FALSE(form.Gallery->View3D());
    for (const TAnimationTimingStyle style : {atIn, atOut, atInOut}) {
        SCOPED_TRACE(static_cast<int>(style));
        form.Built().Get<QComboBox>("CBEasing")->setCurrentIndex(style);
        EXPECT_EQ(animation.TimingStyle(), style);
        // Chart i stands for item i of the timing box and for the TAnimationTiming of value i. The
        // counts must agree before the loop may use one index for the three.
        ASSERT_EQ(form.Gallery->Charts().Count(), form.Built().Get<QComboBox>("CBTiming")->count());
        for (int i = 0; i < form.Gallery->Charts().Count(); ++i) {
            SCOPED_TRACE(i);
            TGalleryChart* chart = form.Gallery->GetChart(i);
            const std::string text = form.Built().Get<QComboBox>("CBTiming")->itemText(i).toStdString();
            EXPECT_EQ(chart->Caption(), text);
            EXPECT_EQ(chart->Hint(), text);
            EXPECT_FALSE(chart->View3D());
            auto* curve = dynamic_cast<TFastLineSeries*>(TAnimationEditor::CurveOf(chart));
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->DrawStyle(), flAll);
            // Both ends are drawn, x = 0 and x = 100, which makes 101 points and lets a point's
            // index serve as its x.
            ASSERT_EQ(curve->PointCount(), 101);
            for (int x = 0; x <= 100; ++x) {
                EXPECT_EQ(curve->GetXValue(x), x);
                // The comparison is exact, so the fraction has to be rounded the same way on both
                // sides: x * 0.01 in double, then narrowed to float.
                EXPECT_EQ(curve->GetYValue(x),
                          ApplyTiming(static_cast<TAnimationTiming>(i), style, static_cast<float>(x * 0.01)))
                    << "at " << x;
            }
            auto* marker = dynamic_cast<TPointSeries*>(TAnimationEditor::MarkerOf(chart));
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->Pointer().Style(), psCircle);
            ASSERT_EQ(marker->PointCount(), 1);
            // Only the chosen curve shows its marker.
            EXPECT_EQ(marker->Active(), i == static_cast<int>(animation.Timing()));
        }
    }
}

TEST_F(AnimationEditor, ChoosingACurveSetsTheTimingAndThePreviewMovesItsMarker)
{
    // Declared before the editor, so that it is in place when the preview is created and still
    // there when the preview goes.
    animtest::HandClock clock;
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    TAnimationEditor& form = Form(editor);
    TDuvAnimate* player = form.PreviewPlayer();
    EXPECT_EQ(form.Preview()->StartTime(), 500);
    EXPECT_EQ(player->Speed(), 25);
    EXPECT_TRUE(player->Loop());
    EXPECT_FALSE(player->IsPlaying()) << "the preview waits for the Timing page";
    ShowTiming(form);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(form.Gallery->SelectedChart, form.Gallery->GetChart(0));

    TGalleryChart* cubic = form.Gallery->GetChart(atCubic);
    form.Gallery->SelectChart(cubic);
    EXPECT_EQ(animation.Timing(), atCubic);
    // With a null receiver and this event type Qt delivers the waiting queued slot calls and
    // leaves other posted events alone. The timing itself is written at once; the box follows with
    // these calls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the box shows the announced timing
    EXPECT_EQ(form.Built().Get<QComboBox>("CBTiming")->currentIndex(), static_cast<int>(atCubic));
    EXPECT_FALSE(TAnimationEditor::MarkerOf(form.Gallery->GetChart(0))->Active());
    EXPECT_TRUE(TAnimationEditor::MarkerOf(cubic)->Active());
    EXPECT_TRUE(player->IsPlaying());

    TChartSeries* curve = TAnimationEditor::CurveOf(cubic);
    TChartSeries* marker = TAnimationEditor::MarkerOf(cubic);
    TDrawCounter draws;
    cubic->OnBeforeDrawSeries = TNotifyEvent(&draws, &TDrawCounter::On);
    // The preview starts at 500 ms and lasts 1000 ms: the marker stands at the fraction x 100.
    struct Step {
        std::int64_t Clock;
        int X;  // -1: the marker stays
    };
    // At 100 the start is not reached. At 600 the marker stays too, although the formula gives 10,
    // so the first frame past the start moves nothing. 850 gives 350 / 1000 * 100 = 35; 851 gives
    // 35.1, which rounds to 35 again; 1234 gives 73.4, so 73; 1490 gives 99.
    const Step steps[] = {{100, -1}, {600, -1}, {850, 35}, {851, -1}, {1234, 73}, {1490, 99}};
    int drawn = 0;
    double lastX = marker->GetXValue(0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Clock);
        // The time is set by hand and the frame asked for directly, so the result does not hang on
        // the speed of the machine.
        clock.Now = step.Clock;
        player->NextFrame(nullptr);
        if (step.X < 0) {
            EXPECT_EQ(marker->GetXValue(0), lastX);
            EXPECT_EQ(draws.Count, drawn) << "an unmoved marker draws nothing";
            continue;
        }
        EXPECT_EQ(step.X, Rnd((step.Clock - 500) / 1000.0 * 100));
        EXPECT_EQ(marker->GetXValue(0), step.X);
        // The marker's x doubles as the index of the curve's point, since point n lies at x = n.
        EXPECT_EQ(marker->GetYValue(0), curve->GetYValue(step.X));
        EXPECT_EQ(draws.Count, ++drawn) << "a moved marker is drawn at once";
        lastX = step.X;
    }
    // The counter was declared after the editor and is destroyed before it. Clearing the handler
    // keeps a later drawing of the chart from calling a counter that is gone.
    cubic->OnBeforeDrawSeries = TNotifyEvent();

    // The Timing box picks the matching chart once the gallery is there.
    form.Built().Get<QComboBox>("CBTiming")->setCurrentIndex(atElastic);
    EXPECT_EQ(animation.Timing(), atElastic);
    EXPECT_EQ(form.Gallery->SelectedChart, form.Gallery->GetChart(atElastic));
    EXPECT_FALSE(marker->Active());
    EXPECT_TRUE(TAnimationEditor::MarkerOf(form.Gallery->GetChart(atElastic))->Active());
}

TEST_F(AnimationEditor, LeavingTheTimingPagePausesThePreviewAndComingBackContinuesIt)
{
    animtest::HandClock clock;
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    TAnimationEditor& form = Form(editor);
    TDuvAnimate* player = form.PreviewPlayer();
    ShowTiming(form);
    ASSERT_TRUE(player->IsPlaying());
    form.PageControl1->setCurrentWidget(form.TabOptions);
    EXPECT_TRUE(player->IsPaused());
    // A curve chosen meanwhile (through the box) leaves the preview waiting.
    form.Built().Get<QComboBox>("CBTiming")->setCurrentIndex(atSine);
    EXPECT_EQ(animation.Timing(), atSine);
    EXPECT_TRUE(player->IsPaused());
    form.PageControl1->setCurrentWidget(form.TabTiming);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(form.Gallery->SelectedChart, form.Gallery->GetChart(atSine));
}

TEST_F(AnimationEditor, ThePreviewGoesWithTheForm)
{
    animtest::HandClock clock;
    // The timer is shared, so the count is compared with what was there before instead of with 0.
    const int events = AnimationMultiTimer()->EventCount();
    {
        TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
        ShowTiming(Form(editor));
        ASSERT_TRUE(Form(editor).PreviewPlayer()->IsPlaying());
        EXPECT_EQ(AnimationMultiTimer()->EventCount(), events + 1);
    }
    Settle();
    EXPECT_EQ(AnimationMultiTimer()->EventCount(), events);
}

TEST_F(AnimationEditor, SetAnimationLoadsAnotherAnimationAndEditsIt)
{
    // The two animations differ in duration, start, title, switches and timing, so a control that
    // was not reloaded would fail below. Loop is on in the first and left off in the second, so
    // its box has to lose its check mark.
    animation.SetDuration(300);
    animation.SetStartTime(10);
    animation.SetTitle("One");
    animation.SetLoop(true);
    animation.SetTiming(atSine);
    // Declared before the editor, which therefore goes first and is not left with a destroyed
    // animation.
    TScopedComponent<TDuvAnimation> second(nullptr);
    second.SetDuration(700);
    second.SetStartTime(20);
    second.SetTitle("Two");
    second.SetEnabled(false);
    second.SetTwoWay(true);
    second.SetInverted(true);
    second.SetTiming(atBounce);
    second.SetTimingStyle(atOut);

    TEmbeddedToolEditor editor(&animation, "TAnimationEditor");
    TAnimationEditor& form = Form(editor);
    ShowTiming(form);
    // Taken after the form has loaded the first animation and shown its Timing page, so the
    // comparisons below cover just the move to the second and the edits made there.
    const std::vector<std::string> first = PublishedValues(animation);
    form.SetAnimation(&second);
    EXPECT_EQ(form.Tag(), &second);
    EXPECT_EQ(form.Built().Get<QLineEdit>("EDuration")->text(), "700");
    EXPECT_EQ(form.Built().Get<QLineEdit>("EStartTime")->text(), "20");
    EXPECT_EQ(form.Built().Get<QLineEdit>("ETitle")->text(), "Two");
    EXPECT_FALSE(form.Built().Get<QCheckBox>("CBEnabled")->isChecked());
    EXPECT_FALSE(form.Built().Get<QCheckBox>("CBLoop")->isChecked());
    EXPECT_TRUE(form.Built().Get<QCheckBox>("CBTwoWay")->isChecked());
    EXPECT_TRUE(form.Built().Get<QCheckBox>("CBInverted")->isChecked());
    EXPECT_EQ(form.Built().Get<QComboBox>("CBTiming")->currentIndex(), static_cast<int>(atBounce));
    EXPECT_EQ(form.Built().Get<QComboBox>("CBEasing")->currentIndex(), static_cast<int>(atOut));
    // The gallery draws the second animation's easing and marks its curve.
    TGalleryChart* bounce = form.Gallery->GetChart(atBounce);
    EXPECT_EQ(form.Gallery->SelectedChart, bounce);
    EXPECT_TRUE(TAnimationEditor::MarkerOf(bounce)->Active());
    EXPECT_EQ(TAnimationEditor::CurveOf(bounce)->GetYValue(30), ApplyTiming(atBounce, atOut, 0.3f));
    EXPECT_EQ(PublishedValues(animation), first) << "loading the second changes nothing of the first";

    // Boxes, a switch and the gallery are tried in turn, since one of these ways of writing could
    // still hold on to the first animation.
    Type("900")(form.Built().Get<QLineEdit>("EDuration"));
    Type("Three")(form.Built().Get<QLineEdit>("ETitle"));
    form.Built().Get<QCheckBox>("CBLoop")->click();
    form.Gallery->SelectChart(form.Gallery->GetChart(atExp));
    EXPECT_EQ(second.Duration(), 900);
    EXPECT_EQ(second.Title(), "Three");
    EXPECT_TRUE(second.Loop());
    EXPECT_EQ(second.Timing(), atExp);
    EXPECT_EQ(PublishedValues(animation), first) << "the first is no longer edited";
}

TEST_F(AnimationEditor, TheFormTakesItsAnimationFromTagWhenShown)
{
    animation.SetDuration(640);
    animation.SetTitle("Fade");
    QWidget sheet;
    sheet.resize(420, 320);
    auto* form = dynamic_cast<TAnimationEditor*>(CreateEditorFormByName("TAnimationEditor", &sheet));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Animation");
    form->SetTag(&animation);
    // Setting the tag loads nothing yet; the empty box proves that the text found later comes from
    // showing the form.
    EXPECT_TRUE(form->Built().Get<QLineEdit>("EDuration")->text().isEmpty());
    // A child widget is not visible until its parent is, so the sheet has to be shown as well as
    // the form.
    sheet.show();
    form->show();
    Settle();
    EXPECT_EQ(form->Built().Get<QLineEdit>("EDuration")->text(), "640");
    EXPECT_EQ(form->Built().Get<QLineEdit>("ETitle")->text(), "Fade");
    EXPECT_EQ(animation.Duration(), 640) << "loading writes nothing back";
}

TEST_F(AnimationEditor, FitsItsTextsAndNamesEveryControl)
{
    TEmbeddedToolEditor editor(&animation, "TAnimationEditor", {340, 260});
    ExpectPagesFit(editor, "animation_editor");
}

}  // namespace
