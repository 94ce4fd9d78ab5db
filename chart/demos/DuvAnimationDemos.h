#pragma once
// The live demo charts of the animations gallery: for the highlighted group class or animation
// kind, a small chart with a group (or wrapping tool) in its animation list that shows the
// effect. The charts, their groups and their animations belong to the demos object and go with
// it; an edited chart never holds any of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "platform/core/ComponentRef.h"

class QPushButton;
class TDuvAnimationTool;
class TDuvAnimationsGallery;

class TAnimationDemos;
// One demo: the entry it shows (a group class name, or the class name of an animation kind for
// a kind's line), the title, the series class (by name, empty for a line) and what the demo sets
// up on the chart and its group.
struct TAnimationDemoRow {
    const char* Entry;
    const char* Title;
    const char* SeriesClass;
    std::function<void(TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group)> SetUp;
};

class TAnimationDemos : public TToolDemosBase {
public:
    using TToolDemosBase::TToolDemosBase;
    ~TAnimationDemos() override;

    // The demo of the selected line: a kind's line shows its kind, another line its class.
    TChart* BuildFor(const TClassInfo& toolClass) override;
    // The demo of a group class, or of kind (a class name) when not empty.
    TChart* BuildDemo(const TClassInfo& groupClass, const std::string& kind);

    // The demo's group; none without a demo.
    TDuvAnimationTool* Group() const { return group_; }
    // The Animate button of the demo, and the one pressed last; none without.
    QPushButton* AnimateButton() const { return button_; }
    QPushButton* LastPressed() const { return pressed_; }

    // A button "&Animate !" inside the chart whose tag is the group: it stops the group when
    // playing, else plays it and reads "&Stop" until the group stops.
    QPushButton* AddAnimateButton(TChart& chart, TDuvAnimationTool& group);
    void AnimateClick(QPushButton* button);

    // The transform demo shows the next effect each time its animation ends: the eight slides,
    // then zoom in, then zoom out, then the slides again.
    void TransformStop(TObject* sender);
    // The transition demo morphs the bars into the next stacking layout each time it begins.
    void TransitionBegin(TObject* sender);
    // The group stopped: the button pressed last reads "&Animate !" again.
    void GroupStop(TObject* sender);

    // The row of an entry; none for an entry without a demo.
    static const TAnimationDemoRow* RowOf(const std::string& entry);
    static const std::vector<TAnimationDemoRow>& Rows();

private:
    TComponentRef<TDuvAnimationTool> group_;
    QPushButton* button_ = nullptr;
    QPushButton* pressed_ = nullptr;
};

// The animations gallery's demo builder: the demos of its selected line, built at once.
std::unique_ptr<TToolDemo> CreateAnimationDemos(TDuvToolsGallery& gallery, QWidget* panel, const TClassInfo& toolClass);
