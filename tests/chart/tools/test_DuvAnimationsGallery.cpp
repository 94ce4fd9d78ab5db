// The animations gallery: its list of group classes and animation kinds, and the groups it makes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "support/TestSupport.h"

namespace {

// Each test starts with an empty chart and a gallery that is already on screen. Members are built
// in the order they are declared and destroyed in reverse, so the gallery goes first, while the
// chart, its owner, the configuration folder and the started modules still exist. Keep that order
// when adding a member.
class AnimationsGallery : public testing::Test {
protected:
    void SetUp() override
    {
        // The gallery is made here and not in an initializer, so the modules are started and the
        // configuration folder is in place before it builds its list.
        gallery = std::make_unique<TDuvAnimationsGallery>();
        gallery->show();
        // Showing a widget leaves events in Qt's queue; handling them now lets the tests read
        // visibility and selection at once.
        QApplication::processEvents();
    }
    // Highlights the line showing caption; false when there is none.
    bool Choose(const std::string& caption)
    {
        // The whole caption has to match. A search for a part of it would find "Series Animation"
        // as well as "Animation", and the size check below would then refuse a valid choice.
        const QList<QListWidgetItem*> found = gallery->LBTool->findItems(QString::fromStdString(caption), Qt::MatchExactly);
        if (found.size() != 1) return false;
        gallery->LBTool->setCurrentItem(found[0]);
        return true;
    }

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    // As in the editor, the chart's owner names the groups apart.
    TComponent owner{nullptr};
    // The chart is built on the heap with the owner above as its owner, and nothing here deletes
    // it. The owner must therefore be declared before this reference.
    TChart& chart = *new TChart(&owner);
    std::unique_ptr<TDuvAnimationsGallery> gallery;
};

TEST_F(AnimationsGallery, ListsTheGroupClassesAndEveryKindSortedWithoutTabsOrEdit)
{
    std::vector<std::string> lines;
    // The captions are copied in row order, so the single comparison below checks the spelling,
    // the sorting and the count of 15 together.
    for (int i = 0; i < gallery->LBTool->count(); ++i) lines.push_back(gallery->LBTool->item(i)->text().toStdString());
    const std::vector<std::string> expected = {
        "Animate Series Values", "Animation", "Colors", "CustomExpand", "Expand", "Number", "PlaySound", "Progressive Lines",
        "Random Points", "Rotate Chart", "Series Animation", "Series Transition", "Sinus", "Toggle", "Transform"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(gallery->windowTitle(), "Chart Animations Gallery");
    // A child of a hidden window is never visible in Qt, so this check and the next one mean
    // something only because SetUp showed the gallery.
    EXPECT_FALSE(gallery->TabControl1->isVisible());
    EXPECT_FALSE(gallery->BEditTool->isVisible());
    // A kind's line carries the group class: its summary is the group's.
    ASSERT_TRUE(Choose("Number"));
    // Classes are compared by the address of their class info, which works because StaticClass
    // returns a reference to the one object of that class.
    EXPECT_EQ(gallery->SelectedTool(), &TDuvAnimationTool::StaticClass());
    EXPECT_EQ(gallery->MemoDesc->toPlainText(), "Animation");
    EXPECT_EQ(gallery->SelectedKind(), "TNumberAnimation");
    ASSERT_TRUE(Choose("Animation"));
    // An empty kind marks a line that stands for a group class itself. The next test gets a group
    // without animations from this same line.
    EXPECT_EQ(gallery->SelectedKind(), "");
}

TEST_F(AnimationsGallery, MakesAGroupAndForAKindItsFirstAnimation)
{
    struct TCase {
        const char* Line;
        const TClassInfo* Group;
        const TClassInfo* Kind;  // none: an empty group
    };
    // Two lines name a kind and expect a plain group holding one animation; the other three name a
    // group class and have no kind.
    const TCase cases[] = {
        {"Number", &TDuvAnimationTool::StaticClass(), &TNumberAnimation::StaticClass()},
        {"Animation", &TDuvAnimationTool::StaticClass(), nullptr},
        {"Transform", &TDuvAnimationTool::StaticClass(), &TTransformAnimation::StaticClass()},
        {"Series Animation", &TSeriesAnimationTool::StaticClass(), nullptr},
        {"Expand", &TExpandAnimation::StaticClass(), nullptr},
    };
    // Groups stay in the chart from one case to the next, so this counter gives both the expected
    // name and the expected count. Transform, the third case, must yield ChartAnimation3 and a
    // count of 3.
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        ASSERT_TRUE(Choose(c.Line));
        TDuvAnimationTool* group = gallery->CreateSelected(chart.Animations());
        ASSERT_NE(group, nullptr);
        ++made;
        EXPECT_EQ(&group->ClassType(), c.Group);
        EXPECT_EQ(group->Name(), "ChartAnimation" + std::to_string(made));
        EXPECT_EQ(group->ParentChart(), &chart);
        EXPECT_EQ(chart.Animations()->Count(), made);
        EXPECT_EQ(chart.Tools()->Count(), 0);
        if (!c.Kind) {
            // Emptiness is checked for the plain group alone. Nothing is claimed here about what a
            // Series Animation or Expand group holds when it is new.
            if (&group->ClassType() == &TDuvAnimationTool::StaticClass()) {
                EXPECT_EQ(group->Animations().Count(), 0);
            }
            continue;
        }
        ASSERT_EQ(group->Animations().Count(), 1);
        TDuvAnimation* animation = group->Animations().Items(0);
        EXPECT_EQ(&animation->ClassType(), c.Kind);
        EXPECT_EQ(animation->Title(), "");
        // The two owners differ: the animation belongs to the chart, while its group belongs to
        // the chart's owner.
        EXPECT_EQ(animation->Owner(), &chart);
        EXPECT_EQ(group->Owner(), &owner);
        EXPECT_EQ(animation->Animate(), group->Animate());
    }
}

TEST_F(AnimationsGallery, OkRunsTheDialogIntoANewGroupAndCancelMakesNone)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The callback has to be in place before RunAnimationsGallery is called, because the
        // dialog it works on is opened inside that call.
        qbtest::WhenModal([ok](QWidget* window) {
            auto* shown = dynamic_cast<TDuvAnimationsGallery*>(window);
            // A failed assertion leaves the callback, not the test, so the checks after the dialog
            // still run.
            ASSERT_NE(shown, nullptr);
            const QList<QListWidgetItem*> found = shown->LBTool->findItems("Colors", Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1);
            if (found.size() == 1) shown->LBTool->setCurrentItem(found[0]);
            // When the line is missing, the dialog is rejected even in the OK round, so it closes
            // and the test fails on its checks and does not wait for input.
            if (ok && found.size() == 1)
                shown->BOk->click();
            else
                shown->reject();
        });
        // The chart is shared by both rounds. OK takes the count from 0 to 1, and Cancel must then
        // leave it at 1.
        const int before = chart.Animations()->Count();
        TDuvAnimationTool* group = RunAnimationsGallery(nullptr, chart.Animations());
        EXPECT_EQ(group != nullptr, ok);
        EXPECT_EQ(chart.Animations()->Count(), before + (ok ? 1 : 0));
        if (group) {
            ASSERT_EQ(group->Animations().Count(), 1);
            EXPECT_NE(dynamic_cast<TColorsAnimation*>(group->Animations().Items(0)), nullptr);
        }
    }
}

}  // namespace
