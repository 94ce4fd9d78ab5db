/*
 * Checks the editor for smooth drawing against the three things it can be opened on: a component,
 * a chart that carries the smooth canvas itself, and something with no such canvas.
 * RefreshControls loads the boxes from the object given, and clicks afterwards write straight
 * back, with no Apply step. With a component the boxes edit its settings and the canvas comes and
 * goes with Active. With a bare canvas they write to that canvas.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGDIPlusEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "support/TestSupport.h"

namespace {

// The owner is declared first and the editor last, so the editor is destroyed before the chart and
// component it refers to. The chart belongs to the owner and is not deleted here.
class GDIPlusEditorTest : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    std::unique_ptr<TGDIPlusEditor> editor = std::make_unique<TGDIPlusEditor>();
};

TEST_F(GDIPlusEditorTest, OnTheComponentTheBoxesWriteItsSettings)
{
    auto* component = new TDuvGDIPlus(&owner);
    // The panel is set before the component is activated, so that there is a chart whose canvas
    // can be exchanged.
    component->SetDuvPanel(chart);
    component->SetActive(true);
    component->SetAntialias(false);
    component->SetAntiAliasText(gpfClearType);
    editor->RefreshControls(component);
    EXPECT_FALSE(editor->CBActive->isHidden());
    EXPECT_TRUE(editor->CBActive->isChecked());
    EXPECT_FALSE(editor->CBAntiAlias->isChecked());
    EXPECT_EQ(editor->CBTextQuality->currentText(), "ClearType");
    ASSERT_NE(editor->Canvas(), nullptr);
    EXPECT_EQ(editor->Canvas(), component->GetCanvas());
    EXPECT_EQ(editor->XDPI->text(), "96");
    EXPECT_EQ(editor->YDPI->text(), "96");

    editor->CBAntiAlias->click();
    EXPECT_TRUE(component->Antialias());
    // Index 0 is the best quality, and index 2, used in the next test, is ClearType.
    editor->CBTextQuality->setCurrentIndex(0);
    EXPECT_EQ(component->AntiAliasText(), gpfBest);
    editor->CBActive->click();
    EXPECT_FALSE(component->Active());
    // Switching off takes the smooth canvas away from the panel, so the editor must drop its
    // pointer too and pick up the new canvas when switched on again.
    EXPECT_EQ(editor->Canvas(), nullptr);
    EXPECT_EQ(dynamic_cast<TGDIPlusCanvas*>(&chart->Canvas()), nullptr) << "the panel draws on the plain canvas again";
    editor->CBActive->click();
    EXPECT_TRUE(component->Active());
    EXPECT_EQ(editor->Canvas(), component->GetCanvas());
}

TEST_F(GDIPlusEditorTest, OnABareCanvasActiveIsHiddenAndTheBoxesWriteTheCanvas)
{
    // The chart takes ownership of the canvas, so the test fetches it back from the chart instead
    // of keeping its own pointer.
    chart->ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
    auto* canvas = dynamic_cast<TGDIPlusCanvas*>(&chart->Canvas());
    ASSERT_NE(canvas, nullptr);
    canvas->SetTextQuality(gpfNormal);
    editor->RefreshControls(chart);
    EXPECT_TRUE(editor->CBActive->isHidden());
    EXPECT_EQ(editor->Component(), nullptr);
    EXPECT_EQ(editor->CBAntiAlias->isChecked(), canvas->AntiAlias());
    EXPECT_EQ(editor->CBTextQuality->currentText(), "Normal");
    EXPECT_EQ(editor->XDPI->text(), "96");

    // The starting value is read, not assumed; the click only has to reverse it.
    const bool before = canvas->AntiAlias();
    editor->CBAntiAlias->click();
    EXPECT_NE(canvas->AntiAlias(), before);
    editor->CBTextQuality->setCurrentIndex(2);
    EXPECT_EQ(canvas->GetTextQuality(), gpfClearType);

    const bool buffered = canvas->GetBufferedDisplay();
    EXPECT_EQ(editor->CBBuffered->isChecked(), buffered);
    editor->CBBuffered->click();
    EXPECT_NE(canvas->GetBufferedDisplay(), buffered);
    // A second click must restore the first state, which shows that the box and the canvas stay in
    // step.
    editor->CBBuffered->click();
    EXPECT_EQ(canvas->GetBufferedDisplay(), buffered);
}

TEST_F(GDIPlusEditorTest, WithoutTheSmoothCanvasNothingIsEdited)
{
    struct Case {
        const char* Name;
        TPersistent* Tag;
    };
    // Never given a panel nor activated, so it has settings but no canvas.
    auto* inactive = new TDuvGDIPlus(&owner);
    // The plain canvas is installed explicitly, so the first case does not depend on the canvas a
    // new chart starts with.
    chart->ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    const Case cases[] = {{"a chart on the plain canvas", chart}, {"nothing", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        editor->RefreshControls(c.Tag);
        EXPECT_EQ(editor->Canvas(), nullptr);
        EXPECT_TRUE(editor->CBActive->isHidden());
        EXPECT_FALSE(editor->CBBuffered->isEnabled());
        EXPECT_FALSE(editor->XDPI->isEnabled());
        EXPECT_FALSE(editor->YDPI->isEnabled());
        EXPECT_TRUE(editor->XDPI->text().isEmpty());
    }
    // An inactive component: its boxes, but no canvas to buffer.
    editor->RefreshControls(inactive);
    EXPECT_FALSE(editor->CBActive->isHidden());
    EXPECT_FALSE(editor->CBActive->isChecked());
    EXPECT_FALSE(editor->CBBuffered->isEnabled());
    // Even without a canvas the box must reach the component, so the setting is there for a later
    // activation.
    editor->CBAntiAlias->click();
    EXPECT_EQ(inactive->Antialias(), editor->CBAntiAlias->isChecked());
}

TEST_F(GDIPlusEditorTest, FoundByTheNameTheCanvasGives)
{
    TGDIPlusCanvas canvas;
    // Made without a parent widget, so the pointer here has to own the form.
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(canvas.GetEditorClassName(), nullptr));
    ASSERT_NE(dynamic_cast<TGDIPlusEditor*>(form.get()), nullptr);
    EXPECT_EQ(form->windowTitle(), "GDI+ Editor");
}

}  // namespace
