/*
 * Edits how a panel is seen in depth, on three pages: angles, zoom and offsets, a gallery of
 * preset views, and the canvas that draws the panel. The control table binds most of the first
 * page to properties by name, with small callbacks that decide what is enabled and how far a bar
 * reaches. The other two pages run through handlers, which act on panel_, taken from Tag when the
 * form shows or loads. Each page is filled when it is entered, so the gallery and the canvas list
 * are made late. Flags and blocked signals keep that filling from being taken for a choice by the
 * user.
 */
#include "chart/editor/DuvEdi3D.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {

// Half the length of both offset bars as designed: they run from -1500 to 1500 until
// OffsetBarMaximum widens them.
constexpr int kOffsetBar = 1500;

// What the panel lets the user turn: a pie is seen only straight unless the canvas turns freely.
TCustomDuvPanel& PanelOf(TObject& object) { return static_cast<TCustomDuvPanel&>(object); }
// Asked of the canvas each time, since the Render page can replace the canvas while the form is
// open.
bool FullRotationOf(TCustomDuvPanel& panel) { return panel.Canvas().SupportsFullRotation(); }
// These callbacks get the edited object as a plain TObject and PanelOf casts it unchecked, so the
// table may only be used with a TCustomDuvPanel.
bool ViewIn3D(TObject& object) { return PanelOf(object).View3D(); }
bool OrthogonalFree(TObject& object)
{
    TCustomDuvPanel& panel = PanelOf(object);
    auto* chart = dynamic_cast<TCustomChart*>(&panel);
    // A panel that is no chart passes, and so does a chart whose first active series is not a pie.
    // The pie test looks at that one series, not at the rest.
    const bool turns = FullRotationOf(panel) || !chart || !dynamic_cast<TPieSeries*>(chart->FirstActiveSeries());
    return panel.View3D() && turns;
}
bool ElevationFree(TObject& object)
{
    TCustomDuvPanel& panel = PanelOf(object);
    // Without full rotation the elevation is locked while the view is orthogonal; with it, 3D
    // being on is enough.
    return panel.View3D() && (FullRotationOf(panel) || !panel.View3DOptions().Orthogonal());
}
// Rotation needs both conditions: on a canvas without full rotation, a 3D chart that is orthogonal
// or starts with a pie cannot be rotated.
bool RotationFree(TObject& object) { return ElevationFree(object) && OrthogonalFree(object); }
bool TextZoomManual(TObject& object) { return PanelOf(object).View3DOptions().ZoomText() == ztManual; }
// Depth and clipping belong to charts with axes.
bool HasAxes(TObject& object) { return dynamic_cast<TCustomAxisPanel*>(&PanelOf(object)) != nullptr; }

// The bars' ranges follow the canvas (one that turns freely turns all round) and the offsets (a
// bar widens to show an offset beyond it).
TRowRange RotationRange(TObject& object, const TRowRange& now)
{
    // The fields are minimum, maximum and tick spacing. The bar spans 0 to 360 on either kind of
    // canvas, so only the ticks change here, from every 45 to every 20.
    return {0, now.Max, FullRotationOf(PanelOf(object)) ? 20 : 45};
}
TRowRange ElevationRange(TObject& object, const TRowRange& now)
{
    const bool full = FullRotationOf(PanelOf(object));
    // Without full rotation the bar covers the quarter turn from 270 to 360; with it, the minimum
    // drops to 0 and the ticks go from every 10 to every 20.
    return {full ? 0 : 270, now.Max, full ? 20 : 10};
}
TRowRange OffsetRange(int offset, const TRowRange& now)
{
    const int maximum = OffsetBarMaximum(now.Max, offset);
    // The range stays symmetric, so zero remains in the middle however far the bar widens. An
    // offset of -2000 on a 1500 bar gives -3000 to 3000.
    return {-maximum, maximum, now.Frequency};
}
TRowRange HorizOffsetRange(TObject& object, const TRowRange& now)
{
    return OffsetRange(PanelOf(object).View3DOptions().HorizOffset(), now);
}
TRowRange VertOffsetRange(TObject& object, const TRowRange& now)
{
    return OffsetRange(PanelOf(object).View3DOptions().VertOffset(), now);
}

// The reason given in the table for rows without a Property; CBBufferedClick and
// CBTextQualityChange write these settings to the canvas instead.
constexpr const char* kCanvasSetting = "a setting of the panel's canvas, which publishes none";

// The table is built on the first call and then shared by the constructor and the form
// registration. Row names must match those the constructor looks up. A row with a Property needs
// no handler here, while the Unbound ones (LBCanvas, CBBuffered, CBTextQuality) each have one.
const TControlTable& FormDuv3DTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    static const TControlTable table{
        .Name = "FormDuv3D",
        .Caption = "3D",
        .DesignClient = {402, 235},
        .Edited = &TChart::StaticClass,
        .Sample = &ChartPageSample,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "3D settings", .Place = {2, 2, 398, 231},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBView3D", .Caption = "&3 Dimensions", .Place = {8, 4, 128, 20}, .Parent = o,
             .Property = "View3D"},
            {.Kind = K::CheckBox, .Name = "CBOrthogonal", .Caption = "&Orthogonal", .Place = {140, 4, 120, 20},
             .Parent = o, .Property = "View3DOptions.Orthogonal", .EnabledWhen = &OrthogonalFree},
            {.Kind = K::Label, .Name = "LZoom", .Caption = "&Zoom:", .Place = {8, 34, 84, 16}, .Parent = o,
             .Buddy = "TBZoom"},
            {.Kind = K::TrackBar, .Name = "TBZoom", .Caption = "&Zoom:", .Place = {94, 30, 128, 24}, .Parent = o,
             .Property = "View3DOptions.Zoom", .Min = 1, .Max = 500, .Frequency = 20, .PageStep = 5,
             .ShownIn = "LZoomValue", .Unit = "%"},
            {.Kind = K::Label, .Name = "LZoomValue", .Caption = "100%", .Accessible = "Zoom value",
             .Place = {226, 34, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LRotation", .Caption = "&Rotation:", .Place = {8, 62, 84, 16}, .Parent = o,
             .Buddy = "TBRotation", .EnabledWhen = &RotationFree},
            {.Kind = K::TrackBar, .Name = "TBRotation", .Caption = "&Rotation:", .Place = {94, 58, 128, 24},
             .Parent = o, .Property = "View3DOptions.Rotation", .Min = 0, .Max = 360, .Frequency = 45, .PageStep = 10,
             .ShownIn = "LRotationValue", .EnabledWhen = &RotationFree, .RangeWhen = &RotationRange},
            {.Kind = K::Label, .Name = "LRotationValue", .Caption = "345", .Accessible = "Rotation value",
             .Place = {226, 62, 40, 16}, .Parent = o, .EnabledWhen = &RotationFree},
            {.Kind = K::Label, .Name = "LElevation", .Caption = "E&levation:", .Place = {8, 90, 84, 16}, .Parent = o,
             .Buddy = "TBElevation", .EnabledWhen = &ElevationFree},
            {.Kind = K::TrackBar, .Name = "TBElevation", .Caption = "E&levation:", .Place = {94, 86, 128, 24},
             .Parent = o, .Property = "View3DOptions.Elevation", .Min = 270, .Max = 360, .Frequency = 10,
             .PageStep = 10, .ShownIn = "LElevationValue", .EnabledWhen = &ElevationFree, .RangeWhen = &ElevationRange},
            {.Kind = K::Label, .Name = "LElevationValue", .Caption = "345", .Accessible = "Elevation value",
             .Place = {226, 90, 40, 16}, .Parent = o, .EnabledWhen = &ElevationFree},
            {.Kind = K::Label, .Name = "LHorizOffset", .Caption = "&Horiz. Offset:", .Place = {8, 118, 84, 16},
             .Parent = o, .Buddy = "TBHorizOffset"},
            {.Kind = K::TrackBar, .Name = "TBHorizOffset", .Caption = "&Horiz. Offset:", .Place = {94, 114, 128, 24},
             .Parent = o, .Property = "View3DOptions.HorizOffset", .Min = -kOffsetBar, .Max = kOffsetBar,
             .Frequency = 250, .ShownIn = "LHorizOffsetValue", .RangeWhen = &HorizOffsetRange},
            {.Kind = K::Label, .Name = "LHorizOffsetValue", .Caption = "0", .Accessible = "Horizontal offset value",
             .Place = {226, 118, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LVertOffset", .Caption = "&Vert. Offset:", .Place = {8, 146, 84, 16},
             .Parent = o, .Buddy = "TBVertOffset"},
            {.Kind = K::TrackBar, .Name = "TBVertOffset", .Caption = "&Vert. Offset:", .Place = {94, 142, 128, 24},
             .Parent = o, .Property = "View3DOptions.VertOffset", .Min = -kOffsetBar, .Max = kOffsetBar,
             .Frequency = 250, .ShownIn = "LVertOffsetValue", .RangeWhen = &VertOffsetRange},
            {.Kind = K::Label, .Name = "LVertOffsetValue", .Caption = "0", .Accessible = "Vertical offset value",
             .Place = {226, 146, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LPerspective", .Caption = "&Perspective:", .Place = {8, 174, 84, 16},
             .Parent = o, .Buddy = "TBPerspective"},
            {.Kind = K::TrackBar, .Name = "TBPerspective", .Caption = "&Perspective:", .Place = {94, 170, 128, 24},
             .Parent = o, .Property = "View3DOptions.Perspective", .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LPerspectiveValue"},
            {.Kind = K::Label, .Name = "LPerspectiveValue", .Caption = "15", .Accessible = "Perspective value",
             .Place = {226, 174, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "&Angle:", .Place = {270, 34, 46, 16}, .Parent = o,
             .Buddy = "SEAngle", .EnabledWhen = &OrthogonalFree},
            {.Kind = K::SpinEdit, .Name = "SEAngle", .Caption = "&Angle:", .Place = {318, 30, 64, 22}, .Parent = o,
             .Property = "View3DOptions.OrthoAngle", .Min = 0, .Max = 180, .Frequency = 5, .EnabledWhen = &OrthogonalFree},
            {.Kind = K::CheckBox, .Name = "CBClipPoints", .Caption = "&Clip Points", .Place = {270, 60, 118, 20},
             .Parent = o, .Property = "ClipPoints", .VisibleWhen = &HasAxes},
            {.Kind = K::Label, .Name = "LZoomText", .Caption = "Zoom &Text:", .Place = {270, 86, 118, 16}, .Parent = o,
             .Buddy = "CBZoomText"},
            {.Kind = K::ComboBox, .Name = "CBZoomText", .Caption = "Zoom &Text:", .Place = {270, 104, 100, 22},
             .Parent = o, .Property = "View3DOptions.ZoomText", .Choices = {"Manual", "No", "Auto"}},
            {.Kind = K::SpinEdit, .Name = "SEFontZoom", .Accessible = "Text size", .Place = {270, 130, 80, 22},
             .Parent = o, .Property = "View3DOptions.FontZoom", .Min = 1, .Max = 2000, .Frequency = 5, .Unit = "%",
             .EnabledWhen = &TextZoomManual},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "D&epth:", .Place = {270, 158, 118, 16}, .Parent = o,
             .Buddy = "TBDepth", .EnabledWhen = &ViewIn3D, .VisibleWhen = &HasAxes},
            {.Kind = K::TrackBar, .Name = "TBDepth", .Caption = "D&epth:", .Place = {270, 174, 118, 24}, .Parent = o,
             .Property = "Chart3DPercent", .Min = 1, .Max = 100, .Frequency = 5, .EnabledWhen = &ViewIn3D,
             .VisibleWhen = &HasAxes},
            {.Kind = K::TabSheet, .Name = "TabViews", .Caption = "Views", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "Gallery", .Accessible = "Views", .Place = {0, 0, 392, 203}, .Anchors = faAll,
             .Parent = "TabViews", .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabRender", .Caption = "Render", .Parent = "PageControl1"},
            {.Kind = K::ListBox, .Name = "LBCanvas", .Accessible = "Render", .Place = {4, 4, 130, 195},
             .Anchors = faLeft | faTop | faBottom, .Parent = "TabRender",
             .Unbound = "replaces the panel's canvas with one of the class chosen"},
            {.Kind = K::Panel, .Name = "PanelOptions", .Accessible = "Render options", .Place = {140, 4, 248, 195},
             .Anchors = faAll, .Parent = "TabRender"},
            {.Kind = K::Panel, .Name = "PanelGDI", .Accessible = "GDI options", .Place = {0, 0, 244, 80},
             .Parent = "PanelOptions"},
            {.Kind = K::CheckBox, .Name = "CBBuffered", .Caption = "&Buffered display", .Place = {8, 8, 200, 20},
             .Parent = "PanelGDI", .Unbound = kCanvasSetting},
            {.Kind = K::Label, .Name = "LTextQuality", .Caption = "&Text Quality:", .Place = {8, 42, 90, 16},
             .Parent = "PanelGDI", .Buddy = "CBTextQuality"},
            {.Kind = K::ComboBox, .Name = "CBTextQuality", .Caption = "&Text Quality:", .Place = {100, 38, 120, 22},
             .Parent = "PanelGDI", .Choices = {"Best", "Default", "ClearType", "Normal"}, .Unbound = kCanvasSetting},
        }};
    return table;
}

// The text quality list's rows, in order.
constexpr TFontQuality kTextQualities[] = {fqBest, fqDefault, fqClearType, fqNormal};

// Turns a stored quality into its list row, the reverse of the lookup in CBTextQualityChange. The
// array must keep the order of the table's Choices: fqClearType gives row 2, "ClearType".
int TextQualityRow(int quality)
{
    // The bound is the length of kTextQualities and must grow with it.
    for (int row = 0; row < 4; ++row)
        if (static_cast<int>(kTextQualities[row]) == quality) return row;
    // A quality the list does not offer is shown as "Normal", the last row; nothing is written
    // back to the canvas by that.
    return 3;
}

// The preset views: the gallery title and what the preview sets beyond its base look.
struct TViewPreset {
    const char* Title;
    bool ThreeD;  // the 3D preview's base: non-orthogonal, both vertical axes, elevation 360
    // Runs after the base look, so it can override it. The lambdas below capture nothing, which
    // lets them convert to this plain function pointer.
    void (*Setup)(TCustomChart& chart);
};

void ShowLeftLabels(TCustomChart& chart) { chart.LeftAxis()->Labels().SetVisible(true); }

// The order matters: the gallery charts are created in it, and ShowViews treats chart 0 as the
// panel's own view and looks for a match from chart 1 on. Walls, axes and labels set here dress
// the preview only, since PresetViewOf does not read them and so they never reach the user's
// panel.
const TViewPreset kViewPresets[] = {
    {"Default", false, [](TCustomChart& chart) { chart.SetView3D(false); }},
    {"2D", false,
     [](TCustomChart& chart) {
         chart.SetView3D(false);
         ShowLeftLabels(chart);
     }},
    {"Ortho Right", false,
     [](TCustomChart& chart) {
         chart.SetView3D(true);
         chart.View3DOptions().SetOrthogonal(true);
         ShowLeftLabels(chart);
     }},
    {"Ortho Left", false,
     [](TCustomChart& chart) {
         chart.SetView3D(true);
         chart.View3DOptions().SetOrthogonal(true);
         chart.LeftWall()->SetVisible(false);
         chart.RightWall()->SetVisible(true);
         // With the left wall hidden and the right one shown, the series are moved to the right
         // axis so that the scale stands on the visible side.
         for (int i = 0; i < chart.CountSeries(); ++i) chart.GetSeries(i)->SetVertAxis(aRightAxis);
         chart.RightAxis()->SetZPosition(0);
         // Part of what a panel receives when this preview is chosen. Ortho Right sets no angle
         // and keeps the one its preview chart was created with.
         chart.View3DOptions().SetOrthoAngle(135);
     }},
    {"3D Front", true,
     [](TCustomChart& chart) {
         chart.LeftWall()->SetVisible(true);
         chart.RightWall()->SetVisible(true);
         chart.RightAxis()->SetZPosition(0);
         // Rotation 360 on top of the base elevation 360 is a full turn both ways, so the chart is
         // seen straight from the front.
         chart.View3DOptions().SetRotation(360);
     }},
    {"3D Right", true,
     [](TCustomChart& chart) {
         chart.LeftWall()->SetVisible(true);
         chart.RightWall()->SetVisible(false);
         chart.RightAxis()->SetZPosition(100);
         chart.View3DOptions().SetRotation(300);
     }},
    {"3D Left", true,
     [](TCustomChart& chart) {
         chart.LeftWall()->SetVisible(false);
         chart.RightWall()->SetVisible(true);
         chart.RightAxis()->SetZPosition(0);
         chart.LeftAxis()->SetZPosition(100);
         chart.View3DOptions().SetRotation(45);
     }},
    {"Top", true,
     [](TCustomChart& chart) {
         chart.View3DOptions().SetRotation(0);
         // Replaces the elevation of 360 set by the 3D base. 270 is also the lowest value the
         // Elevation bar offers on a canvas without full rotation.
         chart.View3DOptions().SetElevation(270);
     }},
    {"Back", true,
     [](TCustomChart& chart) {
         chart.View3DOptions().SetRotation(180);
         chart.View3DOptions().SetElevation(360);
     }},
};

}  // namespace

// Takes the five values that make up a named view. This function, ApplyPresetView and the
// comparison below must cover the same fields, or a view just applied would no longer be
// recognised as its preset.
TPresetView PresetViewOf(const TCustomDuvPanel& panel)
{
    const TView3DOptions& options = panel.View3DOptions();
    return {panel.View3D(), options.Orthogonal(), options.OrthoAngle(), options.Rotation(), options.Elevation()};
}

// Zoom, offsets, perspective and text size are left as they are, so choosing a view does not undo
// those settings.
void ApplyPresetView(const TPresetView& view, TCustomDuvPanel& panel)
{
    panel.SetView3D(view.View3D);
    TView3DOptions& options = panel.View3DOptions();
    options.SetOrthogonal(view.Orthogonal);
    options.SetOrthoAngle(view.OrthoAngle);
    options.SetRotation(view.Rotation);
    options.SetElevation(view.Elevation);
}

// Compares the raw numbers: rotation 0 and rotation 360 look alike but count as different views.
bool operator==(const TPresetView& a, const TPresetView& b)
{
    return a.View3D == b.View3D && a.Orthogonal == b.Orthogonal && a.OrthoAngle == b.OrthoAngle &&
           a.Rotation == b.Rotation && a.Elevation == b.Elevation;
}

// Gives the half length an offset bar needs. Up to the designed size nothing changes: 1500 on a
// 1500 bar stays 1500. Beyond it the bar gets half as much again as the offset, so 2000 gives 3000
// and the thumb still has room to move outwards.
int OffsetBarMaximum(int designed, int offset)
{
    const int size = std::abs(offset);
    if (size <= designed) return designed;
    // The result is capped at 32767: an offset of 30000 would give 45000 and gets 32767. The
    // product is a floating-point number, and the minimum is taken as long long before narrowing
    // to int.
    return static_cast<int>(std::min<long long>(Rnd(size * 1.5), 32767));
}

TFormDuv3D::TFormDuv3D(QWidget* owner) : TDuvEditorForm(owner)
{
    // Must come first, as the lookups below read the built form. The signals are connected after
    // it, so building the pages does not call the handlers.
    BuildControls(FormDuv3DTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabViews = b.Control("TabViews");
    TabRender = b.Control("TabRender");
    LZoom = b.Get<QLabel>("LZoom");
    LZoomValue = b.Get<QLabel>("LZoomValue");
    LRotation = b.Get<QLabel>("LRotation");
    LRotationValue = b.Get<QLabel>("LRotationValue");
    LElevation = b.Get<QLabel>("LElevation");
    LElevationValue = b.Get<QLabel>("LElevationValue");
    LHorizOffsetValue = b.Get<QLabel>("LHorizOffsetValue");
    LVertOffsetValue = b.Get<QLabel>("LVertOffsetValue");
    LPerspectiveValue = b.Get<QLabel>("LPerspectiveValue");
    LAngle = b.Get<QLabel>("LAngle");
    LDepth = b.Get<QLabel>("LDepth");
    Gallery = b.Get<TChartGalleryPanel>("Gallery");
    LBCanvas = b.Get<QListWidget>("LBCanvas");
    PanelOptions = b.Control("PanelOptions");
    PanelGDI = b.Control("PanelGDI");
    CBBuffered = b.Get<QCheckBox>("CBBuffered");
    CBTextQuality = b.Get<QComboBox>("CBTextQuality");
    // Stays hidden until LoadCanvasOptions finds a canvas these two settings apply to.
    PanelGDI->hide();
    SetAlign(alClient);

    const auto on = [this](auto* sender, auto signal, void (TFormDuv3D::*handler)()) {
        // Handlers go through RunHandler rather than being called straight from the signal.
        // Passing this as the context makes Qt drop the connection when the form is destroyed.
        connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    on(PageControl1, &QTabWidget::currentChanged, &TFormDuv3D::PageControl1Change);
    on(LBCanvas, &QListWidget::currentRowChanged, &TFormDuv3D::LBCanvasClick);
    on(CBBuffered, &QCheckBox::clicked, &TFormDuv3D::CBBufferedClick);
    on(CBTextQuality, &QComboBox::currentIndexChanged, &TFormDuv3D::CBTextQualityChange);
    Gallery->OnChangeChart = TNotifyEvent(this, &TFormDuv3D::GalleryChangeChart);
    FollowAnchors(this);
    KeepWindowShowing(this);
}

TFormDuv3D::~TFormDuv3D()
{
    // The gallery is a child widget and outlives this body, as Qt deletes children in the base
    // destructor. Clearing the event keeps it from calling a form already partly destroyed.
    if (Gallery) Gallery->OnChangeChart = TNotifyEvent();
}

const TControlTable& TFormDuv3D::Table() { return FormDuv3DTable(); }

const std::vector<std::string>& TFormDuv3D::ViewNames()
{
    // Built once, in gallery order, so an index here is also the index of the preview. The titles
    // are untranslated, unlike those BuildViews puts on the charts.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TViewPreset& preset : kViewPresets) list.emplace_back(preset.Title);
        return list;
    }();
    return names;
}

// Null until a panel has been taken from Tag, so callers must check it.
TView3DOptions* TFormDuv3D::Options() const { return panel_ ? &panel_->View3DOptions() : nullptr; }

void TFormDuv3D::FormShow()
{
    // Tag carries the panel to edit. If it is empty or holds something else the cast gives null,
    // and the form shows without loading anything.
    panel_ = dynamic_cast<TCustomDuvPanel*>(Tag());
    if (!panel_) return;
    TDuvEditorForm::FormShow();
    GrowWindowToShow(this);
}

// Loads the Options tab; runs under the loading flag.
void TFormDuv3D::LoadControls()
{
    // The panel is always the one shown: a refresh for another panel leaves none of the first.
    panel_ = dynamic_cast<TCustomDuvPanel*>(Tag());
    // Leaves before the base class loads, so the property rows are not read without a panel.
    if (!panel_) return;
    TDuvEditorForm::LoadControls();
    EnableControls();
}

void TFormDuv3D::EnableControls()
{
    // PageEntered can arrive before any load, so the panel is fetched here as well.
    if (!panel_) panel_ = dynamic_cast<TCustomDuvPanel*>(Tag());
    if (!panel_) return;
    // Changing the page emits currentChanged, which leads to PageControl1Change and a load of the
    // Options page. If that load comes back here, the test on the current page stops a second
    // switch.
    if (optionsToFront_ && PageControl1->currentWidget() != TabOptions) PageControl1->setCurrentWidget(TabOptions);
}

void TFormDuv3D::PageEntered() { EnableControls(); }

// Loads the page just entered: Options is read again because a preset may have changed the angles,
// Views is matched against the panel, and Render is listed only while its tab is really visible,
// as listing creates a canvas of each class.
void TFormDuv3D::PageControl1Change()
{
    if (!panel_) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabOptions)
        LoadUnderFlag();
    else if (page == TabViews)
        ShowViews();
    else if (page == TabRender && TabRender->isVisible())
        LoadRender();
}

// ---------------------------------------------------------------- views

std::vector<TGalleryChart*> TFormDuv3D::Previews() const
{
    // Returns a copy of the list, but the pointers are to the gallery's own charts and must not be
    // deleted by the caller.
    std::vector<TGalleryChart*> charts;
    for (TGalleryChart* chart : Gallery->Charts()) charts.push_back(chart);
    return charts;
}

void TFormDuv3D::BuildViews()
{
    // While this is set GalleryChangeChart does nothing, so a selection made during building
    // cannot change the user's panel. The guard clears it on every way out, exceptions included.
    buildingViews_ = true;
    const TScopeGuard built([this] { buildingViews_ = false; });
    Gallery->SetSmooth(false);
    Gallery->SetDisplaySub(false);
    Gallery->SetFocusRotation(false);
    // Three by three gives one cell to each of the nine presets; adding a preset means changing
    // the grid.
    Gallery->SetNumCols(3);
    Gallery->SetNumRows(3);
    // Declared outside the branch below because entry may point to it throughout the loop.
    TDuvSeriesType fallback;
    // The gallery's registered entry for a fast line is preferred; if there is none, a bare entry
    // with just the series class stands in.
    const TDuvSeriesType* entry = GetGalleryTypeList().FindSeriesType(&TFastLineSeries::StaticClass(), 0);
    if (!entry) {
        fallback.SeriesClass = &TFastLineSeries::StaticClass();
        entry = &fallback;
    }
    for (const TViewPreset& preset : kViewPresets) {
        TGalleryChart* chart = Gallery->CreateChart(*entry);
        // Empties the series so that the previews show walls and axes without data.
        for (int i = 0; i < chart->CountSeries(); ++i) chart->GetSeries(i)->ClearPoints();
        chart->BackWall()->SetTransparent(false);
        chart->Walls()->SetSize(5);
        chart->Title()->Lines().SetText(TranslateString(preset.Title));
        chart->Title()->LinesChanged();
        // The shared 3D base goes on before Setup, which may then override it: Top gets elevation
        // 360 here and 270 from its own setup.
        if (preset.ThreeD) {
            chart->SetView3D(true);
            chart->View3DOptions().SetOrthogonal(false);
            for (int i = 0; i < chart->CountSeries(); ++i) chart->GetSeries(i)->SetVertAxis(aBothVertAxis);
            chart->View3DOptions().SetElevation(360);
            ShowLeftLabels(*chart);
        }
        preset.Setup(*chart);
    }
    Gallery->ArrangeCharts();
}

void TFormDuv3D::ShowViews()
{
    // The previews are made on the first visit and kept. BuildViews clears the flag when it
    // returns, which is why it is set again on the next line.
    if (Gallery->Charts().Count() == 0) BuildViews();
    buildingViews_ = true;
    const TScopeGuard shown([this] { buildingViews_ = false; });
    // Chart 0 is the "Default" preview. It takes over the panel's view on each visit, replacing
    // what its preset set up. Callers must have checked panel_, as it is used here without a test.
    TGalleryChart* byDefault = Gallery->GetChart(0);
    byDefault->SetView3D(panel_->View3D());
    byDefault->View3DOptions().Assign(&panel_->View3DOptions());
    // The default preview always equals the chart: a named view is looked for among the others.
    const TPresetView current = PresetViewOf(*panel_);
    TGalleryChart* match = nullptr;
    // Starts at 1 to pass over the default preview and stops at the first match. A panel in 3D,
    // not orthogonal, with rotation 0 and elevation 270 finds "Top" if the orthogonal angles agree
    // too.
    for (int i = 1; i < Gallery->Charts().Count() && !match; ++i)
        if (PresetViewOf(*Gallery->GetChart(i)) == current) match = Gallery->GetChart(i);
    if (match) {
        Gallery->SelectChart(match);
        return;
    }
    // No named view fits, so no preview may stay marked. The selection is cleared directly, and
    // each chart is then put back to its normal look by hand.
    Gallery->SelectedChart = nullptr;
    for (TGalleryChart* chart : Gallery->Charts()) Gallery->ApplyNormalLook(chart);
}

void TFormDuv3D::GalleryChangeChart(TObject*)
{
    // Ignores selections made by BuildViews and ShowViews, which only mirror the panel.
    if (buildingViews_ || !panel_ || !Gallery->SelectedChart) return;
    // Choosing "Default" brings back the view the panel had when the page was entered: from
    // rotation 345, picking "Top" gives 0, and "Default" then returns to 345.
    ApplyPresetView(PresetViewOf(*Gallery->SelectedChart), *panel_);
}

// ---------------------------------------------------------------- render

void TFormDuv3D::LoadRender()
{
    // Holds the class name for each list row, in the same order. Rows cannot be matched to
    // CanvasClassList by index, because some classes are skipped below.
    listedCanvases_.clear();
    // Clearing, filling and selecting would otherwise emit currentRowChanged and run LBCanvasClick
    // for a row the user did not choose.
    const QSignalBlocker blocker(LBCanvas);
    LBCanvas->clear();
    if (!CanvasClassList) return;
    for (const TCanvasClass& canvasClass : *CanvasClassList) {
        // A canvas is created just to ask its description and its type, and is freed at the end of
        // each pass. A class that yields none is left out.
        const std::unique_ptr<TCanvas3D> sample = canvasClass.Create();
        if (!sample) continue;
        const TCanvas3D& listed = *sample;
        const TCanvas3D& shown = panel_->Canvas();
        // typeid on the references compares the actual classes, so a canvas derived from the
        // listed class does not count as the current one.
        const bool current = typeid(listed) == typeid(shown);
        // This class is offered only while the panel already uses it.
        if (canvasClass.ClassName == "TAntiAliasCanvas" && !current) continue;
        LBCanvas->addItem(QString::fromStdString(TranslateString(sample->GetDescription())));
        // Must stay paired with addItem, as LBCanvasClick uses the row as an index into this list.
        listedCanvases_.push_back(canvasClass.ClassName);
        if (current) LBCanvas->setCurrentRow(LBCanvas->count() - 1);
    }
    LoadCanvasOptions();
}

void TFormDuv3D::LBCanvasClick()
{
    const int row = LBCanvas->currentRow();
    // The row is -1 when nothing is selected, and the upper bound guards the lookup in
    // listedCanvases_.
    if (!panel_ || row < 0 || row >= static_cast<int>(listedCanvases_.size())) return;
    const TCanvasClass& chosen = FindCanvasClass(listedCanvases_[static_cast<std::size_t>(row)]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on the early returns below too; Qt stacks override cursors, so a missed
    // restore would leave the wait cursor on.
    const TScopeGuard restore([] { QApplication::restoreOverrideCursor(); });
    std::unique_ptr<TCanvas3D> canvas = chosen.Create();
    if (!canvas) return;
    const TCanvas3D& chosenCanvas = *canvas;
    const TCanvas3D& shown = panel_->Canvas();
    // Choosing the class already in use keeps the present canvas and with it the settings made on
    // it.
    if (typeid(chosenCanvas) == typeid(shown)) return;
    // Ownership of the new canvas passes to the panel. The reference shown must not be used after
    // this, so LoadCanvasOptions asks the panel for its canvas again.
    panel_->ReplaceCanvas(std::move(canvas), chosen.ClassName);
    LoadCanvasOptions();
}

void TFormDuv3D::LoadCanvasOptions()
{
    // The old options form goes first, as it was made for the canvas in use at that time; clearing
    // the pointer prevents a second delete on the next call.
    if (canvasEditor_) {
        delete canvasEditor_;
        canvasEditor_ = nullptr;
    }
    PanelGDI->hide();
    if (!panel_) return;
    const std::string editor = panel_->Canvas().GetEditorClassName();
    // A canvas may name no editor, or one that is not registered. Both cases fall through to the
    // built-in panel below.
    if (!editor.empty() && FindEditorFormClass(editor)) {
        canvasEditor_ = CreateEditorFormByName(editor, PanelOptions);
        canvasEditor_->SetAlign(alClient);
        TranslateControl(canvasEditor_);
        // The options editors take the panel drawing on their canvas.
        EmbedFormWithTag(canvasEditor_, PanelOptions, panel_);
        GrowWindowToShow(this);
        return;
    }
    // Also accepts classes derived from TDuvCanvas3D. For other canvases the options area stays
    // empty.
    auto* gdi = dynamic_cast<TDuvCanvas3D*>(&panel_->Canvas());
    if (!gdi) return;
    PanelGDI->show();
    // Both controls are set quietly, so that showing the canvas's values does not run the handlers
    // that write them back.
    SetCheckedQuietly(CBBuffered, gdi->GetBufferedDisplay());
    SetIndexQuietly(CBTextQuality, TextQualityRow(gdi->TextQuality));
}

void TFormDuv3D::CBBufferedClick()
{
    // The canvas is looked up at each click rather than remembered, because it may have been
    // replaced since the panel was shown.
    auto* gdi = panel_ ? dynamic_cast<TDuvCanvas3D*>(&panel_->Canvas()) : nullptr;
    if (!gdi) return;
    gdi->SetBufferedDisplay(CBBuffered->isChecked());
    panel_->Invalidate();
}

void TFormDuv3D::CBTextQualityChange()
{
    auto* gdi = panel_ ? dynamic_cast<TDuvCanvas3D*>(&panel_->Canvas()) : nullptr;
    const int row = CBTextQuality->currentIndex();
    // The combo gives -1 when it has no selection, which must not reach the array below.
    if (!gdi || row < 0) return;
    // The row is the index into kTextQualities, so row 0, "Best", stores fqBest. The panel is then
    // invalidated to be redrawn with the new quality.
    gdi->TextQuality = static_cast<std::uint8_t>(kTextQualities[row]);
    panel_->Invalidate();
}

void DuvEdi3DInitialization()
{
    // Registers the form by name with its factory and control table, so that it can be created
    // from the name alone, as LoadCanvasOptions does for canvas editors.
    RegisterEditorFormClass("TFormDuv3D", &CreateEditorFormOf<TFormDuv3D>, &TFormDuv3D::Table());
}

// The name must be the one used at registration.
void DuvEdi3DFinalization() { UnregisterEditorFormClass("TFormDuv3D"); }
