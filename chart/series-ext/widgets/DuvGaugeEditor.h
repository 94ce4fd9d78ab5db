#pragma once
// The needle gauge's editor: value and scale, angles, the needle, the labels and ticks of the
// gauge's vertical axis (whose settings give the scale), the end point and centre, the axis pen
// and the back. It adds the round series' tab to the series page once.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TButtonPen;
class TChartAxis;
class TCircledSeriesEditor;

class TGaugeSeriesEditor : public TSeriesEditorForm {
public:
    explicit TGaugeSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TGaugeSeries* Gauge() const { return dynamic_cast<TGaugeSeries*>(Series()); }
    // The axis whose settings give the scale; none when the series has none.
    TChartAxis* Axis() const;
    TCircledSeriesEditor* CircledEditor() const;
    // The editor a page got on its first visit; none before.
    TDuvEditorForm* PageEditor(const std::string& sheet) const;

    QTabWidget* PageControl1 = nullptr;
    QSpinBox *UDMin = nullptr, *UDMax = nullptr, *UDIncrement = nullptr;
    // Minor tick count, tick length, minor tick length.
    QSpinBox *UpDown1 = nullptr, *UpDown3 = nullptr, *UpDown4 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    TButtonPen *BTicks = nullptr, *BMinor = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    // Runs change while the form shows (not while it loads).
    void EditShown(const std::function<void(TGaugeSeries&)>& change);
    // The same for the axis' settings, and only while the series has its axis.
    void EditAxis(const std::function<void(TChartAxis&)>& change);
    TFirstVisitTabs visits_{this};
    QPointer<TDuvEditorForm> circled_;
};

void DuvGaugeEditorInitialization();
void DuvGaugeEditorFinalization();
