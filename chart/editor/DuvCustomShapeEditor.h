#pragma once
// The shape editor: the box behind titles, legends, labels and annotations -- fill, frame,
// rounding, corners, callout pointer, bevel, font, pattern, shadow, emboss, picture and child
// shapes. Made inside a parent (CreateForShape) or with its pages moved into another editor's
// page control (AddShapeEditorTabs), so title and legend editors show them as their own. Each
// sub-editor is made the first time its page shows; changes reach the shape at once.
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TBackImageEditor;
class TBrushDialog;
class TButtonColor;
class TDuvCustomShape;
class TDuvFontEditor;
class TDuvShadowEditor;
class TPenDialog;

class TFormDuvShape : public TDuvEditorForm {
public:
    explicit TFormDuvShape(QWidget* owner = nullptr);
    ~TFormDuvShape() override;

    static const TControlTable& Table();
    // Made owned by owner and bound to shape; with a parent, shown inside it filling it.
    static TFormDuvShape* CreateForShape(QWidget* owner, TDuvCustomShape* shape, QWidget* parent);

    void RefreshControls(TPersistent* shape) override;
    TDuvCustomShape* Shape() const { return shape_; }
    // The page control that holds the pages now (PC1, or where they were moved to).
    QTabWidget* Pages() const { return pages_; }
    void SetPages(QTabWidget* pages) { pages_ = pages; }

    // Makes the sub-editor of the page now shown; other editors call it for the moved pages.
    void PC1Change();
    void PageBorderChange();
    // Handlers a test drives as the controls do.
    void BColorClick();
    void CBTransparentClick();
    void CBVisibleClick();
    void TBTranspChange();
    void CBRoundClick();
    void ERoundSizeChange();
    void CornerChange(int corner);
    void CBSideChange();
    void TBSizeChange();
    void TBPositionChange();
    void TBWidthChange();
    void RGBevelClick();
    void EBevWidthChange();
    void LBChildrenClick();
    void BAddClick();
    void BDeleteClick();
    void CBLayoutChange();

    QTabWidget* PC1 = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabFont = nullptr;
    QWidget* TabPattern = nullptr;
    QWidget* TabShadow = nullptr;
    QWidget* TabEmboss = nullptr;
    QWidget* TabPicture = nullptr;
    QWidget* TabChildren = nullptr;
    QTabWidget* PageBorder = nullptr;
    QWidget* TabFrame = nullptr;
    QWidget* TabCorners = nullptr;
    QWidget* TabCallout = nullptr;
    QWidget* TabBevel = nullptr;
    TButtonColor* BColor = nullptr;
    QCheckBox* CBTransparent = nullptr;
    QSlider* TBTransp = nullptr;
    QLabel* LTranspValue = nullptr;
    QCheckBox* CBVisible = nullptr;
    QCheckBox* CBRound = nullptr;
    QSpinBox* ERoundSize = nullptr;
    QGroupBox* GBCorners = nullptr;
    QComboBox* CBCorner[4] = {};  // left-top, left-bottom, right-top, right-bottom
    QComboBox* CBSide = nullptr;
    QSlider* TBSize = nullptr;
    QSlider* TBPosition = nullptr;
    QSlider* TBWidth = nullptr;
    QLabel* LSizeValue = nullptr;
    QLabel* LPositionValue = nullptr;
    QLabel* LWidthValue = nullptr;
    QSpinBox* EBevWidth = nullptr;
    QGroupBox* RGBevel = nullptr;
    QRadioButton* RBBevel[3] = {};
    QPushButton* BAdd = nullptr;
    QPushButton* BDelete = nullptr;
    QComboBox* CBLayout = nullptr;
    QListWidget* LBChildren = nullptr;
    QWidget* PanelChild = nullptr;

    TPenDialog* FrameEditor() const { return frameEditor_; }
    TDuvFontEditor* FontEditor() const { return fontEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }
    TDuvShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TDuvShadowEditor* EmbossEditor() const { return embossEditor_; }
    TBackImageEditor* PictureEditor() const { return pictureEditor_; }
    TDuvEditorForm* ChildEditor() const { return childEditor_; }

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    bool Idle() const { return Loading() || loading_ || !shape_; }
    void FillChildren();
    void EnableBevelSize();
    void CalloutBarChanged(QSlider* bar, QLabel* value, void (*set)(TDuvCustomShape&, int));

    TDuvCustomShape* shape_ = nullptr;
    QTabWidget* pages_ = nullptr;
    bool loading_ = true;
    TPenDialog* frameEditor_ = nullptr;
    TDuvFontEditor* fontEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
    TDuvShadowEditor* shadowEditor_ = nullptr;
    TDuvShadowEditor* embossEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
    TDuvEditorForm* childEditor_ = nullptr;
};

// Moves every page of source, in order, into target and makes the target's first page the
// shown one; the form holding source becomes a hidden child of target, freed with it.
void MoveEditorTabs(QTabWidget* source, QTabWidget* target);
// A shape editor for shape whose pages go into target; the caller loads it (RefreshControls).
TFormDuvShape* AddShapeEditorTabs(QTabWidget* target, TDuvCustomShape* shape);

void DuvCustomShapeEditorInitialization();
void DuvCustomShapeEditorFinalization();
