/*
 * Types "-1" into the edit boxes of the registered editor forms and checks that a message comes
 * only when a box is left. WalkRangeBoxes makes each accepted form and binds it to a sample,
 * TurnPages brings its tab pages forward, and the callback in ExpectRangeBoxesCheckedWhenLeft
 * tests the boxes visible at that moment. Messages are counted in the log of the scripted services
 * before and after the keys. One set of page descriptions serves the whole walk, so a page known
 * from an earlier form is passed over.
 */
#include "support_RangeBoxes.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>
#include <typeinfo>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace editortest {
namespace {

using qbtest::Describe;

int MessagesIn(const TScriptedUiServices& ui)
{
    return static_cast<int>(std::count_if(ui.Log().begin(), ui.Log().end(),
                                          [](const TUiCall& call) { return call.Kind == TUiCallKind::Message; }));
}

// The edit inside a spin box or combo box is a child of that widget and does not count; only
// free-standing edits do.
bool TypedBox(const QLineEdit* box)
{
    return !qobject_cast<QAbstractSpinBox*>(box->parentWidget()) && !qobject_cast<QComboBox*>(box->parentWidget());
}

// What a shown page of a form holds: its form's class, the page, the forms, page controls and
// boxes in it. Empty for a page of the chart editor, whose pages show what its tree chooses.
std::string PageContents(QTabWidget* tabs, int index)
{
    const TDuvEditorForm* owner = nullptr;
    // Climbs to the nearest editor form above the tabs, since that form's class is part of the
    // description.
    for (QWidget* above = tabs->parentWidget(); above && !owner; above = above->parentWidget())
        owner = dynamic_cast<const TDuvEditorForm*>(above);
    if (!owner || dynamic_cast<const TChartEditForm*>(owner)) return {};
    QWidget* page = tabs->widget(index);
    std::string contents = std::string(typeid(*owner).name()) + "/" + tabs->objectName().toStdString() + "/" +
                           tabs->tabText(index).toStdString() + "|";
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (const auto* form = dynamic_cast<const TDuvEditorForm*>(child)) {
            contents += std::string(typeid(*form).name()) + ",";
        } else if (auto* inner = qobject_cast<QTabWidget*>(child)) {
            contents += inner->objectName().toStdString() + ":";
            for (int i = 0; i < inner->count(); ++i)
                if (inner->isTabVisible(i) && inner->isTabEnabled(i)) contents += inner->tabText(i).toStdString() + ";";
        } else if (auto* box = qobject_cast<QLineEdit*>(child); box && TypedBox(box) && box->isVisible()) {
            // A page with a writable box A and a read-only box B ends in "A+B-". The same page
            // with B enabled reads differently and is walked again.
            contents += box->objectName().toStdString() + (box->isEnabled() && !box->isReadOnly() ? "+" : "-");
        }
    }
    return contents;
}

// Runs visit on what area shows now, then on every page of each tab widget directly in area. A
// page of a form met before inside another form, holding the same, is the same page again: its
// boxes were checked there, and it is not turned through again.
void TurnPages(QWidget* area, const std::function<void()>& visit, std::set<std::string>& turned)
{
    visit();
    for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
        bool inner = false;
        // A tab widget inside another one is left to the recursive call on the outer page, where
        // it is no longer nested.
        for (QWidget* w = tabs->parentWidget(); w && w != area; w = w->parentWidget()) inner |= qobject_cast<QTabWidget*>(w) != nullptr;
        if (inner || !tabs->isVisible()) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            // The page must be current and its events handled before it is described, because only
            // visible boxes are listed.
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string contents = PageContents(tabs, i);
            // Empty descriptions are not stored, so such pages are walked each time.
            if (!contents.empty() && !turned.insert(contents).second) continue;
            TurnPages(tabs->widget(i), visit, turned);
        }
        tabs->setCurrentIndex(was);
    }
}

int ExpectRangeBoxesCheckedWhenLeft(QWidget* form, TScriptedUiServices& ui, std::set<std::string>& turned)
{
    int boxes = 0;
    // The callback runs once for each page turned, over the whole form. A hidden box is not
    // entered here, so it still gets its turn when its page shows.
    std::set<QLineEdit*> done;
    TurnPages(form, [&] {
        for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly() || !done.insert(box).second) continue;
            if (!TypedBox(box)) continue;
            SCOPED_TRACE(Describe(box));
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            // A box that refuses the focus cannot be left, so it is neither typed into nor
            // counted.
            if (QApplication::focusWidget() != box) continue;
            const int before = MessagesIn(ui);
            // Selects the old text, so that "-1" replaces it.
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
    }, turned);
    return boxes;
}

}  // namespace

int WalkRangeBoxes(TScriptedUiServices& ui, const std::function<bool(const TEditorFormClass&)>& include)
{
    int boxes = 0;
    std::set<std::string> turned;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        if (!entry.Table || (!entry.Table->Edited && !entry.Table->Sample) || !include(entry)) continue;
        SCOPED_TRACE(entry.Name);
        // Sample wins when a class gives both. Otherwise an object of the edited class is made
        // without an owner, and the shared pointer frees it.
        const std::shared_ptr<TPersistent> sample = entry.Table->Sample
                                                        ? entry.Table->Sample()
                                                        : std::shared_ptr<TPersistent>(entry.Table->Edited().Create(nullptr));
        // Declared after sample, so on each way out of the loop body the form goes before the
        // object it edits.
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        if (!form) {
            ADD_FAILURE() << "no form made";
            continue;
        }
        const auto edits = form->findChildren<QLineEdit*>();
        if (std::none_of(edits.begin(), edits.end(), TypedBox)) continue;  // nothing to type a number into
        form->RefreshControls(sample.get());
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            ADD_FAILURE() << "the form did not become active";
            continue;
        }
        boxes += ExpectRangeBoxesCheckedWhenLeft(form.get(), ui, turned);
        form.reset();
        ui.TakeFailures();
    }
    return boxes;
}

}  // namespace editortest
