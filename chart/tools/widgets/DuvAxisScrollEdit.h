#pragma once
// The axis scroll tool's editor: the axis chooser, the direction of scrolling and the limits the
// scrolling keeps to. The tool draws nothing: there is no border to edit.
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QCheckBox;
class QComboBox;

class TAxisScrollEditor : public TAxisToolEditor {
public:
    explicit TAxisScrollEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();


protected:
    void LoadControls() override;
};

void DuvAxisScrollEditInitialization();
void DuvAxisScrollEditFinalization();
