#include "chart/series-ext/widgets/DuvEditorTabs.h"

#include <QLabel>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"

#include "platform/ui/Application.h"

TPaletteSeriesEditor::TPaletteSeriesEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner), tabs_(this)
{
    BuildControls(table);
    SetAlign(alClient);
}

void TPaletteSeriesEditor::WatchPages(QTabWidget* pages)
{
    connect(pages, &QTabWidget::currentChanged, this, [this, pages] {
        RunHandler([this, pages] {
            if (Tag()) PageChanged(pages);
        });
    });
}

void TPaletteSeriesEditor::PageChanged(QTabWidget* pages) { tabs_.Visit(pages->currentWidget()); }

void TPaletteSeriesEditor::WatchTransparency(QSlider* bar, QLabel* value)
{
    transparency_ = bar;
    transparencyValue_ = value;
    connect(bar, &QSlider::valueChanged, value, [bar, value] { value->setText(QString::number(bar->value())); });
}

void TPaletteSeriesEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    TCustom3DPaletteSeries* series = PaletteSeries();
    if (!series) return;
    if (transparency_) transparencyValue_->setText(QString::number(transparency_->value()));
    gridPage_.Show(this, series);
}

TBarSeriesEditor* InsertBarEditorTab(TSeriesEditorForm& editor, TChartSeries* series)
{
    auto* bar = static_cast<TBarSeriesEditor*>(
        editor.InsertOwnedTab(&CreateEditorFormOf<TBarSeriesEditor>, series, "Bar", 1));
    if (TFormDuvSeries* host = TFormDuvSeries::HostOf(&editor)) {
        const int at = host->PageSeries->indexOf(bar->parentWidget());
        if (at > 1) host->PageSeries->tabBar()->moveTab(at, 1);
    }
    return bar;
}
