/*
 * Shows the points of a chart or a single series as an editable table. The model's first rows are
 * header rows: the scrolling view keeps them out of sight and the column header paints them, so a
 * row number here is a model row, and a point's index is that row less HeaderRowCount(). A
 * recalculation of the model comes back through Recalculated, which fits widths, hidden rows and
 * the current cell to it. A typed text goes from the delegate to SetEditText and on to the model,
 * between edit, which notes the starting text, and closeEditor, which ends the editing state. Keys
 * and clicks also add or remove rows and series and open the colour and visual editors. A linked
 * navigator hears of these changes through hooks.
 */
#include "chart/output/widgets/ChartGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableAccessible.h"
#include "platform/ui/UiServices.h"


namespace {

// Column 0 holds the row numbers: mouse presses on columns below this count are dropped and the
// cursor keys cannot enter them.
constexpr int kFixedColCount = 1;

QColor FixedColor(const QWidget* widget) { return widget->palette().color(QPalette::Button); }

// The gradient runs from the top to the bottom of the given rectangle, so a cell painted with it
// shows the whole run from start to end colour, not a slice of one spread over the grid.
void FillGradient(QPainter* painter, const QRect& r, TDuvGradient& gradient)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, ToQColor(gradient.StartColor()));
    fill.setColorAt(1, ToQColor(gradient.EndColor()));
    painter->fillRect(r, fill);
}

}  // namespace

// ---------------------------------------------------------------- cells

class TCustomChartGrid::TDelegate : public QStyledItemDelegate {
public:
    explicit TDelegate(TCustomChartGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Paints in layers: the gradient first, then over it the fixed colour, the point's colour or
    // the highlight, then text and focus frame. A plain unselected cell fills nothing itself, so
    // there the gradient or the view's own background stays visible.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TChartGridModel& model = grid_->Model();
        if (!model.Chart() && !model.Series()) return;
        const QRect r = option.rect;
        const int col = index.column(), row = index.row();
        if (TDuvGradient* gradient = grid_->PeekGradient(); gradient && gradient->Visible())
            FillGradient(painter, r, *gradient);
        if (col == 0) {
            painter->fillRect(r, FixedColor(grid_));
        } else if (col == model.ColorColumn()) {
            const TColor color = model.CellPointColor(row);
            // A point without a colour of its own shows the palette's base. This branch comes
            // before the selection's, so a selected colour cell goes on showing its colour.
            painter->fillRect(r, color == clNone ? grid_->palette().color(QPalette::Base) : ToQColor(color));
        } else if (option.state & QStyle::State_Selected) {
            painter->fillRect(r, option.palette.color(QPalette::Highlight));
        }
        // Column 0 is never filled with the highlight, so it must not take the highlighted text
        // colour either.
        const bool selected = col != 0 && (option.state & QStyle::State_Selected);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = QString::fromStdString(model.CellText(col, row));
        if (col == model.LabelColumn()) painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        else if (col != model.ColorColumn()) painter->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            // A one pixel pen draws a rectangle one pixel wider and higher than its size, so
            // without the -1 the right and bottom edges would fall into the neighbouring cells.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    // A line editor starts from what edit noted before opening it: empty for a new point,
    // otherwise the cell's text at that moment. Other kinds of editor are filled by the base
    // class.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return QStyledItemDelegate::setEditorData(editor, index);
        line->setText(grid_->NewPoint() ? QString() : QString::fromStdString(grid_->EditStartText()));
    }

    // The text goes to the grid rather than to the model passed in, so that a conversion error is
    // shown and OnSetEditText is told.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        grid_->SetEditText(index.column(), index.row(), line->text().toStdString());
    }

private:
    TCustomChartGrid* grid_;
};

// ---------------------------------------------------------------- header rows

// Paints the model's header rows above the scrolling rows and turns clicks on them into
// column selection and colour editing.
class TCustomChartGrid::THeader : public QHeaderView {
public:
    explicit THeader(TCustomChartGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        // Moves without a pressed button must arrive too, as mouseMoveEvent picks the cursor from
        // them.
        setMouseTracking(true);
        setMinimumSectionSize(4);
    }

    int RowTop(int row) const { return row == 0 ? 0 : kTitleRowHeight; }
    // Only the first of two header rows has the title height; the second is as high as a data row.
    // With a single header row paintSection takes the section's own height instead.
    int RowHeight(int row) const
    {
        return row == 0 && grid_->Model().HeaderRowCount() > 1 ? kTitleRowHeight : kDefaultRowHeight;
    }
    // The width stays Qt's; the height follows the number of header rows. Recalculated fixes the
    // header to this height, so a change in the number of rows shows after the next recalculation.
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(grid_->Model().HeaderRowCount() > 1 ? kTitleRowHeight + kDefaultRowHeight : kTitleRowHeight);
        return size;
    }
    // (header row, on the series symbol) under a point.
    int HeaderRowAt(int y) const { return grid_->Model().HeaderRowCount() > 1 && y >= kTitleRowHeight ? 1 : 0; }
    // True on the coloured square of a series title: the point must lie in the first header row,
    // in a column for which the model gives a series colour.
    bool OnSymbol(const QPoint& pos) const
    {
        const int col = logicalIndexAt(pos);
        if (col < 0 || HeaderRowAt(pos.y()) != 0) return false;
        const QModelIndex index = grid_->Model().index(0, col);
        if (!grid_->Model().data(index, TChartGridModel::SeriesColorRole).isValid()) return false;
        // Must be the rectangle paintSection gives SymbolRect, or clicks would miss the drawn
        // square. With one header row paintSection uses the section's height, which sizeHint makes
        // kTitleRowHeight as well.
        const QRect section(sectionViewportPosition(col), 0, sectionSize(col), kTitleRowHeight);
        return SymbolRect(section).contains(pos);
    }

protected:
    // One section of the header stands for the header cells of its column, so they are painted
    // here one below the other, from the model's rows 0 and up.
    void paintSection(QPainter* painter, const QRect& rect, int col) const override
    {
        const TChartGridModel& model = grid_->Model();
        const int headerRows = model.HeaderRowCount();
        painter->save();
        for (int row = 0; row < headerRows; ++row) {
            const int height = headerRows == 1 ? rect.height() : RowHeight(row);
            const QRect r(rect.left(), rect.top() + (headerRows == 1 ? 0 : RowTop(row)), rect.width(), height);
            const bool fixed = col == 0 || (headerRows > 1 && row == 1);
            painter->fillRect(r, fixed ? FixedColor(grid_) : grid_->palette().color(QPalette::Base));
            painter->setPen(grid_->palette().color(QPalette::Mid));
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            // Without a chart or series the empty cells still get their background and frame, but
            // the model is not asked for texts.
            if (!model.Chart() && !model.Series()) continue;
            painter->setPen(grid_->palette().color(QPalette::Text));
            const QModelIndex index = model.index(row, col);
            const QVariant symbol = row == 0 ? model.data(index, TChartGridModel::SeriesColorRole) : QVariant();
            if (symbol.isValid()) {
                const QRect square = SymbolRect(r);
                painter->fillRect(square, ToQColor(static_cast<TColor>(symbol.toULongLong())));
                painter->drawRect(square.adjusted(0, 0, -1, -1));
                const QString title = model.data(index, TChartGridModel::SeriesTitleRole).toString();
                // The text is clipped to the rectangle given, so the 4096 pixels let a long title
                // run on past its own section. A section painted afterwards fills its background
                // over whatever reaches into it.
                painter->drawText(QRect(r.left() + 18, r.top() + 4, 4096, r.height() - 4), Qt::AlignLeft | Qt::AlignTop,
                                  title);
            }
            const QString text = QString::fromStdString(model.CellText(col, row));
            if (text.isEmpty()) continue;
            if (col == model.ColorColumn() || col == model.LabelColumn())
                painter->drawText(r.adjusted(2, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            else
                painter->drawText(r.adjusted(0, col == 0 && row == 0 ? 4 : 3, -2, 0), Qt::AlignRight | Qt::AlignTop, text);
        }
        painter->restore();
    }

    // Left presses away from the section edges are kept from Qt's header, whose own section
    // selection then does not start; HeaderClicked does the selecting. Other buttons and presses
    // that size a column go to the base class.
    void mousePressEvent(QMouseEvent* event) override
    {
        const int col = logicalIndexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || col < 0 || cursor().shape() == Qt::SplitHCursor) {
            QHeaderView::mousePressEvent(event);
            return;
        }
        // A click near a section edge starts sizing the column.
        const int x = event->position().toPoint().x();
        const int right = sectionViewportPosition(col) + sectionSize(col);
        // Three pixels on both sides of an edge count as the edge. In a section from 100 with
        // width 50, presses at 100 to 103 and 147 to 149 start sizing, and 104 to 146 reach the
        // grid.
        if (std::abs(x - right) <= 3 || std::abs(x - sectionViewportPosition(col)) <= 3) {
            QHeaderView::mousePressEvent(event);
            return;
        }
        grid_->HeaderClicked(col, OnSymbol(event->position().toPoint()));
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int col = logicalIndexAt(event->position().toPoint());
        if (col < 0) return QHeaderView::mouseDoubleClickEvent(event);
        RunHandler([&] { grid_->HeaderDoubleClicked(col, OnSymbol(event->position().toPoint())); });
    }

    // The base class runs first and may set the sizing cursor. Only the hand cursor is ever taken
    // back here, so the sizing cursor survives, and with a button down nothing is changed in the
    // middle of a drag.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QHeaderView::mouseMoveEvent(event);
        if (event->buttons() != Qt::NoButton) return;
        if (grid_->EditingAllowed() && OnSymbol(event->position().toPoint())) setCursor(Qt::PointingHandCursor);
        else if (cursor().shape() == Qt::PointingHandCursor) unsetCursor();
    }

private:
    TCustomChartGrid* grid_;
};

// ---------------------------------------------------------------- the grid

TCustomChartGrid::TCustomChartGrid(QWidget* parent) : QTableView(parent), model_(std::make_unique<TChartGridModel>())
{
    InstallTableAccessibility();  // the points are read a screen at a time, in any host
    setObjectName(QStringLiteral("ChartGrid"));
    setAccessibleName(QStringLiteral("Chart data"));
    setHorizontalHeader(new THeader(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setItemDelegate(new TDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setMouseTracking(true);
    // The scroll bar then counts rows, not pixels; updateGeometries relies on this when it sets
    // the bar's minimum to a number of rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Both callbacks hold this grid's address, so the destructor clears them before it lets the
    // model go.
    model_->OnRecalc = [this] { Recalculated(); };
    model_->OnDetached = [this] { Detached(); };
    // A new set of columns takes the open editor with it.
    connect(model_.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The flag makes the next closeEditor leave out the view's own closing, since the editor
        // it would close went with the reset.
        if (editing_) editorGone_ = true;
        editing_ = false;
    });
    // The view takes the model with the first chart or series: a grid without them shows
    // nothing, and a view that never held the small empty model takes a large one at less cost.
}

TCustomChartGrid::~TCustomChartGrid()
{
    // The navigator is told while the hooks are still set; right after this they are emptied, so
    // nothing that happens further down can reach it.
    if (hooks_.GridGone) hooks_.GridGone();
    // Letting the model go scrolls and moves the current cell; a grid on its way out tells
    // nobody, as the objects behind its handlers may be gone before it.
    hooks_ = {};
    OnChangeColor = nullptr;
    OnEditingCell = nullptr;
    OnSetEditText = nullptr;
    OnTopLeftChanged = nullptr;
    model_->OnRecalc = nullptr;
    model_->OnDetached = nullptr;
    // The view hears the model go and lets go of it; resetting its million rows first would
    // only cost time on the way out.
    model_.reset();
}

// Another chart or series: the view takes the recalculated model afresh, which costs it less
// than following a reset of a million rows.
template <class Change>
void TCustomChartGrid::ReattachAround(Change change)
{
    // setModel puts a new selection model in place and leaves the old one to the caller, so it is
    // remembered here and deleted once the view no longer uses it. It stays null when the view did
    // not hold this model yet.
    QItemSelectionModel* oldSelection = nullptr;
    if (model() == model_.get()) {
        oldSelection = selectionModel();
        setModel(nullptr);
    }
    change();  // recalculates
    setModel(model_.get());
    delete oldSelection;
    // The recalculation inside change found the view without the model, and Recalculated returns
    // at once in that state. It therefore has to run again here, now that the model is attached.
    Recalculated();
    MoveToFirstDataRow();
    viewport()->update();
}

void TCustomChartGrid::SetChart(TCustomAxisPanel* chart)
{
    ReattachAround([&] { model_->SetChart(chart); });
}

void TCustomChartGrid::SetSeries(TChartSeries* series)
{
    ReattachAround([&] {
        // A null series goes back to the chart the model already has.
        if (series) model_->SetSeries(series);
        else model_->SetChart(model_->Chart());
    });
}

void TCustomChartGrid::SetShowSeriesTitles(bool value)
{
    if (value == model_->ShowSeriesTitles()) return;
    // The current row is kept relative to the first data row, so the cursor stays on its point
    // when the number of header rows changes. Row 5 under two header rows has offset 3 and becomes
    // row 4 under one.
    const int offset = Row() - model_->HeaderRowCount();
    model_->SetShowSeriesTitles(value);
    SetRow(std::max(0, offset) + model_->HeaderRowCount());
    // Scrolls by nothing, but runs the check for a changed top left position, which the other
    // number of header rows may have moved.
    scrollContentsBy(0, 0);
}

void TCustomChartGrid::SetReadOnly(bool value)
{
    model_->ReadOnly = value;
    // Without triggers neither a double click nor typing opens an editor. When writing is allowed
    // again the same two triggers as in the constructor come back.
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    NavigatorChanged();
}

TDuvGradient* TCustomChartGrid::Gradient()
{
    // Made at the first request; until then the grid has no gradient. Its change callback repaints
    // the cells.
    if (!gradient_) gradient_ = std::make_unique<TDuvGradient>([this](TObject*) { viewport()->update(); });
    return gradient_.get();
}

// Column widths, header rows and the current cell follow every recalculation.
void TCustomChartGrid::Recalculated()
{
    // While the view is detached, in ReattachAround or before the first chart or series, there are
    // no rows or columns to set up; ReattachAround calls again when there are.
    if (model() != model_.get()) return;
    const int headerRows = model_->HeaderRowCount();
    {
        // A header that paints meanwhile would place all its sections once per hidden row.
        QHeaderView* rows = verticalHeader();
        const bool updates = rows->updatesEnabled();
        rows->setUpdatesEnabled(false);
        TScopeGuard restore([rows, updates] { rows->setUpdatesEnabled(updates); });
        // A hidden row makes the row header keep an entry for every row: a large grid keeps its
        // header rows scrolled out of reach instead (see updateGeometries).
        const bool hideHeaderRows = model_->RowCount() <= kMostRowsToHide;
        // Asking isRowHidden first spares the view a change for rows already hidden at an earlier
        // recalculation.
        for (int row = 0; row < std::min(headerRows, model_->RowCount()); ++row)
            if (hideHeaderRows && !isRowHidden(row)) setRowHidden(row, true);
        // When two header rows become one, row 1 turns from a hidden header row into the first
        // data row and has to be shown again. One row past the header is enough for that.
        for (int row = headerRows; row < std::min(headerRows + 1, model_->RowCount()); ++row)
            if (isRowHidden(row)) setRowHidden(row, false);
    }
    horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    const int cols = model_->ColCount();
    const QFontMetrics metrics(font());
    // The row numbers show whole: the widest is the last one.
    const int lastIndex = std::max(model_->RowCount() - headerRows - 1, 0);
    // Numbers count from 0: 1002 rows with two header rows end at 999, and the column is made as
    // wide as that text plus 8 pixels, but not below kIndexColumnWidth.
    if (cols > 0) setColumnWidth(0, std::max(kIndexColumnWidth, metrics.horizontalAdvance(QString::number(lastIndex)) + 8));
    if (model_->ColorColumn() != -1 && cols > 1) setColumnWidth(1, kColorColumnWidth);
    if (model_->Grid3D() && cols > 2) setColumnWidth(1, columnWidth(2));
    const int firstFree = model_->ColorColumn() != -1 ? 2 : 1;
    // Free columns only grow here, to fit the title in the last header row, so a column the user
    // has made wider keeps its width through recalculations.
    for (int col = firstFree; col < cols; ++col) {
        const QString title = QString::fromStdString(model_->CellText(col, headerRows - 1));
        const int wanted = metrics.horizontalAdvance(title) + 4;
        if (columnWidth(col) < wanted) setColumnWidth(col, wanted);
    }
    if (!currentIndex().isValid() || currentIndex().row() < headerRows) {
        // After a new set of columns the cursor stays where it was, as far as the grid reaches.
        const int col = std::clamp(lastCell_.x(), 1, std::max(1, cols - 1));
        const int row = std::clamp(lastCell_.y(), headerRows, std::max(headerRows, model_->RowCount() - 1));
        if (model_->RowCount() > headerRows && cols > 1) setCurrentIndex(model_->index(row, col));
    } else if (Col() == 0 && cols > 1) {
        SetCurrentCell(1, Row());
    }
    NavigatorChanged();
}

// The base class works out the scroll range anew, so the minimum has to be raised again after each
// such call. This concerns large grids, whose header rows Recalculated leaves unhidden.
void TCustomChartGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Header rows that are not hidden lie above the first scrolling position.
    const int headerRows = model() == model_.get() ? model_->HeaderRowCount() : 0;
    if (headerRows == 0 || model_->RowCount() == 0 || isRowHidden(0)) return;
    QScrollBar* bar = verticalScrollBar();
    // A minimum above the maximum would push the maximum up with it and let a grid that fits its
    // window scroll; such a range is left as it is.
    if (bar->maximum() >= headerRows) bar->setMinimum(headerRows);
}

void TCustomChartGrid::Detached() { viewport()->update(); }

// Without a current cell the first data row is given, which in a grid without points lies past the
// last row. Callers that use it as a point index have to check it against the point count.
int TCustomChartGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : model_->HeaderRowCount(); }

int TCustomChartGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : 1; }

// A cell for which the model returns no valid index leaves the cursor where it is, so callers may
// pass a row that does not exist.
void TCustomChartGrid::SetCurrentCell(int col, int row)
{
    const QModelIndex index = model_->index(row, col);
    if (!index.isValid()) return;
    setCurrentIndex(index);
    scrollTo(index);
}

// Keeps the column, but never lands on the row numbers in column 0.
void TCustomChartGrid::SetRow(int row) { SetCurrentCell(std::max(1, Col()), row); }

bool TCustomChartGrid::HasChartSeries() const { return Chart() && Chart()->CountSeries() > 0; }

void TCustomChartGrid::ResetPosition()
{
    model_->RecalcDimensions();
    MoveToFirstDataRow();
}

void TCustomChartGrid::MoveToFirstDataRow()
{
    // Column 1 normally, column 0 when the grid has no other; with no columns at all the result is
    // -1, for which no cell exists.
    SetCurrentCell(std::min(model_->ColCount() - 1, 1), model_->HeaderRowCount());
}

// ---------------------------------------------------------------- navigator link

void TCustomChartGrid::SetNavigatorLink(TChartGridNavigator* navigator, TNavigatorHooks hooks)
{
    navigator_ = navigator;
    // New hooks replace the earlier ones as a whole, and any of them may be empty: the callers
    // test before calling. GridGone is called from the grid's destructor.
    hooks_ = std::move(hooks);
}

void TCustomChartGrid::NavigatorChanged()
{
    if (hooks_.Changed) hooks_.Changed();
}

void TCustomChartGrid::NavigatorCellSelected()
{
    if (hooks_.CellSelected) hooks_.CellSelected();
}

// ---------------------------------------------------------------- editing

bool TCustomChartGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Calls that cannot open a new editor go straight to the view, so OnEditingCell is asked only
    // about an editable cell with no edit under way.
    if (editing_ || !index.isValid() || !(model_->flags(index) & Qt::ItemIsEditable)) return QTableView::edit(index, trigger, event);
    // The view tries edit with triggers that are switched off too. AllEditTriggers is the grid's
    // own request, from StartEdit or the Delete key, and passes whatever triggers are set.
    if (trigger == QAbstractItemView::NoEditTriggers || !(editTriggers() & trigger || trigger == AllEditTriggers))
        return QTableView::edit(index, trigger, event);
    bool allow = true;
    if (OnEditingCell) OnEditingCell(this, index.column(), index.row(), allow);
    if (!allow) return false;
    // Both values must be set before the view's edit below, which creates the editor and fills it
    // through the delegate's setEditorData.
    newPoint_ = model_->IsNewPointCell(index.column(), index.row());
    editStartText_ = newPoint_ ? std::string() : model_->CellText(index.column(), index.row());
    if (!QTableView::edit(index, trigger, event)) return false;
    // Set only after the view reports success, so a refused edit leaves the grid out of the
    // editing state.
    editing_ = true;
    NavigatorChanged();
    return true;
}

void TCustomChartGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The flag is read and cleared at once, so it holds for one closing and the next editor is
    // closed by the view as usual.
    const bool gone = editorGone_;
    editorGone_ = false;
    // Cleared first: Tab opens the next cell's editor from inside the view's closing, and that
    // editor must start from its own cell (a point typed before is no new point any more).
    editing_ = false;
    if (!gone) QTableView::closeEditor(editor, hint);
    NavigatorChanged();
}

void TCustomChartGrid::StartEdit()
{
    if (!EditingAllowed() || editing_ || Col() == 0) return;
    TChartValueList* list = nullptr;
    TChartSeries* series = model_->SeriesOfColumn(Col(), list);
    // Labels can be edited without a series behind the column. Values need one, and it must not
    // draw them from a data source.
    if (Col() != model_->LabelColumn() && (!series || series->DataSource())) return;
    edit(currentIndex(), AllEditTriggers, nullptr);
}

void TCustomChartGrid::EndEdit(bool cancel)
{
    if (!editing_) return;
    // For a cell being edited the view gives its editor here; without one there is nothing to
    // commit or close.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return;
    // The series hears of a typed value only when the editor closes, so a cancelled edit
    // leaves nothing to restore.
    if (!cancel) commitData(editor);
    closeEditor(editor, cancel ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

void TCustomChartGrid::SetEditText(int col, int row, const std::string& value)
{
    // A text that cannot be converted ends here: the message is shown and OnSetEditText does not
    // hear of the value. Other exceptions pass on to the caller.
    try {
        model_->SetEditText(col, row, value, false);
    } catch (const EConvertError& error) {
        // The cell shows the stored value again; the user learns why the text was not taken.
        const QModelIndex cell = model_->index(row, col);
        emit model_->dataChanged(cell, cell);
        UiServices().ShowError(error.Message());
        return;
    }
    if (model_->ShowColors()) viewport()->update();
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

// ---------------------------------------------------------------- rows

void TCustomChartGrid::AppendRow()
{
    if (!EditingAllowed() || !model_->AppendRow()) return;
    // The new point is in the last row, and the cursor follows it there.
    SetRow(model_->RowCount() - 1);
    NavigatorChanged();
}

void TCustomChartGrid::AppendNullRow()
{
    // A negative result means no point was added, and the cursor stays.
    if (model_->AppendNullRow(Col()) < 0) return;
    SetRow(model_->RowCount() - 1);
}

void TCustomChartGrid::DeleteRow()
{
    if (!EditingAllowed()) return;
    const int row = Row();
    if (!model_->DeleteRow(row)) return;
    // The cursor keeps its row number, where the following point has moved up. After deleting row
    // 9 of a grid whose last row was 9, it goes to row 8.
    SetRow(std::min(row, model_->RowCount() - 1));
    NavigatorChanged();
}

// Up on a point just appended takes the point back instead of only leaving it. The last row is
// then gone, so moving to the new last row is the step up, and true tells keyPressEvent not to
// move once more.
bool TCustomChartGrid::UpOnLastRow()
{
    if (Row() != model_->RowCount() - 1) return false;
    if (!model_->TakeBackAppendedPoint(Col(), Row())) return false;
    SetRow(model_->RowCount() - 1);
    return true;
}

// ---------------------------------------------------------------- colours

TChartSeries* TCustomChartGrid::CurrentColorSeries(TColor& color) const
{
    // The caller gets clNone whenever no series is returned: away from the colour column, in a
    // header row, or in a row past the points of the series next to the colours.
    color = clNone;
    if (Col() != model_->ColorColumn() || Row() < model_->HeaderRowCount()) return nullptr;
    TChartSeries* series = model_->SeriesNextToColor();
    const int index = Row() - model_->HeaderRowCount();
    if (!series || index >= series->PointCount()) return nullptr;
    color = series->GetPointColor(index);
    return series;
}

void TCustomChartGrid::SetCurrentColor(TColor color)
{
    TColor current = clNone;
    TChartSeries* series = CurrentColorSeries(current);
    if (!series) return;
    model_->SetPointColor(series, Row() - model_->HeaderRowCount(), color);
    if (OnChangeColor) OnChangeColor(this);
}

// With a coloured point under the cursor its colour is edited. Otherwise, if series may be
// changed, a chosen colour creates a bar series long enough to reach the current row.
void TCustomChartGrid::EditCurrentColor()
{
    TColor color = clNone;
    if (CurrentColorSeries(color)) {
        if (EditColorValue(this, color, false)) SetCurrentColor(color);
        return;
    }
    if (!AllowSeriesChanges() || !Chart() || Row() < model_->HeaderRowCount()) return;
    color = clWhite;
    // Asked before anything is created, so cancelling leaves the chart without a new series.
    if (!EditColorValue(this, color, false)) return;
    const int index = Row() - model_->HeaderRowCount();
    TChartSeries* series = NewBarSeries(Chart());
    // Empty points are added up to the current row: row 4 under one header row is index 3, so a
    // new series gets four. A refused point ends the method, as the loop could never reach its
    // count.
    while (series->PointCount() <= index)
        if (series->AddNullPoint({}) < 0) return;
    model_->RecalcDimensions();
    model_->SetPointColor(series, index, color);
    viewport()->update();
}

void TCustomChartGrid::EditSeriesColor(int col)
{
    TChartValueList* list = nullptr;
    TChartSeries* series = model_->SeriesOfColumn(col, list);
    if (!series) return;
    TColor color = series->GetSeriesColor();
    if (!EditColorValue(this, color, false)) return;
    series->SetSeriesColor(color);
    // The series symbol is painted by the header, which has a viewport of its own; updating the
    // grid's would not redraw it.
    horizontalHeader()->viewport()->update();
}

// ---------------------------------------------------------------- visuals

bool TCustomChartGrid::CurrentIsVisuals() const
{
    const int col = Col();
    // The range is tested before Column(col) is asked, since the current column may not exist in
    // the model, as when Col() falls back to 1.
    return !model_->Grid3D() && col > 0 && col < model_->ColCount() &&
           model_->Column(col).Kind == TGridColumnKind::Visuals;
}

QMenu* TCustomChartGrid::VisualsMenu()
{
    // Built once and reused. The commands therefore look up the current cell when they are
    // triggered, and their enabled state stays as it was found at the first building.
    if (visualsMenu_) return visualsMenu_;
    visualsMenu_ = new QMenu(this);
    visualsMenu_->setObjectName(QStringLiteral("VisualsMenu"));
    visualsMenu_->setAccessibleName(QStringLiteral("Visuals"));
    // Gives the current row's point index and sets series to that of the current column, or to
    // null, which the commands test before using the index.
    auto pointOf = [this](TChartSeries*& series) {
        TChartValueList* list = nullptr;
        series = model_->SeriesOfColumn(Col(), list);
        return Row() - model_->HeaderRowCount();
    };
    QAction* editAction = visualsMenu_->addAction(QStringLiteral("Edit"));
    editAction->setObjectName(QStringLiteral("VisualEdit"));
    connect(editAction, &QAction::triggered, this, Guarded(this, &TCustomChartGrid::VisualCellAction));
    QAction* change = visualsMenu_->addAction(QStringLiteral("&Change..."));
    change->setObjectName(QStringLiteral("VisualChange"));
    // Without an installed editor the two commands have nothing to open.
    editAction->setEnabled(ChartEditorServices().CanEditVisual());
    change->setEnabled(ChartEditorServices().CanChooseVisual());
    connect(change, &QAction::triggered, this, [this, pointOf] {
        TChartSeries* series = nullptr;
        const int index = pointOf(series);
        if (!series) return;
        TComponent* current = series->Visuals()->GetVisual(index);
        // A null answer from the chooser leaves the present visual in place; removing one is the
        // work of the Delete command.
        if (TComponent* visual = ChartEditorServices().ChooseVisual(this, *series, current))
            series->Visuals()->PutVisual(index, visual);
        viewport()->update();
    });
    QAction* remove = visualsMenu_->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("VisualDelete"));
    connect(remove, &QAction::triggered, this, [this, pointOf] {
        TChartSeries* series = nullptr;
        const int index = pointOf(series);
        if (!series) return;
        series->Visuals()->PutVisual(index, nullptr);
        series->RequestRepaint();
        viewport()->update();
    });
    return visualsMenu_;
}

// "Edit" of the menu: the visual's own editor.
void TCustomChartGrid::VisualCellAction()
{
    TChartValueList* list = nullptr;
    TChartSeries* series = model_->SeriesOfColumn(Col(), list);
    if (!series) return;
    TComponent* visual = series->Visuals()->GetVisual(Row() - model_->HeaderRowCount());
    if (visual) ChartEditorServices().EditVisual(series->ParentChart(), *visual, false);
}

void TCustomChartGrid::ShowVisualsMenu()
{
    if (!CurrentIsVisuals()) return;
    TChartValueList* list = nullptr;
    TChartSeries* series = model_->SeriesOfColumn(Col(), list);
    const int index = Row() - model_->HeaderRowCount();
    if (!series || index < 0 || index >= series->PointCount()) return;
    TVisualsList* visuals = series->Visuals();
    // The list of visuals may be shorter than the points, so the index is checked against its
    // count first; a point beyond it counts as having none.
    const bool hasVisual = index < visuals->Count() && visuals->GetVisual(index);
    if (!hasVisual) {
        // A cell without a visual has nothing to edit or delete, so the chooser opens directly and
        // the menu is left out.
        if (TComponent* visual = ChartEditorServices().ChooseVisual(this, *series, nullptr))
            visuals->PutVisual(index, visual);
        viewport()->update();
        return;
    }
    const QRect cell = visualRect(currentIndex());
    VisualsMenu()->popup(viewport()->mapToGlobal(QPoint(cell.right(), cell.top())));
}

// ---------------------------------------------------------------- keys and mouse

QModelIndex TCustomChartGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // The index column and the header rows are never current.
    if (!next.isValid() || next.column() < kFixedColCount || next.row() < model_->HeaderRowCount()) return currentIndex();
    return next;
}

void TCustomChartGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only a valid cell is remembered. When the view loses its model the current cell becomes
    // invalid, and the last real position stays for Recalculated to return to.
    if (current.isValid()) lastCell_ = QPoint(current.column(), current.row());
    NavigatorCellSelected();
}

// Left in the last column removes the chart's last series if it has no points, undoing what
// RightOnLastColumn adds. True means a series was removed and the key is used up.
bool TCustomChartGrid::LeftOnLastColumn()
{
    if (!AllowSeriesChanges() || Grid3D() || !Chart() || Col() != model_->ColCount() - 1) return false;
    const int count = Chart()->CountSeries();
    if (count == 0) return false;
    auto* last = dynamic_cast<TChartSeries*>(Chart()->GetSeries(count - 1));
    if (!last || last->PointCount() > 0) return false;
    const bool autoRepaint = Chart()->AutoRepaint;
    // Repainting is held back while the series is freed. The guard restores the setting at the
    // closing brace, even after an exception, so that Invalidate below runs with the chart's own
    // setting.
    Chart()->AutoRepaint = false;
    {
        TScopeGuard restore([this, autoRepaint] { Chart()->AutoRepaint = autoRepaint; });
        FreeComponent(last);
    }
    Chart()->Invalidate();
    return true;
}

// Adds a series of the same class as the chart's last one. Nothing is returned because
// keyPressEvent passes the key on either way, and the view can then step into a column the new
// series brings.
void TCustomChartGrid::RightOnLastColumn()
{
    if (!AllowSeriesChanges() || Grid3D() || !Chart() || Col() != model_->ColCount() - 1) return;
    const int count = Chart()->CountSeries();
    if (count == 0) return;
    TCustomChartSeries* last = Chart()->GetSeries(count - 1);
    CreateChartSeries(Chart()->Owner(), Chart(), last->ClassType());
}

void TCustomChartGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    RunHandler([&] {
        // Tested before the plain keys, as Delete has a meaning of its own without Ctrl. While an
        // editor is open the row is kept, and the key goes no further.
        if (key == Qt::Key_Delete && ctrl) {
            if (!editing_) DeleteRow();
            return;
        }
        const bool onColor = Col() == model_->ColorColumn();
        // A case that returns has used up the key; one that breaks leaves it to the table view as
        // well.
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_F2:
            // Colour and visual cells have no text to edit, so they are tested before F2 opens the
            // line editor.
            if (onColor && EditingAllowed()) return EditCurrentColor();
            if (CurrentIsVisuals()) return ShowVisualsMenu();
            if (key == Qt::Key_F2) return StartEdit();
            // Return commits the cell (the editor's own handling closes it) and stays here: passed
            // on, it would press the window's default button and close a dialog around the grid.
            if (key != Qt::Key_Space) return;
            break;
        case Qt::Key_Escape: return EndEdit(true);
        case Qt::Key_Left:
            if (LeftOnLastColumn()) return;
            break;
        case Qt::Key_Right: RightOnLastColumn(); break;
        case Qt::Key_Up:
            if (UpOnLastRow()) return;
            break;
        case Qt::Key_Down:
            // Down on the last row appends an empty point and moves to it, the counterpart of
            // UpOnLastRow.
            if (Row() == model_->RowCount() - 1) return AppendNullRow();
            break;
        case Qt::Key_Insert: return AppendRow();
        case Qt::Key_Delete:
            // Delete empties a cell by way of its editor: the text is selected whole and the key
            // sent on to erase it. Nothing reaches the series until the editor commits, so Escape
            // still brings the old value back. If no editor opens, the view gets the key.
            if (!editing_ && edit(currentIndex(), AllEditTriggers, nullptr)) {
                if (QWidget* editor = indexWidget(currentIndex())) {
                    QKeyEvent forwarded(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
                    QCoreApplication::sendEvent(editor, &forwarded);
                }
                return;
            }
            break;
        default: break;
        }
        QTableView::keyPressEvent(event);
    });
}

void TCustomChartGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on the row numbers is dropped, so it changes neither the current cell nor the
    // selection.
    if (index.isValid() && index.column() < kFixedColCount) return;
    QTableView::mousePressEvent(event);
    NavigatorChanged();
}

void TCustomChartGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    if (!EditingAllowed()) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    bool hand = false;
    // The hand shows only over a colour cell whose point has a colour; over one with clNone the
    // cursor stays plain.
    if (index.isValid() && index.column() == model_->ColorColumn()) hand = model_->CellPointColor(index.row()) != clNone;
    if (hand) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
}

void TCustomChartGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Comes before the editing path, so a double click on a colour opens the colour editor and not
    // a line editor.
    if (index.isValid() && index.column() == model_->ColorColumn() && EditingAllowed()) {
        RunHandler([this] { EditCurrentColor(); });
        return;
    }
    // Looks at the current cell, which the first press of the double click has normally moved
    // under the pointer.
    if (index.isValid() && CurrentIsVisuals()) {
        RunHandler([this] { ShowVisualsMenu(); });
        return;
    }
    // The cell under the pointer opens its editor: the view's own handling asks for the index of
    // the press before, which a recalculation between the two clicks has made invalid.
    if (index.isValid() && !editing_ && edit(index, QAbstractItemView::DoubleClicked, event)) return;
    QTableView::mouseDoubleClickEvent(event);
}

void TCustomChartGrid::HeaderClicked(int col, bool onSymbol)
{
    // Clicks on the symbol belong to the colour editing by double click. Without the grid's model
    // in the view, its indexes would not fit the selection model.
    if (onSymbol || model() != model_.get()) return;
    const int headerRows = model_->HeaderRowCount();
    // Columns 0 and 1 select nothing, and neither does a grid without data rows.
    if (col > kFixedColCount && model_->RowCount() > headerRows) {
        const QItemSelection column(model_->index(headerRows, col), model_->index(model_->RowCount() - 1, col));
        bool whole = true;
        // A click on a column already selected from top to bottom cuts the selection down to one
        // cell; any other click selects the whole column. The search stops at the first unselected
        // cell.
        for (int row = headerRows; row < model_->RowCount() && whole; ++row)
            whole = selectionModel()->isSelected(model_->index(row, col));
        const int row = std::max(Row(), headerRows);
        if (whole) {
            selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
        } else {
            // The cursor moves without touching the selection, and the column then replaces the
            // old selection in one step.
            selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::NoUpdate);
            selectionModel()->select(column, QItemSelectionModel::ClearAndSelect);
        }
    }
    NavigatorChanged();
}

void TCustomChartGrid::HeaderDoubleClicked(int col, bool onSymbol)
{
    if (onSymbol) EditSeriesColor(col);
}

void TCustomChartGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // These are scroll bar values, not cells. Calls that leave both unchanged are not reported.
    const QPoint topLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (topLeft == lastTopLeft_) return;
    // Stored before the handler runs, so a handler that comes back here at the same position is
    // not called again.
    lastTopLeft_ = topLeft;
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}
