#pragma once
// The chart editor's Titles page: which of the chart's four titles is edited, its vertical
// margin, frame adjustment and free position, and its text, format and margins through the
// text shape editor's pages.
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TChartTitle;
class TCustomChart;
class TTextShapeEditor;

// The chart's title, subtitle, subfoot and foot, in the title list's order; a title that is
// none of the first three is the foot.
TChartTitle* TitleOfIndex(TCustomChart& chart, int index);
int IndexOfTitle(TCustomChart& chart, const TChartTitle* title);

class TFormDuvTitle : public TDuvEditorForm, public TChartEditorPage {
public:
    explicit TFormDuvTitle(QWidget* owner = nullptr, TChartTitle* title = nullptr, TCustomChart* chart = nullptr);
    ~TFormDuvTitle() override;

    static const TControlTable& Table();

    void RefreshControls(TPersistent* title) override;
    bool ShowObject(TObject* object) override;
    QWidget* ObjectPart() const override;
    TChartTitle* Title() const { return title_; }
    TCustomChart* Chart() const { return chart_; }
    TTextShapeEditor* TextEditor() const { return textEditor_; }
    // The text shape editor's lines (the chart editor keeps them out of translation).
    QPlainTextEdit* TextMemo() const;
    std::vector<QWidget*> TranslationExclusions() const override;

    // Handlers a test drives as the controls do.
    void CBTitlesChange();
    void CBCustomClick();
    void SELeftChange();
    void SETopChange();
    void PageControl1Change();

    QComboBox* CBTitles = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabPosition = nullptr;
    QCheckBox *CBCustom = nullptr;
    QLabel *LLeft = nullptr, *LTop = nullptr;
    QSpinBox *SELeft = nullptr, *SETop = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void EnablePosition();

    TChartTitle* title_ = nullptr;
    TComponentRef<TCustomChart> chart_;  // the title's chart; empty once its owner frees it
    TTextShapeEditor* textEditor_ = nullptr;
};

void DuvEdiTitlInitialization();
void DuvEdiTitlFinalization();
