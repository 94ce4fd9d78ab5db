/*
 * Runs the Marks side of the series page: it loads the controls from the edited series' marks,
 * writes changes back, and offers a gallery of ready-made looks. The current row of the children
 * list decides which shape the text controls act on, so loading, editing and the format editor all
 * go through the same row lookup. Format editors are made when their tab is shown and freed when
 * the row or series changes, which has to happen before the shape they edit goes away. Gallery
 * thumbnails copy their looks from a template chart, and choosing one copies its marks onto the
 * series. Writes from controls are skipped while the page is loading.
 */
#include "chart/editor/DuvEdiSeriMarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

// Pairs a check box with the getter and setter of its marks property. Loading and clicking both
// walk this table, so one row covers both directions. The list is built once, at the first call.
const std::vector<TMarksFlag>& MarksFlags()
{
    static const std::vector<TMarksFlag> flags{
        {&TFormDuvSeries::CBOnTop, [](const TSeriesMarks& m) { return m.OnTop(); },
         [](TSeriesMarks& m, bool v) { m.SetOnTop(v); }},
        {&TFormDuvSeries::CBFontSeriesColor, [](const TSeriesMarks& m) { return m.FontSeriesColor(); },
         [](TSeriesMarks& m, bool v) { m.SetFontSeriesColor(v); }},
    };
    return flags;
}

namespace {

bool MultiLineStyle(int style)
{
    return style == smsLabelPercent || style == smsLabelValue || style == smsPercentTotal ||
           style == smsLabelPercentTotal || style == smsXY;
}

// ---------------------------------------------------------------- the marks looks

void AddStops(TDuvGradient& gradient, const std::vector<std::pair<TColor, double>>& stops)
{
    TDuvGradientColors* colors = gradient.GetColors();
    // Existing stops are dropped first, so the gradient holds exactly the listed ones. Offsets are
    // fractions along the gradient, such as 0, 0.5 and 1 for three evenly spaced colours.
    colors->Clear();
    for (const auto& [color, offset] : stops) colors->AddStop(color, 0, offset);
}

}  // namespace

// Reads the style of the series' own marks, so the style of a child item doesn't affect the
// answer. An object that is not a chart series gives false.
bool MultiLineMarks(TObject& series)
{
    auto* shown = dynamic_cast<TChartSeries*>(&series);
    return shown && MultiLineStyle(shown->Marks().Style());
}

// Expects an empty chart: the looks are set through series indexes 0 to 5, which match creation
// order only if nothing was there before.
void BuildMarksTemplates(TCustomChart& chart)
{
    const char* titles[] = {"Business", "Cream", "Ocean", "Dark", "Hot", "Wine"};
    for (int i = 0; i < 9; ++i) {
        auto* series = new TBarSeries(&chart);
        series->HiddenFromLists = true;
        series->SetParentChart(&chart);
        // Only the first six series are active, and the gallery skips inactive ones. The same
        // limit keeps the index within the six titles.
        series->SetActive(i < 6);
        if (i < 6) series->SetTitle(titles[i]);
    }
    auto marks = [&chart](int i) -> TSeriesMarks& { return static_cast<TChartSeries*>(chart.GetSeries(i))->Marks(); };
    {
        TSeriesMarks& m = marks(0);
        m.GetGradient()->SetVisible(true);
        m.Font()->SetHeight(-20);
    }
    marks(1).Frame()->SetVisible(false);
    {
        TSeriesMarks& m = marks(2);
        m.Font()->SetColor(clWhite);
        m.Font()->SetHeight(-13);
        m.Frame()->SetColor(clWhite);
        m.Frame()->SetWidth(2);
        m.Brush().SetBackColor(clNavy);
        m.SetColor(clNavy);
    }
    {
        TSeriesMarks& m = marks(3);
        m.Font()->SetColor(clSilver);
        m.Brush().SetBackColor(clBlack);
        m.SetColor(clBlack);
        m.GetEmboss()->SetVisible(true);
        m.GetShadow()->SetColor(8487297);
        m.GetSymbol()->SetVisible(true);
    }
    {
        TSeriesMarks& m = marks(4);
        TDuvGradient* gradient = m.GetGradient();
        gradient->SetVisible(true);
        gradient->SetDirection(gdTopBottom);
        AddStops(*gradient, {{clRed, 0}, {819443, 0.5}, {clYellow, 1}});
        m.Font()->SetColor(159);
        m.Font()->SetName("Tahoma");
        m.Font()->SetStyle(TFontStyles{fsBold, fsItalic});
        m.Frame()->SetColor(33023);
        m.SetRoundSize(14);
    }
    {
        TSeriesMarks& m = marks(5);
        TDuvGradient* gradient = m.GetGradient();
        gradient->SetVisible(true);
        AddStops(*gradient, {{clSilver, 0}, {8545393, 1.0 / 3}, {4461420, 2.0 / 3}, {clWhite, 1}});
        m.Font()->SetHeight(-25);
        TDuvGradient* font = m.Font()->GetGradient();
        font->SetVisible(true);
        AddStops(*font, {{clSilver, 0}, {clWhite, 0.5}, {clGray, 1}});
        m.SetRoundSize(23);
    }
}

// ---------------------------------------------------------------- Marks

void TFormDuvSeries::ShowMarksValues()
{
    TSeriesMarks& marks = series_->Marks();
    for (const TMarksFlag& flag : MarksFlags()) SetCheckedQuietly(this->*flag.Box, flag.Get(marks));
    SetCheckedQuietly(CBAllVisible, AllMarksVisible());
    LoadMarkRow();
}

// Row 0, no selection (-1) and a row beyond the children all give the marks themselves. Otherwise
// row r maps to child r-1, so row 3 edits child 2. Callers must have a series.
TDuvCustomShape* TFormDuvSeries::MarkRowShape() const
{
    TSeriesMarks& marks = series_->Marks();
    const int row = LBChildren->currentRow();
    if (row <= 0 || row > marks.Children()->Count()) return &marks;
    return marks.Children()->Get(row - 1)->Shape();
}

void TFormDuvSeries::LoadMarkRow()
{
    TDuvCustomShape* shape = MarkRowShape();
    const bool child = shape != &series_->Marks();
    if (auto* markShape = dynamic_cast<TSeriesMarkShape*>(shape))
        SetIndexQuietly(RGMarkStyle, static_cast<int>(markShape->Style()));
    if (auto* text = dynamic_cast<TCustomTextShape*>(shape)) {
        // Combo order is left, right, centre. CBTextAlignChange holds the inverse table, and the
        // two must stay in step.
        const TAlignment align = text->TextAlignment();
        SetIndexQuietly(CBTextAlign, align == taLeftJustify ? 0 : align == taRightJustify ? 1 : 2);
    }
    SetCheckedQuietly(CBMarkChildVisible, shape->Visible());
    CBMarkChildVisible->setEnabled(child);
    BDelete->setEnabled(child);
    // Follows the series' marks even when a child row is selected, because MultiLineMarks ignores
    // children.
    Built().Control("CBMultiLine")->setEnabled(MultiLineMarks(*series_));
}

void TFormDuvSeries::PageControlMarksChange()
{
    if (!series_) return;
    QWidget* page = PageControlMarks->currentWidget();
    if (page == TabMarksText) {
        // The list is filled before the format editor is made, since that editor is chosen by the
        // current row.
        FillMarkChildren();
        PageMarksItemsChange();
    } else if (page == TabMarksGallery) {
        FillMarksGallery();
    } else if (page == TabSheet2) {
        // This tab holds a nested tab control, so the inner page is the one whose editor is
        // needed.
        partEditors_.Visit(PageArrows->currentWidget());
    } else {
        partEditors_.Visit(page);
    }
}

void TFormDuvSeries::FillMarkChildren()
{
    // The list is rebuilt only when the series differs from the one it was filled for, so
    // returning to the tab keeps the selected row.
    if (childrenOf_.Get() == series_.Get()) return;
    ForgetMarkChildren();
    // Must follow ForgetMarkChildren, which clears this field.
    childrenOf_ = series_.Get();
    TSeriesMarks& marks = series_->Marks();
    const QSignalBlocker blocker(LBChildren);
    for (int i = 0; i < marks.Children()->Count(); ++i)
        LBChildren->addItem(QString::fromStdString(TranslateString("Item") + " " + std::to_string(i)));
    LBChildren->setCurrentRow(0);
    LoadMarkRow();
}

// Row 0 stays in the list; only the child rows below it are removed.
void TFormDuvSeries::ForgetMarkChildren()
{
    FreeMarksFormatEditor();
    childrenOf_ = nullptr;
    const QSignalBlocker blocker(LBChildren);
    while (LBChildren->count() > 1) delete LBChildren->takeItem(LBChildren->count() - 1);
    LBChildren->setCurrentRow(0);
}

void TFormDuvSeries::FreeMarksFormatEditor()
{
    delete marksShapeEditor_;
    // This is a plain pointer and has to be cleared by hand, while childEditor_ is a QPointer and
    // becomes null when its form is deleted.
    marksShapeEditor_ = nullptr;
    if (childEditor_) delete childEditor_.data();
}

void TFormDuvSeries::LBChildrenClick()
{
    if (!series_) return;
    // PageMarksItemsChange keeps an editor that already exists, so without this the previous row's
    // shape would stay in the editor.
    FreeMarksFormatEditor();
    LoadMarkRow();
    PageMarksItemsChange();
}

// Makes the format editor on demand, and only while its tab is open. The marks get the general
// shape editor; a child gets the form registered under its editor class name, or the general one
// when there is none.
void TFormDuvSeries::PageMarksItemsChange()
{
    if (!series_ || PageMarksItems->currentWidget() != TabMarksFormat) return;
    if (marksShapeEditor_ || childEditor_) return;
    TDuvCustomShape* shape = MarkRowShape();
    if (shape == &series_->Marks()) {
        marksShapeEditor_ = TFormDuvShape::CreateForShape(this, shape, TabMarksFormat);
        marksShapeEditor_->PC1->setTabVisible(marksShapeEditor_->PC1->indexOf(marksShapeEditor_->TabChildren), false);
        return;
    }
    TDuvEditorForm* editor = CreateEditorFormByName(shape->GetEditorClassName(), this);
    if (!editor) editor = new TFormDuvShape(this);
    if (auto* text = dynamic_cast<TTextShapeEditor*>(editor))
        text->PageControl1->setTabVisible(text->PageControl1->indexOf(text->TabFormat), false);
    editor->SetAlign(alClient);
    editor->RefreshControls(shape);
    EmbedFormWithTag(editor, TabMarksFormat, shape);
    childEditor_ = editor;
}

void TFormDuvSeries::BAddClick()
{
    if (!series_) return;
    TSeriesMarks& marks = series_->Marks();
    // Existing children are listed before the new one is added. With two children and an unfilled
    // list, filling afterwards would list three and the append below would make a fourth row.
    FillMarkChildren();
    marks.Children()->Add();
    LBChildren->addItem(QString::fromStdString(TranslateString("Item") + " " + std::to_string(marks.Children()->Count() - 1)));
    LBChildren->setCurrentRow(LBChildren->count() - 1);
    series_->RequestRepaint();
}

void TFormDuvSeries::BDeleteClick()
{
    const int row = LBChildren->currentRow();
    // Row 0 stands for the marks themselves and can't be deleted.
    if (!series_ || row <= 0) return;
    if (!ConfirmDelete(LBChildren->item(row)->text().toStdString(), this)) return;
    // The editor is bound to the child's shape, so it goes before the child does.
    FreeMarksFormatEditor();
    series_->Marks().Children()->Delete(row - 1);
    {
        // Removing a row can move the selection and signal it halfway through. With signals
        // blocked, LBChildrenClick below runs once, on the final row. Deleting row 2 of rows 0 to
        // 2 selects row 1.
        const QSignalBlocker blocker(LBChildren);
        delete LBChildren->takeItem(row);
        LBChildren->setCurrentRow(std::min(row, LBChildren->count() - 1));
    }
    LBChildrenClick();
    series_->RequestRepaint();
}

void TFormDuvSeries::RGMarkStyleClick()
{
    if (!Writable()) return;
    if (auto* shape = dynamic_cast<TSeriesMarkShape*>(MarkRowShape()))
        shape->SetStyle(static_cast<TSeriesMarksStyle>(RGMarkStyle->currentIndex()));
    Built().Control("CBMultiLine")->setEnabled(MultiLineMarks(*series_));
    series_->RequestRepaint();
}

void TFormDuvSeries::CBTextAlignChange()
{
    if (!Writable()) return;
    const TAlignment aligns[] = {taLeftJustify, taRightJustify, taCenter};
    // The clamp turns an empty selection (-1) into index 0, left alignment.
    if (auto* text = dynamic_cast<TCustomTextShape*>(MarkRowShape()))
        text->SetTextAlignment(aligns[std::clamp(CBTextAlign->currentIndex(), 0, 2)]);
}

void TFormDuvSeries::CBMarkChildVisibleClick()
{
    if (Writable()) MarkRowShape()->SetVisible(CBMarkChildVisible->isChecked());
}

void TFormDuvSeries::MarksBoxClick(QCheckBox* box)
{
    if (!Writable()) return;
    for (const TMarksFlag& flag : MarksFlags())
        if (this->*flag.Box == box) flag.Set(series_->Marks(), box->isChecked());
}

// One series with hidden marks is enough for false. A series without a chart answers for itself
// alone.
bool TFormDuvSeries::AllMarksVisible() const
{
    TCustomAxisPanel* chart = series_ ? series_->ParentChart() : nullptr;
    if (!chart) return series_ && series_->MarksVisible();
    for (int i = 0; i < chart->CountSeries(); ++i)
        if (!chart->GetSeries(i)->MarksVisible()) return false;
    return true;
}

// Applies to each series in the chart, not just the edited one.
void TFormDuvSeries::CBAllVisibleClick()
{
    if (!Writable()) return;
    if (TCustomAxisPanel* chart = series_->ParentChart())
        for (int i = 0; i < chart->CountSeries(); ++i) chart->GetSeries(i)->SetMarksVisible(CBAllVisible->isChecked());
}


// ---------------------------------------------------------------- marks gallery

void TFormDuvSeries::FillMarksGallery()
{
    TChartSeries* s = series_.Get();
    auto setUp = [s](TGalleryChart* chart, const TSeriesMarks& look) {
        TPointSeries* point = nullptr;
        if (chart->CountSeries() > 0) {
            point = static_cast<TPointSeries*>(chart->GetSeries(0));
        } else {
            point = new TPointSeries(chart);
            point->SetParentChart(chart);
            point->SetSeriesColor(clSilver);
            point->Pointer().SetVisible(false);
            if (s->PointCount() > 0) {
                std::string label;
                s->GetPointLabel(0, label);
                point->AddPointY(s->GetMandatoryValue(0), label);
            } else {
                point->AddPointY(123, "Text");
            }
        }
        point->Marks().Assign(&look);
        // Shown even if the source marks are hidden, otherwise the thumbnail would have no look to
        // display.
        point->Marks().SetVisible(true);
    };
    if (MarksGallery->Charts().Count() > 0) {
        setUp(MarksGallery->GetChart(0), s->Marks());
        return;
    }
    // Ignores selection changes during the fill, so selecting the first chart below can't write to
    // the series' marks. The guard resets the flag on every exit.
    fillingGallery_ = true;
    const TScopeGuard filled([this] { fillingGallery_ = false; });
    MarksGallery->SetView3D(false);
    MarksGallery->ClearCharts();
    auto add = [&](const std::string& title, const TSeriesMarks& look) {
        auto* chart = new TGalleryChart(MarksGallery->ChartOwner());
        MarksGallery->Charts().Add(chart);
        MarksGallery->PrepareChart(chart, false);
        chart->SetView3D(false);
        chart->SetAxisVisible(false);
        chart->Walls()->SetVisible(false);
        chart->Title()->Lines().SetText(title);
        setUp(chart, look);
        chart->SetParentWidget(MarksGallery->ContentWidget());
        chart->Host()->setToolTip(QString::fromStdString(title));
    };
    add(TranslateString("Default"), s->Marks());
    for (int i = 0; i < chartMarks_->CountSeries(); ++i) {
        auto* look = static_cast<TChartSeries*>(chartMarks_->GetSeries(i));
        if (look->Active()) add(look->Title(), look->Marks());
    }
    MarksGallery->ArrangeCharts();
    MarksGallery->SelectChart(MarksGallery->GetChart(0));
}

void TFormDuvSeries::MarksGalleryChangeChart(TObject*) { RunHandler([this] { MarksGalleryChange(); }); }

void TFormDuvSeries::MarksGalleryChange()
{
    if (fillingGallery_ || !series_ || !MarksGallery->SelectedChart) return;
    auto* chosen = static_cast<TChartSeries*>(MarksGallery->SelectedChart->GetSeries(0));
    TSeriesMarks& marks = series_->Marks();
    // Thumbnail marks are always visible, so the copy would switch on hidden marks. The series'
    // own setting is saved and put back.
    const bool visible = marks.Visible();
    marks.Assign(&chosen->Marks());
    marks.SetVisible(visible);
    // The copy replaced the parts the editors show.
    if (marksShapeEditor_) marksShapeEditor_->RefreshControls(MarkRowShape());
    if (TFormDuvShape* symbol = SymbolEditor()) symbol->RefreshControls(marks.GetSymbol());
    if (TMarginsEditor* margins = MarginsEditor()) margins->RefreshControls(marks.Margins());
    LoadUnderFlag();
    // With the gallery open this refreshes the "Default" thumbnail, which then shows the look just
    // chosen.
    PageControlMarksChange();
}
