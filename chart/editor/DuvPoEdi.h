#pragma once
// The point marker editor: visibility, 3D look, style, size and units, colour, transparency,
// border, pattern, shadow, emboss and picture of a series pointer. Given a series instead of a
// pointer (in Tag) it edits the series' pointer and also the series' colour-each-point and
// null-point options. Every control writes at once; there is no Cancel. Series editors that
// size the pointer themselves derive from it and hide the size controls.
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/series/RuRazaziPointer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TBackImageEditor;
class TBrushDialog;
class TChartGalleryPanel;
class TObject;
class TCanvas3D;
class TCustomSeries;
class TDuvShadowEditor;
class TPenDialog;
struct TControlTable;

class TSeriesPointerEditor : public TDuvEditorForm {
public:
    explicit TSeriesPointerEditor(QWidget* owner = nullptr);
    ~TSeriesPointerEditor() override;

    static const TControlTable& Table();
    // Made owned by the parent's owner, bound to pointer and embedded in parent.
    static TSeriesPointerEditor* Embed(TSeriesPointer* pointer, QWidget* parent);

    TSeriesPointer* Pointer() const { return pointer_; }
    // The series given in Tag; none when a bare pointer was given.
    TCustomSeries* EditedSeries() const;
    // For series editors that size the pointer themselves.
    void HideSizeControls();

    // Loads every control from the pointer; descendants call it from their own show.
    void FormShow() override;
    // RefreshControls(a pointer or a series) on a shown editor edits that one from then on.
    // Fills the page that became active on its first show.
    void PageControl1Change();

    // Handlers a test drives as the controls do.
    void CBStyleChange();
    void ESizeChange();
    void CBDefBrushColorClick();
    void CBColorEachClick();
    void CBIgnoreNullsClick();
    void Button1Click();
    // Picking a gallery chart picks the same combo line.
    void StyleGalleryChangeChart(TObject* sender);
    // Gallery pointers grow with the gallery's cells.
    void StyleGalleryResize();
    // The style the combo shows selected; psNothing... are found through the item data.
    TSeriesPointerStyle SelectedStyle() const;
    void SelectStyle(TSeriesPointerStyle style);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabStyle = nullptr;
    QWidget* TabSize = nullptr;
    QWidget* TabPattern = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabShadow = nullptr;
    QWidget* TabEmboss = nullptr;
    QWidget* TabPicture = nullptr;
    QWidget* TabVisual = nullptr;
    QCheckBox* CBColorEach = nullptr;
    QCheckBox* CBIgnoreNulls = nullptr;
    QLabel* LTranspValue = nullptr;
    QComboBox* CBStyle = nullptr;
    TChartGalleryPanel* StyleGallery = nullptr;
    QSpinBox* ESize = nullptr;
    QLabel* LHorizSize = nullptr;
    QLabel* LVertSize = nullptr;
    QSpinBox* SEPointHorizSize = nullptr;
    QSpinBox* SEPointVertSize = nullptr;
    QCheckBox* CBDefBrushColor = nullptr;
    QWidget* PanelBottom = nullptr;

    TBrushDialog* BrushEditor() const { return brushEditor_; }
    TPenDialog* PenEditor() const { return penEditor_; }

protected:
    // Editors built on this one: table holds every row of Table() and the rows they add.
    TSeriesPointerEditor(QWidget* owner, const TControlTable& table);
    void LoadControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillStyleGallery();
    void SelectGalleryStyle();
    void ShowTransparency();
    void LoadDefaultColor();
    bool Showing() const { return showing_; }

    TSeriesPointer* pointer_ = nullptr;
    bool showing_ = false;
    bool syncingGallery_ = false;
    TBrushDialog* brushEditor_ = nullptr;
    TPenDialog* penEditor_ = nullptr;
    TDuvShadowEditor* shadowEditor_ = nullptr;
    TDuvShadowEditor* embossEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
};

// Adds a tab holding a pointer editor for object to the series editor as its page 1 (see
// TFormDuvSeries::InsertEditorTab for where the tab goes outside a series page).
TSeriesPointerEditor* InsertPointerEditorTab(QWidget* seriesEditor, TPersistent* object, const std::string& caption);

// The 16 style names in style order, as the style combo lists them before sorting.
const std::vector<std::string>& PointerStyleNames();

// One line of the style combo: the style's shape (half sizes 4) at (left + 6, top + 8) in the
// pointer's colour (the series colour standing in for the default one), then text at
// (left + 14, top + 2). Line styles drawn with an invisible pointer pen use a solid 1-pixel pen.
void DrawPointerStyleItem(TCanvas3D& canvas, TSeriesPointer& pointer, TSeriesPointerStyle style,
                          const std::string& text, const TRect& rect, TColor background, TColor textColor);

void DuvPoEdiInitialization();
void DuvPoEdiFinalization();
