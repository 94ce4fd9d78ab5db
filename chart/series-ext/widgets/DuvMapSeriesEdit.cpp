/*
 * Builds and runs the editor form of a map series: pages bound to the map's own properties, and a
 * list of shapes whose selected row fills the pages for text, format and points. The selection
 * travels as an outline series: FillShapes lists the Points() of each shape, SelectedShape turns
 * the selected series back into its shape, and LoadShape copies that shape into the controls, the
 * grid and a small chart. Edits go the other way, through handlers that look the shape up afresh.
 * FillShapes leaves the selection to its caller, so LoadShape must follow it, directly or through
 * SelectShape. While LoadShape runs, shapeLoading_ keeps the edit handlers from writing the loaded
 * values back.
 */
#include "chart/series-ext/widgets/DuvMapSeriesEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvToolsMarks.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// Serves twice: as the Unbound text of the table's rows for a shape, and as the key by which the
// constructor collects those controls into shapeControls_. A new control for the selected shape
// needs this same constant to be collected with them.
constexpr const char* kOfTheShape = "edits the shape chosen in the list";

// Describes the form as data, built once on the first call. A row with a Property is tied to the
// map by that path, while rows marked Unbound get their behaviour from the constructor and the
// handlers. The constructor finds controls by these name strings, so a renamed row needs the same
// change there.
const TControlTable& MapTable()
{
    using K = TControlKind;
    // A Parent names a row that stands earlier in the list, while a Buddy names one that comes
    // later. The sheets without children here, such as TabBorder or TabShadow, receive embedded
    // editors at run time.
    static const TControlTable table{
        .Name = "MapSeriesEditor",
        .Caption = "Map",
        .DesignClient = {440, 260},
        .Edited = &TMapSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Map pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabGlobal", .Caption = "Global", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShapes", .Caption = "Shapes", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            // ---- Global
            {.Kind = K::VBox, .Name = "LayoutGlobal", .Parent = "TabGlobal", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageGlobal", .Accessible = "Map options pages", .Parent = "LayoutGlobal",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageGlobal"},
            {.Kind = K::CheckBox, .Name = "CBTransparent", .Caption = "Tr&ansparent", .Place = {8, 8, 150, 20},
             .Parent = "TabOptions", .Property = "Transparent"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 40, 90, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 34, 150, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {256, 40, 40, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LabelPointSize", .Caption = "&Point size:", .Place = {8, 76, 90, 16},
             .Parent = "TabOptions", .Buddy = "EPointSize"},
            {.Kind = K::Edit, .Name = "EPointSize", .Caption = "&Point size:", .Place = {100, 72, 60, 21},
             .Parent = "TabOptions", .Text = "1", .Property = "PointSize", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::ComboBox, .Name = "CBPointUnits", .Accessible = "Point size units", .Place = {166, 72, 84, 22},
             .Parent = "TabOptions", .Choices = {"Pixels", "Axis"},
             .Unbound = "sets the units of the map's pointer, made only then"},
            {.Kind = K::Label, .Name = "LabelCount", .Caption = "Count:", .Place = {8, 108, 90, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LCount", .Caption = "0", .Accessible = "Number of shapes",
             .Place = {100, 108, 80, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LabelRender", .Caption = "&Render:", .Place = {8, 140, 90, 16},
             .Parent = "TabOptions", .Buddy = "CBRender"},
            {.Kind = K::ComboBox, .Name = "CBRender", .Caption = "&Render:", .Place = {100, 136, 100, 22},
             .Parent = "TabOptions", .Property = "RenderMode", .Choices = {"Default", "2D", "3D"}, .WhileShown = true},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageGlobal"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageGlobal"},
            {.Kind = K::TabSheet, .Name = "TabPointer", .Caption = "Pointer", .Parent = "PageGlobal"},
            {.Kind = K::TabSheet, .Name = "TabMarks", .Caption = "Map Marks", .Parent = "PageGlobal"},
            {.Kind = K::ComboBox, .Name = "CBMarksStyle", .Accessible = "Map marks text", .Place = {8, 8, 120, 22},
             .Parent = "TabMarks", .Property = "MapMarks.TextStyle", .Choices = {"Labels", "Codes", "Both"}},
            {.Kind = K::CheckBox, .Name = "CBAutoSize", .Caption = "AutoSize", .Place = {8, 40, 150, 20},
             .Parent = "TabMarks", .Property = "MapMarks.AutoSize"},
            {.Kind = K::CheckBox, .Name = "CBUpperCase", .Caption = "UpperCase", .Place = {8, 64, 150, 20},
             .Parent = "TabMarks", .Property = "MapMarks.Uppercase"},
            {.Kind = K::CheckBox, .Name = "CBCentroids", .Caption = "Centroids", .Place = {8, 88, 150, 20},
             .Parent = "TabMarks", .Property = "MapMarks.Centroid"},
            // ---- Shapes
            {.Kind = K::HBox, .Name = "LayoutShapes", .Parent = "TabShapes", .Margin = 2},
            {.Kind = K::VBox, .Name = "LayoutList", .Parent = "LayoutShapes"},
            {.Kind = K::Custom, .Name = "ListShapes", .Accessible = "Shapes", .Parent = "LayoutList", .Stretch = 1,
             .Class = "TChartListBox"},
            {.Kind = K::HBox, .Name = "LayoutListButtons", .Parent = "LayoutList"},
            {.Kind = K::Button, .Name = "BAdd", .Caption = "+", .Hint = "Add a shape", .Accessible = "Add",
             .Parent = "LayoutListButtons"},
            {.Kind = K::Button, .Name = "BDelete", .Caption = "-", .Hint = "Delete the shape", .Accessible = "Delete",
             .Parent = "LayoutListButtons"},
            {.Kind = K::CheckBox, .Name = "CBSort", .Caption = "Sort", .Parent = "LayoutListButtons",
             .Unbound = "orders the list of shapes, not the map"},
            {.Kind = K::PageControl, .Name = "PageShape", .Accessible = "Shape pages", .Parent = "LayoutShapes",
             .Stretch = 2},
            {.Kind = K::TabSheet, .Name = "TabValues", .Caption = "Values", .Parent = "PageShape"},
            {.Kind = K::Label, .Name = "LabelText", .Caption = "&Text:", .Place = {8, 12, 50, 16}, .Parent = "TabValues",
             .Buddy = "EText"},
            {.Kind = K::Edit, .Name = "EText", .Caption = "&Text:", .Place = {60, 8, 120, 21}, .Parent = "TabValues",
             .Unbound = kOfTheShape},
            {.Kind = K::Label, .Name = "LabelZ", .Caption = "&Z:", .Place = {8, 42, 50, 16}, .Parent = "TabValues",
             .Buddy = "EZ"},
            {.Kind = K::Edit, .Name = "EZ", .Caption = "&Z:", .Place = {60, 38, 100, 21}, .Parent = "TabValues",
             .Text = "0", .Unbound = kOfTheShape},
            {.Kind = K::Label, .Name = "LabelCode", .Caption = "&Code:", .Place = {8, 72, 50, 16},
             .Parent = "TabValues", .Buddy = "ECode"},
            {.Kind = K::Edit, .Name = "ECode", .Caption = "&Code:", .Place = {60, 68, 100, 21}, .Parent = "TabValues",
             .Unbound = kOfTheShape},
            {.Kind = K::Label, .Name = "LabelIndex", .Caption = "Shape Index: ", .Place = {8, 102, 90, 16},
             .Parent = "TabValues"},
            {.Kind = K::Label, .Name = "LIndex", .Caption = "", .Accessible = "Shape index", .Place = {100, 102, 60, 16},
             .Parent = "TabValues"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageShape"},
            {.Kind = K::CheckBox, .Name = "CBGlobalPen", .Caption = "&Global Border", .Place = {8, 8, 130, 20},
             .Parent = "TabFormat", .Unbound = kOfTheShape},
            {.Kind = K::CheckBox, .Name = "CBGlobalBrush", .Caption = "Gl&obal Pattern", .Place = {8, 32, 130, 20},
             .Parent = "TabFormat", .Unbound = kOfTheShape},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 60, 90, 25},
             .Parent = "TabFormat", .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "&Default", .Place = {106, 62, 76, 20},
             .Parent = "TabFormat", .Unbound = kOfTheShape},
            {.Kind = K::CheckBox, .Name = "CBClosed", .Caption = "Closed", .Place = {8, 94, 90, 20},
             .Parent = "TabFormat", .Unbound = kOfTheShape},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {106, 94, 76, 20},
             .Parent = "TabFormat", .Unbound = kOfTheShape},
            {.Kind = K::Label, .Name = "LabelShapeTransp", .Caption = "&Transparency:", .Place = {8, 126, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBShapeTransp"},
            {.Kind = K::TrackBar, .Name = "TBShapeTransp", .Accessible = "Shape transparency",
             .Place = {8, 144, 150, 28}, .Parent = "TabFormat", .Min = 0, .Max = 100, .Unbound = kOfTheShape},
            {.Kind = K::TabSheet, .Name = "TabPoints", .Caption = "Points", .Parent = "PageShape"},
            {.Kind = K::VBox, .Name = "LayoutPoints", .Parent = "TabPoints", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PagePoints", .Accessible = "Shape point pages", .Parent = "LayoutPoints",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabPolygon", .Caption = "Polygon", .Parent = "PagePoints"},
            {.Kind = K::VBox, .Name = "LayoutPolygon", .Parent = "TabPolygon", .Margin = 0},
            {.Kind = K::TabSheet, .Name = "TabPointsGrid", .Caption = "Points", .Parent = "PagePoints"},
            {.Kind = K::VBox, .Name = "LayoutGrid", .Parent = "TabPointsGrid", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGrid1", .Accessible = "Shape points", .Parent = "LayoutGrid",
             .Stretch = 1, .Class = "TChartGrid"},
            {.Kind = K::Custom, .Name = "Navigator", .Accessible = "Shape points navigator", .Parent = "LayoutGrid",
             .Class = "TChartGridNavigator"},
            {.Kind = K::TabSheet, .Name = "TabShapeBorder", .Caption = "Border", .Parent = "PageShape"},
            {.Kind = K::TabSheet, .Name = "TabShapePattern", .Caption = "Pattern", .Parent = "PageShape"},
        },
    };
    return table;
}

// Orders rows by their shown text in the user's locale; the series pointer takes no part, so two
// rows with equal text count as equivalent.
bool LessText(const std::pair<std::string, TCustomChartSeries*>& a, const std::pair<std::string, TCustomChartSeries*>& b)
{
    return QString::localeAwareCompare(QString::fromStdString(a.first), QString::fromStdString(b.first)) < 0;
}

}  // namespace

const TControlTable& TMapSeriesEditor::Table() { return MapTable(); }

// Fetches the controls by name, sets up the list, the grid and the small chart, then registers the
// embedded pages and connects the handlers. No shape is loaded here; the list is first filled when
// the form shows.
TMapSeriesEditor::TMapSeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, MapTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageGlobal = b.Get<QTabWidget>("PageGlobal");
    PageShape = b.Get<QTabWidget>("PageShape");
    PagePoints = b.Get<QTabWidget>("PagePoints");
    TabGlobal = b.Control("TabGlobal");
    TabShapes = b.Control("TabShapes");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");
    TabValues = b.Control("TabValues");
    TabFormat = b.Control("TabFormat");
    TabPoints = b.Control("TabPoints");
    TabPolygon = b.Control("TabPolygon");
    TabShapeBorder = b.Control("TabShapeBorder");
    TabShapePattern = b.Control("TabShapePattern");
    CBSort = b.Get<QCheckBox>("CBSort");
    CBGlobalPen = b.Get<QCheckBox>("CBGlobalPen");
    CBGlobalBrush = b.Get<QCheckBox>("CBGlobalBrush");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    CBClosed = b.Get<QCheckBox>("CBClosed");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    TBShapeTransp = b.Get<QSlider>("TBShapeTransp");
    LCount = b.Get<QLabel>("LCount");
    LIndex = b.Get<QLabel>("LIndex");
    EText = b.Get<QLineEdit>("EText");
    EZ = b.Get<QLineEdit>("EZ");
    ECode = b.Get<QLineEdit>("ECode");
    CBPointUnits = b.Get<QComboBox>("CBPointUnits");
    BAdd = b.Get<QPushButton>("BAdd");
    BDelete = b.Get<QPushButton>("BDelete");
    BColor = b.Get<TButtonColor>("BColor");
    ListShapes = b.Get<TChartListBox>("ListShapes");
    // Gathers the controls marked with kOfTheShape plus the two sheets that hold embedded editors,
    // so that LoadShape can switch them together through one Show call.
    shapeControls_ = TChosenItemControls(b, {kOfTheShape}, {"TabShapeBorder", "TabShapePattern"});
    ChartGrid1 = b.Get<TChartGrid>("ChartGrid1");
    Navigator = b.Get<TChartGridNavigator>("Navigator");

    // The list shows shapes, not the chart's series: no pictures, no type change, no chart commands.
    ListShapes->SetShowSeriesIcon(false);
    ListShapes->EnableChangeType = false;
    ListShapes->AllowAddSeries = false;
    ListShapes->AllowDeleteSeries = false;
    ListShapes->EnableDragSeries = false;
    // The list of names keeps to a column of its own; the shape pages beside it take the rest of
    // the sheet, which their editors need ("+" and "-" need no push button's width).
    for (QPushButton* button : {BAdd, BDelete}) button->setMaximumWidth(BAdd->fontMetrics().height() * 2);
    ListShapes->setMaximumWidth(150);
    ListShapes->OnChangeColor = TNotifySeriesEvent(this, &TMapSeriesEditor::ListShapesChangeColor);
    ChartGrid1->SetShowXValues(cgsYes);
    ChartGrid1->SetShowLabels(false);
    ChartGrid1->SetReadOnly(false);
    // Edits in the grid reach the map through this handler, which drops the map's cached screen
    // data and asks for a repaint.
    ChartGrid1->OnSetEditText = TSetEditEvent(this, &TMapSeriesEditor::ChartGrid1SetEditText);
    Navigator->SetGrid(ChartGrid1);

    // The small chart of the selected shape's outline, whose points the mouse drags.
    polygonChart_ = std::make_unique<TChart>();
    polygonChart_->SetName("PolygonChart");
    polygonChart_->SetDefaultCanvas("TGDIPlusCanvas");
    polygonChart_->SelectCanvasClass();
    polygonChart_->SetView3D(false);
    polygonChart_->Legend()->SetVisible(false);
    polygonChart_->Title()->SetVisible(false);
    line_ = new TLineSeries(polygonChart_.get());
    line_->SetParentChart(polygonChart_.get());
    line_->Pointer().SetVisible(true);
    line_->Pointer().SetStyle(psCircle);
    // Both lists stay unsorted so that point i of the line is point i of the shape. With sorting
    // by X, an outline with X values 0, 10, 10, 0 would be reordered, and a dragged index would
    // then write to the wrong corner.
    line_->XValues()->SetOrder(loNone);
    line_->YValues()->SetOrder(loNone);
    tip_ = new TMarksTipTool(polygonChart_.get());
    tip_->SetStyle(smsPointIndex);
    tip_->SetParentChart(polygonChart_.get());
    drag_ = new TDragPointTool(polygonChart_.get());
    drag_->SetParentChart(polygonChart_.get());
    // Restricts dragging to the outline's line; each move is reported to DragPointToolDragPoint,
    // which copies the point back into the shape.
    drag_->SetSeries(line_);
    drag_->OnDragPoint = TDragPointToolEvent(this, &TMapSeriesEditor::DragPointToolDragPoint);
    polygonHost_ = new TDuvPanelHost(*polygonChart_, TabPolygon);
    polygonHost_->setObjectName("PolygonChart");
    polygonHost_->setAccessibleName("Shape outline");
    b.Layout("LayoutPolygon")->addWidget(polygonHost_);

    PageControl1->setCurrentWidget(TabGlobal);
    PageGlobal->setCurrentIndex(0);
    PageShape->setCurrentWidget(TabValues);
    // The pages get their editors from these functions, which read Map() or the selected shape
    // when they are called and not when they are registered.
    AddTab(b.Control("TabBorder"), [this](QWidget* tab) { return TPenDialog::Embed(&Map()->Pen(), tab); });
    AddTab(b.Control("TabPattern"), [this](QWidget* tab) { return TBrushDialog::Embed(&Map()->Brush(), tab); });
    AddTab(b.Control("TabPointer"),
           [this](QWidget* tab) { return TSeriesPointerEditor::Embed(Map()->GetPointer(), tab); });
    // Without a selected shape there is no pen to edit, so the function returns null. Once the
    // editor exists, LoadShape points it at the pen of each newly selected shape.
    AddTab(TabShapeBorder, [this](QWidget* tab) -> TDuvEditorForm* {
        TDuvPolygon* shape = SelectedShape();
        return shape ? TPenDialog::Embed(shape->GetPen(), tab) : nullptr;
    });
    AddTab(TabShapePattern, [this](QWidget* tab) -> TDuvEditorForm* {
        TDuvPolygon* shape = SelectedShape();
        return shape ? TBrushDialog::Embed(shape->GetBrush(), tab) : nullptr;
    });
    // PagePoints is left out: its two sheets hold the small chart and the grid, which LoadShape
    // fills whatever page is in front.
    for (QTabWidget* pages : {PageControl1, PageGlobal, PageShape}) WatchPages(pages);

    // Wraps a member handler without arguments so that it goes through RunUnlessLoading; the
    // signal's own arguments, such as the checked state, are dropped and the handlers read the
    // control instead.
    auto unlessLoading = [this](void (TMapSeriesEditor::*handler)()) {
        return [this, handler] { RunUnlessLoading(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BAdd, &QPushButton::clicked, this, unlessLoading(&TMapSeriesEditor::BAddClick));
    connect(BDelete, &QPushButton::clicked, this, unlessLoading(&TMapSeriesEditor::BDeleteClick));
    connect(CBSort, &QCheckBox::clicked, this, unlessLoading(&TMapSeriesEditor::CBSortClick));
    // textEdited fires for typing only, not for setText, so the texts LoadShape puts into the
    // boxes do not come back as edits.
    connect(EText, &QLineEdit::textEdited, this, unlessLoading(&TMapSeriesEditor::ETextChange));
    // Z is taken when editing ends and not at each key, because a half-typed number such as "-"
    // cannot be converted.
    connect(EZ, &QLineEdit::editingFinished, this, unlessLoading(&TMapSeriesEditor::EZChange));
    connect(ECode, &QLineEdit::textEdited, this, unlessLoading(&TMapSeriesEditor::ECodeChange));
    connect(CBDefault, &QCheckBox::clicked, this, unlessLoading(&TMapSeriesEditor::CBDefaultClick));
    connect(CBVisible, &QCheckBox::clicked, this, unlessLoading(&TMapSeriesEditor::CBVisibleClick));
    BColor->OnClick = [this] { RunUnlessLoading(this, [this] { BColorClick(); }); };
    // clicked is emitted for the user's click and not for setChecked, and the new state comes as
    // its argument, so the change can be applied directly.
    connect(CBGlobalPen, &QCheckBox::clicked, this,
            [this](bool on) { EditShape([on](TDuvPolygon& s) { s.SetParentPen(on); }); });
    connect(CBGlobalBrush, &QCheckBox::clicked, this,
            [this](bool on) { EditShape([on](TDuvPolygon& s) { s.SetParentBrush(on); }); });
    connect(CBClosed, &QCheckBox::clicked, this,
            [this](bool on) { EditShape([on](TDuvPolygon& s) { s.SetClosed(on); }); });
    // Unlike clicked, valueChanged also fires when code moves the slider. The visibility test here
    // and the loading tests in EditShape keep such moves from changing the shape.
    connect(TBShapeTransp, &QSlider::valueChanged, this, [this](int value) {
        if (isVisible()) EditShape([value](TDuvPolygon& s) { s.SetTransparency(value); });
    });
    // The index is cast straight to TPointerSizeUnits, so the order of the Choices in the table
    // must follow that enumeration. An index of -1, which a combo box without a selection reports,
    // is skipped. GetPointer is called only on a real choice.
    connect(CBPointUnits, &QComboBox::currentIndexChanged, this, [this](int index) {
        RunUnlessLoading(this, [this, index] {
            if (TMapSeries* map = Map(); map && index >= 0) {
                map->GetPointer()->SetSizeUnits(static_cast<TPointerSizeUnits>(index));
                map->RequestRepaint();
            }
        });
    });
    // Serves row changes made with the mouse or keyboard. Code that fills the list or selects a
    // row blocks the list's signals and calls LoadShape itself, so a shape is not loaded halfway
    // through a refill.
    connect(ListShapes, &QListWidget::currentRowChanged, this, [this] { RunHandler([this] { LoadShape(); }); });
}

// Takes the small chart apart in order before the members and child widgets are destroyed.
TMapSeriesEditor::~TMapSeriesEditor()
{
    // The host shows the small chart: it goes first, then the chart with its series and tools.
    drag_->OnDragPoint = {};
    // The host is a child widget of TabPolygon, so Qt would delete it only in the base class
    // destructor, after the member polygonChart_ is gone. Deleting it here keeps its reference to
    // the chart valid to the end, and also removes it from its parent.
    delete polygonHost_;
    // The outline belongs to the map, so the grid lets go of it before the form's widgets are
    // destroyed.
    ChartGrid1->SetSeries(nullptr);
}

// Translates the list's selected series into its shape, or null when there is no map, no selection
// or no outline series. It is looked up on each use, so handlers must test the result.
TDuvPolygon* TMapSeriesEditor::SelectedShape() const
{
    auto* outline = dynamic_cast<TPolygonSeries*>(ListShapes->SelectedSeries());
    TMapSeries* map = Map();
    if (!outline || !map) return nullptr;
    TDuvPolygon* shape = outline->Shape();
    // The list can still hold outlines of a map edited before; comparing the owner keeps an edit
    // from reaching a shape of that other map.
    return shape && shape->Map() == map ? shape : nullptr;
}

// Common path of the simple shape edits: change runs on the selected shape, or not at all while
// controls are loading or nothing is selected. It is captured by value, so callers should capture
// values rather than references to locals.
template <class F>
void TMapSeriesEditor::EditShape(F change)
{
    RunUnlessLoading(this, [this, change] {
        if (shapeLoading_ > 0) return;
        if (TDuvPolygon* shape = SelectedShape()) change(*shape);
    });
}

// Refreshes the controls that depend on the map as a whole. The shape list is rebuilt only if it
// has been filled once and for a different map; a plain reload of the same map keeps list and
// selection.
void TMapSeriesEditor::LoadControls()
{
    TPaletteSeriesEditor::LoadControls();
    TMapSeries* map = Map();
    if (!map) return;
    // Peeks instead of calling GetPointer, so that merely showing the form does not ask the map to
    // make a pointer. Without one the box shows the first choice, Pixels.
    CBPointUnits->setCurrentIndex(map->PeekPointer() ? static_cast<int>(map->PeekPointer()->SizeUnits()) : 0);
    LCount->setText(QString::number(map->Shapes()->Count()));
    // The list, the grid and the shape's pages show shapes of the map before: none may stay on them.
    if (listing_ && listed_.Get() != map) ListShapesOf(*map);
}

// Completes the form once it has a map: shadow and emboss editors on the first show, a fresh shape
// list on each show, and the first pages in front.
void TMapSeriesEditor::FormShow()
{
    TPaletteSeriesEditor::FormShow();
    TMapSeries* map = Map();
    if (!map) return;
    // The null tests matter because the form can be shown again; without them a second editor
    // would be embedded in the same sheet.
    if (!shadowEditor_) shadowEditor_ = TDuvShadowEditor::Embed(map->Shadow(), TabShadow);
    if (!embossEditor_) embossEditor_ = TDuvShadowEditor::Embed(map->Emboss(), TabEmboss);
    Navigator->show();
    ListShapesOf(*map);
    PageControl1->setCurrentWidget(TabGlobal);
    PageShape->setCurrentWidget(TabValues);
}

// Rebuilds the list for this map and selects a starting shape. It also records the map in listed_,
// which LoadControls compares to notice that another map is being edited.
void TMapSeriesEditor::ListShapesOf(TMapSeries& map)
{
    listing_ = true;
    listed_.Set(&map);
    // The grid may still show an outline of the previous map, so it is detached before the list
    // changes.
    ChartGrid1->SetSeries(nullptr);
    const int count = map.Shapes()->Count();
    EnableShapeTabs(count > 0);
    if (count > 0) {
        FillShapes();
        // Shape 0 is the default. A non-empty preselect_ picks the shape with that text instead;
        // if several share it, the last one is taken, and if none does, shape 0 stays. The request
        // is then cleared, so it works once.
        int first = 0;
        for (int i = 0; i < count && !preselect_.empty(); ++i)
            if (map.Shape(i)->Text() == preselect_) first = i;
        preselect_.clear();
        SelectShape(first);
    } else {
        ListShapes->ClearItems();
        LoadShape();
    }
}

// Brings the shape list up to date when the user switches the outer pages; the inner page controls
// need only the base class handling.
void TMapSeriesEditor::PageChanged(QTabWidget* pages)
{
    TPaletteSeriesEditor::PageChanged(pages);
    TMapSeries* map = Map();
    if (pages != PageControl1 || !map) return;
    // Shapes can be added or removed outside this form. A differing count reveals that, and
    // refill_ asks for a refill even when the count is equal.
    if (refill_ || ListShapes->count() != map->Shapes()->Count()) {
        TDuvPolygon* selected = SelectedShape();
        FillShapes();
        // The selection is carried over by shape, since its row may have moved. If nothing was
        // selected, shape 0 is taken, or -1 clears the selection in an empty map.
        SelectShape(selected ? selected->Index() : (map->Shapes()->Count() > 0 ? 0 : -1));
    }
    LoadShape();
}

void TMapSeriesEditor::EnableShapeTabs(bool enabled)
{
    for (QWidget* tab : {TabValues, TabFormat, TabPoints}) tab->setEnabled(enabled);
}

// Rebuilds the rows from the map, each pairing a text with the outline series of its shape. It
// changes neither the pages nor the wanted selection, so each caller selects a row and loads the
// shape afterwards.
void TMapSeriesEditor::FillShapes()
{
    TMapSeries* map = Map();
    if (!map) return;
    if (auto* chart = dynamic_cast<TCustomChart*>(map->ParentChart()); chart && ListShapes->Chart() != chart) {
        // The list paints its rows through the map's chart.
        const QSignalBlocker quiet(ListShapes);
        ListShapes->SetChart(chart);
    }
    std::vector<std::pair<std::string, TCustomChartSeries*>> rows;
    for (int i = 0; i < map->Shapes()->Count(); ++i) {
        std::string text;
        map->GetStoredLabel(i, text);
        // A shape without a label is listed by its index: an unnamed shape 3 appears as "3".
        // ETextChange uses the same rule when the text is emptied.
        rows.emplace_back(text.empty() ? std::to_string(i) : text, &map->Shape(i)->Points());
    }
    // Only the rows are sorted, so row numbers and shape indexes may differ from here on. The
    // stable sort keeps shapes with equal texts in map order.
    if (CBSort->isChecked()) std::stable_sort(rows.begin(), rows.end(), LessText);
    // Without the blocker, the current row changing during the fill would run LoadShape against a
    // half-built list.
    const QSignalBlocker quiet(ListShapes);
    ListShapes->FillItems(rows);
    refill_ = false;
    LCount->setText(QString::number(map->Shapes()->Count()));
}

// Selects by shape index, not by row. With shapes C, A, B at indexes 0, 1, 2 and sorting on, index
// 0 is found in row 2, because the search goes by outline series. An index outside the map, such
// as -1, clears the selection.
void TMapSeriesEditor::SelectShape(int shapeIndex)
{
    TMapSeries* map = Map();
    {
        const QSignalBlocker quiet(ListShapes);
        if (map && shapeIndex >= 0 && shapeIndex < map->Shapes()->Count())
            ListShapes->SelectSeries(&map->Shape(shapeIndex)->Points());
        else
            ListShapes->SetItemIndex(-1);
    }
    // Called outside the blocked scope and even if the row did not change, because the pages may
    // show old values of the same shape.
    LoadShape();
}

// The box tells whether the shape does without a colour of its own. With a stored colour it is
// unchecked and enabled; otherwise, or with no shape, it is checked and disabled. A click can
// therefore only turn it on, and choosing a colour is what turns it off.
void TMapSeriesEditor::LoadDefaultBox(TDuvPolygon* shape)
{
    const bool own = shape && shape->ColorStored();
    SetCheckedQuietly(CBDefault, !own);
    CBDefault->setEnabled(own);
}

// Makes every shape page show the selected shape, or empties them if there is none. It can be
// repeated at any time, and it must run after each change of selection made with signals blocked.
void TMapSeriesEditor::LoadShape()
{
    // A counter rather than a flag, so that a nested load does not end the outer one's protection.
    // The guard lowers it on the early return and on an exception too.
    ++shapeLoading_;
    const TScopeGuard done([this] { --shapeLoading_; });
    TDuvPolygon* shape = SelectedShape();
    BDelete->setEnabled(shape != nullptr);
    EnableShapeTabs(shape != nullptr);
    shapeControls_.Show(shape);
    // Cleared before the null test, so the small chart does not keep the outline of a shape that
    // is no longer selected.
    line_->ClearPoints();
    // With no shape, everything that refers to the former one is let go: pen and brush editors,
    // colour button and grid. Any of them could otherwise still point into a deleted shape.
    if (!shape) {
        ReleaseShapeParts();
        LIndex->clear();
        BColor->LinkProperty(nullptr, "");
        ChartGrid1->SetSeries(nullptr);
        return;
    }
    LIndex->setText(QString::number(shape->Index()));
    BColor->LinkProperty(shape, "Color");
    SetCheckedQuietly(CBGlobalPen, shape->ParentPen());
    SetCheckedQuietly(CBGlobalBrush, shape->ParentBrush());
    LoadDefaultBox(shape);
    EText->setText(QString::fromStdString(shape->Text()));
    ECode->setText(QString::fromStdString(shape->Code()));
    EZ->setText(QString::fromStdString(FloatToStr(shape->Z())));
    SetCheckedQuietly(CBClosed, shape->Closed());
    SetCheckedQuietly(CBVisible, shape->Points().Active());
    // Set quietly because the slider's valueChanged would otherwise report the loaded value as a
    // new one.
    SetValueQuietly(TBShapeTransp, shape->Transparency());
    ChartGrid1->SetSeries(&shape->Points());
    const TPolygonSeries& points = shape->Points();
    // The small chart works on a copy of the points, in the same order. That shared order is what
    // lets a drag refer to a point of the shape by index alone.
    for (int i = 0; i < points.PointCount(); ++i)
        line_->AddPointXY(points.XValues()->GetValueAt(i), points.YValues()->GetValueAt(i));
    // Only editors that already exist are moved to the new shape's pen and brush; a page without
    // one takes the selected shape when its editor is made.
    if (TDuvEditorForm* pen = TabEditor(TabShapeBorder)) pen->RefreshControls(shape->GetPen());
    if (TDuvEditorForm* brush = TabEditor(TabShapePattern)) brush->RefreshControls(shape->GetBrush());
}

// The shape shown before may have gone with its pen and brush: their editors let go of them
// without reading them, and keep nothing of them.
void TMapSeriesEditor::ReleaseShapeParts()
{
    for (QWidget* tab : {TabShapeBorder, TabShapePattern})
        if (TDuvEditorForm* part = TabEditor(tab)) {
            // Unbind comes first so that the refresh with null finds no old pen or brush to read.
            part->Unbind();
            part->RefreshControls(nullptr);
        }
}

// Adds a shape and selects it. The list is refilled because sorting may place the new row
// anywhere, so the selection goes by the shape's index and not to the last row.
void TMapSeriesEditor::BAddClick()
{
    TMapSeries* map = Map();
    if (!map) return;
    TDuvPolygon* shape = map->Shapes()->AddPolygon();
    shape->SetText(std::to_string(map->PointCount()));
    FillShapes();
    SelectShape(shape->Index());
    ListShapes->setFocus();
}

// Removes the selected shape and moves the selection to a neighbouring row. The order is
// essential: remember the row, detach all users of the shape, empty the list, and only then
// delete.
void TMapSeriesEditor::BDeleteClick()
{
    TMapSeries* map = Map();
    TDuvPolygon* shape = SelectedShape();
    if (!map || !shape) return;
    const int row = ListShapes->ItemIndex();
    // Nothing may hold the outline, pen or brush that go with the shape.
    ChartGrid1->SetSeries(nullptr);
    BColor->LinkProperty(nullptr, "");
    ReleaseShapeParts();
    // The rows hold pointers to the outlines, so they must go before the outline does. The local
    // shape pointer stays usable until the deletion in the next step.
    ListShapes->ClearItems();
    map->DeletePoint(shape->Index());
    FillShapes();
    const int count = ListShapes->count();
    const QSignalBlocker quiet(ListShapes);
    // The old row number now names the following shape, or the last one if the end was deleted.
    // With five rows, deleting row 4 leaves four and selects min(4, 3) = 3; deleting row 1 selects
    // row 1 again. An emptied list gets -1.
    ListShapes->SetItemIndex(count == 0 ? -1 : std::min(row, count - 1));
    LoadShape();
}

// Reorders the rows and keeps the same shape selected, wherever its row ends up. The map's own
// order is untouched.
void TMapSeriesEditor::CBSortClick()
{
    TDuvPolygon* selected = SelectedShape();
    FillShapes();
    SelectShape(selected ? selected->Index() : -1);
}

// Writes each typed change to the shape and to its row. Only the row's text is replaced here, so a
// sorted list keeps its order while typing and is sorted again at the next fill.
void TMapSeriesEditor::ETextChange()
{
    TDuvPolygon* shape = SelectedShape();
    if (!shape || shapeLoading_ > 0) return;
    shape->SetText(EText->text().toStdString());
    if (QListWidgetItem* row = ListShapes->currentItem())
        row->setText(EText->text().isEmpty() ? QString::number(shape->Index()) : EText->text());
}

void TMapSeriesEditor::EZChange()
{
    TDuvPolygon* shape = SelectedShape();
    if (!shape || shapeLoading_ > 0) return;
    // A text that is no number raises the conversion error; Z stays as it was.
    const double z = StrToFloat(EZ->text().toStdString());
    // editingFinished also comes when the box merely loses focus, so an unchanged value is not
    // assigned again.
    if (z != shape->Z()) shape->SetZ(z);
}

void TMapSeriesEditor::ECodeChange()
{
    if (TDuvPolygon* shape = SelectedShape(); shape && shapeLoading_ == 0) shape->SetCode(ECode->text().toStdString());
}

// Checking the box gives the shape clDefault as its colour; the display is then refreshed from the
// shape's actual state instead of trusting the click.
void TMapSeriesEditor::CBDefaultClick()
{
    TDuvPolygon* shape = SelectedShape();
    if (!shape || shapeLoading_ > 0) return;
    if (CBDefault->isChecked()) shape->SetColor(clDefault);
    BColorClick();
}

// Only refreshes what depends on the colour: the default box, the button and the list's rows. It
// assigns no colour itself, which is why the default box and the list's colour change can share
// it.
void TMapSeriesEditor::BColorClick()
{
    LoadDefaultBox(SelectedShape());
    BColor->update();
    ListShapes->viewport()->update();
}

void TMapSeriesEditor::ListShapesChangeColor(TObject*, TCustomChartSeries*) { BColorClick(); }

// Visibility is the Active state of the shape's outline series, the same value LoadShape reads.
// The list is repainted because its rows stand for those series.
void TMapSeriesEditor::CBVisibleClick()
{
    TDuvPolygon* shape = SelectedShape();
    if (!shape || shapeLoading_ > 0) return;
    shape->Points().SetActive(CBVisible->isChecked());
    ListShapes->viewport()->update();
}

// Copies one dragged point from the small chart into the selected shape.
void TMapSeriesEditor::DragPointToolDragPoint(TDragPointTool*, int index)
{
    TDuvPolygon* shape = SelectedShape();
    TMapSeries* map = Map();
    // The index must be valid in both series, since the shape may have gained or lost points after
    // its outline was copied.
    if (!shape || !map || index < 0 || index >= shape->Points().PointCount() || index >= line_->PointCount()) return;
    // Straight into the outline's lists: one repaint of the map for the whole move.
    TPolygonSeries& points = shape->Points();
    points.XValues()->WritableValues()[index] = line_->XValues()->GetValueAt(index);
    points.YValues()->WritableValues()[index] = line_->YValues()->GetValueAt(index);
    // Values written directly into the lists bypass their setters, so both lists are marked as
    // modified by hand. The cached screen data is dropped before the repaint is requested, or the
    // map could be drawn with the old position.
    points.XValues()->SetModified(true);
    points.YValues()->SetModified(true);
    map->InvalidateScreenCaches();
    map->RequestRepaint();
}

// Treats an edit in any cell alike, as the position and text are not needed: whichever coordinate
// changed, the map's cached screen data is out of date.
void TMapSeriesEditor::ChartGrid1SetEditText(TCustomChartGrid*, int, int, const std::string&)
{
    if (TMapSeries* map = Map()) {
        map->InvalidateScreenCaches();
        map->RequestRepaint();
    }
}

// Makes the form available by its class name, together with its table. The finalization must use
// the identical name to remove this entry.
void DuvMapSeriesEditInitialization()
{
    RegisterEditorFormClass("TMapSeriesEditor", &CreateEditorFormOf<TMapSeriesEditor>, &TMapSeriesEditor::Table());
}

void DuvMapSeriesEditFinalization() { UnregisterEditorFormClass("TMapSeriesEditor"); }
