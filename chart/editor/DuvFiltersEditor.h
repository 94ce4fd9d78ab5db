#pragma once
// The picture filter editor: edits the ordered filter list of a picture (add from the filter
// gallery, remove, reorder, switch on and off, parameters and region) while a preview shows the
// picture with the list applied and a histogram counts its colours. Filters describe their own
// parameter controls through IFilterControlBuilder; TFormCreator makes them on the Options page
// and ties each one to the filter's published property of that name.
//
// What holds: the editor never owns the filter list (it adds and frees filters inside it); the
// generated controls belong to the Options page and are rebuilt whenever the selection changes;
// nothing is written to a filter while its controls are being built.
#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvFilterBase.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TChart;
class TDraw3D;
class TDuvPanelHost;
class TDuvPicture;
class TFastLineSeries;

// An enumeration value's identifier as the combo shows it: leading characters that are not
// upper case dropped (a character is upper case when upper-casing leaves it unchanged, so digits
// count), then a blank before every upper-case character from the second to the one before the
// last; a name of lower-case letters only stays as it is. "gdTopBottom" -> "Top Bottom".
std::string FilterEnumNameToWords(const std::string& name);

// The preview's rectangle (0, 0, w, h) that fits a picture's aspect into the panel.
TRect ProportionalPreviewRect(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight);

// Counts of each channel value. Alpha counts only for pictures that carry an alpha channel;
// pictures of fewer than 24 bits per pixel are converted to 24 bits first.
struct TPictureHistogram {
    std::array<std::uint32_t, 256> Red{}, Green{}, Blue{}, Alpha{};
    bool HasAlpha = false;
};
TPictureHistogram PictureHistogram(const QImage& picture);

// ---------------------------------------------------------------- the control maker

class TFormCreator : public IFilterControlBuilder {
public:
    explicit TFormCreator(QWidget* parent);
    ~TFormCreator() override;
    TFormCreator(const TFormCreator&) = delete;
    TFormCreator& operator=(const TFormCreator&) = delete;

    void AddCheckBoxControl(const std::string& propertyName, const std::string& caption,
                            const std::function<void()>& onClick = {}) override;
    void AddColorControl(const std::string& propertyName, const std::string& caption) override;
    void AddChoiceControl(const std::string& propertyName) override;
    void AddIntegerControl(const std::string& propertyName, const std::string& caption, int minimum,
                           int maximum) override;
    IFilterScrollControl* AddScrollControl(const std::string& propertyName, int minimum, int maximum) override;

    // Frees the controls and their records, and starts the next build at the top.
    void Clear();
    QWidget* Parent() const { return parent_; }
    int Top = 8;  // where the next control goes
    TPersistent* Object = nullptr;
    bool Building = false;
    // Told with the edited object after every write.
    std::function<void(TPersistent*)> Notify;
    // The controls made since the last Clear, in order.
    std::vector<QWidget*> Controls() const;

private:
    struct TItem;
    TItem& NewItem(const std::string& propertyName, QWidget* control);
    void Write(TItem& item, const TVariant& value);
    int ParentWidth() const;

    QWidget* parent_;
    std::vector<std::unique_ptr<TItem>> items_;
};

// ---------------------------------------------------------------- the editor

enum TFilterPreviewMode { fpNormal, fpProportional, fpStretch, fpHidden };

class TFiltersEditor : public TDuvEditorForm {
public:
    explicit TFiltersEditor(QWidget* owner = nullptr);
    ~TFiltersEditor() override;

    static const TControlTable& Table();
    // Embedded for a picture's own filters; the picture repaints after every change.
    static TFiltersEditor* Embed(TDuvPicture* picture, QWidget* parent);
    // An embedded editor takes the filters of the picture given; others only load.
    void RefreshControls(TPersistent* object) override;

    // The edited list (not owned) and the picture previewed.
    void Bind(TFilterItems* filters, const QImage* graphic);
    TFilterItems* Filters() const { return filters_; }
    // A new picture to preview (the back image editor's picture changed).
    void SetGraphic(const QImage* graphic);
    // Told after every change (sender: the editor).
    std::function<void(TFiltersEditor*)> OnChange;

    // Handlers a test drives as the controls do.
    void FiltersClick();
    void BAddClick();
    void FiltersClickCheck(int row);
    void BDeleteClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void ELeftChange();
    void ETopChange();
    void EWidthChange();
    void EHeightChange();
    void CBPreviewChange();
    void PageControl1Change();
    void Timer1Timer();
    // Adds a filter of the class as "+" does after the gallery answered.
    void AddFilterOfClass(const TClassInfo& filterClass);
    // Redraws the preview, tells OnChange and the picture, and marks the histogram stale.
    void RefreshFilters();
    void RefreshPreview();
    void RefreshHistogram();

    TFormCreator& Creator() { return *creator_; }
    const QImage& PreviewBitmap() const { return preview_; }
    bool HistogramCurrent() const { return histogramCurrent_; }
    TDraw3D& PreviewPanel() const { return *draw_; }
    TChart& HistogramChart() const { return *histogram_; }
    TFastLineSeries* HistogramSeries(int index) const { return series_[static_cast<std::size_t>(index)]; }

    QListWidget* FiltersList = nullptr;  // the check list "Filters"
    QToolButton* BAdd = nullptr;
    QToolButton* BDelete = nullptr;
    QToolButton* BMoveUp = nullptr;
    QToolButton* BMoveDown = nullptr;
    QTabWidget* PageProps = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabRegion = nullptr;
    QSpinBox* ELeft = nullptr;
    QSpinBox* ETop = nullptr;
    QSpinBox* EWidth = nullptr;
    QSpinBox* EHeight = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabPreview = nullptr;
    QWidget* TabHistogram = nullptr;
    QComboBox* CBPreview = nullptr;
    QPushButton* BOK = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override {}
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDuvFilter* SelectedFilter() const;
    void SetEnabling();
    void WriteRegion(int TFilterRegion::*field, QSpinBox* edit);
    void FormClose();

    TFilterItems* filters_ = nullptr;
    TDuvPicture* picture_ = nullptr;
    bool ofPicture_ = false;  // embedded for a picture: the picture is the Tag
    QImage graphic_;
    QImage preview_;
    std::unique_ptr<TFormCreator> creator_;
    bool loadingFilters_ = true;
    bool histogramCurrent_ = false;
    bool sizeSaved_ = false;
    std::unique_ptr<TDraw3D> draw_;
    QWidget* previewHost_ = nullptr;
    QWidget* histogramHost_ = nullptr;
    std::unique_ptr<TChart> histogram_;
    std::array<TFastLineSeries*, 4> series_{};
};

// Runs the editor modally on the list, previewing graphic (may be null); true on OK.
bool EditPictureFilters(QWidget* owner, const QImage* graphic, TFilterItems* filters);
// The same on a picture's graphic and filters; on OK the picture repaints.
bool EditDuvPictureFilters(QWidget* owner, TDuvPicture& picture);

void DuvFiltersEditorInitialization();
void DuvFiltersEditorFinalization();
