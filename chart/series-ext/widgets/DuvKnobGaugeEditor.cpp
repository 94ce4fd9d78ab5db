/*
 * Extends the circular gauge editor with two pages: one of check boxes bound to the knob's
 * properties, and one for the highlight gradient. The table describes the controls and Tabs()
 * names the object that the gradient page edits; the constructor passes both to the base.
 */
#include "chart/series-ext/widgets/DuvKnobGaugeEditor.h"

#include <QTabWidget>
#include <string_view>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/DuvGradient.h"

const TControlTable& TKnobGaugeEditor::Table()
{
    using K = TControlKind;
    const char* k = "TabKnob";
    // The lambda runs once, on the first call, so the rows can still be changed before the table
    // becomes const.
    static const TControlTable table = [k] {
        TControlTable knob = TCircularGaugeEditor::ExtendedTable(
            "KnobGaugeEditor", "Knob Gauge", &TKnobGauge::StaticClass,
            {
                {.Kind = K::TabSheet, .Name = k, .Caption = "Knob", .Parent = "PageControl1"},
                {.Kind = K::CheckBox, .Name = "CBActiveCenter", .Caption = "&Active Center", .Place = {8, 8, 180, 20},
                 .Parent = k, .Property = "ActiveCenter"},
                {.Kind = K::CheckBox, .Name = "CBAxisInside", .Caption = "Axis &Inside", .Place = {8, 32, 180, 20},
                 .Parent = k, .Property = "AxisInside"},
                {.Kind = K::TabSheet, .Name = "TabHighlight", .Caption = "Highlight", .Parent = "PageControl1"},
            });
        // A knob is always round.
        for (TControlRow& row : knob.Rows)
            if (std::string_view(row.Name) == "CBCircled") row.Hidden = true;
        return knob;
    }();
    return table;
}

std::vector<TSubEditorTab> TKnobGaugeEditor::Tabs()
{
    // The inherited tabs come first and the knob's is added behind them. Its callback casts by
    // reference and so throws for a series that is no knob gauge.
    std::vector<TSubEditorTab> tabs = TCircularGaugeEditor::Tabs();
    tabs.push_back({"TabHighlight", TSubEditorKind::Gradient, [](TChartSeries& s) -> TPersistent* {
                        return dynamic_cast<TKnobGauge&>(s).HighlightGradient();
                    }});
    return tabs;
}

TKnobGaugeEditor::TKnobGaugeEditor(QWidget* owner) : TCircularGaugeEditor(owner, Table(), Tabs())
{
}

void TKnobGaugeEditor::FormShow()
{
    // Set before the base's FormShow, which thus finds the first page current whichever page was
    // open last time.
    PageControl1->setCurrentIndex(0);
    TCircularGaugeEditor::FormShow();
}

void DuvKnobGaugeEditorInitialization()
{
    RegisterEditorFormClass("TKnobGaugeEditor", &CreateEditorFormOf<TKnobGaugeEditor>, &TKnobGaugeEditor::Table());
}

void DuvKnobGaugeEditorFinalization() { UnregisterEditorFormClass("TKnobGaugeEditor"); }
