#pragma once
// The series statistics tool's editor: on "Stats", six statistical functions of the tool's
// series, each shown or hidden by its check box and edited by its "Edit..." button; on "Info",
// the tool's report on the series.
#include <array>

#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDuvFunction;
class TSeriesStatsTool;

class TSeriesStatsEditor : public TSeriesToolEditor {
public:
    static constexpr int Pairs = 6;

    explicit TSeriesStatsEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSeriesStatsTool* Stats() const;
    // The function class of each pair, in the order of the check boxes.
    static const TClassInfo& FunctionClass(int pair);
    // What the controls hold: a check box its function, a button its check box.
    TDuvFunction* CheckFunction(const QCheckBox* check) const;
    QCheckBox* ButtonCheck(const QPushButton* button) const;

    // Handlers a test drives as the controls do.
    void CBSeriesChange() override;
    void CheckBoxClick(QCheckBox* check);
    void ButtonEditClick(QPushButton* button);
    void BRemoveAllClick();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabStats = nullptr;
    QWidget* TabInfo = nullptr;
    std::array<QCheckBox*, Pairs> CheckBoxes{};
    std::array<QPushButton*, Pairs> Buttons{};
    QPushButton* BRemoveAll = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void LoadControls() override;

private:
    int PairOf(const QCheckBox* check) const;
    void RefreshFunctions();
    void FillInfo();
    void UpdateRemoveAll();

    std::array<TComponentRef<TDuvFunction>, Pairs> functions_;
};

void DuvSeriesStatsEditorInitialization();
void DuvSeriesStatsEditorFinalization();
