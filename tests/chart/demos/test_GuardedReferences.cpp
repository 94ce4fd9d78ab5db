// Objects that refer to a component someone else owns: the component is freed while the holder
// lives, and the holder must then behave as if it had never been given one. Before, each kept a
// raw pointer, answered it after the free and read freed memory on its next use (the sanitizer
// build reports that).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/editor/DuvEdi3D.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/editor/DuvThemes.h"
#include "chart/engine/Chart.h"
#include "chart/output/DuvEditPro.h"
#include "chart/output/DuvExcelSource.h"
#include "chart/output/widgets/DuvExcelSourceEdit.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Component.h"

namespace {

// A holder made over a chart, and the component it refers to but does not own.
struct THeld {
    std::shared_ptr<void> Holder;
    TComponent* Target = nullptr;
    std::function<TComponent*()> Referenced;
    // A use of the holder after the target went; must neither crash nor read the target.
    std::function<void()> Use;
};

struct TGuardCase {
    const char* Holder;
    std::function<THeld(TChart& chart)> Make;
};

template <class T>
std::shared_ptr<T> Window(T* window)
{
    return std::shared_ptr<T>(window);
}

template <class T>
std::shared_ptr<T> Component(T* component)
{
    return std::shared_ptr<T>(component, [](T* going) { going->Free(); });
}

TLineSeries* AddLine(TChart& chart)
{
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->AddYWithIndexX(2);
    return series;
}

const std::vector<TGuardCase>& Cases()
{
    static const std::vector<TGuardCase> cases = {
        {"picture of a chart set from outside",
         [](TChart& chart) {
             auto image = std::make_shared<TChartImage>();
             image->SetChart(&chart);
             return THeld{image, &chart, [image] { return static_cast<TComponent*>(image->PeekChart()); },
                          [image] {
                              EXPECT_TRUE(image->Empty());
                              EXPECT_TRUE(image->Image().isNull());
                          }};
         }},
        {"panel editor",
         [](TChart& chart) {
             auto form = Window(new TFormDuvPanel(nullptr, &chart));
             return THeld{form, &chart, [form] { return static_cast<TComponent*>(form->Panel()); }, nullptr};
         }},
        {"3D editor",
         [](TChart& chart) {
             auto form = Window(new TFormDuv3D());
             form->RefreshControls(&chart);
             return THeld{form, &chart, [form] { return static_cast<TComponent*>(form->Panel()); }, nullptr};
         }},
        {"theme selector",
         [](TChart& chart) {
             auto form = Window(new TChartThemeSelector());
             form->SetTargetChart(&chart);
             return THeld{form, &chart, [form] { return static_cast<TComponent*>(form->TargetChart()); },
                          nullptr};
         }},
        {"theme that adds a band tool",
         [](TChart& chart) {
             auto theme = std::make_shared<TFactsTheme>(&chart);
             theme->Apply();
             return THeld{theme, theme->BandTool(), [theme] { return static_cast<TComponent*>(theme->BandTool()); },
                          nullptr};
         }},
        {"gallery changing a series",
         [](TChart& chart) {
             auto gallery = Window(new TDuvGallery());
             TLineSeries* series = AddLine(chart);
             gallery->ChangingSeries = series;
             return THeld{gallery, series,
                          [gallery] { return static_cast<TComponent*>(gallery->ChangingSeries.Get()); }, nullptr};
         }},
        {"spreadsheet source form",
         [](TChart& chart) {
             TLineSeries* series = AddLine(chart);
             auto form = Window(new TExcelSourceForm(series));
             // The source the form made belongs to the series, which may drop it.
             return THeld{form, form->Source(), [form] { return static_cast<TComponent*>(form->Source()); },
                          nullptr};
         }},
        {"palette legend's chart",
         [](TChart& chart) {
             auto palette = Component(new DuvLegendPalette::TPaletteChart());
             palette->SetHost(&chart);
             return THeld{palette, &chart, [palette] { return static_cast<TComponent*>(palette->Host()); },
                          nullptr};
         }},
        {"numeric gauge's marker",
         [](TChart& chart) {
             auto* gauge = new TNumericGauge(nullptr);
             gauge->SetParentChart(&chart);
             auto marker = Component(new TNumericMarker());
             marker->SetGauge(gauge);
             return THeld{marker, gauge, [marker] { return static_cast<TComponent*>(marker->Gauge()); }, nullptr};
         }},
    };
    return cases;
}

TEST(GuardedReferences, HolderForgetsAComponentFreedElsewhere)
{
    demostest::StartDemoModules();
    for (const TGuardCase& c : Cases()) {
        SCOPED_TRACE(c.Holder);
        auto* chart = new TChart(nullptr);
        THeld held = c.Make(*chart);
        ASSERT_NE(held.Target, nullptr);
        ASSERT_EQ(held.Referenced(), held.Target);
        const bool chartGoes = held.Target == chart;
        held.Target->Free();
        EXPECT_EQ(held.Referenced(), nullptr);
        if (held.Use) held.Use();
        // The holder also goes after its target, not only before.
        held.Holder.reset();
        if (!chartGoes) chart->Free();
    }
}

}  // namespace
