#pragma once
// What the standard series editors do alike. An editor is made by the series tab, gets its
// series in Tag and loads its controls from it each time it shows (nothing written back while
// it loads); its bound rows write their property the moment they change. Its colour button
// edits "SeriesColor". Tabs that hold a pen, pattern, shadow or font editor get it the first
// time they are shown (sheets inside sub-tabs too, when their sub-tab is shown). A series with
// a pointer gets one pointer tab in the host, made at the first show and freed with the editor;
// any other tab an editor adds to the host (InsertOwnedTab) lives as long as the editor too.
#include <QPointer>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPoEdi.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QTabWidget;
class TButtonColor;
class TChartGalleryPanel;
class TGalleryChart;
class TChartSeries;

// The null treatments and draw styles as their lists show them, in the order of their values.
const std::vector<std::string>& NullTreatmentChoices();
const std::vector<std::string>& DrawStyleChoices();

// A "Default" colour box: checked, and then disabled, while the series has no colour of its own.
void ShowDefaultColorBox(QCheckBox* box, bool automatic);

// Why rows the series editors share are not bound through their tables.
constexpr const char* kUnboundDefaultColor = "a command: ticking gives the series back its automatic colour";
constexpr const char* kUnboundSmoothed = "smoothing is stored by the series, not published";
constexpr const char* kUnboundRadioChoice = "one radio button per choice of one setting";

// A list and a gallery of the same choices in the same order (a style list and its previews).
struct TGalleryList {
    QComboBox* List = nullptr;
    TChartGalleryPanel* Gallery = nullptr;
    bool Following = false;
    // The gallery selects the list's choice, without firing back.
    void Follow();
    // The user chose a gallery chart: the list takes its choice (and its handler writes it).
    void Chosen();
    // A preview chart for the gallery, titled and hinted with caption; the caller fills it
    // and hands it to AddPreview.
    TGalleryChart* NewPreview(const std::string& caption) const;
    void AddPreview(TGalleryChart* chart) const;
};

// Pattern: the brush editor; Legend: the legend page; Frame: the framed border editor.
enum class TSubEditorKind { Pen, Pattern, Shadow, Font, Gradient, Legend, Frame };

// A sub-editor of that kind for object, embedded in sheet and filling it.
TDuvEditorForm* EmbedSubEditor(TSubEditorKind kind, TPersistent* object, QWidget* sheet);
// The frame editor is made of this scheme's rows, so it hands in how it embeds at its start.
using TFrameEditorEmbedder = TDuvEditorForm* (*)(QWidget* sheet, TPersistent* border);
void SetFrameEditorEmbedder(TFrameEditorEmbedder embedder);

// A tab sheet of the table (Sheet, a row name: a sheet, or a panel on one) and the object its
// sub-editor edits.
struct TSubEditorTab {
    const char* Sheet;
    TSubEditorKind Kind;
    TPersistent* (*Object)(TChartSeries& series);
};

class TSeriesEditorForm : public TDuvEditorForm {
public:
    ~TSeriesEditorForm() override;

    // The edited series (the Tag); none before one is given.
    TChartSeries* Series() const;
    QTabWidget* Pages() const { return pages_; }
    // The sub-editor a tab holds; none before the tab was first shown.
    TDuvEditorForm* SubEditor(const std::string& sheet) const;
    // The pointer tab's editor; none before the first show, or for editors without one.
    TSeriesPointerEditor* PointerEditor() const { return pointerEditor_; }
    // Makes the sub-editors of the sheets now shown that have none yet.
    void PageChanged();
    // Adds a tab to the series page that holds the editor (see TFormDuvSeries::InsertEditorTab)
    // with a form of create on object; the form and its tab go with this editor. Outside a
    // series page the form is only made, owned by this editor.
    TDuvEditorForm* InsertOwnedTab(TEditorFormCreator create, TPersistent* object, const std::string& caption,
                                   int pageIndex);
    // True while this editor sits inside the chart editor's series page.
    bool InsideSeriesPage() const;

protected:
    // pages: the table's page control row (empty: none), whose tabs tabs names; colorButton: the colour
    // button row linked to "SeriesColor" (empty: none); pointerCaption: the pointer tab.
    TSeriesEditorForm(QWidget* owner, const TControlTable& table, const char* pages, const char* colorButton,
                      std::vector<TSubEditorTab> tabs, std::string pointerCaption = {});

    void FormShow() override;
    void LoadControls() override;
    // Loads what the bound rows cannot show; runs under the loading flag, with a series.
    virtual void LoadSeries() {}
    // The pointer tab was just made.
    virtual void PointerTabMade(TSeriesPointerEditor&) {}
    // A bound row wrote its property.
    virtual void Written(const TControlRow&) {}
    // Runs change on the series, when it is of class S, for a control the user changed (never
    // while loading), then loads the controls again: a setter may change other properties.
    template <class S, class F>
    void Edit(F change);
    void EditSeries(const std::function<void()>& change);
    TButtonColor* ColorButton() const { return colorButton_; }

private:
    QTabWidget* pages_ = nullptr;
    TButtonColor* colorButton_ = nullptr;
    std::vector<TSubEditorTab> tabs_;
    std::vector<QPointer<TDuvEditorForm>> made_;  // by tab
    std::string pointerCaption_;
    bool pointerInserted_ = false;
    QPointer<TSeriesPointerEditor> pointerEditor_;
    std::vector<QPointer<TDuvEditorForm>> ownedTabs_;
    std::vector<bool> ownedEditSeries_;  // by owned tab: it edits the series itself
    // Moves every sub-editor, owned tab and the pointer tab made so far to series.
    void RebindParts(TChartSeries& series);
};

template <class S, class F>
void TSeriesEditorForm::Edit(F change)
{
    EditSeries([this, change] {
        if (auto* series = dynamic_cast<S*>(Series())) change(*series);
    });
}
