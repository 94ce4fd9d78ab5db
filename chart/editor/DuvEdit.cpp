/*
 * Runs the chart editor and the print preview as modal dialogs from components that hold their
 * settings, and embeds the editor in a panel. Each Execute makes a new form, copies the settings
 * into it, calls OnShow, waits for the user and calls OnClose while the form still exists. Scope
 * guards put back what was changed for the dialog's time, even after an exception. Charts are held
 * through component references and tested again afterwards, because a handler or the user's work
 * may have freed them.
 */
#include "chart/editor/DuvEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <memory>

#include "chart/editor/DuvLisB.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowFit.h"

namespace {

// The window a dialog of these components opens over: the one named, else the modal one in
// front, else the active one.
QWidget* OpenerWindow(QWidget* named)
{
    // A named widget may be any control; its top-level window is used. The result is null when the
    // application has no active window.
    if (named) return named->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// Without an opener the form keeps the parent it has. The flags are passed along because QWidget's
// plain setParent clears them and would make the dialog a child inside the opener. Changing the
// parent also hides a widget, so this must come before the form is shown.
template <class F>
void MakeModalOver(F& form, QWidget* named)
{
    if (QWidget* opener = OpenerWindow(named)) form.setParent(opener, form.windowFlags() | Qt::Dialog);
}

}  // namespace

// ---------------------------------------------------------------- base

TCustomChartEditor::TCustomChartEditor(TComponent* owner) : TComponent(owner) {}

TCustomChartEditor::~TCustomChartEditor() = default;

void TCustomChartEditor::DeclareProperties(TPropertyDeclarer<TCustomChartEditor>& p)
{
    p.Component("Chart", &TCustomChartEditor::Chart, &TCustomChartEditor::SetChart);
    p.String("Title", &TCustomChartEditor::Title, &TCustomChartEditor::SetTitle).Default(std::string());
    p.Event("OnShow", &TCustomChartEditor::OnShow);
    p.Event("OnClose", &TCustomChartEditor::OnClose);
}

void TCustomChartEditor::SetChart(TCustomChart* chart) { chart_.Set(chart); }

// ---------------------------------------------------------------- editor

TChartEditor::TChartEditor(TComponent* owner) : TCustomChartEditor(owner) {}

TChartEditor::~TChartEditor() = default;

void TChartEditor::DeclareProperties(TPropertyDeclarer<TChartEditor>& p)
{
    p.Boolean("AutoRepaint", &TChartEditor::AutoRepaint).Default(true);
    p.Enum("DefaultTab", &TChartEditor::DefaultTab).Default(cetMain);
    p.Set("HideTabs", &TChartEditor::HideTabs).Default(0);
    p.Boolean("HighLightTabs", &TChartEditor::HighLightTabs).Default(false);
    p.Set("Options", &TChartEditor::Options).Default(static_cast<long long>(DefaultChartEditorOptions));
    p.Integer("PixelsPerInch", &TChartEditor::PixelsPerInch).Default(0);
    p.Boolean("RememberPosition", &TChartEditor::RememberPosition).Default(false);
    // Goes through the setter because a series can change the chart as well; the rows that name a
    // field directly have no such effect.
    p.Component("Series", &TChartEditor::Series, &TChartEditor::SetSeries);
    p.Boolean("TreeView", &TChartEditor::TreeView).Default(false);
    p.Integer("GalleryHeight", &TChartEditor::GalleryHeight).Default(0);
    p.Integer("GalleryWidth", &TChartEditor::GalleryWidth).Default(0);
    p.Integer("Height", &TChartEditor::Height).Default(0);
    p.Integer("Width", &TChartEditor::Width).Default(0);
    p.Event("OnChangeSeriesOrder", &TChartEditor::OnChangeSeriesOrder);
}

// Keeps the chart in agreement with the series: with chart A set, a series of chart B switches the
// editor to B, and a series in no chart leaves the editor without one. When no chart is set, only
// the series is stored.
void TChartEditor::SetSeries(TChartSeries* series)
{
    series_.Set(series);
    if (!series || !Chart()) return;
    auto* parent = dynamic_cast<TCustomChart*>(series->ParentChart());
    // Calls the base setter directly, since this class's SetChart could drop the series just
    // stored.
    if (parent != Chart()) TCustomChartEditor::SetChart(parent);
}

// The other half of the agreement: a series that is not in the new chart is forgotten, so the
// dialog never opens on a series of another chart.
void TChartEditor::SetChart(TCustomChart* chart)
{
    TCustomChartEditor::SetChart(chart);
    if (TChartSeries* series = Series(); series && series->ParentChart() != chart) series_.Set(nullptr);
}

// Stands between the form's series list and the component's event, so the form needs no test for
// whether a handler is assigned.
void TChartEditor::ChangeSeriesOrder(TObject* sender, TCustomChartSeries* series1, TCustomChartSeries* series2)
{
    if (OnChangeSeriesOrder) OnChangeSeriesOrder(sender, series1, series2);
}

void TChartEditor::Execute()
{
    // Without a chart nothing opens, and neither OnShow nor OnClose is called.
    if (!Chart()) return;
    auto form = std::make_unique<TChartEditForm>();
    form_ = form.get();
    // Declared after the form, so when an exception leaves this method form_ is cleared before the
    // form is destroyed.
    const TScopeGuard forget([this] { form_ = nullptr; });
    try {
        Run(*form);
    } catch (...) {
        // The dialog's own failure reaches the caller; one of the close handler would hide it.
        try {
            if (OnClose) OnClose(form.get());
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so an exception from this handler reaches the caller and the handler
    // is not called a second time.
    if (OnClose) OnClose(form.get());
    form.reset();
    // Asked for again because the chart may have been freed while the dialog was open.
    if (TCustomChart* chart = Chart()) chart->ReplyToMouse(TEventReply::CancelChart);
}

// The order decides who has the last word: OnShow sees the form with its settings, but
// translation, scaling and the fixed size come after it and can override what the handler did
// there.
void TChartEditor::Run(TChartEditForm& form)
{
    form.SetTreeMode(TreeView);
    form.RememberPosition = RememberPosition;
    if (!Title().empty()) form.setWindowTitle(QString::fromStdString(Title()));
    form.Options = Options;
    form.SetChart(Chart());
    form.HighLightTabs = HighLightTabs;
    form.EditSeries.Set(Series());
    form.CheckHelpFile();
    form.DefaultTab = DefaultTab;
    form.HideTabs = HideTabs;
    form.LBSeries->OnChangeOrder = TChangeOrderEvent(this, &TChartEditor::ChangeSeriesOrder);
    if (OnShow) OnShow(&form);
    TComponentRef<TCustomChart> chart;
    chart.Set(Chart());
    // With AutoRepaint off the chart's own setting is kept here and switched off until the dialog
    // ends, then put back and followed by one repaint.
    bool chartRepaint = true;
    if (!AutoRepaint && chart.Get()) {
        chartRepaint = chart->AutoRepaint;
        chart->AutoRepaint = false;
    }
    // Uses the local reference, which is empty if the chart was freed meanwhile, and runs as well
    // when ShowModal throws.
    const TScopeGuard repaint([&] {
        if (AutoRepaint || !chart.Get()) return;
        chart->AutoRepaint = chartRepaint;
        chart->Invalidate();
    });
    TranslateControl(&form);
    // Zero leaves the form's density alone. A value of 144 on a form made for 96 scales by 144/96,
    // one and a half times, and the new density is recorded on the form.
    if (PixelsPerInch != 0 && PixelsPerInch != form.PixelsPerInch) {
        form.ScaleBy(PixelsPerInch, form.PixelsPerInch);
        form.PixelsPerInch = PixelsPerInch;
    }
    // Works only when both numbers are positive; a width alone is ignored. Coming after the
    // scaling, the size is taken as given. The height is set first and read back for the second
    // call, so a height the form has limited is kept as limited.
    if (Height > 0 && Width > 0) {
        form.RememberSize = false;
        form.SetFrameBounds(form.x(), form.y(), form.FrameSize().width(), Height);
        form.SetFrameBounds(form.x(), form.y(), Width, form.FrameSize().height());
    }
    form.GalleryHeight = GalleryHeight;
    form.GalleryWidth = GalleryWidth;
    MakeModalOver(form, Opener);
    form.ShowModal();
}

// ---------------------------------------------------------------- previewer

TChartPreviewer::TChartPreviewer(TComponent* owner) : TCustomChartEditor(owner) {}

TChartPreviewer::~TChartPreviewer() = default;

void TChartPreviewer::DeclareProperties(TPropertyDeclarer<TChartPreviewer>& p)
{
    p.Set("Options", &TChartPreviewer::Options).Default(static_cast<long long>(kDefaultOptions));
    p.Color("PaperColor", &TChartPreviewer::PaperColor).Default(0xFFFFFF);
    p.Enum("WindowState", &TChartPreviewer::WindowState).Default(wsNormal);
    p.Event("OnAfterDraw", &TChartPreviewer::OnAfterDraw);
}

// The options are applied between FormShow and OnShow: earlier, FormShow would overwrite them, and
// later, the handler could not adjust the result.
void TChartPreviewer::Execute()
{
    TComponentRef<TCustomChart> chart;
    chart.Set(Chart());
    if (!chart.Get()) return;
    auto form = std::make_unique<TChartPreview>();
    form_ = form.get();
    // PrintPanelDecorations lives outside this object and the form, so its value is saved here and
    // the guard below restores it however the method ends.
    const bool decorations = PrintPanelDecorations;
    const TScopeGuard done([&] {
        PrintPanelDecorations = decorations;
        form_ = nullptr;
        if (chart.Get()) chart->Invalidate();
    });
    // Shared by the normal end and the failure path; OnClose gets the form before it is freed.
    auto closeAndFree = [&] {
        if (OnClose) OnClose(form.get());
        form.reset();
    };
    try {
        if (!Title().empty()) form->setWindowTitle(QString::fromStdString(Title()));
        form->TagPanel = chart.Get();
        TDuvPreviewPanel& preview = form->Preview();
        preview.OnAfterDraw = OnAfterDraw;
        if (WindowState == wsMaximized) form->setWindowState(Qt::WindowMaximized);
        if (WindowState == wsMinimized) form->setWindowState(Qt::WindowMinimized);
        const auto has = [this](TChartPreviewOption option) { return Options.Contains(option); };
        PrintPanelDecorations = has(cpoPrintPanel);
        // The dialog's opening sets its controls from the printers; the options come after it.
        form->FormShow();
        // The options only take away: a missing one disables its control, while one that is
        // present leaves the control as FormShow set it.
        if (!has(cpoChangePrinter)) form->PrinterCombo()->setEnabled(false);
        if (!has(cpoSetupPrinter)) form->SetupButton()->setEnabled(false);
        preview.AllowResize = has(cpoResizeChart);
        preview.AllowMove = has(cpoMoveChart);
        if (!has(cpoChangeDetail)) form->DetailBar()->setEnabled(false);
        if (!has(cpoChangePaperOrientation)) form->OrientationBox()->setEnabled(false);
        if (!has(cpoChangeMargins)) {
            form->MarginsBlock()->setEnabled(false);
            form->ResetButton()->setEnabled(false);
        }
        // The option can only switch proportional printing off, and the chart keeps that.
        if (chart->PrintProportional()) {
            chart->SetPrintProportional(has(cpoProportional));
            form->ProportionalCheck()->setChecked(chart->PrintProportional());
        }
        preview.DragImage = has(cpoDragChart);
        preview.SetAsBitmap(has(cpoAsBitmap));
        // The check box shows what the preview accepted, read back from it instead of from the
        // option.
        form->SmoothCheck()->setChecked(preview.AsBitmap());
        preview.SetPaperColor(PaperColor);
        if (OnShow) OnShow(form.get());
        MakeModalOver(*form, Opener);
        form->exec();
    } catch (...) {
        // A second failure, from the close handler, is swallowed so that the first one is the one
        // thrown on.
        try {
            closeAndFree();
        } catch (...) {
        }
        throw;
    }
    // Placed after the try block so that a throwing OnClose does not land in the catch above and
    // get called twice.
    closeAndFree();
    if (chart.Get()) chart->ReplyToMouse(TEventReply::CancelChart);
}

// ---------------------------------------------------------------- embedded editor

TChartEditorPanel::TChartEditorPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName("ChartEditorPanel");
    setAccessibleName("Chart editor");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    resize(kWidth, kHeight);
    form_ = new TChartEditForm(this);
    TranslateControl(form_);
    // Inside a panel the layout decides place and size, so the form must not remember either as a
    // window would.
    form_->RememberPosition = false;
    form_->RememberSize = false;
    form_->PanBottom->hide();
    EmbedDialog(form_, this);
    auto* box = new QVBoxLayout(this);
    // Margins as wide as the frame keep the form from covering the sunken border.
    box->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    box->addWidget(form_);
    form_->hide();
}

TChartEditorPanel::~TChartEditorPanel() = default;

// The panel keeps its own reference beside the chart it passes to the form; null empties both.
void TChartEditorPanel::SetChart(TCustomChart* chart)
{
    chart_.Set(chart);
    form_->SetChart(chart);
}

// Shows the form that the constructor hid, then asks the parent's layout to measure again now that
// the form counts.
void TChartEditorPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    form_->show();
    if (QWidget* parent = parentWidget()) parent->updateGeometry();
}

// ---------------------------------------------------------------- start-up

void DuvEditInitialization()
{
    RegisterClass(TChartEditor::StaticClass());
    RegisterClass(TChartPreviewer::StaticClass());
}

void DuvEditFinalization()
{
    // Unregisters in the reverse order of the initialization.
    UnregisterClass(TChartPreviewer::StaticClass());
    UnregisterClass(TChartEditor::StaticClass());
}
