#pragma once
// The filter gallery: one preview of the picture per registered filter class, each with the
// filter's demonstration values, on pages of PreviewsPerPage previews ("Standard", then
// "Extended" pages). Choosing a preview (double click, Enter or OK) answers its filter class.
#include <QImage>
#include <vector>

#include "chart/editor/DuvPenDlg.h"

class QPushButton;
class QTabWidget;
class TChartGalleryPanel;

// The page (0-based) of the k-th preview when a page holds perPage previews: every page holds
// perPage, the last one the rest.
inline int FilterGalleryPageOf(int k, int perPage) { return perPage > 0 ? k / perPage : 0; }

class TFilterGallery : public TDuvEditorForm {
public:
    explicit TFilterGallery(QWidget* owner = nullptr);
    ~TFilterGallery() override;

    static const TControlTable& Table();
    // Runs the gallery over graphic (may be null); the chosen class, or none when cancelled.
    static const TClassInfo* ChooseFilter(QWidget* owner, const QImage* graphic);

    // Builds the pages and previews for graphic.
    void Fill(const QImage* graphic);
    // p = max(NumRows, 4) x NumCols of the first panel.
    int PreviewsPerPage() const;
    const TClassInfo* Chosen() const { return chosen_; }
    TChartGalleryPanel* Panel(int page) const { return panels_.at(static_cast<std::size_t>(page)); }
    int PageCount() const { return static_cast<int>(panels_.size()); }

    // Handlers a test drives as the controls do.
    void ChartGalleryPanel1SelectedChart(TObject* sender);
    void ChartGalleryPanel1ChangeChart(TObject* sender);
    void PageControl1Change();
    void BOKClick();

    QTabWidget* PageControl1 = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    QPushButton* BOK = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override {}

private:
    TChartGalleryPanel* CurrentPanel() const;
    std::vector<TChartGalleryPanel*> panels_;
    const TClassInfo* chosen_ = nullptr;
    QImage graphic_;
};

void DuvFilterGalleryInitialization();
void DuvFilterGalleryFinalization();
