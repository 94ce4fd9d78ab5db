/*
 * Edits a colour gradient in place on a tabbed form built from a control table, and supplies the
 * button that paints a linked gradient and opens that form. Showing the form binds the gradient,
 * copies it as a backup and loads the controls. From then on the handlers write straight into the
 * gradient, and many end in GradientChanged, which refreshes the previews, tells the owner and
 * marks the form modified. Closing with Cancel assigns the backup back if something was modified.
 * The strip panel turns mouse input into callbacks that choose, drag or add colour stops, and the
 * chosen stop's index is kept as a property of the BColor button. The control classes named in the
 * table must be registered before a form is built.
 */
#include "chart/editor/DuvEdiGrad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

// ---------------------------------------------------------------- TButtonGradient

TButtonGradient::TButtonGradient(QWidget* parent) : TDuvDialogButton(parent) {}

void TButtonGradient::LinkGradient(TCustomDuvGradient* gradient)
{
    // The empty property name links the gradient object itself instead of one of its properties,
    // which is what LinkedGradient later casts back.
    LinkProperty(gradient, {});
    update();
}

// Null when nothing is linked or the linked object is not a gradient, so callers have to test the
// result.
TCustomDuvGradient* TButtonGradient::LinkedGradient() const
{
    return dynamic_cast<TCustomDuvGradient*>(LinkedObject());
}

// Without a linked gradient there is nothing to edit and no dialog is made. Otherwise the editor
// comes from the chart's editor services, so the button does not depend on the editor form
// declared for this file. EndColorHidden is handed on so that the dialog can leave out the end
// colour.
TDuvEditorForm* TButtonGradient::CreateDialog()
{
    if (!LinkedGradient()) return nullptr;
    return ChartEditorServices().CreateGradientEditor(this, *LinkedGradient(), EndColorHidden);
}

// Paints a small sample of the linked gradient on the button. A disabled or unlinked button gets
// no sample at all, not even the frame.
void TButtonGradient::DrawSymbol(TDuvCanvas& canvas)
{
    TCustomDuvGradient* gradient = LinkedGradient();
    if (!isEnabled() || !gradient) return;
    const TRect symbol = GetSymbolRect();
    gradient->Draw(canvas, symbol);
    TDuvPen& pen = canvas.Pen();
    pen.SetVisible(true);
    pen.SetStyle(psSolid);
    pen.SetWidth(1);
    // The frame shows the gradient's state: black when it is visible, grey when it is switched
    // off, since the sample itself is drawn in both cases.
    pen.SetColor(gradient->Visible() ? clBlack : TColor(0x808080));
    // The brush must be clear here, or the rectangle would fill over the gradient just drawn.
    canvas.Brush().SetStyle(bsClear);
    canvas.RectangleRect(symbol);
}

// ---------------------------------------------------------------- presets

const std::array<TGradientPreset, 18> GradientPresets = {{
    {0xDDDFD2, 0xF50A97, 0x0B80F4, 50, gdTopBottom},
    {0xC0C0C0, 0xFFFFFF, 0x808080, 50, gdTopBottom},
    {0x0000FF, clNone, 0x00FFFF, 50, gdTopBottom},
    {0x000000, 0xFF8080, 0x000000, 74, gdBottomTop},
    {0x006AD5, 0xFFFFFF, 0x0062C4, 4, gdBottomTop},
    {0xFFFF80, 0xFF8080, 0x800000, 55, gdBottomTop},
    {0xFFFFFF, 0x800040, 0x000000, 40, gdTopBottom},
    {0xA50320, 0x800040, 0xFFFFFF, 50, gdFromTopLeft},
    {0x159902, 0xC0C0C0, 0xD9F986, 50, gdTopBottom},
    {0xBD3881, 0x87607A, 0x52EB85, 50, gdTopBottom},
    {0xB85A06, 0xA7D8AF, 0x001042, 50, gdTopBottom},
    {0xA11EE8, 0x0F8355, 0xDD011A, 50, gdTopBottom},
    {0x247489, 0x9491F6, 0xFD8B9D, 50, gdTopBottom},
    {0x9A414B, 0x732FF3, 0x20D761, 50, gdTopBottom},
    {0x4C031C, 0xBACBE1, 0x291EF9, 50, gdTopBottom},
    {0x265FB7, 0xCE7185, 0x604457, 50, gdTopBottom},
    {0xFFF3EA, 0xE0E6E9, 0xCEDBFF, 50, gdTopBottom},
    {0x0000FF, 0x00FFFF, 0x008000, 50, gdTopBottom},
}};

// Copies a preset into a gradient, for the edited gradient as well as for the gallery's sample
// charts. A middle colour of clNone means the preset has only a start and an end colour.
void ApplyGradientPreset(TCustomDuvGradient& gradient, const TGradientPreset& preset)
{
    // The reset has to come first, because the colours set after it would otherwise be lost with
    // the old stops.
    gradient.ResetColors();
    gradient.SetStartColor(preset.Start);
    gradient.SetMidColor(preset.Middle);
    gradient.SetEndColor(preset.End);
    gradient.SetDirection(preset.Direction);
    gradient.SetBalance(preset.Balance);
}

// ---------------------------------------------------------------- the colour strip

int GradientStripWidth(int panelWidth) { return std::min(334, panelWidth - 24); }

TRect GradientStopMarker(const TRect& strip, double offset)
{
    const int x = static_cast<int>(Rnd(strip.Left + offset * strip.Width()));
    return {x - 3, strip.Bottom + 1, x + 3, strip.Bottom + 7};
}

// Finds the stop whose marker holds the point, or -1. It uses the same rectangles that
// DrawGradientStopMarkers paints, so what is seen is what can be hit. Right and bottom edges are
// excluded, and where markers overlap the lowest index wins.
int GradientStopAt(const TRect& strip, const TDuvGradientColors& stops, int x, int y)
{
    for (int i = 0; i < stops.Count(); ++i) {
        const TRect marker = GradientStopMarker(strip, stops.Stop(i)->Offset());
        if (x >= marker.Left && x < marker.Right && y >= marker.Top && y < marker.Bottom) return i;
    }
    return -1;
}

// The reverse of GradientStopMarker's calculation, limited to 0 to 1. On a strip from 12 to 212, x
// = 62 gives 50 / 200 = 0.25, while x = 0 gives a negative value that becomes 0. A strip without
// width answers 0, which avoids dividing by zero.
double GradientStripOffset(const TRect& strip, int x)
{
    if (strip.Width() <= 0) return 0;
    return std::clamp(static_cast<double>(x - strip.Left) / strip.Width(), 0.0, 1.0);
}

// Outlines the markers without filling them, the selected one in its own colour and the others in
// black. A selected value of -1 matches no index, so all markers are then black.
void DrawGradientStopMarkers(TDuvCanvas& canvas, const TRect& strip, const TDuvGradientColors& stops, int selected)
{
    canvas.Brush().SetStyle(bsClear);
    TDuvPen& pen = canvas.Pen();
    pen.SetVisible(true);
    pen.SetStyle(psSolid);
    pen.SetWidth(1);
    for (int i = 0; i < stops.Count(); ++i) {
        pen.SetColor(i == selected ? TColor(0x0000FF) : clBlack);
        canvas.RectangleRect(GradientStopMarker(strip, stops.Stop(i)->Offset()));
    }
}

// With more than three stops any of them may go; with three or fewer, only one between the ends.
// Of three stops only index 1 can be deleted, of two stops none, and of four even index 0. An
// index outside the list, such as -1 for no selection, is refused.
bool CanDeleteGradientStop(int selected, int count)
{
    if (selected < 0 || selected >= count) return false;
    return count > 3 || (selected != 0 && selected != count - 1);
}

TGradientStopPanel::TGradientStopPanel(QWidget* parent) : QWidget(parent)
{
    // The strip has its own gradient, and the editor hands it nothing but colours. Visibility and
    // direction set here therefore stay fixed, whatever direction the edited gradient has.
    StripGradient.SetVisible(true);
    StripGradient.SetDirection(gdRightLeft);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change when the mouse merely passes over a marker.
    setMouseTracking(true);
}

// Worked out from the current width at each call, so painting and hit testing agree after a
// resize. GradientStripWidth leaves 24 pixels free and stops at 334: a panel 410 wide gets a strip
// of 334, one 300 wide gets 276.
TRect TGradientStopPanel::Strip() const
{
    return {StripLeft, StripTop, StripLeft + GradientStripWidth(width()), StripTop + StripHeight};
}

void TGradientStopPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TDuvCanvas3D canvas;
    // The canvas draws directly on this widget's painter, with its buffering turned off.
    canvas.SetBufferedDisplay(false);
    canvas.SetCanvas(&painter);
    const TRect strip = Strip();
    StripGradient.Draw(canvas, strip);
    // The panel does not store the selection but asks the editor through SelectedStop; with no
    // callback set, no marker is highlighted.
    DrawGradientStopMarkers(canvas, strip, *StripGradient.GetColors(), SelectedStop ? SelectedStop() : -1);
    // The painter is a local object, so the canvas lets go of it before either is destroyed.
    canvas.SetCanvas(nullptr);
}

// Remembers whether the press began on the strip, for the release to judge. Only presses outside
// the strip, where the markers are, are reported at once; a press on the strip has no effect until
// it is released.
void TGradientStopPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const TRect strip = Strip();
    pressedOnStrip_ = p.x() >= strip.Left && p.x() < strip.Right && p.y() >= strip.Top && p.y() < strip.Bottom;
    if (!pressedOnStrip_ && OnPanelDown) RunHandler([&] { OnPanelDown(p.x(), p.y()); });
}

void TGradientStopPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (OnPanelMove) RunHandler([&] { OnPanelMove(p.x(), p.y()); });
}

// A press and a release that both fall on the strip count as a click on it and add a stop. Other
// releases go to OnPanelUp, which ends a drag. A marker dragged upwards and released over the
// strip therefore adds no stop, because its press began below the strip.
void TGradientStopPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const TRect strip = Strip();
    const bool onStrip = p.x() >= strip.Left && p.x() < strip.Right && p.y() >= strip.Top && p.y() < strip.Bottom;
    if (pressedOnStrip_ && onStrip && OnStripUp)
        RunHandler([&] { OnStripUp(p.x(), p.y()); });
    else if (OnPanelUp)
        RunHandler([&] { OnPanelUp(p.x(), p.y()); });
    // Cleared after the test above, so that the next release is judged by its own press.
    pressedOnStrip_ = false;
}

// ---------------------------------------------------------------- the editor's table

namespace {

// The order matters: the row number of the direction box is cast to TGradientDirection, and the
// thumbnails of the Directions page are numbered the same way. A name added or moved here has to
// match the enumeration.
const char* const kDirectionNames[] = {"Top Bottom",   "Bottom Top",       "Left Right", "Right Left",
                                       "From Center",  "From Top Left",    "From Bottom Left",
                                       "Radial",       "Diagonal Up",      "Diagonal Down"};

// Why input rows of the editor are not bound through the table.
constexpr const char* kMarksForCancel = "also marks the dialog changed, so Cancel gives the gradient back";

// The form's layout as data. Rows refer to their parent and buddy by name, and Build looks the
// controls up by the same names, so renaming a row means changing Build too. Rows with an Unbound
// text are written by the handlers of this class, and the text says why.
const TControlTable& GradientEditorTable()
{
    using K = TControlKind;
    // Built once, on the first call, and then shared by all editors and by the class registration,
    // which keeps a pointer to it.
    static const TControlTable table{
        .Name = "DuvGradientEditor",
        .Caption = "Gradient Editor",
        .DesignClient = {440, 300},
        .Edited = &TDuvGradient::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::Panel, .Name = "PanelTop", .Accessible = "Gradient", .Place = {0, 0, 0, 32}, .Parent = "LayoutForm"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {6, 6, 90, 20}, .Parent = "PanelTop",
             .Unbound = "also enables the rows a shown gradient uses and tells its owner"},
            {.Kind = K::Label, .Name = "LDirection", .Caption = "&Direction:", .Place = {110, 8, 70, 16},
             .Parent = "PanelTop", .Buddy = "CBDirection"},
            {.Kind = K::ComboBox, .Name = "CBDirection", .Accessible = "Direction", .Place = {184, 4, 150, 22},
             .Parent = "PanelTop", .Choices = {std::begin(kDirectionNames), std::end(kDirectionNames)},
             .Unbound = "also updates the rows the direction uses and the ready-made gradients chosen"},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Gradient pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabDefault", .Caption = "Default", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "Gallery", .Accessible = "Ready-made gradients", .Place = {4, 4, 410, 176},
             .Parent = "TabDefault", .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabColors", .Caption = "Colors", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BStart", .Caption = "&Start...", .Place = {6, 6, 72, 27}, .Parent = "TabColors",
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BMid", .Caption = "&Middle...", .Place = {82, 6, 80, 27}, .Parent = "TabColors",
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BEnd", .Caption = "&End...", .Place = {166, 6, 66, 27}, .Parent = "TabColors",
             .Class = "TButtonColor"},
            {.Kind = K::Button, .Name = "BSwap", .Caption = "S&wap", .Place = {236, 6, 52, 27}, .Parent = "TabColors"},
            {.Kind = K::CheckBox, .Name = "CBMid", .Caption = "&No Middle", .Place = {6, 40, 110, 20}, .Parent = "TabColors",
             .Unbound = "gives the gradient no middle colour; unticked it brings the last one back"},
            {.Kind = K::CheckBox, .Name = "CBSameAsEnd", .Caption = "Same as En&d", .Place = {120, 40, 104, 20},
             .Parent = "TabColors", .Unbound = "a flag of the gradient that is not published", .Hidden = true},
            {.Kind = K::Custom, .Name = "Draw3D1", .Accessible = "Colour stops", .Place = {4, 64, 410, 110},
             .Parent = "TabColors", .Class = "TGradientStopPanel"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {12, 44, 90, 27}, .Parent = "Draw3D1",
             .Class = "TButtonColor", .Hidden = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transp:", .Place = {110, 50, 56, 16}, .Parent = "Draw3D1",
             .Buddy = "TrackTransp", .Hidden = true},
            {.Kind = K::TrackBar, .Name = "TrackTransp", .Accessible = "Stop transparency", .Place = {168, 44, 150, 28},
             .Parent = "Draw3D1", .Min = 0, .Max = 100, .Unbound = "edits the colour stop chosen", .Hidden = true},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0 %", .Accessible = "Stop transparency value",
             .Place = {322, 50, 44, 16}, .Parent = "Draw3D1", .Hidden = true},
            {.Kind = K::Button, .Name = "BDeleteColor", .Caption = "-", .Hint = "Delete the stop",
             .Accessible = "Delete the stop", .Place = {370, 44, 30, 27}, .Parent = "Draw3D1", .Hidden = true},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LBalanceCaption", .Caption = "&Balance:", .Place = {8, 12, 64, 16},
             .Parent = "TabOptions", .Buddy = "TBBalance"},
            {.Kind = K::TrackBar, .Name = "TBBalance", .Accessible = "Balance", .Place = {76, 6, 220, 28},
             .Parent = "TabOptions", .Min = 0, .Max = 100, .Unbound = kMarksForCancel},
            {.Kind = K::Label, .Name = "LBalance", .Caption = "50 %", .Accessible = "Balance value", .Place = {302, 12, 60, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "&Angle:", .Place = {8, 46, 64, 16}, .Parent = "TabOptions",
             .Buddy = "TBAngle"},
            {.Kind = K::SpinEdit, .Name = "EAngle", .Caption = "&Angle:", .Place = {76, 42, 64, 22}, .Parent = "TabOptions",
             .Min = 0, .Max = 360, .Unbound = kMarksForCancel},
            {.Kind = K::TrackBar, .Name = "TBAngle", .Accessible = "Angle track", .Place = {146, 38, 216, 28},
             .Parent = "TabOptions", .Min = 0, .Max = 360, .Unbound = kMarksForCancel},
            {.Kind = K::GroupBox, .Name = "GroupRadial", .Caption = "Radial offset:", .Place = {8, 74, 400, 90},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LHoriz", .Caption = "&Horiz:", .Place = {8, 26, 50, 16}, .Parent = "GroupRadial",
             .Buddy = "TrackBar1"},
            {.Kind = K::TrackBar, .Name = "TrackBar1", .Accessible = "Radial horizontal offset", .Place = {60, 20, 270, 28},
             .Parent = "GroupRadial", .Min = -300, .Max = 300, .Unbound = kMarksForCancel},
            {.Kind = K::Label, .Name = "LRadialX", .Caption = "0", .Accessible = "Radial horizontal value",
             .Place = {336, 26, 50, 16}, .Parent = "GroupRadial"},
            {.Kind = K::Label, .Name = "LVert", .Caption = "&Vert:", .Place = {8, 58, 50, 16}, .Parent = "GroupRadial",
             .Buddy = "TrackBar2"},
            {.Kind = K::TrackBar, .Name = "TrackBar2", .Accessible = "Radial vertical offset", .Place = {60, 52, 270, 28},
             .Parent = "GroupRadial", .Min = -300, .Max = 300, .Unbound = kMarksForCancel},
            {.Kind = K::Label, .Name = "LRadialY", .Caption = "0", .Accessible = "Radial vertical value",
             .Place = {336, 58, 50, 16}, .Parent = "GroupRadial"},
            {.Kind = K::TabSheet, .Name = "TabDirections", .Caption = "Directions", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "Directions", .Accessible = "Directions", .Place = {4, 4, 410, 176},
             .Parent = "TabDirections", .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabSub", .Caption = "SubGradient", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSubTransp", .Caption = "&Transparency:", .Place = {8, 12, 90, 16},
             .Parent = "TabSub", .Buddy = "SBTransp"},
            {.Kind = K::ScrollBar, .Name = "SBTransp", .Accessible = "Sub-gradient transparency", .Place = {100, 10, 200, 18},
             .Parent = "TabSub", .Min = 0, .Max = 100, .Unbound = kMarksForCancel},
            {.Kind = K::Custom, .Name = "BSubEdit", .Caption = "&Edit...", .Place = {8, 40, 110, 27}, .Parent = "TabSub",
             .Class = "TButtonGradient"},
            {.Kind = K::CheckBox, .Name = "CBSubVisible", .Caption = "&Visible", .Place = {130, 44, 100, 20},
             .Parent = "TabSub", .Unbound = kMarksForCancel},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Gradient Editor buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

}  // namespace

// ---------------------------------------------------------------- the editor

TDuvGradientEditor::TDuvGradientEditor(QWidget* owner) : TDuvEditorForm(owner) { Build(); }

// The form for use inside another page: it fills its parent and has no OK and Cancel buttons. The
// gradient is also kept in the Tag, because FormShow reads it from there when it binds.
TDuvGradientEditor::TDuvGradientEditor(QWidget* owner, bool endColorHidden, TCustomDuvGradient* gradient)
    : TDuvEditorForm(owner), endColorHidden_(endColorHidden)
{
    Build();
    SetAlign(alClient);
    SetTag(gradient);
    gradient_ = gradient;
    PanelButtons->hide();
    // Gives back the height that the hidden button row would have taken.
    resize(width(), height() - BOK->sizeHint().height());
}

TDuvGradientEditor::~TDuvGradientEditor() = default;

const TControlTable& TDuvGradientEditor::Table() { return GradientEditorTable(); }

// Makes the controls, stores pointers to them, sets starting values and connects the handlers
// last. Both constructors run it before they use a control. The gradient is not known to the
// controls yet; that comes with BindGradient.
void TDuvGradientEditor::Build()
{
    BuildControls(GradientEditorTable());
    const TBuiltForm& b = Built();
    PanelTop = b.Control("PanelTop");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    CBDirection = b.Get<QComboBox>("CBDirection");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabDefault = b.Control("TabDefault");
    TabColors = b.Control("TabColors");
    TabOptions = b.Control("TabOptions");
    TabDirections = b.Control("TabDirections");
    TabSub = b.Control("TabSub");
    Gallery = b.Get<TChartGalleryPanel>("Gallery");
    BStart = b.Get<TButtonColor>("BStart");
    BMid = b.Get<TButtonColor>("BMid");
    BEnd = b.Get<TButtonColor>("BEnd");
    BSwap = b.Get<QPushButton>("BSwap");
    CBMid = b.Get<QCheckBox>("CBMid");
    CBSameAsEnd = b.Get<QCheckBox>("CBSameAsEnd");
    Draw3D1 = b.Get<TGradientStopPanel>("Draw3D1");
    BColor = b.Get<TButtonColor>("BColor");
    LTransp = b.Get<QLabel>("LTransp");
    TrackTransp = b.Get<QSlider>("TrackTransp");
    LTranspValue = b.Get<QLabel>("LTranspValue");
    BDeleteColor = b.Get<QPushButton>("BDeleteColor");
    TBBalance = b.Get<QSlider>("TBBalance");
    LBalance = b.Get<QLabel>("LBalance");
    EAngle = b.Get<QSpinBox>("EAngle");
    TBAngle = b.Get<QSlider>("TBAngle");
    LHoriz = b.Get<QLabel>("LHoriz");
    LVert = b.Get<QLabel>("LVert");
    TrackBar1 = b.Get<QSlider>("TrackBar1");
    TrackBar2 = b.Get<QSlider>("TrackBar2");
    LRadialX = b.Get<QLabel>("LRadialX");
    LRadialY = b.Get<QLabel>("LRadialY");
    Directions = b.Get<TChartGalleryPanel>("Directions");
    SBTransp = b.Get<QScrollBar>("SBTransp");
    BSubEdit = b.Get<TButtonGradient>("BSubEdit");
    CBSubVisible = b.Get<QCheckBox>("CBSubVisible");
    PanelButtons = b.Control("PanelButtons");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    SetOKCancelPanel(PanelButtons);

    CBDirection->setMaxVisibleItems(10);
    // Set before the sliders are connected, so this starting value does not reach TBBalanceChange.
    TBBalance->setValue(50);
    TrackTransp->setSingleStep(10);
    QFont bold = BDeleteColor->font();
    bold.setBold(true);
    BDeleteColor->setFont(bold);
    BDeleteColor->setStyleSheet("color: red");
    Draw3D1->setCursor(Qt::CrossCursor);
    // The panel knows nothing of the editor and reaches it through these callbacks. They capture
    // this editor, whose form also holds the panel.
    Draw3D1->SelectedStop = [this] { return SelectedStop(); };
    Draw3D1->OnPanelDown = [this](int x, int y) { Draw3D1MouseDown(x, y); };
    Draw3D1->OnPanelMove = [this](int x, int y) { Draw3D1MouseMove(x, y); };
    Draw3D1->OnPanelUp = [this](int x, int y) { Draw3D1MouseUp(x, y); };
    Draw3D1->OnStripUp = [this](int x, int y) { ColorsMouseUp(x, y); };
    // No stop is selected at first. The value must be set, since a missing property would read as
    // 0 and pass for the first stop.
    BColor->setProperty("stop", -1);
    for (TChartGalleryPanel* gallery : {Gallery, Directions}) {
        gallery->SetView3D(false);
        gallery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Done before currentChanged is connected, so choosing the first page does not run
    // PageControl1Change.
    PageControl1->setCurrentWidget(TabColors);

    // Wraps a handler so that it is skipped while the controls are being loaded. Otherwise values
    // put into sliders and boxes by LoadControls would come back as edits by the user and mark the
    // gradient modified.
    auto guarded = [this](void (TDuvGradientEditor::*handler)()) {
        return [this, handler] { RunUnlessLoading(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(CBVisible, &QCheckBox::clicked, this, guarded(&TDuvGradientEditor::CBVisibleClick));
    connect(CBDirection, &QComboBox::currentIndexChanged, this, guarded(&TDuvGradientEditor::CBDirectionChange));
    connect(BSwap, &QPushButton::clicked, this, guarded(&TDuvGradientEditor::BSwapClick));
    connect(CBMid, &QCheckBox::clicked, this, guarded(&TDuvGradientEditor::CBMidClick));
    connect(CBSameAsEnd, &QCheckBox::clicked, this, guarded(&TDuvGradientEditor::CBSameAsEndClick));
    connect(TrackBar1, &QSlider::valueChanged, this, guarded(&TDuvGradientEditor::TrackBar1Change));
    connect(TrackBar2, &QSlider::valueChanged, this, guarded(&TDuvGradientEditor::TrackBar2Change));
    connect(EAngle, &QSpinBox::valueChanged, this, guarded(&TDuvGradientEditor::EAngleChange));
    connect(TBAngle, &QSlider::valueChanged, this, guarded(&TDuvGradientEditor::TBAngleChange));
    connect(TBBalance, &QSlider::valueChanged, this, guarded(&TDuvGradientEditor::TBBalanceChange));
    connect(SBTransp, &QScrollBar::valueChanged, this, guarded(&TDuvGradientEditor::SBTranspChange));
    connect(CBSubVisible, &QCheckBox::clicked, this, guarded(&TDuvGradientEditor::CBSubVisibleClick));
    connect(TrackTransp, &QSlider::valueChanged, this, guarded(&TDuvGradientEditor::TrackTranspChange));
    connect(BDeleteColor, &QPushButton::clicked, this, guarded(&TDuvGradientEditor::BDeleteColorClick));
    // Not wrapped like the others: a page's gallery must be filled on its first visit whether or
    // not controls are loading.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    BStart->OnClick = [this] { BStartClick(); };
    BMid->OnClick = [this] { BMidClick(); };
    BEnd->OnClick = [this] { BEndClick(); };
    BColor->OnClick = [this] { BColorClick(); };
    Gallery->OnChangeChart = TNotifyEvent(this, &TDuvGradientEditor::GalleryChangeChart);
    Directions->OnChangeChart = TNotifyEvent(this, &TDuvGradientEditor::DirectionsChangeChart);
}

TDuvGradientEditor* TDuvGradientEditor::Embed(TCustomDuvGradient* gradient, QWidget* parent)
{
    auto* editor = new TDuvGradientEditor(parent, false, gradient);
    editor->SetAlign(alClient);
    EmbedFormWithTag(editor, parent, gradient);
    return editor;
}

// Null as long as no gradient is bound; the handlers check gradient_ before they use the result.
TDuvGradientColors* TDuvGradientEditor::Stops() const { return gradient_ ? gradient_->GetColors() : nullptr; }

// Makes a gradient the edited one and takes the copy that Cancel restores. Each call replaces that
// copy, so calling it in the middle of editing would turn the changes made so far into the state
// Cancel returns to. Reloading the controls alone does not touch the copy.
void TDuvGradientEditor::BindGradient(TCustomDuvGradient* gradient)
{
    SetTag(gradient);
    gradient_ = gradient;
    if (!gradient_) return;
    backup_ = std::make_unique<TDuvGradient>();
    backup_->Assign(gradient_);
    // The three colour buttons read and write these properties of the gradient themselves, which
    // is why their click handlers do not set a colour.
    BStart->LinkProperty(gradient_, "StartColor");
    BMid->LinkProperty(gradient_, "MidColor");
    BEnd->LinkProperty(gradient_, "EndColor");
}

// Binds the object, loads the controls and then sets what is enabled. An object that is not a
// gradient is treated as null and leaves the form without one.
void TDuvGradientEditor::RefreshControls(TPersistent* gradient)
{
    BindGradient(dynamic_cast<TCustomDuvGradient*>(gradient));
    TDuvEditorForm::RefreshControls(gradient_);
    if (!gradient_) return;
    SetEnabling();
    // Comes after SetEnabling, which switches the middle colour controls on whatever the
    // direction; this call then narrows them down.
    SetDirectionEnabling();
    const int direction = static_cast<int>(gradient_->Direction());
    // The Directions gallery is empty until its page is first visited, so the index has to be
    // checked before a chart is fetched.
    if (direction < Directions->Charts().Count()) Directions->SelectChart(Directions->GetChart(direction));
    SelectStop(0);
}

void TDuvGradientEditor::SetBalanceLabel()
{
    LBalance->setText(QString::fromStdString(FormatFloat("##0.## %", TBBalance->value())));
}

// Copies the gradient's state into the controls and writes nothing back, since the handlers are
// held off while loading. Related controls, such as the angle's spin box and track, are therefore
// each set here instead of following one another.
void TDuvGradientEditor::LoadControls()
{
    if (!gradient_) return;
    TCustomDuvGradient& g = *gradient_;
    TBBalance->setValue(g.Balance());
    // The slider's handler does not run during a load, so the label is set directly.
    SetBalanceLabel();
    CBVisible->setChecked(g.Visible());
    CBDirection->setCurrentIndex(static_cast<int>(g.Direction()));
    // A middle colour of clNone is how the gradient says it has no middle, and that ticks "No
    // Middle".
    CBMid->setChecked(g.MidColor() == clNone);
    TrackBar1->setValue(g.RadialX());
    LRadialX->setText(QString::number(g.RadialX()));
    TrackBar2->setValue(g.RadialY());
    LRadialY->setText(QString::number(g.RadialY()));
    EAngle->setValue(g.Angle());
    TBAngle->setValue(g.Angle());
    CBSameAsEnd->setChecked(g.StartSameAsEnd);
    BStart->setEnabled(!g.StartSameAsEnd);
    TSubGradient* sub = g.GetSubGradient();
    BSubEdit->LinkGradient(sub);
    SBTransp->setValue(sub->Transparency());
    CBSubVisible->setChecked(sub->Visible());
    // During a load this only refreshes the previews; it returns before the owner is told or the
    // form is marked modified.
    GradientChanged();
}

// The common last step of most edits. It brings thumbnails, colour buttons and strip in line with
// the gradient, then tells the owner and marks the form modified, so that Cancel knows there is
// something to restore. It does not enable or disable controls; callers do that themselves.
void TDuvGradientEditor::GradientChanged()
{
    if (!gradient_) return;
    for (int i = 0; i < Directions->Charts().Count(); ++i) {
        TDuvGradient* wall = Directions->GetChart(i)->BackWall()->GetGradient();
        // Assign also copies the visibility and the direction, so both are set again afterwards.
        // Thumbnail 2, for example, keeps showing direction 2 with the new colours, even when the
        // edited gradient is hidden.
        wall->Assign(gradient_);
        wall->SetVisible(true);
        wall->SetDirection(static_cast<TGradientDirection>(i));
    }
    // Selecting the chart of the current direction is no new edit: DirectionsChangeChart ignores a
    // chart whose index equals the gradient's direction.
    if (const int index = CBDirection->currentIndex(); index >= 0 && index < Directions->Charts().Count())
        Directions->SelectChart(Directions->GetChart(index));
    for (TButtonColor* button : {BStart, BMid, BEnd}) button->update();
    Draw3D1->setVisible(gradient_->Visible());
    if (gradient_->Visible()) {
        Draw3D1->StripGradient.SetColors(gradient_->GetColors());
        Draw3D1->update();
        BColor->update();
    }
    // Everything above only shows the gradient; what follows counts as a change and must not
    // happen while loading.
    if (Loading()) return;
    Stops()->NotifyOwner();
    modified_ = true;
}

// Switches the colour controls with the gradient's visibility. With the end colour hidden they
// stay enabled even for an invisible gradient, but the stop strip still shows only for a visible
// one.
void TDuvGradientEditor::SetEnabling()
{
    if (!gradient_) return;
    const bool on = endColorHidden_ || gradient_->Visible();
    for (QWidget* control : std::initializer_list<QWidget*>{CBDirection, BStart, CBMid, BMid, BEnd, BSwap, Gallery})
        control->setEnabled(on);
    // A start colour that follows the end colour cannot be chosen separately, so its button goes
    // off again after the loop enabled it.
    if (on && gradient_->StartSameAsEnd) BStart->setEnabled(false);
    Draw3D1->setVisible(gradient_->Visible());
}

// A middle colour can be edited only for the directions that do not start from the centre or a
// corner, and only while the gradient is visible, unless the end colour is hidden, which keeps it
// enabled. The radial offsets are enabled for gdRadial alone.
void TDuvGradientEditor::SetDirectionEnabling()
{
    if (!gradient_) return;
    const TGradientDirection d = gradient_->Direction();
    const bool centred = d == gdFromCenter || d == gdFromTopLeft || d == gdFromBottomLeft || d == gdRadial;
    const bool middle = endColorHidden_ || (gradient_->Visible() && !centred);
    CBMid->setEnabled(middle);
    BMid->setEnabled(middle);
    const bool radial = d == gdRadial;
    for (QWidget* control : std::initializer_list<QWidget*>{LHoriz, LVert, TrackBar1, TrackBar2, LRadialX, LRadialY})
        control->setEnabled(radial);
}

// Shows or hides the controls that concern the end colour. The table creates CBSameAsEnd hidden,
// so it appears only through this call.
void TDuvGradientEditor::ApplyEndColorMode()
{
    BEnd->setVisible(!endColorHidden_);
    BSwap->setVisible(!endColorHidden_);
    // Kept at its row beside "No Middle": right of Swap it ran past the narrower pages that embed the editor.
    CBSameAsEnd->setVisible(!endColorHidden_);
}

// The index is stored in BColor's "stop" property, which makes that button the single place that
// knows the selection; -1 means none.
int TDuvGradientEditor::SelectedStop() const { return BColor->property("stop").toInt(); }

// Selects a stop and shows the controls that edit it, or hides them for -1. An index past the end
// is turned into -1, so callers may pass an old index after the stops have changed.
void TDuvGradientEditor::SelectStop(int index)
{
    TDuvGradientColors* stops = Stops();
    if (!stops || index >= stops->Count()) index = -1;
    BColor->setProperty("stop", index);
    const bool any = index >= 0;
    for (QWidget* control : std::initializer_list<QWidget*>{BColor, TrackTransp, LTransp, LTranspValue})
        control->setVisible(any);
    BDeleteColor->setVisible(any && CanDeleteGradientStop(index, stops->Count()));
    if (any) {
        const TDuvGradientColor* stop = stops->Stop(index);
        // BColor is not linked to a property of the gradient: it only holds a colour, filled here
        // from the stop and written back by BColorClick.
        BColor->SetSymbolColor(stop->Color());
        ShowStopTransparency(stop->Transparency());
    }
    Draw3D1->update();
}

void TDuvGradientEditor::ShowStopTransparency(int transparency)
{
    // Set quietly, because showing a stop's transparency must not run TrackTranspChange, which
    // would write to the stop and count as an edit.
    SetValueQuietly(TrackTransp, transparency);
    LTranspValue->setText(QString::number(transparency) + " %");
}

// Applies a ready-made gradient to the edited one and shows the result. Indexes outside the
// presets are ignored, which also covers a chart not found in the gallery. The backup is left
// alone, so Cancel still undoes the preset.
void TDuvGradientEditor::ApplyPreset(int index)
{
    if (!gradient_ || index < 0 || index >= static_cast<int>(GradientPresets.size())) return;
    ApplyGradientPreset(*gradient_, GradientPresets[static_cast<std::size_t>(index)]);
    LoadUnderFlag();
    GradientChanged();  // the preset changed the gradient: modified, owner told
    SetDirectionEnabling();
    // The preset may leave fewer stops than before. If stop 4 was selected and three remain,
    // SelectStop turns that into no selection; otherwise it shows the new colour of the same stop.
    SelectStop(SelectedStop());
}

// ---------------------------------------------------------------- handlers

void TDuvGradientEditor::CBVisibleClick()
{
    if (!gradient_) return;
    gradient_->SetVisible(CBVisible->isChecked());
    SetEnabling();
    GradientChanged();
}

void TDuvGradientEditor::CBDirectionChange()
{
    if (!gradient_ || CBDirection->currentIndex() < 0) return;
    gradient_->SetDirection(static_cast<TGradientDirection>(CBDirection->currentIndex()));
    SetDirectionEnabling();
    // The directions after gdRightLeft clear the choice in the preset gallery, while the first
    // four leave it as it is.
    if (CBDirection->currentIndex() > static_cast<int>(gdRightLeft)) Gallery->SelectChart(nullptr);
    GradientChanged();
}

// The same choice as in the direction box, made by picking a thumbnail. The index of the chart is
// the direction, since FillDirections adds the charts in the order of the box.
void TDuvGradientEditor::DirectionsChangeChart(TObject*)
{
    if (!gradient_ || Loading() || !Directions->SelectedChart) return;
    const int index = Directions->Charts().IndexOf(Directions->SelectedChart);
    // Also stops the selection made by GradientChanged, which picks the chart of the direction
    // already set, from counting as an edit.
    if (index < 0 || index == static_cast<int>(gradient_->Direction())) return;
    gradient_->SetDirection(static_cast<TGradientDirection>(index));
    {
        // Moving the box would otherwise run CBDirectionChange and handle the same change twice.
        const QSignalBlocker blocker(CBDirection);
        CBDirection->setCurrentIndex(index);
    }
    modified_ = true;
    SetDirectionEnabling();
}

// A chart's position in the gallery is its index in GradientPresets, because FillPresets adds them
// in that order.
void TDuvGradientEditor::GalleryChangeChart(TObject*)
{
    if (!gradient_ || Loading() || !Gallery->SelectedChart) return;
    ApplyPreset(Gallery->Charts().IndexOf(Gallery->SelectedChart));
}

void TDuvGradientEditor::BSwapClick()
{
    if (!gradient_) return;
    const TColor start = gradient_->StartColor();
    gradient_->SetStartColor(gradient_->EndColor());
    gradient_->SetEndColor(start);
    GradientChanged();
}

// The linked button has already written the colour, so only the previews, the owner and the
// modified mark are left to do.
void TDuvGradientEditor::BStartClick() { GradientChanged(); }

void TDuvGradientEditor::BEndClick() { GradientChanged(); }

void TDuvGradientEditor::CBMidClick()
{
    if (!gradient_ || Loading()) return;
    if (CBMid->isChecked()) {
        gradient_->SetMidColor(clNone);
    } else {
        // Unticking brings back the last middle colour. If that still leaves clNone, white is
        // used, so that the gradient really has a middle and the box and the gradient agree.
        gradient_->RestoreMidColor();
        if (gradient_->MidColor() == clNone) gradient_->SetMidColor(clWhite);
    }
    GradientChanged();
}

// The button has set the middle colour itself, so the box is brought in line: a gradient that has
// a middle colour again loses the "No Middle" tick.
void TDuvGradientEditor::BMidClick()
{
    if (!gradient_) return;
    {
        const QSignalBlocker blocker(CBMid);
        CBMid->setChecked(gradient_->MidColor() == clNone);
    }
    GradientChanged();
}

void TDuvGradientEditor::CBSameAsEndClick()
{
    if (!gradient_) return;
    gradient_->StartSameAsEnd = CBSameAsEnd->isChecked();
    BStart->setEnabled(!CBSameAsEnd->isChecked());
}

void TDuvGradientEditor::TrackBar1Change()
{
    if (!gradient_) return;
    // This handler does not go through GradientChanged and has to set the mark itself; without it
    // BCancelClick would return without restoring the offset.
    modified_ = true;
    gradient_->SetRadialX(TrackBar1->value());
    LRadialX->setText(QString::number(TrackBar1->value()));
}

void TDuvGradientEditor::TrackBar2Change()
{
    if (!gradient_) return;
    modified_ = true;
    gradient_->SetRadialY(TrackBar2->value());
    LRadialY->setText(QString::number(TrackBar2->value()));
}

// The spin box and the track show one angle. Each writes it to the gradient and moves the other
// with signals held back, so a change does not bounce between them. Changes made before the form
// is visible are not taken as edits.
void TDuvGradientEditor::EAngleChange()
{
    if (!gradient_ || !isVisible()) return;
    gradient_->SetAngle(EAngle->value());
    SetValueQuietly(TBAngle, EAngle->value());
    modified_ = true;  // else Cancel would keep the new angle
}

void TDuvGradientEditor::TBAngleChange()
{
    if (!gradient_ || !isVisible()) return;
    gradient_->SetAngle(TBAngle->value());
    {
        const QSignalBlocker blocker(EAngle);
        EAngle->setValue(TBAngle->value());
    }
    modified_ = true;
}

void TDuvGradientEditor::TBBalanceChange()
{
    if (gradient_ && !Loading()) {
        modified_ = true;
        gradient_->SetBalance(TBBalance->value());
    }
    // Outside the test, so the label matches the slider even when no gradient is bound.
    SetBalanceLabel();
}

void TDuvGradientEditor::SBTranspChange()
{
    if (!gradient_) return;
    gradient_->GetSubGradient()->SetTransparency(SBTransp->value());
    modified_ = true;  // else Cancel would keep it
}

void TDuvGradientEditor::CBSubVisibleClick()
{
    if (!gradient_) return;
    gradient_->GetSubGradient()->SetVisible(CBSubVisible->isChecked());
    modified_ = true;  // else Cancel would keep it
}

// Writes the colour picked on the button to the selected stop. The index is checked again here,
// since the list may have changed after the stop was selected.
void TDuvGradientEditor::BColorClick()
{
    const int index = SelectedStop();
    if (!gradient_ || index < 0 || index >= Stops()->Count()) return;
    Stops()->Stop(index)->SetColor(BColor->GetSymbolColor());
    GradientChanged();
}

void TDuvGradientEditor::TrackTranspChange()
{
    const int index = SelectedStop();
    if (!gradient_ || index < 0 || index >= Stops()->Count()) return;
    Stops()->Stop(index)->SetTransparency(TrackTransp->value());
    LTranspValue->setText(QString::number(TrackTransp->value()) + " %");
    GradientChanged();
}

void TDuvGradientEditor::BDeleteColorClick()
{
    const int index = SelectedStop();
    if (!gradient_ || !CanDeleteGradientStop(index, Stops()->Count())) return;
    Stops()->Delete(index);
    // After the deletion the old index would name the next stop or none, so the selection is
    // dropped and its controls are hidden.
    SelectStop(-1);
    GradientChanged();
}

// A press on a marker selects its stop and prepares a drag; a press elsewhere gives -1, which
// clears the selection and drags nothing. The end stops are also put in dragged_, but
// Draw3D1MouseMove does not move them.
void TDuvGradientEditor::Draw3D1MouseDown(int x, int y)
{
    if (!gradient_) return;
    const int index = GradientStopAt(Draw3D1->Strip(), *Stops(), x, y);
    SelectStop(index);
    dragged_ = index;
}

void TDuvGradientEditor::Draw3D1MouseMove(int x, int y)
{
    if (!gradient_) return;
    TDuvGradientColors* stops = Stops();
    // The first and the last stop stay at the ends.
    if (dragged_ > 0 && dragged_ < stops->Count() - 1) {
        // The offset stays within 0 and 1 however far the mouse leaves the strip. On a strip 334
        // wide, a mouse 167 pixels from its left edge puts the stop at 0.5.
        stops->Stop(dragged_)->SetOffset(GradientStripOffset(Draw3D1->Strip(), x));
        GradientChanged();
    }
    // Runs without a pressed button too, so the hand cursor shows which spots can be grabbed.
    const bool overMarker = GradientStopAt(Draw3D1->Strip(), *stops, x, y) >= 0;
    Draw3D1->setCursor(overMarker ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TDuvGradientEditor::Draw3D1MouseUp(int, int) { dragged_ = -1; }

// Adds a stop where the strip was clicked. The panel reports only releases inside the strip, so
// the offset needs no clamping: it runs from 0 to just under 1.
void TDuvGradientEditor::ColorsMouseUp(int x, int)
{
    if (!gradient_) return;
    const TRect strip = Draw3D1->Strip();
    if (strip.Width() <= 0) return;
    TDuvGradientColor* stop = Stops()->AddStop(TColor(0x008000), 0, static_cast<double>(x - strip.Left) / strip.Width());
    // The index is asked of the new stop itself, not taken to be the last one, so the selection is
    // right wherever the stop was put in the list.
    SelectStop(stop->Index());
    GradientChanged();
}

void TDuvGradientEditor::Draw3D1Resize() { Draw3D1->update(); }

// The charts of both galleries are made on the first visit of their page, which keeps opening the
// editor cheap. An empty gallery is the sign that it has not been filled, so later visits do
// nothing here.
void TDuvGradientEditor::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabDefault && Gallery->Charts().Count() == 0) FillPresets();
    if (page == TabDirections && Directions->Charts().Count() == 0) FillDirections();
}

// Strips a gallery chart down to its back wall: no title, axes or depth, and an opaque wall whose
// gradient is visible. Both fill methods call it after PrepareChart, so these settings have the
// last word.
void TDuvGradientEditor::PrepareThumbnail(TGalleryChart* chart)
{
    chart->OnEnter = nullptr;
    chart->Title()->Lines().Clear();
    chart->SetView3D(false);
    chart->SetAxisVisible(false);
    chart->BackWall()->GetGradient()->SetVisible(true);
    chart->BackWall()->SetTransparent(false);
    chart->SetMarginLeft(16);
    chart->SetMarginTop(22);
    chart->SetMarginRight(16);
    chart->SetMarginBottom(22);
}

// One thumbnail for each row of the direction box. The ten names fill the grid of two rows by five
// columns exactly, and the box's text serves as tooltip and accessible name.
void TDuvGradientEditor::FillDirections()
{
    Directions->SetNumRows(2);
    Directions->SetNumCols(5);
    for (int i = 0; i < CBDirection->count(); ++i) {
        auto* chart = new TGalleryChart(Directions->ChartOwner());
        Directions->Charts().Add(chart);
        Directions->PrepareChart(chart, false);
        PrepareThumbnail(chart);
        chart->BackWall()->GetGradient()->SetDirection(static_cast<TGradientDirection>(i));
        chart->SetParentWidget(Directions->ContentWidget());
        chart->Host()->setToolTip(CBDirection->itemText(i));
        chart->Host()->setAccessibleName(CBDirection->itemText(i));
    }
    Directions->ArrangeCharts();
    TranslateControl(Directions);
    LoadUnderFlag();  // the pictures and the selection follow the gradient
}

// One sample chart for each preset, in the order of GradientPresets. The charts show the preset's
// own colours and, unlike those of the Directions page, do not follow the edited gradient.
void TDuvGradientEditor::FillPresets()
{
    Gallery->SetDisplaySub(false);
    Gallery->SetNumRows(4);
    Gallery->SetNumCols(4);
    for (const TGradientPreset& preset : GradientPresets) {
        auto* chart = new TGalleryChart(Gallery->ChartOwner());
        Gallery->Charts().Add(chart);
        Gallery->PrepareChart(chart, false);
        PrepareThumbnail(chart);
        ApplyGradientPreset(*chart->BackWall()->GetGradient(), preset);
        chart->SetParentWidget(Gallery->ContentWidget());
        // The chart is already in the list, so the count gives numbers from 1: the first preset is
        // "Gradient 1".
        const QString name = QString("Gradient %1").arg(Gallery->Charts().Count());
        chart->Host()->setAccessibleName(name);
    }
    Gallery->ArrangeCharts();
}

// Puts the gradient back to the copy taken when it was bound. Nothing happens when no edit was
// marked, so a handler that changes the gradient must set modified_.
void TDuvGradientEditor::BCancelClick()
{
    if (!modified_ || !gradient_ || !backup_) return;
    gradient_->Assign(backup_.get());
    // Called so that the gradient's owner learns of the restored values and can repaint.
    if (gradient_->OnChange) gradient_->OnChange(gradient_);
    // A second call then finds nothing to restore.
    modified_ = false;
}

void TDuvGradientEditor::done(int result)
{
    // Restoring here and not in the button's own slot covers whatever closes the form with
    // mrCancel, and it happens before the base class finishes the dialog.
    if (result == mrCancel) RunHandler([this] { BCancelClick(); });
    TDuvEditorForm::done(result);
}

void TDuvGradientEditor::FormShow()
{
    ApplyEndColorMode();
    // The Tag, not gradient_: a form that let go of its gradient shows none.
    RefreshControls(Tag());
    // Cleared after the refresh, which has also taken a new backup: Cancel returns to the gradient
    // as it was when the form was shown.
    modified_ = false;
    TranslateControl(this);
}

// ---------------------------------------------------------------- creators

TDuvGradientEditor* CreateGradientEditor(QWidget* control, TCustomDuvGradient* gradient, bool endColorHidden,
                                         bool hideVisible)
{
    auto* editor = CreateEditorForm<TDuvGradientEditor>(control);
    editor->SetTag(gradient);
    // Fills the controls at once, so a caller can use the editor before it is shown. FormShow
    // refreshes it again, by then with the end colour mode set below.
    editor->RefreshControls(gradient);
    editor->SetEndColorHidden(endColorHidden);
    editor->CBVisible->setVisible(!hideVisible);
    return editor;
}

// Shows the editor as a modal dialog and answers true only for OK. The edits go into the gradient
// while the dialog is open, so false means the result was not accepted, not that nothing was
// touched in between.
bool EditGradient(QWidget* control, TCustomDuvGradient* gradient)
{
    // The caller of CreateGradientEditor has to free the form; here that happens on return, also
    // when ShowModal throws.
    std::unique_ptr<TDuvGradientEditor> editor(CreateGradientEditor(control, gradient, false, false));
    return editor->ShowModal() == mrOk;
}

namespace {

QWidget* MakeGradientButton(QWidget* parent) { return new TButtonGradient(parent); }
QWidget* MakeStopPanel(QWidget* parent) { return new TGradientStopPanel(parent); }

}  // namespace

// Must run before the first editor is built, because the table names both control classes and the
// builder makes them through these factories.
void DuvEdiGradInitialization()
{
    RegisterControlClass("TButtonGradient", &MakeGradientButton);
    RegisterControlClass("TGradientStopPanel", &MakeStopPanel);
    RegisterEditorFormClass("TDuvGradientEditor", &CreateEditorFormOf<TDuvGradientEditor>,
                            &TDuvGradientEditor::Table());
}

void DuvEdiGradFinalization()
{
    // Undone in the reverse order, so the form class is gone before the controls it is built from.
    UnregisterEditorFormClass("TDuvGradientEditor");
    UnregisterControlClass("TGradientStopPanel");
    UnregisterControlClass("TButtonGradient");
}
