#pragma once
// The margins editor: the unit and the four margins of a text block, written at once.
#include "chart/editor/DuvEditorForm.h"

class QLabel;
class TMargins;

class TMarginsEditor : public TDuvEditorForm {
public:
    explicit TMarginsEditor(QWidget* owner = nullptr);
    ~TMarginsEditor() override;

    static const TControlTable& Table();

    void RefreshControls(TPersistent* margins) override;
    TMargins* Margins() const { return margins_; }

    QLabel* LLeftValue = nullptr;
    QLabel* LTopValue = nullptr;
    QLabel* LRightValue = nullptr;
    QLabel* LBottomValue = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    // Writes a bar's margin and label; only while showing, never while loading.
    void ShowValues();

    TMargins* margins_ = nullptr;
};

void DuvMarginsInitialization();
void DuvMarginsFinalization();
