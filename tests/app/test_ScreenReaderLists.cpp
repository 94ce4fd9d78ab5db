// What a screen reader meets of the program's list boxes over the desktop's accessibility bus: a
// list holding thousands of values (a field's distinct values in the query builder) tells the
// rows it shows as its children and every row through its table, so a reader reading the list
// costs a screen, not minutes in which the program answers nothing. Walked on every list box of
// every form the program builds from its tables.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusVariant>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <vector>
#include <string>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/TableAccessible.h"
#include "stats/StatsFormTables.h"
#include "support_AtSpi.h"

namespace {

int BusProperty(qbtest::AtSpiReader& reader, const QString& path, const QString& interface, const QString& name)
{
    const QDBusMessage reply =
        reader.Call(path, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant().toInt() : -1;
}

}  // namespace

// Run on a desktop of its own by the test below.
TEST(ScreenReaderLists, DISABLED_EveryListBoxOnTheBus)
{
    qbtest::AtSpiReader reader;
    ASSERT_TRUE(reader.Ready()) << reader.Failure();
    TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    constexpr int kValues = 5000;
    QStringList values;
    for (int i = 0; i < kValues; ++i) values << QString("value %1").arg(i);
    int lists = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        // The form is built with the reader listening, as the program builds it.
        QWidget window;
        window.setObjectName(QString::fromStdString(table->Name));
        BuildForm(&window, *table);
        const QList<QListWidget*> boxes = window.findChildren<QListWidget*>();
        if (boxes.isEmpty()) continue;
        for (QListWidget* box : boxes) {
            box->clear();
            box->addItems(values);
        }
        window.show();
        QApplication::processEvents();
        for (QListWidget* box : boxes) {
            const std::string where = std::string(table->Name) + "." + box->objectName().toStdString();
            const QString path = qbtest::AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(box));
            const int children = BusProperty(reader, path, "org.a11y.atspi.Accessible", "ChildCount");
            EXPECT_GE(children, 0) << where;
            EXPECT_LT(children, 100) << where << " tells every row as a child";
            EXPECT_EQ(BusProperty(reader, path, "org.a11y.atspi.Table", "NRows"), kValues) << where;
            ++lists;
        }
    }
    std::printf("%d list boxes walked\n", lists);
    EXPECT_GT(lists, 5) << "the walk met too few list boxes";
}

TEST(ScreenReaderLists, ListBoxesOfManyValuesAreReadAScreenAtATimeOverTheBus)
{
    qbtest::AtSpiDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << desktop.Failure();
    std::string output;
    const int exitCode = desktop.RunTest("ScreenReaderLists.DISABLED_EveryListBoxOnTheBus", output, 300);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Run on a desktop of its own by the test below. A table view numbers the cell of its focus event
// as if its header row and column were cells; a reader must hear the cell the user is on in
// every grid of every form and in a string grid with its headers shown or hidden.
TEST(ScreenReaderLists, DISABLED_EveryGridTellsTheCellTheUserIsOn)
{
    qbtest::AtSpiReader reader;
    ASSERT_TRUE(reader.Ready()) << reader.Failure();
    static std::vector<std::string> heard;
    // Heard after the program's own handling of the view's events, as the bus hears them.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() != QAccessible::Focus || event->child() < 0) return;
        QAccessibleInterface* cell = event->accessibleInterface();
        heard.push_back(cell ? cell->text(QAccessible::Name).toStdString() : "(none)");
    });
    InstallTableAccessibility();
    TChartModules chart;
    RegisterStatsFormTables();
    RegisterAppFormTables();
    int grids = 0;
    const auto walk = [&](QTableWidget* grid, const std::string& where) {
        grid->setRowCount(6);
        grid->setColumnCount(2);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 2; ++column)
                grid->setItem(row, column, new QTableWidgetItem(QString("r%1c%2").arg(row).arg(column)));
        grid->setMinimumSize(300, 300);
        QApplication::processEvents();
        grid->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
        grid->setCurrentCell(0, 0);
        heard.clear();
        for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {2, 1}, {1, 1}}) grid->setCurrentCell(row, column);
        EXPECT_EQ(heard, (std::vector<std::string>{"r1c0", "r2c0", "r2c1", "r1c1"})) << where;
        ++grids;
    };
    for (const TControlTable* table : RegisteredControlTables()) {
        QWidget window;
        BuildForm(&window, *table);
        const QList<QTableWidget*> found = window.findChildren<QTableWidget*>();
        if (found.isEmpty()) continue;
        window.show();
        QApplication::setActiveWindow(&window);
        for (QTableWidget* grid : found)
            if (grid->isVisible()) walk(grid, std::string(table->Name) + "." + grid->objectName().toStdString());
    }
    for (const bool headers : {true, false}) {
        QWidget window;
        auto* grid = new TStringGrid(&window);
        grid->SetFixedRows(0);
        grid->horizontalHeader()->setVisible(headers);
        grid->verticalHeader()->setVisible(headers);
        window.resize(400, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        walk(grid, headers ? "string grid with headers" : "string grid");
    }
    std::printf("%d grids walked\n", grids);
    QAccessible::installUpdateHandler(nullptr);
    InstallTableAccessibility();
}

TEST(ScreenReaderLists, EveryGridTellsTheCellTheUserIsOnOverTheBus)
{
    qbtest::AtSpiDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << desktop.Failure();
    std::string output;
    const int exitCode = desktop.RunTest("ScreenReaderLists.DISABLED_EveryGridTellsTheCellTheUserIsOn", output, 300);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
