#pragma once
// The visuals editor: shows whether a series' visuals list has a template (the component each
// point's visual is copied from) and clears it. Choosing a template needs a chooser this
// program installs none of, so "Choose..." does nothing here.
#include <functional>

#include "chart/editor/DuvEditorForm.h"

class QPushButton;
class TVisualsList;

class TVisualsEditor : public TDuvEditorForm {
public:
    explicit TVisualsEditor(QWidget* owner = nullptr);
    ~TVisualsEditor() override;

    static const TControlTable& Table();
    // Runs the editor on list; true on OK.
    static bool Edit(QWidget* owner, TVisualsList* list);

    TVisualsList* Visuals() const { return visuals_; }
    void SetVisuals(TVisualsList* list) { visuals_ = list; }
    // Told when the template changes.
    std::function<void()> OnChange;

    // Handlers a test drives as the controls do.
    void Button3Click();  // choose
    void BClearVisualClick();

    QPushButton* Button3 = nullptr;
    QPushButton* BClearVisual = nullptr;

protected:
    void FormShow() override;

private:
    void RefreshView();
    TVisualsList* visuals_ = nullptr;
};

void DuvVisualsEditorInitialization();
void DuvVisualsEditorFinalization();
