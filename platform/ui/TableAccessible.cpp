/*
 * Gives screen readers table views, and lists marked for it, whose numbered children are first the
 * cells in sight and then the open cell editor. TableFactory makes one TTableAccessible per view;
 * that object builds cell interfaces on demand, registers them with QAccessible and keeps their
 * ids by model row and column until the model changes or the cache fills up. RenumberTableEvents
 * stands in the update handler chain and turns the child numbers of Qt's table events into the
 * numbering of the shown cells. A view that already got another interface has to go through
 * ClaimItemViewAccessible.
 */
#include "platform/ui/TableAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>


namespace {

class TTableAccessible;

// A list is a table of one column: the model column it shows.
bool IsList(const QAbstractItemView* view) { return qobject_cast<const QListView*>(view) != nullptr; }
int ShownColumn(const QAbstractItemView* view)
{
    const auto* list = qobject_cast<const QListView*>(view);
    return list ? list->modelColumn() : 0;
}

// One cell of a table view, one row of a list.
class TTableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TTableCellAccessible(QAbstractItemView* view, const QModelIndex& index) : view_(view), index_(index) {}

    // False once the view is destroyed or the row or column is removed from the model; the queries
    // that read the model or the geometry test this first.
    bool isValid() const override { return view_ && index_.isValid(); }
    // A cell has no QObject of its own. indexOfChild relies on this to tell a cell from the
    // editor, which is a widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return IsList(view_) ? QAccessible::ListItem : QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name: {
            // A text set for accessibility wins as the name; Value stays the text on the screen,
            // so the two can differ.
            const QString spoken = index_.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? index_.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Value: return index_.data(Qt::DisplayRole).toString();
        case QAccessible::Description: return index_.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid()) return {};
        const QRect r = view_->visualRect(index_);
        // visualRect counts from the viewport, so the viewport does the mapping; the view's own
        // origin would be off by its frame and headers.
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) return st;
        const QRect shown = view_->viewport()->rect();
        // A cell scrolled out of sight remains a valid object that a reader may still hold, so it
        // is reported as invisible.
        if (!view_->isVisible() || !shown.intersects(view_->visualRect(index_))) st.invisible = true;
        const Qt::ItemFlags flags = index_.flags();
        // A cell that cannot be selected is not offered for focus either. In a TStringGrid this
        // concerns the header row, whose items StyleRow leaves without the selectable flag.
        if (flags & Qt::ItemIsSelectable) {
            st.selectable = true;
            st.focusable = true;
            st.selected = isSelected();
            if (view_->selectionMode() == QAbstractItemView::ExtendedSelection ||
                view_->selectionMode() == QAbstractItemView::ContiguousSelection)
                st.extSelectable = true;
        }
        // While an editor has the focus the view does not, so the cell under it is current but not
        // focused.
        if (view_->currentIndex() == QModelIndex(index_)) st.focused = view_->hasFocus();
        if (flags & Qt::ItemIsEditable) st.editable = true;
        if (!(flags & Qt::ItemIsEnabled)) st.disabled = true;
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes the table cell part lies at another address than
        // the object's start, and the caller gets only a void pointer.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // A list answers 0 whatever model column it shows, in line with its columnCount of 1.
    int columnIndex() const override { return IsList(view_) ? 0 : index_.column(); }
    int rowIndex() const override { return index_.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Compares model positions, as the cache keys do, and not columnIndex, which is 0 for a list.
    bool Is(int row, int column) const { return isValid() && index_.row() == row && index_.column() == column; }

private:
    QPointer<QAbstractItemView> view_;
    // Follows its cell when rows are inserted or moved. The cell can therefore end up at another
    // position than the one it was cached under, which cellAt checks.
    QPersistentModelIndex index_;
};

// The shown part of a view: rows first .. last and columns first .. last, hidden ones skipped.
struct TShownCells {
    // Model rows and columns in ascending order. Children are numbered row by row: with rows 4, 5,
    // 7 and columns 0, 2, child 3 is row 5, column 2.
    std::vector<int> Rows, Columns;
    int Count() const { return static_cast<int>(Rows.size() * Columns.size()); }
};

// The editor of a cell is a child of the view's viewport that takes the focus from the view: a
// reader hears the focus go into it, so it is named after its column when it shows.
class TCellEditorNaming : public QObject {
public:
    // Being a child of the viewport, the filter is destroyed with it; the object name lets
    // TTableAccessible find it again.
    explicit TCellEditorNaming(QTableView* view) : QObject(view->viewport()), view_(view)
    {
        setObjectName("qb_cell_editor_naming");
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // By the time a child is polished it is a complete widget, which is not yet sure when it
        // is added. The filter only looks on: it returns false throughout, so the viewport handles
        // the event as usual.
        if (event->type() != QEvent::ChildPolished) return false;
        auto* editor = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        // A name that the editor brought along is kept.
        if (!editor || !editor->accessibleName().isEmpty() || !view_->model()) return false;
        const QModelIndex current = view_->currentIndex();
        // Other children of the viewport stay unnamed: only the widget belonging to the current
        // cell is its editor.
        if (current.isValid() && view_->indexWidget(current) == editor)
            editor->setAccessibleName(view_->model()->headerData(current.column(), Qt::Horizontal).toString());
        return false;
    }

private:
    QTableView* view_;
};

// The cell editor open in the view, if any.
QWidget* OpenCellEditor(const QAbstractItemView* view)
{
    // Only the current cell is looked at, and a hidden editor counts as none.
    const QModelIndex current = view->currentIndex();
    QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
    return editor && editor->isVisible() ? editor : nullptr;
}

class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TTableAccessible(QAbstractItemView* view)
        : QAccessibleWidget(view, IsList(view) ? QAccessible::List : QAccessible::Table)
    {
        auto* table = qobject_cast<QTableView*>(view);
        // Qt may drop a view's interface and have a new one made; the search by name prevents a
        // second filter on the same viewport. A list gets no filter.
        if (table && !table->viewport()->findChild<TCellEditorNaming*>("qb_cell_editor_naming", Qt::FindDirectChildrenOnly))
            new TCellEditorNaming(table);
    }
    // The registered cells belong to QAccessible, so they are given back through it and not
    // deleted directly.
    ~TTableAccessible() override { Forget(); }

    QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(widget()); }
    QAbstractItemModel* Model() const { return View()->model(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Answered before the base class, which knows nothing of the table interface added here.
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The visible cells, then the open cell editor, which has the focus while it is open.
    int childCount() const override { return (Model() ? Shown().Count() : 0) + (OpenCellEditor(View()) ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        // Numbers below the count of shown cells mean those cells, and the number equal to it
        // means the open editor. In a table, what remains is read as Qt's own numbering, so a
        // caller using that still gets a cell that is out of sight.
        if (!Model() || index < 0) return nullptr;
        const TShownCells shown = Shown();
        if (index == shown.Count())
            if (QWidget* editor = OpenCellEditor(View())) return QAccessible::queryAccessibleInterface(editor);
        if (index < shown.Count()) {
            // Not zero here: a number below the count means that at least one column is shown.
            const auto columns = static_cast<int>(shown.Columns.size());
            return cellAt(shown.Rows[static_cast<std::size_t>(index / columns)],
                          shown.Columns[static_cast<std::size_t>(index % columns)]);
        }
        if (IsList(View())) return nullptr;
        // The view's own numbering: a header row above and a header column before the cells.
        const int columns = Model()->columnCount() + 1;
        // With 4 model columns a row takes 5 numbers, so 57 is row 57 / 5 - 1 = 10 and column 57 %
        // 5 - 1 = 1. Header positions come out as -1 and cellAt answers null for them.
        return cellAt(index / columns - 1, index % columns - 1);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The test for a null object is needed: cells have none, and with no editor open the
        // comparison of null with null would take each cell for the editor.
        if (child && child->object() && child->object() == OpenCellEditor(View())) return Model() ? Shown().Count() : 0;
        const QAccessibleTableCellInterface* cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        if (!cell) return -1;
        const TShownCells shown = Shown();
        for (std::size_t r = 0; r < shown.Rows.size(); ++r) {
            if (shown.Rows[r] != cell->rowIndex()) continue;
            for (std::size_t c = 0; c < shown.Columns.size(); ++c)
                if (shown.Columns[c] == cell->columnIndex()) return static_cast<int>(r * shown.Columns.size() + c);
        }
        // A cell that is scrolled away or hidden has no number among the children.
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!Model()) return nullptr;
        // The point comes in screen coordinates, while indexAt expects those of the viewport.
        const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = View()->indexAt(at);
        return index.isValid() ? cellAt(index.row(), IsList(View()) ? 0 : index.column()) : nullptr;
    }

    // ---- the table interface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        QAbstractItemModel* model = Model();
        if (IsList(View())) {
            // Callers know a list as a table with column 0 only; from here on the column is the
            // model's, in the range check and in the cache key alike.
            if (column != 0) return nullptr;
            column = ShownColumn(View());
        }
        // Also catches the -1 that child() computes for header positions.
        if (!model || row < 0 || column < 0 || row >= model->rowCount() || column >= model->columnCount()) return nullptr;
        const std::pair<int, int> key{row, column};
        if (auto found = cells_.find(key); found != cells_.end()) {
            // The id may be unknown to QAccessible by now, or its cell may have followed its index
            // elsewhere after an insertion. In both cases the entry is dropped and a fresh cell is
            // made for the position asked.
            auto* cell = static_cast<TTableCellAccessible*>(QAccessible::accessibleInterface(found->second));
            if (cell && cell->Is(row, column)) return cell;
            if (cell) QAccessible::deleteAccessibleInterface(found->second);
            cells_.erase(found);
        }
        // A screenful is some hundred cells; a reader jumping through a large grid may not keep
        // every cell it passed.
        if (cells_.size() >= kMostCells) Forget();
        auto* cell = new TTableCellAccessible(View(), model->index(row, column));
        // Registering hands the cell to QAccessible. The cache keeps the id and not the pointer,
        // so a cell deleted elsewhere is found as null and not used.
        cells_[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    int columnCount() const override { return !Model() ? 0 : IsList(View()) ? 1 : Model()->columnCount(); }
    int rowCount() const override { return Model() ? Model()->rowCount() : 0; }

    QString columnDescription(int column) const override
    {
        return Model() ? Model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override
    {
        return Model() ? Model()->headerData(row, Qt::Vertical).toString() : QString();
    }

    int selectedCellCount() const override
    {
        return View()->selectionModel() ? static_cast<int>(View()->selectionModel()->selectedIndexes().size()) : 0;
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (!View()->selectionModel()) return cells;
        // The model index of a list carries its model column, so the column is turned back into
        // the 0 that cellAt expects.
        for (const QModelIndex& index : View()->selectionModel()->selectedIndexes())
            if (QAccessibleInterface* cell = cellAt(index.row(), IsList(View()) ? 0 : index.column())) cells << cell;
        return cells;
    }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (!View()->selectionModel()) return columns;
        // Qt lists a column here only when all of its rows are selected; single selected cells do
        // not make it count.
        for (const QModelIndex& index : View()->selectionModel()->selectedColumns()) columns << index.column();
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!View()->selectionModel()) return rows;
        // As with columns, a row counts only when it is selected over its whole width.
        for (const QModelIndex& index : View()->selectionModel()->selectedRows()) rows << index.row();
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        return View()->selectionModel() && View()->selectionModel()->isColumnSelected(column, {});
    }
    bool isRowSelected(int row) const override { return View()->selectionModel() && View()->selectionModel()->isRowSelected(row, {}); }
    // The -1 marks the direction that does not matter; the Rows flag widens the one cell to its
    // row. Select without Clear adds to what is already selected.
    bool selectRow(int row) override { return Select(row, -1, QItemSelectionModel::Select | QItemSelectionModel::Rows); }
    bool selectColumn(int column) override
    {
        return Select(-1, column, QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
    bool unselectRow(int row) override { return Select(row, -1, QItemSelectionModel::Deselect | QItemSelectionModel::Rows); }
    bool unselectColumn(int column) override
    {
        return Select(-1, column, QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
    }
    // The cache is keyed by position, and after a change a position may hold another cell, so all
    // cells go whatever the change was.
    void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

private:
    // Reaching this count empties the whole cache, not just its oldest entries.
    static constexpr std::size_t kMostCells = 4096;

public:
    TShownCells Shown() const
    {
        auto* list = qobject_cast<QListView*>(View());
        // The cast relies on TableFactory, which makes this interface for table views and list
        // views only. The result is worked out anew from the scroll position at each call, so a
        // child number holds only until the view scrolls.
        return list ? ShownRows(list) : ShownCells(static_cast<QTableView*>(View()));
    }

private:
    // Rows of a list go down the view: from the one at the top to the first one below.
    static TShownCells ShownRows(QListView* list)
    {
        TShownCells shown;
        QAbstractItemModel* model = list->model();
        if (!model || model->rowCount() == 0) return shown;
        shown.Columns.push_back(list->modelColumn());
        const QRect area = list->viewport()->rect();
        // Only in a plain unwrapped list does a later row lie lower. Otherwise the scan starts at
        // row 0 and tests each row, since a row out of sight says nothing about the next.
        const bool downwards = list->viewMode() == QListView::ListMode && list->flow() == QListView::TopToBottom &&
                               !list->isWrapping();
        // When no item lies at the corner the index is invalid, and the scan starts at row 0.
        const QModelIndex top = downwards ? list->indexAt(area.topLeft()) : QModelIndex();
        for (int row = top.isValid() ? top.row() : 0; row < model->rowCount(); ++row) {
            if (list->isRowHidden(row)) continue;
            const QRect at = list->visualRect(model->index(row, list->modelColumn()));
            // The rows after this one lie lower still, so a long list is not walked to its end.
            if (downwards && at.top() > area.bottom()) break;
            if (at.intersects(area)) shown.Rows.push_back(row);
        }
        return shown;
    }

    static TShownCells ShownCells(QTableView* view)
    {
        TShownCells shown;
        QAbstractItemModel* model = view->model();
        if (!model || model->rowCount() == 0 || model->columnCount() == 0) return shown;
        const QRect area = view->viewport()->rect();
        const auto range = [](int first, int last, int count) {
            // rowAt and columnAt answer -1 where there is no cell. At the far edge this means that
            // the cells end before the view does: with 10 rows in a view with room for 15, the
            // last row becomes 9.
            if (first < 0) first = 0;
            if (last < 0) last = count - 1;
            return std::pair{first, last};
        };
        const auto [firstRow, lastRow] = range(view->rowAt(area.top()), view->rowAt(area.bottom()), model->rowCount());
        const auto [firstColumn, lastColumn] =
            range(view->columnAt(area.left()), view->columnAt(area.right()), model->columnCount());
        // Hidden rows can lie between the two ends, so each one is tested.
        for (int row = firstRow; row <= lastRow; ++row)
            if (!view->isRowHidden(row)) shown.Rows.push_back(row);
        for (int column = firstColumn; column <= lastColumn; ++column)
            if (!view->isColumnHidden(column)) shown.Columns.push_back(column);
        return shown;
    }

    bool Select(int row, int column, QItemSelectionModel::SelectionFlags how)
    {
        QItemSelectionModel* selection = View()->selectionModel();
        QAbstractItemModel* model = Model();
        if (!selection || !model || View()->selectionMode() == QAbstractItemView::NoSelection) return false;
        // The unused direction, passed as -1, becomes 0: any existing cell of the row or column
        // will do, as the flags widen it. An empty model gives an invalid index and the answer
        // false.
        const QModelIndex index = model->index(std::max(row, 0), std::max(column, 0));
        if (!index.isValid()) return false;
        selection->select(index, how);
        // True means that the request reached the selection model, not that the selection changed.
        return true;
    }

    void Forget() const
    {
        for (const auto& [key, id] : cells_)
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because the interface's queries are const, yet cellAt fills the cache and Forget
    // empties it.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

// Asked with the view's most derived class name first, before Qt's item views answer theirs.
QAccessibleInterface* TableFactory(const QString&, QObject* object)
{
    // QTableView includes its subclasses, TStringGrid among them.
    if (auto* view = qobject_cast<QTableView*>(object)) return new TTableAccessible(view);
    auto* list = qobject_cast<QListView*>(object);
    // A list has to ask for this by its property, set before its interface is first requested;
    // other objects get null, which leaves them to the next factory.
    if (list && list->property(kShownRowsList).toBool()) return new TTableAccessible(list);
    return nullptr;
}

}  // namespace

void ClaimItemViewAccessible(QAbstractItemView* view)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    // Qt keeps the first interface made for an object. Deleting a foreign one lets the next query
    // run the factories again; one made by TableFactory stays.
    if (face && !dynamic_cast<TTableAccessible*>(face)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

int ShownChildIndex(QAbstractItemView* view, const QModelIndex& index)
{
    auto* face = dynamic_cast<TTableAccessible*>(QAccessible::queryAccessibleInterface(view));
    // The caller gets -1 for a view without this interface and for an invalid index, just as for a
    // cell out of sight.
    if (!face || !index.isValid()) return -1;
    const TShownCells shown = face->Shown();
    const auto row = std::find(shown.Rows.begin(), shown.Rows.end(), index.row());
    const auto column = std::find(shown.Columns.begin(), shown.Columns.end(), index.column());
    if (row == shown.Rows.end() || column == shown.Columns.end()) return -1;
    // The same numbering as in child(): with 3 shown columns, the third shown row and second shown
    // column give 2 * 3 + 1 = 7.
    return static_cast<int>(std::distance(shown.Rows.begin(), row) * std::ssize(shown.Columns) +
                            std::distance(shown.Columns.begin(), column));
}

namespace {

// The handler found at installation; null means that Qt delivers the events itself.
QAccessible::UpdateHandler gOtherUpdateHandler = nullptr;

void RenumberTableEvents(QAccessibleEvent* event);

void Deliver(QAccessibleEvent* event)
{
    // Without an earlier handler the event has to go back into updateAccessibility, which would
    // call RenumberTableEvents again without end. Ours is therefore taken out for the length of
    // that call and put back afterwards.
    if (gOtherUpdateHandler) return gOtherUpdateHandler(event);
    QAccessible::installUpdateHandler(nullptr);  // the platform's own road
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&RenumberTableEvents);
}

// A table view numbers the cell of its focus and selection events as if its header row and
// column were cells; its children here are the cells shown, so the event goes on numbered as
// they are, and a reader hears the cell the user is on.
void RenumberTableEvents(QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    const bool cellEvent = type == QAccessible::Focus || type == QAccessible::Selection ||
                           type == QAccessible::SelectionAdd || type == QAccessible::SelectionRemove;
    // A negative child number concerns the view itself, and lists are not QTableViews; such events
    // go on unchanged.
    auto* view = cellEvent && event->child() >= 0 ? qobject_cast<QTableView*>(event->object()) : nullptr;
    auto* face = view && view->model() ? dynamic_cast<TTableAccessible*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
    if (!face) return Deliver(event);
    const int columns = view->model()->columnCount() + 1;
    // Undoes Qt's numbering as child() does: with 4 columns, child 13 is row 1, column 2. A header
    // position gives an invalid index, for which ShownChildIndex answers -1.
    const QModelIndex cell = view->model()->index(event->child() / columns - 1, event->child() % columns - 1);
    const int shown = ShownChildIndex(view, cell);
    // A new event starts without a child and so stands for the view. It stays that way when the
    // cell is out of sight and its old number, say 7 with 12 cells shown, would name a wrong cell.
    QAccessibleEvent renumbered(view, type);
    // A cell out of sight keeps the view's number where it cannot be taken for a shown cell.
    if (shown >= 0) renumbered.setChild(shown);
    else if (event->child() >= face->Shown().Count()) renumbered.setChild(event->child());
    Deliver(&renumbered);
}

}  // namespace

void InstallTableAccessibility()
{
    QAccessible::installFactory(&TableFactory);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&RenumberTableEvents);
    // On a second call the previous handler is our own; storing it would make Deliver and
    // RenumberTableEvents call each other forever.
    if (previous != &RenumberTableEvents) gOtherUpdateHandler = previous;
}
