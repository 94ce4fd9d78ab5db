#pragma once
// The chart editor's Paging page: how many points a page shows, the last page's scaling, the
// legend's current-page mode, the page navigator with its "Page n of m" label, and the
// page-number tool.
#include "chart/editor/DuvEditorForm.h"
#include "chart/output/widgets/DuvNavigator.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TChartPageNavigator;
class TClassInfo;
class TCustomAxisPanel;
class TDuvCustomTool;

// The class of the page-number tool, found by its name "TPageNumTool" among the registered
// classes: the tools library, which does not link this one, registers it while it runs; while
// it is none the page offers no page number.
const TClassInfo* PageNumToolClass();

// The chart's first tool of the page-number tool class; none without the class or the tool.
TDuvCustomTool* FindPageNumTool(TCustomAxisPanel* chart);
// That tool, made when the chart has none: owned by the chart's owner (the chart itself when it
// has none), named "ChartTool" and the first free number, added to the chart's tools.
TDuvCustomTool* FindOrCreatePageNumTool(TCustomAxisPanel* chart);
// The navigator label's text.
std::string PageOfText(int current, int count);

class TFormDuvPage : public TDuvEditorForm {
public:
    explicit TFormDuvPage(QWidget* owner = nullptr, TCustomAxisPanel* chart = nullptr);
    ~TFormDuvPage() override;

    static const TControlTable& Table();
    TCustomAxisPanel* Chart() const;

    // Handlers a test drives as the controls do.
    void EPointsPerPageChange();
    void CBNoPagesClick();
    void NavigatorClicked(TDuvNavigateBtn button);
    void CBShowPageNumClick();
    void BEditClick();

    QLineEdit* EPointsPerPage = nullptr;
    QCheckBox* CBNoPages = nullptr;
    TChartPageNavigator* Navigator = nullptr;
    QLabel* LPage = nullptr;
    QCheckBox* CBShowPageNum = nullptr;
    QPushButton* BEdit = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void RefreshNoPages();
    void RefreshPageLabel();
    void RefreshPageNumber();
};

void DuvEdiPageInitialization();
void DuvEdiPageFinalization();
