#pragma once
// The animations gallery: the tools gallery over the animation tool classes, plus one entry per
// animation kind (carrying the plain animation tool class), with a live demo of the highlighted
// entry when the animation demos are installed. Choosing an entry makes a group in the chart and,
// for a kind, the group's first animation of that kind.
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvToolsGallery.h"

class QWidget;
class TChartAnimations;
class TDuvAnimation;
class TDuvAnimationTool;

// A sample of each registered animation kind, in registering order: lists show its Description
// and ask its CanAnimate.
struct TAnimationKindSample {
    const TClassInfo* Kind;
    std::unique_ptr<TDuvAnimation> Sample;
};
std::vector<TAnimationKindSample> AnimationKindSamples();

class TDuvAnimationsGallery : public TDuvToolsGallery {
public:
    explicit TDuvAnimationsGallery(QWidget* owner = nullptr);

    bool AcceptTool(int index) override;
    void FillTools() override;
    // The kind whose description the selected line shows; empty for a group class line.
    std::string SelectedKind() const;
    // A group of the selected class on the list's chart, holding a first animation when the
    // selected line is a kind; none when nothing is selected.
    TDuvAnimationTool* CreateSelected(TChartAnimations* list);

protected:
    const TToolDemosFactory& DemosFactory() const override { return ChartEditorServices().AnimationDemos(); }
};

// Runs the gallery modally over owner; the group made in list, or none when cancelled.
TDuvAnimationTool* RunAnimationsGallery(QWidget* owner, TChartAnimations* list);

void DuvAnimationsGalleryInitialization();
void DuvAnimationsGalleryFinalization();
