#pragma once
// The tool that reacts to the mouse over pie slices: it outlines the slice under the mouse with
// a thick pen, or pushes it out of its pie with a short animation and pulls the last one back.
//
// What always holds: in focus style every drawing of the chart outlines the slice under the
// mouse, and only it, on the panel's overlay; an explode animation writes only into the pie and slice it was started
// for, and into none once that pie is gone; one animation runs at a time, and a new one ends
// the running one at its end value first.
#include <string>

#include "chart/engine/DuvPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentRef.h"

class TDuvAnimate;
class TDuvAnimation;
class TNumberAnimation;

QB_ENUM(TPieToolStyle, ptFocus, ptExplode)

class TPieTool : public TDuvCustomToolSeries {
    QB_CLASS(TPieTool, TDuvCustomToolSeries)
public:
    explicit TPieTool(TComponent* owner = nullptr);
    ~TPieTool() override;
    static void DeclareProperties(TPropertyDeclarer<TPieTool>& p);

    TPieToolStyle Style() const { return style_; }
    void SetStyle(TPieToolStyle value) { ChangeAndAnnounce(this, style_, value); }

    // The pie and slice under the mouse (none and -1).
    TPieSeries* Pie() const { return pie_.Get(); }
    int Slice() const { return slice_; }
    // The pie and slice under (x, y): the tool's pie, else the chart's pies in list order, each
    // tried at its exploded slices and then at its plain ones; none and -1 when no slice.
    TPieSeries* SliceAt(int x, int y, int& slice) const;
    // The explode animation and its player; none before the first use.
    TNumberAnimation* ExplodeAnimation() const { return animation_; }
    TDuvAnimate* ExplodePlayer() const { return player_; }

    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TPieToolEditor"; }
    std::string GetSummary() const override;
    std::string GetDescription() const override;

private:
    void Highlight();
    void Release();
    // The outline of the remembered slice on the chart's canvas.
    void DrawOutline();
    void Explode(TPieSeries* pie, int slice, int distance);
    void SetExplodeValue(TDuvAnimation* sender, double value);

    TPieToolStyle style_ = ptFocus;
    TComponentRef<TPieSeries> pie_{this};
    int slice_ = -1;
    TDuvAnimate* player_ = nullptr;
    TNumberAnimation* animation_ = nullptr;
    // What the running animation writes into.
    TComponentRef<TPieSeries> target_{this};
    int targetSlice_ = -1;

    void PaintOutline();
    TOwnedPainter<TPieTool> outline_{*this, &TPieTool::PaintOutline};
};

void DuvPieToolInitialization();
void DuvPieToolFinalization();
