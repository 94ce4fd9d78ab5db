#include "chart/editor/ChartEditorModules.h"

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvFilterGallery.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvProCo.h"
#include "chart/editor/DuvSelectList.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvThemes.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"

namespace {

TChartEditorFormServices editorServices;
TChartEditorServices* servicesBefore = nullptr;

}  // namespace

bool TChartEditorFormServices::EditGradient(TComponent*, TDuvGradient& gradient)
{
    return ::EditGradient(nullptr, &gradient);
}

bool TChartEditorFormServices::EditPictureFilters(QWidget* owner, const QImage& picture, TFilterItems& filters)
{
    return ::EditPictureFilters(owner, &picture, &filters);
}

void TChartEditorFormServices::EditChart(TComponent*, TCustomChart& chart) { ::EditChart(nullptr, &chart); }

void TChartEditorFormServices::ExecuteChartComponent(TComponent& component)
{
    if (auto* editor = dynamic_cast<TCustomChartEditor*>(&component)) editor->Execute();
}

bool TChartEditorFormServices::EmbedPenEditor(QWidget* parent, TDuvPen& pen)
{
    TPenDialog::Embed(&pen, parent);
    return true;
}

// The texts come first: everything after registers references to them.
void InitializeChartEditorModules()
{
    DuvProCoInitialization();
    DuvGalleryPanelInitialization();
    DuvThemesInitialization();
    DuvPenDlgInitialization();
    DuvEdiGradInitialization();
    DuvShadowEditorInitialization();
    DuvBrushDlgInitialization();
    DuvFiltersEditorInitialization();
    DuvFilterGalleryInitialization();
    DuvBackImageInitialization();
    DuvSourceEditInitialization();
    DuvSelectListInitialization();
    DuvEditChaInitialization();
    DuvEditInitialization();
    servicesBefore = InstallChartEditorServices(&editorServices);
}

void FinalizeChartEditorModules()
{
    if (&ChartEditorServices() == &editorServices) InstallChartEditorServices(servicesBefore);
    servicesBefore = nullptr;
    DuvEditFinalization();
    DuvEditChaFinalization();
    DuvLisBFinalization();
    DuvSelectListFinalization();
    DuvSourceEditFinalization();
    DuvBackImageFinalization();
    DuvFilterGalleryFinalization();
    DuvFiltersEditorFinalization();
    DuvBrushDlgFinalization();
    DuvShadowEditorFinalization();
    DuvEdiGradFinalization();
    DuvPenDlgFinalization();
    DuvThemesFinalization();
    DuvProCoFinalization();
}
