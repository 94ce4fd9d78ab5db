// The grid on a real table: titles and cells, the current row and the cursor following each
// other, cell edits reaching the file, inserted rows, refused values and read-only data.
#include <QApplication>
#include <filesystem>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "platform/db/DbfFile.h"
#include "platform/ui/DBGrid.h"
#include "support_DbTools.h"
#include "support_DbWidgets.h"

using uitest::DbWidgetTest;

namespace {

class DBGridTest : public DbWidgetTest {
protected:
    DBGridTest()
    {
        MakeTable(uitest::ThreeRows());
        grid.resize(600, 300);
        grid.SetDataSource(&source_);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    QString Cell(int row, int column) const { return grid.model()->index(row, column).data().toString(); }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid.model()->rowCount(); ++row) texts << Cell(row, column);
        return texts;
    }
    void PickRow(int row) { grid.setCurrentIndex(grid.model()->index(row, grid.currentIndex().column())); }
    // Types into a cell through the grid's own cell editor, as the user does.
    void EditCell(int row, int column, const QString& text)
    {
        const QModelIndex index = grid.model()->index(row, column);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        PressKey(editor, Qt::Key_Return);
        QApplication::processEvents();  // the editor hands its text over and closes in a queued call
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TDBGrid grid;
};

}  // namespace

TEST_F(DBGridTest, ShowsFieldsAsTitledColumns)
{
    QStringList titles;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        titles << grid.model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"ID", "NAME", "OK", "KIND", "NOTE"}));
    EXPECT_EQ(Column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(1), QStringList({"Alder", "Birch", "Cedar"}));
    EXPECT_EQ(Column(4), QStringList({"(MEMO)", "(memo)", "(MEMO)"}));

    table_.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 0);
    table_.Open();
    EXPECT_EQ(Column(1), QStringList({"Alder", "Birch", "Cedar"}));
}

// The memo cells say "(MEMO)" from the record's block number alone: with the memo file cut to its
// header no memo could be read, and every cell still says what the record holds.
TEST_F(DBGridTest, MemoCellsAreToldWithoutReadingTheMemo)
{
    table_.Close();
    std::filesystem::resize_file(dir_.file("survey.dbt"), 512);
    table_.Open();
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
        QStringList texts;
        for (int row = 0; row < grid.model()->rowCount(); ++row) texts << grid.model()->index(row, 4).data(role).toString();
        EXPECT_EQ(texts, QStringList({"(MEMO)", "(memo)", "(MEMO)"})) << role;
    }
}

TEST_F(DBGridTest, PaintingRowsMovesNoCursor)
{
    int scrolls = 0;
    table_.BeforeScroll = table_.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };
    table_.Next();
    scrolls = 0;
    EXPECT_EQ(Column(1), QStringList({"Alder", "Birch", "Cedar"}));
    grid.repaint();
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(table_.RecNo(), 2);
    EXPECT_EQ(table_.FieldByName("NAME").AsString(), "Birch");
}

TEST_F(DBGridTest, CurrentRowAndCursorFollowEachOther)
{
    EXPECT_EQ(grid.currentIndex().row(), 0);
    table_.Last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    table_.Prior();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    PickRow(0);
    EXPECT_EQ(table_.RecNo(), 1);
    PickRow(2);
    EXPECT_EQ(table_.FieldByName("NAME").AsString(), "Cedar");
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(DBGridTest, CellEditReachesTheFileWhenTheRowIsLeft)
{
    grid.setCurrentIndex(grid.model()->index(1, 1));
    EditCell(1, 1, "Beech");
    EXPECT_EQ(table_.State(), dsEdit);
    EXPECT_EQ(Cell(1, 1), "Beech");
    EXPECT_EQ(FileRows()[1], "2|Birch|False|2|");

    PickRow(2);
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(FileRows()[1], "2|Beech|False|2|");
    EXPECT_EQ(Column(1), QStringList({"Alder", "Beech", "Cedar"}));

    // Esc drops an edit not yet posted.
    EditCell(2, 3, "y");
    PressKey(&grid, Qt::Key_Escape);
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(Cell(2, 3), "x");
    EXPECT_EQ(FileRows()[2], "3|Cedar|True|x|third");
}

// A cell typed into without Enter: posting or checking the record takes the editor's text along,
// so closing the data right after typing loses nothing.
TEST_F(DBGridTest, TextStillInTheCellEditorIsPostedWithTheRecord)
{
    auto typeWithoutEnter = [this](int row, int column, const QString& text) {
        const QModelIndex cell = grid.model()->index(row, column);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        EXPECT_TRUE(grid.CellEditorOpen());
    };
    typeWithoutEnter(1, 1, "Beech");
    table_.CheckBrowseMode();  // as closing the data does
    EXPECT_FALSE(grid.CellEditorOpen());
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(FileRows()[1], "2|Beech|False|2|");

    // One cell entered, the next one still being typed when the record is posted.
    EditCell(2, 3, "y");
    ASSERT_EQ(table_.State(), dsEdit);
    typeWithoutEnter(2, 1, "Cypress");
    table_.Post();
    EXPECT_FALSE(grid.CellEditorOpen());
    EXPECT_EQ(FileRows()[2], "3|Cypress|True|y|third");

    // Dropped on purpose, it stays out.
    typeWithoutEnter(0, 1, "Aspen");
    grid.DiscardCellEditor();
    table_.CheckBrowseMode();
    EXPECT_EQ(FileRows()[0].substr(0, 8), "1|Alder|");
}

TEST_F(DBGridTest, AppendedRowShowsAtTheEndAndIsPosted)
{
    table_.Append();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(grid.model()->headerData(3, Qt::Vertical).toString(), "*");
    EditCell(3, 0, "4");
    EditCell(3, 1, "Dogwood");
    EXPECT_EQ(Column(1), QStringList({"Alder", "Birch", "Cedar", "Dogwood"}));
    PickRow(0);
    EXPECT_EQ(FileRows().back(), "4|Dogwood|||");
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(table_.FieldByName("NAME").AsString(), "Alder");

    table_.Append();
    table_.Cancel();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    table_.Last();
    table_.Delete();
    EXPECT_EQ(Column(1), QStringList({"Alder", "Birch", "Cedar"}));
    EXPECT_EQ(FileRows().size(), 3u);
}

TEST_F(DBGridTest, RefusedCellValueIsReportedAndNothingIsWritten)
{
    ui_.Push(TUiAnswer::Press(mrOk));
    EditCell(0, 0, "12345678");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Value 12345678 does not fit into field ID N(6,0)");
    EXPECT_EQ(Cell(0, 0), "1");
    PickRow(1);
    EXPECT_EQ(FileRows()[0], "1|Alder|True|1|first\\r\\nnote");
    EXPECT_EQ(table_.RecNo(), 2);
}

TEST_F(DBGridTest, ReadOnlyCellsDoNotEdit)
{
    const auto editable = [this](int column) { return bool(grid.model()->flags(grid.model()->index(0, column)) & Qt::ItemIsEditable); };
    EXPECT_TRUE(editable(1));
    EXPECT_FALSE(editable(4));  // memos open in their own viewer
    grid.SetReadOnly(true);
    EXPECT_FALSE(editable(1));
    grid.SetReadOnly(false);
    table_.Close();
    table_.ReadOnly = true;
    table_.Open();
    EXPECT_FALSE(editable(1));
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "x"));
    EXPECT_EQ(table_.State(), dsBrowse);
}

TEST_F(DBGridTest, CellClicksNameTheirField)
{
    std::string clicked;
    grid.OnCellClick = [&clicked](TField& field) { clicked = field.FieldName(); };
    const QModelIndex memo = grid.model()->index(1, 4);
    emit grid.clicked(memo);
    EXPECT_EQ(clicked, "NOTE");
    grid.setCurrentIndex(grid.model()->index(0, 3));
    EXPECT_EQ(grid.SelectedField()->FieldName(), "KIND");
}

namespace {

// A table of a quarter of a million records in the grid.
class LargeTableGridTest : public DbWidgetTest {
protected:
    static constexpr int kRecords = 250000;

    LargeTableGridTest()
    {
        TDbfFile::Create(path_, {{"ID", 'N', 7, 0}}, 4, 1250);
        dbtest::AppendNumberedRecords(path_, kRecords);
        table_.SetTableName(path_);
        table_.Open();
        grid.resize(600, 300);
        grid.SetDataSource(&source_);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&grid, &press);
        QApplication::processEvents();
    }
    QString Id(int row) const { return grid.model()->index(row, 0).data().toString(); }
    // The ID in the grid's current row, and the table's, as one text to compare.
    std::string CursorIds() const
    {
        return Id(grid.currentIndex().row()).toStdString() + "/" + table_.FieldByName("ID").AsString();
    }
    int Rows() const { return grid.model()->rowCount(); }

    TDBGrid grid;
};

}  // namespace

// The view keeps a few bytes per row it is given, so a large table is not given to it whole:
// every record is still reached by keys, by the scroll bar and by a click, each on the record shown.
TEST_F(LargeTableGridTest, EveryRecordIsReachedThroughAWindowOfRows)
{
    EXPECT_LE(Rows(), kRecords / 2);
    EXPECT_EQ(grid.verticalHeader()->count(), Rows());

    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table_.RecNo(), kRecords);
    EXPECT_EQ(CursorIds(), "250000/250000");
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CursorIds(), "1/1");

    // Across the last row given, both ways.
    const int last = Rows() - 1;
    grid.setCurrentIndex(grid.model()->index(last, 0));
    const int lastId = last + 1;
    EXPECT_EQ(CursorIds(), std::to_string(lastId) + "/" + std::to_string(lastId));
    Press(Qt::Key_Down);
    EXPECT_EQ(CursorIds(), std::to_string(lastId + 1) + "/" + std::to_string(lastId + 1));
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(CursorIds(), std::to_string(lastId - 1) + "/" + std::to_string(lastId - 1));
    Press(Qt::Key_PageDown);
    EXPECT_GT(table_.RecNo(), lastId);
    EXPECT_EQ(Id(grid.currentIndex().row()).toStdString(), table_.FieldByName("ID").AsString());

    // The scroll bar, held at its end, goes on to the last record; a row clicked there is the
    // record the cursor takes.
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int pull = 0; pull < 20 && Id(Rows() - 1) != "250000"; ++pull) {
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
    }
    EXPECT_EQ(Id(Rows() - 1), "250000");
    EXPECT_EQ(table_.RecNo(), 1) << "scrolling moves no cursor";
    const int top = grid.rowAt(0);
    const QString topId = Id(top);
    EXPECT_EQ(topId.toInt(), kRecords - Rows() + top + 1);
    grid.setCurrentIndex(grid.model()->index(top, 0));
    EXPECT_EQ(table_.FieldByName("ID").AsString(), topId.toStdString());
    for (int pull = 0; pull < 20 && Id(0) != "1"; ++pull) {
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
    }
    EXPECT_EQ(Id(0), "1");
    EXPECT_EQ(table_.FieldByName("ID").AsString(), topId.toStdString());

    // A record appended at the end shows in the last row.
    table_.Append();
    EXPECT_EQ(grid.model()->headerData(grid.currentIndex().row(), Qt::Vertical).toString(), "*");
    EXPECT_EQ(grid.currentIndex().row(), Rows() - 1);
    EXPECT_EQ(Id(Rows() - 2), "250000");
    table_.Cancel();
    EXPECT_EQ(CursorIds(), "250000/250000");
    // From the first rows straight to the last record, and a new one: the records above it still show.
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_End, Qt::ControlModifier);
    table_.Append();
    EXPECT_EQ(Id(Rows() - 2), "250000");
    EXPECT_EQ(Id(Rows() - 3), "249999");
    table_.Cancel();
    EXPECT_LE(grid.verticalHeader()->count(), kRecords / 2);
}
