/*
 * Runs a modal print preview around a chart panel, plus a small editor for the preview's own
 * options. The margins, the proportional flag and the detail live in the previewed panel, and the
 * controls are only a view of them: user actions write to the panel, RefreshMargins reads the
 * margins back, and Repaint redraws the sheet. Spin boxes and the slider also signal when code
 * sets them, so updating_ marks such passes and their handlers stop early. The panel has to be set
 * before the first show, because FormShow then reads its opening state, which Reset restores
 * later.
 */
#include "chart/output/widgets/DuvPrevi.h"

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/DBChart.h"
#include "chart/output/DuvComma.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/Printers.h"

// Empty until a module assigns it. ShowChartPreview reads it at each call, so a factory set later
// counts from the next dialog on; a TChartPreview constructed directly gets only the factory
// passed to it.
TPageNavigatorFactory ChartPageNavigatorClass;

namespace {

// The one key for loading the placement in FormShow and saving it in closeEvent and done; the
// three calls must agree or the saved placement is not found again.
constexpr const char* kPlacementName = "PrintPreview";

// The open margins block: its designed height, or what the fold and the box need in a larger
// font; less would lay the Reset row under the Detail label.
int OpenMarginsHeight(const QWidget* fold, const QWidget* body)
{
    // With hints of 24 and 130 the sum is 154, so the designed 168 is used; with 30 and 170 the
    // block grows to 200.
    return std::max(TChartPreview::kMarginsOpenHeight, fold->sizeHint().height() + body->sizeHint().height());
}

// An EPrinter raised while asking counts as no printer, so the dialog still opens with its printer
// controls disabled. Other exceptions pass through to the caller.
bool PrinterInstalled()
{
    try {
        return Printer().Installed();
    } catch (const EPrinter&) {
        return false;
    }
}

// The caption keeps its '&' for the keyboard mnemonic, while the last argument of Named gets it
// without: "&Visible" is passed on as "Visible". Button and Label do the same.
QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name, QString::fromUtf8(caption).remove('&'));
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    return Named(new QPushButton(QString::fromUtf8(caption), parent), name, QString::fromUtf8(caption).remove('&'));
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, QWidget* buddy = nullptr)
{
    auto* label = Named(new QLabel(QString::fromUtf8(caption), parent), name, QString::fromUtf8(caption).remove('&'));
    // The buddy receives the focus when the label's mnemonic is pressed; without one, the '&' in a
    // caption such as "P&rinter:" would lead nowhere.
    if (buddy) label->setBuddy(buddy);
    return label;
}

}  // namespace

// ---------------------------------------------------------------- TChartPreview

TChartPreview::TChartPreview(QWidget* parent, TPageNavigatorFactory navigatorClass)
    : QDialog(parent), preview_(MakeComponent<TDuvPreviewPanel>()), navigatorClass_(std::move(navigatorClass))
{
    setObjectName("ChartPreview");
    setWindowTitle("Plotwise Print Preview");
    setAccessibleName(windowTitle());
    resize(640, 460);
    preview_->SetName("DuvPreviewPanel1");
    preview_->OnChangeMargins = {this, &TChartPreview::PreviewMarginsEvent};
    BuildControls();
}

// Members are destroyed before the QDialog base deletes the child widgets. Left to the base, the
// host would still refer to preview_ after that was gone, so it is deleted here first.
TChartPreview::~TChartPreview()
{
    // The host goes with the dialog's children; the panel it shows must outlive it.
    delete host_;
    host_ = nullptr;
}

void TChartPreview::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    // Top bar: printer, setup, print, close.
    closePanel_ = Named(new QWidget(this), "PanelClose", "Printer");
    auto* top = new QHBoxLayout(closePanel_);
    top->setContentsMargins(0, 0, 0, 0);
    printers_ = Named(new QComboBox(closePanel_), "CBPrinters", "Printer");
    top->addWidget(Label(closePanel_, "LabelPrinter", "P&rinter:", printers_));
    top->addWidget(printers_, 1);
    setup_ = Button(closePanel_, "BSetup", "&Setup...");
    print_ = Button(closePanel_, "BPrint", "&Print");
    close_ = Button(closePanel_, "BClose", "Close");
    for (QPushButton* button : {setup_, print_, close_}) top->addWidget(button);
    layout->addWidget(closePanel_);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto* left = new QWidget(this);
    left->setObjectName("PanelLeft");
    // Kept as a member because FormShow adds the page navigator to this column later.
    leftSide_ = new QVBoxLayout(left);
    leftSide_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(left);

    // Orientation.
    auto* orientation = Named(new QGroupBox(QStringLiteral("Orien&tation:"), left), "RGOrientation", "Orientation");
    auto* orientationLayout = new QVBoxLayout(orientation);
    portrait_ = Named(new QRadioButton(QStringLiteral("P&ortrait"), orientation), "RBPortrait", "Portrait");
    landscape_ = Named(new QRadioButton(QStringLiteral("&Landscape"), orientation), "RBLandscape", "Landscape");
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    orientation_ = orientation;
    leftSide_->addWidget(orientation);

    // The margins block folds open and shut.
    marginsBlock_ = Named(new QWidget(left), "PanelMargins", "Margins");
    auto* block = new QVBoxLayout(marginsBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    marginsFold_ = Named(new QToolButton(marginsBlock_), "BMarginsFold", "Margins");
    marginsFold_->setText("Margins");
    marginsFold_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    marginsFold_->setArrowType(Qt::DownArrow);
    block->addWidget(marginsFold_);
    marginsBody_ = new QGroupBox(QStringLiteral("Margins (%)"), marginsBlock_);
    marginsBody_->setObjectName("GBMargins");
    marginsBody_->setAccessibleName("Margins (%)");
    auto* grid = new QGridLayout(marginsBody_);
    static constexpr const char* kSides[] = {"Left", "Top", "Right", "Bottom"};
    // The enum value serves as the index into kSides, margins_ and accepted_ and also as the grid
    // row, so the order left, top, right, bottom must stay the same everywhere. Rows 0 to 3 are
    // taken by the sides, which puts Reset and Visible in row 4.
    for (int side = msLeft; side <= msBottom; ++side) {
        auto* edit = Named(new QSpinBox(marginsBody_), (std::string("SE") + kSides[side]).c_str(), kSides[side]);
        edit->setRange(0, 100);
        edit->setSingleStep(kMarginStep);
        margins_[side] = edit;
        grid->addWidget(new QLabel(kSides[side], marginsBody_), side, 0);
        grid->addWidget(edit, side, 1);
        // valueChanged fires for typed values and for setValue calls alike, so MarginEdited has to
        // tell the two apart by updating_.
        connect(edit, &QSpinBox::valueChanged, this, [this, side](int value) {
            RunHandler([&] { MarginEdited(static_cast<TMarginSide>(side), value); });
        });
    }
    reset_ = Button(marginsBody_, "BReset", "&Reset");
    visible_ = CheckBox(marginsBody_, "CBMargins", "&Visible");
    grid->addWidget(reset_, 4, 0);
    grid->addWidget(visible_, 4, 1);
    block->addWidget(marginsBody_);
    marginsBlock_->setFixedHeight(OpenMarginsHeight(marginsFold_, marginsBody_));
    leftSide_->addWidget(marginsBlock_);

    // Detail, options, panel editor.
    auto* detailLabel = Label(left, "LabelDetail", "Detail:");
    detail_ = Named(new QSlider(Qt::Horizontal, left), "TBDetail", "Detail");
    // The slider cannot hold negative numbers in this range, so it shows the panel's resolution
    // shifted up by 100; DetailChanged shifts it back.
    detail_->setRange(0, 100);
    detailLabel->setBuddy(detail_);
    leftSide_->addWidget(detailLabel);
    leftSide_->addWidget(detail_);
    auto* detailEnds = new QHBoxLayout;
    detailEnds->addWidget(Label(left, "LabelMore", "More"));
    detailEnds->addStretch(1);
    detailEnds->addWidget(Label(left, "LabelNormal", "Normal"));
    leftSide_->addLayout(detailEnds);
    proportional_ = CheckBox(left, "CBProp", "Proport&ional");
    smooth_ = CheckBox(left, "CBSmooth", "S&mooth");
    background_ = CheckBox(left, "CBBackground", "&Background");
    panelButton_ = Button(left, "BPanel", "&Panel...");
    for (QWidget* control : std::initializer_list<QWidget*>{proportional_, smooth_, background_, panelButton_})
        leftSide_->addWidget(control);
    leftSide_->addStretch(1);

    host_ = new TDuvPanelHost(*preview_, this);
    host_->setObjectName("DuvPreviewPanel1");
    host_->setAccessibleName("Print preview");
    body->addWidget(host_, 1);

    // activated and clicked come only from the user, so FillPrinters and the setChecked calls in
    // this class do not run these handlers. The detail slider is the exception: its valueChanged
    // also follows setValue, which is why DetailChanged tests updating_.
    connect(printers_, &QComboBox::activated, this, [this](int index) { RunHandler([&] { PrinterChanged(index); }); });
    connect(setup_, &QPushButton::clicked, this, Guarded(this, &TChartPreview::SetupClicked));
    connect(print_, &QPushButton::clicked, this, Guarded(this, &TChartPreview::PrintClicked));
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(portrait_, &QRadioButton::clicked, this, [this] { RunHandler([&] { OrientationChanged(false); }); });
    connect(landscape_, &QRadioButton::clicked, this, [this] { RunHandler([&] { OrientationChanged(true); }); });
    connect(marginsFold_, &QToolButton::clicked, this, Guarded(this, &TChartPreview::ToggleMargins));
    connect(reset_, &QPushButton::clicked, this, Guarded(this, &TChartPreview::ResetClicked));
    connect(visible_, &QCheckBox::clicked, this, [this](bool on) { RunHandler([&] { VisibleClicked(on); }); });
    connect(detail_, &QSlider::valueChanged, this, [this](int position) { RunHandler([&] { DetailChanged(position); }); });
    connect(proportional_, &QCheckBox::clicked, this, [this](bool on) { RunHandler([&] { ProportionalClicked(on); }); });
    connect(smooth_, &QCheckBox::clicked, this, [this](bool on) { RunHandler([&] { SmoothClicked(on); }); });
    connect(background_, &QCheckBox::clicked, this, [this](bool on) { RunHandler([&] { BackgroundClicked(on); }); });
    connect(panelButton_, &QPushButton::clicked, this, Guarded(this, &TChartPreview::PanelClicked));
}

void TChartPreview::HideClosePanel() { closePanel_->hide(); }

void TChartPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow sets the flag itself, so a caller that ran it before showing does not get it a
    // second time, and hiding and showing the dialog again keeps the user's changes.
    if (opened_) return;
    RunHandler([this] { FormShow(); });
}

void TChartPreview::FormShow()
{
    // Set before anything else: MarginEdited ignores changes while the dialog is neither visible
    // nor opened, and a failure further down does not make the next show start over.
    opened_ = true;
    LoadFormPlacement(this, kPlacementName, true, false);
    // Holds to the end of the method, so filling the controls neither repaints nor writes the
    // detail back to the panel. The old value returns even if a step throws.
    const QScopedValueRollback<bool> updating(updating_, true);
    // The second test keeps a repeated FormShow from adding another navigator to the column.
    if (navigatorClass_ && !navigator_) {
        navigator_ = navigatorClass_(this);
        navigator_->setWhatsThis(QString::number(1488));
        navigator_->OnButtonClicked = {this, &TChartPreview::PageNavigatorClicked};
        leftSide_->addWidget(navigator_);
    }
    // An unset TagPanel leaves the panel alone that was given through Preview(), which is the way
    // ShowChartPreview does it.
    if (TagPanel) preview_->SetPanel(TagPanel);
    const bool printers = PrinterInstalled();
    FillPrinters();
    for (QWidget* control : std::initializer_list<QWidget*>{print_, setup_, orientation_}) control->setEnabled(printers);
    if (printers) {
        // Each opening starts in landscape, whatever the printer was set to. setChecked does not
        // run OrientationChanged, so the printer is told directly, and this happens before
        // RefreshMargins below recomputes proportional margins.
        Printer().SetOrientation(TPrinterOrientation::poLandscape);
        landscape_->setChecked(true);
    }
    TCustomDuvPanel* panel = preview_->Panel();
    if (panel) {
        proportional_->setChecked(panel->PrintProportional());
        // A resolution of -40 puts the slider at 60, and 0 puts it at 100, the "Normal" end.
        detail_->setValue(panel->PrintResolution() + 100);
        // Both values are copied before RefreshMargins, which may replace PrintMargins with
        // proportional ones; copied afterwards, Reset would bring back the recomputed margins
        // instead of the panel's own.
        openingMargins_ = panel->PrintMargins;
        openingProportional_ = panel->PrintProportional();
        RefreshMargins();
        if (navigator_)
            if (auto* chart = dynamic_cast<TCustomAxisPanel*>(panel)) navigator_->SetPanel(chart);
    } else {
        // Comes after the printer test above, so Print stays disabled without a panel even when a
        // printer is installed.
        for (QWidget* control : std::initializer_list<QWidget*>{proportional_, detail_, marginsBody_, print_})
            control->setEnabled(false);
    }
    // Has to follow RefreshMargins: setting the spin boxes runs MarginEdited, which may enable
    // Reset although the user has changed nothing yet.
    reset_->setEnabled(false);
    smooth_->setChecked(preview_->AsBitmap());
    // The background choice is not kept in the dialog or the panel but in this shared variable, so
    // BackgroundClicked changes it beyond this preview.
    background_->setChecked(PrintPanelDecorations);
    visible_->setChecked(preview_->Margins().Visible());
    TranslateControl(this);
}

void TChartPreview::FillPrinters()
{
    // Cleared before the test, so without a printer the list ends up empty instead of keeping old
    // names.
    printers_->clear();
    if (!PrinterInstalled()) return;
    for (const std::string& name : Printer().PrinterNames()) printers_->addItem(QString::fromStdString(name));
    printers_->setCurrentIndex(Printer().PrinterIndex());
}

TRect TChartPreview::EditedMargins() const
{
    return {margins_[msLeft]->value(), margins_[msTop]->value(), margins_[msRight]->value(), margins_[msBottom]->value()};
}

void TChartPreview::ShowMargins(const TRect& margins)
{
    // The handlers that setValue triggers see updating_ and do not take these values for a user's
    // edit, which would switch proportional margins off.
    const QScopedValueRollback<bool> updating(updating_, true);
    const int values[] = {margins.Left, margins.Top, margins.Right, margins.Bottom};
    for (int side = msLeft; side <= msBottom; ++side) {
        // Must precede setValue. Sides are set one by one, so a new value may meet the opposite
        // side's old one: going from right 50 to left 60 and right 30, the left box first sees 60
        // + 50 = 110 and MarginEdited refuses it. It then restores accepted_, which already holds
        // 60, so the new value stands.
        accepted_[side] = values[side];
        margins_[side]->setValue(values[side]);
    }
}

void TChartPreview::RefreshMargins()
{
    TCustomDuvPanel* panel = preview_->Panel();
    if (!panel) return;
    // Writes new values into the panel's PrintMargins, so it has to run before they are shown.
    // With the flag off, the stored margins are shown as they are.
    if (panel->PrintProportional()) panel->ProportionalPrintMargins();
    ShowMargins(panel->PrintMargins);
}

void TChartPreview::Repaint() { preview_->Invalidate(); }

void TChartPreview::PageNavigatorClicked(TDuvNavigateBtn) { Repaint(); }

// Runs for each change of a margin box. A user's edit is checked against the opposite side, stored
// in the panel and turns proportional margins off; a change made by code under updating_ is only
// checked and stored.
void TChartPreview::MarginEdited(TMarginSide side, int value)
{
    TCustomDuvPanel* panel = preview_->Panel();
    if (!panel || !(isVisible() || opened_)) return;
    // Indexed by TMarginSide, as is the fields array below; a change in the enum's order must be
    // made in both.
    static constexpr TMarginSide kOpposite[] = {msRight, msBottom, msLeft, msTop};
    const TRect before = panel->PrintMargins;
    // Opposite margins may add up to 99 at most. With right at 30, left may go to 65 (95 in all),
    // but the next step to 70 makes 100 and is refused.
    if (value + margins_[kOpposite[side]]->value() > 99) {
        // Both margins together would leave no paper for the chart.
        const QScopedValueRollback<bool> updating(updating_, true);
        // Puts back the last accepted value. This setValue enters MarginEdited again, and
        // updating_ makes that inner call return before it repaints or unticks Proportional.
        margins_[side]->setValue(accepted_[side]);
        return;
    }
    accepted_[side] = value;
    TRect& margins = panel->PrintMargins;
    int* fields[] = {&margins.Left, &margins.Top, &margins.Right, &margins.Bottom};
    *fields[side] = value;
    // Changes made by code end here. Going on would untick Proportional each time RefreshMargins
    // shows freshly computed margins.
    if (updating_) {
        const TRect& o = openingMargins_;
        reset_->setEnabled(o.Left != 0 || o.Top != 0 || o.Right != 0 || o.Bottom != 0);
        return;
    }
    Repaint();
    // setChecked sends no clicked signal, so the handler is called by hand. The new margin is
    // already in PrintMargins, and once the panel's flag is off RefreshMargins shows it instead of
    // computing over it.
    proportional_->setChecked(false);
    ProportionalClicked(false);
    reset_->setEnabled(before != openingMargins_);
}

void TChartPreview::PreviewMarginsEvent(TObject*, bool, const TRect& margins) { PreviewMarginsChanged(margins); }

// Takes over margins reported by the preview through OnChangeMargins, so the boxes follow them.
// ShowMargins also stores them as the accepted values a later refused edit falls back to.
void TChartPreview::PreviewMarginsChanged(const TRect& margins)
{
    ShowMargins(margins);
    const QScopedValueRollback<bool> updating(updating_, true);
    proportional_->setChecked(false);
}

void TChartPreview::ProportionalClicked(bool checked)
{
    TCustomDuvPanel* panel = preview_->Panel();
    if (!panel) return;
    // The flag is set before RefreshMargins, which reads it to decide whether to compute the
    // margins; ticking the box thus shows the new values at once.
    panel->SetPrintProportional(checked);
    RefreshMargins();
    reset_->setEnabled(!checked);
    Repaint();
}

void TChartPreview::ResetClicked()
{
    TCustomDuvPanel* panel = preview_->Panel();
    if (!panel) return;
    // The opening's state whole: a margin typed since unticked Proportional, and the margins
    // back without it would print otherwise than the preview opened with.
    panel->PrintMargins = openingMargins_;
    // If the panel opened with proportional margins, RefreshMargins below computes them anew for
    // the present printer and orientation, so the result may differ from openingMargins_.
    panel->SetPrintProportional(openingProportional_);
    proportional_->setChecked(openingProportional_);
    RefreshMargins();
    Repaint();
    // Last, because the spin boxes changed by RefreshMargins run MarginEdited, which may enable
    // the button again.
    reset_->setEnabled(false);
}

void TChartPreview::PrinterChanged(int index)
{
    Printer().SetPrinterIndex(index);
    // Applies the orientation shown in the dialog to the newly chosen printer, and refreshes the
    // margins and the preview on the way.
    OrientationChanged(landscape_->isChecked());
}

void TChartPreview::OrientationChanged(bool landscape)
{
    if (!PrinterInstalled()) return;
    // The printer is set before RefreshMargins, so proportional margins are computed after the
    // change. The radio button is ticked as well, for callers other than the button itself.
    Printer().SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    (landscape ? landscape_ : portrait_)->setChecked(true);
    RefreshMargins();
    Repaint();
}

void TChartPreview::DetailChanged(int position)
{
    // While FormShow fills the slider updating_ is set, and the panel's resolution is not written
    // back. A slider position of 30 gives a resolution of -70.
    if (TCustomDuvPanel* panel = preview_->Panel(); panel && !updating_) {
        panel->SetPrintResolution(position - 100);
        Repaint();
    }
}

void TChartPreview::SmoothClicked(bool checked) { preview_->SetAsBitmap(checked); }

void TChartPreview::BackgroundClicked(bool checked)
{
    PrintPanelDecorations = checked;
    Repaint();
}

void TChartPreview::VisibleClicked(bool checked) { preview_->Margins().SetVisible(checked); }

void TChartPreview::PanelClicked()
{
    // The editor holds a reference to the preview and writes to it directly, so there is no result
    // to check; the sheet is redrawn however the editor is closed.
    TFormPreviewPanelEditor editor(this, *preview_);
    editor.exec();
    Repaint();
}

void TChartPreview::SetupClicked()
{
    // The page setup dialog needs a QPrinter, which only a TQtPrinter offers; with another kind of
    // printer the button does nothing.
    auto* printer = dynamic_cast<TQtPrinter*>(&Printer());
    if (!printer) return;
    QPageSetupDialog dialog(&printer->Device(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog worked on the printer's own device, so the list and its current entry are read
    // again.
    FillPrinters();
    landscape_->setChecked(Printer().Orientation() == TPrinterOrientation::poLandscape);
    portrait_->setChecked(!landscape_->isChecked());
    RefreshMargins();
    Repaint();
}

void TChartPreview::PrintClicked()
{
    SetScreenCursor(crHourGlass);
    // The guard restores the cursor on leaving the method, also when printing throws.
    const TScopeGuard cursor([] { SetScreenCursor(crDefault); });
    // A navigator with several pages prints them itself. The base class reports one page and has
    // an empty Print, so with it, as with no navigator, the preview prints.
    if (navigator_ && navigator_->PageCount() > 1) navigator_->Print();
    else preview_->Print();
}

void TChartPreview::ToggleMargins()
{
    marginsOpen_ = !marginsOpen_;
    marginsBody_->setVisible(marginsOpen_);
    marginsFold_->setArrowType(marginsOpen_ ? Qt::DownArrow : Qt::RightArrow);
    // The block has a fixed height, so hiding the body alone would leave a gap; folded, it shrinks
    // to the fold button. The open height is computed anew each time, since the font may have
    // changed meanwhile.
    marginsBlock_->setFixedHeight(marginsOpen_ ? OpenMarginsHeight(marginsFold_, marginsBody_) : marginsFold_->sizeHint().height());
}



void TChartPreview::closeEvent(QCloseEvent* event)
{
    SaveFormPlacement(this, kPlacementName, true, false);
    QDialog::closeEvent(event);
}

void TChartPreview::done(int result)
{
    // The Close button and Escape end the dialog through done, so the placement is saved here too,
    // before the base class hides the window.
    SaveFormPlacement(this, kPlacementName, true, false);
    QDialog::done(result);
}

void ShowChartPreview(QWidget* owner, TCustomDuvPanel* panel)
{
    // Declared before the dialog and therefore destroyed after it: the panel is repainted once the
    // preview is gone. The guard keeps a plain pointer, so the panel must outlive this call; a
    // null panel skips the repaint.
    const TScopeGuard repaint([panel] {
        if (panel) panel->Invalidate();
    });
    TChartPreview dialog(owner, ChartPageNavigatorClass);
    dialog.Preview().SetPanel(panel);
    dialog.exec();
}

// ---------------------------------------------------------------- TFormPreviewPanelEditor

TFormPreviewPanelEditor::TFormPreviewPanelEditor(QWidget* parent, TDuvPreviewPanel& preview)
    : QDialog(parent), preview_(preview)
{
    setObjectName("FormPreviewPanelEditor");
    setWindowTitle("DuvPreview Editor");
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    pages_ = Named(new QTabWidget(this), "PageControl1", "Pages");
    layout->addWidget(pages_);

    auto* options = new QWidget;
    options->setObjectName("TabOptions");
    auto* optionsLayout = new QVBoxLayout(options);
    struct TOptionRow {
        const char* name;
        const char* caption;
        std::function<void(TDuvPreviewPanel&, bool)> set;
    };
    // The row order must match the values array in LoadOptions, and the count must match options_,
    // since both loops run over options_.size(). A new option needs a change in all three places.
    const TOptionRow rows[] = {
        {"CBAllowMove", "Allow &Move",
         [](TDuvPreviewPanel& p, bool on) { p.AllowMove = on; }},
        {"CBAllowResize", "Allow &Resize",
         [](TDuvPreviewPanel& p, bool on) { p.AllowResize = on; }},
        {"CBDragImage", "&Drag Image",
         [](TDuvPreviewPanel& p, bool on) { p.DragImage = on; }},
        {"CBAsBitmap", "As &Bitmap",
         [](TDuvPreviewPanel& p, bool on) { p.SetAsBitmap(on); }},
        {"CBShowImage", "Show &Image",
         [](TDuvPreviewPanel& p, bool on) { p.SetShowImage(on); }},
    };
    for (std::size_t i = 0; i < options_.size(); ++i) {
        options_[i] = CheckBox(options, rows[i].name, rows[i].caption);
        optionsLayout->addWidget(options_[i]);
        // The setter is copied into the lambda because rows is local to the constructor and gone
        // when the box is clicked. preview_ is a reference, so the preview must outlive this
        // dialog.
        connect(options_[i], &QCheckBox::clicked, this, [this, set = rows[i].set](bool on) {
            RunHandler([&] { set(preview_, on); });
        });
    }
    auto* orientation = Named(new QGroupBox(QStringLiteral("Orien&tation:"), options), "RGOrientation", "Orientation");
    auto* orientationLayout = new QVBoxLayout(orientation);
    orientation_ = new QButtonGroup(this);
    static constexpr const char* kOrientations[] = {"Default", "Portrait", "Landscape"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Named(new QRadioButton(kOrientations[i], orientation), (std::string("RB") + kOrientations[i]).c_str(),
                            kOrientations[i]);
        // The button id is the numeric value of TDuvPreviewPanelOrientation; the click handler and
        // LoadOptions both cast between the two, so the radio order has to follow the enum.
        orientation_->addButton(radio, i);
        orientationLayout->addWidget(radio);
    }
    connect(orientation_, &QButtonGroup::idClicked, this, [this](int id) {
        RunHandler([&] { preview_.SetOrientation(static_cast<TDuvPreviewPanelOrientation>(id)); });
    });
    optionsLayout->addWidget(orientation);
    auto* paperColor = new TButtonColor(options);
    paperColor->setText("&Paper Color...");
    Named(paperColor, "BPaperColor", "Paper Color...");
    paperColor->LinkProperty(&preview_, "PaperColor");
    optionsLayout->addWidget(paperColor);
    optionsLayout->addStretch(1);
    pages_->addTab(options, "Options");

    auto* panelPage = new QWidget;
    panelPage->setObjectName("TabPanel");
    // The page needs no pointer to its layout, as the widget owns it; PageChanged later hands the
    // page to the editor services to be filled.
    new QVBoxLayout(panelPage);
    pages_->addTab(panelPage, "Panel");
    auto* marginsPage = new QWidget;
    marginsPage->setObjectName("TabMargins");
    new QVBoxLayout(marginsPage);
    pages_->addTab(marginsPage, "Margins");
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { RunHandler([&] { PageChanged(index); }); });
    // Changes apply at once: the dialog only needs a way out, and room for its whole caption.
    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Close, this), "ButtonsClose", "Close");
    if (QPushButton* close = buttons->button(QDialogButtonBox::Close)) Named(close, "BClose", "Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

void TFormPreviewPanelEditor::LoadOptions()
{
    const bool values[] = {preview_.AllowMove, preview_.AllowResize, preview_.DragImage, preview_.AsBitmap(),
                           preview_.ShowImage()};
    // setChecked sends no clicked signal, so loading does not write the options back to the
    // preview.
    for (std::size_t i = 0; i < options_.size(); ++i) options_[i]->setChecked(values[i]);
    // button() returns null for an orientation without a radio button, and the selection then
    // stays as it was.
    if (QAbstractButton* button = orientation_->button(static_cast<int>(preview_.Orientation()))) button->setChecked(true);
}

void TFormPreviewPanelEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loaded at each show, so options changed elsewhere while the dialog was hidden appear when it
    // returns.
    LoadOptions();
}

void TFormPreviewPanelEditor::PageChanged(int index)
{
    // The chart editor's panel and pen editors are made on the first visit of their page; the
    // pages stay empty while no editor is installed.
    QWidget* page = pages_->widget(index);
    TChartEditorServices& services = ChartEditorServices();
    // The flag takes the result of the embedding, so a page whose editor was not made is tried
    // again on the next visit, while a made one is not embedded twice. Index 0, the options page,
    // needs nothing.
    if (index == 1 && !panelPageMade_)
        panelPageMade_ = services.EmbedPanelEditor(page, preview_);
    else if (index == 2 && !marginsPageMade_)
        marginsPageMade_ = services.EmbedPenEditor(page, preview_.Margins());
}
