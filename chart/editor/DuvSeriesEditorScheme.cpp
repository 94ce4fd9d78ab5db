#include "chart/editor/DuvSeriesEditorScheme.h"

#include <QCheckBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/RuRazaziSeries.h"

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

void ShowDefaultColorBox(QCheckBox* box, bool automatic)
{
    SetCheckedQuietly(box, automatic);
    box->setEnabled(!automatic);
}

TSeriesEditorForm::TSeriesEditorForm(QWidget* owner, const TControlTable& table, const char* pages,
                                     const char* colorButton, std::vector<TSubEditorTab> tabs,
                                     std::string pointerCaption)
    : TDuvEditorForm(owner), tabs_(std::move(tabs)), made_(tabs_.size()), pointerCaption_(std::move(pointerCaption))
{
    BuildControls(table);
    SetAlign(alClient);
    if (*colorButton) {
        colorButton_ = Built().Get<TButtonColor>(colorButton);
        // An automatic colour shows as the colour the series draws in.
        colorButton_->OnGetColor = [this] { return Series() ? Series()->GetSeriesColor() : clNone; };
    }
    Binder()->OnWritten = [this](const TControlRow& row) {
        Written(row);
        LoadUnderFlag();
    };
    if (!*pages) return;
    pages_ = Built().Get<QTabWidget>(pages);
    pages_->setCurrentIndex(0);
    connect(pages_, &QTabWidget::currentChanged, this, [this] { RunUnlessLoading(this, [this] { PageChanged(); }); });
}

TSeriesEditorForm::~TSeriesEditorForm()
{
    // The pointer tab belongs to this editor: inside a series page its sheet goes with it.
    if (!pointerEditor_) return;
    QWidget* sheet = pointerEditor_->parentWidget();
    const bool inHost = sheet && qobject_cast<QStackedWidget*>(sheet->parentWidget());
    delete pointerEditor_.data();
    if (inHost) delete sheet;
}

TChartSeries* TSeriesEditorForm::Series() const { return dynamic_cast<TChartSeries*>(Tag()); }

TDuvEditorForm* TSeriesEditorForm::SubEditor(const std::string& sheet) const
{
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (sheet == tabs_[i].Sheet) return made_[i];
    return nullptr;
}

void TSeriesEditorForm::FormShow()
{
    TChartSeries* series = Series();
    if (!series) return;
    if (colorButton_) colorButton_->LinkProperty(series, "SeriesColor");
    TDuvEditorForm::FormShow();
    if (!pointerCaption_.empty() && !pointerInserted_) {
        pointerInserted_ = true;
        pointerEditor_ = InsertPointerEditorTab(this, series, pointerCaption_);
        PointerTabMade(*pointerEditor_);
    }
    if (colorButton_) colorButton_->update();
}

void TSeriesEditorForm::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (Series()) LoadSeries();
}

void TSeriesEditorForm::PageChanged()
{
    TChartSeries* series = Series();
    if (!series || !pages_) return;
    QWidget* page = pages_->currentWidget();
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const TSubEditorTab& tab = tabs_[i];
        QWidget* sheet = Built().Control(tab.Sheet);
        if (sheet != page) continue;
        if (made_[i]) {
            // Only the colour may have changed meanwhile (the series' colour button).
            made_[i]->update();
            return;
        }
        TPersistent* object = tab.Object(*series);
        switch (tab.Kind) {
        case TSubEditorKind::Pen: made_[i] = TPenDialog::Embed(dynamic_cast<TPen*>(object), sheet); break;
        case TSubEditorKind::Pattern: made_[i] = TBrushDialog::Embed(dynamic_cast<TDuvBrush*>(object), sheet); break;
        case TSubEditorKind::Shadow:
            made_[i] = TDuvShadowEditor::Embed(dynamic_cast<TDuvShadow*>(object), sheet);
            break;
        case TSubEditorKind::Font: {
            TDuvFontEditor* editor = EmbedFontEditor(sheet);
            editor->RefreshControls(object);
            made_[i] = editor;
            break;
        }
        }
        return;
    }
    if (colorButton_) colorButton_->update();
}

void TSeriesEditorForm::EditSeries(const std::function<void()>& change)
{
    RunUnlessLoading(this, [this, change] {
        change();
        LoadUnderFlag();
    });
}
