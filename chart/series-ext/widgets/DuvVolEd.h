#pragma once
// The editor of the volume series: the pen editor on the series' pen, without OK and Cancel,
// whose colour is also the series colour, plus colour per point and the origin the lines start at.
#include <memory>

#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/CandleCh.h"
#include "platform/core/ComponentRef.h"
#include "platform/ui/FormTable.h"

class QLineEdit;

class TVolumeSeriesEditor : public TPenDialog {
public:
    explicit TVolumeSeriesEditor(QWidget* owner = nullptr);
    ~TVolumeSeriesEditor() override;
    // The rows below the pen controls.
    static const TControlTable& Table();
    // The controls of those rows (Built() holds the pen's).
    const TBuiltForm& BuiltOptions() const { return options_; }

    TVolumeSeries* Series() const { return series_.Get(); }
    // A volume series is edited through its pen.
    void RefreshControls(TPersistent* object) override;
    void FormShow() override;

    QLineEdit* EOrigin = nullptr;

protected:
    void LoadControls() override;

private:
    void TakeSeries(TPersistent* object);
    void SetEnabledStates();
    TComponentRef<TVolumeSeries> series_;
    TBuiltForm options_;
    std::unique_ptr<TFormBinder> optionsBinder_;
};

void DuvVolEdInitialization();
void DuvVolEdFinalization();
