/*
 * Checks a registry that finds form creator functions by class name, and the forms made through
 * it. Two bare subclasses of the editor form are registered under different names, looked up,
 * replaced and removed. Registrations outlive a single test, so the fixture takes both names out
 * again afterwards. The last test uses another fixture and walks the chart editor's forms to see
 * when their range boxes are checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <memory>
#include <QWidget>

#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_RangeBoxes.h"

namespace {

// Adds nothing to its base; being a type of its own gives it a creator with its own address, which
// is how the tests tell whose registration was found.
class TFirstForm : public TDuvEditorForm {
public:
    using TDuvEditorForm::TDuvEditorForm;
};

class TSecondForm : public TDuvEditorForm {
public:
    using TDuvEditorForm::TDuvEditorForm;
};

class FormRegistry : public testing::Test {
protected:
    // Both names are removed even when a test registered only one, which relies on unregistering
    // an absent name doing nothing.
    void TearDown() override
    {
        for (const char* name : {"TLineEditor", "TBarEditor"}) UnregisterEditorFormClass(name);
    }
};

TEST_F(FormRegistry, FindsFormsByNameWithoutRegardToCase)
{
    RegisterEditorFormClass("TLineEditor", &CreateEditorFormOf<TFirstForm>);
    RegisterEditorFormClass("TBarEditor", &CreateEditorFormOf<TSecondForm>);
    struct Case {
        const char* Asked;
        TEditorFormCreator Expected;
    };
    const Case cases[] = {
        {"TLineEditor", &CreateEditorFormOf<TFirstForm>},
        {"tlineeditor", &CreateEditorFormOf<TFirstForm>},
        {"TBAREDITOR", &CreateEditorFormOf<TSecondForm>},
        {"TPieEditor", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Asked);
        const TEditorFormClass* found = FindEditorFormClass(c.Asked);
        EXPECT_EQ(found ? found->Create : nullptr, c.Expected);
    }
    QWidget owner;
    EXPECT_EQ(CreateEditorFormByName("TPieEditor", &owner), nullptr);
}

TEST_F(FormRegistry, TheLastRegistrationWinsAndUnregisteringRemoves)
{
    RegisterEditorFormClass("TLineEditor", &CreateEditorFormOf<TFirstForm>);
    RegisterEditorFormClass("tLineEditor", &CreateEditorFormOf<TSecondForm>);
    ASSERT_NE(FindEditorFormClass("TLineEditor"), nullptr);
    EXPECT_EQ(FindEditorFormClass("TLineEditor")->Create, &CreateEditorFormOf<TSecondForm>);
    int named = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) named += entry.Name == "TLineEditor";
    EXPECT_EQ(named, 1);

    UnregisterEditorFormClass("TLINEEDITOR");
    EXPECT_EQ(FindEditorFormClass("TLineEditor"), nullptr);
    UnregisterEditorFormClass("TLineEditor");  // again: nothing to do
}

TEST_F(FormRegistry, AFormMadeByNameBelongsToItsOwner)
{
    RegisterEditorFormClass("TBarEditor", &CreateEditorFormOf<TSecondForm>);
    auto* owner = new QWidget;
    QPointer<TDuvEditorForm> form = CreateEditorFormByName("tbareditor", owner);
    ASSERT_TRUE(form);
    EXPECT_NE(dynamic_cast<TSecondForm*>(form.data()), nullptr);
    EXPECT_EQ(form->parentWidget(), owner);
    EXPECT_FALSE(form->isVisible());
    // Deleting the owner deletes its child form, and the QPointer then reads null where a raw
    // pointer would dangle.
    delete owner;
    EXPECT_TRUE(form.isNull());
}

}  // namespace

namespace {
class EditorRangeBoxes : public editortest::ChartEditorFixture {};
}  // namespace

// Every form of the chart editor bound to its sample: its range boxes are checked when left,
// not at each key.
TEST_F(EditorRangeBoxes, EveryRangeBoxIsCheckedWhenLeftNotAtEachKey)
{
    const int boxes = editortest::WalkRangeBoxes(ui, [](const TEditorFormClass&) { return true; });
    // Without a lower bound, a walk that met no boxes at all would pass.
    EXPECT_GE(boxes, 8) << "the walk met too few boxes";
}
