// The kind editors of the animations: the transform editor (its options, its target lists and
// its gallery of live effects), the series animation editor and the expand editor. Each writes
// straight into the animation in its Tag.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvExpandAnimationEdit.h"
#include "chart/tools/widgets/DuvSeriesAnimationEditor.h"
#include "chart/tools/widgets/DuvTransformEditor.h"
#include "platform/ui/UpDown.h"
#include "support/WindowChecks.h"

using namespace toolstest;

namespace {

// A chart with the series "Alpha" and "Beta" and two custom axes, as the Animations tab gives
// the editors their animations.
class AnimationKindEditors : public testing::Test {
protected:
    // The two series and two custom axes fix what the editors' lists hold. A series list reads
    // "(all)", Alpha, Beta, so beta sits at index 2, and an axis list ends in "Custom axis 0" and
    // "Custom axis 1". One more series or axis here changes the lists and indices the tests
    // expect.
    AnimationKindEditors()
    {
        chart.SetName("Chart1");
        PlainChart(chart, 400, 300);
        // Name and title differ, so the "Alpha" and "Beta" found in a list can come from the
        // titles alone.
        alpha = AddSeries("Series1", "Alpha");
        beta = AddSeries("Series2", "Beta");
        chart.CustomAxes()->AddAxis();
        chart.CustomAxes()->AddAxis();
    }

    // The chart is passed as owner and then set as parent. The tests keep plain pointers and never
    // delete a series themselves.
    TLineSeries* AddSeries(const std::string& name, const std::string& title)
    {
        auto* series = new TLineSeries(&chart);
        series->SetName(name);
        series->SetTitle(title);
        series->SetParentChart(&chart);
        return series;
    }

    // The animation has no owner, so the returned pointer alone keeps it alive. The tests declare
    // it before the editor, which is therefore destroyed first and never holds a Tag to an
    // animation that is gone.
    template <class A>
    TComponentPtr<A> OnChart()
    {
        TComponentPtr<A> animation = MakeComponent<A>(nullptr);
        animation->SetChart(&chart);
        return animation;
    }

    // One control, what is done to it, and the property of the animation it then holds.
    struct Case {
        const char* Control;
        TControlAction Act;
        const char* Path;
        // Compared as text, so one table can mix numbers, booleans and the names of enum values,
        // such as 750 beside "ttNone".
        TVariant Value;
    };
    // Runs the cases in order on one animation without resetting it, so a case starts from what
    // the ones before it left. That lets a table tick a box and untick it later, or enable a field
    // before typing in it. A control that is not found is passed over and the remaining cases
    // still run.
    static void ExpectWrites(const TEmbeddedToolEditor& editor, TPersistent& animation, const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Control);
            QWidget* control = editor.Control(c.Control);
            if (!control) continue;
            // Checked before acting, because a control set from code would change even while
            // disabled, and the case would then pass for something a user cannot reach.
            EXPECT_TRUE(control->isEnabled());
            c.Act(control);
            EXPECT_EQ(GetPropValue(&animation, c.Path).AsString(), c.Value.AsString()) << c.Path;
        }
    }

    // Gathers the layout faults and the accessibility faults in one list and reports each as its
    // own failure, so a single run shows them all.
    static void ExpectFitsAndNamed(const TEmbeddedToolEditor& editor, const std::string& name)
    {
        std::vector<std::string> faults = qbtest::LayoutFaults(&editor.sheet);
        int controls = 0;
        qbtest::AppendAccessibilityFaults(&editor.sheet, faults, controls);
        // An empty sheet has no faults either. The count keeps a form that built no controls from
        // passing.
        EXPECT_GT(controls, 0);
        for (const std::string& fault : faults) ADD_FAILURE() << name << ": " << fault;
    }

    // Declared before the chart, so the modules are started before the chart is constructed and
    // are still up while it is destroyed.
    TModulesStarted started;
    TChart chart;
    TLineSeries* alpha = nullptr;
    TLineSeries* beta = nullptr;
};

// ---------------------------------------------------------------- registration

TEST_F(AnimationKindEditors, EachKindOpensItsEditorByTheNameItAnswers)
{
    struct Kind {
        // The class is held as a function to call rather than as its info, so the table stores
        // plain pointers and the lookup happens inside the loop.
        const TClassInfo& (*Class)();
        const char* Form;
    };
    // Four kinds lead to three forms: the random points animation answers with the same editor as
    // the series animation.
    for (const Kind& k : {Kind{&TTransformAnimation::StaticClass, "TransformEditor"},
                          Kind{&TSeriesAnimation::StaticClass, "SeriesAnimationEditor"},
                          Kind{&TRandomPointsAnimation::StaticClass, "SeriesAnimationEditor"},
                          Kind{&TCustomExpandAnimation::StaticClass, "ExpandAnimationEdit"}}) {
        SCOPED_TRACE(k.Form);
        // Created through its class info with no owner, so the unique_ptr has to free it. It is
        // declared before the editor and outlives it.
        std::unique_ptr<TPersistent> animation(k.Class().Create(nullptr));
        auto* kind = dynamic_cast<TDuvAnimation*>(animation.get());
        ASSERT_NE(kind, nullptr);
        // The name goes to the editor exactly as the animation answers it. A kind whose answer no
        // longer matches a registered form fails here, although the tests that spell out the
        // form's name would still pass.
        TEmbeddedToolEditor editor(kind, kind->GetEditorClassName().c_str());
        ASSERT_NE(editor.form, nullptr);
        EXPECT_EQ(editor.form->objectName().toStdString(), k.Form);
        EXPECT_EQ(editor.form->Tag(), kind);
    }
}

// ---------------------------------------------------------------- transform: options

TEST_F(AnimationKindEditors, TransformOptionsWriteTheirProperties)
{
    auto animation = OnChart<TTransformAnimation>();
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    auto& form = editor.As<TTransformEditor>();
    EXPECT_EQ(form.windowTitle(), "TransformEditor");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabOptions) << "Options is the first page shown";
    // The combo indices follow the order of the enums: item 5 is ttFromTopRight and item 8, the
    // last, is ttNone. CBUseBounds and CBClip write false on their first click, so both must open
    // ticked. CBRotate is clicked twice, going from 0 to 360 and back to 0.
    ExpectWrites(editor, *animation,
                 {
                     {"CBTranslate", Choose(5), "TranslateStyle", "ttFromTopRight"},
                     {"CBTranslate", Choose(8), "TranslateStyle", "ttNone"},
                     {"CBZoom", Choose(2), "ZoomStyle", "tzOut"},
                     {"SBMaxZoom", SlideTo(750), "MaxZoom", 750},
                     {"CBScale", Choose(3), "Scale", "tsBoth"},
                     {"CBFade", Choose(2), "Fade", "tfOut"},
                     {"CBRotate", Click(), "RotateMax", 360},
                     {"CBUseBounds", Click(), "UseBounds", false},
                     {"CBClip", Click(), "Clip", false},
                     {"CBRotate", Click(), "RotateMax", 0},
                 });
    // Ticking and unticking the box moves the upper angle alone here; the lower one is still 0
    // after both clicks.
    EXPECT_EQ(animation->RotateMin, 0);
}

TEST_F(AnimationKindEditors, TransformMaxZoomShowsOnlyForZoomOut)
{
    auto animation = OnChart<TTransformAnimation>();
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    // isHidden tells whether the bar itself was hidden, whatever page or window it is on.
    // isVisible would also be false because a parent is not shown.
    EXPECT_TRUE(editor.Control<QScrollBar>("SBMaxZoom")->isHidden()) << "no zoom";
    // Item 2 is the zoom out. The walk 2, 1, 0, 2 shows the bar, hides it, keeps it hidden between
    // the two other items and shows it again.
    for (int item : {2, 1, 0, 2}) {
        SCOPED_TRACE(item);
        editor.Control<QComboBox>("CBZoom")->setCurrentIndex(item);
        EXPECT_EQ(editor.Control<QScrollBar>("SBMaxZoom")->isHidden(), item != 2);
    }
    // An animation that already zooms out shows its bar at once.
    auto zoomingOut = OnChart<TTransformAnimation>();
    // Both values are set before the editor exists, so the bar's state and its position must come
    // from loading the animation and not from a change of the combo.
    zoomingOut->SetZoomStyle(tzOut);
    zoomingOut->SetMaxZoom(420);
    TEmbeddedToolEditor other(zoomingOut.get(), "TTransformEditor");
    EXPECT_FALSE(other.Control<QScrollBar>("SBMaxZoom")->isHidden());
    EXPECT_EQ(other.Control<QScrollBar>("SBMaxZoom")->value(), 420);
}

TEST_F(AnimationKindEditors, TransformRotateShowsTickedWhenTheAnglesDiffer)
{
    struct Angles {
        int Min, Max;
        bool Ticked;
    };
    // The tick depends on the angles being different, not on either being above zero: 90..0 is
    // ticked although its upper angle is 0, and 45..45 is not ticked although both are set.
    for (const Angles& a : {Angles{0, 0, false}, Angles{0, 360, true}, Angles{90, 0, true}, Angles{45, 45, false}}) {
        SCOPED_TRACE(std::to_string(a.Min) + ".." + std::to_string(a.Max));
        auto animation = OnChart<TTransformAnimation>();
        animation->RotateMin = a.Min;
        animation->RotateMax = a.Max;
        TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
        auto& form = editor.As<TTransformEditor>();
        EXPECT_EQ(form.CBRotate->isChecked(), a.Ticked);
        EXPECT_EQ(animation->RotateMin, a.Min) << "showing changes nothing";
        EXPECT_EQ(animation->RotateMax, a.Max);
        // The click sets both angles whatever they were. Unticked 45..45 becomes 0..360, and
        // ticked 90..0 becomes 0..0, so the old 90 or 45 is not kept.
        form.CBRotate->click();
        EXPECT_EQ(animation->RotateMin, 0);
        EXPECT_EQ(animation->RotateMax, a.Ticked ? 0 : 360);
    }
}

// ---------------------------------------------------------------- transform: target

TEST_F(AnimationKindEditors, TransformTargetListMapsTheParts)
{
    struct Item {
        const char* Text;
        TChartClickedPartStyle Part;
        bool Series, Axes;  // the lists enabled
    };
    // The rows stand in the order of the combo's items, and the row number is used as the item
    // index below. The series list is enabled for Series and Series Marks, the axis list for Axis
    // and Axis Title, and for the other five both are disabled.
    const Item items[] = {
        {"Legend", cpLegend, false, false},        {"Series", cpSeries, true, false},
        {"Series Marks", cpSeriesMarks, true, false}, {"Title", cpTitle, false, false},
        {"Footer", cpFoot, false, false},          {"SubTitle", cpSubTitle, false, false},
        {"SubFooter", cpSubFoot, false, false},    {"Axis", cpAxis, false, true},
        {"Axis Title", cpAxisTitle, false, true},
    };
    auto animation = OnChart<TTransformAnimation>();
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    auto& form = editor.As<TTransformEditor>();
    ASSERT_EQ(form.CBTarget->count(), 9);
    // A combo signals only when its index changes. Neighbouring steps of this walk always differ,
    // so every step after the first has to reach the animation through the signal.
    for (int i = 8; i >= 0; --i) {
        const Item& item = items[i];
        SCOPED_TRACE(item.Text);
        form.CBTarget->setCurrentIndex(i);
        EXPECT_EQ(form.CBTarget->currentText().toStdString(), item.Text);
        EXPECT_EQ(animation->Target, item.Part);
        EXPECT_EQ(form.CBSeries->isEnabled(), item.Series);
        EXPECT_EQ(form.CBAxes->isEnabled(), item.Axes);
        // An animation of that target shows its item.
        auto shown = OnChart<TTransformAnimation>();
        shown->Target = item.Part;
        // A second editor on a fresh animation tests the way back, from part to item, without
        // anything the first editor's combo has done.
        TEmbeddedToolEditor other(shown.get(), "TTransformEditor");
        EXPECT_EQ(other.As<TTransformEditor>().CBTarget->currentIndex(), i);
    }
    // These parts have no item, and the combo falls back to its last one, "Axis Title". That is
    // display only: writing the fallback back would change an animation merely by opening its
    // editor.
    for (TChartClickedPartStyle unlisted : {cpNone, cpChartRect, cpSeriesPointer}) {
        SCOPED_TRACE(static_cast<int>(unlisted));
        auto shown = OnChart<TTransformAnimation>();
        shown->Target = unlisted;
        TEmbeddedToolEditor other(shown.get(), "TTransformEditor");
        EXPECT_EQ(other.As<TTransformEditor>().CBTarget->currentText(), "Axis Title");
        EXPECT_EQ(shown->Target, unlisted) << "showing keeps the target";
    }
}

TEST_F(AnimationKindEditors, TransformSeriesListOffersAllThenTheChartsSeries)
{
    auto animation = OnChart<TTransformAnimation>();
    // Set before the editor opens, so the list has to select item 2 while loading.
    animation->SetSeries(beta);
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    auto& form = editor.As<TTransformEditor>();
    EXPECT_EQ(ComboItems(form.CBSeries), (QStringList{"(all)", "Alpha", "Beta"}));
    EXPECT_EQ(form.CBSeries->currentIndex(), 2);
    struct Choice {
        int Item;
        TChartSeries* Series;
    };
    // The list stands at item 2 when the loop starts, and the order 1, 0, 2 makes every choice a
    // real change. Item 0 writes a null series, which stands for all of them.
    for (const Choice& c : {Choice{1, alpha}, Choice{0, nullptr}, Choice{2, beta}}) {
        SCOPED_TRACE(c.Item);
        form.CBSeries->setCurrentIndex(c.Item);
        EXPECT_EQ(animation->Series(), c.Series);
    }
    // Without a chart the series' own chart is listed.
    auto onSeries = MakeComponent<TTransformAnimation>(nullptr);
    onSeries->SetSeries(alpha);
    TEmbeddedToolEditor other(onSeries.get(), "TTransformEditor");
    EXPECT_EQ(ComboItems(other.As<TTransformEditor>().CBSeries), (QStringList{"(all)", "Alpha", "Beta"}));
    EXPECT_EQ(other.As<TTransformEditor>().CBSeries->currentIndex(), 1);
}

TEST_F(AnimationKindEditors, TransformAxisListNamesTheStandardAndCustomAxes)
{
    auto animation = OnChart<TTransformAnimation>();
    // The axis list is enabled for axis targets, so the target is set before the list is used.
    animation->Target = cpAxis;
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    auto& form = editor.As<TTransformEditor>();
    EXPECT_EQ(ComboItems(form.CBAxes), (QStringList{"(all)", "Left Axis", "Right Axis", "Top Axis", "Bottom Axis",
                                                    "Depth Top", "Depth Right", "Custom axis 0", "Custom axis 1"}));
    EXPECT_EQ(form.CBAxes->currentIndex(), 0);
    // Parallel to the combo's items, with null for "(all)". The two depth entries are easy to
    // swap: "Depth Top" at 5 is DepthTopAxis and "Depth Right" at 6 is DepthAxis.
    const std::vector<TChartAxis*> axes{nullptr,           chart.LeftAxis(),      chart.RightAxis(),
                                        chart.TopAxis(),   chart.BottomAxis(),    chart.DepthTopAxis(),
                                        chart.DepthAxis(), chart.CustomAxes()->GetAxis(0), chart.CustomAxes()->GetAxis(1)};
    // Item 0 is selected at first, so it is chosen after other items. The null it must write then
    // replaces a real axis and is not just the starting value.
    for (int item : {8, 1, 6, 5, 7, 0, 4}) {
        SCOPED_TRACE(form.CBAxes->itemText(item).toStdString());
        form.CBAxes->setCurrentIndex(item);
        EXPECT_EQ(animation->Axis(), axes[static_cast<std::size_t>(item)]);
    }
    // An animation on the second custom axis shows it.
    animation->SetAxis(chart.CustomAxes()->GetAxis(1));
    TEmbeddedToolEditor other(animation.get(), "TTransformEditor");
    EXPECT_EQ(other.As<TTransformEditor>().CBAxes->currentText(), "Custom axis 1");
}

// ---------------------------------------------------------------- transform: gallery

TEST_F(AnimationKindEditors, TransformGalleryPlaysEachEffectWithoutChangingTheAnimation)
{
    auto animation = OnChart<TTransformAnimation>();
    animation->SetSeries(alpha);
    // The gallery's effects aim at a series of their own, so a title target and a chosen fade
    // would show in the comparison below if an effect were copied over merely by showing the page.
    animation->SetFade(tfOut);
    animation->Target = cpTitle;
    // Taken before the editor is created, so the comparison covers both opening the form and
    // building the gallery.
    const std::vector<std::string> before = PublishedValues(*animation);
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
    auto& form = editor.As<TTransformEditor>();
    EXPECT_EQ(form.Player(), nullptr) << "the gallery is built when first shown";
    form.PageControl1->setCurrentWidget(form.TabGallery);
    Settle();
    EXPECT_EQ(ChangedValues(before, PublishedValues(*animation)), std::vector<std::string>{});
    EXPECT_EQ(animation->Series(), alpha);

    TDuvAnimate* player = form.Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->Loop());
    EXPECT_EQ(player->Speed(), 20);
    // The settings expected of one gallery effect. MaxZoom is 300 wherever the effect does not
    // zoom out and 600 for "Zoom Out", and the two scale effects are the ones with a square
    // timing.
    struct Effect {
        const char* Title;
        TTransformTranslate Translate;
        TTransformZoom Zoom;
        int MaxZoom, RotateMax;
        TTransformScale Scale;
        TAnimationTiming Timing;
    };
    const Effect effects[] = {
        {"From Left", ttFromLeft, tzNone, 300, 0, tsNone, atLinear},
        {"From Right", ttFromRight, tzNone, 300, 0, tsNone, atLinear},
        {"From Top", ttFromTop, tzNone, 300, 0, tsNone, atLinear},
        {"From Bottom", ttFromBottom, tzNone, 300, 0, tsNone, atLinear},
        {"From Top Left", ttFromTopLeft, tzNone, 300, 0, tsNone, atLinear},
        {"From Top Right", ttFromTopRight, tzNone, 300, 0, tsNone, atLinear},
        {"From Bottom Left", ttFromBottomLeft, tzNone, 300, 0, tsNone, atLinear},
        {"From Bottom Right", ttFromBottomRight, tzNone, 300, 0, tsNone, atLinear},
        {"Zoom In", ttNone, tzIn, 300, 0, tsNone, atLinear},
        {"Zoom Out", ttNone, tzOut, 600, 0, tsNone, atLinear},
        {"Rotate", ttNone, tzNone, 300, 360, tsNone, atLinear},
        {"Scale Horiz.", ttNone, tzNone, 300, 0, tsHorizontal, atSquare},
        {"Scale Vert.", ttNone, tzNone, 300, 0, tsVertical, atSquare},
    };
    // These counts are asserted because the loop below indexes the charts, the player's animations
    // and the table with the same number.
    ASSERT_EQ(form.Gallery->Charts().Count(), 13);
    ASSERT_EQ(player->Animations().Count(), 13);
    // The first mini chart's series is the reference for the others. It must hold points, or the
    // comparison of values below would loop over nothing and pass.
    auto* first = dynamic_cast<TChartSeries*>(form.Gallery->GetChart(0)->GetSeries(0));
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->PointCount(), 0);
    for (int i = 0; i < 13; ++i) {
        const Effect& e = effects[i];
        SCOPED_TRACE(e.Title);
        TGalleryChart* mini = form.Gallery->GetChart(i);
        TTransformAnimation* played = form.GalleryAnimation(i);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(mini->Caption(), e.Title);
        EXPECT_FALSE(mini->View3D());
        EXPECT_TRUE(mini->ClipPoints());
        EXPECT_FALSE(mini->LeftAxis()->Labels().Visible());
        EXPECT_FALSE(mini->BottomAxis()->Labels().Visible());
        auto* series = dynamic_cast<TLineSeries*>(mini->GetSeries(0));
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->PointCount(), first->PointCount()) << "the sample values are copied";
        for (int p = 0; p < first->PointCount(); ++p) EXPECT_EQ(series->GetYValue(p), first->GetYValue(p));
        // The effect must play on the series of its own mini chart. Bound to another chart's
        // series, or to the edited animation's, it would leave this chart still.
        EXPECT_EQ(played->Series(), series);
        EXPECT_EQ(played->Target, cpSeries);
        EXPECT_EQ(played->StartTime(), 300);
        EXPECT_EQ(played->TranslateStyle(), e.Translate);
        EXPECT_EQ(played->ZoomStyle(), e.Zoom);
        EXPECT_EQ(played->MaxZoom(), e.MaxZoom);
        EXPECT_EQ(played->RotateMax, e.RotateMax);
        EXPECT_EQ(played->Scale(), e.Scale);
        EXPECT_EQ(played->Timing(), e.Timing);
    }
}

TEST_F(AnimationKindEditors, TransformChoosingAGalleryChartCopiesItsEffect)
{
    struct Choice {
        int Chart;
        const char* Title;
    };
    // One slide from a corner, one zoom, one rotation and one scale, then the first chart, so that
    // each group of settings is copied at least once. Every round starts with a new animation.
    for (const Choice& c : {Choice{5, "From Top Right"}, Choice{9, "Zoom Out"}, Choice{10, "Rotate"},
                            Choice{12, "Scale Vert."}, Choice{0, "From Left"}}) {
        SCOPED_TRACE(c.Title);
        auto animation = OnChart<TTransformAnimation>();
        // Settings no chart has: each of the seven is overwritten, the rest kept.
        animation->SetFade(tfIn);
        animation->SetMaxZoom(999);
        animation->RotateMin = 10;
        animation->RotateMax = 20;
        animation->SetScale(tsBoth);
        animation->SetTranslateStyle(ttFromBottom);
        animation->SetZoomStyle(tzIn);
        animation->Target = cpLegend;
        animation->SetClip(false);
        animation->SetDuration(1234);
        TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
        auto& form = editor.As<TTransformEditor>();
        form.PageControl1->setCurrentWidget(form.TabGallery);
        Settle();
        // The effect itself supplies the expected values, so this test follows the gallery when an
        // effect is changed. The gallery test above is the one that pins the numbers.
        TTransformAnimation* effect = form.GalleryAnimation(c.Chart);
        ASSERT_NE(effect, nullptr);
        form.Gallery->SelectChart(form.Gallery->GetChart(c.Chart));
        EXPECT_EQ(animation->Fade(), effect->Fade());
        EXPECT_EQ(animation->MaxZoom(), effect->MaxZoom());
        EXPECT_EQ(animation->RotateMin, effect->RotateMin);
        EXPECT_EQ(animation->RotateMax, effect->RotateMax);
        EXPECT_EQ(animation->Scale(), effect->Scale());
        EXPECT_EQ(animation->TranslateStyle(), effect->TranslateStyle());
        EXPECT_EQ(animation->ZoomStyle(), effect->ZoomStyle());
        EXPECT_EQ(animation->Target, cpLegend);
        EXPECT_FALSE(animation->Clip());
        EXPECT_EQ(animation->Duration(), 1234);
        // The options show the copied effect.
        EXPECT_EQ(editor.Control<QComboBox>("CBTranslate")->currentIndex(), static_cast<int>(effect->TranslateStyle()));
        EXPECT_EQ(editor.Control<QComboBox>("CBZoom")->currentIndex(), static_cast<int>(effect->ZoomStyle()));
        EXPECT_EQ(editor.Control<QComboBox>("CBScale")->currentIndex(), static_cast<int>(effect->Scale()));
        EXPECT_EQ(editor.Control<QComboBox>("CBFade")->currentIndex(), 0);
        EXPECT_EQ(editor.Control<QScrollBar>("SBMaxZoom")->isHidden(), effect->ZoomStyle() != tzOut);
        EXPECT_EQ(editor.Control<QScrollBar>("SBMaxZoom")->value(), effect->MaxZoom());
        EXPECT_EQ(form.CBRotate->isChecked(), effect->RotateMax != 0);
    }
}

TEST_F(AnimationKindEditors, TransformGalleryPausesWhenLeftAndGoesWithTheForm)
{
    auto animation = OnChart<TTransformAnimation>();
    // A reference that turns null when its component is destroyed. It is declared outside the
    // block so that it can still be asked after the form has gone.
    TComponentRef<TDuvAnimate> player;
    {
        TEmbeddedToolEditor editor(animation.get(), "TTransformEditor");
        auto& form = editor.As<TTransformEditor>();
        form.PageControl1->setCurrentWidget(form.TabGallery);
        // Read right after the page change with no events run in between, so the gallery must be
        // built within the change itself.
        player = form.Player();
        ASSERT_NE(player.Get(), nullptr);
        struct Step {
            QWidget* Page;
            TAnimationState State;
        };
        // The gallery is the current page on entry. Leaving it for either of the other pages
        // pauses the player, and coming back resumes it.
        for (const Step& s : {Step{form.TabTarget, asPaused}, Step{form.TabGallery, asPlaying},
                              Step{form.TabOptions, asPaused}, Step{form.TabGallery, asPlaying}}) {
            form.PageControl1->setCurrentWidget(s.Page);
            EXPECT_EQ(player->State(), s.State) << form.PageControl1->tabText(form.PageControl1->currentIndex()).toStdString();
        }
        EXPECT_EQ(form.Player(), player.Get()) << "returning keeps the gallery";
        EXPECT_EQ(form.Gallery->Charts().Count(), 13);
    }
    EXPECT_EQ(player.Get(), nullptr) << "the player went with the form";
}

TEST_F(AnimationKindEditors, TransformPagesFitAndNameEachControl)
{
    auto animation = OnChart<TTransformAnimation>();
    animation->SetZoomStyle(tzOut);  // the zoom bar shows too
    TEmbeddedToolEditor editor(animation.get(), "TTransformEditor", {340, 250});
    ExpectPagesFit(editor, "transform_editor");
}

// ---------------------------------------------------------------- series animation editor

TEST_F(AnimationKindEditors, SeriesAnimationControlsWriteTheirProperties)
{
    // An initializer list copies its elements, so the class infos are wrapped as references and
    // the loop sees the registered objects themselves.
    for (const TClassInfo& kind : {std::cref(TSeriesAnimation::StaticClass()),
                                   std::cref(TRandomPointsAnimation::StaticClass())}) {
        SCOPED_TRACE(kind.Name());
        std::unique_ptr<TPersistent> made(kind.Create(nullptr));
        // Casting to a reference throws for a class of another kind, so a wrong entry ends the
        // test here rather than at a null pointer.
        auto& animation = dynamic_cast<TSeriesAnimation&>(*made);
        animation.SetChart(&chart);
        TEmbeddedToolEditor editor(&animation, "TSeriesAnimationEditor");
        auto& form = editor.As<TSeriesAnimationEditor>();
        EXPECT_FALSE(form.Built().Get<QLineEdit>("EStart")->isEnabled()) << "starting at the minimum";
        // The order matters. Unticking CBStartMin enables EStart, which the next case needs
        // enabled to type 12.5, and the up button then counts on from the typed 3 to 4. Loop goes
        // to item 2 first and then to 1, so both are changes.
        ExpectWrites(editor, animation,
                     {
                         {"CBStartMin", Click(), "StartAtMin", false},
                         {"EStart", Type("12.5"), "StartValue", 12.5},
                         {"Edit1", Type("3"), "DrawEvery", 3},
                         {"UDEveryUp", Click(), "DrawEvery", 4},
                         {"CBLoop", Choose(2), "Loop", "salCircular"},
                         {"CBLoop", Choose(1), "Loop", "salOneWay"},
                     });
        form.CBSeries->setCurrentIndex(2);
        EXPECT_EQ(animation.Series(), beta);
        form.CBSeries->setCurrentIndex(0);
        EXPECT_EQ(animation.Series(), nullptr) << "(all)";
        // The first case left the box unticked. Ticking it again must set the property and disable
        // the start value once more.
        editor.Control<QCheckBox>("CBStartMin")->click();
        EXPECT_TRUE(animation.StartAtMin());
        EXPECT_FALSE(form.Built().Get<QLineEdit>("EStart")->isEnabled());
    }
}

TEST_F(AnimationKindEditors, SeriesAnimationNumbersKeepTheirValueForOtherText)
{
    auto animation = OnChart<TSeriesAnimation>();
    // While the animation starts at the minimum the start box is disabled, so this is switched off
    // before text is typed into it.
    animation->SetStartAtMin(false);
    animation->SetStartValue(7.5);
    // Neither kept number is zero, so text that was wrongly converted to 0 would be noticed.
    animation->DrawEvery = 2;
    TEmbeddedToolEditor editor(animation.get(), "TSeriesAnimationEditor");
    auto& form = editor.As<TSeriesAnimationEditor>();
    EXPECT_EQ(form.Built().Get<QLineEdit>("EStart")->text(), "7.5");
    EXPECT_EQ(form.Edit1->text(), "2");
    struct Typed {
        const char* Control;
        const char* Text;
    };
    for (const Typed& t : {Typed{"EStart", "seven"}, Typed{"EStart", ""}, Typed{"Edit1", "often"}, Typed{"Edit1", "2x"}}) {
        SCOPED_TRACE(std::string(t.Control) + " '" + t.Text + "'");
        // Type returns an action, which is run here at once on the control.
        Type(t.Text)(editor.Control(t.Control));
        EXPECT_EQ(animation->StartValue(), 7.5);
        EXPECT_EQ(animation->DrawEvery, 2);
        // One side is a std::string so that the names are compared by their characters. Two char
        // pointers would be compared by address.
        EXPECT_EQ(editor.Control<QLineEdit>(t.Control)->text(), t.Control == std::string("EStart") ? "7.5" : "2")
            << "the box shows the kept value again";
    }
}

TEST_F(AnimationKindEditors, SeriesAnimationDrawsEveryOnlyWhileShowing)
{
    auto animation = OnChart<TSeriesAnimation>();
    // Made directly and never shown, unlike in the other tests. RefreshControls ties it to the
    // animation.
    TSeriesAnimationEditor form;
    form.RefreshControls(animation.get());
    ASSERT_FALSE(form.isVisible());
    // Changing the text and stepping the counter both reach the form's handlers, but while it is
    // not visible they leave the animation alone, so DrawEvery keeps its 0.
    form.Edit1->setText("5");
    EXPECT_EQ(animation->DrawEvery, 0);
    form.UDEvery->Step(1);
    EXPECT_EQ(animation->DrawEvery, 0);
}

TEST_F(AnimationKindEditors, SeriesAnimationListsTheSeriesOfItsChart)
{
    struct Setup {
        const char* Name;
        bool OnChart;
        TLineSeries* Series;
        int Shown;
    };
    // With "a series alone" the list is filled from that series' own chart. Shown is the item
    // expected to be selected: 0 for no series, 2 for beta, 1 for alpha.
    for (const Setup& s : {Setup{"chart, every series", true, nullptr, 0}, Setup{"chart and a series", true, beta, 2},
                           Setup{"a series alone", false, alpha, 1}}) {
        SCOPED_TRACE(s.Name);
        auto animation = MakeComponent<TSeriesAnimation>(nullptr);
        if (s.OnChart) animation->SetChart(&chart);
        animation->SetSeries(s.Series);
        TEmbeddedToolEditor editor(animation.get(), "TSeriesAnimationEditor");
        auto& form = editor.As<TSeriesAnimationEditor>();
        EXPECT_EQ(ComboItems(form.CBSeries), (QStringList{"(all)", "Alpha", "Beta"}));
        EXPECT_EQ(form.CBSeries->currentIndex(), s.Shown);
    }
    auto alone = MakeComponent<TSeriesAnimation>(nullptr);
    TEmbeddedToolEditor editor(alone.get(), "TSeriesAnimationEditor");
    EXPECT_EQ(ComboItems(editor.As<TSeriesAnimationEditor>().CBSeries), QStringList{"(all)"})
        << "no chart: nothing to list";
}

TEST_F(AnimationKindEditors, SeriesAnimationFormFitsAndNamesEachControl)
{
    auto animation = OnChart<TSeriesAnimation>();
    TEmbeddedToolEditor editor(animation.get(), "TSeriesAnimationEditor", {280, 170});
    ExpectFitsAndNamed(editor, "series_animation_editor");
}

// ---------------------------------------------------------------- expand editor

TEST_F(AnimationKindEditors, ExpandTargetItemsAreTheClickedParts)
{
    auto animation = MakeComponent<TCustomExpandAnimation>(nullptr);
    TEmbeddedToolEditor editor(animation.get(), "TExpandAnimationEdit");
    auto* target = editor.Control<QComboBox>("CBTarget");
    // Here the items follow the clicked-part enum from its first value, so an index is the part
    // itself, and None and Chart Rect are offered too. The transform editor's target list has an
    // order of its own, so indices do not carry over between the two.
    EXPECT_EQ(ComboItems(target), (QStringList{"None", "Legend", "Axis", "Series", "Title", "Foot", "Chart Rect",
                                               "Series Marks", "Series Pointer", "Sub Title", "Sub Foot",
                                               "Axis Title"}));
    // A new expand animation aims at the series pointer, which is item 8.
    EXPECT_EQ(target->currentIndex(), static_cast<int>(cpSeriesPointer));
    for (TChartClickedPartStyle part : {cpAxisTitle, cpNone, cpLegend, cpChartRect, cpSeriesMarks, cpSubFoot}) {
        SCOPED_TRACE(target->itemText(part).toStdString());
        target->setCurrentIndex(part);
        EXPECT_EQ(animation->Target(), part);
    }
}

TEST_F(AnimationKindEditors, ExpandControlsWriteTheirProperties)
{
    auto animation = MakeComponent<TCustomExpandAnimation>(nullptr);
    animation->SizeBy = 2;
    TEmbeddedToolEditor editor(animation.get(), "TExpandAnimationEdit");
    EXPECT_EQ(editor.Control<QLineEdit>("ESizeBy")->text(), "2");
    // The size has a floor of 1. From 25 the up button gives 26; at 1 the down button changes
    // nothing, a typed 0 is raised to 1, and text that is no number leaves the 1 in place.
    ExpectWrites(editor, *animation,
                 {
                     {"CBTrigger", Choose(0), "Trigger", "atMouseClick"},
                     {"CBTrigger", Choose(1), "Trigger", "atMouseOver"},
                     {"ESizeBy", Type("25"), "SizeBy", 25},
                     {"UDSizeByUp", Click(), "SizeBy", 26},
                     {"ESizeBy", Type("1"), "SizeBy", 1},
                     {"UDSizeByDown", Click(), "SizeBy", 1},
                     {"ESizeBy", Type("0"), "SizeBy", 1},
                     {"ESizeBy", Type("big"), "SizeBy", 1},
                 });
    EXPECT_EQ(editor.Control<QLineEdit>("ESizeBy")->text(), "1") << "the box shows the size held";
}

TEST_F(AnimationKindEditors, ExpandFormFitsAndNamesEachControl)
{
    auto animation = MakeComponent<TCustomExpandAnimation>(nullptr);
    TEmbeddedToolEditor editor(animation.get(), "TExpandAnimationEdit", {260, 110});
    ExpectFitsAndNamed(editor, "expand_animation_edit");
}

}  // namespace
