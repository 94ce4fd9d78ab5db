/*
 * Shows a pick list of tool classes and, where a demo factory is installed, a live chart of the
 * class picked. FormShow adds the tabs, fills the list and selects the first row; from then on a
 * tab change refills the list and a row change rebuilds the demo. Each list item carries the
 * address of its class, and SelectedTool reads the answer from there, so the order and wording of
 * the rows are free to change. What a class is and says is learned by creating a sample tool and
 * dropping it again. The same row painter and class pictures are open to other lists through
 * SetToolItemPainter.
 */
#include "chart/editor/DuvToolsGallery.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QListWidget>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include "chart/graphics/DuvCanvas3D.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "chart/editor/EditChart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvConst.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusKeys.h"
#include "platform/ui/FormTable.h"

namespace {

// Built on the first call and shared from then on. A row's Parent names a row further up, and the
// constructor looks controls up by these Name strings, so a renamed row must be renamed there too.
const TControlTable& ToolsGalleryTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "DuvToolsGallery",
        .Caption = "Chart Tools Gallery",
        .DesignClient = {560, 380},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::HBox, .Name = "LayoutBody", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::VBox, .Name = "LayoutTools", .Parent = "LayoutBody", .Stretch = 1},
            {.Kind = K::ListBox, .Name = "LBTool", .Caption = "Tools", .Parent = "LayoutTools", .Stretch = 1},
            {.Kind = K::Memo, .Name = "MemoDesc", .Caption = "Summary", .Parent = "LayoutTools", .ReadOnly = true},
            {.Kind = K::Panel, .Name = "PanelDemos", .Accessible = "Tool demo", .Parent = "LayoutBody", .Stretch = 2},
            {.Kind = K::VBox, .Name = "LayoutDemos", .Parent = "PanelDemos", .Margin = 0},
            {.Kind = K::Panel, .Name = "P1", .Accessible = "Tools gallery buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutP1", .Parent = "P1", .Margin = 2},
            {.Kind = K::CheckBox, .Name = "CBView3D", .Caption = "&View 3D", .Parent = "LayoutP1"},
            {.Kind = K::Button, .Name = "BEditTool", .Caption = "&Edit...", .Parent = "LayoutP1", .Hidden = true},
            {.Kind = K::Stretch, .Name = "P1Gap", .Parent = "LayoutP1"},
            {.Kind = K::Button, .Name = "BOk", .Caption = "&Add", .Parent = "LayoutP1"},
            {.Kind = K::Button, .Name = "BCan", .Caption = "Cancel", .Parent = "LayoutP1"},
        },
    };
    return table;
}

// Kept apart from the display role, which holds the caption the list shows and sorts by.
constexpr int kToolClassRole = Qt::UserRole + 1;

// An item without data under the role reads as 0 and so gives a null class, the same answer as a
// null item.
const TClassInfo* ItemClass(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<const TClassInfo*>(item->data(kToolClassRole).value<quintptr>()) : nullptr;
}

// The tool is created without an owner, so the returned pointer is what frees it. The result can
// be null, and callers that read from it must test for that.
std::unique_ptr<TDuvCustomTool> SampleTool(const TClassInfo& cls)
{
    return std::unique_ptr<TDuvCustomTool>(dynamic_cast<TDuvCustomTool*>(cls.Create(nullptr)));
}

// The three glyphs drawn once: a line over a baseline (series tools), two axes (axis tools), a
// framed square (other tools).
QImage KindGlyph(int kind)
{
    // A null image means the glyph has not been drawn yet, so each kind is painted on its first
    // use only. The array has three places: kind must be 0, 1 or 2.
    static QImage glyphs[3];
    QImage& glyph = glyphs[kind];
    if (!glyph.isNull()) return glyph;
    glyph = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(QPen(Qt::darkGray, 1));
    switch (kind) {
        case 0:
            painter.drawLine(1, 14, 14, 14);
            painter.setPen(QPen(Qt::blue, 2));
            painter.drawPolyline(QPolygon({QPoint(2, 11), QPoint(6, 5), QPoint(9, 9), QPoint(14, 2)}));
            break;
        case 1:
            painter.drawLine(2, 1, 2, 14);
            painter.drawLine(2, 14, 15, 14);
            // Tick marks at y = 3, 7 and 11; the next step, 15, would fall below the horizontal
            // axis at 14.
            for (int y = 3; y < 14; y += 4) painter.drawLine(0, y, 2, y);
            break;
        default:
            painter.setBrush(QColor(255, 220, 120));
            painter.drawRect(2, 2, 11, 11);
            break;
    }
    return glyph;
}

}  // namespace

void DrawToolItem(TDuvCanvas& canvas, const TRect& rect, const TClassInfo& toolClass, const std::string& text)
{
    // A 16 pixel wide glyph placed at left + 2 ends at left + 18, which leaves a gap of 4 pixels
    // before the text at left + 22.
    canvas.DrawGraphic(rect.Left + 2, rect.Top + 1, ToolClassPicture(toolClass));
    // With a clear brush the text does not paint a box over the selection background already drawn
    // under it.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(rect.Left + 22, rect.Top + 2, text);
}

namespace {

// Splits the painting of a row in two: the style draws the background from an option stripped of
// text and icon, then DrawToolItem puts picture and caption on top. How an item stores its class
// is left to the classOf function, so lists with other item data can use the delegate too.
class TToolItemDelegate : public QStyledItemDelegate {
public:
    TToolItemDelegate(QObject* parent, std::function<const TClassInfo*(const QListWidgetItem*)> classOf)
        : QStyledItemDelegate(parent), classOf_(std::move(classOf))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        // Text and icon are blanked in the copy, else the style would draw them as well and the
        // row would show them twice.
        look.text.clear();
        look.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);
        auto* list = qobject_cast<const QListWidget*>(widget);
        const QListWidgetItem* item = list ? list->item(index.row()) : nullptr;
        const TClassInfo* cls = item ? classOf_(item) : nullptr;
        // Rows without a class keep just the background. Leaving here, before save(), keeps the
        // painter's save and restore calls paired.
        if (!cls) return;
        painter->save();
        // The canvas only borrows the painter for this one row.
        canvas_.SetCanvas(painter);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // TColor holds red in the lowest byte: red 255, green 128, blue 0 becomes 0x0080FF.
        canvas_.Font().SetColor(static_cast<TColor>(ink.red() | (ink.green() << 8) | (ink.blue() << 16)));
        const QRect r = option.rect;
        // QRect::right() and bottom() name the last pixel inside, while TRect takes the edge after
        // it: left 0 and width 100 give right() = 99 and a TRect right of 100.
        DrawToolItem(canvas_, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, *cls,
                     index.data(Qt::DisplayRole).toString().toStdString());
        // Let go of the painter before returning, since it belongs to the view and the canvas
        // lives on in the delegate.
        canvas_.SetCanvas(nullptr);
        painter->restore();
    }

private:
    std::function<const TClassInfo*(const QListWidgetItem*)> classOf_;
    // Mutable because paint() is const, and kept as a member so that one canvas serves all rows.
    mutable TDuvCanvas3D canvas_;
};

}  // namespace

void SetToolItemPainter(QListWidget* list, std::function<const TClassInfo*(const QListWidgetItem*)> classOf)
{
    // setItemDelegate does not take ownership; the list is passed as parent so that the delegate
    // is freed with it.
    list->setItemDelegate(new TToolItemDelegate(list, std::move(classOf)));
}

QImage ToolClassPicture(const TClassInfo& toolClass)
{
    // The walk starts at the class itself and goes up through its parents, so a derived tool
    // without a bitmap of its own shows the nearest ancestor's. A missing resource loads as a null
    // image, which moves the walk on.
    for (const TClassInfo* cls = &toolClass; cls; cls = cls->Parent()) {
        const QImage picture(QString::fromStdString(":/bitmaps/" + cls->Name()));
        if (!picture.isNull()) return picture;
    }
    // Reached when no class in the chain has a bitmap. 2 stands for tools that are neither series
    // nor axis tools and matches the default branch of KindGlyph.
    int kind = 2;
    if (toolClass.InheritsFrom(TDuvCustomToolSeries::StaticClass()))
        kind = 0;
    else if (toolClass.InheritsFrom(TDuvCustomToolAxis::StaticClass()))
        kind = 1;
    return KindGlyph(kind);
}

TDuvToolsGallery::TDuvToolsGallery(QWidget* owner) : TDuvEditorForm(owner), classes_(&GetToolClassList())
{
    // The controls must exist before the lookups below can find them.
    BuildControls(ToolsGalleryTable());
    const TBuiltForm& b = Built();
    LBTool = b.Get<QListWidget>("LBTool");
    MemoDesc = b.Get<QPlainTextEdit>("MemoDesc");
    PanelDemos = b.Control("PanelDemos");
    CBView3D = b.Get<QCheckBox>("CBView3D");
    BEditTool = b.Get<QPushButton>("BEditTool");
    BOk = b.Get<QPushButton>("BOk");
    SetOKCancelPanel(b.Control("P1"));
    // Sorting puts a new item at its alphabetical place, so a row number says nothing about the
    // index in the class list. Use the class stored in the item instead.
    LBTool->setSortingEnabled(true);
    SetToolItemPainter(LBTool, [](const QListWidgetItem* item) { return ItemClass(item); });
    MemoDesc->setMaximumHeight(60);
    PanelDemos->setStyleSheet("background: white");
    BOk->setDefault(true);
    // Stays disabled until LBToolClick finds a class selected, so that Add cannot answer with
    // none.
    BOk->setEnabled(false);
    // The tabs only filter the list below them; the table has no tab strip.
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setAccessibleName("Tool kinds");
    // The cast relies on LayoutTools being a VBox row in the table. Place 0 puts the tabs above
    // the list.
    static_cast<QBoxLayout*>(b.Layout("LayoutTools"))->insertWidget(0, TabControl1);
    SetTabBarOf(LBTool, TabControl1);  // Ctrl+Tab in the list turns its kinds

    connect(BOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(b.Get<QPushButton>("BCan"), &QPushButton::clicked, this, [this] { reject(); });
    connect(BEditTool, &QPushButton::clicked, this, [this] { RunHandler([this] { BEditToolClick(); }); });
    // clicked comes from the user's clicks and not from setChecked, so showing a chart's state in
    // the box does not write it back to the chart.
    connect(CBView3D, &QCheckBox::clicked, this, [this] { RunHandler([this] { CBView3DClick(); }); });
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { RunHandler([this] { TabControl1Change(); }); });
    connect(LBTool, &QListWidget::currentRowChanged, this, [this] { RunHandler([this] { LBToolClick(); }); });
    // A double click answers like the Add button, but only while a class is selected.
    connect(LBTool, &QListWidget::itemDoubleClicked, this, [this] {
        if (SelectedTool()) SetModalResult(mrOk);
    });
}

TDuvToolsGallery::~TDuvToolsGallery()
{
    // A gallery that was never shown has only its built size, which must not replace the one
    // stored earlier.
    if (shown_) SaveFormSize(this, "ToolsGallery");
    // Freed here, in the destructor's body, while PanelDemos still exists; Qt deletes child
    // widgets later, in the base destructor.
    FreeDemo();
}

const TControlTable& TDuvToolsGallery::Table() { return ToolsGalleryTable(); }

bool TDuvToolsGallery::AcceptTool(int index)
{
    // index counts in the class list, not in the rows shown. A sample is built for the test and
    // freed on return.
    const std::unique_ptr<TDuvCustomTool> tool = SampleTool(*Classes().ToolClassAt(index));
    const bool series = dynamic_cast<TDuvCustomToolSeries*>(tool.get()) != nullptr;
    const bool axis = dynamic_cast<TDuvCustomToolAxis*>(tool.get()) != nullptr;
    switch (TabControl1->currentIndex()) {
        case 0: return series;
        case 1: return axis;
        case 2: return !series && !axis;
        // Serves the tab that lists everything, and also a gallery without tabs, whose
        // currentIndex() is -1.
        default: return true;
    }
}

void TDuvToolsGallery::AddTool(const TClassInfo& toolClass)
{
    const std::unique_ptr<TDuvCustomTool> tool = SampleTool(toolClass);
    // The class name stands in when there is no sample or its description is empty, so that a row
    // is not left blank.
    AddTool(toolClass, tool && !tool->GetDescription().empty() ? tool->GetDescription() : toolClass.Name());
}

void TDuvToolsGallery::AddTool(const TClassInfo& toolClass, const std::string& caption)
{
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ToolClassPicture(toolClass))),
                                     QString::fromStdString(caption));
    // Only the address is stored, so the class info must outlive the list.
    item->setData(kToolClassRole, QVariant::fromValue(reinterpret_cast<quintptr>(&toolClass)));
    // Blocked so that a row change caused by the insertion does not run LBToolClick and build a
    // demo in the middle of filling.
    const QSignalBlocker quiet(LBTool);
    LBTool->addItem(item);
}

// Leaves the list without a selection made by itself. As the list's signals are blocked meanwhile,
// the summary and the Add button are reset by hand, and callers select a row afterwards.
void TDuvToolsGallery::FillTools()
{
    {
        const QSignalBlocker quiet(LBTool);
        LBTool->clear();
    }
    for (int i = 0; i < Classes().Count(); ++i)
        if (AcceptTool(i)) AddTool(*Classes().ToolClassAt(i));
    MemoDesc->clear();
    BOk->setEnabled(false);
}

const TClassInfo* TDuvToolsGallery::SelectedTool() const
{
    return LBTool->currentRow() >= 0 ? ItemClass(LBTool->currentItem()) : nullptr;
}

void TDuvToolsGallery::FormShow()
{
    // The count test keeps a second showing from adding the tabs again.
    if (StandardTabs && TabControl1->count() == 0) {
        // The first tab added becomes the current one and would emit currentChanged, which would
        // fill the list too early.
        const QSignalBlocker quiet(TabControl1);
        // The order is tied to the case numbers in AcceptTool: 0 series, 1 axis, 2 other. The tab
        // added after the loop is 3 and falls to its default branch.
        for (const std::string& tab : {DuvMsgSeries, std::string("Axis"), DuvMsgGalleryOther})
            TabControl1->addTab(QString::fromStdString(tab));
        TabControl1->addTab(QString::fromStdString(DuvMsgAll));
    }
    // The list's column is as wide as its tabs: beside a demo it would otherwise hide them
    // behind scroll arrows.
    TabControl1->setMinimumWidth(TabControl1->sizeHint().width());
    FillTools();
    const bool demos = static_cast<bool>(DemosFactory());
    PanelDemos->setVisible(demos);
    CBView3D->setVisible(demos);
    // Without a demo panel the list needs less width. This comes before LoadFormSize, so that a
    // stored size has the last word.
    if (!demos) resize(300, height());
    LoadFormSize(this, "ToolsGallery");
    shown_ = true;
    TranslateControl(this);
    if (LBTool->count() > 0) {
        LBTool->setCurrentRow(0);
        // Called directly because setCurrentRow(0) emits nothing when row 0 is already current.
        LBToolClick();
    }
}

void TDuvToolsGallery::TabControl1Change()
{
    FillTools();
    if (LBTool->count() > 0) {
        LBTool->setCurrentRow(0);
        LBToolClick();
    }
}

void TDuvToolsGallery::FreeDemo()
{
    // The chart lives as long as demo_, so the pointer to it is cleared first and never refers to
    // a freed chart.
    demoChart_ = nullptr;
    demo_.reset();
}

void TDuvToolsGallery::LBToolClick()
{
    const TClassInfo* cls = SelectedTool();
    BOk->setEnabled(cls != nullptr);
    BEditTool->setVisible(false);
    // The old demo must go before the new one is built: both use PanelDemos, and the search below
    // would otherwise find the old chart.
    FreeDemo();
    if (!cls) {
        MemoDesc->clear();
        CBView3D->setVisible(false);
        return;
    }
    const std::unique_ptr<TDuvCustomTool> tool = SampleTool(*cls);
    MemoDesc->setPlainText(QString::fromStdString(tool ? tool->GetSummary() : std::string()));
    // Without a factory there is nothing to demonstrate, and FormShow has already hidden the panel
    // and the 3D box.
    if (!DemosFactory()) return;
    demo_ = DemosFactory()(*this, PanelDemos, *cls);
    TranslateControl(PanelDemos);
    // Chart windows are told apart from the demo's buttons by their type, not by Qt's lookup.
    for (QWidget* widget : PanelDemos->findChildren<QWidget*>())
        if (auto* host = dynamic_cast<TDuvPanelHost*>(widget))
            if ((demoChart_ = dynamic_cast<TCustomChart*>(&host->Panel()))) break;
    // A demo may contain no chart; then there is nothing to turn to 3D and the Edit button stays
    // hidden.
    CBView3D->setVisible(demoChart_ != nullptr);
    if (!demoChart_) return;
    SetCheckedQuietly(CBView3D, demoChart_->View3D());
    BEditTool->setVisible(ShowEditButton);
}

void TDuvToolsGallery::CBView3DClick()
{
    if (demoChart_) demoChart_->SetView3D(CBView3D->isChecked());
}

void TDuvToolsGallery::BEditToolClick()
{
    // Edits the first tool of the demo's chart; a chart without tools is left alone.
    if (demoChart_ && demoChart_->Tools()->Count() > 0)
        ChartEditorServices().EditTool(this, *demoChart_->Tools()->GetTool(0));
}
