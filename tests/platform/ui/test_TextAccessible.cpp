// What a screen reader reads of labels and where it hears the focus: a label with a name of its
// own still gives what it shows; a focused scroll area (a memo, a panel) is
// the one focused object, not also its viewport; a cell being edited has its editor focused,
// named after its column and found among the table's children.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/DBCtrls.h"
#include "platform/ui/TableAccessible.h"
#include "platform/ui/TextAccessible.h"
#include "support/WindowChecks.h"

namespace {

QString ReadText(QAccessibleInterface* face)
{
    QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no Text interface)");
}

void ShowActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

}  // namespace

// A label reads as what it shows, also when its name is fixed; a label named by what it shows
// tells no second value.
TEST(TextAccessible, ALabelGivesWhatItShowsBesideItsName)
{
    const struct {
        const char* name;
        QString accessibleName, text, name_, value, read;
    } cases[] = {
        {"record number", "Record ID", "200000", "Record ID", "200000", "200000"},
        {"file name", "Data definition file", "pond/survey.ini", "Data definition file", "pond/survey.ini",
         "pond/survey.ini"},
        {"named by its text", "", "Number of birds", "Number of birds", "", "Number of birds"},
        {"rich text", "", "<b>Birds &amp; fish</b>", "Birds & fish", "", "Birds & fish"},
        {"an ampersand", "", "Birds && fish", "Birds && fish", "", "Birds && fish"},
        {"empty value", "Section", "", "Section", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label;
        label.setAccessibleName(c.accessibleName);
        label.setText(c.text);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::StaticText);
        EXPECT_EQ(face->text(QAccessible::Name), c.name_);
        EXPECT_EQ(face->text(QAccessible::Value), c.value);
        EXPECT_EQ(ReadText(face), c.read);
    }
    // A label for a control marks its key, which is not read.
    QLineEdit buddy;
    QLabel caption("&Count");
    caption.setBuddy(&buddy);
    EXPECT_EQ(ReadText(QAccessible::queryAccessibleInterface(&caption)), "Count");
    // The data-aware label is read the same way.
    TDBText field;
    field.setAccessibleName("Record ID");
    field.setText("17");
    EXPECT_EQ(ReadText(QAccessible::queryAccessibleInterface(&field)), "17");
}

// Each kind of scroll area, focused, is the one focused object of its window: its viewport
// takes its focus through it and does not tell it again.
TEST(TextAccessible, AFocusedScrollAreaIsTheOneFocusedObject)
{
    const struct {
        const char* name;
        std::function<QAbstractScrollArea*(QWidget*)> make;
    } cases[] = {
        {"plain text edit", [](QWidget* parent) { return new QPlainTextEdit(parent); }},
        {"rich text edit", [](QWidget* parent) { return new QTextEdit(parent); }},
        {"data-aware memo", [](QWidget* parent) { return new TDBMemo(parent); }},
        {"scroll area",
         [](QWidget* parent) {
             auto* area = new QScrollArea(parent);
             area->setWidget(new QLabel("inside"));
             area->setFocusPolicy(Qt::StrongFocus);
             return area;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit);
        QAbstractScrollArea* area = c.make(&window);
        area->setAccessibleName("NOTES");
        layout->addWidget(area);
        ShowActive(&window);
        area->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(area->hasFocus());
        const std::vector<QAccessibleInterface*> focused = qbtest::FocusedObjects(&window);
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_EQ(focused[0]->object(), area);
        EXPECT_EQ(focused[0]->text(QAccessible::Name), "NOTES");
    }
}

// While a cell is edited its editor has the focus, is named after the cell's column and is one of
// the table's children; when the edit ends, the cell is focused again.
TEST(TextAccessible, ACellEditorIsFocusedNamedAndFoundInItsTable)
{
    InstallTableAccessibility();
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"OBSERVER", "COUNT"});
    const struct {
        const char* name;
        std::function<QTableView*(QWidget*)> make;
    } cases[] = {
        {"table view",
         [&model](QWidget* parent) {
             auto* view = new QTableView(parent);
             view->setModel(&model);
             return view;
         }},
        {"table widget",
         [](QWidget* parent) {
             auto* grid = new QTableWidget(3, 2, parent);
             grid->setHorizontalHeaderLabels({"OBSERVER", "COUNT"});
             grid->setItem(1, 1, new QTableWidgetItem("12"));
             return grid;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QTableView* view = c.make(&window);
        layout->addWidget(view);
        ShowActive(&window);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(table, nullptr);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 1));
        view->edit(view->currentIndex());
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, view);
        std::vector<QAccessibleInterface*> focused = qbtest::FocusedObjects(&window);
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_EQ(focused[0]->object(), editor);
        EXPECT_EQ(focused[0]->text(QAccessible::Name), "COUNT");
        EXPECT_EQ(table->indexOfChild(focused[0]), table->childCount() - 1);

        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view);
        focused = qbtest::FocusedObjects(&window);
        EXPECT_TRUE(std::any_of(focused.begin(), focused.end(), [](QAccessibleInterface* f) { return f->role() == QAccessible::Cell; }));
        EXPECT_EQ(table->childCount(), table->indexOfChild(table->child(table->childCount() - 1)) + 1);
    }
}
