/*
 * Edits a tag cloud series with a table-built form, and fills its font, border and pattern pages
 * through functions given to AddTab. Filter, separation and transparency are bound by the table.
 * Clipping belongs to the chart, so FormShow reads it from there and CBClipClick writes it back.
 * The sort choices stay in the form's combo boxes and reach the series only when BSortClick runs.
 */
#include "chart/series-ext/widgets/DuvTagCloudEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

constexpr const char* kSortChoice = "a choice for the Sort command, kept by the form";

const TControlTable& TagCloudTable()
{
    using K = TControlKind;
    // Built on the first call and shared by later ones. TabFont, TabBorder and TabPattern have no
    // child rows because the constructor registers a function to fill each of them. A row without
    // a Property gives its reason in Unbound where it holds a value, as the clip box and both sort
    // lists do; code has to read and write those.
    static const TControlTable table{
        .Name = "TagCloudEditor",
        .Caption = "Tag Cloud",
        .DesignClient = {340, 200},
        .Edited = &TTagCloudSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Tag cloud pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LFilter", .Caption = "&Filter:", .Place = {8, 12, 96, 16},
             .Parent = "TabOptions", .Buddy = "EFilter"},
            {.Kind = K::Edit, .Name = "EFilter", .Caption = "&Filter:", .Place = {106, 8, 150, 22},
             .Parent = "TabOptions", .Property = "Filter"},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "&Clip", .Place = {8, 40, 150, 20},
             .Parent = "TabOptions", .Unbound = "sets the chart's clipping of points, not the series'"},
            {.Kind = K::Label, .Name = "LSeparation", .Caption = "&Separation %:", .Place = {8, 72, 96, 16},
             .Parent = "TabOptions", .Buddy = "SESeparation"},
            {.Kind = K::SpinEdit, .Name = "SESeparation", .Caption = "&Separation %:", .Place = {106, 68, 70, 22},
             .Parent = "TabOptions", .Property = "TagSeparation", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 104, 96, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {106, 98, 160, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {272, 104, 50, 16}, .Parent = "TabOptions"},
            {.Kind = K::TabSheet, .Name = "TabFont", .Caption = "Font", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabSort", .Caption = "Sort", .Parent = "PageControl1"},
            {.Kind = K::ComboBox, .Name = "CBSortBy", .Accessible = "Sort by", .Place = {8, 8, 120, 22},
             .Parent = "TabSort", .Choices = {"By text", "By value"}, .Unbound = kSortChoice},
            {.Kind = K::ComboBox, .Name = "CBSortOrder", .Accessible = "Sort order", .Place = {136, 8, 120, 22},
             .Parent = "TabSort", .Choices = {"Ascending", "Descending"}, .Unbound = kSortChoice},
            {.Kind = K::Button, .Name = "BSort", .Caption = "&Sort", .Place = {8, 40, 90, 25}, .Parent = "TabSort"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TTagCloudEditor::TTagCloudEditor(QWidget* owner) : TPaletteSeriesEditor(owner, TagCloudTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFont = b.Control("TabFont");
    TabSort = b.Control("TabSort");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    CBClip = b.Get<QCheckBox>("CBClip");
    CBSortBy = b.Get<QComboBox>("CBSortBy");
    CBSortOrder = b.Get<QComboBox>("CBSortOrder");
    BSort = b.Get<QPushButton>("BSort");
    // Both lists start on their first entry, so a sort with no further choice runs by text in
    // ascending order.
    CBSortBy->setCurrentIndex(0);
    CBSortOrder->setCurrentIndex(0);
    // The start page is set before WatchPages is called, so this change of page comes ahead of the
    // watching.
    PageControl1->setCurrentWidget(TabOptions);
    // EmbedFontEditor gets only the tab, so the font has to be handed over by RefreshControls
    // before the editor is returned. The pen and brush dialogs below take their object in the
    // Embed call itself. All three read Series() when they run, not during construction.
    AddTab(TabFont, [this](QWidget* tab) {
        TDuvFontEditor* editor = EmbedFontEditor(tab);
        editor->RefreshControls(Series()->Font());
        return editor;
    });
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabPattern, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    WatchPages(PageControl1);
    // The clicked signal answers the user but not setChecked, so showing the chart's state in
    // FormShow does not write it back.
    connect(CBClip, &QCheckBox::clicked, this, Guarded(this, &TTagCloudEditor::CBClipClick));
    connect(BSort, &QPushButton::clicked, this, Guarded(this, &TTagCloudEditor::BSortClick));
}

const TControlTable& TTagCloudEditor::Table() { return TagCloudTable(); }

void TTagCloudEditor::FormShow()
{
    // A series can be without a chart; the box then keeps its state, and the inherited code below
    // still runs.
    if (TTagCloudSeries* series = Series(); series && series->ParentChart())
        SetCheckedQuietly(CBClip, series->ParentChart()->ClipPoints());
    TPaletteSeriesEditor::FormShow();
}

void TTagCloudEditor::CBClipClick()
{
    TTagCloudSeries* series = Series();
    // The setting is the chart's, so a change here reaches beyond this series. It is written only
    // from a visible form that is not loading, and needs both a series and its chart.
    if (series && series->ParentChart() && isVisible() && !Loading())
        series->ParentChart()->SetClipPoints(CBClip->isChecked());
}

void TTagCloudEditor::BSortClick()
{
    // The first list's index is passed on as it is: 0 by text, 1 by value. The second is raised by
    // one because the order value 0 is not offered: Ascending, index 0, becomes 1 and Descending
    // becomes 2. Reordering the entries of either list in the table would change what this call
    // means.
    if (TTagCloudSeries* series = Series())
        series->SortTags(CBSortBy->currentIndex(), static_cast<TChartListOrder>(CBSortOrder->currentIndex() + 1));
}

void DuvTagCloudEditorInitialization()
{
    // Registration stores the factory and the table under this name, and the finalization below
    // has to pass the same string to remove them.
    RegisterEditorFormClass("TTagCloudEditor", &CreateEditorFormOf<TTagCloudEditor>, &TTagCloudEditor::Table());
}

void DuvTagCloudEditorFinalization() { UnregisterEditorFormClass("TTagCloudEditor"); }
