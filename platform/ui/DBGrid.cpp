#include "platform/ui/DBGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/TableAccessible.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The view keeps a few bytes per row it is given: a table of tens of millions of records is shown
// through a window of rows around the cursor, which moves with the cursor and the scroll bar.
constexpr int kWindowRows = 100000;
// Texts of records painted while browsing, kept for an edit that follows; beyond this they are
// read again.
constexpr size_t kCachedRecords = 4096;

// The grid shows records around the cursor without moving it (moving would run the dataset's
// scroll handlers for every painted row).
QStringList RecordTexts(TDataSet& dataSet, int position)
{
    QStringList texts;
    dataSet.ReadRecordAt(position, [&] {
        for (int i = 0; i < dataSet.FieldCount(); ++i) texts << Q(dataSet.Fields().Fields(i).DisplayText());
    });
    return texts;
}

}  // namespace

// ---- the model over the dataset

class TDBGrid::TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(TDBGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    TDataSet* DataSet() const;
    int CurrentRow() const;
    void Rebuild();        // fields changed: everything anew
    void Reload();         // records changed: row count and every value
    void Scrolled();       // the cursor moved to another record
    void RowChanged();     // the cursor's record changed
    void MoveToRow(int row);
    // The rows show only part of the records.
    bool Windowed() const { return windowed_; }
    // The scroll bar reached the window's end: the window moves on by half, the same records on screen.
    void FollowScrollBar();

private:
    int RecordOfRow(int row) const { return base_ + (insertRow_ >= 0 && row > insertRow_ ? row - 1 : row); }
    bool PlaceWindow(int records, int focus);
    bool MoveWindow(int base);
    QString CellText(int row, int column, int role) const;
    void SetRowCount(int rows);
    void ReadVisibleRows() const;

    TDBGrid& grid_;
    int rows_ = 0;
    int columns_ = 0;
    int insertRow_ = -1;      // the row of the record being inserted, -1 when none
    int lastBrowseRecord_ = 0;  // where an inserted record shows when it is not appended
    int base_ = 0;            // the record shown in row 0
    bool windowed_ = false;
    mutable std::unordered_map<int, QStringList> cache_;  // record position -> texts
};

// ---- the link to the data source

class TDBGrid::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid& grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { Rebuild(); }
    void LayoutChanged() override { Rebuild(); }
    void DataSetChanged() override { Reload(); }
    void DataSetScrolled() override
    {
        grid_.model_->Scrolled();
        grid_.SyncCurrentRow();
    }
    void RecordChanged(TField*) override { grid_.model_->RowChanged(); }
    void CheckBrowseMode() override { grid_.UpdateData(); }
    void UpdateData() override { grid_.UpdateData(); }

private:
    void Rebuild()
    {
        grid_.model_->Rebuild();
        grid_.SyncCurrentRow();
    }
    void Reload()
    {
        grid_.model_->Reload();
        grid_.SyncCurrentRow();
    }
    TDBGrid& grid_;
};

TDataSet* TDBGrid::TGridModel::DataSet() const
{
    TDataSet* dataSet = grid_.DataSource() ? grid_.DataSource()->DataSet() : nullptr;
    return dataSet && dataSet->Active() && grid_.DataSource()->State() != dsInactive ? dataSet : nullptr;
}

int TDBGrid::TGridModel::CurrentRow() const
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet) return -1;
    if (insertRow_ >= 0) return insertRow_;
    const int row = dataSet->RecNo() - 1 - base_;
    return row >= 0 && row < rows_ ? row : -1;
}

void TDBGrid::TGridModel::SetRowCount(int rows)
{
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

void TDBGrid::TGridModel::Rebuild()
{
    beginResetModel();
    const TDataSet* dataSet = DataSet();
    columns_ = dataSet ? dataSet->FieldCount() : 0;
    rows_ = 0;
    insertRow_ = -1;
    base_ = 0;
    windowed_ = false;
    cache_.clear();
    endResetModel();
    Reload();
}

void TDBGrid::TGridModel::Reload()
{
    TDataSet* dataSet = DataSet();
    // Records change only in browse state; while one is edited the others keep their texts.
    if (!dataSet || dataSet->State() == dsBrowse) cache_.clear();
    Scrolled();
}

void TDBGrid::TGridModel::Scrolled()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet) return SetRowCount(0);
    const int records = dataSet->RecordCount();
    const bool inserting = dataSet->State() == dsInsert;
    const int insertAt = dataSet->Eof() ? records : std::clamp(lastBrowseRecord_, 0, records);
    if (!inserting) lastBrowseRecord_ = std::max(dataSet->RecNo() - 1, 0);
    const int focus = inserting ? insertAt : lastBrowseRecord_;
    const bool moved = PlaceWindow(records, focus);
    insertRow_ = inserting ? insertAt - base_ : -1;
    SetRowCount(std::min(records - base_, kWindowRows) + (inserting ? 1 : 0));
    // The rows read next are those around the cursor, not the new window's first ones.
    if (moved && rows_ > 0) grid_.scrollTo(index(std::min(focus - base_, rows_ - 1), 0));
    ReadVisibleRows();
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(rows_ - 1, 0));
}

// The rows on screen are read as the window moves, not at every paint.
void TDBGrid::TGridModel::ReadVisibleRows() const
{
    const int first = std::max(grid_.rowAt(0), 0);
    const int below = grid_.rowAt(grid_.viewport()->height());
    const int last = below < 0 ? rows_ - 1 : below;
    for (int row = first; row <= last && row < rows_; ++row) {
        if (row == insertRow_) continue;  // not in the table yet
        const int record = RecordOfRow(row);
        if (!cache_.count(record)) cache_.emplace(record, RecordTexts(*DataSet(), record));
    }
}

// The window holds the focus record (the cursor's, or where a record is inserted); it moves only
// when the focus leaves it, and then centres it.
bool TDBGrid::TGridModel::PlaceWindow(int records, int focus)
{
    const int lastBase = std::max(records - kWindowRows, 0);
    windowed_ = records > kWindowRows;
    if (base_ <= lastBase && focus >= base_ && focus < base_ + kWindowRows) return false;
    return MoveWindow(std::clamp(focus - kWindowRows / 2, 0, lastBase));
}

bool TDBGrid::TGridModel::MoveWindow(int base)
{
    if (base == base_) return false;
    beginResetModel();
    base_ = base;
    rows_ = 0;
    insertRow_ = -1;
    endResetModel();
    return true;
}

void TDBGrid::TGridModel::FollowScrollBar()
{
    TDataSet* dataSet = DataSet();
    if (!windowed_ || !dataSet || dataSet->State() != dsBrowse) return;
    const QScrollBar* bar = grid_.verticalScrollBar();
    const int records = dataSet->RecordCount();
    int base = base_;
    if (bar->value() >= bar->maximum()) base = std::min(base_ + kWindowRows / 2, std::max(records - kWindowRows, 0));
    else if (bar->value() <= bar->minimum()) base = std::max(base_ - kWindowRows / 2, 0);
    if (base == base_) return;
    const int top = base_ + std::max(grid_.rowAt(0), 0);
    const int column = std::max(grid_.currentIndex().column(), 0);
    MoveWindow(base);
    SetRowCount(std::min(records - base_, kWindowRows));
    grid_.scrollTo(index(top - base_, column), QAbstractItemView::PositionAtTop);
    grid_.SyncCurrentRow();
}

void TDBGrid::TGridModel::RowChanged()
{
    const int row = CurrentRow();
    if (row < 0 || row >= rows_ || columns_ == 0) return;
    cache_.erase(RecordOfRow(row));
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

QString TDBGrid::TGridModel::CellText(int row, int column, int role) const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || column >= dataSet->FieldCount()) return {};
    const TField& field = dataSet->Fields().Fields(column);
    if (row == CurrentRow()) return Q(role == Qt::EditRole && !field.IsBlob() ? field.Text() : field.DisplayText());
    const int record = RecordOfRow(row);
    auto cached = cache_.find(record);
    if (cached != cache_.end()) return cached->second.value(column);
    if (cache_.size() >= kCachedRecords) cache_.clear();  // scrolling through a large table
    return cache_.emplace(record, RecordTexts(*dataSet, record)).first->second.value(column);
}

QVariant TDBGrid::TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    try {
        return CellText(index.row(), index.column(), role);
    } catch (const std::exception&) {
        return {};  // painting must go on; the error shows when the record is used
    }
}

QVariant TDBGrid::TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        TDataSet* dataSet = DataSet();
        return dataSet && section < dataSet->FieldCount() ? Q(dataSet->Fields().Fields(section).FieldName()) : QVariant();
    }
    if (section != CurrentRow()) return QString();
    return insertRow_ >= 0 ? QString("*") : QString(QChar(0x25B6));
}

Qt::ItemFlags TDBGrid::TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    TDataSet* dataSet = DataSet();
    const TField* field = grid_.ColumnField(index.column());
    if (dataSet && field && !grid_.ReadOnly() && dataSet->CanModify() && !field->IsBlob()) flags |= Qt::ItemIsEditable;
    return flags;
}

void TDBGrid::TGridModel::MoveToRow(int row)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || row == CurrentRow() || row < 0 || row >= rows_) return;
    const int target = RecordOfRow(row);
    dataSet->CheckBrowseMode();  // posts or drops the record being left
    if (dataSet->RecNo() > 0) dataSet->MoveBy(target - (dataSet->RecNo() - 1));
}

bool TDBGrid::TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    try {
        MoveToRow(index.row());
        TField* field = grid_.ColumnField(index.column());
        if (!field || !grid_.link_->Edit()) return false;
        field->SetAsString(value.toString().toStdString());
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

// ---- TDBGrid

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), link_(std::make_unique<TGridDataLink>(*this)), model_(new TGridModel(*this))
{
    InstallTableAccessibility();  // a dBase table is read a screen at a time, in any host
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        TField* field = ColumnField(index.column());
        if (field && OnCellClick) RunHandler([this, field] { OnCellClick(*field); });
    });
    connect(this, &QTableView::doubleClicked, this, [this] {
        if (OnDblClick) RunHandler([this] { OnDblClick(); });
    });
    // Looked at once the scroll bar has taken the user's move.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        QMetaObject::invokeMethod(this, [this] { RunHandler([this] { model_->FollowScrollBar(); }); }, Qt::QueuedConnection);
    });
}

TDBGrid::~TDBGrid() { link_->SetDataSource(nullptr); }

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    model_->Rebuild();
    SyncCurrentRow();
}

TField* TDBGrid::ColumnField(int column) const
{
    TDataSet* dataSet = model_->DataSet();
    return dataSet && column >= 0 && column < dataSet->FieldCount() ? &dataSet->Fields().Fields(column) : nullptr;
}

TField* TDBGrid::SelectedField() const { return ColumnField(currentIndex().column()); }

int TDBGrid::CurrentRow() const { return model_->CurrentRow(); }

void TDBGrid::SyncCurrentRow()
{
    const int row = model_->CurrentRow();
    if (syncing_ || row == currentIndex().row()) return;
    syncing_ = true;
    const QModelIndex target = model_->index(row, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    if (target.isValid()) scrollTo(target);
    syncing_ = false;
}

void TDBGrid::commitData(QWidget* editor)
{
    const QScopedValueRollback<bool> committing(committing_, true);
    QTableView::commitData(editor);
}

void TDBGrid::UpdateData()
{
    // An editor on another row than the cursor's is committed when the view leaves it.
    if (committing_ || !CellEditorOpen() || currentIndex().row() != model_->CurrentRow()) return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::DiscardCellEditor()
{
    if (!CellEditorOpen()) return;
    if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid() || current.row() == model_->CurrentRow()) return;
    RunHandler([this, &current] { model_->MoveToRow(current.row()); });
    SyncCurrentRow();  // back to the cursor when the move was refused
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    TDataSet* dataSet = model_->DataSet();
    if (event->key() == Qt::Key_Escape && state() != EditingState && dataSet && link_->Editing()) {
        RunHandler([dataSet] { dataSet->Cancel(); });
        return;
    }
    if (dataSet && model_->Windowed() && state() != EditingState && dataSet->State() == dsBrowse && MovePastWindow(*event))
        return;
    QTableView::keyPressEvent(event);
}

// A key that leaves the window of rows moves the cursor instead, and the window follows it.
bool TDBGrid::MovePastWindow(const QKeyEvent& event)
{
    TDataSet& dataSet = *model_->DataSet();
    const bool control = event.modifiers() & Qt::ControlModifier;
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
    int step = 0;
    switch (event.key()) {
    case Qt::Key_Down: step = 1; break;
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_PageDown: step = page; break;
    case Qt::Key_PageUp: step = -page; break;
    case Qt::Key_End:
    case Qt::Key_Home:
        if (!control) return false;
        RunHandler([&dataSet, end = event.key() == Qt::Key_End] {
            dataSet.CheckBrowseMode();
            end ? dataSet.Last() : dataSet.First();
        });
        return true;
    default: return false;
    }
    const int row = model_->CurrentRow();
    if (row >= 0 && row + step >= 0 && row + step < model_->rowCount(QModelIndex())) return false;
    RunHandler([&dataSet, step] {
        dataSet.CheckBrowseMode();
        dataSet.MoveBy(step);
    });
    return true;
}
