#pragma once
// The editor of the fast line series: the pen editor on the series' line pen, without OK and
// Cancel, plus an "Options" tab with line mode, nulls and how many points are drawn.
#include <memory>

#include "chart/editor/DuvPenDlg.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/ComponentRef.h"
#include "platform/ui/FormTable.h"

class QCheckBox;

class TFastLineSeriesEditor : public TPenDialog {
public:
    explicit TFastLineSeriesEditor(QWidget* owner = nullptr);
    ~TFastLineSeriesEditor() override;
    // The rows of the "Options" tab.
    static const TControlTable& Table();

    TFastLineSeries* Series() const { return series_.Get(); }
    // A fast line series is edited through its line pen.
    void RefreshControls(TPersistent* object) override;
    void FormShow() override;

    QWidget* TabOptions;
    // The controls of the "Options" tab.
    const TBuiltForm& Options() const { return options_; }

protected:
    void LoadControls() override;

private:
    // The Tag turns from the series into its pen.
    void TakeSeries(TPersistent* object);
    TComponentRef<TFastLineSeries> series_;
    TBuiltForm options_;
    std::unique_ptr<TFormBinder> optionsBinder_;
};

void DuvFLineEdiInitialization();
void DuvFLineEdiFinalization();
