#pragma once
// The options page of the smooth canvas: anti-aliasing, text quality, buffered display and the
// canvas' dots per inch, for the component that switches a panel to that canvas or for a panel
// already drawing on it. Found by its class name "TGDIPlusEditor" (the canvas names it).
#include "chart/editor/DuvEditorForm.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TCustomDuvPanel;
class TDuvGDIPlus;
class TGDIPlusCanvas;

class TGDIPlusEditor : public TDuvEditorForm {
public:
    explicit TGDIPlusEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The edited component (none for a bare canvas) and canvas (none while the component is
    // inactive or the panel draws on another canvas).
    TDuvGDIPlus* Component() const;
    TGDIPlusCanvas* Canvas() const { return canvas_; }

    // Handlers a test drives as the controls do.
    void CBActiveClick();
    void CBAntiAliasClick();
    void CBTextQualityChange();
    void CBBufferedClick();

    QCheckBox* CBActive = nullptr;
    QCheckBox* CBAntiAlias = nullptr;
    QComboBox* CBTextQuality = nullptr;
    QCheckBox* CBBuffered = nullptr;
    QLabel* XDPI = nullptr;
    QLabel* YDPI = nullptr;

protected:
    // Tag: a TDuvGDIPlus component, or a panel drawing on the smooth canvas (its component, when
    // one installed the canvas, is edited too); anything else edits nothing.
    void LoadControls() override;

private:
    void Resolve();
    TComponentRef<TDuvGDIPlus> component_;
    TGDIPlusCanvas* canvas_ = nullptr;
    TComponentRef<TCustomDuvPanel> panel_;
};

void DuvGDIPlusEditorInitialization();
void DuvGDIPlusEditorFinalization();
