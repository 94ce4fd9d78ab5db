/*
 * Edits a bubble cloud series on a form whose bound rows name the property they stand for. The
 * size ratio is handled by hand, since its bar counts whole hundredths: FormShow sets the bar from
 * the series and TBRatioChange writes it back. That handler and the binder's write notification
 * both end in ShowValues, which reads the labels afresh from the series. The pen and brush pages
 * are given as factories that look up the series only when they run.
 */
#include "chart/series-ext/widgets/DuvBubbleCloudEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <cmath>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& BubbleCloudTable()
{
    using K = TControlKind;
    // Transparency names its value label in ShownIn; the labels of rotation, separation and size
    // ratio are written by ShowValues instead. The ratio row has no Property, and its range of 0
    // to 300 stands for ratios from 0.00 to 3.00.
    static const TControlTable table{
        .Name = "BubbleCloudEditor",
        .Caption = "Bubble Cloud",
        .DesignClient = {340, 200},
        .Edited = &TBubbleCloudSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Bubble cloud pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 12, 86, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {96, 6, 170, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100,
             .Frequency = 5, .ShownIn = "LTransp", .WhileShown = true},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {272, 12, 50, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LabelRotation", .Caption = "&Rotation:", .Place = {8, 44, 86, 16},
             .Parent = "TabOptions", .Buddy = "TBRotation"},
            {.Kind = K::TrackBar, .Name = "TBRotation", .Accessible = "Rotation", .Place = {96, 38, 170, 28},
             .Parent = "TabOptions", .Property = "Rotation", .Min = 0, .Max = 360, .Frequency = 15, .WhileShown = true},
            {.Kind = K::Label, .Name = "LRotation", .Caption = "0", .Accessible = "Rotation value",
             .Place = {272, 44, 50, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LabelSeparation", .Caption = "&Separation:", .Place = {8, 76, 86, 16},
             .Parent = "TabOptions", .Buddy = "TBSeparation"},
            {.Kind = K::TrackBar, .Name = "TBSeparation", .Accessible = "Separation", .Place = {96, 70, 170, 28},
             .Parent = "TabOptions", .Property = "Separation", .Min = 0, .Max = 100, .Frequency = 5,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LSeparation", .Caption = "0", .Accessible = "Separation value",
             .Place = {272, 76, 50, 16}, .Parent = "TabOptions"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Accessible = "Separation units", .Place = {96, 102, 100, 22},
             .Parent = "TabOptions", .Property = "SeparationUnits", .Choices = {"Percent", "Pixels"},
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LabelRatio", .Caption = "Size R&atio:", .Place = {8, 138, 86, 16},
             .Parent = "TabOptions", .Buddy = "TBRatio"},
            {.Kind = K::TrackBar, .Name = "TBRatio", .Accessible = "Size Ratio", .Place = {96, 132, 170, 28},
             .Parent = "TabOptions", .Min = 0, .Max = 300, .Frequency = 15,
             .Unbound = "shows the size ratio in hundredths"},
            {.Kind = K::Label, .Name = "LSizeRatio", .Caption = "0", .Accessible = "Size ratio value",
             .Place = {272, 138, 50, 16}, .Parent = "TabOptions"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBrush", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TBubbleCloudEditor::TBubbleCloudEditor(QWidget* owner) : TPaletteSeriesEditor(owner, BubbleCloudTable())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabBrush = b.Control("TabBrush");
    TBRatio = b.Get<QSlider>("TBRatio");
    LRotation = b.Get<QLabel>("LRotation");
    LSeparation = b.Get<QLabel>("LSeparation");
    LSizeRatio = b.Get<QLabel>("LSizeRatio");
    PageControl1->setCurrentWidget(TabOptions);
    // Series() is read when the factory runs, not here, so the constructor needs no series.
    AddTab(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    AddTab(TabBrush, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    WatchPages(PageControl1);
    // The numbers beside the bars show what the series took.
    Binder()->OnWritten = [this](const TControlRow&) { ShowValues(); };
    // valueChanged is emitted for values set by code as well as by the user, so FormShow fills the
    // bar with SetValueQuietly and the handler asks Writable() first.
    connect(TBRatio, &QSlider::valueChanged, this, Guarded(this, &TBubbleCloudEditor::TBRatioChange));
}

const TControlTable& TBubbleCloudEditor::Table() { return BubbleCloudTable(); }

void TBubbleCloudEditor::FormShow()
{
    // Without a series the bar and labels keep what they held, and the base class still gets its
    // show.
    if (TBubbleCloudSeries* series = Series()) {
        // Rounding matters because the product can fall just short of a whole number: 0.29 * 100
        // is 28.999999999999996 in a double, which a plain cast would turn into 28 instead of 29.
        SetValueQuietly(TBRatio, static_cast<int>(std::lround(series->SizeRatio() * 100)));
        ShowValues();
    }
    TPaletteSeriesEditor::FormShow();
}

void TBubbleCloudEditor::ShowValues()
{
    // Needs a series; FormShow and TBRatioChange test for one before they call.
    const TBubbleCloudSeries& series = *Series();
    LRotation->setText(QString::number(series.Rotation()));
    LSeparation->setText(QString::number(series.Separation()));
    // The label gives the ratio itself, not the bar's hundredths: a stored ratio of 1.5 reads 1.5
    // while the bar stands at 150.
    LSizeRatio->setText(QString::fromStdString(FloatToStr(series.SizeRatio())));
}

void TBubbleCloudEditor::TBRatioChange()
{
    // A change that arrives before the form is visible, or while it is loading, is dropped and
    // does not reach the series.
    if (!Writable()) return;
    // The divisor is a double to keep the fraction: 150 gives 1.5, where integer division would
    // give 1.
    Series()->SetSizeRatio(TBRatio->value() / 100.0);
    // The bar is unbound, so this write does not pass through the binder and the labels are
    // refreshed here.
    ShowValues();
}

void DuvBubbleCloudEditInitialization()
{
    // Table() is called here, so the static table is built by the time of registration, without
    // waiting for a form to open.
    RegisterEditorFormClass("TBubbleCloudEditor", &CreateEditorFormOf<TBubbleCloudEditor>, &TBubbleCloudEditor::Table());
}

void DuvBubbleCloudEditFinalization() { UnregisterEditorFormClass("TBubbleCloudEditor"); }
