/*
 * Edits a gauge series over several pages and writes to two objects: the gauge itself and its
 * vertical axis, which holds the labels, ticks and increment. The table binds the simple gauge
 * settings; the other boxes are written by signal handlers through EditShown or EditAxis, which
 * drop changes while the form is hidden, and LoadSeries fills them in the other direction.
 * Embedded editors come from two places, the list given to the base form and the visits that fill
 * a sheet when its page is chosen, and PageEditor looks in both.
 */
#include "chart/series-ext/widgets/DuvGaugeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "platform/core/NumText.h"

namespace {

// A setting as the up-down boxes show it: rounded and held within their widest range.
int BoxNumber(double value)
{
    // NaN and the infinities have no int value, and NaN would pass through the clamp unchanged, so
    // they show as 0.
    if (!std::isfinite(value)) return 0;
    // Clamping before the cast keeps the number within int: 40000.0 gives 32767 and -1e9 gives
    // -32767.
    return static_cast<int>(Rnd(std::clamp(value, -32767.0, 32767.0)));
}

// Why input rows are not bound through the table.
constexpr const char* kNarrowsTheOther = "also narrows the range of the other end's box";

}  // namespace

// A box or check box marked Unbound is wired by hand: it needs a handler in the constructor and a
// line in LoadSeries, or it would neither store nor show its setting. Sheets without rows of their
// own, such as TabAxis or TabCenter, are filled later by embedded editors, which find them by
// these names, so a renamed sheet must be renamed there too.
const TControlTable& TGaugeSeriesEditor::Table()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    const char* lf = "TabLabelsFormat";
    const char* t = "TabTicks";
    static const TControlTable table{
        .Name = "GaugeSeriesEditor",
        .Caption = "Gauge",
        .DesignClient = {420, 250},
        .Edited = &TGaugeSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Gauge pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LValue", .Caption = "&Value:", .Place = {8, 12, 70, 16}, .Parent = o,
             .Buddy = "UDValue"},
            {.Kind = K::SpinEdit, .Name = "UDValue", .Caption = "&Value:", .Place = {80, 8, 80, 22}, .Parent = o,
             .Property = "Value", .Min = -32767, .Max = 32767, .WhileShown = true},
            {.Kind = K::Label, .Name = "LMin", .Caption = "&Minimum:", .Place = {8, 40, 70, 16}, .Parent = o,
             .Buddy = "UDMin"},
            {.Kind = K::SpinEdit, .Name = "UDMin", .Caption = "&Minimum:", .Place = {80, 36, 80, 22}, .Parent = o,
             .Min = -32767, .Max = 32767, .Unbound = kNarrowsTheOther},
            {.Kind = K::Label, .Name = "LMax", .Caption = "Ma&ximum:", .Place = {8, 68, 70, 16}, .Parent = o,
             .Buddy = "UDMax"},
            {.Kind = K::SpinEdit, .Name = "UDMax", .Caption = "Ma&ximum:", .Place = {80, 64, 80, 22}, .Parent = o,
             .Min = -32767, .Max = 32767, .Unbound = kNarrowsTheOther},
            {.Kind = K::CheckBox, .Name = "CheckBox4", .Caption = "Full Repaint", .Place = {8, 96, 150, 20},
             .Parent = o, .Property = "FullRepaint"},
            {.Kind = K::Label, .Name = "LTotalAngle", .Caption = "Total angle:", .Place = {176, 12, 80, 16},
             .Parent = o, .Buddy = "TBTotal"},
            {.Kind = K::TrackBar, .Name = "TBTotal", .Caption = "Total angle:", .Place = {176, 30, 180, 28},
             .Parent = o, .Property = "TotalAngle", .Min = 0, .Max = 360, .Frequency = 20, .PageStep = 10,
             .ShownIn = "LTotal", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTotal", .Caption = "0", .Accessible = "Total angle value",
             .Place = {360, 36, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LRotation", .Caption = "&Rotation:", .Place = {176, 68, 80, 16}, .Parent = o,
             .Buddy = "TBRot"},
            {.Kind = K::TrackBar, .Name = "TBRot", .Caption = "&Rotation:", .Place = {176, 86, 180, 28}, .Parent = o,
             .Property = "RotationAngle", .Min = 0, .Max = 360, .Frequency = 20, .PageStep = 10, .ShownIn = "LRot",
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LRot", .Caption = "0", .Accessible = "Rotation value",
             .Place = {360, 92, 40, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = "TabHand", .Caption = "Hand", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutHand", .Parent = "TabHand", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelHand", .Accessible = "Needle", .Place = {0, 0, 0, 36},
             .Parent = "LayoutHand"},
            {.Kind = K::Label, .Name = "LDist", .Caption = "Distance:", .Place = {8, 10, 60, 16}, .Parent = "PanelHand",
             .Buddy = "UDDist"},
            {.Kind = K::SpinEdit, .Name = "UDDist", .Caption = "Distance:", .Place = {70, 6, 64, 22},
             .Parent = "PanelHand", .Property = "HandDistance", .Min = -500, .Max = 500, .WhileShown = true},
            {.Kind = K::Label, .Name = "LHandStyle", .Caption = "&Style:", .Place = {150, 10, 50, 16},
             .Parent = "PanelHand", .Buddy = "CBHandStyle"},
            {.Kind = K::ComboBox, .Name = "CBHandStyle", .Caption = "&Style:", .Place = {202, 6, 100, 22},
             .Parent = "PanelHand", .Property = "HandStyle", .Choices = {"Line", "Triangle"}, .WhileShown = true},
            {.Kind = K::Panel, .Name = "PanelHandPen", .Accessible = "Needle pen", .Parent = "LayoutHand",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabLabels", .Caption = "Labels", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutLabels", .Parent = "TabLabels", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageLabels", .Accessible = "Label pages", .Parent = "LayoutLabels",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = lf, .Caption = "Format", .Parent = "PageLabels"},
            {.Kind = K::CheckBox, .Name = "CheckBox1", .Caption = "Show labels", .Place = {8, 8, 150, 20},
             .Parent = lf, .Unbound = kGaugeAxis},
            {.Kind = K::CheckBox, .Name = "CBInside", .Caption = "&Inside", .Place = {8, 32, 150, 20}, .Parent = lf,
             .Property = "LabelsInside"},
            {.Kind = K::Label, .Name = "LFormat", .Caption = "Format:", .Place = {8, 62, 80, 16}, .Parent = lf,
             .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Format:", .Place = {92, 58, 110, 22}, .Parent = lf,
             .Property = "ValueFormat"},
            {.Kind = K::Label, .Name = "LIncrement", .Caption = "&Increment:", .Place = {8, 90, 80, 16}, .Parent = lf,
             .Buddy = "UDIncrement"},
            {.Kind = K::SpinEdit, .Name = "UDIncrement", .Caption = "&Increment:", .Place = {92, 86, 80, 22},
             .Parent = lf, .Min = 0, .Max = 32767, .Unbound = kGaugeAxis},
            {.Kind = K::TabSheet, .Name = "TabLabelsFont", .Caption = "Font", .Parent = "PageLabels"},
            {.Kind = K::TabSheet, .Name = t, .Caption = "Ticks", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BTicks", .Caption = "&Ticks", .Place = {8, 8, 80, 25}, .Parent = t,
             .Class = "TButtonPen"},
            {.Kind = K::SpinEdit, .Name = "UpDown3", .Caption = "Tick length", .Hint = "Tick length",
             .Place = {96, 10, 56, 22}, .Parent = t, .Min = 0, .Max = 100, .Unbound = kGaugeAxis},
            {.Kind = K::SpinEdit, .Name = "UpDown2", .Caption = "Minor tick distance", .Hint = "Minor tick distance",
             .Place = {160, 10, 56, 22}, .Parent = t, .Property = "MinorTickDistance", .Min = 0, .Max = 100,
             .WhileShown = true},
            {.Kind = K::Custom, .Name = "BMinor", .Caption = "&Minor", .Place = {8, 44, 80, 25}, .Parent = t,
             .Class = "TButtonPen"},
            {.Kind = K::SpinEdit, .Name = "UpDown1", .Caption = "Minor tick count", .Hint = "Minor tick count",
             .Place = {96, 46, 56, 22}, .Parent = t, .Min = 0, .Max = 100, .Unbound = kGaugeAxis},
            {.Kind = K::SpinEdit, .Name = "UpDown4", .Caption = "Minor tick length", .Hint = "Minor tick length",
             .Place = {160, 46, 56, 22}, .Parent = t, .Min = 0, .Max = 100, .Unbound = kGaugeAxis},
            {.Kind = K::TabSheet, .Name = "TabEndPoint", .Caption = "End Point", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabCenter", .Caption = "Center", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAxis", .Caption = "Axis", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBack", .Caption = "Back", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutBack", .Parent = "TabBack", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageBack", .Accessible = "Back pages", .Parent = "LayoutBack",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabBackFormat", .Caption = "Format", .Parent = "PageBack"},
            {.Kind = K::RadioGroup, .Name = "RGShape", .Caption = "&Shape Style:", .Place = {8, 8, 160, 90},
             .Parent = "TabBackFormat", .Property = "ShapeStyle", .WhileShown = true},
            {.Kind = K::RadioButton, .Name = "RBSlice", .Caption = "Slice", .Place = {8, 20, 140, 20},
             .Parent = "RGShape", .Value = gsSlice},
            {.Kind = K::RadioButton, .Name = "RBEllipse", .Caption = "Ellipse", .Place = {8, 42, 140, 20},
             .Parent = "RGShape", .Value = gsEllipse},
            {.Kind = K::RadioButton, .Name = "RBPolygon", .Caption = "Polygon", .Place = {8, 64, 140, 20},
             .Parent = "RGShape", .Value = gsPolygon},
            {.Kind = K::TabSheet, .Name = "TabBackBorder", .Caption = "Border", .Parent = "PageBack"},
            {.Kind = K::TabSheet, .Name = "TabBackBrush", .Caption = "Brush", .Parent = "PageBack"},
        }};
    return table;
}

namespace {

// Casting to a reference means a series that is no gauge throws std::bad_cast instead of giving
// null, so the tab functions below need no test.
TGaugeSeries& GaugeOf(TChartSeries& series) { return dynamic_cast<TGaugeSeries&>(series); }

std::vector<TSubEditorTab> GaugeTabs()
{
    using K = TSubEditorKind;
    // Each entry pairs a sheet or panel name with the kind of editor to put there and a function
    // that fetches the edited object from the series. The needle's panel edits the series' own
    // pen, while the Back sheets edit the circle's pen and brush.
    return {
        {"PanelHandPen", K::Pen, [](TChartSeries& s) -> TPersistent* { return &GaugeOf(s).Pen(); }},
        {"TabBackBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &GaugeOf(s).CirclePen(); }},
        {"TabBackBrush", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &GaugeOf(s).CircleBrush(); }},
    };
}

}  // namespace

// The base form builds the controls from the table before this body runs, so they can be looked up
// by name. The order below matters: the first page is chosen, the visits are registered, and only
// then are the page signals connected, so no page change is handled before its visit is in place.
TGaugeSeriesEditor::TGaugeSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "", GaugeTabs())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    UDMin = b.Get<QSpinBox>("UDMin");
    UDMax = b.Get<QSpinBox>("UDMax");
    UDIncrement = b.Get<QSpinBox>("UDIncrement");
    UpDown1 = b.Get<QSpinBox>("UpDown1");
    UpDown3 = b.Get<QSpinBox>("UpDown3");
    UpDown4 = b.Get<QSpinBox>("UpDown4");
    CheckBox1 = b.Get<QCheckBox>("CheckBox1");
    BTicks = b.Get<TButtonPen>("BTicks");
    BMinor = b.Get<TButtonPen>("BMinor");
    // Return in an edit ends the typing; it opens no pen dialog.
    BTicks->setAutoDefault(false);
    // The minor tick button needs the same treatment, as it shares the sheet with the spin boxes.
    BMinor->setAutoDefault(false);
    // Done before the page signals are connected, so choosing the first page does not run the
    // visit handler.
    PageControl1->setCurrentIndex(0);

    // The label font belongs to the axis, so without an axis there is nothing to edit and no
    // editor is made.
    visits_.Add(b.Control("TabLabelsFont"), [this](QWidget* tab) -> TDuvEditorForm* {
        TChartAxis* axis = Axis();
        if (!axis) return nullptr;
        // The font editor is embedded first and given its font afterwards, unlike the pen and
        // pointer editors below, which receive their object as they are embedded.
        TDuvFontEditor* editor = EmbedFontEditor(tab);
        editor->RefreshControls(axis->Labels().Font());
        return editor;
    });
    visits_.Add(b.Control("TabAxis"), [this](QWidget* tab) -> TDuvEditorForm* {
        TChartAxis* axis = Axis();
        return axis ? TPenDialog::Embed(axis->Axis(), tab) : nullptr;
    });
    // The gauge is used without a test in this visit and the next because the page handler below
    // calls Visit only when there is one.
    visits_.Add(b.Control("TabEndPoint"), [this](QWidget* tab) -> TDuvEditorForm* {
        return TSeriesPointerEditor::Embed(Gauge()->EndPoint(), tab);
    });
    visits_.Add(b.Control("TabCenter"), [this](QWidget* tab) -> TDuvEditorForm* {
        return TSeriesPointerEditor::Embed(Gauge()->Center(), tab);
    });
    // Covers the outer pages and the nested ones alike, since a visited sheet can sit in either:
    // TabAxis is in PageControl1, TabLabelsFont in PageLabels. Only tab widgets that exist at this
    // moment are found, so those inside editors embedded later are not connected here.
    for (QTabWidget* pages : findChildren<QTabWidget*>())
        connect(pages, &QTabWidget::currentChanged, this, [this, pages] {
            RunUnlessLoading(this, [this, pages] {
                // A tab widget without pages has no current widget, hence the second test.
                if (Gauge() && pages->currentWidget()) visits_.Visit(pages->currentWidget());
            });
        });

    // The limit for the other box is read back from the gauge rather than taken from value, so it
    // follows what the series really stored. With a stored minimum of 20 the maximum's box starts
    // at 20. If that box stood lower, Qt raises its value as well.
    connect(UDMin, &QSpinBox::valueChanged, this, [this](int value) {
        EditShown([this, value](TGaugeSeries& g) {
            g.SetMinimum(value);
            UDMax->setMinimum(BoxNumber(g.Minimum()));
        });
    });
    // The mirror of the handler above: a stored maximum of 80 stops the minimum's box at 80.
    connect(UDMax, &QSpinBox::valueChanged, this, [this](int value) {
        EditShown([this, value](TGaugeSeries& g) {
            g.SetMaximum(value);
            UDMin->setMaximum(BoxNumber(g.Maximum()));
        });
    });
    // The numbers beside the bars follow the bars, also while the form is hidden.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this](bool on) { EditAxis([on](TChartAxis& a) { a.Labels().SetVisible(on); }); });
    // This box and those below change the axis, not the gauge, so they go through EditAxis instead
    // of EditShown.
    connect(UDIncrement, &QSpinBox::valueChanged, this,
            [this](int increment) { EditAxis([increment](TChartAxis& a) { a.SetIncrement(increment); }); });
    // The control names do not tell the boxes apart: UpDown1 is the minor tick count, UpDown3 the
    // tick length and UpDown4 the minor tick length. UpDown2, the minor tick distance, is a gauge
    // property bound in the table and has no handler here.
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int count) { EditAxis([count](TChartAxis& a) { a.SetMinorTickCount(count); }); });
    connect(UpDown3, &QSpinBox::valueChanged, this,
            [this](int length) { EditAxis([length](TChartAxis& a) { a.SetTickLength(length); }); });
    connect(UpDown4, &QSpinBox::valueChanged, this,
            [this](int length) { EditAxis([length](TChartAxis& a) { a.SetMinorTickLength(length); }); });
}

TChartAxis* TGaugeSeriesEditor::Axis() const
{
    TGaugeSeries* gauge = Gauge();
    // Looked up afresh on each call, so the axis belongs to the gauge edited now; null without a
    // gauge.
    return gauge ? gauge->VertAxisObject() : nullptr;
}

TCircledSeriesEditor* TGaugeSeriesEditor::CircledEditor() const
{
    // Null until FormShow has inserted the tab for a gauge.
    return dynamic_cast<TCircledSeriesEditor*>(circled_.data());
}

TDuvEditorForm* TGaugeSeriesEditor::PageEditor(const std::string& sheet) const
{
    // The base form's own editors are asked first, which covers the needle pen and the back's
    // border and brush. A sheet such as TabEndPoint is not among them and is looked up among the
    // visits.
    if (TDuvEditorForm* made = SubEditor(sheet)) return made;
    return visits_.Editor(Built().Control(sheet));
}

void TGaugeSeriesEditor::EditShown(const std::function<void(TGaugeSeries&)>& change)
{
    // Qt sends valueChanged also when code sets a box, so changes that arrive while the form is
    // hidden must not reach the gauge.
    if (!isVisible()) return;
    Edit<TGaugeSeries>([change](TGaugeSeries& g) { change(g); });
}

void TGaugeSeriesEditor::EditAxis(const std::function<void(TChartAxis&)>& change)
{
    TChartAxis* axis = Axis();
    if (!axis || !isVisible()) return;
    // The axis is not the series, so the typed Edit used for gauge settings does not fit; the axis
    // found above is captured and changed inside the series edit instead.
    EditSeries([axis, change] { change(*axis); });
}

void TGaugeSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    TGaugeSeries* gauge = Gauge();
    if (!gauge) return;
    // The form can be shown many times; the tab is inserted only while there is none, so a later
    // show adds no second one.
    if (!circled_) circled_ = TCircledSeriesEditor::InsertTab(this, gauge);
}

// Fills the controls the table leaves unbound. The gauge's own limits come before the axis test,
// so they are shown even when the gauge has no axis.
void TGaugeSeriesEditor::LoadSeries()
{
    TGaugeSeries* gauge = Gauge();
    if (!gauge) return;
    // A minimum of -50000 shows as -32767, the lowest number the box takes. Setting it quietly
    // keeps that shortened number from being stored in the gauge.
    SetValueQuietly(UDMin, BoxNumber(gauge->Minimum()));
    SetValueQuietly(UDMax, BoxNumber(gauge->Maximum()));
    TChartAxis* axis = Axis();
    if (!axis) return;
    // The box holds whole numbers, so an increment of 2.3 shows as 2 while the axis keeps 2.3
    // until the user changes the box.
    SetValueQuietly(UDIncrement, BoxNumber(axis->Increment()));
    // Tick numbers are whole already and skip BoxNumber; the spin box itself holds them to its
    // range, so a length of 150 shows as 100.
    SetValueQuietly(UpDown1, axis->MinorTickCount());
    SetValueQuietly(UpDown3, axis->TickLength());
    SetValueQuietly(UpDown4, axis->MinorTickLength());
    SetCheckedQuietly(CheckBox1, axis->Labels().Visible());
    // Linked again at each load, because another series brings another axis with pens of its own.
    BTicks->LinkPen(axis->Ticks());
    BMinor->LinkPen(axis->MinorTicks());
}

void DuvGaugeEditorInitialization()
{
    // The finalization must unregister exactly this name.
    RegisterEditorFormClass("TGaugeSeriesEditor", &CreateEditorFormOf<TGaugeSeriesEditor>,
                            &TGaugeSeriesEditor::Table());
}

void DuvGaugeEditorFinalization() { UnregisterEditorFormClass("TGaugeSeriesEditor"); }
