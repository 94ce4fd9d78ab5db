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

TToolDemosFactory AnimationDemosFactory;

namespace {

// The kind whose description is caption; none for a group class's line.
const TClassInfo* KindOfCaption(const std::string& caption)
{
    for (const std::string& name : AnimationKindNames()) {
        const TClassInfo* kind = GetClass(name);
        if (!kind) continue;
        const std::unique_ptr<TObject> sample(kind->Create(nullptr));
        const auto* animation = dynamic_cast<const TDuvAnimation*>(sample.get());
        if (animation && animation->Description() == caption) return kind;
    }
    return nullptr;
}

}  // namespace

TDuvAnimationsGallery::TDuvAnimationsGallery(QWidget* owner) : TDuvToolsGallery(owner)
{
    setWindowTitle("Chart Animations Gallery");
    SetClasses(&GetAnimationToolClassList());
    StandardTabs = false;
    ShowEditButton = false;
    TabControl1->setVisible(false);
}

bool TDuvAnimationsGallery::AcceptTool(int) { return true; }

void TDuvAnimationsGallery::FillTools()
{
    TDuvToolsGallery::FillTools();
    for (const std::string& name : AnimationKindNames()) {
        const TClassInfo* kind = GetClass(name);
        if (!kind) continue;
        const std::unique_ptr<TObject> sample(kind->Create(nullptr));
        if (const auto* animation = dynamic_cast<const TDuvAnimation*>(sample.get()))
            AddTool(TDuvAnimationTool::StaticClass(), animation->Description());
    }
}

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
        auto* animation = dynamic_cast<TDuvAnimation*>(kind->Create(chart ? static_cast<TComponent*>(chart) : group));
        if (animation) animation->SetAnimate(group->Animate());
    }
    return group;
}

TDuvAnimationTool* RunAnimationsGallery(QWidget* owner, TChartAnimations* list)
{
    std::unique_ptr<TDuvAnimationsGallery> gallery(new TDuvAnimationsGallery(owner ? owner->window() : nullptr));
    CenterForm(gallery.get());
    if (gallery->ShowModal() != mrOk) return nullptr;
    return gallery->CreateSelected(list);
}

void DuvAnimationsGalleryInitialization() { AnimationDemosFactory = nullptr; }

void DuvAnimationsGalleryFinalization() {}
