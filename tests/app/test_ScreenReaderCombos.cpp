// What a screen reader hears of the program's combo boxes over the desktop's accessibility bus:
// each box's choice, made by arrows on the closed box, is read without opening its list, and
// the change is announced, on every combo box of every form the program makes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "platform/ui/FormTable.h"
#include "stats/StatsFormTables.h"
#include "support/WindowChecks.h"
#include "support_AtSpi.h"

namespace {

std::string ComboWhere(const QWidget* form, const QComboBox* combo)
{
    return form->metaObject()->className() + std::string("(") + form->objectName().toStdString() + ")." +
           combo->objectName().toStdString();
}

// One box: two choices at least (a box the program fills later gets two of its own), the first
// chosen, then Down on the closed box as a user presses it.
void CheckSpokenCombo(qbtest::AtSpiReader& reader, QWidget* form, QComboBox* combo, int& arrowed)
{
    const std::string where = ComboWhere(form, combo);
    if (combo->count() < 2) {
        if (qobject_cast<QStandardItemModel*>(combo->model())) combo->addItems({"first choice", "second choice"});
        if (combo->count() < 2) return ADD_FAILURE() << where << " holds fewer than two choices";
    }
    combo->setCurrentIndex(0);
    QApplication::processEvents();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(face, nullptr) << where;
    EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << where << " has no name";
    EXPECT_EQ(face->state().disabled, !combo->isEnabled()) << where;
    const QString path = qbtest::AtSpiReader::PathOf(face);
    EXPECT_TRUE(reader.Interfaces(path).contains("org.a11y.atspi.Text")) << where;
    EXPECT_EQ(reader.Text(path).toStdString(), combo->currentText().toStdString()) << where;

    reader.Events.clear();
    // A box its window keeps disabled refuses the keys; the program chooses for it.
    QTest::keyClick(combo, Qt::Key_Down);
    if (combo->isEnabled()) {
        ++arrowed;
    } else {
        QApplication::processEvents();
        EXPECT_EQ(combo->currentIndex(), 0) << where << ": a disabled box took Down";
        combo->setCurrentIndex(1);
    }
    QDeadlineTimer deadline(5000);
    while (combo->currentIndex() != 1 && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(combo->currentIndex(), 1) << where << ": Down on the closed box chose nothing";
    const QString choice = combo->currentText();
    const bool announced = reader.WaitForEvent(
        [&](const qbtest::AtSpiEvent& e) { return e.Path == path && e.Member == "TextChanged" && e.Detail == "insert" && e.Text == choice; },
        2000);
    EXPECT_TRUE(announced) << where << ": no event announced \"" << choice.toStdString() << "\"";
    EXPECT_EQ(reader.Text(path).toStdString(), choice.toStdString()) << where;
    if (static bool shot = false; !shot && combo->isEnabled()) {
        shot = true;
        qbtest::ScreenShotIfAsked("combo_box_after_down");
    }
    EXPECT_NE(combo->view()->isVisible(), true) << where;
    // The list, when opened, shows the same choice selected.
    EXPECT_EQ(combo->view()->selectionModel()->currentIndex().row(), 1) << where;
    EXPECT_TRUE(combo->view()->selectionModel()->isRowSelected(1, combo->rootModelIndex())) << where;
}

// The forms are made without the objects they edit: their own handlers of a box's changes are
// parted from it, what is judged is what the box tells over the bus.
void PartFormHandlers(QWidget* form, QComboBox* combo)
{
    QObject::disconnect(combo, nullptr, form, nullptr);
    for (QObject* receiver : form->findChildren<QObject*>())
        if (receiver != combo && !combo->isAncestorOf(qobject_cast<QWidget*>(receiver)) && receiver->parent() != combo)
            QObject::disconnect(combo, nullptr, receiver, nullptr);
}

int FailureCount()
{
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

void CheckSpokenCombosOf(qbtest::AtSpiReader& reader, QWidget* form, int& combos, int& arrowed, int& failedBoxes)
{
    form->show();
    QApplication::processEvents();
    for (QComboBox* combo : form->findChildren<QComboBox*>()) {
        if (failedBoxes >= 10) break;  // the mechanism is shared: ten say enough, and quickly
        PartFormHandlers(form, combo);
        const int failuresBefore = FailureCount();
        CheckSpokenCombo(reader, form, combo, arrowed);
        if (FailureCount() > failuresBefore) ++failedBoxes;
        ++combos;
    }
    form->hide();
}

// The registry tells the program's bridge of a new listener by a signal of its own: until the
// bridge has it, changes go unannounced. A box of the test's own is changed until one is heard.
bool BridgeAnnounces(qbtest::AtSpiReader& reader)
{
    QComboBox box;
    box.addItems({"one", "two"});
    box.show();
    QApplication::processEvents();
    const QString path = qbtest::AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(&box));
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        box.setCurrentIndex(1 - box.currentIndex());
        const QString choice = box.currentText();
        if (reader.WaitForEvent([&](const qbtest::AtSpiEvent& e) { return e.Path == path && e.Text == choice; }, 250)) return true;
    }
    return false;
}

}  // namespace

// Run on a desktop of its own by the test below.
TEST(ScreenReaderCombos, DISABLED_EveryComboBoxOnTheBus)
{
    qbtest::AtSpiReader reader;
    ASSERT_TRUE(reader.Ready()) << reader.Failure();
    ASSERT_TRUE(BridgeAnnounces(reader)) << "the program announced no change of a box's choice in 20 s";
    TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    int forms = 0, combos = 0, arrowed = 0, failedBoxes = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        ASSERT_NE(form, nullptr) << entry.Name;
        CheckSpokenCombosOf(reader, form.get(), combos, arrowed, failedBoxes);
        ++forms;
    }
    for (const TControlTable* table : RegisteredControlTables()) {
        QWidget window;
        window.setObjectName(QString::fromStdString(table->Name));
        BuildForm(&window, *table);
        CheckSpokenCombosOf(reader, &window, combos, arrowed, failedBoxes);
        ++forms;
    }
    std::printf("%d combo boxes of %d forms walked, %d of them by arrows\n", combos, forms, arrowed);
    if (failedBoxes >= 10) return ADD_FAILURE() << "the walk stopped at the tenth box that failed";
    EXPECT_GT(combos, 100) << "the walk met too few combo boxes";
    EXPECT_GT(arrowed, combos / 2) << "too few boxes took the arrows";
}

TEST(ScreenReaderCombos, EveryComboBoxTellsItsChoiceAndItsChangeOverTheBus)
{
    qbtest::AtSpiDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << desktop.Failure();
    std::string output;
    const int exitCode = desktop.RunTest("ScreenReaderCombos.DISABLED_EveryComboBoxOnTheBus", output, 300);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
