#pragma once
// The function editor of a series' "Data Source" page, and the listing of the series that may feed
// a series, which the series tab's "Series" style uses too.
#include <string>
#include <vector>

#include "chart/editor/DuvBaseFuncEdit.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/engine/DuvPanel.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TChartSeries;
class TSelectListForm;
class TStringList;

// Fills the lists with the series that may feed series: the components of the series' owner,
// searched recursively, that are series, not internal and accepted by the series' chart as its
// source, each under its display title with itself as object. Every candidate goes to single;
// to chooser only when includeCurrent is set or it does not feed the series already. Either list
// may be null. Lists are added to, not emptied.
void ListSourceCandidates(TStringList* chooser, TStringList* single, TChartSeries& series, bool includeCurrent);

// Selects the combo row named like the ValueSource of the series' mandatory value list, row 0 when
// that is empty or names no row.
void SelectValueSource(const TChartSeries& series, QComboBox& combo);

// The "Data Source" page of a series computed by a function: the function ("Copy" for none) and
// its source series, one with a chosen value list or several in order, and the function's own
// option page. Choosing another function attaches it at once; the rest waits for "&Apply".
// The page follows the chart: series added, removed or reordered elsewhere refill the lists.
class TDuvFuncEditor : public TBaseSourceEditor, public IPanelEventListener, public IFunctionEditorHost {
public:
    explicit TDuvFuncEditor(QWidget* owner = nullptr);
    ~TDuvFuncEditor() override;

    static const TControlTable& Table();

    QToolButton* SpeedButton1;
    QTabWidget* PageControl1;
    QWidget* TabSource;
    QWidget* TabOptions;
    QFrame* PanSingle;
    QLabel* LSingle;
    QComboBox* CBSingle;
    QLabel* LValues;
    QComboBox* CBValues;
    QPushButton* BNone;
    // Bring the freshly embedded page forward once the event loop runs.
    QTimer* Timer1;
    QTimer* Timer2;

    TSelectListForm* Chooser() const { return chooser_; }
    TDuvEditorForm* OptionsEditor() const { return options_; }
    // The class chosen in the function combo; none for "Copy".
    const TClassInfo* SelectedFunctionClass() const override;
    QPushButton* ApplyButton() const override { return BApply; }
    TChartSeries* EditedSeries() const override { return Series(); }

    // The series gets a new function of the class unless its function already is one; none
    // removes the function.
    void ApplyFunctionClass(const TClassInfo* functionClass);
    void AfterEmbed() override;
    std::vector<QWidget*> TranslationExclusions() const override;

    // Handlers a test drives as the controls do.
    void CBSourcesChange();
    void CBSingleChange();
    void BNoneClick();
    void SpeedButton1Click();

    void PanelEvent(TDuvEvent& event) override;

protected:
    void FormShow() override;
    void BApplyClick() override;

private:
    void FillSourceLists();
    void BuildOptionsEditor(const std::string& className);
    TChartSeries* SingleSeries() const;
    void JoinChart(TCustomAxisPanel* chart);

    TSelectListForm* chooser_ = nullptr;
    TDuvEditorForm* options_ = nullptr;
    std::string optionsClass_;  // the name options_ was made by
    TComponentRef<TCustomAxisPanel> chart_;
    bool noApply_ = false;  // the series combo is being set by code
    bool destroying_ = false;
};

const TControlTable& FuncEditorTable();
void DuvFuncEditInitialization();
void DuvFuncEditFinalization();
