/*
 * Offers animations in the tools gallery's window and creates the chosen one. The list holds the
 * group classes first, then one line per animation kind; the latter all carry the class
 * TDuvAnimationTool, so the kind is found again by comparing the line's text with each kind's
 * description. A choice of a kind creates a group in the given list and an animation attached to
 * the group's player.
 */
#include "chart/tools/widgets/DuvAnimationsGallery.h"

#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "chart/editor/DuvEditTools.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "platform/core/ClassRegistry.h"

// Makes one unowned object of each kind, as the description is read from an instance. Names
// without a registered class are skipped, and an object that is no TDuvAnimation is freed by made.
std::vector<TAnimationKindSample> AnimationKindSamples()
{
    std::vector<TAnimationKindSample> samples;
    for (const std::string& name : AnimationKindNames()) {
        const TClassInfo* kind = GetClass(name);
        if (!kind) continue;
        std::unique_ptr<TPersistent> made(kind->Create(nullptr));
        if (auto* animation = dynamic_cast<TDuvAnimation*>(made.get())) {
            made.release();
            samples.push_back({kind, std::unique_ptr<TDuvAnimation>(animation)});
        }
    }
    return samples;
}

namespace {

// The kind whose description is caption; none for a group class's line.
const TClassInfo* KindOfCaption(const std::string& caption)
{
    // Makes all samples anew at each call. The class returned is not part of a sample, so it
    // outlives them; with equal descriptions the first kind wins.
    for (const TAnimationKindSample& kind : AnimationKindSamples())
        if (kind.Sample->Description() == caption) return kind.Kind;
    return nullptr;
}

}  // namespace

TDuvAnimationsGallery::TDuvAnimationsGallery(QWidget* owner) : TDuvToolsGallery(owner)
{
    setWindowTitle("Chart Animations Gallery");
    // The tools gallery's rows name its parts for tools.
    LBTool->setAccessibleName("Animations");
    PanelDemos->setAccessibleName("Animation demo");
    Built().Control("P1")->setAccessibleName("Animations gallery buttons");
    SetClasses(&GetAnimationToolClassList());
    StandardTabs = false;
    ShowEditButton = false;
    TabControl1->setVisible(false);
}

// Nothing is filtered, as SetClasses was already given the animation classes alone.
bool TDuvAnimationsGallery::AcceptTool(int) { return true; }

void TDuvAnimationsGallery::FillTools()
{
    TDuvToolsGallery::FillTools();
    for (const TAnimationKindSample& kind : AnimationKindSamples())
        AddTool(TDuvAnimationTool::StaticClass(), kind.Sample->Description());
}

// Empty without a selection and also for a group class's line.
std::string TDuvAnimationsGallery::SelectedKind() const
{
    if (!SelectedTool()) return {};
    const TClassInfo* kind = KindOfCaption(LBTool->currentItem()->text().toStdString());
    return kind ? kind->Name() : std::string();
}

TDuvAnimationTool* TDuvAnimationsGallery::CreateSelected(TChartAnimations* list)
{
    const TClassInfo* cls = SelectedTool();
    if (!cls || !list) return nullptr;
    auto* group = dynamic_cast<TDuvAnimationTool*>(TFormDuvTools::CreateTool(list, *cls, "ChartAnimation"));
    if (!group) return nullptr;
    if (const TClassInfo* kind = KindOfCaption(LBTool->currentItem()->text().toStdString())) {
        TComponent* chart = group->ParentChart();
        // The chart owns the new animation, or the group does when it has no chart.
        auto* animation = dynamic_cast<TDuvAnimation*>(kind->Create(chart ? static_cast<TComponent*>(chart) : group));
        if (animation) animation->SetAnimate(group->Animate());
    }
    return group;
}

// Null if the dialog is cancelled or there is no list. The gallery must live until CreateSelected
// returns, which reads the selected line from it.
TDuvAnimationTool* RunAnimationsGallery(QWidget* owner, TChartAnimations* list)
{
    std::unique_ptr<TDuvAnimationsGallery> gallery(new TDuvAnimationsGallery(owner ? owner->window() : nullptr));
    CenterForm(gallery.get());
    if (gallery->ShowModal() != mrOk) return nullptr;
    return gallery->CreateSelected(list);
}

void DuvAnimationsGalleryInitialization() {}

void DuvAnimationsGalleryFinalization() {}
