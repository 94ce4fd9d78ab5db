/*
 * Builds the property editor of a colour grid series from a table of rows and adds what the table
 * does not hold: two embedded pen editors and a button that loads a picture into the series. Rows
 * with a Property name the series member they edit and have no handler here. The constructor
 * fetches the built controls by name, hands the Grid and Frame pages to AddTab and connects the
 * button. The button's handler also reloads the Grid 3D page, so that it does not go on showing
 * the state before the load.
 */
#include "chart/series-ext/widgets/DuvColorGridEditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The table is a function-local static, built on the first call and shared by the constructor and
// Table(). The constructor looks rows up by their Name strings, so a row renamed here must be
// renamed there as well.
const TControlTable& ColorGridTable()
{
    using K = TControlKind;
    // Each of these two is both the Name of a page and the Parent of the rows on it, so one
    // constant keeps them equal.
    const char* f = "TabFormat";
    const char* p = "TabPosition";
    static const TControlTable table{
        .Name = "ColorGridEditor",
        .Caption = "Color Grid",
        .DesignClient = {340, 200},
        .Edited = &TColorGridSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Color grid pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = f, .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "Sm&ooth", .Place = {8, 8, 120, 20}, .Parent = f,
             .Property = "SmoothBitmap"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 42, 86, 16}, .Parent = f,
             .Buddy = "Edit3"},
            {.Kind = K::SpinEdit, .Name = "Edit3", .Caption = "&Transparency:", .Place = {96, 38, 60, 22}, .Parent = f,
             .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Load...", .Place = {8, 72, 90, 25}, .Parent = f},
            {.Kind = K::TabSheet, .Name = "TabGrid", .Caption = "Grid", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutGrid", .Parent = "TabGrid", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelEvery", .Accessible = "Grid lines every", .Place = {0, 0, 300, 34},
             .Parent = "LayoutGrid"},
            {.Kind = K::Label, .Name = "LEvery", .Caption = "Every:", .Place = {8, 10, 44, 16}, .Parent = "PanelEvery"},
            {.Kind = K::Label, .Name = "LX", .Caption = "&X:", .Place = {56, 10, 18, 16}, .Parent = "PanelEvery",
             .Buddy = "Edit2"},
            {.Kind = K::SpinEdit, .Name = "Edit2", .Caption = "Every &X:", .Place = {76, 6, 60, 22},
             .Parent = "PanelEvery", .Property = "XGridEvery", .Min = 1, .Max = 10000},
            {.Kind = K::Label, .Name = "LZ", .Caption = "&Z:", .Place = {148, 10, 18, 16}, .Parent = "PanelEvery",
             .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "Every &Z:", .Place = {168, 6, 60, 22},
             .Parent = "PanelEvery", .Property = "ZGridEvery", .Min = 1, .Max = 10000},
            {.Kind = K::Panel, .Name = "PanelGridPen", .Accessible = "Grid lines", .Parent = "LayoutGrid", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFrame", .Caption = "Frame", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = p, .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPosition", .Caption = "&Position:", .Place = {8, 12, 60, 16}, .Parent = p,
             .Buddy = "Edit4"},
            {.Kind = K::SpinEdit, .Name = "Edit4", .Caption = "&Position:", .Place = {70, 8, 80, 22}, .Parent = p,
             .Property = "DrawPosition", .Min = -10000, .Max = 10000},
            {.Kind = K::Label, .Name = "LPlane", .Caption = "Pl&ane:", .Place = {8, 44, 60, 16}, .Parent = p,
             .Buddy = "CBPlane"},
            {.Kind = K::ComboBox, .Name = "CBPlane", .Caption = "Pl&ane:", .Place = {70, 40, 80, 22}, .Parent = p,
             .Property = "DrawPlane3D", .Choices = {"X", "Y", "Z"}},
            {.Kind = K::CheckBox, .Name = "CBCentered", .Caption = "&Centered", .Place = {8, 74, 120, 20}, .Parent = p,
             .Property = "CenteredPoints"},
        },
    };
    return table;
}

}  // namespace

TColorGridEditor::TColorGridEditor(QWidget* owner) : TPaletteSeriesEditor(owner, ColorGridTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabFormat = b.Control("TabFormat");
    TabGrid = b.Control("TabGrid");
    TabFrame = b.Control("TabFrame");
    TabPosition = b.Control("TabPosition");
    // TabGrid holds a panel 34 high with the two spin edits and, below it, this panel, which takes
    // the remaining height through its Stretch.
    PanelGridPen = b.Control("PanelGridPen");
    Button2 = b.Get<QPushButton>("Button2");
    PageControl1->setCurrentWidget(TabFormat);
    // The grid's pen editor sits below the every-cells edits of its page.
    AddTab(TabGrid, [this](QWidget*) { return TPenDialog::Embed(&Series()->Pen(), PanelGridPen); });
    // This callback and the one above dereference Series(), so they may only run while Tag is a
    // colour grid series.
    AddTab(TabFrame, [this](QWidget* tab) { return TPenDialog::Embed(Series()->Frame(), tab); });
    WatchPages(PageControl1);
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TColorGridEditor::Button2Click));
}

const TControlTable& TColorGridEditor::Table() { return ColorGridTable(); }

// Reads the chosen file into a local picture and passes its image to the series. Choosing no file,
// or a file that gives no image, leaves the series as it was.
void TColorGridEditor::Button2Click()
{
    TColorGridSeries* series = Series();
    // Series() is null when Tag is empty or another kind of series; a click while the editor is
    // loading is ignored too.
    if (!series || Loading()) return;
    const std::string file = ChoosePictureFile(this);
    if (file.empty()) return;
    TDuvPicture picture;
    picture.LoadFromFile(file);
    // The pointer comes from the local picture, so it is used only before picture goes out of
    // scope.
    const QImage* image = picture.Graphic();
    if (!image) return;
    series->LoadFromBitmap(*image);
    // The points now carry the pixels' colours: the page offers to remove them.
    if (TGrid3DSeriesEditor* page = Grid3DPage()) page->LoadSeries(series);
}

void DuvColorGridEditorInitialization()
{
    // The name is the key for unregistering as well, so the two strings have to match.
    RegisterEditorFormClass("TColorGridEditor", &CreateEditorFormOf<TColorGridEditor>, &TColorGridEditor::Table());
}

void DuvColorGridEditorFinalization() { UnregisterEditorFormClass("TColorGridEditor"); }
