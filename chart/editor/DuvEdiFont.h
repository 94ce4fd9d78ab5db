#pragma once
// The font editor: name, size, style, colour and transparency, spacing, quality and depth of a
// chart font, and on their own pages its shadow, emboss, gradient, picture and outline (each
// editor made the first time its page shows). Embedded as the "Font" page of titles, legends,
// axes and marks it writes at once; run modally (EditFont) Cancel gives the font back.
#include <memory>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TBackImageEditor;
class TButtonColor;
class TDuvFont;
class TDuvGradientEditor;
class TDuvShadowEditor;
class TFont;
class TPenDialog;

class TDuvFontEditor : public TDuvEditorForm {
public:
    explicit TDuvFontEditor(QWidget* owner = nullptr);
    ~TDuvFontEditor() override;

    static const TControlTable& Table();

    // Binds font (a TDuvFont for the options and sub-editor pages) and loads every page.
    void RefreshControls(TPersistent* font) override;
    TFont* EditedFont() const { return font_; }

    // Handlers a test drives as the controls do.
    void CBNameChange();
    void TBSizeChange();
    void CBBoldClick();
    void CBItalicClick();
    void CBUnderClick();
    void CBStrikeClick();
    void TBTranspChange();
    void BColorClick();
    void BFontClick();
    void PageControl1Change();
    void Button2Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabFont = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabShadow = nullptr;
    QWidget* TabEmboss = nullptr;
    QWidget* TabGradient = nullptr;
    QWidget* TabPicture = nullptr;
    QWidget* TabOutline = nullptr;
    QComboBox* CBName = nullptr;
    QSlider* TBSize = nullptr;
    QLabel* LSizeValue = nullptr;
    QCheckBox* CBItalic = nullptr;
    QCheckBox* CBBold = nullptr;
    QCheckBox* CBStrike = nullptr;
    QCheckBox* CBUnder = nullptr;
    TButtonColor* BColor = nullptr;
    QSlider* TBTransp = nullptr;
    QPushButton* BFont = nullptr;
    QWidget* PanelButtons = nullptr;

    TDuvShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TDuvShadowEditor* EmbossEditor() const { return embossEditor_; }
    TDuvGradientEditor* GradientEditor() const { return gradientEditor_; }
    TBackImageEditor* PictureEditor() const { return pictureEditor_; }
    TPenDialog* OutlineEditor() const { return outlineEditor_; }
    const TDuvFont* BackupFont() const { return backup_.get(); }

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void FillNames();
    void LoadFontPage();
    void ToggleStyle(QCheckBox* box, int element);
    bool Idle() const { return Loading() || !font_; }
    TDuvFont* DuvFont() const;

    TFont* font_ = nullptr;
    std::unique_ptr<TDuvFont> backup_;
    bool shownOnce_ = false;
    TDuvShadowEditor* shadowEditor_ = nullptr;
    TDuvShadowEditor* embossEditor_ = nullptr;
    TDuvGradientEditor* gradientEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
    TPenDialog* outlineEditor_ = nullptr;
};

// The colour's top byte (its transparency) shown as 0..100, and a colour with the top byte
// taken from such a position.
int TransparencyPercentOf(TColor color);
TColor WithTransparencyPercent(TColor color, int percent);

// The font editor embedded in a tab sheet, which frees it; the caller binds the font.
TDuvFontEditor* EmbedFontEditor(QWidget* tabSheet);
// The font editor run modally over owner's form; true on OK. Cancel gives the font back.
bool EditFont(QWidget* owner, TFont* font);

void DuvEdiFontInitialization();
void DuvEdiFontFinalization();
