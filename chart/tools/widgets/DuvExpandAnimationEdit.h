#pragma once
// The kind editor of the expand animations: the part that swells, what sets it off and by how
// much it grows. Every control writes straight into the animation in Tag.
#include "chart/editor/DuvEditorForm.h"

class QLineEdit;
class TCustomExpandAnimation;
class TUpDown;

class TExpandAnimationEdit : public TDuvEditorForm {
public:
    explicit TExpandAnimationEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TCustomExpandAnimation* Animation() const;

    // Handlers a test drives as the controls do.
    void ESizeByChange();
    void ESizeByExit();

    QLineEdit* ESizeBy = nullptr;
    TUpDown* UDSizeBy = nullptr;

protected:
    void LoadControls() override;
};

void DuvExpandAnimationEditInitialization();
void DuvExpandAnimationEditFinalization();
