#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <QWidget>

#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/support_ChartEditor.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace {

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
    delete owner;
    EXPECT_TRUE(form.isNull());
}

}  // namespace

namespace {
using qbtest::Describe;

class EditorRangeBoxes : public editortest::ChartEditorFixture {};

int MessagesIn(const TScriptedUiServices& ui)
{
    return static_cast<int>(std::count_if(ui.Log().begin(), ui.Log().end(),
                                          [](const TUiCall& call) { return call.Kind == TUiCallKind::Message; }));
}

// Each text box of form: a number typed by keys that the object refuses ("-1" of a limit, a
// step, a count) raises nothing at each key; leaving the box checks it, with at most one
// message, after which the focus is back in the box.
// Runs visit on what area shows now, then on every page of each tab widget directly in area.
void TurnPages(QWidget* area, const std::function<void()>& visit)
{
    visit();
    for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
        bool inner = false;
        for (QWidget* w = tabs->parentWidget(); w && w != area; w = w->parentWidget()) inner |= qobject_cast<QTabWidget*>(w) != nullptr;
        if (inner || !tabs->isVisible()) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            TurnPages(tabs->widget(i), visit);
        }
        tabs->setCurrentIndex(was);
    }
}

int ExpectRangeBoxesCheckedWhenLeft(QWidget* form, TScriptedUiServices& ui)
{
    int boxes = 0;
    std::set<QLineEdit*> done;
    TurnPages(form, [&] {
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        if (!box->isVisible() || !box->isEnabled() || box->isReadOnly() || !done.insert(box).second) continue;
        if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) || qobject_cast<QComboBox*>(box->parentWidget())) continue;
        SCOPED_TRACE(Describe(box));
        box->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != box) continue;
        const int before = MessagesIn(ui);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "-1");
        QApplication::processEvents();
        EXPECT_EQ(MessagesIn(ui), before) << "checked at a key";
        if (!box->isVisible()) continue;  // typing changed the page
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        const int told = MessagesIn(ui) - before;
        EXPECT_LE(told, 1) << "more than one message for one leaving";
        if (told == 1) {
            EXPECT_EQ(QApplication::focusWidget(), box) << "the focus did not come back";
        }
        ui.TakeFailures();
        ++boxes;
    }
    });
    return boxes;
}
}  // namespace

// Every form of the chart editor bound to its sample: its range boxes are checked when left,
// not at each key.
TEST_F(EditorRangeBoxes, EveryRangeBoxIsCheckedWhenLeftNotAtEachKey)
{
    int boxes = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        if (!entry.Table || (!entry.Table->Edited && !entry.Table->Sample)) continue;
        SCOPED_TRACE(entry.Name);
        const std::shared_ptr<TPersistent> sample = entry.Table->Sample
                                                        ? entry.Table->Sample()
                                                        : std::shared_ptr<TPersistent>(entry.Table->Edited().Create(nullptr));
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        ASSERT_NE(form, nullptr);
        const auto edits = form->findChildren<QLineEdit*>();
        const bool typed = std::any_of(edits.begin(), edits.end(), [](const QLineEdit* e) {
            return !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget());
        });
        if (!typed) continue;  // nothing to type a number into
        form->RefreshControls(sample.get());
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            ADD_FAILURE() << "the form did not become active";
            continue;
        }
        boxes += ExpectRangeBoxesCheckedWhenLeft(form.get(), ui);
        form.reset();
        ui.TakeFailures();
    }
    EXPECT_GE(boxes, 8) << "the walk met too few boxes";
}

