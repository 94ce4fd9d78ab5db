// The chart editor's Data page offscreen, driven by keys as a user drives it: values are edited
// in place and the chart follows, Return commits the cell without closing the editor, and
// appending adds a row to every series.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "chart/editor/support_ChartEditor.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"

namespace {

class EditorDataPage : public editortest::ChartEditorFixture {
protected:
    EditorDataPage()
    {
        a = AddLine("A");
        b = AddLine("B");
        form = Open();
        form->MainPage->setCurrentWidget(form->TabData);
        QApplication::processEvents();
        grid = form->ChartGrid1;
    }

    // The grid column of the series' Y values.
    int ColumnOf(const TChartSeries* series) const
    {
        const QAbstractItemModel* model = grid->model();
        for (int col = 0; col < model->columnCount(); ++col) {
            TChartValueList* list = nullptr;
            if (grid->Model().SeriesOfColumn(col, list) == series && list == series->YValues()) return col;
        }
        return -1;
    }
    // The current cell on the series' Y value of the point.
    void GoTo(const TChartSeries* series, int point)
    {
        grid->setFocus();
        grid->SetCurrentCell(ColumnOf(series), grid->Model().HeaderRowCount() + point);
    }

    TLineSeries* a = nullptr;
    TLineSeries* b = nullptr;
    std::unique_ptr<TChartEditForm> form;
    TChartGrid* grid = nullptr;
};

}  // namespace

// Typing, F2 and a double click open the cell's editor; Return puts the value into the series
// and leaves the chart editor open; Escape takes a typed value back.
TEST_F(EditorDataPage, ValuesAreEditedInPlaceAndReturnCommitsTheCell)
{
    ASSERT_GE(ColumnOf(b), 0);
    struct Case {
        const char* means;
        std::function<void()> open;
    } cases[] = {
        {"typing", [&] { QTest::keyClick(grid, Qt::Key_4); }},
        {"F2", [&] { QTest::keyClick(grid, Qt::Key_F2); }},
        {"a double click",
         [&] {
             const QRect cell = grid->visualRect(grid->currentIndex());
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         }},
    };
    int point = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.means);
        GoTo(b, point);
        c.open();
        ASSERT_TRUE(grid->Editing()) << "no cell editor opened";
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "42.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(grid->Editing());
        EXPECT_TRUE(form->isVisible()) << "Return closed the chart editor";
        EXPECT_EQ(b->YValues()->GetValueAt(point), 42.5);
        EXPECT_EQ(a->YValues()->GetValueAt(point), point * 2 + 1) << "another series changed";
        ++point;
    }
    // Return on a cell that is not being edited leaves the editor open too.
    GoTo(a, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());

    GoTo(b, 0);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(b->YValues()->GetValueAt(0), 42.5);
    EXPECT_TRUE(form->isVisible()) << "Escape in the cell closed the chart editor";
}

// Append adds a row, a null point to every series, from whichever column, by the Insert key and
// by the grid's command alike; the new row becomes current.
TEST_F(EditorDataPage, AppendAddsARowToEverySeries)
{
    struct Case {
        const char* means;
        std::function<void()> append;
    } cases[] = {
        {"the Insert key", [&] { QTest::keyClick(grid, Qt::Key_Insert); }},
        {"the grid's command", [&] { grid->AppendRow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.means);
        for (TLineSeries* current : {a, b}) {
            const int count = a->PointCount();
            ASSERT_EQ(b->PointCount(), count);
            GoTo(current, 0);
            c.append();
            for (TLineSeries* series : {a, b}) {
                EXPECT_EQ(series->PointCount(), count + 1);
                EXPECT_TRUE(series->IsNullPoint(count));
            }
            EXPECT_EQ(grid->Row(), grid->Model().HeaderRowCount() + count) << "the new row is current";
        }
    }
}
