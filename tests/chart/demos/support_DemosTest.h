#pragma once
// The tools gallery's demos under test: the modules started as the program starts them, and a
// shown tools gallery whose list is driven as a person drives it.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvToolsGallery.h"

class QPushButton;
class TChart;
class TClassInfo;
class TDuvAnimationTool;
class TDuvCustomTool;
class TDuvPanelHost;

namespace demostest {

void StartDemoModules();

// Each series class the gallery offers, once, in the gallery's order (functions left out).
std::vector<const TClassInfo*> GallerySeriesClasses();

// Under QB_WALK_SHARD=i/n (the test list splits a long walk into n entries) whether the walk's
// item at index is this entry's: every n-th from the i-th on; without it every item.
bool InWalkShare(std::size_t index);

// The chart shows the demos' 3D view (in perspective, 75 % deep, zoomed to 75 %).
void ExpectDemoView3D(TChart& chart);

// What a demo's chart holds once the gallery shows it.
struct TDemoExpectation {
    const char* ToolClass;
    std::function<void(TChart& chart)> Check;
};

class DemoFixture : public testing::Test {
protected:
    DemoFixture();
    // Over another gallery, shown as the program shows it.
    explicit DemoFixture(std::unique_ptr<TDuvToolsGallery> shown);
    ~DemoFixture() override;

    // Chooses the class in the gallery's list of all tools (its last tab); answers the demo
    // chart (none when the class has no demo). Fails the test when the class is not listed.
    TChart* Select(const std::string& toolClassName);
    // Chooses the line showing caption in the gallery's current list; answers the demo chart (none
    // when the line has no demo). Fails the test when no line shows it.
    TChart* SelectLine(const std::string& caption);
    // The number of demo charts in the gallery's demo panel.
    int ChartsInPanel() const;
    // The window of the (first) demo chart; none without a demo.
    TDuvPanelHost* DemoHost() const;
    // The chart's tool at index, when it is of the class; none past the last tool.
    template <class T>
    static T* ToolAt(TChart& chart, int index)
    {
        return dynamic_cast<T*>(AnyToolAt(chart, index));
    }
    static TDuvCustomTool* AnyToolAt(TChart& chart, int index);
    // Chooses each class (seeded alike) and runs its check on the demo chart, which must draw;
    // with QB_EDITOR_SHOTS naming a folder, each demo's picture goes there as demo-<class>.png.
    void CheckEachDemo(const std::vector<TDemoExpectation>& expectations);

    std::unique_ptr<TDuvToolsGallery> gallery;
};

// The animations gallery's demos: its lines are chosen by the caption a person reads.
class AnimationDemoFixture : public DemoFixture {
protected:
    AnimationDemoFixture();

    // The demo's group: the first of the demo chart's animation list; none without a demo.
    TDuvAnimationTool* DemoGroup() const;
    // The demo's "&Animate !" button (whatever it reads now); none without.
    QPushButton* AnimateButton() const;
};

}  // namespace demostest
