// What a screen reader meets of the program's list boxes over the desktop's accessibility bus: a
// list holding thousands of values (a field's distinct values in the query builder) tells the
// rows it shows as its children and every row through its table, so a reader reading the list
// costs a screen, not minutes in which the program answers nothing. Walked on every list box of
// every form the program builds from its tables.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusVariant>
#include <QListWidget>
#include <string>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "platform/ui/FormTable.h"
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
