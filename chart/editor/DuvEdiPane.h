#pragma once
// The chart editor's Panel page: the background and frame of a chart panel -- colour and picture
// filters, border pen and rounding, bevels, margins, gradient, shadow, emboss and back image.
// The print preview embeds it for its own panel. Every control writes its property at once.
#include <memory>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/DuvPanel.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TBackImageEditor;
class TButtonColor;
class TDuvGradientEditor;
class TDuvShadowEditor;
class TPenDialog;

// A margin typed into the page is taken unchanged in pixels; in percent only while it and the
// opposite margin leave some of the panel (their sum below 100).
bool MarginAccepted(TDuvUnits units, int value, int opposite);
// The range of a margin in those units.
std::pair<int, int> MarginRange(TDuvUnits units);
// The picture the filter editor previews: the panel's last drawing when it keeps one, else a
// fresh one, so the preview is never empty whatever canvas the panel draws on.
std::unique_ptr<QImage> FilterPreviewPicture(TCustomDuvPanel& panel);

// The editors the chart's pages embed (pen, gradient, shape, text) are larger than the chart
// editor's first size: the window holding page grows until every shown control of page lies
// whole inside it, as far as the screen allows. A page inside a scroll area grows what it
// scrolls in instead; the window keeps its size.
void GrowWindowToShow(QWidget* page);
// GrowWindowToShow after every tab change of every page control inside page, those made later
// by the embedded editors included.
void KeepWindowShowing(QWidget* page);

// A holder that shows only content (an embedded editor, a navigator, a tab bar) gives it all its room.
void FillWith(QWidget* holder, QWidget* content);
// The form walk's sample for a page that edits a whole chart (its table's Sample).
std::shared_ptr<TPersistent> ChartPageSample();

class TFormDuvPanel : public TDuvEditorForm {
public:
    explicit TFormDuvPanel(QWidget* owner = nullptr, TCustomDuvPanel* panel = nullptr);
    ~TFormDuvPanel() override;

    static const TControlTable& Table();
    // The page for panel inside the tab sheet, filling it.
    static TFormDuvPanel* Embed(QWidget* tabSheet, TCustomDuvPanel* panel);

    void RefreshControls(TPersistent* panel) override;
    TCustomDuvPanel* Panel() const { return panel_; }

    // Handlers a test drives as the controls do.
    void BColorClick();
    void CBDefaultClick();
    void BFiltersClick();
    void PageControlChange();
    void MarginChange(QSpinBox* edit);
    void CBUnitsChange();

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageBorders = nullptr;
    QWidget *TabColor = nullptr, *TabBorders = nullptr, *TabBorder = nullptr, *TabBevels = nullptr,
            *TabMargins = nullptr, *TabGradient = nullptr, *TabShadow = nullptr, *TabEmboss = nullptr,
            *TabImage = nullptr;
    TButtonColor* BColor = nullptr;
    QCheckBox* CBDefault = nullptr;
    QPushButton* BFilters = nullptr;
    QWidget* PanelBorderPen = nullptr;
    QLabel* LRoundValue = nullptr;
    QSpinBox *ETop = nullptr, *ELeft = nullptr, *EBottom = nullptr, *ERight = nullptr;
    QComboBox* CBUnits = nullptr;
    QWidget* PanelImage = nullptr;

    // The sub-editors, made on the first visit of their page; none before.
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TDuvGradientEditor* GradientEditor() const { return gradientEditor_; }
    TDuvShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TDuvShadowEditor* EmbossEditor() const { return embossEditor_; }
    TBackImageEditor* BackImageEditor() const { return backImageEditor_; }

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void RefreshDefault();
    void SetMarginRanges();
    void LoadMargins();

    TComponentRef<TCustomDuvPanel> panel_;  // the panel edited; empty once its owner frees it
    bool settingDefault_ = false;
    TPenDialog* borderEditor_ = nullptr;
    TDuvGradientEditor* gradientEditor_ = nullptr;
    TDuvShadowEditor* shadowEditor_ = nullptr;
    TDuvShadowEditor* embossEditor_ = nullptr;
    TBackImageEditor* backImageEditor_ = nullptr;
};

void DuvEdiPaneInitialization();
void DuvEdiPaneFinalization();
