// The chart editor's Animations page offscreen: groups added through the gallery, deleted and
// renamed; the player's buttons, frame rate and speed factor; the animations of a group with
// their editors found by name; and the page inside the chart editor, tabs and tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <clocale>
#include <climits>
#include <optional>
#include <typeinfo>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "chart/tools/widgets/DuvEditAnimations.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

// A stand-in for an animation editor another unit registers: notes the forms made.
class TStubAnimationEditor : public TDuvEditorForm {
public:
    explicit TStubAnimationEditor(QWidget* owner) : TDuvEditorForm(owner)
    {
        setAccessibleName("Stub animation editor");
        ++Made;
    }
    // Counts the stubs built since the last TScopedStubEditors was made, which sets it back to
    // zero.
    static inline int Made = 0;
};

// Registers the stub under the names for its life and puts back what was registered before.
class TScopedStubEditors {
public:
    // Each earlier registration is copied by value, since a pointer into the registry may not
    // survive the changes made to it. A name nobody had registered leaves nothing in before_.
    explicit TScopedStubEditors(std::vector<std::string> names) : names_(std::move(names))
    {
        TStubAnimationEditor::Made = 0;
        for (const std::string& name : names_) {
            if (const TEditorFormClass* before = FindEditorFormClass(name)) before_.push_back(*before);
            RegisterEditorFormClass(name, &CreateEditorFormOf<TStubAnimationEditor>);
        }
    }
    ~TScopedStubEditors()
    {
        // All stub names go first, then the saved entries return. A name that was free before is
        // therefore free again afterwards.
        for (const std::string& name : names_) UnregisterEditorFormClass(name);
        for (const TEditorFormClass& form : before_) RegisterEditorFormClass(form.Name, form.Create, form.Table);
    }

private:
    std::vector<std::string> names_;
    std::vector<TEditorFormClass> before_;
};

// No editor of those names, whatever other units registered, for its life.
class TScopedNoEditors {
public:
    // Only names found in the registry are saved and removed, so the destructor has exactly those
    // to register again.
    explicit TScopedNoEditors(std::vector<std::string> names)
    {
        for (const std::string& name : names)
            if (const TEditorFormClass* before = FindEditorFormClass(name)) {
                before_.push_back(*before);
                UnregisterEditorFormClass(name);
            }
    }
    ~TScopedNoEditors()
    {
        for (const TEditorFormClass& form : before_) RegisterEditorFormClass(form.Name, form.Create, form.Table);
    }

private:
    std::vector<TEditorFormClass> before_;
};

// The editor names the tests clear, so that a result does not depend on which other units are
// linked in.
const std::vector<std::string> kEditorNames{"TAnimationEditor", "TAnimationEditors", "TTransformEditor",
                                            "TSeriesAnimationEditor", "TExpandAnimationEdit"};

std::vector<std::string> ListTexts(const QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

// Starts the tool modules on construction, before any test makes groups or opens the gallery, and
// adds helpers that build groups, animations and the page.
class AnimationsPage : public editortest::ChartEditorFixture {
protected:
    AnimationsPage() { toolstest::StartToolsModules(); }

    // Goes through the creation routine of the tools form, which numbers the base name: the first
    // group is ChartAnimation1, the second ChartAnimation2. The result is null if the class made
    // were another.
    TDuvAnimationTool* AddGroup()
    {
        return dynamic_cast<TDuvAnimationTool*>(
            TFormDuvTools::CreateTool(chart->Animations(), TDuvAnimationTool::StaticClass(), "ChartAnimation"));
    }
    // The chart owns the animation, while SetAnimate is what puts it into the group's player. The
    // duration is in milliseconds.
    template <class A>
    A* AddAnimation(TDuvAnimationTool* group, int duration = 1000)
    {
        auto* animation = new A(chart);
        animation->SetDuration(duration);
        animation->SetAnimate(group->Animate());
        return animation;
    }
    // The tag goes in before the page is shown, and pending events are handled so that lists and
    // layout are ready when the test reads them. The caller owns the page, and freeing it is part
    // of some tests.
    std::unique_ptr<TFormDuvAnimations> Shown()
    {
        auto page = std::make_unique<TFormDuvAnimations>();
        page->SetTag(chart);
        page->resize(640, 400);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // Picks the gallery line of that caption and presses OK on the next modal run.
    static void ChooseInGallery(const std::string& caption)
    {
        // Must be called before the click that opens the gallery: the modal run holds that click
        // until the dialog closes, so the choice has to be waiting already.
        qbtest::WhenModal([caption](QWidget* window) {
            auto* gallery = dynamic_cast<TDuvAnimationsGallery*>(window);
            ASSERT_NE(gallery, nullptr);
            const auto found = gallery->LBTool->findItems(QString::fromStdString(caption), Qt::MatchExactly);
            // Whole captions are matched, and exactly one line must carry the caption, so a
            // renamed or doubled entry fails here and not later.
            ASSERT_EQ(found.size(), 1) << caption;
            gallery->LBTool->setCurrentItem(found[0]);
            gallery->BOk->click();
        });
    }
};

TEST_F(AnimationsPage, AnEmptyChartShowsNoEditorAndAGroupFromTheGalleryIsShown)
{
    struct Case {
        const char* chosen;
        // What the new group holds afterwards: choosing "Number" brings a group with one Number
        // animation in it, choosing "Animation" an empty group.
        std::vector<std::string> items;
    } cases[] = {{"Number", {"Number"}}, {"Animation", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case needs an empty chart, as the page's state without any group is checked first.
        chart->Animations()->Clear();
        auto page = Shown();
        EXPECT_EQ(page->LBAnims->count(), 0);
        EXPECT_TRUE(page->PanelEditor->isHidden());
        EXPECT_FALSE(page->BDelete->isEnabled());
        std::vector<std::pair<TObject*, std::string>> added;
        // Set before the click, so that the announcement of the new group is caught.
        page->OnObjectAdded = [&](TObject* object, const std::string& caption) { added.emplace_back(object, caption); };
        ChooseInGallery(c.chosen);
        page->BAdd->click();
        ASSERT_EQ(chart->Animations()->Count(), 1);
        auto* group = dynamic_cast<TDuvAnimationTool*>(chart->Animations()->GetTool(0));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(ListTexts(page->LBAnims), std::vector<std::string>{group->Name()});
        // The new group is selected without any click on its line, and the editor panel appears
        // with it.
        EXPECT_EQ(page->SelectedGroup(), group);
        EXPECT_FALSE(page->PanelEditor->isHidden());
        EXPECT_EQ(page->Player(), group->Animate());
        EXPECT_EQ(ListTexts(page->LBItems), c.items);
        // One announcement, for the group alone, even where "Number" put an animation inside it.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].first, static_cast<TObject*>(group));
    }
}

TEST_F(AnimationsPage, CancellingTheGalleryAddsNothing)
{
    auto page = Shown();
    qbtest::WhenModal([](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvAnimationsGallery*>(window);
        ASSERT_NE(gallery, nullptr);
        gallery->reject();
    });
    page->BAdd->click();
    // Leaving the gallery by reject must not leave a half-made group behind, and the editor panel
    // stays hidden.
    EXPECT_EQ(chart->Animations()->Count(), 0);
    EXPECT_TRUE(page->PanelEditor->isHidden());
}

TEST_F(AnimationsPage, RenamingTakesAValidNewNameOnly)
{
    TDuvAnimationTool* group = AddGroup();
    AddGroup();  // ChartAnimation2
    struct Case {
        const char* name;
        std::optional<TUiAnswer> answer;
        std::string nameAfter;
        std::string refusal;  // the error box's text; empty: no box
    } cases[] = {
        {"empty answer", TUiAnswer::Input(""), "ChartAnimation1", ""},
        {"cancelled", TUiAnswer::Cancel(TUiCallKind::Input), "ChartAnimation1", ""},
        {"not an identifier", TUiAnswer::Input("1 bad"), "ChartAnimation1", "'1 bad' is not a valid component name"},
        {"another's name", TUiAnswer::Input("chartanimation2"), "ChartAnimation1",
         "A component named chartanimation2 already exists"},
        {"new name", TUiAnswer::Input("Intro"), "Intro", ""},
    };
    auto page = Shown();
    // The page and group are shared by all cases, so the one successful rename comes last. The
    // name clash ignores case: "chartanimation2" collides with ChartAnimation2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the cases, so the calls of this one start at the index
        // remembered here.
        const std::size_t logged = ui.Log().size();
        const std::string nameBefore = group->Name();
        // Answers are queued before the click in the order they are asked for: the input first,
        // then OK for the error box, and the latter only where a refusal is expected.
        ui.Push(*c.answer);
        if (!c.refusal.empty()) ui.Push(TUiAnswer::Press(mrOk));
        page->BRename->click();
        ASSERT_GT(ui.Log().size(), logged);
        const TUiCall& asked = ui.Log()[logged];
        EXPECT_EQ(asked.Caption, "Change animation name");
        EXPECT_EQ(asked.Text, "New animation name?");
        // The prompt offers the present name as its default, read before the click because a
        // successful rename changes it.
        EXPECT_EQ(asked.Default, nameBefore);
        EXPECT_EQ(group->Name(), c.nameAfter);
        // The list line follows the name, and after a refusal it still shows the old one.
        EXPECT_EQ(page->LBAnims->item(0)->text().toStdString(), c.nameAfter);
        if (c.refusal.empty()) {
            // One new entry is the prompt itself, so no error box came up for an empty or
            // cancelled answer.
            EXPECT_EQ(ui.Log().size(), logged + 1);
        } else {
            ASSERT_EQ(ui.Log().size(), logged + 2);
            EXPECT_EQ(ui.Log().back().Text, c.refusal);
            EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtError);
        }
    }
}

TEST_F(AnimationsPage, TheSpeedFactorIsReadWithAPointInEveryLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale is not installed and the C library's locale stays as it was;
    // the cases then run with Qt's German default alone.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* item;
        bool read;
        double factor;
    } cases[] = {{"0.1x", true, 0.1}, {"0.5x", true, 0.5}, {"1.5x", true, 1.5}, {"10x", true, 10},
                 {"0,5x", false, 0},  {"x", false, 0},     {"", false, 0},       {"fastx", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The start value of -1 is none of the expected factors, so a true result that left the
        // factor unwritten would be noticed.
        double factor = -1;
        EXPECT_EQ(SpeedFactorOfItem(c.item, factor), c.read);
        if (!c.read) continue;
        EXPECT_DOUBLE_EQ(factor, c.factor);
        // The way back must give the same text: 0.5 becomes "0.5x" with a point, and 10 becomes
        // "10x" without decimals.
        EXPECT_EQ(SpeedItemOfFactor(factor), c.item);
    }
    // Both locales are process-wide and would leak into other tests. The loop uses EXPECT and not
    // ASSERT, so a failed check still reaches these lines.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, before.c_str());
    if (!german) GTEST_LOG_(INFO) << "no German locale installed: read in Qt's German locale only";
}

// A 1000 ms animation played at each factor ends when the hand-driven clock has moved 1000 ms
// divided by the factor.
TEST_F(AnimationsPage, TheSpeedFactorStretchesPlayingTime)
{
    // Clock times in milliseconds for the animation of 2000 made below: 2000 / 1 = 2000, 2000 /
    // 0.5 = 4000 and 2000 / 2 = 1000. lastPlaying lies 2 ms before each end.
    struct Case {
        const char* item;
        std::int64_t lastPlaying, stopped;
    } cases[] = {{"1x", 1998, 2000}, {"0.5x", 3998, 4000}, {"2x", 998, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chart->Animations()->Clear();
        TDuvAnimationTool* group = AddGroup();
        AddAnimation<TDuvAnimation>(group, 2000);
        // Stands in for the real clock while it lives, so playing time moves only when the test
        // changes Now. It is there before Play is clicked, which makes 10000 the starting time.
        animtest::HandClock clock(10000);
        auto page = Shown();
        page->CBSpeed->setCurrentIndex(page->CBSpeed->findText(c.item));
        page->SBPlay->click();
        TDuvAnimate* player = group->Animate();
        ASSERT_TRUE(player->IsPlaying());
        // A frame at the starting time, before the clock is moved on.
        player->NextFrame(nullptr);
        clock.Now = 10000 + c.lastPlaying;
        player->NextFrame(nullptr);
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_FALSE(page->SBPlay->isEnabled());
        clock.Now = 10000 + c.stopped;
        // The player stops itself in this frame, with no click on the page, so the page has to
        // hear of it to switch its buttons.
        player->NextFrame(nullptr);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(page->SBPlay->isEnabled()) << "the stop refreshed the buttons";
        EXPECT_FALSE(page->SBStop->isEnabled());
    }
}

TEST_F(AnimationsPage, TheFrameRateBarHoldsThePlayersSpeed)
{
    struct Case {
        int speed;
        // The bar's maximum and its tick spacing. The maximum is 120 doubled until it holds the
        // speed, the spacing a twelfth of that: 500 passes 120, 240 and 480, giving 960 and 80.
        // 2013265920 is 120 doubled 24 times; one more doubling would overflow an int.
        TSpeedBarRange range;
    } cases[] = {
        {1, {120, 10}},
        {60, {120, 10}},
        {120, {120, 10}},
        {121, {240, 20}},
        {500, {960, 80}},
        {2013265920, {2013265920, 167772160}},
        // Past the last doubling an int holds: the speed itself.
        {2013265921, {2013265921, 167772160}},
        {INT_MAX, {INT_MAX, INT_MAX / 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(SpeedBarRange(c.speed), c.range);
    }
    TDuvAnimationTool* slow = AddGroup();
    TDuvAnimationTool* fast = AddGroup();
    // Set on the player before the page exists, so the page has to read them. The other group
    // keeps the default speed, seen as 60 further down.
    fast->Animate()->SetSpeed(500);
    fast->Animate()->SetLoop(true);
    fast->Animate()->SetSpeedFactor(1.5);
    slow->Animate()->SetSpeedFactor(0.3);
    auto page = Shown();
    page->LBAnims->setCurrentRow(1);
    EXPECT_EQ(page->TBFramesPerSecond->maximum(), 960);
    EXPECT_EQ(page->TBFramesPerSecond->tickInterval(), 80);
    EXPECT_EQ(page->TBFramesPerSecond->value(), 500);
    EXPECT_EQ(page->LFramesPerSecond->text(), "500");
    EXPECT_TRUE(page->CBLoop->isChecked());
    EXPECT_EQ(page->CBSpeed->currentText(), "1.5x");
    // Setting up the slider moves its value, and that movement must not be written back to the
    // player.
    EXPECT_EQ(fast->Animate()->Speed(), 500) << "showing the player changed nothing";
    // Setting the value in code sends the same change signal as dragging the bar, so both the
    // player and the label follow.
    page->TBFramesPerSecond->setValue(700);
    EXPECT_EQ(fast->Animate()->Speed(), 700);
    EXPECT_EQ(page->LFramesPerSecond->text(), "700");
    page->CBLoop->click();
    EXPECT_FALSE(fast->Animate()->Loop());
    // Going back to the slow group must shrink the range again from 960 to 120.
    page->LBAnims->setCurrentRow(0);
    EXPECT_EQ(page->TBFramesPerSecond->maximum(), 120);
    EXPECT_EQ(page->TBFramesPerSecond->value(), 60);
    // A factor with no matching item leaves the box without a selection, so it does not claim a
    // neighbouring speed.
    EXPECT_EQ(page->CBSpeed->currentIndex(), -1) << "no item says 0.3x";
}

TEST_F(AnimationsPage, ButtonsFollowThePlayersState)
{
    struct Case {
        TAnimationState state;
        TPlayerButtonStates buttons;
    } cases[] = {
        {asStopped, {.Play = true, .Pause = false, .Stop = false, .Frame = false}},
        {asPlaying, {.Play = false, .Pause = true, .Stop = true, .Frame = false}},
        {asPaused, {.Play = true, .Pause = false, .Stop = true, .Frame = true}},
    };
    // The state table is checked by itself first, because the lambda below takes its expected
    // values from the same function.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(PlayerButtonStates(c.state), c.buttons);
    }
    TDuvAnimationTool* group = AddGroup();
    AddAnimation<TDuvAnimation>(group, 5000);
    animtest::HandClock clock;
    auto page = Shown();
    TDuvAnimate* player = group->Animate();
    // Compares the player's state, and then each of the four buttons, with what the table says for
    // that state.
    auto shows = [&](TAnimationState state) {
        const TPlayerButtonStates expected = PlayerButtonStates(state);
        EXPECT_EQ(player->State(), state);
        EXPECT_EQ(page->SBPlay->isEnabled(), expected.Play);
        EXPECT_EQ(page->SBPause->isEnabled(), expected.Pause);
        EXPECT_EQ(page->SBStop->isEnabled(), expected.Stop);
        EXPECT_EQ(page->SBFrame->isEnabled(), expected.Frame);
    };
    shows(asStopped);
    page->SBPlay->click();
    shows(asPlaying);
    player->NextFrame(nullptr);
    page->SBPause->click();
    shows(asPaused);
    // The frame button advances a paused player by exactly one frame and leaves it paused. Two
    // steps of 100 ms stay far from the end of the 5000 ms animation.
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        const int frame = player->FrameCounter();
        clock.Now += 100;
        page->SBFrame->click();
        EXPECT_EQ(player->FrameCounter(), frame + 1);
        shows(asPaused);
    }
    // Play also continues from a pause, and the stop after it leads back to the first row of the
    // table.
    page->SBPlay->click();
    shows(asPlaying);
    page->SBStop->click();
    shows(asStopped);
}

TEST_F(AnimationsPage, DeletingSelectsTheLineNowAtThatPlace)
{
    struct Case {
        // The line selected after deleting one: of three, deleting 1 selects the line that moved
        // up to 1, deleting the last selects 1, and deleting a single line leaves none, written
        // -1.
        int lines, deleted, selected;
    } cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 1}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, deleting " << c.deleted);
        chart->Animations()->Clear();
        TDuvAnimationTool* group = AddGroup();
        std::vector<TDuvAnimation*> made;
        for (int i = 0; i < c.lines; ++i) {
            made.push_back(AddAnimation<TDuvAnimation>(group));
            // Distinct titles let the question name the line, so it also proves which one is about
            // to go.
            made.back()->SetTitle("Step " + std::to_string(i));
        }
        auto page = Shown();
        page->LBItems->setCurrentRow(c.deleted);
        // The same line is first refused and then confirmed, so the second click also shows that a
        // No left the selection in place.
        ui.Push(TUiAnswer::Press(mrNo));
        page->BDeleteItem->click();
        EXPECT_EQ(group->Animations().Count(), c.lines) << "No keeps it";
        ui.Push(TUiAnswer::Press(mrYes));
        page->BDeleteItem->click();
        EXPECT_EQ(ui.Log().back().Text, "Delete Step " + std::to_string(c.deleted) + " ?");
        EXPECT_EQ(group->Animations().Count(), c.lines - 1);
        // The pointer is used as an address to look for and is not followed, since the deleted
        // animation may already be freed.
        EXPECT_EQ(group->Animations().IndexOf(made[static_cast<std::size_t>(c.deleted)]), -1);
        EXPECT_EQ(page->LBItems->count(), c.lines - 1);
        EXPECT_EQ(page->LBItems->currentRow(), c.selected);
        EXPECT_EQ(page->BDeleteItem->isEnabled(), c.selected >= 0);
        if (c.selected >= 0) {
            EXPECT_EQ(page->SelectedAnimation(), group->Animations().Items(c.selected));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " groups, deleting " << c.deleted);
        chart->Animations()->Clear();
        std::vector<TDuvAnimationTool*> groups;
        // emplace_back returns a reference to the new element, so the group just added receives an
        // animation in the same statement.
        for (int i = 0; i < c.lines; ++i) AddAnimation<TDuvAnimation>(groups.emplace_back(AddGroup()));
        auto page = Shown();
        std::vector<TObject*> removed;
        // The page reports a group that is about to go; the test keeps the address for comparison.
        page->OnObjectRemoving = [&](TObject* object) { removed.push_back(object); };
        page->LBAnims->setCurrentRow(c.deleted);
        TObject* deleting = groups[static_cast<std::size_t>(c.deleted)];
        // Built before the click, because the name goes with the group.
        const std::string question = "Delete " + groups[static_cast<std::size_t>(c.deleted)]->Name() + " ?";
        ui.Push(TUiAnswer::Press(mrYes));
        page->BDelete->click();
        EXPECT_EQ(ui.Log().back().Text, question);
        EXPECT_EQ(removed, std::vector<TObject*>{deleting});
        EXPECT_EQ(chart->Animations()->Count(), c.lines - 1);
        EXPECT_EQ(page->LBAnims->currentRow(), c.selected);
        // Deleting the last group hides the editor panel; otherwise the player shown belongs to
        // the newly selected group.
        EXPECT_EQ(page->PanelEditor->isHidden(), c.selected < 0);
        if (c.selected >= 0) {
            EXPECT_EQ(page->Player(), page->SelectedGroup()->Animate());
        }
    }
}

TEST_F(AnimationsPage, TheMenuAddsEachKindToTheShownGroup)
{
    TDuvAnimationTool* group = AddGroup();
    auto page = Shown();
    // The first click builds the menu; a second one below must bring up the same object.
    page->SBAddItem->click();
    QMenu* menu = page->AddItemMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> entries;
    for (QAction* action : menu->actions()) entries.push_back(action->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"Number", "Colors", "Toggle", "Sinus", "PlaySound", "Transform",
                                                 "Animate Series Values", "Random Points", "Rotate Chart",
                                                 "Progressive Lines", "Series Transition", "CustomExpand"}));
    menu->hide();
    page->SBAddItem->click();
    EXPECT_EQ(page->AddItemMenu(), menu) << "built once";
    // Entries 5 and 0 of the list above: Transform, then Number. The group must hold them in the
    // order chosen, not in menu order.
    menu->actions()[5]->trigger();
    menu->actions()[0]->trigger();
    menu->hide();
    ASSERT_EQ(group->Animations().Count(), 2);
    auto* transform = dynamic_cast<TTransformAnimation*>(group->Animations().Items(0));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->Chart(), chart);
    // The chart owns the new animation, just as it does in AddAnimation.
    EXPECT_EQ(transform->Owner(), chart);
    auto* number = dynamic_cast<TNumberAnimation*>(group->Animations().Items(1));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Chart(), chart) << "the root of its property tree";
    EXPECT_EQ(ListTexts(page->LBItems), (std::vector<std::string>{"Transform", "Number"}));
    // The last one added is selected, although the list already had a line.
    EXPECT_EQ(page->SelectedAnimation(), number);
}

// The kind editor comes by the name the animation answers; the general editor is made once and
// follows the selected animation.
TEST_F(AnimationsPage, EachAnimationShowsItsEditorsFoundByName)
{
    TDuvAnimationTool* group = AddGroup();
    auto* rotate = AddAnimation<TRotate3DAnimation>(group);
    auto* line = AddAnimation<TLineAnimation>(group);
    auto* transform = AddAnimation<TTransformAnimation>(group);
    {
        SCOPED_TRACE("no editor registered");
        // The inner block puts the real registrations back at its end, before the second part
        // clears them again.
        TScopedNoEditors none(kEditorNames);
        auto page = Shown();
        // The transform is the one that has a kind editor further down, so its absence here comes
        // from the empty registry.
        page->LBItems->setCurrentRow(2);
        EXPECT_EQ(page->GeneralEditor(), nullptr);
        EXPECT_EQ(page->KindEditor(), nullptr);
        // Without a kind editor the options tab is hidden and the animation tab is in front, so no
        // empty page is offered.
        EXPECT_FALSE(page->PageControl2->isTabVisible(page->PageControl2->indexOf(page->TabOptions)));
        EXPECT_EQ(page->PageControl2->currentWidget(), page->TabAnimation);
    }
    TScopedNoEditors none(kEditorNames);
    // Declared after the clearing, so it is destroyed first: the stubs leave before the original
    // editors come back.
    TScopedStubEditors stubs({"TAnimationEditor", "TTransformEditor"});
    auto page = Shown();
    TDuvEditorForm* general = page->GeneralEditor();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->parentWidget(), page->TabAnimation);
    struct Case {
        TDuvAnimation* animation;
        // Whether a registered name answers for that kind. The closing return to rotate checks
        // that the options tab disappears again after the transform showed it.
        bool kindEditor;
    } cases[] = {{rotate, false}, {line, false}, {transform, true}, {rotate, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation->ClassName());
        page->LBItems->setCurrentRow(group->Animations().IndexOf(c.animation));
        toolstest::Settle();
        EXPECT_EQ(page->GeneralEditor(), general) << "made once";
        // The general editor is kept, and only its tag moves on to the animation selected.
        EXPECT_EQ(general->Tag(), c.animation);
        const bool optionsShown = page->PageControl2->isTabVisible(page->PageControl2->indexOf(page->TabOptions));
        EXPECT_EQ(optionsShown, c.kindEditor);
        EXPECT_EQ(page->PageControl2->currentWidget(), c.kindEditor ? page->TabOptions : page->TabAnimation);
        EXPECT_EQ(page->KindEditor() != nullptr, c.kindEditor);
        if (c.kindEditor) {
            EXPECT_EQ(page->KindEditor()->Tag(), c.animation);
            EXPECT_EQ(page->KindEditor()->parentWidget(), page->TabOptions);
            EXPECT_TRUE(page->KindEditor()->isVisible());
        }
    }
    // Counted since the stubs were registered: four selections made no more than one editor of
    // each sort.
    EXPECT_EQ(TStubAnimationEditor::Made, 2) << "the general editor once, the transform's editor once";
}

TEST_F(AnimationsPage, APropertyAnimationsLineFollowsItsTargetUntilThePageCloses)
{
    TLineSeries* a = AddLine("A");
    TLineSeries* b = AddLine("B");
    TDuvAnimationTool* group = AddGroup();
    auto* other = AddAnimation<TDuvAnimation>(group);
    other->SetTitle("Pause");
    auto* number = AddAnimation<TNumberAnimation>(group);
    auto page = Shown();
    page->LBItems->setCurrentRow(1);
    EXPECT_EQ(page->LBItems->item(1)->text(), "Number");
    // Until it has both a target and a property the line reads "Number"; afterwards it joins the
    // two, as in "A Tag". A new target changes the line at once.
    number->SetInstance(a);
    number->SetPropertyName("Tag");
    EXPECT_EQ(page->LBItems->item(1)->text(), "A Tag");
    number->SetInstance(b);
    EXPECT_EQ(page->LBItems->item(1)->text(), "B Tag");
    EXPECT_EQ(page->LBItems->item(0)->text(), "Pause");
    // While shown, the page hangs a hook on the selected animation for its line and one on the
    // group's player for the buttons.
    EXPECT_TRUE(number->ChangeHook);
    EXPECT_TRUE(group->Animate()->StopHook);
    page->close();
    // Both hooks must be empty after closing, or a later change would still call into a page that
    // may be gone.
    EXPECT_FALSE(number->ChangeHook);
    EXPECT_FALSE(group->Animate()->StopHook);
    // The target changes to A, but the closed page still reads "B Tag", so the change no longer
    // reaches it.
    number->SetInstance(a);
    EXPECT_EQ(page->LBItems->item(1)->text(), "B Tag") << "no longer followed";
    // A page freed without closing lets go as well.
    auto again = Shown();
    again->LBItems->setCurrentRow(1);
    EXPECT_TRUE(number->ChangeHook);
    // Destroys the page without a close, the other way out, and that has to clear the same two
    // hooks.
    again.reset();
    EXPECT_FALSE(number->ChangeHook);
    EXPECT_FALSE(group->Animate()->StopHook);
}

TEST_F(AnimationsPage, TheChartEditorsTabShowsThePageForTheChart)
{
    TDuvAnimationTool* first = AddGroup();
    TDuvAnimationTool* second = AddGroup();
    second->SetName("Finale");
    auto form = Open();
    // Remembered before the tab is entered, to prove that showing the page does not resize the
    // editor window.
    const QSize opened = form->size();
    ASSERT_TRUE(form->MainPage->isTabVisible(form->MainPage->indexOf(form->TabAnimations)));
    form->MainPage->setCurrentWidget(form->TabAnimations);
    QApplication::processEvents();
    auto* page = dynamic_cast<TFormDuvAnimations*>(form->AnimationsForm());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tag(), chart);
    EXPECT_EQ(page->Animations(), chart->Animations());
    EXPECT_EQ(ListTexts(page->LBAnims), (std::vector<std::string>{first->Name(), "Finale"}));
    EXPECT_EQ(page->SelectedGroup(), first);
    EXPECT_TRUE(page->isVisible());
    // The page keeps its least size and scrolls, neither squeezed nor growing the editor.
    EXPECT_LE(page->minimumWidth(), page->width());
    EXPECT_LE(page->minimumHeight(), page->height());
    EXPECT_EQ(form->size(), opened);
    EXPECT_EQ(qbtest::LayoutFaults(page), std::vector<std::string>{});
    // A group added elsewhere shows when the tab is entered again; the selection stays.
    page->LBAnims->setCurrentRow(1);
    form->MainPage->setCurrentWidget(form->TabTools);
    QApplication::processEvents();
    // Made while another tab is in front, so the page can learn of it only on being entered again.
    TDuvAnimationTool* third = AddGroup();
    form->MainPage->setCurrentWidget(form->TabAnimations);
    QApplication::processEvents();
    EXPECT_EQ(page->LBAnims->count(), 3);
    EXPECT_EQ(page->SelectedGroup(), first) << "refilled: the first line";
    page->LBAnims->setCurrentRow(2);
    form->MainPage->setCurrentWidget(form->TabTools);
    QApplication::processEvents();
    form->MainPage->setCurrentWidget(form->TabAnimations);
    QApplication::processEvents();
    EXPECT_EQ(page->SelectedGroup(), third) << "nothing changed: the selection stays";
}

TEST_F(AnimationsPage, TheEditorsTreeSelectsAGroupOnThePage)
{
    TDuvAnimationTool* first = AddGroup();
    TDuvAnimationTool* second = AddGroup();
    AddAnimation<TDuvAnimation>(second)->SetTitle("Fade");
    // Tree mode is switched on in the callback, so the editor has its tree by the time Open
    // returns.
    auto form = Open([](TChartEditForm& f) { f.SetTreeMode(true); });
    QTreeWidgetItem* animations = form->AnimationsNode();
    ASSERT_NE(animations, nullptr);
    ASSERT_EQ(animations->childCount(), 2);
    // The second group comes first, so that each step selects another line than the one shown
    // before.
    for (const auto& [row, group] : {std::pair{1, second}, std::pair{0, first}}) {
        SCOPED_TRACE(row);
        form->Tree->setCurrentItem(animations->child(row));
        QApplication::processEvents();
        auto* page = dynamic_cast<TFormDuvAnimations*>(form->AnimationsForm());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->SelectedGroup(), group);
        EXPECT_EQ(page->Player(), group->Animate());
        // In tree mode the panel is taken out of its page and placed in the editor's client area,
        // so its parent is checked there.
        EXPECT_EQ(page->PanelEditor->parentWidget(), form->TreeClient());
        EXPECT_FALSE(page->PanelEditor->isHidden());
        // The editor grew to show it whole.
        EXPECT_LE(page->PanelEditor->minimumSizeHint().width(), form->TreeClient()->width());
        EXPECT_LE(page->PanelEditor->minimumSizeHint().height(), form->TreeClient()->height());
    }
    auto* page = dynamic_cast<TFormDuvAnimations*>(form->AnimationsForm());
    ChooseInGallery("Animation");
    page->BAdd->click();
    ASSERT_EQ(chart->Animations()->Count(), 3);
    // Adding and deleting happen on the page, so these counts check that the tree is told of both.
    EXPECT_EQ(animations->childCount(), 3) << "the tree follows an added group";
    page->LBAnims->setCurrentRow(0);
    ui.Push(TUiAnswer::Press(mrYes));
    page->BDelete->click();
    EXPECT_EQ(animations->childCount(), 2) << "and a deleted one";
}

TEST_F(AnimationsPage, ThePageFitsItsTextsAndNamesEveryControl)
{
    TDuvAnimationTool* group = AddGroup();
    // A transform gives the page an animation line to show, so the layout is checked with its
    // editors in use and not empty.
    AddAnimation<TTransformAnimation>(group);
    auto page = Shown();
    EXPECT_FALSE(page->PanelEditor->isHidden());
    EXPECT_TRUE(page->PanelButtons->isHidden());
    EXPECT_EQ(qbtest::LayoutFaults(page.get()), std::vector<std::string>{});
    std::vector<std::string> faults;
    int controls = 0;
    qbtest::AppendAccessibilityFaults(page.get(), faults, controls);
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Guards the empty fault list above: it would mean nothing if the walk had found hardly any
    // controls.
    EXPECT_GT(controls, 15);
    // With the variable unset no picture is written. When it names a directory, failing to save
    // there fails the test.
    if (const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(page->grab().save(shots + "/FormDuvAnimations.png"));
    }
}

}  // namespace

// Every entry of the gallery (each animation tool class and each registered kind): added through
// the page with its editors shown, saved, opened again on the page and played, without a
// message on the way.
TEST_F(AnimationsPage, EveryKindIsAddedSavedReopenedAndPlayedWithoutAMessage)
{
    // Gives the chart a series with data for the kinds that work on one.
    AddLine("Values", 6);
    std::vector<std::string> entries;
    {
        // The captions come from the gallery itself, so a kind registered later is covered without
        // changing this test.
        TDuvAnimationsGallery gallery(nullptr);
        gallery.show();
        entries = ListTexts(gallery.LBTool);
    }
    // An empty or short gallery would let the loop pass without testing anything.
    ASSERT_GE(entries.size(), 15u);
    std::size_t seen = 0;
    // Joins the texts of all messages logged since the last call and moves seen past them, so each
    // step answers for its own. An empty string means that none appeared. Failures recorded by the
    // scripted answers are taken out, so they don't carry over to the next step.
    const auto told = [this, &seen] {
        std::string texts;
        for (; seen < ui.Log().size(); ++seen) texts += ui.Log()[seen].Text + "; ";
        ui.TakeFailures();
        return texts;
    };
    // Selecting every group and every animation in turn makes the page build the editor of each;
    // Settle lets it finish before the next.
    const auto showEveryAnimation = [](TFormDuvAnimations& page) {
        for (int g = 0; g < page.LBAnims->count(); ++g) {
            page.LBAnims->setCurrentRow(g);
            toolstest::Settle();
            for (int i = 0; i < page.LBItems->count(); ++i) {
                page.LBItems->setCurrentRow(i);
                toolstest::Settle();
            }
        }
    };
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        chart->Animations()->Clear();
        {
            // The page lives in this block alone, so it is gone before the chart is saved.
            auto page = Shown();
            ChooseInGallery(entry);
            page->BAdd->click();
            toolstest::Settle();
            showEveryAnimation(*page);
        }
        EXPECT_EQ(told(), "") << "adding";
        ASSERT_EQ(chart->Animations()->Count(), 1);
        TMemoryStream stream;
        SaveChartToStream(*chart, stream);
        // Saving leaves the stream at its end, so it goes back to the start for loading.
        stream.SetPosition(0);
        // Owns the loaded chart and frees it at the end of the pass. The page below has its own
        // inner block, so it goes before the chart it shows.
        TComponent otherOwner(nullptr);
        auto* again = new TChart(&otherOwner);
        again->SetName("Chart1");
        ASSERT_NO_THROW(LoadChartFromStream(*again, stream));
        ASSERT_EQ(again->Animations()->Count(), 1);
        {
            TFormDuvAnimations page;
            page.SetTag(again);
            page.resize(640, 400);
            page.show();
            toolstest::Settle();
            showEveryAnimation(page);
        }
        EXPECT_EQ(told(), "") << "opening again";
        auto* group = dynamic_cast<TDuvAnimationTool*>(again->Animations()->GetTool(0));
        ASSERT_NE(group, nullptr);
        // Played on the loaded chart with no page open, so a message here comes from the animation
        // and not from its editor.
        group->Play();
        for (int i = 0; i < 5; ++i) toolstest::Settle();
        group->Stop();
        EXPECT_EQ(told(), "") << "playing";
    }
}

namespace {
// A stop Tab reaches that shows no focus: a bare container (a page, a scroll area, an embedded
// form) rather than a control.
bool ShowsNoFocus(const QWidget* w)
{
    // By the exact class: controls of their own (a chart, a navigator) derive from these.
    const std::type_info& kind = typeid(*w);
    // The cast also accepts classes derived from QDialog, as embedded forms are; the other kinds
    // must match exactly, so a control derived from QWidget or QFrame is not counted as bare.
    return qobject_cast<const QDialog*>(w) || kind == typeid(QWidget) || kind == typeid(QFrame) ||
           kind == typeid(QScrollArea) || kind == typeid(QStackedWidget);
}
}  // namespace

// Every page of the chart editor, the Tools page with a tool's editor shown: each stop Tab
// reaches is a control that shows its focus, never a page's container or a scroll area.
TEST_F(AnimationsPage, EveryEditorPageHasNoInvisibleTabStops)
{
    // A series, a tool and an animation group give the pages of the editor something to show, and
    // with it their inner editors.
    AddLine("Values", 6);
    auto* cursor = new TCursorTool(&owner);
    cursor->SetParentChart(chart);
    AddAnimation<TDuvAnimation>(AddGroup());
    auto form = Open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    int stops = 0;
    const auto walk = [&](const std::string& page) {
        SCOPED_TRACE(page);
        toolstest::Settle();
        // The focus chain is a ring: starting behind the form, the walk ends on coming back to it.
        // The null check covers a chain that breaks off.
        for (QWidget* w = form->nextInFocusChain(); w && w != form.get(); w = w->nextInFocusChain()) {
            // Skips what Tab would pass over: widgets outside the form, hidden, disabled or
            // without Tab focus. What is left counts as a stop.
            if (!form->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            ++stops;
            EXPECT_FALSE(ShowsNoFocus(w)) << "a Tab stop without a visible focus: " << w->metaObject()->className() << " "
                                          << w->objectName().toStdString() << " \"" << w->accessibleName().toStdString() << "\"";
        }
    };
    for (int i = 0; i < form->MainPage->count(); ++i) {
        if (!form->MainPage->isTabVisible(i)) continue;
        // Each page must be in front before it is walked, since widgets on a page behind are not
        // visible and would be skipped.
        form->MainPage->setCurrentIndex(i);
        walk(form->MainPage->tabText(i).toStdString());
    }
    // Shows that the walk really met controls: with no stops at all the check inside it would pass
    // unseen.
    EXPECT_GT(stops, 50);
}
