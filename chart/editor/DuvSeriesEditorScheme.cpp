/*
 * Gives series editors their shared behaviour: controls built from a table, sub-editors made when
 * their sheet is first shown, and extra tabs for the pointer or other objects. Showing the form
 * links the colour button, loads the controls and adds the pointer tab once. Each later load
 * points the parts made so far at the current series. The lists of tabs and made editors share one
 * index, as do the owned tabs and their flags. Helpers keep a combo list and a chart gallery in
 * step.
 */
#include "chart/editor/DuvSeriesEditorScheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/SeriesCircled.h"
#include "platform/core/ScopeGuard.h"

const std::vector<std::string>& NullTreatmentChoices()
{
    static const std::vector<std::string> choices{"Dont Paint", "Skip", "Ignore"};
    return choices;
}

const std::vector<std::string>& DrawStyleChoices()
{
    static const std::vector<std::string> choices{"Segments", "All", "Curve"};
    return choices;
}

namespace {

// The sheet is on screen as far as page controls go: every tab on the way up to form is current.
bool SheetShown(QWidget* sheet, const QWidget* form)
{
    // A QTabWidget keeps its pages in an inner QStackedWidget, hence the two steps up from a page
    // to its tab widget. The walk goes on to the form, so a current sub-tab on a hidden main tab
    // does not count as shown.
    for (QWidget* w = sheet; w && w != form; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (pages && qobject_cast<QStackedWidget*>(stack) && pages->currentWidget() != w) return false;
    }
    return true;
}

// Frees a form that an editor put into the host, with its tab sheet when it sits in one.
void FreeHostTab(TDuvEditorForm* form)
{
    // The sheet is looked up before the form is deleted, and the form goes first: deleting the
    // sheet would delete its child form too, and the form would then be freed twice.
    QWidget* sheet = form->parentWidget();
    const bool inHost = sheet && qobject_cast<QStackedWidget*>(sheet->parentWidget());
    delete form;
    if (inHost) delete sheet;
}

}  // namespace

void TGalleryList::Follow()
{
    const int index = List->currentIndex();
    if (index < 0 || index >= Gallery->Charts().Count()) return;
    // Selecting a chart can lead back to Chosen; the flag makes that call return at once, and the
    // guard clears it even if the selection throws.
    Following = true;
    const TScopeGuard done([this] { Following = false; });
    Gallery->SelectChart(Gallery->GetChart(index));
}

void TGalleryList::Chosen()
{
    if (Following || !Gallery->SelectedChart) return;
    const int index = Gallery->Charts().IndexOf(Gallery->SelectedChart);
    // A chart that is not in the gallery gives a negative index and leaves the list alone, as does
    // one whose line is already current.
    if (index >= 0 && index != List->currentIndex()) List->setCurrentIndex(index);
}

TGalleryChart* TGalleryList::NewPreview(const std::string& caption) const
{
    // The preview is created with the gallery's chart owner but is not shown yet; AddPreview puts
    // it into the gallery and uses the hint set here as its tool tip.
    auto* chart = new TGalleryChart(Gallery->ChartOwner());
    chart->Title()->Lines().SetText(caption);
    chart->SetHint(caption);
    chart->SetShowHint(true);
    return chart;
}

void TGalleryList::AddPreview(TGalleryChart* chart) const
{
    Gallery->Charts().Add(chart);
    Gallery->PrepareChart(chart, false);
    chart->SetParentWidget(Gallery->ContentWidget());
    chart->Host()->setToolTip(QString::fromStdString(chart->Hint()));
}

namespace {
TFrameEditorEmbedder FrameEditorEmbedder = nullptr;
}  // namespace

void SetFrameEditorEmbedder(TFrameEditorEmbedder embedder) { FrameEditorEmbedder = embedder; }

TDuvEditorForm* EmbedSubEditor(TSubEditorKind kind, TPersistent* object, QWidget* sheet)
{
    switch (kind) {
    case TSubEditorKind::Pen: return TPenDialog::Embed(dynamic_cast<TPen*>(object), sheet);
    case TSubEditorKind::Pattern: return TBrushDialog::Embed(dynamic_cast<TDuvBrush*>(object), sheet);
    case TSubEditorKind::Shadow: return TDuvShadowEditor::Embed(dynamic_cast<TDuvShadow*>(object), sheet);
    case TSubEditorKind::Font: {
        TDuvFontEditor* editor = EmbedFontEditor(sheet);
        // Unlike the other kinds, the font editor is embedded first and given its object in a
        // second step.
        editor->RefreshControls(object);
        return editor;
    }
    case TSubEditorKind::Gradient: return TDuvGradientEditor::Embed(dynamic_cast<TCustomDuvGradient*>(object), sheet);
    case TSubEditorKind::Legend: return TDuvEditorForm::Embed<TFormDuvLegend>(object, sheet);
    // Until an embedder has been set this gives null, so the sheet counts as not made and
    // PageChanged tries again at the next page change.
    case TSubEditorKind::Frame: return FrameEditorEmbedder ? FrameEditorEmbedder(sheet, object) : nullptr;
    }
    return nullptr;
}

void ShowDefaultColorBox(QCheckBox* box, bool automatic)
{
    SetCheckedQuietly(box, automatic);
    // While the colour is automatic the box is ticked and cannot be unticked; once a colour is set
    // it is unticked and enabled, so ticking it can ask for the automatic colour again.
    box->setEnabled(!automatic);
}

TSeriesEditorForm::TSeriesEditorForm(QWidget* owner, const TControlTable& table, const char* pages,
                                     const char* colorButton, std::vector<TSubEditorTab> tabs,
                                     std::string pointerCaption)
    : TDuvEditorForm(owner), tabs_(std::move(tabs)), made_(tabs_.size()), pointerCaption_(std::move(pointerCaption))
{
    BuildControls(table);
    SetAlign(alClient);
    // Beside the editor's tree the sheet differs from the designed one.
    FollowAnchors(this);
    // An empty name means the form has no colour button, and an empty pages name below means no
    // page control; neither pointer may be null.
    if (*colorButton) {
        colorButton_ = Built().Get<TButtonColor>(colorButton);
        // An automatic colour shows as the colour the series draws in.
        colorButton_->OnGetColor = [this] { return Series() ? Series()->GetSeriesColor() : clNone; };
    }
    // After a control has written its value all controls are loaded again, so those that depend on
    // it show the new state.
    Binder()->OnWritten = [this](const TControlRow& row) {
        Written(row);
        LoadUnderFlag();
    };
    if (!*pages) return;
    pages_ = Built().Get<QTabWidget>(pages);
    // Sub-tabs are page controls of the table too: each shows its sheets' sub-editors.
    for (QTabWidget* control : findChildren<QTabWidget*>()) {
        // The first page is chosen before the signal is connected, so this does not call
        // PageChanged while the form is still being built.
        control->setCurrentIndex(0);
        connect(control, &QTabWidget::currentChanged, this,
                [this] { RunUnlessLoading(this, [this] { PageChanged(); }); });
    }
}

TSeriesEditorForm::~TSeriesEditorForm()
{
    // The tabs it added to a series page belong to this editor: their sheets go with it.
    if (pointerEditor_) FreeHostTab(pointerEditor_);
    // A QPointer turns null when its form was deleted elsewhere, so such a tab is skipped.
    for (const QPointer<TDuvEditorForm>& form : ownedTabs_)
        if (form) FreeHostTab(form);
}

TDuvEditorForm* TSeriesEditorForm::InsertOwnedTab(TEditorFormCreator create, TPersistent* object,
                                                  const std::string& caption, int pageIndex)
{
    TDuvEditorForm* form = TFormDuvSeries::InsertEditorTab(this, create, object, caption, pageIndex);
    ownedTabs_.emplace_back(form);
    // Records whether the tab edits the series itself. Only such tabs move on to another series
    // later; a tab for some other object keeps it.
    ownedEditSeries_.push_back(object != nullptr && object == Tag());
    return form;
}

bool TSeriesEditorForm::InsideSeriesPage() const { return TFormDuvSeries::HostOf(this) != nullptr; }

TChartSeries* TSeriesEditorForm::Series() const { return dynamic_cast<TChartSeries*>(Tag()); }

TDuvEditorForm* TSeriesEditorForm::SubEditor(const std::string& sheet) const
{
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (sheet == tabs_[i].Sheet) return made_[i];
    // Null means either an unknown sheet or one whose sub-editor has not been made yet.
    return nullptr;
}

void TSeriesEditorForm::FormShow()
{
    TChartSeries* series = Series();
    if (!series) return;
    if (colorButton_) colorButton_->LinkProperty(series, "SeriesColor");
    TDuvEditorForm::FormShow();
    if (!pointerCaption_.empty() && !pointerInserted_) {
        // The flag is set before the insertion, so a further show, even one during it, does not
        // add a second tab.
        pointerInserted_ = true;
        pointerEditor_ = InsertPointerEditorTab(this, series, pointerCaption_);
        PointerTabMade(*pointerEditor_);
    }
    if (colorButton_) colorButton_->update();
}

void TSeriesEditorForm::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (!Series()) return;
    RebindParts(*Series());
    LoadSeries();
}

void TSeriesEditorForm::RebindParts(TChartSeries& series)
{
    const auto rebind = [](TDuvEditorForm* form, TPersistent* object) {
        // A form that already edits the object is not refreshed again.
        if (form && form->Tag() != object) form->RefreshControls(object);
    };
    // Only the parts of tabs made so far: asking for another part may create it in the series.
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (made_[i]) rebind(made_[i], tabs_[i].Object(series));
    for (std::size_t i = 0; i < ownedTabs_.size(); ++i)
        if (ownedEditSeries_[i]) rebind(ownedTabs_[i], &series);
    if (pointerEditor_) {
        // The pointer editor follows the series if it has no object or edits a series; if it was
        // given a bare pointer it keeps that.
        auto* edited = dynamic_cast<TChartSeries*>(pointerEditor_->Tag());
        if (!pointerEditor_->Tag() || edited) rebind(pointerEditor_, &series);
    }
}

void TSeriesEditorForm::PageChanged()
{
    TChartSeries* series = Series();
    if (!series || !pages_) return;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TSubEditorTab& tab = tabs_[i];
        QWidget* sheet = Built().Control(tab.Sheet);
        // Sheets not on screen are passed over, so their part of the series is not asked for until
        // the user opens them.
        if (!SheetShown(sheet, this)) continue;
        if (made_[i]) {
            // Only the colour may have changed meanwhile (the series' colour button).
            made_[i]->update();
            continue;
        }
        made_[i] = EmbedSubEditor(tab.Kind, tab.Object(*series), sheet);
    }
    if (colorButton_) colorButton_->update();
}

void TSeriesEditorForm::EditSeries(const std::function<void()>& change)
{
    // Changes made by a load are ignored. A change by the user is carried out first, then the
    // controls are loaded again to show what the series made of it.
    RunUnlessLoading(this, [this, change] {
        change();
        LoadUnderFlag();
    });
}
