#pragma once
// The base of the option pages of calculation functions. A page edits the function in its Tag;
// hosted in the function editor it enables the host's "&Apply" on every change, and the host's
// apply writes the page into the function with one recalculation for all of its settings.
#include "chart/editor/DuvEditorForm.h"
#include "chart/series/RuRazaziFunction.h"
#include "platform/core/ComponentRef.h"

#include <initializer_list>

class QPushButton;
class QLineEdit;
class TChartSeries;
class TPen;

// Why the input rows of an option page are not bound through its table.
constexpr const char* kUnboundTakenAtApply = "the function takes it at Apply, with its other settings at once";

// What an option page uses of the editor that hosts it.
class IFunctionEditorHost {
public:
    virtual ~IFunctionEditorHost() = default;
    virtual QPushButton* ApplyButton() const = 0;
    virtual TChartSeries* EditedSeries() const = 0;
    // The function class chosen in the host; none for "Copy".
    virtual const TClassInfo* SelectedFunctionClass() const = 0;
};
class TStringList;

class TBaseFunctionEditor : public TDuvEditorForm {
public:
    // owner: the hosting function editor, when it is one.
    explicit TBaseFunctionEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();

    TDuvFunction* Function() const { return function_.Get(); }
    IFunctionEditorHost* Host() const { return host_; }

    // Enables the host's "&Apply"; every control change of a page calls it.
    void EnableApply();
    // Writes the page into the function, making one of the host's chosen class for the host's
    // series when none is bound. Recalculation waits until every setting is written.
    bool FormCloseQuery() override;
    // The series of the function's chart, under their titles with the series as objects.
    void AddChartSeries(TStringList& list) const;
    // The series the page edits: the host's, else the function's output.
    TChartSeries* EditedSeries() const;

    // Writes the controls into the function; descendants call the inherited one first.
    virtual void ApplyToFunction() {}
    // Loads the controls from the function; descendants call the inherited one first.
    virtual void LoadFromFunction() {}

protected:
    // Descendants build from their own table.
    TBaseFunctionEditor(QWidget* owner, const TControlTable& table);
    // Every change the user makes in these controls (edits, check and radio boxes, combo boxes)
    // enables "&Apply"; filling them while the page loads does not, nor (whileShown) any
    // change made while the page is not on the screen.
    void EnableApplyOnChange(std::initializer_list<QWidget*> controls, bool whileShown = false);
    void FormShow() override;
    void LoadControls() override;

private:
    IFunctionEditorHost* host_ = nullptr;
    TComponentRef<TDuvFunction> function_;
    bool loaded_ = false;
};

// A number as the function pages show it: the general number text.
void ShowNumber(QLineEdit* edit, double value);
// Embeds the pen editor for pen in tab, unless the tab holds one already (a pen tab fills
// the first time it is shown, and keeps what it shows when it comes back).
void EmbedPenTab(QWidget* tab, TPen* pen);

void DuvBaseFuncEditInitialization();
void DuvBaseFuncEditFinalization();
