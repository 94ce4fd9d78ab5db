#pragma once
// The back image editor: loads or clears a picture, shows its size, file kind and stored size,
// sets its transparency, and hosts the picture filter editor and the pattern editor's texture
// gallery on its pages. For a chart's back image it also sets the drawing mode, the custom
// rectangle and the drawing quality; a plain picture (a font's or shape's) has none of them.
// Always embedded; changes reach the picture at once.
#include <memory>

#include "chart/editor/DuvPenDlg.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TBackImage;
class TBrushDialog;
class TDuvPicture;
class TFiltersEditor;

class TBackImageEditor : public TDuvEditorForm {
public:
    explicit TBackImageEditor(QWidget* owner = nullptr);
    ~TBackImageEditor() override;

    static const TControlTable& Table();
    static TBackImageEditor* Embed(QWidget* parent, TDuvPicture* picture);

    void RefreshControls(TPersistent* picture) override;
    TDuvPicture* Picture() const { return picture_; }
    TFiltersEditor* FiltersEditor() const { return filtersEditor_; }
    TBrushDialog* TextureDialog() const { return textures_; }

    // Handlers a test drives as the controls do.
    void BBrowseClick();
    void CBTranspClick();
    void PageControl1Change();
    void GalleryChangeChart(TObject* sender);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFilters = nullptr;
    QWidget* TabGallery = nullptr;
    QWidget* TabBounds = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LSize = nullptr;
    QLabel* LExtension = nullptr;
    QLabel* LStoredSize = nullptr;
    QPushButton* BBrowse = nullptr;
    QCheckBox* CBTransp = nullptr;
    QGroupBox* RGBitmap = nullptr;
    QGroupBox* GBPosition = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    TBackImage* BackImage() const;
    void UpdateInformation();
    void GraphicChanged();

    TDuvPicture* picture_ = nullptr;
    TFiltersEditor* filtersEditor_ = nullptr;
    TBrushDialog* textures_ = nullptr;
};

void DuvBackImageInitialization();
void DuvBackImageFinalization();
