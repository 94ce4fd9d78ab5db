/*
 * Connects the chart code to the editor dialogs. Requests for an editor arrive at a single
 * TChartEditorFormServices object, whose methods pass them on to the matching dialog or embedded
 * form, mostly turning references into the pointers those expect. InitializeChartEditorModules
 * prepares the editor modules one after another and installs that object last;
 * FinalizeChartEditorModules withdraws it first and then takes the modules down in the opposite
 * direction. The two are meant to be called as a pair, since the services that were installed
 * before are kept between them and put back at the end.
 */
#include "chart/editor/ChartEditorModules.h"

#include "chart/editor/DuvADXFuncEditor.h"
#include "chart/editor/DuvAlligatorFuncEditor.h"
#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvArrowEdi.h"
#include "chart/editor/DuvAreaEdit.h"
#include "chart/editor/DuvAvgFuncEditor.h"
#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvBaseFuncEdit.h"
#include "chart/editor/DuvBollingerEditor.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvBubbleEdit.h"
#include "chart/editor/DuvCCIFunction.h"
#include "chart/editor/DuvCLVFunction.h"
#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvCustEdit.h"
#include "chart/editor/DuvCustomFuncEditor.h"
#include "chart/editor/DuvCompressOHLC.h"
#include "chart/editor/DuvCurveFittingEditor.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdi3D.h"
#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvEdiPage.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiPeri.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvEdiWall.h"
#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvExpAveFuncEdit.h"
#include "chart/editor/DuvFLineEdi.h"
#include "chart/editor/DuvFilterGallery.h"
#include "chart/editor/DuvGDIPlusEditor.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/editor/DuvFrames.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGanttEdi.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvMACDFuncEdit.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMoneyFlowFuncEdit.h"
#include "chart/editor/DuvMovAveFuncEdit.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvOBVFunction.h"
#include "chart/editor/DuvPVOFunction.h"
#include "chart/editor/DuvPieEdit.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/EditChart.h"
#include "chart/editor/DuvRMSFuncEdit.h"
#include "chart/editor/DuvRVIFuncEditor.h"
#include "chart/editor/DuvSAR.h"
#include "chart/editor/DuvSelectList.h"
#include "chart/editor/DuvShapeEdi.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvSmoothFuncEdit.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvStackBarEdit.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/editor/DuvSubsetEditor.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/editor/DuvThemes.h"
#include "chart/editor/DuvVisualsEditor.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvPen.h"

namespace {

// The one object that is installed. It has static storage, so the installed pointer stays valid
// between the two calls, and its address is how finalization recognises its own installation.
TChartEditorFormServices editorServices;
// What was installed before editorServices, kept so that it can be put back; null before
// initialization and again after finalization.
TChartEditorServices* servicesBefore = nullptr;

}  // namespace

// The component is not passed on; the dialog gets a null owner. The leading :: is required here
// and in the methods below that share a name with a free function: without it the name would find
// the member itself and hide the free function.
bool TChartEditorFormServices::EditGradient(TComponent*, TDuvGradient& gradient)
{
    return ::EditGradient(nullptr, &gradient);
}

// The picture is passed as const, so just the filter list can be changed through these arguments;
// the bool is the dialog's own answer.
bool TChartEditorFormServices::EditPictureFilters(QWidget* owner, const QImage& picture, TFilterItems& filters)
{
    return ::EditPictureFilters(owner, &picture, &filters);
}

// As with EditGradient, the component is left unused and the dialog gets a null owner.
void TChartEditorFormServices::EditChart(TComponent*, TCustomChart& chart) { ::EditChart(nullptr, &chart); }

void TChartEditorFormServices::ExecuteChartComponent(TComponent& component)
{
    // The caller hands over a plain component, so its real type is tested at run time. A component
    // that is not a TCustomChartEditor is ignored without any message.
    if (auto* editor = dynamic_cast<TCustomChartEditor*>(&component)) editor->Execute();
}

bool TChartEditorFormServices::EmbedPenEditor(QWidget* parent, TDuvPen& pen)
{
    // The pen comes first and the parent second here, while TFormDuvPanel::Embed takes the parent
    // first. The true below does not depend on what Embed answers; it tells the caller that this
    // service provides an editor.
    TPenDialog::Embed(&pen, parent);
    return true;
}

bool TChartEditorFormServices::EmbedPanelEditor(QWidget* parent, TCustomDuvPanel& panel)
{
    TFormDuvPanel::Embed(parent, &panel);
    return true;
}

// Works in two steps: the free function makes the editor inside parent without knowing the font,
// and RefreshControls then hands it over. Without the second step the controls would not be given
// this font. The answer is true whenever the call returns.
bool TChartEditorFormServices::EmbedFontEditor(QWidget* parent, TFont& font)
{
    ::EmbedFontEditor(parent)->RefreshControls(&font);
    return true;
}

bool TChartEditorFormServices::EditFont(QWidget* owner, TFont& font) { return ::EditFont(owner, &font); }

// The shape is passed twice: once when the tabs are added to target, and again to RefreshControls,
// so that the controls show its current values before the caller goes on.
bool TChartEditorFormServices::AddShapeEditorTabs(QTabWidget* target, TDuvCustomShape& shape)
{
    ::AddShapeEditorTabs(target, &shape)->RefreshControls(&shape);
    return true;
}

// The cursor travels by value: the number passed in is the starting choice and the result is the
// number to use, so the caller has to store it.
int TChartEditorFormServices::EditCursor(TComponent* component, int cursor)
{
    return TMouseCursorEdit::EditCursor(component, cursor);
}

// The lines are passed by reference, so edits reach the caller's own list; readOnly is handed on
// unchanged.
bool TChartEditorFormServices::EditStrings(QWidget* owner, TStringList& lines, bool readOnly)
{
    return ::EditStrings(owner, lines, readOnly);
}

bool TChartEditorFormServices::EditText(QWidget* owner, std::string& text, bool readOnly)
{
    return ::EditText(owner, text, readOnly);
}

std::vector<std::string> TChartEditorFormServices::ValueFormatPresets() const { return DefaultNumberFormats(); }

// The stored format uses '.' and ','; the editor works in the locale's separators.
bool TChartEditorFormServices::EditValueFormat(QWidget* owner, std::string& format)
{
    // The editor writes into a separate string, so the caller's format is left untouched when
    // EditFormat answers false.
    std::string result;
    // Where the locale has ',' for decimals and '.' for thousands, a stored "#,##0.00" is offered
    // as "#.##0,00".
    if (!TFormatEditor::EditFormat(owner, NumberTextToLocale(format), result, true)) return false;
    // The reverse step: the accepted "#.##0,00" is stored as "#,##0.00" again. Leaving it out
    // would store a format that depends on the locale of the user who edited it.
    format = NumberTextFromLocale(result);
    return true;
}

// Answers the form itself rather than a result, unlike the Edit methods, so the caller decides
// what happens with it next.
TDuvEditorForm* TChartEditorFormServices::CreatePenDialog(QWidget* control, TPen& pen, bool hideColor)
{
    return ::CreatePenDialog(control, &pen, hideColor);
}

TDuvEditorForm* TChartEditorFormServices::CreateGradientEditor(QWidget* control, TCustomDuvGradient& gradient,
                                                              bool endColorHidden)
{
    // The last argument is fixed at false, and callers of this service have no way to change it;
    // endColorHidden is the one option they control.
    return ::CreateGradientEditor(control, &gradient, endColorHidden, false);
}

TDuvEditorForm* TChartEditorFormServices::EmbedGradientEditor(QWidget* parent, TCustomDuvGradient& gradient)
{
    // The gradient goes first and the parent second, the opposite of this method's own parameters.
    return TDuvGradientEditor::Embed(&gradient, parent);
}

// The chart goes in by reference and the series comes back as a pointer, so the caller should be
// ready for null when nothing was added.
TChartSeries* TChartEditorFormServices::AddSeriesFromGallery(QWidget* owner, TCustomChart& chart)
{
    return ::AddSeriesFromGallery(owner, chart);
}

// The series is a reference to the caller's pointer, so the gallery can put another series in its
// place. Callers should use that variable after the call and not an older copy of the pointer.
const TClassInfo* TChartEditorFormServices::ChangeSeriesGallery(QWidget* owner, TChartSeries*& series)
{
    return ::ChangeSeriesGallery(owner, series);
}

void TChartEditorFormServices::EditTool(QWidget* owner, TDuvCustomTool& tool) { ShowToolEditor(owner, &tool); }

// The texts come first: everything after registers references to them.
void InitializeChartEditorModules()
{
    // Has to stay at the top of the list. A new module that registers texts belongs somewhere
    // below it, with its finalization at the mirrored place in FinalizeChartEditorModules.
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
    DuvMouseCursorInitialization();
    DuvEdiFontInitialization();
    DuvMarginsInitialization();
    DuvFormattingInitialization();
    DuvAxMaxMinInitialization();
    DuvAxisIncrInitialization();
    DuvEdiAxisInitialization();
    DuvCustomShapeEditorInitialization();
    DuvStringsEditorInitialization();
    DuvTextShapeEditorInitialization();
    DuvVisualsEditorInitialization();
    DuvSourceEditInitialization();
    DuvSelectListInitialization();
    DuvBaseFuncEditInitialization();
    DuvEdiPeriInitialization();
    DuvSARInitialization();
    DuvPVOFunctionInitialization();
    DuvCCIFunctionInitialization();
    DuvOBVFunctionInitialization();
    DuvCLVFunctionInitialization();
    DuvExpAveFuncEditInitialization();
    DuvRMSFuncEditInitialization();
    DuvBollingerEditorInitialization();
    DuvAlligatorFuncEditorInitialization();
    DuvAvgFuncEditorInitialization();
    DuvCustomFuncEditorInitialization();
    DuvRVIFuncEditorInitialization();
    DuvMoneyFlowFuncEditInitialization();
    DuvMACDFuncEditInitialization();
    DuvCompressOHLCInitialization();
    DuvSmoothFuncEditInitialization();
    DuvMovAveFuncEditInitialization();
    DuvADXFuncEditorInitialization();
    DuvCurveFittingEditorInitialization();
    DuvSubsetEditorInitialization();
    DuvFuncEditInitialization();
    DuvEdiGeneInitialization();
    DuvEdiPaneInitialization();
    DuvEdi3DInitialization();
    DuvEdiPageInitialization();
    DuvEdiWallInitialization();
    DuvEdiTitlInitialization();
    DuvEditChaInitialization();
    DuvEdiSeriInitialization();
    DuvPoEdiInitialization();
    DuvCustEditInitialization();
    DuvAreaEditInitialization();
    DuvFLineEdiInitialization();
    DuvArrowEdiInitialization();
    DuvBubbleEditInitialization();
    DuvGanttEdiInitialization();
    DuvShapeEdiInitialization();
    DuvFramesInitialization();
    DuvCircledEditInitialization();
    DuvPieEditInitialization();
    DuvStackBarEditInitialization();
    DuvBarEditInitialization();
    DuvSymbolEditorInitialization();
    DuvEdiLegeInitialization();
    DuvThemeEditorInitialization();
    DuvGDIPlusEditorInitialization();
    DuvEditInitialization();
    DuvGallyInitialization();
    DuvEditToolsInitialization();
    // Installed after the whole list has run, so a request that comes through the services finds
    // the editor modules prepared. Run this once per finalization: a second run in a row would
    // save editorServices itself as the earlier services, and the real earlier ones would be lost.
    servicesBefore = InstallChartEditorServices(&editorServices);
}

void FinalizeChartEditorModules()
{
    // Withdrawn before any module is taken down, so no new request is sent to a module that has
    // gone. The test leaves other services in place if somebody installed them after this object;
    // putting the old ones back would then remove theirs.
    if (&ChartEditorServices() == &editorServices) InstallChartEditorServices(servicesBefore);
    // Cleared in either case, so no pointer to services that may be gone is kept for a later
    // round.
    servicesBefore = nullptr;
    // From here on, the modules found in both lists follow in exactly the reverse of their
    // initialization order, so a module that builds on an earlier one is taken down before it.
    // Moving a call in one list means moving it in the other.
    DuvEditToolsFinalization();
    DuvGallyFinalization();
    DuvEditFinalization();
    DuvGDIPlusEditorFinalization();
    DuvThemeEditorFinalization();
    DuvEdiLegeFinalization();
    DuvSymbolEditorFinalization();
    DuvBarEditFinalization();
    DuvStackBarEditFinalization();
    DuvPieEditFinalization();
    DuvCircledEditFinalization();
    DuvFramesFinalization();
    DuvShapeEdiFinalization();
    DuvGanttEdiFinalization();
    DuvBubbleEditFinalization();
    DuvArrowEdiFinalization();
    DuvFLineEdiFinalization();
    DuvAreaEditFinalization();
    DuvCustEditFinalization();
    DuvPoEdiFinalization();
    DuvEdiSeriFinalization();
    DuvEditChaFinalization();
    DuvEdiTitlFinalization();
    DuvEdiWallFinalization();
    DuvEdiPageFinalization();
    DuvEdi3DFinalization();
    DuvEdiPaneFinalization();
    DuvEdiGeneFinalization();
    DuvLisBFinalization();
    DuvFuncEditFinalization();
    DuvSubsetEditorFinalization();
    DuvCurveFittingEditorFinalization();
    DuvADXFuncEditorFinalization();
    DuvMovAveFuncEditFinalization();
    DuvSmoothFuncEditFinalization();
    DuvCompressOHLCFinalization();
    DuvMACDFuncEditFinalization();
    DuvMoneyFlowFuncEditFinalization();
    DuvRVIFuncEditorFinalization();
    DuvCustomFuncEditorFinalization();
    DuvAvgFuncEditorFinalization();
    DuvAlligatorFuncEditorFinalization();
    DuvBollingerEditorFinalization();
    DuvRMSFuncEditFinalization();
    DuvExpAveFuncEditFinalization();
    DuvCLVFunctionFinalization();
    DuvOBVFunctionFinalization();
    DuvCCIFunctionFinalization();
    DuvPVOFunctionFinalization();
    DuvSARFinalization();
    DuvEdiPeriFinalization();
    DuvBaseFuncEditFinalization();
    DuvSelectListFinalization();
    DuvSourceEditFinalization();
    DuvVisualsEditorFinalization();
    DuvTextShapeEditorFinalization();
    DuvStringsEditorFinalization();
    DuvCustomShapeEditorFinalization();
    DuvEdiAxisFinalization();
    DuvAxisIncrFinalization();
    DuvAxMaxMinFinalization();
    DuvFormattingFinalization();
    DuvMarginsFinalization();
    DuvEdiFontFinalization();
    DuvMouseCursorFinalization();
    DuvBackImageFinalization();
    DuvFilterGalleryFinalization();
    DuvFiltersEditorFinalization();
    DuvBrushDlgFinalization();
    DuvShadowEditorFinalization();
    DuvEdiGradFinalization();
    DuvPenDlgFinalization();
    DuvThemesFinalization();
    // Comes last because the texts were set up first: the other modules registered references to
    // them, which must not outlive the texts.
    DuvProCoFinalization();
}
