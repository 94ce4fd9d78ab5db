/*
 * Lets the user try themes, palettes, fonts and colour schemes on a chart, and hosts the same form
 * inside the chart editor. The tree of themes drives everything: ShowNode copies the target chart
 * to the preview, applies the node's theme there and brings the palette grid and the gallery into
 * line. A theme or palette reaches the target when OK is clicked, while fonts and colour schemes
 * are written to target and preview at once. The enabled state of OK doubles as the record of a
 * pending change, which FormCloseQuery reads.
 */
#include "chart/editor/DuvThemeEditor.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QAction>
#include <algorithm>
#include <QFontDatabase>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "chart/editor/DuvEditCha.h"
#include "platform/ui/NamedControls.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/EditChart.h"
#include "chart/editor/DuvThemes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/series/Series.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvDraw3D.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The selector shows its choices on a preview copy of the chart before they are applied.
constexpr const char* kScheme = "a part of the colour scheme, applied with its list and offset together";

const TControlTable& ThemeSelectorTable()
{
    using K = TControlKind;
    // The theme tree and the two preview areas are missing here because the constructor makes them
    // and adds them to LayoutThemes and LayoutPreview. Rows of kind Custom name the widget class
    // in Class, which must fit the type the constructor asks for. The Unbound texts tell why a
    // control has a handler instead of a property.
    static const TControlTable table{
        .Name = "ChartThemeSelector",
        .Caption = "Chart Theme Selector",
        .DesignClient = {620, 440},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Theme pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabGallery", .Caption = "Gallery", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutGallery", .Parent = "TabGallery", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGalleryPanel1", .Accessible = "Themes gallery", .Parent = "LayoutGallery",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabPreview", .Caption = "Preview", .Parent = "PageControl1"},
            {.Kind = K::HBox, .Name = "LayoutPreview", .Parent = "TabPreview", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControl2", .Accessible = "Theme lists", .Parent = "LayoutPreview"},
            {.Kind = K::TabSheet, .Name = "TabThemes", .Caption = "Themes", .Parent = "PageControl2"},
            {.Kind = K::VBox, .Name = "LayoutThemes", .Parent = "TabThemes", .Margin = 0},
            {.Kind = K::TabSheet, .Name = "TabPalette", .Caption = "Palette", .Parent = "PageControl1"},
            {.Kind = K::HBox, .Name = "LayoutPalette", .Parent = "TabPalette"},
            {.Kind = K::VBox, .Name = "LayoutPaletteList", .Parent = "LayoutPalette", .Margin = 0},
            {.Kind = K::Label, .Name = "LabelPalette", .Caption = "&Color palette:", .Parent = "LayoutPaletteList",
             .Buddy = "LBPalette"},
            {.Kind = K::ListBox, .Name = "LBPalette", .Caption = "Color palette", .Parent = "LayoutPaletteList",
             .Stretch = 1, .Unbound = "picks a palette for the preview; its first line keeps the theme's own"},
            {.Kind = K::Custom, .Name = "ChartGrid1", .Accessible = "Palette colors", .Parent = "LayoutPalette",
             .Stretch = 1, .Class = "TChartGrid"},
            {.Kind = K::TabSheet, .Name = "TabFonts", .Caption = "Fonts", .Parent = "PageControl1"},
            {.Kind = K::HBox, .Name = "LayoutFonts", .Parent = "TabFonts"},
            {.Kind = K::VBox, .Name = "LayoutFontList", .Parent = "LayoutFonts", .Stretch = 1, .Margin = 0},
            {.Kind = K::Label, .Name = "LabelFontName", .Caption = "Font Name:", .Parent = "LayoutFontList",
             .Buddy = "LBFonts"},
            {.Kind = K::ListBox, .Name = "LBFonts", .Caption = "Font Name", .Parent = "LayoutFontList", .Stretch = 1,
             .Unbound = "gives every font of the chart the name chosen"},
            {.Kind = K::VBox, .Name = "LayoutFontSize", .Parent = "LayoutFonts", .Margin = 0},
            {.Kind = K::Label, .Name = "LabelSize", .Caption = "&Size:", .Parent = "LayoutFontSize", .Buddy = "SBFontUp"},
            {.Kind = K::Button, .Name = "SBFontUp", .Caption = "+", .Hint = "Larger fonts", .Parent = "LayoutFontSize"},
            {.Kind = K::Button, .Name = "SBFontDown", .Caption = "-", .Hint = "Smaller fonts", .Parent = "LayoutFontSize"},
            {.Kind = K::Stretch, .Name = "FontSizeGap", .Parent = "LayoutFontSize"},
            {.Kind = K::TabSheet, .Name = "TabColors", .Caption = "Colors", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutColors", .Parent = "TabColors"},
            {.Kind = K::Label, .Name = "LabelSchemes", .Caption = "Schemes:", .Parent = "LayoutColors", .Buddy = "LBColors"},
            {.Kind = K::ListBox, .Name = "LBColors", .Caption = "Schemes", .Parent = "LayoutColors", .Stretch = 1,
             .Unbound = kScheme},
            {.Kind = K::HBox, .Name = "LayoutOffset", .Parent = "LayoutColors", .Margin = 0},
            {.Kind = K::Label, .Name = "LabelOffset", .Caption = "&Offset:", .Parent = "LayoutOffset", .Buddy = "TBOffset"},
            {.Kind = K::TrackBar, .Name = "TBOffset", .Caption = "Offset", .Parent = "LayoutOffset", .Stretch = 1,
             .Min = 0, .Max = 4, .Frequency = 1, .Unbound = kScheme},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Theme selector buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::ToolButton, .Name = "SpeedView", .Caption = "View", .Parent = "LayoutButtons"},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BSaveAs", .Caption = "&Save as...", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

// Data kept on the tree's nodes: the image number identifies a node to the gallery, and the theme
// class is a bare pointer set on the standard themes only.
constexpr int kImageRole = Qt::UserRole;
constexpr int kThemeClassRole = Qt::UserRole + 1;

// A chart becomes a copy of the source with its points, whatever fed them.
void CopyChart(TCustomChart* destination, TCustomChart* source, TComponent* owner)
{
    CloneChartContents(destination, source, owner, true);
    // The copies are named afresh; the legend names them as the chart does.
    const int count = std::min(destination->CountSeries(), source->CountSeries());
    // Runs to the smaller of the two counts, so neither chart is asked for a series it lacks. A
    // copy that already has a title keeps it.
    for (int i = 0; i < count; ++i) {
        TCustomChartSeries* copy = destination->GetSeries(i);
        if (copy->Title().empty()) copy->SetTitle(SeriesTitleOrName(*source->GetSeries(i), false));
    }
}

// The preview turns with the mouse once the rotate tool's library has registered its class.
void AddRotateTool(TCustomChart* chart)
{
    const TClassInfo* rotate = GetClass("TRotateTool");
    // Without the registered class the preview simply does not turn.
    if (!rotate) return;
    auto* tool = dynamic_cast<TDuvCustomTool*>(rotate->Create(chart));
    if (tool) tool->SetParentChart(chart);
}

// Draws each schemes list item as its row of colour boxes; the item's text stays its accessible text.
class TSchemeDelegate : public QStyledItemDelegate {
public:
    // The selector is not owned. Colours are asked from it at each paint, so a changed colour
    // needs a repaint of the list and no change to its items.
    TSchemeDelegate(QObject* parent, const TChartThemeSelector* selector) : QStyledItemDelegate(parent), selector_(selector) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The base class's paint is not called, so the highlight of the selected row has to be
        // drawn here.
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        TDuvCanvas3D canvas;
        canvas.SetBufferedDisplay(false);
        canvas.SetCanvas(painter);
        const QRect r = option.rect;
        // QRect's right and bottom are the last pixels inside, while the boxes are worked out from
        // edges one past them. A row 100 wide from 0 has right() 99 and is passed on as 100.
        DrawSchemeRow(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, selector_->SchemeColors(index.row()));
        // The painter belongs to the view, so the canvas lets go of it before it goes out of
        // scope.
        canvas.SetCanvas(nullptr);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A fixed height of 24 leaves boxes 20 high, since SchemeBoxRect keeps 2 free above and
        // below.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 24};
    }

private:
    const TChartThemeSelector* selector_;
};

// The path walks through nested properties, as in "Legend.Frame.Color", and the value found is
// read as a colour number.
TColor ColorAt(TCustomChart* chart, const char* path)
{
    return static_cast<TColor>(GetPropValue(chart, path).AsInteger());
}

}  // namespace

// Gives the first unused theme name without its extension. With "My Theme.duv" and "My Theme
// 1.duv" in the folder the result is "My Theme 2". The file is not created, so the name is free
// only at the moment of the test.
std::string FreeThemeName(const std::string& folder)
{
    const QDir dir(QString::fromStdString(folder));
    std::string name = "My Theme";
    for (int i = 1; dir.exists(QString::fromStdString(name + ".duv")); ++i) name = "My Theme " + std::to_string(i);
    return name;
}

// Each box takes an equal share of the width less a left margin of 2, and gives up 2 of its share
// as the gap. Five boxes in 102 pixels: 100 / 5 - 2 = 18. No boxes give 0, which avoids the
// division. A very narrow item gives a negative width: 10 pixels for five boxes make 8 / 5 - 2 =
// -1.
int SchemeBoxWidth(int itemWidth, int count) { return count > 0 ? (itemWidth - 2) / count - 2 : 0; }

// Drawing and hit testing must agree on this layout. In an item from 0 to 102 with five boxes, box
// 1 starts at 1 * 20 + 2 = 22 and ends at 40.
TRect SchemeBoxRect(const TRect& item, int count, int index)
{
    const int w = SchemeBoxWidth(item.Right - item.Left, count);
    const int left = item.Left + index * (w + 2) + 2;
    return TRect{left, item.Top + 2, left + w, item.Top + 2 + (item.Bottom - item.Top - 4)};
}

// Draws one box per colour, outlined in black. The number of colours sets the box width, and an
// empty list draws nothing.
void DrawSchemeRow(TDuvCanvas& canvas, const TRect& item, const std::vector<TColor>& colors)
{
    const int n = static_cast<int>(colors.size());
    TDuvPen outline;
    outline.SetColor(clBlack);
    canvas.AssignPenColor(outline, clBlack);
    canvas.Brush().SetStyle(bsSolid);
    for (int i = 0; i < n; ++i) {
        canvas.Brush().SetColor(colors[static_cast<std::size_t>(i)]);
        const TRect box = SchemeBoxRect(item, n, i);
        canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
    }
}

// The inverse of SchemeBoxRect, for an x counted from the item's left edge. With boxes 18 wide, x
// = 25 gives 23 / 20 = 1 with a remainder of 3, so box 1 is hit; x = 41 leaves a remainder of 19,
// which falls in the gap and gives -1.
int SchemeBoxAt(const TRect& item, int count, int x)
{
    const int w = SchemeBoxWidth(item.Right - item.Left, count);
    // The margin has to be ruled out before dividing: C++ rounds towards zero, so x = 1 would give
    // index 0 and count as a hit on the first box.
    if (count <= 0 || w <= 0 || x < 2) return -1;
    const int index = (x - 2) / (w + 2);
    // The two pixels between boxes and anything past the last box hit nothing.
    if (index >= count || (x - 2) % (w + 2) >= w) return -1;
    return index;
}

TChartThemeSelector::TChartThemeSelector(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(ThemeSelectorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabGallery = b.Control("TabGallery");
    TabPreview = b.Control("TabPreview");
    ChartGalleryPanel1 = b.Get<TChartGalleryPanel>("ChartGalleryPanel1");
    SpeedView = b.Get<QToolButton>("SpeedView");
    BSaveAs = b.Get<QPushButton>("BSaveAs");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    SetOKCancelPanel(nullptr);
    TabPalette = b.Control("TabPalette");
    TabFonts = b.Control("TabFonts");
    TabColors = b.Control("TabColors");
    LBPalette = b.Get<QListWidget>("LBPalette");
    ChartGrid1 = b.Get<TChartGrid>("ChartGrid1");
    LBFonts = b.Get<QListWidget>("LBFonts");
    SBFontUp = b.Get<QPushButton>("SBFontUp");
    SBFontDown = b.Get<QPushButton>("SBFontDown");
    LBColors = b.Get<QListWidget>("LBColors");
    TBOffset = b.Get<QSlider>("TBOffset");
    // The list is the delegate's parent and deletes it; the delegate reads the colours back from
    // this form.
    LBColors->setItemDelegate(new TSchemeDelegate(LBColors, this));
    LBColors->setCursor(Qt::PointingHandCursor);
    // An item view receives its mouse events on the viewport, so the filter goes there and not on
    // the list.
    LBColors->viewport()->installEventFilter(this);
    ChartGrid1->SetShowLabels(false);
    ChartGrid1->SetShowColors(true);
    ChartGrid1->SetShowSeriesTitles(false);

    // The tree is made by hand and named as the table would name it.
    LBThemes = new QTreeWidget(b.Control("TabThemes"));
    LBThemes->setObjectName("LBThemes");
    LBThemes->setAccessibleName("Themes");
    LBThemes->setHeaderHidden(true);
    LBThemes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBThemes->setMouseTracking(true);
    b.Layout("LayoutThemes")->addWidget(LBThemes);
    // Made after the buttons below: without this the list would come only after "Save as...".
    QWidget::setTabOrder(b.Get<QTabWidget>("PageControl2")->tabBar(), LBThemes);
    b.Control("PageControl2")->setMaximumWidth(180);

    // This form owns the chart, while the host widget made below only shows it. The destructor
    // relies on that split and deletes the hosts first.
    preview_ = std::make_unique<TChart>();
    preview_->SetName("PreviewChart");
    preview_->SetDefaultCanvas("TGDIPlusCanvas");
    preview_->SelectCanvasClass();
    preview_->SetAllowZoom(false);
    preview_->SetAllowPanning(TPanningMode::pmNone);
    previewHost_ = new TDuvPanelHost(*preview_, TabPreview);
    previewHost_->setObjectName("PreviewChart");
    previewHost_->setAccessibleName("Theme preview");
    static_cast<QBoxLayout*>(b.Layout("LayoutPreview"))->addWidget(previewHost_, 1);

    // Holds no chart of its own: its paint event draws a shrunken picture of the preview. Only one
    // of the two hosts is visible at a time, as ApplyScaling decides.
    scaled_ = std::make_unique<TDraw3D>();
    scaled_->SetName("ScaledChart");
    scaled_->SetDefaultCanvas("TGDIPlusCanvas");
    scaled_->SelectCanvasClass();
    scaled_->SetView3D(false);
    scaled_->OnPaint = TDraw3DPaintEvent(this, &TChartThemeSelector::ScaledChartPaint);
    scaledHost_ = new TDuvPanelHost(*scaled_, TabPreview);
    scaledHost_->setObjectName("ScaledChart");
    scaledHost_->setAccessibleName("Scaled theme preview");
    static_cast<QBoxLayout*>(b.Layout("LayoutPreview"))->addWidget(scaledHost_, 1);

    ViewMenu = new QMenu(this);
    ViewMenu->setObjectName("PopupView");
    View3D = ViewMenu->addAction("&View 3D");
    View3D->setObjectName("View3D");
    View3D->setCheckable(true);
    ScaleView = ViewMenu->addAction("&Scale");
    ScaleView->setObjectName("Scale");
    ScaleView->setCheckable(true);
    // Ticked from the start, so the first ShowNode, through ApplyScaling, shows the scaled
    // picture.
    ScaleView->setChecked(true);
    SpeedView->setMenu(ViewMenu);
    SpeedView->setPopupMode(QToolButton::InstantPopup);

    ChartGalleryPanel1->SetNumCols(2);
    ChartGalleryPanel1->SetDisplaySub(false);
    ChartGalleryPanel1->SetView3D(false);
    ChartGalleryPanel1->setStyleSheet("background: white");

    BSaveAs->setEnabled(false);
    // Disabled means that nothing waits to be applied; FormCloseQuery relies on this state.
    BOK->setEnabled(false);
    BCancel->setDefault(true);
    // Chosen before the page signal is connected, so the page handler does not run during
    // construction.
    PageControl1->setCurrentWidget(TabPreview);

    connect(LBThemes, &QTreeWidget::currentItemChanged, this,
            [this] { RunHandler([this] { LBThemesChange(); }); });
    // BOKClick turns the button off once the change is applied, so a close query that follows has
    // nothing to ask about. The embedded form applies in the same way but stays open.
    connect(BOK, &QPushButton::clicked, this, [this] {
        RunHandler([this] { BOKClick(); });
        if (!embedded_) done(mrOk);
    });
    connect(BSaveAs, &QPushButton::clicked, this, [this] { RunHandler([this] { BSaveAsClick(); }); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    connect(ScaleView, &QAction::triggered, this, [this] { RunHandler([this] { ScaleClick(); }); });
    connect(View3D, &QAction::triggered, this, [this] { RunHandler([this] { View3DClick(); }); });
    // The gallery and the colour grid report through event members instead of Qt signals; the
    // destructor has to clear the gallery's.
    ChartGalleryPanel1->OnChangeChart = TNotifyEvent(this, &TChartThemeSelector::ChartGalleryPanel1ChangeChart);
    ChartGalleryPanel1->OnSelectedChart = TNotifyEvent(this, &TChartThemeSelector::ChartGalleryPanel1SelectedChart);
    connect(LBPalette, &QListWidget::itemClicked, this, [this] { RunHandler([this] { LBPaletteClick(); }); });
    ChartGrid1->OnChangeColor = TChartGridNotifyEvent(this, &TChartThemeSelector::ChartGrid1ChangeColor);
    connect(LBFonts, &QListWidget::itemClicked, this, [this] { RunHandler([this] { LBFontsClick(); }); });
    connect(SBFontUp, &QPushButton::clicked, this, [this] { RunHandler([this] { SBFontUpClick(); }); });
    connect(SBFontDown, &QPushButton::clicked, this, [this] { RunHandler([this] { SBFontDownClick(); }); });
    connect(LBColors, &QListWidget::itemClicked, this, [this] { RunHandler([this] { LBColorsClick(); }); });
    connect(TBOffset, &QSlider::valueChanged, this, [this] { RunHandler([this] { TBOffsetChange(); }); });
}

// Picks the double click on the schemes list out of the events and passes on its x in viewport
// coordinates. Returning true keeps the list from handling the click as well; other events go on
// to the base form.
bool TChartThemeSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (LBColors && watched == LBColors->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        RunHandler([this, x] { LBColorsDblClick(x); });
        return true;
    }
    return TDuvEditorForm::eventFilter(watched, event);
}

TChartThemeSelector::~TChartThemeSelector()
{
    // The gallery's charts go before the panel that lays them out.
    ChartGalleryPanel1->OnChangeChart = {};
    // With both events cleared, removing the charts cannot call back into a form that is being
    // destroyed.
    ChartGalleryPanel1->OnSelectedChart = {};
    ChartGalleryPanel1->ClearCharts();
    // The grid is a child widget and is deleted after this class's members, so it must drop the
    // palette series before that member goes.
    ChartGrid1->SetSeries(nullptr);
    // The hosts refer to charts held by members of this form. Left to Qt's parent cleanup they
    // would be deleted after those charts, so they are deleted here.
    delete scaledHost_;
    delete previewHost_;
}

const TControlTable& TChartThemeSelector::Table() { return ThemeSelectorTable(); }

// Makes the variant that sits on a sheet of the chart editor. It has no "Cancel", its OK reads as
// apply, and embedded_ keeps that button from closing the form. Placing the form on its sheet is
// left to the caller.
TChartThemeSelector* TChartThemeSelector::CreateEmbedded(QWidget* owner, TCustomChart* chart)
{
    auto* selector = new TChartThemeSelector(owner);
    selector->target_ = chart;
    selector->embedded_ = true;
    selector->BCancel->hide();
    // "OK" takes the place "Cancel" had, and applies without closing anything.
    auto* buttons = static_cast<QBoxLayout*>(selector->Built().Layout("LayoutButtons"));
    // Removing and adding again moves the button to the end of the row.
    buttons->removeWidget(selector->BOK);
    buttons->addWidget(selector->BOK);
    SetCaption(selector->BOK, DuvMsgApply);
    selector->SetAlign(alClient);
    selector->Built().Control("PageControl2")->setMaximumWidth(100);
    return selector;
}

// Gives -1 for a null node, which is also the number the group nodes "Standard" and "Custom"
// carry.
int TChartThemeSelector::ImageOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kImageRole).toInt() : -1;
}

// Rebuilds the tree with three roots: the current chart, the standard themes from ThemesList and
// the theme files of the folder. Image numbers run on from the standard themes to the custom ones:
// with 3 standard themes the custom files get 3, 4 and so on, so one number identifies a node in
// either group.
void TChartThemeSelector::FillThemes()
{
    // Clearing and filling change the current item, which would run LBThemesChange on a half-built
    // tree.
    const QSignalBlocker blocker(LBThemes);
    LBThemes->clear();
    auto addRoot = [this](const std::string& text) {
        auto* node = new QTreeWidgetItem(LBThemes, QStringList{QString::fromStdString(text)});
        node->setData(0, kImageRole, -1);
        return node;
    };
    current_ = addRoot(DuvMsgCurrent);
    current_->setData(0, kImageRole, CurrentThemeImage);
    standard_ = addRoot(DuvMsgGalleryStandard);
    for (int i = 0; ThemesList && i < ThemesList->Count(); ++i) {
        const TClassInfo* themeClass = ThemesList->ThemeAt(i);
        // The description can only be asked of an instance, so one is made for that purpose and
        // dropped at the end of the pass.
        std::unique_ptr<TPersistent> created(themeClass->Create(nullptr));
        std::string description;
        if (auto* theme = dynamic_cast<TChartTheme*>(created.get())) theme->Description(description);
        auto* node = new QTreeWidgetItem(standard_, QStringList{QString::fromStdString(description)});
        node->setData(0, kImageRole, i);
        // Keeps the class itself, so ApplyNodeTheme needs no search by name or number.
        node->setData(0, kThemeClassRole, QVariant::fromValue(static_cast<const void*>(themeClass)));
    }
    standard_->setExpanded(true);
    custom_ = addRoot("Custom");
    const std::string folder = ThemesFolder();
    // Without a folder the "Custom" root stays, with no children.
    if (!folder.empty()) {
        const int first = standard_->childCount();
        QStringList names;
        for (const QString& file : QDir(QString::fromStdString(folder)).entryList({"*.duv"}, QDir::Files))
            names.push_back(QFileInfo(file).completeBaseName());
        // By name without the extension, so "My Theme" comes before "My Theme 1".
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (int i = 0; i < names.size(); ++i) {
            auto* node = new QTreeWidgetItem(custom_, QStringList{names[i]});
            node->setData(0, kImageRole, first + i);
        }
    }
    // The list is as wide as its longest name needs (up to twice the designed width): cut
    // names could not be told apart.
    auto* pages = findChild<QWidget*>("PageControl2");
    // The space needed besides the text: both frame edges, the scroll bar whether shown or not,
    // and 16 to spare.
    const int frame = 2 * LBThemes->frameWidth() + LBThemes->verticalScrollBar()->sizeHint().width() + 16;
    int widest = 0;
    for (QTreeWidgetItemIterator it(LBThemes); *it; ++it)
        widest = std::max(widest, LBThemes->fontMetrics().horizontalAdvance((*it)->text(0)));
    // Two indentations are counted because the themes sit one level below their root.
    const int wanted = LBThemes->indentation() * 2 + widest + frame;
    // A wanted width of 240 sets both limits to 240. At 120 the list may still grow to 180, and at
    // 500 both limits stop at 360.
    if (pages) pages->setMaximumWidth(std::clamp(wanted, 180, 360));
    if (pages) pages->setMinimumWidth(std::clamp(wanted, 0, 360));
}

// Finds the node for a gallery chart's tag. The roots' own -1 is not searched, and a number that
// no node carries gives null.
QTreeWidgetItem* TChartThemeSelector::NodeOfImage(int image) const
{
    if (image == CurrentThemeImage) return current_;
    for (QTreeWidgetItem* root : {standard_, custom_}) {
        for (int i = 0; root && i < root->childCount(); ++i)
            if (ImageOf(root->child(i)) == image) return root->child(i);
    }
    return nullptr;
}

// Applies the theme a node stands for to the given chart, be it the preview, the target or a
// gallery copy. The node's parent tells a theme class from a theme file; the "Current" node and
// the group nodes have neither parent and change nothing.
void TChartThemeSelector::ApplyNodeTheme(const QTreeWidgetItem* node, TCustomChart* chart) const
{
    if (!node || !chart) return;
    if (node->parent() == standard_) {
        const auto* themeClass = static_cast<const TClassInfo*>(node->data(0, kThemeClassRole).value<const void*>());
        // The palette chosen on the "Palette" page goes with the theme; its first line keeps the
        // theme's own. A list not yet filled (row -1) gives -2: the theme's colours stay, kept as
        // the chart's own palette.
        const int row = LBPalette->currentRow();
        if (themeClass) ApplyChartTheme(*themeClass, chart, row != 0 ? row - 1 : -1);
    } else if (node->parent() == custom_) {
        // The folder is joined with "/", which every platform this program runs on accepts.
        ThemesList->ApplyThemeFile(chart, ThemesFolder() + "/" + node->text(0).toStdString() + ".duv");
    }
}

void TChartThemeSelector::FormShow()
{
    FillThemes();
    {
        // Blocked because ShowNode is called by hand just below; the signal would copy the chart a
        // second time.
        const QSignalBlocker blocker(LBThemes);
        LBThemes->setCurrentItem(current_);
    }
    ShowNode(current_);
    BOK->setEnabled(false);
    TDuvEditorForm::FormShow();
}

void TChartThemeSelector::LBThemesChange() { ShowNode(LBThemes->currentItem()); }

// Brings the whole form in line with a node: preview, 3D tick, buttons, palette grid and gallery
// selection. The tree, the gallery, the first show and the first line of the palette list all come
// through here.
void TChartThemeSelector::ShowNode(QTreeWidgetItem* node)
{
    // Group nodes show nothing. A childless root needs the second test: an empty "Custom" has no
    // children and no parent, just like "Current", which is let through.
    if (!node || node->childCount() > 0 || (!node->parent() && node != current_)) return;
    if (node == current_) {
        if (target_) CopyChart(preview_.get(), target_, preview_.get());
        AddRotateTool(preview_.get());
        // Needed here as well as on the menu click, because the scaled picture is taken at the
        // target's size, which ApplyScaling sets on the preview.
        ApplyScaling();
        // On "Current" the tick follows the chart. For a theme it is the other way round: the
        // preview follows the tick, whatever the theme itself sets.
        preview_->SetView3D(target_ ? target_->View3D() : preview_->View3D());
        SetCheckedQuietly(View3D, target_ && target_->View3D());
        // The chart's own look leaves nothing to apply.
        BOK->setEnabled(false);
    } else {
        // The preview starts from the chart each time, so themes never pile up on it.
        if (target_) CopyChart(preview_.get(), target_, preview_.get());
        AddRotateTool(preview_.get());
        ApplyNodeTheme(node, preview_.get());
        preview_->SetView3D(View3D->isChecked());
        BOK->setEnabled(true);
    }
    // Saving writes the target chart, not the preview, so it is offered only while the tree stands
    // on the chart's own look.
    BSaveAs->setEnabled(node == current_);
    RepaintScaled();
    // The palette may have changed with the theme. This returns at once if the "Palette" page was
    // never opened.
    FillPaletteGrid();
    SelectGalleryChart();
}

// Repeats on the target what the preview showed. A theme is applied afresh instead of being copied
// back, so the target keeps its own series and points. Turning the button off at the end marks the
// change as done.
void TChartThemeSelector::BOKClick()
{
    if (!target_) return;
    QTreeWidgetItem* node = LBThemes->currentItem();
    if (node && node != current_)
        ApplyNodeTheme(node, target_);
    else
        TakePreviewPalette();
    // The tick decides, as it did on the preview: a theme's own 3D setting does not.
    target_->SetView3D(View3D->isChecked());
    BOK->setEnabled(false);
}

// Carries the preview's palette over to the target. Index and colours are both compared, because a
// colour edited in the grid changes CustomPalette and leaves the index as it was. With both equal
// the target is not touched or redrawn.
void TChartThemeSelector::TakePreviewPalette()
{
    // "Current" has no theme, but a palette chosen on the "Palette" page shows on the preview.
    if (preview_->ColorPaletteIndex() == target_->ColorPaletteIndex() && preview_->CustomPalette == target_->CustomPalette)
        return;
    target_->StorePaletteIndex(preview_->ColorPaletteIndex());
    target_->CustomPalette = preview_->CustomPalette;
    // Comes after both assignments, so the default colours are worked out from the new palette.
    target_->ResolveDefaultColors();
    target_->Invalidate();
}

bool TChartThemeSelector::FormCloseQuery()
{
    // A disabled OK means that no change is pending, so the form may close without a question.
    if (!BOK->isEnabled()) return true;
    switch (UiServices().MessageDlg(DuvMsgApplyChanges, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes:
        BOKClick();
        // BOKClick returns early without a target and leaves the button enabled; the form then
        // stays open.
        return !BOK->isEnabled();
    case mrNo:
        // The refused change is forgotten, so a second close query does not ask again.
        BOK->setEnabled(false);
        return true;
    // Cancel, or an answer other than yes and no, keeps the form open with its change still
    // pending.
    default:
        return false;
    }
}

// Saves the look of the target chart as a theme file and lists it under "Custom". The first save
// asks for a folder and records it in the editor's settings. Cancelling the folder or the name
// question, or an empty name, ends the call before a file is written.
void TChartThemeSelector::BSaveAsClick()
{
    if (!target_) return;
    std::string folder = ThemesFolder();
    if (folder.empty()) {
        if (!SelectFolder(DuvMsgSelectDatabaseFolder, "", folder)) return;
        WriteEditorString("VCLThemesPath", folder);
    }
    // A folder that was recorded earlier may be gone by now; nothing is saved then.
    if (folder.empty() || !QDir(QString::fromStdString(folder)).exists()) return;
    // Offered as the starting text of the question; the user may type another name.
    std::string name = FreeThemeName(folder);
    if (!UiServices().InputQuery(DuvMsgNewChart, "Chart Name:", name) || name.empty()) return;
    // The name is a file of the folder, never a path that leads out of it.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        UiServices().ShowError("A theme name cannot contain a folder: " + name);
        return;
    }
    // The look only: a theme file carries no points.
    SaveChartToFile(*target_, folder + "/" + name, false, false);
    const QString text = QString::fromStdString(name);
    // Saving under a listed name needs no second node. Letter case is ignored, as it is in the
    // sorting of FillThemes.
    for (int i = 0; i < custom_->childCount(); ++i)
        if (custom_->child(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) return;
    auto* node = new QTreeWidgetItem(custom_, QStringList{text});
    // The new node is already counted, hence the -1. With 3 standard themes and 2 custom ones
    // before it, it gets 3 + 3 - 1 = 5, the next number after 3 and 4. It stands last until the
    // tree is filled again.
    node->setData(0, kImageRole, standard_->childCount() + custom_->childCount() - 1);
    custom_->setExpanded(true);
}

// Switches between the live preview and the scaled picture, so exactly one host is visible.
void TChartThemeSelector::ApplyScaling()
{
    const bool scale = ScaleView->isChecked();
    // When scaled, the preview takes the target's size, at least 1 by 1, so that it is laid out as
    // the real chart would be.
    if (scale && target_) preview_->SetBounds(0, 0, std::max(1, target_->Width()), std::max(1, target_->Height()));
    previewHost_->setVisible(!scale);
    scaledHost_->setVisible(scale);
}

// Renders the preview at the target's full size and then shrinks the image. Text and lines
// therefore shrink with the chart, where drawing directly at the small size would lay them out
// anew.
QImage TChartThemeSelector::ScaledPicture(int width, int height)
{
    QImage scaled(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    // Without a target the requested size is used, and the picture keeps its scale.
    const int w = target_ ? std::max(1, target_->Width()) : scaled.width();
    const int h = target_ ? std::max(1, target_->Height()) : scaled.height();
    const std::unique_ptr<QImage> picture = preview_->RenderBitmap(clWhite, TRect{0, 0, w, h}, 0);
    // If no picture could be rendered, the caller still gets an image of the size asked for, plain
    // white.
    if (!picture) {
        scaled.fill(Qt::white);
        return scaled;
    }
    // Brings the source to the same pixel format as the destination before resampling.
    const QImage source = picture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ResampleBitmap(source, scaled);
    return scaled;
}

void TChartThemeSelector::ScaledChartPaint(TObject*, const TRect& rect)
{
    const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    // An empty box has nothing to draw.
    if (w <= 0 || h <= 0) return;
    // The chart keeps its own proportions inside the box, centred: a long strip stays a strip.
    TRect fit{0, 0, w, h};
    if (target_) fit = ProportionalPreviewRect(w, h, std::max(1, target_->Width()), std::max(1, target_->Height()));
    // The offset centres the picture: if the fitted size is 400 by 100 in a box of 400 by 300, it
    // starts (300 - 100) / 2 = 100 below the top.
    const int fw = fit.Right - fit.Left, fh = fit.Bottom - fit.Top;
    if (fw > 0 && fh > 0)
        scaled_->Canvas().DrawGraphic(rect.Left + (w - fw) / 2, rect.Top + (h - fh) / 2, ScaledPicture(fw, fh));
}

// Both are invalidated although one is hidden, so callers need not know which view is in use.
void TChartThemeSelector::RepaintScaled()
{
    preview_->Invalidate();
    scaled_->Invalidate();
}

void TChartThemeSelector::ScaleClick()
{
    ApplyScaling();
    RepaintScaled();
}

// The gallery's pictures are drawn with the tick's state, so they must be made again if that page
// is open. OK is enabled even on "Current", because BOKClick writes the tick to the target as
// well.
void TChartThemeSelector::View3DClick()
{
    preview_->SetView3D(View3D->isChecked());
    if (PageControl1->currentWidget() == TabGallery) FillGallery();
    BOK->setEnabled(true);
}

// Pages are filled when they are entered, so the lists of palettes, fonts and schemes cost nothing
// until someone looks at them. The gallery is drawn anew on each visit.
void TChartThemeSelector::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabGallery)
        FillGallery();
    else if (page == TabPalette)
        EnterPalette();
    else if (page == TabFonts)
        EnterFonts();
    else if (page == TabColors)
        EnterColors();
}

QTreeWidgetItem* TChartThemeSelector::SelectedNode() const { return LBThemes->currentItem(); }

void TChartThemeSelector::RepaintPreview() { RepaintScaled(); }

// Fills the palette list once and makes the series that feeds the colour grid. The grid can only
// show a series, so each palette colour becomes a point of this one.
void TChartThemeSelector::EnterPalette()
{
    if (LBPalette->count() == 0 && ChartPaletteNames) {
        TStringList names;
        ChartPaletteNames->AddNamesTo(names, true);
        const QSignalBlocker blocker(LBPalette);
        for (int i = 0; i < names.Count(); ++i) LBPalette->addItem(QString::fromStdString(names[i]));
        // From now on row 0 means the theme's own palette; until this page is opened the row is
        // -1, which ApplyNodeTheme treats differently.
        LBPalette->setCurrentRow(0);
    }
    if (!paletteSeries_) {
        paletteSeries_.reset(new TLineSeries(nullptr));
        paletteSeries_->MandatoryList()->SetName(DuvMsgIndex);
        ChartGrid1->SetSeries(paletteSeries_.get());
        ChartGrid1->SetShowSeriesTitles(false);
    }
    FillPaletteGrid();
}

// Puts the preview's colours into the grid, one point per colour with its index as both values. It
// is called whenever the preview changes, and does nothing until EnterPalette has made the series.
void TChartThemeSelector::FillPaletteGrid()
{
    if (!paletteSeries_) return;
    // An empty custom palette stands for the default one, which is shown in its place.
    const std::vector<TColor>& colors = preview_->CustomPalette.empty() ? DefaultColorPalette : preview_->CustomPalette;
    paletteSeries_->ClearPoints();
    for (std::size_t i = 0; i < colors.size(); ++i)
        paletteSeries_->AddPointXY(static_cast<double>(i), static_cast<double>(i), "", colors[i]);
    ChartGrid1->RecalcDimensions();
    if (ChartGrid1->model() && ChartGrid1->model()->columnCount() > 2) ChartGrid1->setColumnWidth(2, 90);
    // The grid claims the width of all its columns; the palette list beside it gives way.
    int columns = 0;
    for (int c = 0; ChartGrid1->model() && c < ChartGrid1->model()->columnCount(); ++c) columns += ChartGrid1->columnWidth(c);
    // Adds the row header, the frame and the scroll bar to the columns, so no column is cut off
    // when the scroll bar shows.
    ChartGrid1->setMinimumWidth(columns + ChartGrid1->verticalHeader()->width() + 2 * ChartGrid1->frameWidth() +
                                ChartGrid1->verticalScrollBar()->sizeHint().width());
    ChartGrid1->viewport()->update();
}

void TChartThemeSelector::LBPaletteClick()
{
    const int item = LBPalette->currentRow();
    if (item == 0) {
        ShowNode(SelectedNode());
    } else if (item > 0) {
        preview_->SetColorPaletteIndex(item - 1);
        RepaintPreview();
    }
    FillPaletteGrid();
    // Must come after ShowNode, which turns OK off when "Current" is selected.
    BOK->setEnabled(true);
}

// Takes a colour edited in the grid into the preview's palette; the target is left alone until OK.
void TChartThemeSelector::ChartGrid1ChangeColor(TCustomChartGrid*)
{
    TColor color = clNone;
    TChartSeries* series = ChartGrid1->CurrentColorSeries(color);
    if (!series) return;
    // Rows of the grid count the header rows too: with one header row, row 3 is palette entry 2.
    const int point = ChartGrid1->Row() - ChartGrid1->Model().HeaderRowCount();
    std::vector<TColor>& palette = preview_->CustomPalette;
    // The chart was using the default palette, so that is copied first; the other colours then
    // stay as they were.
    if (palette.empty()) palette = DefaultColorPalette;
    // A header row gives a negative entry, and a row past the palette has no colour to replace.
    if (point < 0 || point >= static_cast<int>(palette.size())) return;
    palette[static_cast<std::size_t>(point)] = color;
    // Series that take their colour from the palette get it worked out again.
    preview_->ResolveDefaultColors();
    RepaintPreview();
}

// Fills the font list on the first visit and then selects the font of the target's legend, which
// stands for the whole chart here. A font that is not installed leaves the selection as it was.
void TChartThemeSelector::EnterFonts()
{
    loadingFonts_ = true;
    // Ends the loading state on every way out, so an exception cannot leave the font buttons dead.
    TScopeGuard done([this] { loadingFonts_ = false; });
    if (LBFonts->count() == 0) {
        const QStringList families = QFontDatabase::families();
        for (const QString& family : families) {
            auto* item = new QListWidgetItem(family, LBFonts);
            // Each name shows in its own font, as tall as that font's text.
            item->setFont(QFont(family));
            item->setSizeHint(QSize(0, QFontMetrics(QFont(family)).height() + 2));
        }
    }
    if (target_) {
        const auto found = LBFonts->findItems(QString::fromStdString(target_->Legend()->Font()->Name()), Qt::MatchExactly);
        const QSignalBlocker blocker(LBFonts);
        if (!found.isEmpty()) LBFonts->setCurrentItem(found.first());
    }
}

// Fonts do not wait for OK: the name goes to every font of the target at once, and the preview
// gets the same call to stay in step.
void TChartThemeSelector::LBFontsClick()
{
    if (loadingFonts_ || !target_ || !LBFonts->currentItem()) return;
    const std::string name = LBFonts->currentItem()->text().toStdString();
    SetChartFontName(target_, name);
    // The preview is a copy: it shows the change too.
    SetChartFontName(preview_.get(), name);
    RepaintPreview();
}

void TChartThemeSelector::SBFontUpClick()
{
    if (loadingFonts_ || !target_) return;
    // The step is relative, so fonts of different sizes keep their differences. Target and preview
    // each get it once per click.
    ChangeChartFontSizes(target_, 1);
    ChangeChartFontSizes(preview_.get(), 1);
    RepaintPreview();
}

void TChartThemeSelector::SBFontDownClick()
{
    if (loadingFonts_ || !target_) return;
    // The counterpart of the step up, again on both charts.
    ChangeChartFontSizes(target_, -1);
    ChangeChartFontSizes(preview_.get(), -1);
    // Repaints as "+" does, so the smaller sizes show at once.
    RepaintPreview();
}

std::vector<TColor> TChartThemeSelector::SchemeColors(int item) const
{
    if (item == 0) return currentColors_;
    if (item > 0 && item <= static_cast<int>(ThemePalettes.size())) return ThemePalettes[static_cast<std::size_t>(item - 1)];
    return {};
}

void TChartThemeSelector::EnterColors()
{
    loadingColors_ = true;
    TScopeGuard done([this] { loadingColors_ = false; });
    if (LBColors->count() == 0) {
        LBColors->addItem("Current colors");
        for (std::size_t i = 0; i < ThemePalettes.size(); ++i) LBColors->addItem(QString("Scheme %1").arg(i + 1));
    }
    if (!target_) return;
    // The order matters: these five are compared position by position with the start of each
    // scheme.
    currentColors_ = {ColorAt(target_, "Legend.Color"), ColorAt(target_, "Legend.Frame.Color"),
                      ColorAt(target_, "Legend.Font.Color"), ColorAt(target_, "BackWall.Color"),
                      ColorAt(target_, "BottomWall.Color")};
    int selected = 0;
    for (std::size_t i = 0; i < ThemePalettes.size() && selected == 0; ++i) {
        const TThemePalette& scheme = ThemePalettes[i];
        if (scheme.size() >= 5 && std::equal(currentColors_.begin(), currentColors_.end(), scheme.begin())) {
            currentColors_ = scheme;
            selected = static_cast<int>(i) + 1;
        }
    }
    LBColors->setCurrentRow(selected);
    // The items did not change, only the colours the delegate asks for, so the list must be told
    // to repaint.
    LBColors->viewport()->update();
}

// Applies the selected scheme and the slider's offset together, since either one alone does not
// describe the result. Like the fonts, it goes to the target at once and to the preview alongside.
void TChartThemeSelector::ApplyScheme()
{
    if (!target_) return;
    const std::vector<TColor> colors = SchemeColors(std::max(0, LBColors->currentRow()));
    ApplyThemePalette(target_, colors, TBOffset->value());
    ApplyThemePalette(preview_.get(), colors, TBOffset->value());
    RepaintPreview();
}

void TChartThemeSelector::LBColorsClick()
{
    if (!loadingColors_) ApplyScheme();
}

void TChartThemeSelector::TBOffsetChange()
{
    // Moving the slider applies the selected scheme again with the new offset.
    if (!loadingColors_) ApplyScheme();
}

// Lets the user change the one colour that was double-clicked, in the current set or in a shared
// scheme, and then applies the scheme. The click's position is turned into a box by the same
// layout that drew it.
void TChartThemeSelector::LBColorsDblClick(int x)
{
    const int item = LBColors->currentRow();
    if (item < 0) return;
    std::vector<TColor> colors = SchemeColors(item);
    const QRect r = LBColors->visualItemRect(LBColors->item(item));
    // The row's rectangle is moved to 0, so the x must be taken relative to its left edge, which
    // differs from 0 when the list is scrolled sideways.
    const int box = SchemeBoxAt(TRect{0, 0, r.width(), r.height()}, static_cast<int>(colors.size()), x - r.left());
    if (box < 0) return;
    TColor color = colors[static_cast<std::size_t>(box)];
    // Cancelling the colour dialog leaves scheme and chart as they were.
    if (!EditColorValue(this, color, true)) return;
    // The scheme itself changes for as long as the program runs.
    if (item == 0)
        currentColors_[static_cast<std::size_t>(box)] = color;
    else
        ThemePalettes[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(box)] = color;
    ApplyScheme();
    LBColors->viewport()->update();
}

// Draws one small picture of the target chart for each theme. Every theme is applied to a
// temporary full copy, and the gallery's chart shows only the resulting image as its background.
// The work grows with the number of themes and the size of the chart.
void TChartThemeSelector::FillGallery()
{
    // Cleared before the test, so without a target the gallery is empty rather than out of date.
    ChartGalleryPanel1->ClearCharts();
    if (!target_) return;
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItem* root : {standard_, custom_})
        for (int i = 0; root && i < root->childCount(); ++i) nodes.push_back(root->child(i));
    for (QTreeWidgetItem* node : nodes) {
        auto* chart = new TGalleryChart(this->ChartGalleryPanel1->ChartOwner());
        // The tag carries the node's image number, which links the picture to its tree node in
        // both directions.
        chart->SetTag(ImageOf(node));
        chart->Title()->Lines().SetText(node->text(0).toStdString());
        ChartGalleryPanel1->Charts().Add(chart);
        ChartGalleryPanel1->PrepareChart(chart, false);
        chart->SetAxisVisible(false);
        chart->SetView3D(false);

        // The look is drawn on a copy of the chart, never on the chart itself.
        TChart look;
        // The copy takes the target's size, so the picture has the same proportions and layout.
        look.SetBounds(0, 0, target_->Width(), target_->Height());
        CopyChart(&look, target_, &look);
        // An empty first series would show little of a theme, so the copy gets sample values; the
        // target stays empty.
        if (look.CountSeries() > 0)
            if (auto* first = dynamic_cast<TChartSeries*>(look.GetSeries(0)); first && first->PointCount() == 0)
                first->FillSampleValues(0);
        ApplyNodeTheme(node, &look);
        look.SetView3D(View3D->isChecked());
        std::unique_ptr<QImage> picture =
            look.RenderBitmap(clNone, TRect{0, 0, std::max(1, target_->Width()), std::max(1, target_->Height())}, 0);
        if (picture) chart->GetBackImage()->SetGraphic(picture.get());
        chart->GetBackImage()->SetInside(true);
        chart->SetParentWidget(ChartGalleryPanel1->ContentWidget());
        chart->Host()->setToolTip(node->text(0));
    }
    ChartGalleryPanel1->ArrangeCharts();
    // The pictures are new, so the one that belongs to the tree's node has to be selected again.
    SelectGalleryChart();
}

// Makes the gallery follow the tree. A node without a picture, such as "Current", falls back to
// the first chart.
void TChartThemeSelector::SelectGalleryChart()
{
    if (ChartGalleryPanel1->Charts().Count() == 0) return;
    const int image = ImageOf(LBThemes->currentItem());
    TGalleryChart* chosen = ChartGalleryPanel1->GetChart(0);
    for (TGalleryChart* chart : ChartGalleryPanel1->Charts())
        if (chart->Tag() == image) chosen = chart;
    // Selecting a chart reports back through ChartGalleryPanel1ChangeChart. Without the flag, the
    // fallback to the first chart would move the tree from "Current" to the first theme.
    selectingFromTree_ = true;
    TScopeGuard done([this] { selectingFromTree_ = false; });
    ChartGalleryPanel1->SelectChart(chosen);
}

// Makes the tree follow a picture chosen in the gallery, the opposite direction of
// SelectGalleryChart.
void TChartThemeSelector::ChartGalleryPanel1ChangeChart(TObject*)
{
    TGalleryChart* chart = ChartGalleryPanel1->SelectedChart;
    // Following the tree, the tree's node decides: "Current" has no chart of its own here.
    if (!chart || selectingFromTree_) return;
    BSaveAs->setEnabled(chart->Tag() == CurrentThemeImage);
    if (QTreeWidgetItem* node = NodeOfImage(static_cast<int>(chart->Tag()))) {
        {
            // The signal is held back because ShowNode is called once by hand. ShowNode selects
            // the picture again, but under selectingFromTree_, so the two do not call each other
            // without end.
            const QSignalBlocker blocker(LBThemes);
            LBThemes->setCurrentItem(node);
        }
        ShowNode(node);
    }
}

void TChartThemeSelector::ChartGalleryPanel1SelectedChart(TObject*) { PageControl1->setCurrentWidget(TabPreview); }

// ---------------------------------------------------------------- the chart editor's sheet

namespace {

// Works in two steps told apart by sheet. Without a sheet it adds an empty "Themes" page to the
// chart editor; with that page as sheet it embeds the selector there. The costly form is thus made
// only when the page is handed in. The editor's active page is kept in both cases.
void ThemesEditorExtension(TChartEditForm* form, TCustomChart* chart, QWidget* sheet, QTabWidget* mainPage)
{
    if (!chart || !mainPage) return;
    QWidget* active = mainPage->currentWidget();
    const QString caption = QString::fromStdString(DuvMsgThemes);
    if (!sheet) {
        // The page is known by its caption, so a second call without a sheet adds no second page.
        for (int i = 0; i < mainPage->count(); ++i)
            if (mainPage->tabText(i) == caption) return;
        auto* page = new QWidget(form);
        page->setObjectName("TabThemes");
        page->setAccessibleName(caption);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        const QSignalBlocker blocker(mainPage);
        mainPage->addTab(page, caption);
    } else {
        const int index = mainPage->indexOf(sheet);
        // Other pages of the editor are passed over; the caption must be the one the page was
        // added with.
        if (index < 0 || mainPage->tabText(index) != caption) return;
        // The selector is already on the page from an earlier call.
        if (sheet->findChild<TChartThemeSelector*>()) return;
        TChartThemeSelector* selector = TChartThemeSelector::CreateEmbedded(form, chart);
        EmbedForm(selector, sheet);
        if (sheet->layout()) sheet->layout()->addWidget(selector);
    }
    // Going back to the page that was active must not look like a page change to the editor.
    const QSignalBlocker blocker(mainPage);
    mainPage->setCurrentWidget(active);
}

}  // namespace

void DuvThemeEditorInitialization()
{
    RegisterEditorFormClass("TChartThemeSelector", &CreateEditorFormOf<TChartThemeSelector>, &TChartThemeSelector::Table());
    AddChartEditorExtension(&ThemesEditorExtension);
}

void DuvThemeEditorFinalization()
{
    // Removes the extension before the form class, the reverse of the order in which they were
    // added.
    RemoveChartEditorExtension(&ThemesEditorExtension);
    UnregisterEditorFormClass("TChartThemeSelector");
}
