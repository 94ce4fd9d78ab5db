/*
 * Edits a chart's general settings on one form and also provides palette files, the list of a
 * chart's fonts and a page navigator. LoadControls copies the chart into the controls; plain rows
 * are written back by the binder, while mouse buttons, wheel, fonts and palette have their own
 * handlers. The palette handlers share the chart's CustomPalette and base_, the colours that the
 * three shift bars count from. The fonts page hooks the edited font's OnChange to pass edits on to
 * the other selected fonts, and that hook must come off before another font or chart takes over.
 */
#include "chart/editor/DuvEdiGene.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdio>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The zoom options are enabled only while the chart allows zooming.
bool ZoomAllowed(TObject& chart) { return static_cast<TCustomChart&>(chart).Zoom().Allow(); }
// Like its neighbours, this casts without a check, so it may serve only in a table whose edited
// object is a TCustomChart.
bool ScrollAllowed(TObject& chart) { return static_cast<TCustomChart&>(chart).AllowPanning() != pmNone; }
// Enables the text size row, which can be edited only when the text zoom mode is manual.
bool TextZoomedByHand(TObject& chart) { return static_cast<TCustomChart&>(chart).View3DOptions().ZoomText() == ztManual; }

// Why the rows the binder does not carry are written by hand.
constexpr const char* kButtonChoice = "one choice spread over the zoom's and the scroll's switch and mouse button";
constexpr const char* kWheelChoice = "one of three wheel settings; the other two are set to none";
constexpr const char* kColorShift = "shifts the colours from those saved when the palette turned custom";

// The constructor looks these rows up by Name, so the names here and there must match. Rows with a
// Property are handled by the binder; rows with Unbound give the reason they are not and have a
// handler below.
const TControlTable& GeneralTable()
{
    using K = TControlKind;
    // Built on the first call and kept until the program ends, since the form registry is given
    // its address.
    static const TControlTable table{
        .Name = "FormDuvGeneral",
        .Caption = "General",
        .DesignClient = {440, 300},
        .Edited = &TChart::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "General pages", .Parent = "LayoutForm",
             .Stretch = 1},
            // Mouse
            {.Kind = K::TabSheet, .Name = "TabMouse", .Caption = "Mouse", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBButtons", .Caption = "Buttons:", .Place = {8, 8, 190, 110},
             .Parent = "TabMouse"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 24, 60, 16}, .Parent = "GBButtons",
             .Buddy = "CBLeft"},
            {.Kind = K::ComboBox, .Name = "CBLeft", .Accessible = "Left", .Place = {70, 20, 110, 22},
             .Parent = "GBButtons", .Choices = {"Zoom", "Scroll Axes", "Nothing"},
             .Unbound = kButtonChoice},
            {.Kind = K::Label, .Name = "LMiddle", .Caption = "&Middle:", .Place = {8, 52, 60, 16},
             .Parent = "GBButtons", .Buddy = "CBMiddle"},
            {.Kind = K::ComboBox, .Name = "CBMiddle", .Accessible = "Middle", .Place = {70, 48, 110, 22},
             .Parent = "GBButtons", .Choices = {"Zoom", "Scroll Axes", "Nothing"},
             .Unbound = kButtonChoice},
            {.Kind = K::Label, .Name = "LRight", .Caption = "&Right:", .Place = {8, 80, 60, 16}, .Parent = "GBButtons",
             .Buddy = "CBRight"},
            {.Kind = K::ComboBox, .Name = "CBRight", .Accessible = "Right", .Place = {70, 76, 110, 22},
             .Parent = "GBButtons", .Choices = {"Zoom", "Scroll Axes", "Nothing"},
             .Unbound = kButtonChoice},
            {.Kind = K::GroupBox, .Name = "GBWheel", .Caption = "Wheel:", .Place = {206, 8, 190, 150},
             .Parent = "TabMouse"},
            {.Kind = K::RadioButton, .Name = "RBWheelScroll", .Caption = "&Scroll Axes", .Place = {8, 20, 170, 20},
             .Parent = "GBWheel", .Unbound = kWheelChoice},
            {.Kind = K::RadioButton, .Name = "RBWheelZoom", .Caption = "&Zoom Data", .Place = {8, 44, 170, 20},
             .Parent = "GBWheel", .Unbound = kWheelChoice},
            {.Kind = K::RadioButton, .Name = "RBWheelChart", .Caption = "Zoom &Chart", .Place = {8, 68, 170, 20},
             .Parent = "GBWheel", .Unbound = kWheelChoice},
            {.Kind = K::RadioButton, .Name = "RBWheelNothing", .Caption = "&Nothing", .Place = {8, 92, 170, 20},
             .Parent = "GBWheel", .Unbound = kWheelChoice},
            {.Kind = K::CheckBox, .Name = "CBWheelInverted", .Caption = "&Inverted", .Place = {8, 120, 170, 20},
             .Parent = "GBWheel",
             .Unbound = "sets the style of whichever wheel setting is chosen"},
            // Zoom
            {.Kind = K::TabSheet, .Name = "TabZoom", .Caption = "Zoom", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutZoom", .Parent = "TabZoom", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControlZoom", .Accessible = "Zoom pages", .Parent = "LayoutZoom",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabZoomOptions", .Caption = "Options", .Parent = "PageControlZoom"},
            {.Kind = K::CheckBox, .Name = "CBAllowZoom", .Caption = "&Allow", .Place = {8, 8, 180, 20},
             .Parent = "TabZoomOptions", .Property = "Zoom.Allow"},
            {.Kind = K::CheckBox, .Name = "CBAnimatedZoom", .Caption = "An&imated", .Place = {8, 32, 180, 20},
             .Parent = "TabZoomOptions", .Property = "Zoom.Animated", .EnabledWhen = &ZoomAllowed},
            {.Kind = K::Label, .Name = "LSteps", .Caption = "&Steps:", .Place = {8, 60, 100, 16}, .Parent = "TabZoomOptions",
             .Buddy = "EZoomSteps"},
            {.Kind = K::SpinEdit, .Name = "EZoomSteps", .Caption = "&Steps:", .Place = {110, 56, 70, 22},
             .Parent = "TabZoomOptions", .Property = "Zoom.AnimatedSteps", .Min = 1, .Max = 100, .EnabledWhen = &ZoomAllowed,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LMinPixels", .Caption = "&Minimum pixels:", .Place = {8, 88, 100, 16},
             .Parent = "TabZoomOptions", .Buddy = "EMinPixels"},
            {.Kind = K::SpinEdit, .Name = "EMinPixels", .Caption = "&Minimum pixels:", .Place = {110, 84, 70, 22},
             .Parent = "TabZoomOptions", .Property = "Zoom.MinimumPixels", .Min = 0, .Max = 1000,
             .EnabledWhen = &ZoomAllowed, .WhileShown = true},
            {.Kind = K::Label, .Name = "LDirection", .Caption = "&Direction:", .Place = {8, 116, 100, 16},
             .Parent = "TabZoomOptions", .Buddy = "CBZoomDirection"},
            {.Kind = K::ComboBox, .Name = "CBZoomDirection", .Accessible = "Direction", .Place = {110, 112, 90, 22},
             .Parent = "TabZoomOptions", .Property = "Zoom.Direction", .Choices = {"Horizontal", "Vertical", "Both"},
             .EnabledWhen = &ZoomAllowed},
            {.Kind = K::Label, .Name = "LZoomButton", .Caption = "M&ouse Button:", .Place = {8, 144, 100, 16},
             .Parent = "TabZoomOptions", .Buddy = "CBZoomButton"},
            {.Kind = K::ComboBox, .Name = "CBZoomButton", .Accessible = "Mouse Button", .Place = {110, 140, 90, 22},
             .Parent = "TabZoomOptions", .Property = "Zoom.MouseButton", .Choices = {"Left", "Right", "Middle"},
             .EnabledWhen = &ZoomAllowed},
            {.Kind = K::CheckBox, .Name = "CBUpLeft", .Caption = "Zoom on &Up Left drag", .Place = {210, 8, 190, 20},
             .Parent = "TabZoomOptions", .Property = "Zoom.UpLeftZooms", .EnabledWhen = &ZoomAllowed},
            {.Kind = K::CheckBox, .Name = "CBHistory", .Caption = "&Historical unzoom", .Place = {210, 32, 190, 20},
             .Parent = "TabZoomOptions", .Property = "Zoom.History", .EnabledWhen = &ZoomAllowed},
            {.Kind = K::CheckBox, .Name = "CBAspect", .Caption = "&Keep aspect ratio", .Place = {210, 56, 190, 20},
             .Parent = "TabZoomOptions", .Property = "Zoom.KeepAspectRatio", .EnabledWhen = &ZoomAllowed},
            {.Kind = K::CheckBox, .Name = "CBFullRepaint", .Caption = "&Full Repaint", .Place = {210, 80, 190, 20},
             .Parent = "TabZoomOptions",
             .Unbound = "the zoom's full-repaint switch is not stored with the chart"},
            {.Kind = K::TabSheet, .Name = "TabZoomBorder", .Caption = "Border", .Parent = "PageControlZoom"},
            {.Kind = K::TabSheet, .Name = "TabZoomPattern", .Caption = "Pattern", .Parent = "PageControlZoom"},
            // Scroll
            {.Kind = K::TabSheet, .Name = "TabScroll", .Caption = "Scroll", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "RGPanning", .Caption = "Allow Scroll:", .Place = {8, 8, 150, 124},
             .Parent = "TabScroll", .Property = "AllowPanning"},
            {.Kind = K::RadioButton, .Name = "RBPanNone", .Caption = "&None", .Place = {8, 20, 130, 20},
             .Parent = "RGPanning", .Value = pmNone},
            {.Kind = K::RadioButton, .Name = "RBPanHoriz", .Caption = "&Horizontal", .Place = {8, 44, 130, 20},
             .Parent = "RGPanning", .Value = pmHorizontal},
            {.Kind = K::RadioButton, .Name = "RBPanVert", .Caption = "&Vertical", .Place = {8, 68, 130, 20},
             .Parent = "RGPanning", .Value = pmVertical},
            {.Kind = K::RadioButton, .Name = "RBPanBoth", .Caption = "&Both", .Place = {8, 92, 130, 20},
             .Parent = "RGPanning", .Value = pmBoth},
            {.Kind = K::Label, .Name = "LScrollButton", .Caption = "&Mouse Button:", .Place = {170, 12, 100, 16},
             .Parent = "TabScroll", .Buddy = "CBScrollButton"},
            {.Kind = K::ComboBox, .Name = "CBScrollButton", .Accessible = "Mouse Button", .Place = {170, 30, 100, 22},
             .Parent = "TabScroll", .Property = "ScrollMouseButton", .Choices = {"Left", "Right", "Middle"},
             .EnabledWhen = &ScrollAllowed},
            {.Kind = K::CheckBox, .Name = "CBInsideBounds", .Caption = "&Inside Bounds", .Place = {170, 62, 160, 20},
             .Parent = "TabScroll", .Property = "Panning.InsideBounds"},
            {.Kind = K::TabSheet, .Name = "TabCursor", .Caption = "Cursor", .Parent = "PageControl1"},
            // Fonts
            {.Kind = K::TabSheet, .Name = "TabFonts", .Caption = "Fonts", .Parent = "PageControl1"},
            // The list beside the font editor, which takes the rest of the page.
            {.Kind = K::HBox, .Name = "LayoutFonts", .Parent = "TabFonts", .Margin = 0},
            {.Kind = K::Panel, .Name = "PanelFontList", .Accessible = "Font items", .Place = {0, 0, 140, 194},
             .Parent = "LayoutFonts"},
            {.Kind = K::ListBox, .Name = "LBFonts", .Accessible = "Fonts", .Place = {4, 4, 132, 118},
             .Parent = "PanelFontList", .Unbound = "picks the fonts the font editor edits"},
            {.Kind = K::CheckBox, .Name = "CBAllFonts", .Caption = "&All Fonts", .Place = {4, 126, 132, 20},
             .Parent = "PanelFontList", .Unbound = "selects items of the font list"},
            {.Kind = K::Label, .Name = "LZoomText", .Caption = "Zoom &Text:", .Place = {4, 150, 132, 16},
             .Parent = "PanelFontList", .Buddy = "CBZoomText"},
            {.Kind = K::ComboBox, .Name = "CBZoomText", .Accessible = "Zoom Text", .Place = {4, 168, 70, 22},
             .Parent = "PanelFontList", .Property = "View3DOptions.ZoomText", .Choices = {"Manual", "No", "Auto"}},
            {.Kind = K::SpinEdit, .Name = "EFontZoom", .Accessible = "Text size", .Place = {76, 168, 50, 22},
             .Parent = "PanelFontList", .Property = "View3DOptions.FontZoom", .Min = 1, .Max = 2000,
             .Frequency = 5, .EnabledWhen = &TextZoomedByHand, .WhileShown = true},
            {.Kind = K::Label, .Name = "LPercent", .Caption = "%", .Place = {128, 172, 10, 16},
             .Parent = "PanelFontList"},
            {.Kind = K::Panel, .Name = "PanelFont", .Accessible = "Font", .Parent = "LayoutFonts", .Stretch = 1},
            // Palette
            {.Kind = K::TabSheet, .Name = "TabPalette", .Caption = "Palette", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPalette", .Caption = "Color &palette:", .Place = {8, 6, 140, 16},
             .Parent = "TabPalette", .Buddy = "LBPalette"},
            {.Kind = K::ListBox, .Name = "LBPalette", .Accessible = "Color palette", .Place = {8, 24, 126, 180},
             .Parent = "TabPalette", .Unbound = "names a palette by its place after the default entry"},
            {.Kind = K::ListBox, .Name = "LBColors", .Accessible = "Colors", .Place = {140, 24, 60, 180},
             .Parent = "TabPalette", .Unbound = "picks a colour of the palette"},
            {.Kind = K::CheckBox, .Name = "CBCustom", .Caption = "&Custom", .Place = {208, 6, 100, 20},
             .Parent = "TabPalette",
             .Unbound = "makes the palette the chart's own, starting from the colours shown"},
            {.Kind = K::ToolButton, .Name = "BAddColor", .Caption = "+", .Hint = "Add Color", .Place = {208, 30, 26, 24},
             .Parent = "TabPalette"},
            {.Kind = K::ToolButton, .Name = "BDeleteColor", .Caption = "-", .Hint = "Delete Color",
             .Place = {236, 30, 26, 24}, .Parent = "TabPalette"},
            {.Kind = K::ToolButton, .Name = "BChangeColor", .Caption = "...", .Hint = "Change Color",
             .Place = {264, 30, 26, 24}, .Parent = "TabPalette"},
            {.Kind = K::ToolButton, .Name = "BColorUp", .Hint = "Move up", .Place = {292, 30, 26, 24},
             .Parent = "TabPalette", .Picture = QStyle::SP_ArrowUp},
            {.Kind = K::ToolButton, .Name = "BColorDown", .Hint = "Move down", .Place = {320, 30, 26, 24},
             .Parent = "TabPalette", .Picture = QStyle::SP_ArrowDown},
            {.Kind = K::ToolButton, .Name = "BLoadPalette", .Hint = "Load palette", .Place = {208, 58, 26, 24},
             .Parent = "TabPalette", .Picture = QStyle::SP_DialogOpenButton},
            {.Kind = K::ToolButton, .Name = "BSavePalette", .Hint = "Save palette", .Place = {236, 58, 26, 24},
             .Parent = "TabPalette", .Picture = QStyle::SP_DialogSaveButton},
            {.Kind = K::Label, .Name = "LColor", .Accessible = "Color value", .Place = {270, 62, 90, 16},
             .Parent = "TabPalette"},
            {.Kind = K::GroupBox, .Name = "GBColors", .Caption = "Colors:", .Place = {208, 88, 186, 116},
             .Parent = "TabPalette"},
            {.Kind = K::Label, .Name = "LLuminance", .Caption = "&Luminance:", .Place = {8, 22, 70, 16},
             .Parent = "GBColors", .Buddy = "SBLuminance"},
            {.Kind = K::ScrollBar, .Name = "SBLuminance", .Accessible = "Luminance", .Place = {80, 20, 96, 18},
             .Parent = "GBColors", .Min = -128, .Max = 128, .Unbound = kColorShift},
            {.Kind = K::Label, .Name = "LHue", .Caption = "&Hue:", .Place = {8, 54, 70, 16}, .Parent = "GBColors",
             .Buddy = "SBHue"},
            {.Kind = K::ScrollBar, .Name = "SBHue", .Accessible = "Hue", .Place = {80, 52, 96, 18}, .Parent = "GBColors",
             .Min = -128, .Max = 128, .Unbound = kColorShift},
            {.Kind = K::Label, .Name = "LSaturation", .Caption = "&Saturation:", .Place = {8, 86, 70, 16},
             .Parent = "GBColors", .Buddy = "SBSaturation"},
            {.Kind = K::ScrollBar, .Name = "SBSaturation", .Accessible = "Saturation", .Place = {80, 84, 96, 18},
             .Parent = "GBColors", .Min = -128, .Max = 128, .Unbound = kColorShift},
            // Hover
            {.Kind = K::TabSheet, .Name = "TabHover", .Caption = "Hover", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBHover", .Caption = "&Visible", .Place = {8, 8, 160, 20},
             .Parent = "TabHover", .Property = "Hover.Visible"},
        },
    };
    return table;
}

}  // namespace

// Gives the button that a function moves to when its own is taken: right goes to left, left and
// middle go to right. The result always differs from the argument, so zoom and scroll do not end
// up on the same button.
TMouseButton PartnerButton(TMouseButton button) { return button == mbRight ? mbLeft : mbRight; }

TFormDuvGeneral::TFormDuvGeneral(QWidget* owner) : TDuvEditorForm(owner)
{
    BorderIcons = TBorderIcons{biSystemMenu};
    // Builds the controls, and has to precede all the lookups by name below.
    BuildControls(GeneralTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageControlZoom = b.Get<QTabWidget>("PageControlZoom");
    TabMouse = b.Control("TabMouse");
    TabZoom = b.Control("TabZoom");
    TabScroll = b.Control("TabScroll");
    TabCursor = b.Control("TabCursor");
    // Registers how the cursor page's editor is made; PageControl1Change calls Visit when a page
    // is chosen. Without a chart there is no cursor to edit, so no editor is made.
    visits_.Add(TabCursor, [this](QWidget* tab) -> TDuvEditorForm* {
        if (!chart_) return nullptr;
        auto* editor = new TMouseCursorEdit(this);
        editor->SetCursor(chart_->Cursor());
        editor->SetComponent(chart_);
        // Set after the cursor and component have been loaded, so that loading cannot write to the
        // chart. The handler reads chart_ at each call and so follows a later change of chart,
        // including to none.
        editor->OnChange = [this](int cursor) {
            if (!chart_) return;
            chart_->SetCursor(cursor);
            // Hovering gives the chart this cursor back when it ends.
            chart_->SavedCursor = cursor;
        };
        EmbedForm(editor, tab);
        return editor;
    });
    TabHover = b.Control("TabHover");
    TabZoomOptions = b.Control("TabZoomOptions");
    TabZoomBorder = b.Control("TabZoomBorder");
    TabZoomPattern = b.Control("TabZoomPattern");
    CBLeft = b.Get<QComboBox>("CBLeft");
    CBMiddle = b.Get<QComboBox>("CBMiddle");
    CBRight = b.Get<QComboBox>("CBRight");
    RBWheelScroll = b.Get<QRadioButton>("RBWheelScroll");
    RBWheelZoom = b.Get<QRadioButton>("RBWheelZoom");
    RBWheelChart = b.Get<QRadioButton>("RBWheelChart");
    RBWheelNothing = b.Get<QRadioButton>("RBWheelNothing");
    CBWheelInverted = b.Get<QCheckBox>("CBWheelInverted");
    CBFullRepaint = b.Get<QCheckBox>("CBFullRepaint");
    TabPalette = b.Control("TabPalette");
    TabFonts = b.Control("TabFonts");
    LBFonts = b.Get<QListWidget>("LBFonts");
    CBAllFonts = b.Get<QCheckBox>("CBAllFonts");
    PanelFont = b.Control("PanelFont");
    // Several fonts can be selected at once. The current item is the one being edited, and the
    // other selected ones receive its changes through EditedFontChanged.
    LBFonts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting makes a row's number differ from its index in fontItems_, so FillFonts stores that
    // index in the item.
    LBFonts->setSortingEnabled(true);
    connect(LBFonts, &QListWidget::currentItemChanged, this, Guarded(this, &TFormDuvGeneral::LBFontsChange));
    connect(CBAllFonts, &QCheckBox::clicked, this, Guarded(this, &TFormDuvGeneral::CBAllFontsClick));
    LBPalette = b.Get<QListWidget>("LBPalette");
    LBColors = b.Get<QListWidget>("LBColors");
    CBCustom = b.Get<QCheckBox>("CBCustom");
    BAddColor = b.Get<QToolButton>("BAddColor");
    BDeleteColor = b.Get<QToolButton>("BDeleteColor");
    BChangeColor = b.Get<QToolButton>("BChangeColor");
    BColorUp = b.Get<QToolButton>("BColorUp");
    BColorDown = b.Get<QToolButton>("BColorDown");
    BLoadPalette = b.Get<QToolButton>("BLoadPalette");
    BSavePalette = b.Get<QToolButton>("BSavePalette");
    LColor = b.Get<QLabel>("LColor");
    GBColors = b.Get<QGroupBox>("GBColors");
    SBLuminance = b.Get<QScrollBar>("SBLuminance");
    SBHue = b.Get<QScrollBar>("SBHue");
    SBSaturation = b.Get<QScrollBar>("SBSaturation");
    // The first pages are chosen before the page signals are connected, so no page handler runs
    // during construction.
    PageControl1->setCurrentIndex(0);
    PageControlZoom->setCurrentIndex(0);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TFormDuvGeneral::PageControl1Change));
    connect(PageControlZoom, &QTabWidget::currentChanged, this,
            Guarded(this, &TFormDuvGeneral::PageControlZoomChange));

    const std::pair<QComboBox*, TMouseButton> combos[] = {{CBLeft, mbLeft}, {CBMiddle, mbMiddle}, {CBRight, mbRight}};
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, and
    // also when the same entry is picked again. Each connection keeps its own copy of the button.
    for (const auto& [combo, button] : combos)
        connect(combo, &QComboBox::activated, this, [this, button = button] { RunUnlessLoading(this, [&] { ButtonChange(button); }); });
    for (QRadioButton* radio : {RBWheelScroll, RBWheelZoom, RBWheelChart, RBWheelNothing})
        connect(radio, &QRadioButton::clicked, this, [this, radio] { RunUnlessLoading(this, [&] { WheelClick(radio); }); });
    connect(CBWheelInverted, &QCheckBox::clicked, this, Guarded(this, &TFormDuvGeneral::CBWheelInvertedClick));
    connect(CBFullRepaint, &QCheckBox::clicked, this, Guarded(this, &TFormDuvGeneral::CBFullRepaintClick));
    // The zoom's and the scroll's switch and button show in the three button combos too.
    Binder()->OnWritten = [this](const TControlRow&) { ShowButtons(); };
    connect(LBPalette, &QListWidget::itemClicked, this, Guarded(this, &TFormDuvGeneral::LBPaletteClick));
    connect(LBColors, &QListWidget::itemClicked, this, Guarded(this, &TFormDuvGeneral::LBColorsClick));
    connect(LBColors, &QListWidget::itemDoubleClicked, this, Guarded(this, &TFormDuvGeneral::BChangeColorClick));
    // Also follows moves made with the keyboard. It is not guarded against loading because it only
    // enables buttons and writes nothing to the chart.
    connect(LBColors, &QListWidget::currentRowChanged, this, [this] { EnableColorButtons(); });
    // A colour dragged onto another swaps places with it.
    LBColors->setDragEnabled(true);
    LBColors->setAcceptDrops(true);
    LBColors->viewport()->setAcceptDrops(true);
    LBColors->setDragDropMode(QAbstractItemView::DragDrop);
    LBColors->setDefaultDropAction(Qt::MoveAction);
    // Drops arrive at the list's viewport, not at the list itself, so the filter has to sit there
    // to catch them before the list handles them.
    LBColors->viewport()->installEventFilter(this);
    connect(CBCustom, &QCheckBox::clicked, this, Guarded(this, &TFormDuvGeneral::CBCustomClick));
    connect(BAddColor, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BAddColorClick));
    connect(BDeleteColor, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BDeleteColorClick));
    connect(BChangeColor, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BChangeColorClick));
    connect(BColorUp, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BColorUpClick));
    connect(BColorDown, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BColorDownClick));
    connect(BLoadPalette, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BLoadPaletteClick));
    connect(BSavePalette, &QToolButton::clicked, this, Guarded(this, &TFormDuvGeneral::BSavePaletteClick));
    // valueChanged fires for changes made by code as well, so ShowCustom must reset the bars
    // quietly or the palette would be rewritten.
    for (QScrollBar* bar : {SBLuminance, SBHue, SBSaturation})
        connect(bar, &QScrollBar::valueChanged, this, Guarded(this, &TFormDuvGeneral::ShiftColors));
}

TCustomChart* TFormDuvGeneral::Chart() const { return chart_; }

// The hooked font belongs to the chart and can outlive this form. Its OnChange captures this, so
// the former handler has to be put back first.
TFormDuvGeneral::~TFormDuvGeneral() { ReleaseFont(); }

TMouseCursorEdit* TFormDuvGeneral::CursorEditor() const
{
    // Null until the cursor page has been visited with a chart bound.
    return dynamic_cast<TMouseCursorEdit*>(visits_.Editor(TabCursor));
}

const TControlTable& TFormDuvGeneral::Table() { return GeneralTable(); }

void TFormDuvGeneral::RefreshControls(TPersistent* chart)
{
    // Remembered so that binding the same chart again keeps the font list and the hook.
    TCustomChart* before = chart_;
    chart_ = dynamic_cast<TCustomChart*>(chart);
    if (chart_ != before) {
        // The fonts listed and the one hooked are the other chart's: none of them may be touched again.
        ReleaseFont();
        fontItems_.clear();
        LBFonts->clear();
    }
    TDuvEditorForm::RefreshControls(chart_);
    // The list is normally filled when its page is chosen, and no such signal comes if the page is
    // already open. On any other page fontItems_ stays empty, and PageControl1Change fills it
    // later.
    if (chart_ != before && chart_ && PageControl1->currentWidget() == TabFonts) FillFonts();
}

QComboBox* TFormDuvGeneral::ButtonCombo(TMouseButton button) const
{
    // Any button other than left and middle is taken to be the right one.
    return button == mbLeft ? CBLeft : button == mbMiddle ? CBMiddle : CBRight;
}

// Handlers that write to the chart test this first: it fails with no chart bound and while the
// controls are being loaded.
bool TFormDuvGeneral::Writable() const { return chart_ && !Loading(); }

void TFormDuvGeneral::FormShow()
{
    if (Tag()) chart_ = dynamic_cast<TCustomChart*>(Tag());
    // Loads with the loading flag set, so the handlers triggered on the way see Writable as false.
    if (chart_) LoadUnderFlag();
    TranslateControlWith(this, TranslationExclusions());
}

std::vector<QWidget*> TFormDuvGeneral::TranslationExclusions() const
{
    // The cursor names are identifiers, not words.
    if (TMouseCursorEdit* cursor = CursorEditor()) return {cursor->CBCursor};
    return {};
}

void TFormDuvGeneral::PageControl1Change()
{
    if (!chart_) return;
    visits_.Visit(PageControl1->currentWidget());
    // An empty list means the fonts of this chart have not been collected yet. RefreshControls
    // empties it when the chart changes.
    if (PageControl1->currentWidget() == TabFonts && fontItems_.empty()) {
        FillFonts();
    }
}

// ---------------------------------------------------------------- fonts page

void TFormDuvGeneral::FillFonts()
{
    fontItems_ = FillFontItems(chart_, true);
    // Clearing and filling would signal a new current item while the list is half built.
    // LBFontsChange is called once by hand at the end instead.
    const QSignalBlocker blocker(LBFonts);
    LBFonts->clear();
    QListWidgetItem* title = nullptr;
    for (std::size_t i = 0; i < fontItems_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(fontItems_[i].Text), LBFonts);
        // The index into fontItems_ travels with the item, because the sorted list puts it on
        // another row.
        item->setData(Qt::UserRole, static_cast<int>(i));
        // The chart's title is the font first offered for editing, wherever sorting has placed it.
        if (fontItems_[i].Object == chart_->Title()) title = item;
    }
    if (title) {
        LBFonts->setCurrentItem(title);
        title->setSelected(true);
    }
    // Needed because the blocker above also held back the signal for the item just made current.
    LBFontsChange();
    if (LBFonts->isVisible()) LBFonts->setFocus();
}

TPersistent* TFormDuvGeneral::FontItemObject(const QListWidgetItem* item) const
{
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    // No item, or an index outside the list, gives null. FontOfItem passes null on, so
    // LBFontsChange then hooks nothing.
    return index >= 0 && index < static_cast<int>(fontItems_.size()) ? fontItems_[static_cast<std::size_t>(index)].Object
                                                                       : nullptr;
}

// Puts the font's former handler back and forgets the font and its saved copy. It may be called
// repeatedly, as it does nothing to a font when none is hooked.
void TFormDuvGeneral::ReleaseFont()
{
    if (editedFont_) editedFont_->OnChange = oldFontChange_;
    editedFont_ = nullptr;
    oldFontChange_ = nullptr;
    fontBefore_.reset();
}

void TFormDuvGeneral::LBFontsChange()
{
    // Must come before the new hook. If the same font were hooked twice, oldFontChange_ would hold
    // this form's own handler, and EditedFontChanged would call itself without end.
    ReleaseFont();
    TDuvFont* font = FontOfItem(FontItemObject(LBFonts->currentItem()));
    if (!font) return;
    editedFont_ = font;
    fontBefore_ = std::make_unique<TDuvFont>();
    // The copy records the values before the edit; comparing with it shows which attribute the
    // user changed.
    fontBefore_->Assign(font);
    // The former handler is kept because EditedFontChanged still has to call it, and ReleaseFont
    // has to restore it.
    oldFontChange_ = font->OnChange;
    font->OnChange = [this](TObject* sender) { EditedFontChanged(sender); };
    // One font editor serves all items; it is made for the first font chosen and then only bound
    // to the next.
    if (!fontEditor_) {
        fontEditor_ = new TDuvFontEditor(nullptr);
        fontEditor_->SetAlign(alClient);
        EmbedFormScrolled(fontEditor_, PanelFont, fontEditor_->Tag());
    }
    fontEditor_->RefreshControls(font);
}

namespace {

// Copies to target each attribute in which edited differs from before.
void CopyChangedAttributes(const TDuvFont& before, TDuvFont& edited, TDuvFont& target)
{
    // Only a difference is copied, so a target keeps its own other settings. If the edited Arial
    // goes from size 8 to 12, a selected Verdana also becomes 12 but stays Verdana.
    if (edited.Name() != before.Name()) target.SetName(edited.Name());
    if (edited.Size() != before.Size()) target.SetSize(edited.Size());
    if (edited.Style() != before.Style()) target.SetStyle(edited.Style());
    if (edited.Color() != before.Color()) target.SetColor(edited.Color());
    if (edited.InterCharSize() != before.InterCharSize()) target.SetInterCharSize(edited.InterCharSize());
    const TDuvShadow* was = before.PeekShadow();
    // PeekShadow may return null. If the edited font has no shadow, nothing about shadows is
    // copied.
    if (const TDuvShadow* now = edited.PeekShadow()) {
        const TDuvShadow plain;
        // A font that had no shadow before the edit is compared with a default one, so only values
        // that differ from the defaults count as changed.
        if (!was) was = &plain;
        if (now->HorizSize() != was->HorizSize()) target.GetShadow()->SetHorizSize(now->HorizSize());
        if (now->VertSize() != was->VertSize()) target.GetShadow()->SetVertSize(now->VertSize());
        if (now->Color() != was->Color()) target.GetShadow()->SetColor(now->Color());
        if (now->Visible() != was->Visible()) target.GetShadow()->SetVisible(now->Visible());
        if (now->Transparency() != was->Transparency()) target.GetShadow()->SetTransparency(now->Transparency());
        if (now->Smooth() != was->Smooth()) target.GetShadow()->SetSmooth(now->Smooth());
    }
    // GetGradient cannot be called on a const font, hence the cast; only the gradient's visibility
    // is read through it.
    auto& beforeFont = const_cast<TDuvFont&>(before);
    if (edited.GetGradient()->Visible() != beforeFont.GetGradient()->Visible())
        target.GetGradient()->SetVisible(edited.GetGradient()->Visible());
}

}  // namespace

// Runs at each change of the hooked font: copies what changed to the other selected fonts, then
// passes the event on to the font's former handler.
void TFormDuvGeneral::EditedFontChanged(TObject* sender)
{
    TDuvFont* font = editedFont_;
    if (!font) return;
    if (!isVisible()) {
        // Copied before ReleaseFont, which clears oldFontChange_. On a form that is not visible
        // the font is let go, but its former handler still hears of this change.
        const TChangeHandler old = oldFontChange_;
        ReleaseFont();
        if (old) old(sender);
        return;
    }
    for (QListWidgetItem* item : LBFonts->selectedItems()) {
        if (item == LBFonts->currentItem()) continue;
        TDuvFont* target = FontOfItem(FontItemObject(item));
        // Two items can lead to the same font, and the edited one must not be written again from
        // its own handler. Setting a target does not come back here, because only the edited font
        // carries the hook.
        if (target && target != font) CopyChangedAttributes(*fontBefore_, *font, *target);
    }
    // Moves the starting point forward, so the next change is compared with this state. If the
    // size goes from 8 to 9 and then to 10, the second call sees 9 against 10.
    fontBefore_->Assign(font);
    if (oldFontChange_) oldFontChange_(sender);
}

void TFormDuvGeneral::CBAllFontsClick()
{
    if (CBAllFonts->isChecked()) {
        // Selecting all leaves the current item as it is, so the font in the editor stays the same
        // and the others start to follow it.
        LBFonts->selectAll();
        return;
    }
    LBFonts->clearSelection();
    for (int i = 0; i < LBFonts->count(); ++i)
        if (FontItemObject(LBFonts->item(i)) == chart_->Title()) {
            // Falls back to the chart's title as the only selected item. If it was not current
            // already, the list's signal runs LBFontsChange, which moves the hook and the editor
            // to the title's font.
            LBFonts->setCurrentItem(LBFonts->item(i));
            LBFonts->item(i)->setSelected(true);
        }
}

void TFormDuvGeneral::PageControlZoomChange()
{
    if (!chart_) return;
    QWidget* sheet = PageControlZoom->currentWidget();
    // The pen and brush editors are made once, when their page is first opened; the pointer test
    // keeps a second visit from adding another.
    if (sheet == TabZoomBorder && !penEditor_)
        penEditor_ = TPenDialog::Embed(chart_->Zoom().GetPen(), TabZoomBorder);
    else if (sheet == TabZoomPattern && !brushEditor_)
        brushEditor_ = TBrushDialog::Embed(chart_->Zoom().GetBrush(), TabZoomPattern);
}

void TFormDuvGeneral::ShowButtons()
{
    // All three combos are cleared first, so a button that has lost its function does not go on
    // showing it. With zoom on left and scroll on right they read Zoom, Nothing, Scroll Axes.
    for (QComboBox* combo : {CBLeft, CBMiddle, CBRight}) SetIndexQuietly(combo, ciNothing);
    if (chart_->Zoom().Allow()) SetIndexQuietly(ButtonCombo(chart_->Zoom().MouseButton()), ciZoom);
    // Written after the zoom, so a chart that has both functions on one button shows Scroll Axes
    // there.
    if (chart_->AllowPanning() != pmNone) SetIndexQuietly(ButtonCombo(chart_->ScrollMouseButton()), ciScroll);
}

void TFormDuvGeneral::LoadControls()
{
    // A chart in the Tag replaces the one bound before.
    if (Tag()) chart_ = dynamic_cast<TCustomChart*>(Tag());
    if (!chart_) return;
    TDuvEditorForm::LoadControls();
    TCustomChart& c = *chart_;
    const TDuvZoom& zoom = c.Zoom();

    // The chart keeps three wheel settings but the page shows one choice. Scrolling is looked at
    // first, then the data zoom, then the chart zoom, and the first that is not pmwNone decides
    // both the radio button and the style.
    QRadioButton* wheel = RBWheelChart;
    TMouseWheelStyle style = c.ZoomWheel();
    if (c.Panning().MouseWheel() != pmwNone) {
        wheel = RBWheelScroll;
        style = c.Panning().MouseWheel();
    } else if (zoom.MouseWheel() != pmwNone) {
        wheel = RBWheelZoom;
        style = zoom.MouseWheel();
    } else if (c.ZoomWheel() == pmwNone) {
        wheel = RBWheelNothing;
    }
    SetCheckedQuietly(wheel, true);
    SetCheckedQuietly(CBWheelInverted, style == pmwInverted);
    // With no wheel function chosen there is no style to invert.
    CBWheelInverted->setEnabled(wheel != RBWheelNothing);

    ShowButtons();
    SetCheckedQuietly(CBFullRepaint, zoom.FullRepaint);

    // Palette: the default entry first, then the built-in palettes.
    {
        const QSignalBlocker blocker(LBPalette);
        LBPalette->clear();
        // The list of names may not exist, in which case the palette list stays empty.
        if (ChartPaletteNames) {
            TStringList names;
            ChartPaletteNames->AddNamesTo(names, true);
            for (int i = 0; i < names.Count(); ++i) LBPalette->addItem(QString::fromStdString(names[i]));
        }
        const int index = c.ColorPaletteIndex();
        // The default entry takes the first row, so the other palettes sit one row below their
        // index: 4 is on row 5. The custom index, -2, gives row -1, which selects nothing.
        LBPalette->setCurrentRow(index == 0 ? 0 : index + 1);
    }
    FillColors();
    ShowCustom();
}

// ---------------------------------------------------------------- palette

std::vector<TColor> TFormDuvGeneral::PaletteColors() const
{
    if (!chart_) return {};
    // An empty CustomPalette stands for the default palette, so what is shown, saved and copied is
    // the colours really in use.
    return chart_->CustomPalette.empty() ? DefaultColorPalette : chart_->CustomPalette;
}

void TFormDuvGeneral::FillColors()
{
    // Clearing the list loses the current row, so it is kept here and chosen again below if the
    // new list is long enough.
    const int row = LBColors->currentRow();
    const QSignalBlocker blocker(LBColors);
    LBColors->clear();
    for (const TColor color : PaletteColors()) {
        auto* item = new QListWidgetItem(LBColors);
        item->setBackground(ToQColor(color));
        item->setSizeHint(QSize(40, 14));
    }
    if (row >= 0 && row < LBColors->count()) LBColors->setCurrentRow(row);
    // Called by hand because the blocker also stops the signal that normally updates the buttons.
    EnableColorButtons();
}

// An index of -2 marks a palette that is the chart's own.
bool TFormDuvGeneral::PaletteCustom() const { return chart_ && chart_->ColorPaletteIndex() == -2; }

// Brings the page in line with the kind of palette in use: the list of built-in palettes works
// only without a custom one, the shift bars only with one.
void TFormDuvGeneral::ShowCustom()
{
    const bool custom = PaletteCustom();
    SetCheckedQuietly(CBCustom, custom);
    LBPalette->setEnabled(!custom);
    GBColors->setEnabled(custom);
    // Reset quietly, since each change of value would otherwise run ShiftColors.
    for (QScrollBar* bar : {SBLuminance, SBHue, SBSaturation}) SetValueQuietly(bar, 0);
    // The bars now stand at 0, so the colours they count from must be the present ones.
    if (custom) base_ = PaletteColors();
    EnableColorButtons();
}

void TFormDuvGeneral::EnableColorButtons()
{
    const int row = LBColors->currentRow();
    const bool custom = PaletteCustom();
    // Without a current row, -1, both buttons are off. In a custom palette of three colours, row 0
    // can only go down and row 2 only up.
    BColorUp->setEnabled(custom && row > 0);
    BColorDown->setEnabled(custom && row >= 0 && row < LBColors->count() - 1);
}

// Every edit of single colours goes through here before touching CustomPalette. It turns the chart
// to its own palette and makes sure there are colours to edit.
void TFormDuvGeneral::MakeCustom()
{
    if (!chart_) return;
    if (chart_->ColorPaletteIndex() != -2) chart_->SetColorPaletteIndex(-2);
    // The default palette becomes the chart's own once edited.
    if (chart_->CustomPalette.empty()) chart_->CustomPalette = DefaultColorPalette;
    // Comes last, because it copies the colours just put in place into base_ and sets the shift
    // bars to 0.
    ShowCustom();
}

// Finishes an edit of CustomPalette. Callers have run MakeCustom before it, so the shift bars
// already stand at 0.
void TFormDuvGeneral::PaletteEdited()
{
    // Without this, the next move of a shift bar would start from the colours before the edit and
    // undo it.
    base_ = chart_->CustomPalette;
    // The default colours are worked out again from the new palette before the chart is repainted.
    chart_->ResolveDefaultColors();
    chart_->Invalidate();
    FillColors();
}

void TFormDuvGeneral::LBPaletteClick()
{
    if (!Writable() || LBPalette->currentRow() < 0) return;
    // The reverse of the row shown by LoadControls: row 0 selects -1, the default palette, and row
    // 5 selects 4.
    chart_->SetColorPaletteIndex(LBPalette->currentRow() - 1);
    FillColors();
    ShowCustom();
}

void TFormDuvGeneral::LBColorsClick()
{
    // Fetched anew and checked against the row, since the row alone does not prove that such a
    // colour exists.
    const std::vector<TColor> colors = PaletteColors();
    const int row = LBColors->currentRow();
    if (row < 0 || row >= static_cast<int>(colors.size())) return;
    // Only the low 24 bits are shown, as six digits with leading zeros: 0x660000FF reads 0000FF.
    LColor->setText(QString::asprintf("%.6X", static_cast<unsigned>(colors[static_cast<std::size_t>(row)]) & 0xFFFFFFu));
}

void TFormDuvGeneral::CBCustomClick()
{
    if (!Writable()) return;
    if (CBCustom->isChecked()) {
        MakeCustom();
        return;
    }
    // The palette list may have no current row, because a custom palette selects none. Leaving
    // custom mode then falls back to -1, the default palette, and shows it on row 0.
    const int row = LBPalette->currentRow();
    chart_->SetColorPaletteIndex(row < 0 ? -1 : row - 1);
    if (row < 0) LBPalette->setCurrentRow(0);
    chart_->Invalidate();
    FillColors();
    ShowCustom();
}

void TFormDuvGeneral::BAddColorClick()
{
    if (!Writable()) return;
    TColor color = clWhite;
    // Asked before MakeCustom, so that cancelling the dialog does not turn the palette into a
    // custom one.
    if (!EditColorValue(this, color, true)) return;
    MakeCustom();
    chart_->CustomPalette.push_back(color);
    PaletteEdited();
}

void TFormDuvGeneral::BDeleteColorClick()
{
    if (!Writable()) return;
    // Read first; MakeCustom does not refill the colour list, so the row still points at the same
    // colour afterwards.
    const int row = LBColors->currentRow();
    if (row < 0) return;
    MakeCustom();
    auto& colors = chart_->CustomPalette;
    // Checked against CustomPalette itself, because that is what is erased from, while the row
    // comes from the list.
    if (row >= static_cast<int>(colors.size())) return;
    colors.erase(colors.begin() + row);
    PaletteEdited();
    // Keeps the selection at the same place, or on the new last colour: deleting row 4 of five
    // colours leaves row 3 current.
    LBColors->setCurrentRow(std::min(row, LBColors->count() - 1));
}

void TFormDuvGeneral::BChangeColorClick()
{
    if (!Writable()) return;
    const int row = LBColors->currentRow();
    if (row < 0) return;
    // The list is filled from PaletteColors, so its row is also the index of the colour here.
    TColor color = PaletteColors()[static_cast<std::size_t>(row)];
    if (!EditColorValue(this, color, true)) return;
    MakeCustom();
    chart_->CustomPalette[static_cast<std::size_t>(row)] = color;
    PaletteEdited();
    // Updates the hexadecimal value shown, as the current row has not changed and no click
    // follows.
    LBColorsClick();
}

void TFormDuvGeneral::ExchangeColors(int from, int to)
{
    if (!Writable()) return;
    const int count = static_cast<int>(PaletteColors().size());
    // Also covers the ends of the list and a missing selection: moving row 0 up asks for -1, and
    // with no current row from is -1. Such calls leave before MakeCustom, so they do not make the
    // palette custom.
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
    MakeCustom();
    std::swap(chart_->CustomPalette[static_cast<std::size_t>(from)], chart_->CustomPalette[static_cast<std::size_t>(to)]);
    PaletteEdited();
    // The selection follows the moved colour, so pressing the button again carries the same one
    // further.
    LBColors->setCurrentRow(to);
}

// Replaces the list's own drop handling by an exchange of two colours in the chart's palette,
// after which the list is filled again from that palette.
bool TFormDuvGeneral::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LBColors->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // Only colours of this list; the list's own move is never done.
        if (drop->source() == LBColors) {
            // Null when the drop falls on empty space; it becomes -1, which LBColorsDragDrop
            // ignores.
            const QListWidgetItem* target = LBColors->itemAt(drop->position().toPoint());
            RunHandler([&] { LBColorsDragDrop(target ? LBColors->row(target) : -1); });
        }
        // If the drag ended as a move, the list would remove the dragged row as soon as the drag
        // finished.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // Stops the event here, so the list does not insert the dropped item a second time.
        return true;
    }
    return TDuvEditorForm::eventFilter(watched, event);
}

void TFormDuvGeneral::LBColorsDragDrop(int target)
{
    // The colour being dragged is taken to be the current row, since pressing the mouse on it to
    // start the drag makes it current.
    if (target >= 0) ExchangeColors(LBColors->currentRow(), target);
}

void TFormDuvGeneral::BColorUpClick() { ExchangeColors(LBColors->currentRow(), LBColors->currentRow() - 1); }
void TFormDuvGeneral::BColorDownClick() { ExchangeColors(LBColors->currentRow(), LBColors->currentRow() + 1); }

// Works out the whole palette again from base_ at each move of a bar, with the sum of each part
// and its bar kept within 0..240.
void TFormDuvGeneral::ShiftColors()
{
    if (!Writable() || !PaletteCustom()) return;
    // Values stop at the ends and do not wrap round: a hue of 200 shifted by 60 becomes 240.
    const auto clamp = [](int v) { return std::clamp(v, 0, 240); };
    std::vector<TColor> shifted;
    shifted.reserve(base_.size());
    // Starting from the saved colours keeps moves from adding up and lets a limited value return:
    // luminance 230 with a shift of 20 gives 240, and with the bar back at 0 it is 230 again.
    for (const TColor color : base_) {
        const THLS hls = ColorToHLS(color);
        shifted.push_back(ColorFromHLS(clamp(hls.Hue + SBHue->value()), clamp(hls.Luminance + SBLuminance->value()),
                                       clamp(hls.Saturation + SBSaturation->value())));
    }
    // At no shift the saved colours come back exactly, not through the conversion.
    if (SBHue->value() == 0 && SBLuminance->value() == 0 && SBSaturation->value() == 0) shifted = base_;
    // Written here without PaletteEdited, which would make the shifted colours the new base_ and
    // count the same shift again at the next move.
    chart_->CustomPalette = shifted;
    chart_->ResolveDefaultColors();
    chart_->Invalidate();
    FillColors();
}

void TFormDuvGeneral::BSavePaletteClick()
{
    // Writable is not required, because saving changes nothing in the chart.
    if (!chart_) return;
    TFileDialogOptions dialog;
    dialog.Filter = "Color Palette files|*.txt";
    dialog.Title = "Save color palette";
    dialog.DefaultExt = "txt";
    if (!UiServices().SaveFileDialog(dialog)) return;
    // Saves the colours on show, so a palette that is not custom can be written to a file as well.
    SaveColorPaletteFile(dialog.FileName, PaletteColors());
}

void TFormDuvGeneral::BLoadPaletteClick()
{
    if (!Writable()) return;
    TFileDialogOptions dialog;
    dialog.Filter = "Color palette files|*.txt";
    dialog.Title = "Load color palette";
    dialog.DefaultExt = "txt";
    if (!UiServices().OpenFileDialog(dialog)) return;
    // Read whole before anything changes: a bad file leaves the palette as it was.
    std::vector<TColor> colors = LoadColorPaletteFile(dialog.FileName);
    MakeCustom();
    // A file with no colour lines gives an empty palette, which PaletteColors then reads as the
    // default one.
    chart_->CustomPalette = std::move(colors);
    PaletteEdited();
}

// Gives the button the function chosen in its combo. Zoom and scroll have one button each, so a
// function already on this button is moved to the partner button.
void TFormDuvGeneral::ButtonChange(TMouseButton button)
{
    if (!Writable()) return;
    TCustomChart& c = *chart_;
    TDuvZoom& zoom = c.Zoom();
    const TMouseButton partner = PartnerButton(button);
    switch (ButtonCombo(button)->currentIndex()) {
    case ciZoom:
        zoom.SetAllow(true);
        zoom.SetMouseButton(button);
        // With zoom on left and scroll on right, choosing Zoom for the right button puts zoom on
        // right and scroll on left.
        if (c.ScrollMouseButton() == button) c.SetScrollMouseButton(partner);
        break;
    case ciScroll:
        // Scrolling is switched on in both directions only if it was off; a direction chosen
        // earlier is kept.
        if (c.AllowPanning() == pmNone) c.SetAllowPanning(pmBoth);
        c.SetScrollMouseButton(button);
        if (zoom.MouseButton() == button) zoom.SetMouseButton(partner);
        break;
    default:
        // Nothing switches off only a function that this button carried. The stored button is left
        // alone, so switching the function on again finds it there.
        if (zoom.Allow() && zoom.MouseButton() == button) zoom.SetAllow(false);
        if (c.AllowPanning() != pmNone && c.ScrollMouseButton() == button) c.SetAllowPanning(pmNone);
        break;
    }
    // The Zoom and Scroll pages show the switch, mode and button just moved, with their enabling;
    // all three combos again, so none keeps showing a function that moved away from it.
    Binder()->Refresh();
    ShowButtons();
}

// Makes the chosen wheel function the only one: the radio buttons are set, all three settings are
// cleared, and then the chosen one receives its style.
void TFormDuvGeneral::WheelClick(QRadioButton* chosen)
{
    if (!Writable()) return;
    for (QRadioButton* radio : {RBWheelScroll, RBWheelZoom, RBWheelChart, RBWheelNothing})
        SetCheckedQuietly(radio, radio == chosen);
    CBWheelInverted->setEnabled(chosen != RBWheelNothing);
    TCustomChart& c = *chart_;
    // All three are cleared first; otherwise the former function would go on reacting to the wheel
    // beside the new one.
    c.Panning().SetMouseWheel(pmwNone);
    c.Zoom().SetMouseWheel(pmwNone);
    c.SetZoomWheel(pmwNone);
    // Writes the style to the setting whose radio button is checked, so the buttons must be set
    // before this call. For Nothing no branch applies and all three stay at pmwNone.
    CBWheelInvertedClick();
}

void TFormDuvGeneral::CBWheelInvertedClick()
{
    if (!Writable()) return;
    TCustomChart& c = *chart_;
    // The check box only turns the direction; which setting receives the style depends on the
    // radio buttons.
    const TMouseWheelStyle style = CBWheelInverted->isChecked() ? pmwInverted : pmwNormal;
    if (RBWheelScroll->isChecked())
        c.Panning().SetMouseWheel(style);
    else if (RBWheelZoom->isChecked())
        c.Zoom().SetMouseWheel(style);
    else if (RBWheelChart->isChecked())
        c.SetZoomWheel(style);
}

void TFormDuvGeneral::CBFullRepaintClick()
{
    // This switch is not a bound row, so LoadControls reads it and this handler writes it.
    if (Writable()) chart_->Zoom().FullRepaint = CBFullRepaint->isChecked();
}

// ---------------------------------------------------------------- palette files

namespace {

// Drops blanks at both ends, including the carriage return left when a file with Windows line ends
// is split at line feeds. Text made of blanks alone gives an empty string.
std::string Trimmed(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// "$" or "0x" and one to eight hexadecimal digits, the full 32 bits kept (system colours
// have the top bit set); anything else as a decimal integer.
bool TryReadColor(const std::string& text, TColor& color)
{
    std::size_t start = 0;
    if (!text.empty() && text[0] == '$') start = 1;
    else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) start = 2;
    // Without a prefix the text is read as a decimal number, and color is set only if that
    // succeeds.
    if (start == 0) {
        int value = 0;
        if (!TryStrToInt(text, value)) return false;
        color = value;
        return true;
    }
    const std::size_t digits = text.size() - start;
    // A prefix without digits is refused, and so is a ninth digit, which would not fit in 32 bits.
    if (digits == 0 || digits > 8) return false;
    std::uint32_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // Each digit moves the earlier ones up by four bits: "$1F" gives 1 and then 1 * 16 + 15 =
        // 31.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // The bits are kept as they are, so "$80000005" still has its top bit set in the colour.
    color = static_cast<TColor>(value);
    return true;
}

}  // namespace

// Writes one colour per line in a form that TryReadColor accepts, so a saved palette reads back
// with all 32 bits the same.
std::string ColorPaletteText(const std::vector<TColor>& colors)
{
    std::string text;
    // A line takes ten characters: the dollar sign, eight digits and the line feed. The buffer of
    // 16 also has room for the closing zero.
    text.reserve(colors.size() * 10);
    char line[16];
    for (const TColor color : colors) {
        // Eight digits with leading zeros, so 0x000000FF becomes $000000FF.
        std::snprintf(line, sizeof line, "$%.8X\n", static_cast<unsigned>(static_cast<std::uint32_t>(color)));
        text += line;
    }
    return text;
}

// Reads one colour per line, skipping blank lines and those that start with two slashes. The first
// line that is not a colour ends the reading with an exception, so no partial palette is returned.
std::vector<TColor> ReadColorPaletteText(const std::string& text)
{
    std::vector<TColor> colors;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line need not end with a line feed.
        if (end == std::string::npos) end = text.size();
        // Skipped lines are counted too, so the number in the error matches the line in the file.
        ++number;
        const std::string line = Trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.starts_with("//")) continue;
        TColor color = 0;
        if (!TryReadColor(line, color)) {
            // A long line is cut to 40 characters to keep the message readable, for instance when
            // a file of another kind was chosen.
            const std::string shown = line.size() > 40 ? line.substr(0, 40) + "..." : line;
            throw EConvertError("Line " + std::to_string(number) + " of the palette is not a colour: '" + shown + "'");
        }
        colors.push_back(color);
    }
    return colors;
}

void SaveColorPaletteFile(const std::string& path, const std::vector<TColor>& colors)
{
    WriteFileSafely(path, ColorPaletteText(colors));
}

std::vector<TColor> LoadColorPaletteFile(const std::string& path)
{
    return ReadColorPaletteText(ReadFileWhole(path));
}

// ---------------------------------------------------------------- fonts

TDuvFont* FindOwnFont(TPersistent* object, const TDuvFont* excluded)
{
    // Searches the object's published properties in their order, entering nested objects as they
    // come, and returns the first font that is not the excluded one. Null when there is none.
    if (!object) return nullptr;
    for (const TPropInfo* prop : object->ClassType().Properties()) {
        if (prop->Kind != TPropKind::Object || !prop->Object) continue;
        TObject* held = prop->Object(*object, false);
        if (auto* font = dynamic_cast<TDuvFont*>(held)) {
            // The excluded font is passed over and the search goes on, so another font further
            // down can still be found.
            if (font != excluded) return font;
            continue;
        }
        auto* nested = dynamic_cast<TPersistent*>(held);
        // Components are not entered: a font found there would be the component's and not this
        // object's, and links between components could lead round in a circle.
        if (!nested || dynamic_cast<TComponent*>(held)) continue;
        if (TDuvFont* found = FindOwnFont(nested, excluded)) return found;
    }
    return nullptr;
}

// Finds the font an item of the list stands for. The kinds with a known font come first, an axis
// giving that of its labels; anything else is searched by FindOwnFont, and null gives null.
TDuvFont* FontOfItem(TPersistent* object)
{
    if (auto* shape = dynamic_cast<TDuvCustomShape*>(object)) return shape->Font();
    if (auto* axis = dynamic_cast<TChartAxis*>(object)) return axis->Labels().Font();
    // The font of the marks is excluded because FillFontItems lists the marks as an item of their
    // own.
    if (auto* series = dynamic_cast<TChartSeries*>(object)) return FindOwnFont(series, series->Marks().Font());
    return FindOwnFont(object);
}

// Collects the objects of a chart that can have a font, each with the text to show. The items hold
// plain pointers into the chart, so the list must not be used after the chart or one of those
// objects is gone.
std::vector<TFontItem> FillFontItems(TCustomChart* chart, bool onlyWithFonts)
{
    std::vector<TFontItem> items;
    if (!chart) return items;
    const auto add = [&](const std::string& text, TPersistent* object) { items.push_back({text, object}); };
    add(TranslateString("Legend"), chart->Legend());
    add(TranslateString("Legend title"), chart->Legend()->GetTitle());
    add(TranslateString("Title"), chart->Title());
    add(TranslateString("Footer"), chart->Foot());
    add(TranslateString("SubTitle"), chart->SubTitle());
    add(TranslateString("SubFoot"), chart->SubFoot());
    for (int i = 0; i < chart->CountSeries(); ++i) {
        // Entries that are not a TChartSeries are passed over.
        auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i));
        if (!series) continue;
        const std::string title = SeriesTitleOrName(*series, false);
        // With onlyWithFonts a series is listed only if it has a font besides that of its marks.
        // The marks are added in either case.
        if (!onlyWithFonts || FindOwnFont(series, series->Marks().Font())) add(title, series);
        add(title + " (" + TranslateString("Marks") + ")", &series->Marks());
    }
    for (int i = 0; i < chart->Tools()->Count(); ++i) {
        TDuvCustomTool* tool = chart->Tools()->GetTool(i);
        if (onlyWithFonts && !FindOwnFont(tool)) continue;
        // A tool without a name is shown by its description.
        add(tool->Name().empty() ? tool->GetDescription() : tool->Name(), tool);
    }
    // Adds two items for an axis: the axis itself, which stands for its labels, and its title.
    const auto addAxis = [&](const std::string& name, TChartAxis* axis) {
        add(name, axis);
        add(name + " (" + TranslateString("Axis Title") + ")", axis->GetTitle());
    };
    addAxis(TranslateString("Left Axis"), chart->LeftAxis());
    addAxis(TranslateString("Right Axis"), chart->RightAxis());
    addAxis(TranslateString("Top Axis"), chart->TopAxis());
    addAxis(TranslateString("Bottom Axis"), chart->BottomAxis());
    addAxis(TranslateString("Depth Top"), chart->DepthTopAxis());
    addAxis(TranslateString("Depth Right"), chart->DepthAxis());
    // Custom axes are numbered from 0 in their text, the same as their index.
    for (int i = 0; i < chart->CustomAxes()->Count(); ++i)
        addAxis(TranslateString("Custom axis") + " " + std::to_string(i), chart->CustomAxes()->GetAxis(i));
    return items;
}

// ---------------------------------------------------------------- page navigator

TChartPageNavigator::TChartPageNavigator(QWidget* parent) : TCustomDuvNavigator(parent) { EnableButtons(); }

// Lets go of the panel while this object still exists, so that no event reaches a destroyed
// navigator.
TChartPageNavigator::~TChartPageNavigator() { SetPanel(nullptr); }

void TChartPageNavigator::SetPanel(TCustomAxisPanel* panel)
{
    TCustomDuvNavigator::SetPanel(dynamic_cast<TCustomAxisPanel*>(panel));
}

void TChartPageNavigator::PanelEvent(TDuvEvent& event)
{
    // Besides a change of page, a change of series data matters as well, because more or fewer
    // points can change the number of pages.
    if (dynamic_cast<TChartChangePage*>(&event)) {
        EnableButtons();
    } else if (auto* series = dynamic_cast<TDuvSeriesEvent*>(&event);
               series && series->Event == TSeriesEventKind::DataChanged) {
        EnableButtons();
    }
}

// Without a chart the count is 1, the same as the current page EnableButtons assumes, so all four
// buttons are off.
int TChartPageNavigator::PageCount() const { return Chart() ? Chart()->GetPageCount() : 1; }

void TChartPageNavigator::EnableButtons()
{
    const int current = Chart() ? Chart()->Pages()->Current() : 1;
    const int count = PageCount();
    // Pages count from 1. On page 2 of 3 all four buttons work; on page 3 of 3 only those for the
    // first and previous page do.
    Button(TDuvNavigateBtn::nbFirst)->setEnabled(current > 1);
    Button(TDuvNavigateBtn::nbPrior)->setEnabled(current > 1);
    Button(TDuvNavigateBtn::nbNext)->setEnabled(current < count);
    Button(TDuvNavigateBtn::nbLast)->setEnabled(current < count);
}

void TChartPageNavigator::ButtonClicked(TDuvNavigateBtn index)
{
    // The page is turned before the base class handles the click, so whatever runs there finds the
    // new page. Without a chart only the base class acts.
    if (TCustomAxisPanel* chart = Chart()) {
        TChartPage& pages = *chart->Pages();
        switch (index) {
        case TDuvNavigateBtn::nbFirst: pages.SetCurrent(1); break;
        case TDuvNavigateBtn::nbPrior: pages.Previous(); break;
        case TDuvNavigateBtn::nbNext: pages.Next(); break;
        case TDuvNavigateBtn::nbLast: pages.SetCurrent(PageCount()); break;
        default: break;
        }
    }
    TCustomDuvNavigator::ButtonClicked(index);
}

void TChartPageNavigator::Print()
{
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    const int count = PageCount();
    // A single page needs no choice of range, so it is printed without asking.
    if (count < 2) {
        chart->PrintPageRange(1, 1);
        return;
    }
    // The dialog starts with all pages chosen and changes From and To in place; if it is
    // cancelled, nothing is printed.
    TPrintPageRange range{.MinPage = 1, .MaxPage = count, .FromPage = 1, .ToPage = count};
    if (UiServices().PrintDialog(range)) chart->PrintPageRange(range.FromPage, range.ToPage);
}

void DuvEdiGeneInitialization()
{
    // Other code can create the navigator through this function without knowing its class.
    ChartPageNavigatorClass = [](QWidget* parent) -> TCustomDuvNavigator* { return new TChartPageNavigator(parent); };
    RegisterEditorFormClass("TFormDuvGeneral", &CreateEditorFormOf<TFormDuvGeneral>, &TFormDuvGeneral::Table());
}

// Undoes both registrations of DuvEdiGeneInitialization, so that neither the form nor the
// navigator can be created through them afterwards.
void DuvEdiGeneFinalization()
{
    UnregisterEditorFormClass("TFormDuvGeneral");
    ChartPageNavigatorClass = nullptr;
}
