#pragma once
// The shadow editor: edits a shadow (or an emboss, a shadow thrown the other way) in place,
// nearly always embedded as a "Shadow" or "Emboss" page of another editor. Changes reach the
// shadow at once; there is no Cancel. While the form loads (from its making to the end of its
// first show, and at each rebinding) the controls write nothing back.
#include <cstdint>

#include "chart/editor/DuvPenDlg.h"

class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class TDuvShadow;
struct TControlTable;

class TDuvShadowEditor : public TDuvEditorForm {
public:
    explicit TDuvShadowEditor(QWidget* owner = nullptr);
    ~TDuvShadowEditor() override;

    static TDuvShadowEditor* Embed(TDuvShadow* shadow, QWidget* parent);
    static const TControlTable& Table();

    void RefreshControls(TPersistent* shadow) override;
    TDuvShadow* Shadow() const { return shadow_; }
    // True from the making until the end of the first show, and while the controls load.
    bool LoadingShadow() const { return loading_ || Loading(); }

    // Handlers a test drives as the controls do.
    void TBSizeChange();
    void TBColorChange();
    void BShadowColorClick();
    void ButtonOKClick();

    QTabWidget* PageControl1 = nullptr;
    TButtonColor* BShadowColor = nullptr;
    QSlider* TBColor = nullptr;
    QSlider* TBSize = nullptr;
    QLabel* LBlur = nullptr;
    QWidget* PanelButtons = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    // Widens the size bar to -2h..2h when |HorizSize| passes its end, then shows HorizSize.
    void PositionSizeBar();
    bool Guarded() const { return LoadingShadow() || !shadow_; }

    TDuvShadow* shadow_ = nullptr;
    bool loading_ = true;
    bool positioningSize_ = false;
    std::uint16_t hue_ = 0, lightness_ = 0, saturation_ = 0;
};

void DuvShadowEditorInitialization();
void DuvShadowEditorFinalization();
