/*
 * Fills, paints and edits the list of a chart's series, and makes the small class pictures its
 * rows show. A row carries the address of its series under kSeriesRole, and painting, commands and
 * the in-place edit find the series through it. The list listens to its chart: PanelEvent turns
 * series events into refills, removed rows, new texts or repaints. The flags filling_, exchanging_
 * and changingType_ mark the list's own changes, so that the signals and events these cause don't
 * refill or report halfway. Painting runs from the item delegate through DrawRow, on the chart's
 * canvas pointed for a moment at an image of one row.
 */
#include "chart/editor/DuvLisB.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <map>
#include <vector>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/ChartSeriesCopy.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

// ---------------------------------------------------------------- class pictures

namespace {

constexpr int kPictureSize = 24;
constexpr std::uint32_t kPictureSeed = 24;

// Built at the first call and keyed by the address of the class info. Null images are kept too, so
// a class that yields no picture is tried only once.
std::map<const TClassInfo*, QImage>& PictureCache()
{
    static std::map<const TClassInfo*, QImage> cache;
    return cache;
}

// Climbs from the class to its ancestors and takes the first bitmap named after one of them, so a
// derived class without a bitmap shows its nearest ancestor's.
bool LoadNearestClassBitmap(const TClassInfo& info, QImage& picture)
{
    for (const TClassInfo* cls = &info; cls; cls = cls->Parent())
        if (LoadBitmapFromModules(picture, cls->Name(), {})) return true;
    return false;
}

QImage RenderGalleryLook(const TClassInfo& seriesClass)
{
    // Only chart series can be created below; another class gets a null image, which
    // DrawClassBitmap skips.
    if (!seriesClass.InheritsFrom(TChartSeries::StaticClass())) return {};
    // A class looks the same whenever its picture is first needed, and the program's own
    // random sequence goes on as if no picture had been drawn.
    const std::uint32_t seed = RandSeed;
    // Declared before the chart, so it runs after the chart is destroyed: random numbers drawn at
    // any point in between don't reach the program's sequence.
    const TScopeGuard restoreSeed([seed] { RandSeed = seed; });
    SetRandSeed(kPictureSeed);
    TComponentPtr<TGalleryChart> chart(new TGalleryChart(nullptr));
    chart->AutoRepaint = false;
    chart->SetView3D(false);
    chart->SetAxisVisible(false);
    chart->Walls()->SetVisible(false);
    chart->Title()->SetVisible(false);
    chart->SetBounds(0, 0, kPictureSize, kPictureSize);
    const TDuvSeriesType* entry = GetGalleryTypeList().FindSeriesType(&seriesClass, 0);
    // A gallery entry may ask for several series of the class; without an entry, or with a count
    // below 1, one is drawn.
    const int count = entry ? std::max(1, entry->NumGallerySeries) : 1;
    for (int i = 0; i < count; ++i) {
        TChartSeries* series = CreateChartSeries(nullptr, chart.get(), seriesClass);
        series->SetGalleryLook();
    }
    chart->SetView3D(false);  // a series' gallery look may have turned it on
    chart->AutoRepaint = true;
    std::unique_ptr<QImage> image = chart->RenderBitmap(clWhite, TRect{0, 0, kPictureSize, kPictureSize}, 0);
    return image ? *image : QImage();
}

}  // namespace

// Looks in the cache, then for a bitmap, and renders a small chart only when neither has the
// picture. Adding to a std::map doesn't move its elements, so the returned reference holds until
// DuvLisBFinalization empties the cache.
const QImage& SeriesClassPicture(const TClassInfo& seriesClass)
{
    auto& cache = PictureCache();
    auto found = cache.find(&seriesClass);
    if (found != cache.end()) return found->second;
    QImage picture;
    if (!LoadNearestClassBitmap(seriesClass, picture)) picture = RenderGalleryLook(seriesClass);
    return cache.emplace(&seriesClass, std::move(picture)).first->second;
}

void DrawClassBitmap(TDuvCanvas& canvas, const TObject& object, int x, int y)
{
    const auto* persistent = dynamic_cast<const TPersistent*>(&object);
    if (!persistent) return;
    const QImage& picture = SeriesClassPicture(persistent->ClassType());
    if (!picture.isNull()) canvas.DrawGraphic(x, y, picture);
}

// References handed out by SeriesClassPicture end here. A later request would simply fill the
// cache again.
void DuvLisBFinalization()
{
    PictureCache().clear();
}

// ---------------------------------------------------------------- painting

namespace {

constexpr int kSeriesRole = Qt::UserRole + 1;

// The pointer is not owned by the row. It may be used only because RemoveRowOf takes the row away
// when the chart reports that the series is being removed.
TCustomChartSeries* ItemSeries(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TCustomChartSeries*>(item->data(kSeriesRole).value<quintptr>()) : nullptr;
}

// Stored as a plain number, so the combo's findData can look a series up by value.
QVariant SeriesData(TCustomChartSeries* series) { return QVariant::fromValue(reinterpret_cast<quintptr>(series)); }

// Rows are painted by the list itself onto an image, through its chart's canvas.
class TChartListDelegate : public QStyledItemDelegate {
public:
    explicit TChartListDelegate(TChartListBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Every row has the same height, as setUniformItemSizes in the list's constructor promises
        // to Qt.
        return {option.rect.width(), TChartListBox::kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TCustomChart* chart = list_->Chart();
        // The canvas comes from the chart, so without one there is nothing to paint with.
        if (!chart || option.rect.isEmpty()) return;
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(list_->palette().color(QPalette::Base));
        {
            QPainter rowPainter(&image);
            // DrawRow works in the viewport's coordinates. Shifting the painter brings the row to
            // the image's corner: a row whose top is at 48 lands at 0.
            rowPainter.translate(-option.rect.topLeft());
            TCanvas3D& canvas = chart->Canvas();
            QPainter* previous = canvas.ReferenceCanvas();
            canvas.SetCanvas(&rowPainter);
            // The canvas is the chart's own and must get its painter back. The guard is declared
            // after rowPainter and so runs before that painter is destroyed, leaving no dangling
            // pointer in the canvas.
            const TScopeGuard restore([&] { canvas.SetCanvas(previous); });
            const QRect r = option.rect;
            // QRect's right and bottom are the last pixels inside, while TRect ends one past them:
            // a row from 0 to 99 becomes 0 to 100.
            list_->DrawRow(canvas, index.row(), TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                           list_->RowState(index.row()));
        }
        painter->drawImage(option.rect.topLeft(), image);
    }

private:
    TChartListBox* list_;
};

// The text as it fits width on the canvas: whole, or cut at a character with "..." after it.
std::string TitleThatFits(TCanvas3D& canvas, const std::string& text, int width)
{
    if (canvas.TextWidth(text) <= width) return text;
    static const std::string dots = "...";
    // Where characters start (UTF-8 continuation bytes are no place to cut).
    std::vector<std::size_t> starts;
    // A two-byte letter such as C3 A9 adds one start, at C3, because A9 has the continuation
    // pattern 10xxxxxx.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    // Gives the first n characters plus the dots. Spaces before the cut are dropped, so "Sales 2"
    // cut after six characters reads "Sales...".
    auto head = [&](std::size_t n) {
        std::string cut = text.substr(0, n < starts.size() ? starts[n] : text.size());
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        return cut + dots;
    };
    // The longest head that fits; a title of any length costs a few measurements.
    std::size_t low = 0, high = starts.size();
    while (low < high) {
        // Rounding up keeps the search moving: with low 3 and high 4 it tries 4, whereas rounding
        // down would try 3 again and never end when 3 fits.
        const std::size_t mid = (low + high + 1) / 2;
        if (canvas.TextWidth(head(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // When not even one character fits, low is 0 and the dots come back alone, even if they are
    // wider than the column.
    return head(low);
}

TColor PaletteColor(const QWidget* widget, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return FromQRgb(widget->palette().color(group, role).rgb());
}

}  // namespace

TChartListRowState TChartListBox::RowState(int row) const
{
    TChartListRowState state;
    const QListWidgetItem* it = item(row);
    state.Selected = it && it->isSelected();
    state.Current = row == currentRow();
    // The title edit counts as the list's focus, so the row doesn't turn to its unfocused colour
    // while its title is being typed.
    state.ListFocused = hasFocus() || (titleEdit_ && titleEdit_->hasFocus());
    return state;
}

// Paints the background first, then each visible column over it. It needs the canvas to have a
// painter set, since the symbol is clipped and drawn directly on that painter.
void TChartListBox::DrawRow(TCanvas3D& canvas, int row, const TRect& rect, const TChartListRowState& state)
{
    TCustomChartSeries* series = SeriesAt(row);
    if (!series) return;
    const TColor listColor = PaletteColor(this, QPalette::Active, QPalette::Base);
    TColor back = listColor;
    // A selected row in a focused list gets the highlight. A selected or current row without
    // focus, and a current but unselected row with focus, get the inactive colour; other rows keep
    // the list's colour.
    if (state.Selected && state.ListFocused)
        back = PaletteColor(this, QPalette::Active, QPalette::Highlight);
    else if (((state.Selected || state.Current) && !state.ListFocused) || (state.Current && state.ListFocused))
        back = kInactiveCaption;
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(back);
    canvas.FillRect(rect);
    const int titleLeft = rect.Left + ColumnLeft(lcTitle);
    canvas.Brush().SetColor(listColor);
    // The highlight belongs to the title alone: the columns to its left are painted back in the
    // list's colour, up to 2 pixels before the title.
    canvas.FillRect(TRect{rect.Left, rect.Top, titleLeft - 2, rect.Bottom});

    if (ShowSeriesIcon()) DrawClassBitmap(canvas, *series, rect.Left + ColumnLeft(lcIcon), rect.Top);

    if (ShowSeriesColor() && series->ShowsSeriesColor()) {
        if (auto* chartSeries = dynamic_cast<TChartSeries*>(series)) {
            const int left = rect.Left + ColumnLeft(lcColor);
            // Leaves a margin inside the column: with left at 30 and a width of 26, the symbol
            // spans 32 to 52, and it stays 4 pixels away from the row's top and bottom.
            const TRect symbol{left - 2 + 4, rect.Top + 4, left + columns_[lcColor].Width - 4, rect.Bottom - 4};
            TCustomChart* chart = Chart();
            // A series whose symbol draws larger than the row (the tag cloud's words) stays in its column.
            QPainter* painter = canvas.ReferenceCanvas();
            // The clip must not outlive the symbol, or the check mark and title drawn next would
            // be cut off. The guard below restores it even if the symbol's painting throws.
            painter->save();
            painter->setClipRect(QRect(left, rect.Top, columns_[lcColor].Width, rect.Height()), Qt::IntersectClip);
            const TScopeGuard unclip([painter] { painter->restore(); });
            TDuvShadow* shadow = chart ? chart->Legend()->Symbol()->Shadow() : nullptr;
            if (shadow && shadow->Visible()) {
                // The legend's shadow would not fit a row; a small one keeps the look.
                const bool autoRepaint = chart->AutoRepaint;
                const int horiz = shadow->HorizSize(), vert = shadow->VertSize();
                // The shadow belongs to the chart's real legend and is changed only for this
                // symbol. Automatic repainting is off meanwhile, so the change doesn't ask the
                // chart to repaint from inside a paint.
                chart->AutoRepaint = false;
                shadow->SetSize(3);
                // Puts the two sizes back separately, as they may differ, and turns repainting on
                // again only after them.
                const TScopeGuard restore([&] {
                    shadow->SetHorizSize(horiz);
                    shadow->SetVertSize(vert);
                    chart->AutoRepaint = autoRepaint;
                });
                PaintSeriesSymbol(chartSeries, canvas.ReferenceCanvas(), symbol);
            } else {
                PaintSeriesSymbol(chartSeries, canvas.ReferenceCanvas(), symbol);
            }
        }
    }

    // Centred for a mark 13 pixels high: in a row of 24 it starts 5 pixels down.
    if (ShowActiveCheck())
        DrawCheckMark(canvas, rect.Left + ColumnLeft(lcActive) + 2, rect.Top + (rect.Height() - 13) / 2,
                      checkStyle_ == cbsCheck, series->Active());

    if (ShowSeriesTitle()) {
        TColor color = PaletteColor(this, QPalette::Active, QPalette::Text);
        // The highlight's text colour goes before the series colour, which might not be readable
        // on the highlight.
        if (state.Selected && state.ListFocused)
            color = PaletteColor(this, QPalette::Active, QPalette::HighlightedText);
        else if (fontSeriesColor_)
            color = series->GetSeriesColor();
        const QFont listFont = font();
        canvas.Font().SetName(listFont.family().toStdString());
        // Qt gives -1 for a font whose size was set in pixels; the canvas then keeps the size it
        // has.
        if (listFont.pointSize() > 0) canvas.Font().SetSize(listFont.pointSize());
        canvas.Font().SetColor(color);
        canvas.SetBackMode(TRANSPARENT);
        const std::string text = TitleThatFits(canvas, Trim(item(row)->text().toStdString()), rect.Right - titleLeft - 1);
        canvas.TextOut(titleLeft + 1, rect.Top + (rect.Height() - canvas.FontHeight()) / 2, text);
    }
}

// ---------------------------------------------------------------- the list

TChartListBox::TChartListBox(QWidget* parent) : TListBox(parent)
{
    setAccessibleName(QStringLiteral("Series"));
    setItemDelegate(new TChartListDelegate(this));
    setUniformItemSizes(true);
    // The rows follow the chart's order, which MoveUp, MoveDown and dragging change; sorting would
    // break that.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Moves must arrive with no button pressed too, because UpdateCursor shows the hand over the
    // icon and colour columns.
    setMouseTracking(true);
    // The rows point to the chart's series, so they go when the chart goes. The listener is
    // removed first, while the chart can still be reached through chart_.
    chart_.OnGone = [this](TComponent*) {
        if (TCustomChart* chart = chart_.Get()) chart->RemoveListener(this);
        chart_.Set(nullptr);
        ClearItems();
    };
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // While rows are being filled the selection changes several times; the filling method
        // reports once at its end instead.
        if (!filling_) Refreshed();
    });
}

TChartListBox::~TChartListBox()
{
    // From here on PanelEvent ignores whatever the chart still sends.
    destroying_ = true;
    if (TCustomChart* chart = chart_.Get()) chart->RemoveListener(this);
}

void TChartListBox::SetChart(TCustomChart* chart)
{
    if (chart == chart_.Get()) return;
    if (TCustomChart* old = chart_.Get()) old->RemoveListener(this);
    chart_.Set(chart);
    groupID_ = -1;  // an ID of another chart's groups
    if (chart) {
        chart->AddListener(this);
        FillSeries(nullptr);
    } else {
        // Only empties the rows: neither OnRefresh nor OnOtherItemsChange is called on this path.
        ClearItems();
    }
}

void TChartListBox::SetFontSeriesColor(bool value)
{
    if (fontSeriesColor_ == value) return;
    fontSeriesColor_ = value;
    viewport()->update();
}

void TChartListBox::SetCheckStyle(TCheckBoxesStyle value)
{
    if (checkStyle_ == value) return;
    checkStyle_ = value;
    TCustomChart* chart = Chart();
    // Radio style allows one active series. The first active one in the chart's order stays on: of
    // series 0, 2 and 3, only 0 remains. This is done only while the list's parent is on screen.
    if (value == cbsRadio && chart && parentWidget() && parentWidget()->isVisible()) {
        bool first = true;
        for (int i = 0; i < chart->CountSeries(); ++i) {
            TCustomChartSeries* series = chart->GetSeries(i);
            if (!series->Active()) continue;
            if (!first) series->SetActive(false);
            first = false;
        }
    }
    viewport()->update();
}

void TChartListBox::SetColumnVisible(TChartListColumn column, bool value)
{
    if (columns_[column].Visible == value) return;
    columns_[column].Visible = value;
    viewport()->update();
}

// Adds up the widths of the visible columns before this one, so hiding a column moves those after
// it to the left.
int TChartListBox::ColumnLeft(TChartListColumn column) const
{
    int left = 0;
    for (int c = 0; c < column; ++c)
        if (columns_[c].Visible) left += columns_[c].Width;
    return left;
}

// The counterpart of ColumnLeft, with the same rule for hidden columns. It gives -1 left of the
// first column, and right of the last one when the title is hidden.
int TChartListBox::ColumnAt(int x) const
{
    int left = 0;
    for (int c = lcIcon; c <= lcTitle; ++c) {
        if (!columns_[c].Visible) continue;
        // The title column takes everything to the right edge.
        if (x >= left && (c == lcTitle || x < left + columns_[c].Width)) return c;
        left += columns_[c].Width;
    }
    return -1;
}

// ---------------------------------------------------------------- rows

int TChartListBox::ItemIndex() const { return count() == 0 ? -1 : currentRow(); }

void TChartListBox::SetItemIndex(int index)
{
    // An index outside the rows means no current row, so callers may pass -1 for an empty list.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// A row out of range gives null, since item() returns null for it and ItemSeries accepts that.
TCustomChartSeries* TChartListBox::SeriesAt(int row) const { return ItemSeries(item(row)); }

// Compares addresses only and never looks into the series, so it can be asked about one that may
// already be gone.
int TChartListBox::RowOf(const TCustomChartSeries* series) const
{
    for (int i = 0; i < count(); ++i)
        if (SeriesAt(i) == series) return i;
    return -1;
}

TCustomChartSeries* TChartListBox::SelectedSeries() const { return SeriesAt(ItemIndex()); }

// Does nothing when the series has no row, for example because the list shows a group without it.
void TChartListBox::SelectSeries(TCustomChartSeries* series)
{
    const int row = RowOf(series);
    if (row >= 0) SetItemIndex(row);
}

std::string TChartListBox::RowText(TCustomChartSeries* series) const
{
    return showNames_ ? series->Name() : SeriesTitleOrName(*series, true);
}

// Rebuilds the rows, and those of the mirror, from the chart or the chosen group. It then selects
// the given series, or the first row if that series is null or not listed.
void TChartListBox::FillSeries(TCustomChartSeries* select)
{
    {
        // The old value is put back rather than false, so a fill nested in another one doesn't end
        // the outer one's silence.
        const bool wasFilling = filling_;
        filling_ = true;
        const TScopeGuard done([&] { filling_ = wasFilling; });
        clear();
        if (mirror_) mirror_->clear();
        if (TCustomChart* chart = Chart()) {
            TStringList rows;
            if (TSeriesGroup* group = SeriesGroup())
                FillSeriesTitles(rows, group->Series(), !showNames_);
            else
                FillSeriesTitles(rows, chart->SeriesList(), !showNames_);
            for (int i = 0; i < rows.Count(); ++i) {
                auto* row = new QListWidgetItem(QString::fromStdString(rows[i]), this);
                row->setData(kSeriesRole, SeriesData(static_cast<TCustomChartSeries*>(rows.Objects(i))));
            }
            CheckStyleFromLegend();
        }
        // The combo gets the rows only once it sits on a window of its own.
        if (mirror_ && mirror_->parentWidget())
            for (int i = 0; i < count(); ++i) mirror_->addItem(item(i)->text(), item(i)->data(kSeriesRole));
        const int row = RowOf(select);
        SetItemIndex(row >= 0 ? row : (count() > 0 ? 0 : -1));
    }
    // Called after the guard has ended, when rows, mirror and selection agree, so the handlers see
    // the finished list.
    OtherItemsChanged();
    Refreshed();
}

// Shows rows chosen by the caller instead of the chart's. The mirror is emptied and not refilled,
// and no row is made current.
void TChartListBox::FillItems(const std::vector<std::pair<std::string, TCustomChartSeries*>>& rows)
{
    {
        const bool wasFilling = filling_;
        filling_ = true;
        const TScopeGuard done([&] { filling_ = wasFilling; });
        ClearItems();
        for (const auto& [text, series] : rows) {
            auto* row = new QListWidgetItem(QString::fromStdString(text), this);
            row->setData(kSeriesRole, SeriesData(series));
        }
        SetItemIndex(-1);
    }
    OtherItemsChanged();
    Refreshed();
}

void TChartListBox::UpdateSeries() { FillSeries(SelectedSeries()); }

void TChartListBox::ClearItems()
{
    const bool wasFilling = filling_;
    filling_ = true;
    const TScopeGuard done([&] { filling_ = wasFilling; });
    clear();
    if (mirror_) mirror_->clear();
}

void TChartListBox::SelectAll()
{
    if (selectionMode() == QAbstractItemView::ExtendedSelection || selectionMode() == QAbstractItemView::MultiSelection)
        selectAll();
}

// The group is kept by ID and looked up at each call. If it has been removed the result is null,
// and the next fill lists all the chart's series.
TSeriesGroup* TChartListBox::SeriesGroup() const
{
    TCustomChart* chart = Chart();
    if (groupID_ < 0 || !chart) return nullptr;
    return static_cast<TSeriesGroup*>(chart->SeriesList().Groups().FindItemID(groupID_));
}

void TChartListBox::SetSeriesGroup(TSeriesGroup* group)
{
    const int id = group ? group->ID() : -1;
    if (groupID_ == id && SeriesGroup() == group) return;
    groupID_ = id;
    // The selected series is read before the rows are cleared, so the selection survives if that
    // series is in the new group.
    FillSeries(SelectedSeries());
}

void TChartListBox::SetShowNames(bool value)
{
    if (showNames_ == value) return;
    showNames_ = value;
    FillSeries(SelectedSeries());
}

// Only remembers the combo; it gets its rows at the next FillSeries.
void TChartListBox::SetMirror(QComboBox* mirror) { mirror_ = mirror; }

void TChartListBox::CheckStyleFromLegend()
{
    TCustomChart* chart = Chart();
    if (!chart) return;
    TChartLegend* legend = chart->Legend();
    // A legend without check boxes says nothing about the style, so the list falls back to plain
    // checks.
    SetCheckStyle(legend->CheckBoxes() ? legend->CheckBoxesStyle() : cbsCheck);
}

void TChartListBox::Refreshed()
{
    if (OnRefresh) OnRefresh(this);
}

void TChartListBox::OtherItemsChanged()
{
    if (OnOtherItemsChange) OnOtherItemsChange(this);
}

void TChartListBox::RemoveRowOf(TCustomChartSeries* series)
{
    const int row = RowOf(series);
    if (row < 0) return;
    {
        const bool wasFilling = filling_;
        filling_ = true;
        const TScopeGuard done([&] { filling_ = wasFilling; });
        // takeItem hands the row over to the caller, so it must be deleted here.
        delete takeItem(row);
        if (mirror_) {
            const int mirrorRow = mirror_->findData(SeriesData(series));
            if (mirrorRow >= 0) mirror_->removeItem(mirrorRow);
        }
    }
    // Called after both rows are gone and filling_ is back, so a handler that reads the list no
    // longer finds the series.
    if (OnRemovedSeries) OnRemovedSeries(this, series);
}

void TChartListBox::RefreshRowText(TCustomChartSeries* series)
{
    const int row = RowOf(series);
    if (row < 0) return;
    const QString text = QString::fromStdString(RowText(series));
    item(row)->setText(text);
    // The combo shows the same rows; a stale title there would name the wrong series.
    if (mirror_) {
        const int mirrorRow = mirror_->findData(SeriesData(series));
        if (mirrorRow >= 0) mirror_->setItemText(mirrorRow, text);
    }
}

void TChartListBox::SetSeriesTitle(TCustomChartSeries* series, const std::string& title)
{
    // A chart series tells its chart, and the row follows from that event.
    if (auto* chartSeries = dynamic_cast<TChartSeries*>(series))
        chartSeries->SetTitle(title);
    else
        series->SetTitle(title);
    // Needed for a series whose new title brings no TitleChanged event. Where the event came, this
    // only sets the same text again.
    RefreshRowText(series);
}

void TChartListBox::PanelEvent(TDuvEvent& event)
{
    if (destroying_) return;
    if (auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event)) {
        switch (seriesEvent->Event) {
        case TSeriesEventKind::Added:
        case TSeriesEventKind::OrderChanged:
            // A type change and an exchange of rows bring the rows up to date themselves; a refill
            // in the middle would lose the selection they work with.
            if (!changingType_ && !exchanging_) UpdateSeries();
            break;
        // Not held back by any flag: a row left behind would keep the address of a freed series.
        case TSeriesEventKind::Removing: RemoveRowOf(seriesEvent->Series); break;
        case TSeriesEventKind::TitleChanged: RefreshRowText(seriesEvent->Series); break;
        case TSeriesEventKind::ColorChanged:
            if (!changingType_) viewport()->update();
            break;
        case TSeriesEventKind::ActiveChanged:
            CheckStyleFromLegend();
            viewport()->update();
            break;
        default: break;
        }
    } else if (dynamic_cast<TDuvView3DEvent*>(&event)) {
        viewport()->update();
    } else if (dynamic_cast<TChartLegendEvent*>(&event)) {
        CheckStyleFromLegend();
    }
}

// ---------------------------------------------------------------- commands

void TChartListBox::ExchangeRows(int from, int to)
{
    TCustomChart* chart = Chart();
    TCustomChartSeries* a = SeriesAt(from);
    TCustomChartSeries* b = SeriesAt(to);
    // Either series is null when its row is out of range, so nothing is touched in that case.
    if (!chart || !a || !b || from == to) return;
    {
        const bool wasFilling = filling_;
        filling_ = true;
        const TScopeGuard done([&] { filling_ = wasFilling; });
        QListWidgetItem* first = item(from);
        QListWidgetItem* second = item(to);
        // Texts and series are swapped while the items stay in place. Until SetItemIndex below,
        // the current row therefore points to the other series.
        const QString text = first->text();
        const QVariant data = first->data(kSeriesRole);
        first->setText(second->text());
        first->setData(kSeriesRole, second->data(kSeriesRole));
        second->setText(text);
        second->setData(kSeriesRole, data);
        // The combo may have no rows yet, since FillSeries skips it while it has no parent.
        if (mirror_ && from < mirror_->count() && to < mirror_->count()) {
            const QString mirrorText = mirror_->itemText(from);
            const QVariant mirrorData = mirror_->itemData(from);
            mirror_->setItemText(from, mirror_->itemText(to));
            mirror_->setItemData(from, mirror_->itemData(to));
            mirror_->setItemText(to, mirrorText);
            mirror_->setItemData(to, mirrorData);
        }
        // The rows are exchanged already: the chart's order event has nothing to refill.
        exchanging_ = true;
        const TScopeGuard back([&] { exchanging_ = false; });
        // Uses positions in the chart, not row numbers, as the two differ when a group is shown:
        // rows 0 and 1 may be the chart's series 1 and 4.
        chart->ExchangeSeries(chart->SeriesList().IndexOf(a), chart->SeriesList().IndexOf(b));
    }
    if (OnChangeOrder) OnChangeOrder(this, a, b);
    if (isEnabled() && isVisible()) setFocus();
    {
        const bool wasFilling = filling_;
        filling_ = true;
        const TScopeGuard done([&] { filling_ = wasFilling; });
        // The selection follows the moved series. It is changed silently, so OnRefresh comes once,
        // from the call below.
        SetItemIndex(to);
    }
    Refreshed();
}

void TChartListBox::MoveUp()
{
    const int row = ItemIndex();
    // Also covers -1, when no row is current.
    if (row > 0) ExchangeRows(row, row - 1);
}

void TChartListBox::MoveDown()
{
    const int row = ItemIndex();
    if (row >= 0 && row < count() - 1) ExchangeRows(row, row + 1);
}

TChartSeries* TChartListBox::AddSeriesFromGallery()
{
    TCustomChart* chart = Chart();
    if (!chart) return nullptr;
    TChartSeries* series = ChartEditorServices().AddSeriesFromGallery(window(), *chart);
    if (!series) return nullptr;
    clearSelection();
    SelectSeries(series);
    Refreshed();
    return series;
}

void TChartListBox::DeleteSeries()
{
    if (!Chart()) return;
    // With nothing selected, the current row is meant.
    if (selectedItems().isEmpty() && currentItem()) currentItem()->setSelected(true);
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    if (AskDelete) {
        const std::string name = selected.size() > 1 ? DuvMsgSelectedSeries : SeriesTitleOrName(*SelectedSeries(), true);
        if (!ConfirmDelete(name, this)) return;
    }
    // Freeing one series may free others (their functions' sources): each is looked at again.
    std::vector<TComponentRef<TCustomChartSeries>> going;
    // All are collected before the first is freed, because each removal takes a row out and shifts
    // the numbers of those below it.
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) going.emplace_back().Set(SeriesAt(i));
    for (auto& series : going)
        if (TCustomChartSeries* alive = series.Get()) alive->Free();
    SetItemIndex(count() > 0 ? 0 : -1);
    Refreshed();
}

void TChartListBox::CloneSeries()
{
    auto* series = dynamic_cast<TChartSeries*>(SelectedSeries());
    if (series && Chart()) DuplicateSeries(series);
}

std::vector<TChartSeries*> TChartListBox::CollectSelected()
{
    std::vector<TChartSeries*> collected;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            if (auto* series = dynamic_cast<TChartSeries*>(SeriesAt(i))) collected.push_back(series);
    // Falls back to the current row when no selected row holds a chart series.
    if (collected.empty())
        if (auto* series = dynamic_cast<TChartSeries*>(SelectedSeries())) collected.push_back(series);
    return collected;
}

void TChartListBox::ChangeTypeSeries()
{
    if (!Chart()) return;
    std::vector<TChartSeries*> collected = CollectSelected();
    if (collected.empty()) return;
    {
        // Keeps the chart's events from refilling the list between conversions. The guard clears
        // the flag on cancelling too.
        changingType_ = true;
        const TScopeGuard done([&] { changingType_ = false; });
        const TClassInfo* chosen = ChartEditorServices().ChangeSeriesGallery(window(), collected[0]);
        // Cancelled: the other series keep their classes too.
        if (!chosen) return;
        for (std::size_t i = 1; i < collected.size(); ++i) ConvertSeriesClass(collected[i], *chosen);
    }
    // Makes up for the refills held back above. Rows are found by the pointers in collected, so
    // these must be the series as they stand after the change.
    FillSeries(collected[0]);
    // FillSeries leaves one row selected at most; the loop selects all the converted series again.
    clearSelection();
    for (TChartSeries* series : collected) {
        const int row = RowOf(series);
        if (row >= 0) item(row)->setSelected(true);
    }
    Refreshed();
}

// Changes the component's name or the title, depending on what the rows show. The result is true
// only if the row's text really changed, so cancelling, a refused name or the same text give
// false.
bool TChartListBox::RenameSeries()
{
    TCustomChartSeries* series = SelectedSeries();
    if (!series) return false;
    const int row = ItemIndex();
    const QString before = item(row)->text();
    std::string text = showNames_ ? series->Name() : SeriesTitleOrName(*series, true);
    if (!UiServices().InputQuery(DuvMsgChangeSeriesTitle, DuvMsgNewSeriesTitle, text)) return false;
    if (showNames_) {
        // A blank name is ignored, while a blank title below is allowed and clears the title.
        if (!Trim(text).empty()) {
            try {
                series->SetName(text);
            } catch (const EComponentError& error) {
                // The row keeps its text; the user hears why.
                UiServices().ShowError(error.Message());
                return false;
            }
            item(row)->setText(QString::fromStdString(text));
            if (TCustomChart* chart = Chart()) chart->Invalidate();
        }
    } else if (Trim(text).empty() || Trim(text) == series->Name()) {
        // A title equal to the name is stored as empty, so the row goes on following the name: for
        // Series1, typing " Series1 " clears the title.
        SetSeriesTitle(series, {});
    } else {
        SetSeriesTitle(series, text);
    }
    SelectSeries(series);
    return item(row) && item(row)->text() != before;
}

// ---------------------------------------------------------------- in-place edit

void TChartListBox::EditTitleInPlace()
{
    TCustomChartSeries* series = SelectedSeries();
    if (!series || !ShowSeriesTitle()) return;
    // Made once and then reused; as a child of the viewport it is deleted with it.
    if (!titleEdit_) {
        titleEdit_ = new QLineEdit(viewport());
        titleEdit_->setAccessibleName(QStringLiteral("Series title"));
        titleEdit_->setFrame(false);
        titleEdit_->installEventFilter(this);
        titleEdit_->hide();
    }
    const QRect row = visualItemRect(currentItem());
    titleEdit_->setGeometry(ColumnLeft(lcTitle) - 2, row.top(), columns_[lcTitle].Width, kItemHeight + 1);
    titleEdit_->setText(QString::fromStdString(SeriesTitleOrName(*series, true)));
    // Remembers which series is edited, because another row may be current by the time the text is
    // written.
    titleEdit_->setProperty("series", SeriesData(series));
    titleEdit_->show();
    titleEdit_->setFocus();
    titleEdit_->selectAll();
}

void TChartListBox::CommitTitleEdit(bool write)
{
    // An edit that is already closed makes this a no-op, so PressAt can call it at every press.
    if (!titleEdit_ || !titleEdit_->isVisible()) return;
    auto* series = reinterpret_cast<TCustomChartSeries*>(titleEdit_->property("series").value<quintptr>());
    titleEdit_->hide();
    // The series may have been removed while its title was being typed. The address is used only
    // if a row still holds it.
    if (write && RowOf(series) >= 0) SetSeriesTitle(series, titleEdit_->text().toStdString());
    setFocus();
    viewport()->update();
}

bool TChartListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == titleEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        // Up and Down end the edit like Enter and write the text. Returning true keeps the key
        // from the line edit.
        case Qt::Key_F2: RunHandler([this] { CommitTitleEdit(true); }); return true;
        case Qt::Key_Escape: RunHandler([this] { CommitTitleEdit(false); }); return true;
        default: break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- mouse and keys

void TChartListBox::ToggleActive(TCustomChartSeries* series)
{
    TCustomChart* chart = Chart();
    if (checkStyle_ == cbsRadio && chart) {
        // Switches every other series off, also those a group leaves out of the list. Clicking the
        // active one leaves it on.
        for (int i = 0; i < chart->CountSeries(); ++i) chart->GetSeries(i)->SetActive(chart->GetSeries(i) == series);
    } else {
        series->SetActive(!series->Active());
    }
    // A series without a chart sends no event that would repaint the list.
    if (!series->ParentChart()) viewport()->update();
    if (OnChangeActive) OnChangeActive(this, series);
}

void TChartListBox::PressAt(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Pressing anywhere in the list finishes an open title edit and keeps its text.
    CommitTitleEdit(true);
    if (ItemIndex() < 0) return;
    QListWidgetItem* under = itemAt(pos);
    const int column = ColumnAt(pos.x());
    if (under && column == lcActive) {
        ToggleActive(ItemSeries(under));
    } else if (EnableDragSeries && under && column == lcTitle && !justDoubleClicked_ && button == Qt::LeftButton &&
               !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        // Only prepares a drag; mouseMoveEvent starts it once the mouse has gone far enough, so a
        // plain click moves nothing.
        dragPending_ = true;
        pressPos_ = pos;
    }
    justDoubleClicked_ = false;
    OtherItemsChanged();
}

void TChartListBox::mousePressEvent(QMouseEvent* event)
{
    dragPending_ = dragging_ = false;
    // Runs first, so the pressed row is already current when PressAt, and later the drop, ask for
    // ItemIndex.
    QListWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    RunHandler([&] { PressAt(pos, event->button(), event->modifiers()); });
}

void TChartListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragPending_) {
        // Adds the distances across and down: with Qt's usual limit of 10, moving 6 across and 5
        // down starts the drag.
        if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) dragging_ = true;
        if (dragging_) {
            const bool outside = !viewport()->rect().contains(pos);
            // With false the handler is only asked whether it would take the series at this place;
            // the release calls it with true to drop.
            const bool taken = outside && OnDragOutside && OnDragOutside(viewport()->mapToGlobal(pos), false);
            viewport()->setCursor(outside && !taken ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
        }
        // The drag owns the mouse: no range selection meanwhile.
        return;
    }
    QListWidget::mouseMoveEvent(event);
    UpdateCursor(pos);
}

void TChartListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dropped = dragging_;
    dragPending_ = dragging_ = false;
    if (!dropped) {
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    viewport()->unsetCursor();
    const QPoint pos = event->position().toPoint();
    if (!viewport()->rect().contains(pos)) {
        if (OnDragOutside) RunHandler([&] { OnDragOutside(viewport()->mapToGlobal(pos), true); });
        return;
    }
    // Below the last row itemAt gives null and row() then gives -1, so a drop there changes
    // nothing.
    const int target = row(itemAt(pos));
    const int source = ItemIndex();
    // A drop exchanges the two rows and doesn't insert: dragging A onto C in A B C D gives C B A
    // D.
    if (EnableDragSeries && target >= 0 && source >= 0 && target != source)
        RunHandler([&] { ExchangeRows(source, target); });
}

void TChartListBox::DblClickAt(const QPoint& pos)
{
    justDoubleClicked_ = true;
    QListWidgetItem* under = itemAt(pos);
    // A double click with Ctrl may have just unselected the row; it then does nothing here.
    if (!under || !under->isSelected()) return;
    TCustomChartSeries* series = ItemSeries(under);
    switch (ColumnAt(pos.x())) {
    case lcIcon:
        if (EnableChangeType) ChangeTypeSeries();
        break;
    case lcColor:
        if (auto* chartSeries = dynamic_cast<TChartSeries*>(series);
            chartSeries && EnableChangeColor && chartSeries->ShowsSeriesColor()) {
            TColor color = chartSeries->GetSeriesColor();
            if (EditColorValue(this, color, true)) {
                chartSeries->SetSeriesColor(color);
                // Colouring each point separately is turned off, so that the chosen colour applies
                // to the whole series.
                chartSeries->SetColorEachPoint(false);
                if (OnChangeColor) OnChangeColor(this, chartSeries);
            }
        }
        break;
    case lcTitle:
        if (OnDblClickSeries) OnDblClickSeries(this, row(under));
        break;
    default: break;
    }
}

void TChartListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    RunHandler([&] {
        DblClickAt(pos);
        // The second press of a double click counts as a press too, so in check style two quick
        // clicks toggle a series twice and leave it as it was. justDoubleClicked_ is still set
        // here and keeps this press from preparing a drag.
        PressAt(pos, event->button(), event->modifiers());
    });
}

// Shows the hand where a double click would open something: over the icon or the colour, if
// changing it is allowed.
void TChartListBox::UpdateCursor(const QPoint& pos)
{
    const int column = itemAt(pos) ? ColumnAt(pos.x()) : -1;
    const bool hand = (column == lcIcon && EnableChangeType) || (column == lcColor && EnableChangeColor);
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void TChartListBox::keyPressEvent(QKeyEvent* event)
{
    // These act when the key comes up.
    if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2) {
        // Accepted without passing them on, so QListWidget doesn't act on them before
        // keyReleaseEvent does.
        event->accept();
        return;
    }
    // A row made current by keys is chosen as by a press: the editor's series page follows it.
    const QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before) RunHandler([this] { OtherItemsChanged(); });
}

void TChartListBox::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends repeated releases. Skipping them makes holding Delete remove one selection,
    // not one series after another.
    if (event->isAutoRepeat()) return;
    RunHandler([&] {
        switch (event->key()) {
        case Qt::Key_Insert:
            if (AllowAddSeries) AddSeriesFromGallery();
            break;
        case Qt::Key_Delete:
            if (AllowDeleteSeries) DeleteSeries();
            break;
        case Qt::Key_F2:
            if (SelectedSeries()) EditTitleInPlace();
            break;
        default: break;
        }
    });
    QListWidget::keyReleaseEvent(event);
}

void TChartListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    // An empty list must not be left with a current row after it moves to another parent;
    // showEvent does the same.
    if (event->type() == QEvent::ParentChange && count() == 0) setCurrentRow(-1);
}

void TChartListBox::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    if (count() == 0) setCurrentRow(-1);
}
