#pragma once
// The editor of the shape series: style, colour, transparency, the text with its alignment,
// the two corners and their units, and the font, border and pattern tabs.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class TChartShape;

class TChartShapeEditor : public TSeriesEditorForm {
public:
    explicit TChartShapeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonColor* BColor;
    QCheckBox* CBRound;
    QLabel* LTranspValue;
    QPlainTextEdit* MemoText;
    QPushButton* BEdit;
    QLineEdit *ELeft, *ERight, *ETop, *EBottom;

    // Opens the text editor on the memo's lines.
    void BEditClick();
    // The user's text and numbers are no words to translate.
    std::vector<QWidget*> TranslationExclusions() const override;

protected:
    void LoadSeries() override;
    void Written(const TControlRow& row) override;

private:
    TChartShape* Shape() const;
    void ShowTextInShapeFont();
    bool loadingText_ = false;
    bool styleChosen_ = false;
};

void DuvShapeEdiInitialization();
void DuvShapeEdiFinalization();
