// The print preview dialog and the preview panel's editor, driven offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTransform>
#include <functional>
#include <memory>
#include <string>

#include "chart/engine/support_ChartEngine.h"
#include "chart/engine/support_EditorServices.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/DBChart.h"
#include "chart/output/DuvComma.h"
#include "chart/output/support_DuvStoreTest.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Printers.h"
#include "support/TestSupport.h"

namespace {

using enginetest::TTestPanel;

// Each test runs against its own recording printer, installed as the program's current one, and a
// 300 by 200 panel with margins of 15. Printer and panel belong to the fixture, so dialogs a test
// opens as locals are gone before either of them.
class PreviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::StartStoreModules();
        auto printer = std::make_unique<TRecordingPrinter>(2480, 3508, 300, 300);
        // The raw pointer has to be taken before the move, since SetPrinter takes over the
        // ownership. Tests use it to switch Missing and to read what was sent to the printer.
        recording_ = printer.get();
        previous_ = SetPrinter(std::move(printer));
        panel_.SetName("Panel1");
        panel_.SetBounds(0, 0, 300, 200);
        // With Proportional off the margins stay at the plain 15s set below, which several tests
        // compare against; tests that need it on set it before they open the dialog.
        panel_.SetPrintProportional(false);
        panel_.PrintMargins = {15, 15, 15, 15};
        panel_.SetPrintResolution(-40);
    }
    // Hands the earlier printer back. The recording one is released here, so recording_ must not
    // be used afterwards.
    void TearDown() override { SetPrinter(std::move(previous_)); }

    // A dialog on the test panel, opened.
    std::unique_ptr<TChartPreview> Open(TCustomDuvPanel* panel)
    {
        // The panel, which may be null, is set before the dialog is shown. The dialog does not own
        // it.
        auto dialog = std::make_unique<TChartPreview>();
        dialog->Preview().SetPanel(panel);
        dialog->show();
        return dialog;
    }

    qbtest::ScopedConfigDir config_;
    // Not owning: it points into the printer installed by SetUp and is valid until TearDown.
    TRecordingPrinter* recording_ = nullptr;
    std::unique_ptr<TPrinter> previous_;
    TTestPanel panel_;
};

// Packs the four margin edits in the order of PrintMargins so that one comparison covers all
// sides. The result holds four separate margins, not corners: {15, 15, 15, 15} is no empty
// rectangle.
TRect EditsOf(TChartPreview& dialog)
{
    using M = TChartPreview;
    return {dialog.MarginEdit(M::msLeft)->value(), dialog.MarginEdit(M::msTop)->value(),
            dialog.MarginEdit(M::msRight)->value(), dialog.MarginEdit(M::msBottom)->value()};
}

}  // namespace

TEST_F(PreviewDialogTest, OpeningShowsThePrinterAndThePanelsSettings)
{
    auto dialog = Open(&panel_);
    EXPECT_EQ(dialog->windowTitle(), "Plotwise Print Preview");
    EXPECT_TRUE(dialog->PrintButton()->isEnabled());
    EXPECT_TRUE(dialog->SetupButton()->isEnabled());
    EXPECT_TRUE(dialog->OrientationBox()->isEnabled());
    EXPECT_EQ(dialog->PrinterCombo()->currentText(), "Recording printer");
    EXPECT_TRUE(dialog->LandscapeButton()->isChecked());
    // The orientation has to reach the printer itself and not only the radio button.
    EXPECT_EQ(recording_->Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_FALSE(dialog->ProportionalCheck()->isChecked());
    // The bar shows the resolution counted up from -100: -40 from SetUp gives 100 - 40 = 60.
    EXPECT_EQ(dialog->DetailBar()->value(), 60);
    EXPECT_EQ(EditsOf(*dialog), (TRect{15, 15, 15, 15}));
    EXPECT_FALSE(dialog->ResetButton()->isEnabled());
    // Compared with the preview's own state, so the check holds whichever way AsBitmap starts.
    EXPECT_EQ(dialog->SmoothCheck()->isChecked(), dialog->Preview().AsBitmap());
    EXPECT_TRUE(dialog->BackgroundCheck()->isChecked());

    dialog->OrientationChanged(false);
    EXPECT_EQ(recording_->Orientation(), TPrinterOrientation::poPortrait);
    EXPECT_TRUE(dialog->PortraitButton()->isChecked());
}

// Proportional keeps the panel's own proportions on the page, with a printer or without one, and
// the preview leaves the setting as it shows it.
TEST_F(PreviewDialogTest, ProportionalKeepsThePanelsShapeOnThePage)
{
    // The two shapes lie far apart on purpose: 1320 / 122 is about 10.8 and 200 / 500 is 0.4, so a
    // picture that merely filled the page could not match both.
    struct Case {
        const char* name;
        int width, height;
        bool printer;
    };
    const Case cases[] = {
        {"a long strip", 1320, 122, true}, {"a long strip without a printer", 1320, 122, false},
        {"a tall panel", 200, 500, true},  {"a tall panel without a printer", 200, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog opens, and set in every case, because the same printer object
        // serves all four.
        recording_->Missing = !c.printer;
        panel_.SetBounds(0, 0, c.width, c.height);
        panel_.SetPrintProportional(true);
        auto dialog = Open(&panel_);
        dialog->PreviewHost()->resize(640, 480);
        // grab() paints the host at once without waiting for the event loop, so the ImageRect read
        // below belongs to the 640 by 480 size.
        dialog->PreviewHost()->grab();
        EXPECT_TRUE(dialog->ProportionalCheck()->isChecked());
        EXPECT_TRUE(panel_.PrintProportional());
        const TDuvPreviewPanel& preview = dialog->Preview();
        const TRect image = preview.ImageRect();
        ASSERT_GT(image.Height(), 0);
        const double shown = static_cast<double>(image.Width()) / image.Height(), own = static_cast<double>(c.width) / c.height;
        // Dividing the two ratios makes the tolerance relative: the strip may show between about
        // 10.3 and 11.4, the tall panel between 0.38 and 0.42. That leaves room for whole pixels,
        // as a strip 600 wide is only some 55 high and one pixel there is nearly 2 percent.
        EXPECT_NEAR(shown / own, 1.0, 0.05) << image.Width() << " x " << image.Height();
        dialog->close();
        EXPECT_TRUE(panel_.PrintProportional());
    }
}

TEST_F(PreviewDialogTest, WithoutPrinterOrPanelTheirControlsAreOff)
{
    recording_->Missing = true;
    auto dialog = Open(&panel_);
    EXPECT_FALSE(dialog->PrintButton()->isEnabled());
    EXPECT_FALSE(dialog->SetupButton()->isEnabled());
    EXPECT_FALSE(dialog->OrientationBox()->isEnabled());
    EXPECT_EQ(dialog->PrinterCombo()->count(), 0);
    // Proportional is a setting of the panel, so a missing printer leaves it usable.
    EXPECT_TRUE(dialog->ProportionalCheck()->isEnabled());

    // The printer is back for the second dialog, so whatever is off there is off for want of a
    // panel.
    recording_->Missing = false;
    auto empty = Open(nullptr);
    EXPECT_FALSE(empty->PrintButton()->isEnabled());
    EXPECT_FALSE(empty->ProportionalCheck()->isEnabled());
    EXPECT_FALSE(empty->DetailBar()->isEnabled());
    EXPECT_FALSE(empty->MarginEdit(TChartPreview::msLeft)->isEnabled());
}

TEST_F(PreviewDialogTest, MarginEditsAreTakenOrRevertedOver99)
{
    auto dialog = Open(&panel_);
    using M = TChartPreview;
    struct Case {
        const char* name;
        M::TMarginSide side;
        int value;
        TRect margins;
        bool reset;
    };
    // The rows build on each other, so their order matters: an accepted value stays for the rows
    // after it. Two opposite margins may add up to 99 at most: 85 + 15 = 100 is refused, while 79
    // + 20 and 84 + 15 are just taken.
    const Case cases[] = {
        {"left 20 is taken", M::msLeft, 20, {20, 15, 15, 15}, false},
        {"left 85 with right 15 is reverted", M::msLeft, 85, {20, 15, 15, 15}, true},
        {"right 79 fits beside left 20", M::msRight, 79, {20, 15, 79, 15}, true},
        {"top 90 with bottom 15 is reverted", M::msTop, 90, {20, 15, 79, 15}, true},
        {"bottom 84 fits beside top 15", M::msBottom, 84, {20, 15, 79, 84}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setValue emits the change signal before it returns, so the dialog has already taken or
        // reverted the value when the checks run.
        dialog->MarginEdit(c.side)->setValue(c.value);
        EXPECT_EQ(EditsOf(*dialog), c.margins);
        EXPECT_EQ(panel_.PrintMargins, c.margins);
        EXPECT_FALSE(dialog->ProportionalCheck()->isChecked());
        EXPECT_EQ(dialog->ResetButton()->isEnabled(), c.reset);
    }
    dialog->ResetClicked();
    EXPECT_EQ(panel_.PrintMargins, (TRect{15, 15, 15, 15}));
    EXPECT_EQ(EditsOf(*dialog), (TRect{15, 15, 15, 15}));
    EXPECT_FALSE(dialog->ResetButton()->isEnabled());
}

// Reset gives back what the preview opened with, Proportional too: a margin typed unticks it.
TEST_F(PreviewDialogTest, ResetAlsoGivesBackProportional)
{
    panel_.SetPrintProportional(true);
    auto dialog = Open(&panel_);
    // Read from the dialog rather than assumed to be 15, as Proportional is on and the margins may
    // have been fitted to the panel's shape.
    const TRect opened = EditsOf(*dialog);
    ASSERT_TRUE(dialog->ProportionalCheck()->isChecked());
    // Counted from the opened value so that it is sure to differ; a spin box set to the value it
    // already has sends no signal.
    dialog->MarginEdit(TChartPreview::msLeft)->setValue(opened.Left + 5);
    ASSERT_FALSE(dialog->ProportionalCheck()->isChecked());
    ASSERT_FALSE(panel_.PrintProportional());
    dialog->ResetClicked();
    EXPECT_TRUE(dialog->ProportionalCheck()->isChecked());
    EXPECT_TRUE(panel_.PrintProportional());
    EXPECT_EQ(EditsOf(*dialog), opened);
    EXPECT_EQ(panel_.PrintMargins, opened);
    EXPECT_FALSE(dialog->ResetButton()->isEnabled());
}

TEST_F(PreviewDialogTest, DraggingThePictureCopiesTheMarginsIntoTheEdits)
{
    panel_.SetPrintProportional(true);
    auto dialog = Open(&panel_);
    dialog->ProportionalClicked(false);
    dialog->ResetClicked();
    TDuvPreviewPanel& preview = dialog->Preview();
    dialog->PreviewHost()->resize(432, 312);
    dialog->PreviewHost()->grab();
    const TRect image = preview.ImageRect();
    const int x = (image.Left + image.Right) / 2, y = (image.Top + image.Bottom) / 2;
    // Ticks the box whatever Reset left, so the last check shows that the drag unticked it.
    dialog->ProportionalCheck()->setChecked(true);
    // The drag starts in the middle of the picture and goes 10 pixels right and down. Press, move
    // and release must come in this order, and the release repeats the last position so that it
    // adds no movement.
    preview.MouseDown(mbLeft, {}, x, y);
    preview.MouseMove({}, x + 10, y + 10);
    preview.MouseUp(mbLeft, {}, x + 10, y + 10);
    EXPECT_NE(panel_.PrintMargins, (TRect{15, 15, 15, 15}));
    // The exact margins depend on the picture's size, so only the agreement of edits and panel is
    // checked.
    EXPECT_EQ(EditsOf(*dialog), panel_.PrintMargins);
    EXPECT_FALSE(dialog->ProportionalCheck()->isChecked());
}

// A chart of many points takes long to draw. Each change made in the dialog draws the panel at
// most once, under the wait cursor, straight into a picture with at least the pixels of its
// place on the paper both ways (not recorded and played back scaled, which cost as much again at
// every margin's step). A margin's step that leaves the drawing's resolution as it was (the
// picture as high as before, where its height sets that) only stretches the drawing anew, as
// does any in the Smooth mode, where the panel is drawn at its own size.
TEST_F(PreviewDialogTest, EachChangeDrawsThePanelOnceAtItsPlaceOnThePaper)
{
    // What one drawing of the panel saw: whether it went into an image, the scale it was drawn at
    // and the cursor shown meanwhile.
    struct TDrawing {
        bool IntoImage;
        double ScaleX, ScaleY;
        TCursor Cursor;
    };
    std::vector<TDrawing> drawings;
    panel_.Draw = [&drawings](TTestPanel& p, const TRect& r) {
        // A canvas without a painter is logged as no image at scale 1, which fails the checks
        // below instead of crashing here. The device type tells an image from a recorded picture
        // or a widget.
        const QPainter* painter = p.Canvas().ReferenceCanvas();
        const QTransform world = painter ? painter->worldTransform() : QTransform();
        drawings.push_back({painter && painter->device()->devType() == QInternal::Image, world.m11(), world.m22(),
                            ScreenCursor()});
        enginetest::DrawDarkWithText(p, r, 0);
    };
    // Background is the program's own setting.
    const TScopeGuard decorations([kept = PrintPanelDecorations] { PrintPanelDecorations = kept; });
    auto dialog = Open(&panel_);
    TDuvPreviewPanel& preview = dialog->Preview();
    const auto step = [&dialog](TChartPreview::TMarginSide side) {
        QSpinBox* edit = dialog->MarginEdit(side);
        edit->setValue(edit->value() + TChartPreview::kMarginStep);
    };
    // A change and the exact number of times the panel must be drawn for it, counting the paint
    // that follows.
    struct TCase {
        const char* name;
        std::function<void()> change;
        int drawings;
    };
    // Each case starts from the state the one before left, so the order matters. Opening has
    // nothing to do, since the dialog is already open and its first paint comes with the grab in
    // the loop.
    const TCase cases[] = {
        {"opening", [] {}, 1},
        {"a paint without a change", [&] { dialog->PreviewHost()->update(); }, 0},
        {"a left margin's step", [&] { step(TChartPreview::msLeft); }, 0},
        {"a top margin's step", [&] { step(TChartPreview::msTop); }, 1},
        {"portrait", [&] { dialog->PortraitButton()->click(); }, 1},
        {"less detail", [&] { dialog->DetailBar()->setValue(dialog->DetailBar()->value() + 20); }, 1},
        {"Smooth ticked", [&] { dialog->SmoothCheck()->click(); }, 1},
        {"a bottom margin's step while smooth", [&] { step(TChartPreview::msBottom); }, 0},
        {"Smooth unticked", [&] { dialog->SmoothCheck()->click(); }, 1},
        {"Background unticked", [&] { dialog->BackgroundCheck()->click(); }, 1},
        {"Background ticked", [&] { dialog->BackgroundCheck()->click(); }, 1},
    };
    // Kept across the cases: after a step that draws nothing, the earlier drawing is still the one
    // shown and must have enough pixels for the new place.
    TDrawing last{};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the change, so drawings made by the change itself count as well as those
        // of the paint.
        drawings.clear();
        c.change();
        dialog->PreviewHost()->grab();
        ASSERT_EQ(static_cast<int>(drawings.size()), c.drawings);
        EXPECT_EQ(ScreenCursor(), crDefault);
        if (!drawings.empty()) {
            last = drawings.front();
            EXPECT_TRUE(last.IntoImage);
            EXPECT_EQ(last.Cursor, crHourGlass);
        }
        // In the Smooth mode the panel is drawn at its own size and stretched, so the pixel check
        // does not apply.
        if (preview.AsBitmap()) continue;
        int w = 0, h = 0;
        TDuvPreviewPanel::RenderingSize(panel_, w, h);
        const TRect place = preview.ImageRect();
        // Scale times the panel's rendering size gives the pixels drawn: 300 units at scale 2 make
        // 600, enough for a place 600 wide. The half pixel allows for rounding.
        EXPECT_GE(last.ScaleX * w, place.Width() - 0.5);
        EXPECT_GE(last.ScaleY * h, place.Height() - 0.5);
        if (std::string(c.name) == "opening") {
            // Compares place.Width() / w with place.Height() / h, multiplied out to stay in whole
            // numbers. With w 300 and h 200, a place of 280 by 200 gives 56000 < 60000, so the
            // height sets the scale. Only then can the left margin's step pass without a drawing
            // while the top margin's step needs one.
            ASSERT_LT(place.Width() * h, place.Height() * w) << "the next step needs a picture whose height sets the scale";
        }
    }
}

TEST_F(PreviewDialogTest, OptionsReachThePanelAndThePreview)
{
    auto dialog = Open(&panel_);
    dialog->DetailChanged(25);
    // The reverse of the reading at opening: 25 - 100 = -75.
    EXPECT_EQ(panel_.PrintResolution(), -75);
    dialog->ProportionalClicked(true);
    EXPECT_TRUE(panel_.PrintProportional());
    EXPECT_FALSE(dialog->ResetButton()->isEnabled());
    dialog->ProportionalClicked(false);
    EXPECT_TRUE(dialog->ResetButton()->isEnabled()) << "enabled while proportional is off";
    dialog->SmoothClicked(true);
    EXPECT_TRUE(dialog->Preview().AsBitmap());
    dialog->VisibleClicked(false);
    EXPECT_FALSE(dialog->Preview().Margins().Visible());
    dialog->BackgroundClicked(false);
    EXPECT_FALSE(PrintPanelDecorations);
    // PrintPanelDecorations is global, so it is switched on again for the tests that follow.
    dialog->BackgroundClicked(true);

    EXPECT_TRUE(dialog->MarginsOpen());
    // The designed height, more where the font needs it.
    const int open = dialog->MarginsBlock()->height();
    EXPECT_GE(open, TChartPreview::kMarginsOpenHeight);
    dialog->ToggleMargins();
    EXPECT_FALSE(dialog->MarginsOpen());
    EXPECT_LT(dialog->MarginsBlock()->height(), TChartPreview::kMarginsOpenHeight);
    dialog->ToggleMargins();
    // Compared with the height measured before folding, not with the constant, which a larger font
    // may exceed.
    EXPECT_EQ(dialog->MarginsBlock()->height(), open);

    dialog->HideClosePanel();
    EXPECT_TRUE(dialog->ClosePanel()->isHidden());
}

TEST_F(PreviewDialogTest, PrintSendsThePanelToThePrinter)
{
    auto dialog = Open(&panel_);
    dialog->PrintClicked();
    // The whole list is compared, so a second document or a repeated change of orientation would
    // fail too.
    EXPECT_EQ(recording_->Steps, (std::vector<std::string>{"Landscape", "BeginDoc", "EndDoc"}));
    EXPECT_EQ(recording_->Pages().size(), 1u);
    EXPECT_EQ(recording_->Title, "Panel1");
}

TEST_F(PreviewDialogTest, EveryControlHasAnAccessibleName)
{
    auto dialog = Open(&panel_);
    // A child of the dialog, declared after it: it is destroyed first and leaves the dialog's
    // children, so the dialog does not delete it again.
    TFormPreviewPanelEditor editor(dialog.get(), dialog->Preview());
    for (QWidget* window : std::initializer_list<QWidget*>{dialog.get(), &editor})
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool interactive = qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                                     qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QSlider*>(control);
            // Names starting with qt_ belong to helper widgets Qt creates inside its own controls,
            // which the dialog does not name.
            if (interactive && !control->objectName().startsWith("qt_")) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
            }
        }
}

TEST_F(PreviewDialogTest, TheToolbarsPrintButtonOpensTheDialogModally)
{
    InitializeChartOutputWidgetModules();
    TDuvCommander bar;
    bar.SetPanel(&panel_);
    bool seen = false;
    // Queued before the click because ClickButton does not return while the modal dialog is open.
    // The dialog's own event loop runs this, and without the reject the test would hang.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TChartPreview*>(QApplication::activeModalWidget());
        seen = dialog && dialog->Preview().Panel() == &panel_;
        if (dialog) dialog->reject();
    });
    bar.ClickButton(dcPrint);
    EXPECT_TRUE(seen);
    FinalizeChartOutputWidgetModules();
    // Finalizing takes the preview away from the editor services again, so nothing stays
    // registered for later tests.
    EXPECT_FALSE(ChartEditorServices().CanShowPreview());
}

TEST_F(PreviewDialogTest, PanelEditorCopiesAndWritesThePreviewsOptions)
{
    TDuvPreviewPanel preview;
    preview.AllowMove = false;
    preview.SetOrientation(ppoLandscape);
    std::vector<std::string> embedded;
    TTestEditorServices services;
    // Compares addresses, so a "?" in the log means that the editor passed on some other panel
    // than the preview.
    services.EmbedPanel = [&](QWidget*, TCustomDuvPanel& panel) {
        embedded.push_back(&panel == &preview ? "panel" : "?");
        return true;
    };
    services.EmbedPen = [&](QWidget*, TDuvPen& pen) {
        embedded.push_back(&pen == &preview.Margins() ? "pen" : "?");
        return true;
    };
    {
        // Installed before the editor and in the same block, so the editor is destroyed while the
        // services are still in place, and they are removed before the services object goes.
        TScopedChartEditorServices installed(services);
        TFormPreviewPanelEditor editor(nullptr, preview);
        editor.show();
        EXPECT_EQ(editor.windowTitle(), "DuvPreview Editor");
        auto* allowMove = editor.findChild<QCheckBox*>("CBAllowMove");
        ASSERT_NE(allowMove, nullptr);
        EXPECT_FALSE(allowMove->isChecked());
        allowMove->click();
        EXPECT_TRUE(preview.AllowMove);
        editor.findChild<QCheckBox*>("CBAsBitmap")->click();
        EXPECT_TRUE(preview.AsBitmap());
        EXPECT_TRUE(editor.findChild<QRadioButton*>("RBLandscape")->isChecked());
        editor.findChild<QRadioButton*>("RBPortrait")->click();
        EXPECT_EQ(preview.Orientation(), ppoPortrait);
        ASSERT_EQ(editor.Pages()->count(), 3);
        EXPECT_EQ(editor.Pages()->tabText(1), "Panel");
        // Visits Panel, then the third page, then Panel again; the return must not embed the panel
        // a second time.
        editor.Pages()->setCurrentIndex(1);
        editor.Pages()->setCurrentIndex(2);
        editor.Pages()->setCurrentIndex(1);
    }
    EXPECT_EQ(embedded, (std::vector<std::string>{"panel", "pen"})) << "each made once, on the first visit";
}

// The preview's panel editor can be closed by a button of its own, and is wide enough for its
// whole caption.
TEST_F(PreviewDialogTest, ThePanelEditorHasACloseButtonAndRoomForItsCaption)
{
    TDuvPreviewPanel preview;
    TFormPreviewPanelEditor editor(nullptr, preview);
    editor.show();
    QApplication::processEvents();
    EXPECT_GE(editor.width(), editor.fontMetrics().horizontalAdvance(editor.windowTitle()) + 100);
    auto* close = editor.findChild<QDialogButtonBox*>("ButtonsClose");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->button(QDialogButtonBox::Close), nullptr);
    EXPECT_TRUE(close->button(QDialogButtonBox::Close)->isVisible());
    close->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(editor.isVisible());
    // The Close button has the reject role in a QDialogButtonBox, so it ends the dialog as a
    // cancel would.
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

// In a font larger than the designed one, the margins box grows with its rows: its Reset row
// stays above the Detail label, open after a fold as at first.
TEST_F(PreviewDialogTest, TheMarginsBoxKeepsItsRowsAboveTheDetailLabel)
{
    QFont large = QApplication::font();
    large.setPointSize(large.pointSize() + 6);
    QApplication::setFont(large);
    // Its destructor puts the font back even when an ASSERT leaves the test early. Declared before
    // the dialog, it runs after the dialog is gone.
    const struct RestoreFont {
        ~RestoreFont() { qbtest::RestoreApplicationFont(); }
    } restore;
    auto dialog = Open(&panel_);
    QApplication::processEvents();
    QWidget* detail = dialog->findChild<QWidget*>("LabelDetail");
    ASSERT_NE(detail, nullptr);
    // fold takes the values 0 and 2: the box as first opened, then folded and opened again. An
    // even number of toggles leaves it open, as the height check needs.
    for (int fold = 0; fold < 3; fold += 2) {
        SCOPED_TRACE(fold);
        for (int i = 0; i < fold; ++i) dialog->ToggleMargins();
        QApplication::processEvents();
        // The two widgets may have different parents, so both positions are mapped to the dialog
        // before they are compared; the point at the button's full height is its lower edge.
        const int resetBottom = dialog->ResetButton()->mapTo(dialog.get(), QPoint(0, dialog->ResetButton()->height())).y();
        EXPECT_LE(resetBottom, detail->mapTo(dialog.get(), QPoint(0, 0)).y());
        EXPECT_GE(dialog->MarginsBlock()->height(), TChartPreview::kMarginsOpenHeight);
    }
}
