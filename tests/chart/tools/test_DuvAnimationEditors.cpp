// The property animations' editor: the page each kind shows, the object tree and property list
// a choice of target comes from, the path a choice builds, and the controls that write the
// start and end values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAnimationEditors.h"
#include "platform/core/NumText.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// Only numbers: no colour animation has anything to change in it.
class TSwatchSize : public TPersistent {
    QB_CLASS(TSwatchSize, TPersistent)
public:
    static void DeclareProperties(TPropertyDeclarer<TSwatchSize>& p)
    {
        // Integers count as numbers for a number animation, and this class publishes nothing else,
        // so its list is exactly Height and Width.
        p.Integer("Height", &TSwatchSize::Height);
        p.Integer("Width", &TSwatchSize::Width);
    }
    int Height = 1, Width = 1;
};

class TSwatch : public TComponent {
    QB_CLASS(TSwatch, TComponent)
public:
    using TComponent::TComponent;
    // Publishes properties of several types, so the list made for an animation kind shows which
    // types it accepts. Caption, Color, Ratio and Shown can appear in a property list, Next and
    // Size become nodes of the object tree, and the event OnPick is in no expected list.
    static void DeclareProperties(TPropertyDeclarer<TSwatch>& p)
    {
        p.String("Caption", &TSwatch::Caption);
        p.Color("Color", &TSwatch::Color);
        p.Component("Next", &TSwatch::GetNext, &TSwatch::SetNext);
        p.Float("Ratio", &TSwatch::Ratio);
        p.Boolean("Shown", &TSwatch::Shown);
        p.Object("Size", &TSwatch::GetSize);
        p.Event("OnPick", &TSwatch::OnPick);
    }
    TSwatch* GetNext() const { return next; }
    // Keeps a plain pointer and takes no ownership; the tests link swatches that the same chart
    // owns.
    void SetNext(TSwatch* value) { next = value; }
    // Gives the address of a member, so it is not null and stays valid as long as the swatch does.
    TSwatchSize* GetSize() { return &size; }
    std::string Caption;
    TColor Color = clRed;
    double Ratio = 0;
    bool Shown = true;
    TNotifyEvent OnPick;
    TSwatch* next = nullptr;
    TSwatchSize size;
};

// A plain list of objects, reached by "Item<n>".
class TSwatchList : public TPersistent, public IObjectList {
    QB_CLASS(TSwatchList, TPersistent)
public:
    int ObjectCount() const override { return static_cast<int>(items.size()); }
    // The index is not checked, so the caller must stay between 0 and ObjectCount() - 1.
    TObject* ObjectAt(int index) const override { return items[static_cast<std::size_t>(index)]; }
    // Pointers without ownership: the swatches belong to the chart that was passed as their owner,
    // and the list just gives them an order.
    std::vector<TSwatch*> items;
};

// A chart that publishes a list named Series.
class TSwatchChart : public TChart {
    QB_CLASS(TSwatchChart, TChart)
public:
    explicit TSwatchChart(TComponent* owner = nullptr) : TChart(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TSwatchChart>& p)
    {
        // The published name becomes the first step of a path such as Series.Item2.Color, and the
        // list behind it answers the Item step.
        p.Object("Series", &TSwatchChart::List).NotStored();
    }
    TSwatchList* List() { return &list; }
    TSwatchList list;
};

// Gives the direct children alone, in the tree's order, so a test compares names and order in one
// step.
std::vector<std::string> Texts(const TAnimationTreeNode& node)
{
    std::vector<std::string> texts;
    for (const auto& child : node.Children) texts.push_back(child->Text);
    return texts;
}

// A null node gives null back, which lets At go on walking after a step that found nothing. Of two
// children with the same text the first is returned.
const TAnimationTreeNode* Child(const TAnimationTreeNode* node, const std::string& text)
{
    if (!node) return nullptr;
    for (const auto& child : node->Children)
        if (child->Text == text) return child.get();
    return nullptr;
}

// The node at the path of texts below the root.
const TAnimationTreeNode* At(const TAnimationTreeNode& tree, const std::vector<std::string>& texts)
{
    // Starting at the root makes an empty list of texts mean the root itself, which one row of the
    // path test uses. For {"Series", "Swatch3"} the walk goes root, Series, Swatch3; once a text
    // is not found, the remaining steps keep the null.
    const TAnimationTreeNode* node = &tree;
    for (const std::string& text : texts) node = Child(node, text);
    return node;
}

class AnimationEditors : public testing::Test {
protected:
    void SetUp() override
    {
        StartToolsModules();
        // The tree shows this name as the text of its root.
        chart.SetName("Chart1");
        // The tree shows the two added axes by position, "0" and "1", unlike the swatches, which
        // appear by name.
        chart.CustomAxes()->AddAxis();
        chart.CustomAxes()->AddAxis();
        // Names count from 1 and list positions from 0, so the object named Swatch3 is Item2 in a
        // path and Swatch(2) in the tests.
        for (int i = 1; i <= 3; ++i) {
            auto* swatch = new TSwatch(&chart);
            swatch->SetName("Swatch" + std::to_string(i));
            chart.list.items.push_back(swatch);
        }
    }
    TSwatch& Swatch(int index) { return *chart.list.items[static_cast<std::size_t>(index)]; }
    // An animation of the class, owned by the chart, with the chart as its tree's root.
    template <class A>
    A* Make()
    {
        // The chart is passed as the owner, so the tests that call Make do not delete what they
        // get.
        auto* animation = new A(&chart);
        animation->SetChart(&chart);
        return animation;
    }
    // The editor the Animations page would show, bound to animation.
    std::unique_ptr<TEmbeddedToolEditor> Editor(TPropertyAnimation* animation, QSize size = {330, 250})
    {
        // The class name comes from the animation itself, so a kind that named the wrong editor
        // would show up in the tests.
        auto editor = std::make_unique<TEmbeddedToolEditor>(nullptr, animation->GetEditorClassName().c_str(), size);
        // The form is checked before use, so that a missing one reaches the caller, where an
        // assertion can report it instead of a crash here. RefreshControls binds the animation to
        // the form.
        if (editor->form) editor->form->RefreshControls(animation);
        Settle();
        return editor;
    }

    TSwatchChart chart;
};

TEST_F(AnimationEditors, EachKindShowsItsPage)
{
    struct Case {
        const char* Kind;
        TPropertyAnimation* Animation;
        std::vector<std::string> Pages;  // the visible ones; the first is the current one
    };
    // A sine animation shares the pages of a number animation. A plain property animation has no
    // page for values, so Property must be its current page.
    const Case cases[] = {
        {"colours", Make<TColorsAnimation>(), {"Color", "Property"}},
        {"number", Make<TNumberAnimation>(), {"Number", "Property"}},
        {"sine", Make<TSinusAnimation>(), {"Number", "Property"}},
        {"toggle", Make<TToggleAnimation>(), {"Toggle", "Property"}},
        {"plain property", Make<TPropertyAnimation>(), {"Property"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto e = Editor(c.Animation);
        ASSERT_NE(e->form, nullptr);
        auto& editor = e->As<TAnimationEditors>();
        EXPECT_EQ(editor.Tag(), c.Animation);
        std::vector<std::string> shown;
        // Pages that do not suit the kind stay in the tab control and are still counted, so
        // visibility decides which ones go into the list.
        for (int i = 0; i < editor.PageControl1->count(); ++i)
            if (editor.PageControl1->isTabVisible(i)) shown.push_back(editor.PageControl1->tabText(i).toStdString());
        EXPECT_EQ(shown, c.Pages);
        EXPECT_EQ(editor.PageControl1->tabText(editor.PageControl1->currentIndex()).toStdString(), c.Pages.front());
    }
}

TEST_F(AnimationEditors, TheTreeListsItemsAndAChoiceBuildsThePath)
{
    auto tree = AnimationObjectTree(&chart, TAnimationTargetKind::Colors);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Text, "Chart1");
    EXPECT_EQ(Texts(*At(*tree, {"Series"})), (std::vector<std::string>{"Swatch1", "Swatch2", "Swatch3"}));
    EXPECT_EQ(Texts(*At(*tree, {"CustomAxes"})), (std::vector<std::string>{"0", "1"}));

    const TAnimationTreeNode* third = At(*tree, {"Series", "Swatch3"});
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Object, &Swatch(2));
    auto* animation = Make<TColorsAnimation>();
    // The path names the steps from the root to the node. A list member gives Item and its
    // position instead of the text shown, so Swatch3 under Series becomes Series.Item2, with the
    // property's name at the end. Instance is the root object, not the swatch.
    ChooseAnimationTarget(*animation, *third, "Color");
    EXPECT_EQ(animation->Instance(), &chart);
    EXPECT_EQ(animation->PropertyName(), "Series.Item2.Color");
    TObject* target = nullptr;
    std::string property;
    // The path has to lead back to the object: resolving Series.Item2.Color from the chart must
    // give the swatch whose node was chosen.
    ASSERT_TRUE(animation->Target(target, property));
    EXPECT_EQ(target, &Swatch(2));

    // The root adds no step, so its path is the bare property name. An object reached through a
    // property, as Next is, adds that property's name after the item. A null Target means that the
    // row compares the path alone.
    const struct {
        std::vector<std::string> Node;
        const char* Property;
        const char* Path;
        TObject* Target;
    } cases[] = {
        {{}, "Color", "Color", &chart},
        {{"CustomAxes", "1"}, "Color", "CustomAxes.Item1.Color", nullptr},
        {{"Series", "Swatch1", "Next"}, "Color", "Series.Item0.Next.Color", &Swatch(1)},
    };
    // Next is linked after the first tree was made, so the tree has to be built again to hold the
    // Next node. The assignment below drops the old tree, and third, which points into it, must
    // not be used afterwards.
    Swatch(0).SetNext(&Swatch(1));
    tree = AnimationObjectTree(&chart, TAnimationTargetKind::Colors);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const TAnimationTreeNode* node = At(*tree, c.Node);
        ASSERT_NE(node, nullptr);
        ChooseAnimationTarget(*animation, *node, c.Property);
        EXPECT_EQ(animation->Instance(), &chart);
        EXPECT_EQ(animation->PropertyName(), c.Path);
        if (c.Target) {
            ASSERT_TRUE(animation->Target(target, property));
            EXPECT_EQ(target, c.Target);
        }
    }
}

TEST_F(AnimationEditors, EachKindListsTheObjectsAndPropertiesItCanChange)
{
    // Size holds integers, so it is a node for number and any but not for colours. The names are
    // expected in alphabetical order, not in the order TSwatch declares them, and Name and Tag
    // come from its base class.
    const struct {
        const char* Kind;
        TAnimationTargetKind Target;
        bool SizeListed;  // an object of numbers alone
        std::vector<std::string> Properties;
    } cases[] = {
        {"colours", TAnimationTargetKind::Colors, false, {"Color"}},
        {"number", TAnimationTargetKind::Number, true, {"Ratio", "Tag"}},
        {"any", TAnimationTargetKind::Any, true, {"Caption", "Color", "Name", "Ratio", "Shown", "Tag"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(AnimationPropertyNames(&Swatch(0), c.Target), c.Properties);
        auto tree = AnimationObjectTree(&chart, c.Target);
        ASSERT_TRUE(tree);
        EXPECT_EQ(At(*tree, {"Series", "Swatch1", "Size"}) != nullptr, c.SizeListed);
        EXPECT_EQ(FindAnimationNode(*tree, &chart), tree.get()) << "the root is not listed again";
    }
    EXPECT_EQ(AnimationPropertyNames(Swatch(0).GetSize(), TAnimationTargetKind::Number),
              (std::vector<std::string>{"Height", "Width"}));
}

// Two objects naming each other make a finite tree: an object is not entered again below itself.
TEST_F(AnimationEditors, ObjectsThatReferToEachOtherEndTheBranch)
{
    Swatch(0).SetNext(&Swatch(1));
    Swatch(1).SetNext(&Swatch(0));
    auto tree = AnimationObjectTree(&chart, TAnimationTargetKind::Any);
    ASSERT_TRUE(tree);
    const TAnimationTreeNode* next = At(*tree, {"Series", "Swatch1", "Next"});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Object, &Swatch(1));
    // Swatch1 leads by Next to Swatch2, whose own Next would lead back to Swatch1, already on this
    // branch. That step is left out, while Size below Swatch2 stays, so the cut applies to the
    // repeated object and not to the whole node.
    EXPECT_EQ(Child(next, "Next"), nullptr);
    EXPECT_NE(Child(next, "Size"), nullptr);
}

TEST_F(AnimationEditors, ThePropertyPageShowsTheTargetAndAChoiceSetsIt)
{
    auto* animation = Make<TColorsAnimation>();
    animation->SetInstance(&chart);
    animation->SetPropertyName("Series.Item1.Color");
    int changes = 0;
    struct Counter : TObject {
        int* count = nullptr;
        void Changed(TObject*) { ++*count; }
    } counter;
    counter.count = &changes;
    const TNotifyEvent hook(&counter, &Counter::Changed);
    // Set after the instance and the property name, so the count starts at 0 and covers what
    // happens from the editor's creation on.
    animation->ChangeHook = hook;

    auto e = Editor(animation);
    auto& editor = e->As<TAnimationEditors>();
    EXPECT_EQ(editor.Tree(), nullptr) << "made when its page is first shown";
    editor.PageControl1->setCurrentWidget(editor.TabProperty);
    ASSERT_NE(editor.Tree(), nullptr);
    // The selected node follows from the bound path: Series.Item1 is Swatch(1), the second swatch.
    EXPECT_EQ(editor.NodeOf(editor.TreeView1->currentItem())->Object, &Swatch(1));
    // Qt gives an empty rectangle for an item inside a collapsed branch, so this shows that the
    // tree was opened down to the target.
    EXPECT_FALSE(editor.TreeView1->visualItemRect(editor.TreeView1->currentItem()).isEmpty());
    ASSERT_EQ(editor.LProps->count(), 1);
    EXPECT_EQ(editor.LProps->currentItem()->text(), "Color");
    EXPECT_EQ(changes, 0) << "showing changes nothing";

    const TAnimationTreeNode* third = At(*editor.Tree(), {"Series", "Swatch3"});
    ASSERT_NE(third, nullptr);
    editor.TreeView1->setCurrentItem(editor.ItemOf(third));
    ASSERT_EQ(editor.LProps->count(), 1);
    // The line is fetched after the tree has moved to the third swatch, because the list is filled
    // again for the object selected.
    QListWidgetItem* color = editor.LProps->item(0);
    // Qt's item views take mouse events on their viewport, and visualItemRect is in the viewport's
    // coordinates, so the click lands in the middle of the line.
    QTest::mouseClick(editor.LProps->viewport(), Qt::LeftButton, {},
                      editor.LProps->visualItemRect(color).center());
    EXPECT_EQ(animation->Instance(), &chart);
    EXPECT_EQ(animation->PropertyName(), "Series.Item2.Color");
    EXPECT_GT(changes, 0) << "the Animations page hears of the new target";
    EXPECT_TRUE(animation->ChangeHook == hook) << "the form leaves the hook to the page";
    // Shown again (the chart may have changed meanwhile): the same page, a tree made afresh.
    editor.RefreshControls(animation);
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabProperty);
    ASSERT_NE(editor.TreeView1->currentItem(), nullptr);
    // The current node is asked for again, because third belonged to the tree that the refresh
    // replaced.
    EXPECT_EQ(editor.NodeOf(editor.TreeView1->currentItem())->Object, &Swatch(2));

    // A number animation's list holds its numbers; the chart's root node lists its own.
    auto* number = Make<TNumberAnimation>();
    number->SetInstance(&chart);
    number->SetPropertyName("Series.Item0.Ratio");
    auto n = Editor(number);
    auto& numbers = n->As<TAnimationEditors>();
    numbers.PageControl1->setCurrentWidget(numbers.TabProperty);
    EXPECT_EQ(numbers.LProps->currentItem()->text(), "Ratio");
    std::vector<std::string> listed;
    for (int i = 0; i < numbers.LProps->count(); ++i) listed.push_back(numbers.LProps->item(i)->text().toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"Ratio", "Tag"}));
}

// The line the property list shows chosen is the property the animation changes: an object
// clicked in the tree binds the line its list then shows chosen; showing binds nothing and so
// shows no line chosen.
TEST_F(AnimationEditors, ThePropertyShownChosenIsTheOneBound)
{
    // A path that ends in a dot leaves the property open: for the legend the test adds the line
    // shown, so it does not depend on which colour the list puts first. For a swatch the number
    // list is Ratio, Tag, and its first line is the one bound.
    const struct {
        const char* Kind;
        TPropertyAnimation* Animation;
        std::vector<std::string> Node;
        const char* Path;
    } cases[] = {
        {"colours on the legend", Make<TColorsAnimation>(), {"Legend"}, "Legend."},
        {"colours on a listed object", Make<TColorsAnimation>(), {"Series", "Swatch2"}, "Series.Item1.Color"},
        {"number on a listed object", Make<TNumberAnimation>(), {"Series", "Swatch3"}, "Series.Item2.Ratio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto e = Editor(c.Animation);
        auto& editor = e->As<TAnimationEditors>();
        editor.PageControl1->setCurrentWidget(editor.TabProperty);
        ASSERT_NE(editor.Tree(), nullptr);
        EXPECT_EQ(editor.LProps->currentItem(), nullptr) << "nothing bound, nothing shown chosen";
        EXPECT_TRUE(editor.LProps->selectedItems().isEmpty());
        EXPECT_EQ(c.Animation->PropertyName(), "");

        const TAnimationTreeNode* node = At(*editor.Tree(), c.Node);
        ASSERT_NE(node, nullptr);
        QTreeWidgetItem* item = editor.ItemOf(node);
        // The click position is taken from the item's rectangle, so the item must first be
        // scrolled into the viewport or the click would miss it.
        editor.TreeView1->scrollToItem(item);
        QTest::mouseClick(editor.TreeView1->viewport(), Qt::LeftButton, {},
                          editor.TreeView1->visualItemRect(item).center());
        // Stops the test if the click landed elsewhere, since the checks below would then speak of
        // another object.
        ASSERT_EQ(editor.TreeView1->currentItem(), item);
        ASSERT_NE(editor.LProps->currentItem(), nullptr);
        const std::string shown = editor.LProps->currentItem()->text().toStdString();
        EXPECT_EQ(c.Animation->Instance(), &chart);
        const std::string path = c.Path;
        EXPECT_EQ(c.Animation->PropertyName(), path.back() == '.' ? path + shown : path);
        TObject* target = nullptr;
        std::string property;
        // Comparing texts could pass for a path that leads nowhere, so the path is also resolved
        // and must end at the clicked node's object and the line shown.
        ASSERT_TRUE(c.Animation->Target(target, property));
        EXPECT_EQ(target, node->Object);
        EXPECT_EQ(property, shown);
    }
}

TEST_F(AnimationEditors, TheColourButtonsAndTheMethodWriteTheAnimation)
{
    auto* animation = Make<TColorsAnimation>();
    auto e = Editor(animation);
    auto& editor = e->As<TAnimationEditors>();
    {
        TScriptedUiServices ui;
        // The scripted answers replace the colour dialogs while this block lasts. ui is declared
        // first, so it outlives the installation that refers to it.
        const TScopedUiServices install(ui);
        // The answers are used in the order they are pushed, so the first belongs to the start
        // button and the second to the end button.
        ui.Push(TUiAnswer::ChooseColor(0x00336699));
        ui.Push(TUiAnswer::ChooseColor(0x00102030));
        editor.BStartColor->click();
        editor.BEndColor->click();
    }
    EXPECT_EQ(animation->StartValue(), 0x00336699);
    EXPECT_EQ(animation->EndValue(), 0x00102030);
    EXPECT_EQ(editor.BStartColor->GetSymbolColor(), 0x00336699);
    EXPECT_EQ(editor.BEndColor->GetSymbolColor(), 0x00102030);
    // Position 1 is set before position 0, so the second step is a real change; a combo box set to
    // the position it already has sends no change signal.
    for (const auto& [item, method] : {std::pair{1, cmHLS}, {0, cmRGB}}) {
        editor.Built().Get<QComboBox>("CBMethod")->setCurrentIndex(item);
        EXPECT_EQ(animation->Method(), method) << item;
    }
    animation->SetMethod(cmHLS);
    // The method was changed from code, so a new editor is made to see what it loads; the loop
    // above covered the other direction, from the box to the animation.
    auto shown = Editor(animation);
    EXPECT_EQ(shown->As<TAnimationEditors>().Built().Get<QComboBox>("CBMethod")->currentText(), "HLS");
}

TEST_F(AnimationEditors, TheNumberEditsWriteNumbersAndKeepTheValueForLetters)
{
    auto* animation = Make<TNumberAnimation>();
    animation->SetStartValue(5);
    animation->SetEndValue(7);
    auto e = Editor(animation);
    auto& editor = e->As<TAnimationEditors>();
    EXPECT_EQ(editor.EStart->text(), "5");
    EXPECT_EQ(editor.EEnd->text(), "7");
    // The rows run in order on one animation: "fast" and the empty text must keep the 12.5 written
    // by the first row. Blanks around a number are accepted, so " -3 " gives -3, and "1e3" is read
    // as 1000.
    const struct {
        const char* Typed;
        double Start, End;
    } cases[] = {
        {"12.5", 12.5, 12.5},
        {"fast", 12.5, 12.5},
        {"", 12.5, 12.5},
        {" -3 ", -3, -3},
        {"1e3", 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Type(c.Typed)(editor.EStart);
        Type(c.Typed)(editor.EEnd);
        EXPECT_EQ(animation->StartValue(), c.Start);
        EXPECT_EQ(animation->EndValue(), c.End);
        // The box must show the stored number as FloatToStr writes it, so after " -3 " the blanks
        // are gone too.
        EXPECT_EQ(editor.EStart->text().toStdString(), FloatToStr(c.Start)) << "the edit shows the value kept";
    }
    struct Check {
        QCheckBox* Box;
        // Points to a getter of the base class, so that one loop can read different flags of the
        // same animation.
        bool (TRangePropertyAnimation::*Flag)() const;
    };
    for (const Check& c : {Check{editor.Built().Get<QCheckBox>("CBUseStart"), &TNumberAnimation::UseStartValue},
                           Check{editor.Built().Get<QCheckBox>("CBUseEnd"), &TNumberAnimation::UseEndValue},
                           Check{editor.Built().Get<QCheckBox>("CBKeepEnd"), &TNumberAnimation::KeepEndValue},
                           Check{editor.Built().Get<QCheckBox>("CBKeepEnd2"), &TNumberAnimation::KeepEndValue}}) {
        SCOPED_TRACE(c.Box->objectName().toStdString());
        const bool before = (animation->*c.Flag)();
        // CBKeepEnd has already flipped KeepEndValue when CBKeepEnd2 has its turn, so this check
        // also shows that the second box followed the first. The click on the second then flips
        // the flag back.
        EXPECT_EQ(c.Box->isChecked(), before);
        c.Box->click();
        EXPECT_EQ((animation->*c.Flag)(), !before);
    }
    EXPECT_EQ(editor.Built().Get<QCheckBox>("CBKeepEnd")->isChecked(), editor.Built().Get<QCheckBox>("CBKeepEnd2")->isChecked()) << "both boxes show one setting";
}

TEST_F(AnimationEditors, EveryPageFitsItsTexts)
{
    // Between them these two kinds show the Number, Color and Property pages.
    const std::pair<const char*, TPropertyAnimation*> cases[] = {
        {"animation-number", Make<TNumberAnimation>()},
        {"animation-colors", Make<TColorsAnimation>()},
    };
    for (const auto& [name, animation] : cases) {
        SCOPED_TRACE(name);
        // No size is passed, so the texts have to fit a form of 330 by 250, the default of Editor.
        auto editor = Editor(animation);
        ExpectPagesFit(*editor, name);
    }
}

}  // namespace
