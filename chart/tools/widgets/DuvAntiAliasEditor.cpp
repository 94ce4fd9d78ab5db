/*
 * Lets one check box edit either an anti-alias tool or the smoothing of a chart's canvas,
 * depending on what Tag holds. Loading and clicking both ask for the tool first and try the canvas
 * only when there is none. The filters button serves the tool alone: it draws the chart without
 * the tool's effect, hands that picture and the tool's filters to the filter editor, and
 * invalidates the chart if the filters' written bytes have changed.
 */
#include "chart/tools/widgets/DuvAntiAliasEditor.h"

#include <QCheckBox>
#include <QPushButton>

#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvAntiAlias.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& AntiAliasEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "AntiAliasEditor",
        .Caption = "Antialias",
        .DesignClient = {240, 72},
        .Edited = &TAntiAliasTool::StaticClass,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBAnti", .Caption = "&Anti-alias", .Place = {8, 10, 140, 20},
             .Unbound = "edits the tool, or the smoothing of the canvas of a chart the form edits"},
            {.Kind = K::Button, .Name = "BFilters", .Caption = "&Filters...", .Place = {8, 38, 90, 25}},
        },
    };
    return table;
}

// The filters as a chart file holds them: equal bytes, equal filters.
std::string FiltersBytes(TFilterItems& filters)
{
    TMemoryStream stream;
    TWriter writer(stream);
    TDuvPicture::WriteFilterItems(writer, filters);
    // The writer collects bytes in its own buffer; without the flush the end of the data could be
    // missing and two different filter lists could compare equal.
    writer.FlushBuffer();
    return stream.Bytes();
}

}  // namespace

TAntiAliasEditor::TAntiAliasEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(AntiAliasEditorTable());
    CBAnti = Built().Get<QCheckBox>("CBAnti");
    BFilters = Built().Get<QPushButton>("BFilters");
    connect(CBAnti, &QCheckBox::clicked, this, Guarded(this, &TAntiAliasEditor::CBAntiClick));
    connect(BFilters, &QPushButton::clicked, this, Guarded(this, &TAntiAliasEditor::BFiltersClick));
}

const TControlTable& TAntiAliasEditor::Table() { return AntiAliasEditorTable(); }

TAntiAliasTool* TAntiAliasEditor::Tool() const { return dynamic_cast<TAntiAliasTool*>(Tag()); }

TAntiAliasCanvas* TAntiAliasEditor::EditedCanvas() const
{
    auto* chart = dynamic_cast<TCustomDuvPanel*>(Tag());
    // Null when Tag is no chart or when the chart draws with another kind of canvas; loading and
    // clicking then leave everything as it is.
    return chart ? dynamic_cast<TAntiAliasCanvas*>(&chart->Canvas()) : nullptr;
}

void TAntiAliasEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (TAntiAliasTool* tool = Tool()) {
        SetCheckedQuietly(CBAnti, tool->AntiAlias());
        BFilters->setVisible(true);
    } else if (TAntiAliasCanvas* canvas = EditedCanvas()) {
        // The canvas stores the opposite of what the box shows: SmoothingOff true means unchecked.
        // CBAntiClick turns the value round again when writing.
        SetCheckedQuietly(CBAnti, !canvas->SmoothingOff());
        BFilters->setVisible(false);
    }
}

void TAntiAliasEditor::CBAntiClick()
{
    if (Loading()) return;
    if (TAntiAliasTool* tool = Tool())
        tool->SetAntiAlias(CBAnti->isChecked());
    else if (TAntiAliasCanvas* canvas = EditedCanvas()) {
        canvas->SetSmoothingOff(!CBAnti->isChecked());
        if (auto* chart = dynamic_cast<TCustomDuvPanel*>(Tag())) chart->Invalidate();
    }
}

void TAntiAliasEditor::BFiltersClick()
{
    TAntiAliasTool* tool = Tool();
    TCustomAxisPanel* chart = tool ? tool->ParentChart() : nullptr;
    if (!chart) return;
    const bool repaint = chart->AutoRepaint;
    // Keeps the switching of the tool and the edits in the dialog from repainting the chart one by
    // one. The guard restores the old value even when an exception leaves the method.
    chart->AutoRepaint = false;
    const TScopeGuard restoreRepaint([&] { chart->AutoRepaint = repaint; });
    // The picture the filters will work on: the chart as it is drawn without them.
    std::unique_ptr<QImage> picture;
    {
        const bool active = tool->Active();
        TDuvCustomTool* raw = tool;
        // The qualified name calls the base class version directly and bypasses any override in
        // the tool's class. The inner guard puts the old state back before the filter editor
        // opens.
        raw->TDuvCustomTool::SetActive(false);
        const TScopeGuard restoreActive([&] { raw->TDuvCustomTool::SetActive(active); });
        // Drawn afresh: the last paint's picture already went through the filters.
        picture = chart->RenderBitmap(clDefault, chart->GetPanelRect(), 0);
    }
    const std::string before = FiltersBytes(tool->Filters());
    EditPictureFilters(this, picture.get(), &tool->Filters());
    const bool changed = FiltersBytes(tool->Filters()) != before;
    picture.reset();
    // Restored ahead of Invalidate, because the outer guard acts only at the end of the method; it
    // then writes the same value once more.
    chart->AutoRepaint = repaint;
    if (changed) chart->Invalidate();
}

void DuvAntiAliasEditorInitialization()
{
    RegisterEditorFormClass("TAntiAliasEditor", &CreateEditorFormOf<TAntiAliasEditor>, &TAntiAliasEditor::Table());
}

void DuvAntiAliasEditorFinalization() { UnregisterEditorFormClass("TAntiAliasEditor"); }
