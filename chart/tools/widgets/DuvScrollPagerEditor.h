#pragma once
// The scroll pager tool's editor: the series chooser, the overview's share of the chart, its
// place, the highlight of the markers and the dragging limit on "Options"; the overview chart
// (a sub-chart editor), the band marking the shown range (a colour band editor) and the start
// and end markers on the other pages.
#include <string>

#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TButtonColor;
class TColorBandToolEditor;
class TScrollPagerTool;
class TSeriesPointerEditor;
class TSubChartEditor;
class TUpDown;

class TScrollPagerEditor : public TSeriesToolEditor {
public:
    explicit TScrollPagerEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TScrollPagerTool* Pager() const;

    // The ratio an up-down click takes from the box: its number, 3 when it holds none.
    static double DivisionFromText(const std::string& text);

    TSubChartEditor* SubChartEditor() const;
    TColorBandToolEditor* ColorBandEditor() const;
    TSeriesPointerEditor* StartEditor() const;
    TSeriesPointerEditor* EndEditor() const;

    // Handlers a test drives as the controls do.
    void udDivisionClick();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PagePointers = nullptr;
    QWidget* tsOptions = nullptr;
    QWidget* tsSubChartTool = nullptr;
    QWidget* tsColorBandTool = nullptr;
    QWidget* TabPointers = nullptr;
    QWidget* TabStart = nullptr;
    QWidget* TabEnd = nullptr;
    QLineEdit* Edit1 = nullptr;
    TUpDown* udDivision = nullptr;
    TButtonColor* BHighlight = nullptr;

protected:
    void LoadControls() override;

private:
    // The editors of the pager's parts, made for the pager shown, again for each other one.
    TFirstVisitTabs parts_{this};
};

void DuvScrollPagerEditorInitialization();
void DuvScrollPagerEditorFinalization();
