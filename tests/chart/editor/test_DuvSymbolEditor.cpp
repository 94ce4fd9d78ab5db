/*
 * Drives the legend symbol editor in both directions: a control is changed and the symbol read
 * back, or the symbol is set first and the controls are read. Show() embeds an editor on the
 * symbol of the fixture's chart, so a test gives the symbol its starting values before calling it.
 * Further tests load a second symbol into the open editor and create the editor by its registered
 * name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartLegend.h"

using namespace editortest;

namespace {

class SymbolEditor : public ChartEditorFixture {
protected:
    TLegendSymbol& Symbol() { return *chart->Legend()->Symbol(); }
    TSymbolEditor* Show()
    {
        // Replaces the sheet of an earlier call, and the editor embedded there goes with it, so a
        // pointer from one Show() must not be used after the next. The sheet is a member because
        // the editor has to outlive this method.
        sheet = std::make_unique<QWidget>();
        sheet->resize(340, 260);
        sheet->show();
        TSymbolEditor* e = TSymbolEditor::Embed(&Symbol(), sheet.get());
        QApplication::processEvents();
        return e;
    }
    std::unique_ptr<QWidget> sheet;
};

TEST_F(SymbolEditor, EachControlWritesItsProperty)
{
    // Each Holds must be false for the starting values set in the loop and true after Change.
    // Visibility and the default border start switched on, so their checks are negated.
    const struct {
        const char* Name;
        std::function<void(TSymbolEditor&)> Change;
        std::function<bool(const TLegendSymbol&)> Holds;
    } cases[] = {
        {"position right", [](TSymbolEditor& e) { e.Built().Get<QComboBox>("CBSymbolPos")->setCurrentIndex(1); },
         [](const TLegendSymbol& s) { return s.Position() == spRight; }},
        {"width units pixels", [](TSymbolEditor& e) { e.Built().Get<QComboBox>("CBColWUnits")->setCurrentIndex(1); },
         [](const TLegendSymbol& s) { return s.WidthUnits() == lcsPixels; }},
        {"height units pixels", [](TSymbolEditor& e) { e.Built().Get<QComboBox>("CBColHUnits")->setCurrentIndex(1); },
         [](const TLegendSymbol& s) { return s.HeightUnits() == lcsPixels; }},
        {"width", [](TSymbolEditor& e) { e.Built().Get<QSpinBox>("SEColWi")->setValue(35); }, [](const TLegendSymbol& s) { return s.Width() == 35; }},
        {"height", [](TSymbolEditor& e) { e.Built().Get<QSpinBox>("SEColHe")->setValue(45); },
         [](const TLegendSymbol& s) { return s.Height() == 45; }},
        {"continuous", [](TSymbolEditor& e) { e.Built().Get<QCheckBox>("CBContinuous")->click(); },
         [](const TLegendSymbol& s) { return s.Continuous(); }},
        {"squared", [](TSymbolEditor& e) { e.Built().Get<QCheckBox>("CBSquared")->click(); },
         [](const TLegendSymbol& s) { return s.Squared(); }},
        {"visible", [](TSymbolEditor& e) { e.Built().Get<QCheckBox>("CBVisible")->click(); }, [](const TLegendSymbol& s) { return !s.Visible(); }},
        {"default border", [](TSymbolEditor& e) { e.Built().Get<QCheckBox>("CBSymPen")->click(); },
         [](const TLegendSymbol& s) { return !s.DefaultPen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share the chart's one symbol, so each starts by resetting all nine properties.
        // Otherwise a click on a check box would toggle whatever an earlier case left.
        Symbol().SetPosition(spLeft);
        Symbol().SetWidthUnits(lcsPercent);
        Symbol().SetHeightUnits(lcsPercent);
        Symbol().SetWidth(20);
        Symbol().SetHeight(20);
        Symbol().SetContinuous(false);
        Symbol().SetSquared(false);
        Symbol().SetVisible(true);
        Symbol().SetDefaultPen(true);
        TSymbolEditor* e = Show();
        // Guards the case itself: a condition that already holds would pass even if the control
        // wrote nothing.
        ASSERT_FALSE(c.Holds(Symbol()));
        c.Change(*e);
        EXPECT_TRUE(c.Holds(Symbol()));
    }
}

TEST_F(SymbolEditor, LoadingWritesNothingBack)
{
    Symbol().SetPosition(spRight);
    Symbol().SetWidthUnits(lcsPixels);
    Symbol().SetWidth(70);
    Symbol().SetHeight(9);
    TSymbolEditor* e = Show();
    EXPECT_EQ(e->Built().Get<QComboBox>("CBSymbolPos")->currentIndex(), 1);
    EXPECT_EQ(e->Built().Get<QComboBox>("CBColWUnits")->currentIndex(), 1);
    EXPECT_EQ(e->Built().Get<QSpinBox>("SEColWi")->value(), 70);
    // A second symbol loaded into the shown editor is not overwritten by the first one's values.
    TLegendSymbol other;
    other.SetWidth(15);
    // Loading moves the width box from 70 to 15. Were that change taken for user input, the 70 of
    // the first symbol could be overwritten, or its right position could reach the second one.
    e->RefreshControls(&other);
    EXPECT_EQ(Symbol().Width(), 70);
    EXPECT_EQ(other.Width(), 15);
    EXPECT_EQ(other.Position(), spLeft);
    EXPECT_EQ(e->Built().Get<QSpinBox>("SEColWi")->value(), 15);
    // Null is ignored: the editor stays on the symbol it had.
    e->RefreshControls(nullptr);
    EXPECT_EQ(e->Symbol(), &other);
}

TEST_F(SymbolEditor, PagesEmbedTheirEditorsAndRebindToANewSymbol)
{
    TSymbolEditor* e = Show();
    e->PageControl1->setCurrentWidget(e->TabBorder);
    ASSERT_NE(e->PenEditor(), nullptr);
    EXPECT_EQ(e->PenEditor()->Pen(), Symbol().Pen());
    e->PageControl1->setCurrentWidget(e->TabGradient);
    ASSERT_NE(e->GradientEditor(), nullptr);
    TLegendSymbol other;
    // The pen editor is already open here and has to follow the new symbol, or its controls would
    // go on changing the pen of the first one.
    e->RefreshControls(&other);
    EXPECT_EQ(e->PenEditor()->Pen(), other.Pen());
}

TEST_F(SymbolEditor, RegisteredByName)
{
    QWidget owner;
    // The cast gives null both for an unknown name and for a form of another class, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<TSymbolEditor*>(CreateEditorFormByName("TSymbolEditor", &owner)), nullptr);
}

}  // namespace
