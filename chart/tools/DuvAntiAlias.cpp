/*
 * Gives a chart a canvas whose smoothing can be switched, and lets picture filters rework each
 * finished drawing. The tool builds its canvas early and keeps it in owned_ until Install hands it
 * to a chart; from then on only the plain pointer canvas_ remains. Switching smoothing, activating
 * the tool outside loading or giving it a chart all lead to Install. The filters run separately,
 * on the canvas buffer, once the chart reports that drawing is done.
 */
#include "chart/tools/DuvAntiAlias.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"

namespace {

int AntiAliasStarts = 0;

}  // namespace

// ---------------------------------------------------------------- canvas

TAntiAliasCanvas::~TAntiAliasCanvas()
{
    if (Tool) Tool->CanvasGone(this);
}

void TAntiAliasCanvas::SetSmoothingOff(bool value)
{
    // A new canvas starts with the flag false, so setting false on it returns here and the base
    // class keeps the smoothing it started with.
    if (value == smoothingOff_) return;
    smoothingOff_ = value;
    SetAntiAlias(!value);
}

std::string TAntiAliasCanvas::GetDescription() { return DuvMsgAntialias; }

// ---------------------------------------------------------------- tool

TAntiAliasTool::TAntiAliasTool(TComponent* owner)
    : TDuvCustomTool(owner), filters_(std::make_unique<TFilterItems>(this))
{
    SetAntiAlias(true);
}

TAntiAliasTool::~TAntiAliasTool()
{
    // A canvas the chart draws with stays the chart's; only the links go.
    if (canvas_) canvas_->Tool = nullptr;
    canvas_ = nullptr;
    // Tool was cleared above, so the canvas destructor run by this reset does not call back into
    // the dying tool.
    owned_.reset();
    SetParentChart(nullptr);
}

void TAntiAliasTool::DeclareProperties(TPropertyDeclarer<TAntiAliasTool>& p)
{
    using T = TAntiAliasTool;
    p.Boolean("AntiAlias", &T::AntiAlias, &T::SetAntiAlias).Default(true);
}

void TAntiAliasTool::DefineProperties(TFiler& filer)
{
    TDuvCustomTool::DefineProperties(filer);
    filer.DefineProperty(
        "FilterItems", [this](TReader& reader) { TDuvPicture::ReadFilterItems(reader, *filters_); },
        [this](TWriter& writer) { TDuvPicture::WriteFilterItems(writer, *filters_); }, filters_->Count() > 0);
}

bool TAntiAliasTool::AntiAlias() const { return canvas_ && !canvas_->SmoothingOff(); }

void TAntiAliasTool::SetAntiAlias(bool value)
{
    if (!canvas_) {
        owned_ = std::make_unique<TAntiAliasCanvas>();
        canvas_ = owned_.get();
        canvas_->Tool = this;
    }
    // Set before Install, so the chart receives a canvas already in the wanted state.
    canvas_->SetSmoothingOff(!value);
    Install();
}

void TAntiAliasTool::SetFilters(const TFilterItems* value)
{
    if (value && value != filters_.get()) filters_->Assign(value);
}

void TAntiAliasTool::CanvasGone(const TAntiAliasCanvas* canvas)
{
    if (canvas == canvas_) canvas_ = nullptr;
}

void TAntiAliasTool::Install()
{
    // Nothing happens while the tool is inactive, has no chart, or already has its canvas in this
    // chart, so repeated calls replace nothing.
    TCustomAxisPanel* chart = ParentChart();
    if (!Active() || !chart || !canvas_ || &chart->Canvas() == canvas_) return;
    // A canvas another chart draws with stays there: this chart gets one of its own.
    if (!owned_) {
        const bool off = canvas_->SmoothingOff();
        canvas_->Tool = nullptr;
        owned_ = std::make_unique<TAntiAliasCanvas>();
        canvas_ = owned_.get();
        canvas_->Tool = this;
        canvas_->SetSmoothingOff(off);
    }
    chart->ReplaceCanvas(std::move(owned_), "TAntiAliasCanvas");
}

void TAntiAliasTool::SetActive(bool value)
{
    TDuvCustomTool::SetActive(value);
    // Deactivating switches smoothing off but leaves the canvas in the chart. While loading, the
    // step is skipped so that Active cannot overwrite the AntiAlias value being read.
    if (!HasState(csLoading)) SetAntiAlias(value);
}

void TAntiAliasTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomTool::SetParentChart(value);
    if (value) Install();
}

void TAntiAliasTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw || filters_->Count() == 0 || !ParentChart()) return;
    auto* canvas = dynamic_cast<TDuvCanvas3D*>(&ParentChart()->Canvas());
    // Canvases of another type, or without a buffer, leave the filters unused.
    if (QImage* buffer = canvas ? canvas->BufferBitmap() : nullptr; buffer && !buffer->isNull()) {
        // The filters work on the whole picture, past any drawing call's reach.
        canvas->ReachWhole();
        filters_->ApplyAll(*buffer);
    }
}

std::string TAntiAliasTool::GetDescription() const { return DuvMsgAntialias; }
std::string TAntiAliasTool::GetSummary() const { return DuvMsgToolAntiAliasSummary; }

void TAntiAliasTool::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TAntiAliasTool*>(source); other && other != this) {
        filters_->Assign(other->filters_.get());
        SetAntiAlias(other->AntiAlias());
    }
    TDuvCustomTool::Assign(source);
}

void DuvAntiAliasInitialization()
{
    // Checked before StartToolUnit gets the counter: the canvas class is registered only when the
    // count is still zero.
    if (AntiAliasStarts == 0)
        RegisterCanvasClass({"TAntiAliasCanvas", [] { return std::make_unique<TAntiAliasCanvas>(); }});
    StartToolUnit(AntiAliasStarts, {&TAntiAliasTool::StaticClass()});
}

void DuvAntiAliasFinalization()
{
    if (AntiAliasStarts == 1) UnregisterCanvasClass("TAntiAliasCanvas");
    StopToolUnit(AntiAliasStarts, {&TAntiAliasTool::StaticClass()});
}
