// The text 3D tool's editor driven offscreen: what its controls write into the tool and when,
// its pages that embed the font, pattern and border editors, and its place on the Tools page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <iterator>
#include <string>
#include <vector>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvText3DEditor.h"

namespace {

// Drives the 3D text editor against a real tool on a chart and compares control values with tool
// properties in both directions. The fixture gives the tool two lines of text and mostly
// fractional places and angles, so a value that merely passes through a whole-number control is
// noticed. The tests that build the editor hand it the tool with SetTag, show it, then reach its
// controls by name through Built() or through its page members. The last test goes the other way
// round: it opens the chart's Tools page and expects to find this editor already there, holding
// the fixture's tool.
class Text3DEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        tool = new TText3DTool(&chart);
        tool->SetName("Text1");
        tool->SetParentChart(&chart);
        // The tool separates its lines with a carriage return, while the memo's plain text uses a
        // line feed, so both directions need a conversion.
        tool->SetText("Ab\rcd");
        // Whole-number controls cannot hold 12.6, -4.2 or 30.4. If loading wrote the shown 13, -4
        // or 30 back, the tool's values would visibly change.
        tool->Position()->SetX(12.6f);
        tool->Position()->SetY(-4.2f);
        tool->Position()->SetZ(35);
        tool->Rotation()->SetY(30.4f);
    }

    // Declared before the chart, so it is constructed first and destroyed last.
    toolstest::TModulesStarted started;
    TChart chart;
    TText3DTool* tool = nullptr;
};

TEST_F(Text3DEditorTest, TheControlsShowTheToolAndWriteItBack)
{
    TText3DEditor editor;
    editor.SetTag(tool);
    // Hidden, the place controls write nothing.
    editor.Built().Get<QSpinBox>("UDLeft")->setValue(99);
    EXPECT_FLOAT_EQ(tool->Position()->X(), 12.6f);
    // The spin box still holds the 99 typed while hidden; reading 13 afterwards means the control
    // was filled again from the tool.
    editor.show();
    EXPECT_EQ(editor.MemoText->toPlainText(), "Ab\ncd");
    // Places are rounded to the nearest whole number: 12.6 shows as 13, and -4.2 as -4.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDLeft")->value(), 13);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDTop")->value(), -4);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDZ")->value(), 35);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDZ")->singleStep(), 5);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDZ")->minimum(), -32000);
    EXPECT_EQ(editor.Built().Get<QSlider>("TBElevation")->value(), 30);
    EXPECT_EQ(editor.Built().Get<QLabel>("LElevation")->text(), "30");
    EXPECT_EQ(tool->Text(), "Ab\rcd") << "loading changed the tool";
    EXPECT_FLOAT_EQ(tool->Position()->Y(), -4.2f) << "loading changed the tool";

    editor.MemoText->setPlainText("One\nTwo\nThree");
    EXPECT_EQ(tool->Text(), "One\rTwo\rThree");
    editor.Built().Get<QSpinBox>("UDLeft")->setValue(120);
    editor.Built().Get<QSpinBox>("UDTop")->setValue(-15);
    editor.Built().Get<QSpinBox>("UDZ")->setValue(40);
    EXPECT_FLOAT_EQ(tool->Position()->X(), 120);
    EXPECT_FLOAT_EQ(tool->Position()->Y(), -15);
    EXPECT_FLOAT_EQ(tool->Position()->Z(), 40);
    // The sliders map to axes as rotation to X, elevation to Y and tilt to Z; the labels beside
    // them repeat the whole degrees.
    editor.Built().Get<QSlider>("TBRotation")->setValue(90);
    editor.Built().Get<QSlider>("TBTilt")->setValue(355);
    EXPECT_FLOAT_EQ(tool->Rotation()->X(), 90);
    EXPECT_FLOAT_EQ(tool->Rotation()->Z(), 355);
    EXPECT_EQ(editor.Built().Get<QLabel>("LRotation")->text(), "90");
    EXPECT_EQ(editor.Built().Get<QLabel>("LTilt")->text(), "355");
}

// A place or angle control writes its own value alone: the others keep what the tool holds,
// fractions included, not the whole numbers their controls show.
TEST_F(Text3DEditorTest, EachPlaceAndAngleControlWritesOnlyItsValue)
{
    // With the values from SetUp, five of the six numbers now have a fraction; Position.Z is the
    // whole one, 35.
    tool->Rotation()->SetX(10.3f);
    tool->Rotation()->SetZ(20.7f);
    const char* const paths[] = {"Position.X", "Position.Y", "Position.Z", "Rotation.X", "Rotation.Y", "Rotation.Z"};
    const struct {
        const char* Control;
        const char* Path;
        int Value;
    } cases[] = {
        {"UDLeft", "Position.X", 20},     {"UDTop", "Position.Y", 7},         {"UDZ", "Position.Z", 40},
        {"TBRotation", "Rotation.X", 90}, {"TBElevation", "Rotation.Y", 45}, {"TBTilt", "Rotation.Z", 180},
    };
    TText3DEditor editor;
    editor.SetTag(tool);
    editor.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        // Read again for each case, because earlier cases have already written: once UDLeft has
        // set Position.X to 20, the following cases must keep that 20, not 12.6.
        std::vector<double> before;
        for (const char* path : paths) before.push_back(GetPropValue(tool, path).AsFloat());
        QWidget* control = editor.Built().Control(c.Control);
        // The three place controls are spin boxes and the three angle controls are sliders.
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(c.Value);
        else
            qobject_cast<QSlider*>(control)->setValue(c.Value);
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            // Turning one side into a std::string makes this compare the text of the paths rather
            // than their addresses. For UDTop it expects 7 at Position.Y and the earlier values
            // elsewhere, such as 30.4 at Rotation.Y.
            const double expected = paths[i] == std::string(c.Path) ? c.Value : before[i];
            EXPECT_FLOAT_EQ(GetPropValue(tool, paths[i]).AsFloat(), expected) << paths[i];
        }
    }
}

TEST_F(Text3DEditorTest, FontPatternAndBorderPagesEmbedTheirEditorsOnTheFirstVisit)
{
    TText3DEditor editor;
    editor.SetTag(tool);
    editor.show();
    // Showing the form must not create the embedded editors; they appear when their tabs are
    // chosen.
    EXPECT_EQ(editor.FontEditor, nullptr);
    EXPECT_EQ(editor.PatternEditor, nullptr);
    EXPECT_EQ(editor.BorderEditor, nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabFont);
    ASSERT_NE(editor.FontEditor, nullptr);
    EXPECT_EQ(editor.FontEditor->Tag(), tool->Font());
    EXPECT_TRUE(editor.TabFont->isAncestorOf(editor.FontEditor));
    // Kept so that the return to the font tab can prove the same editor is reused, not built a
    // second time.
    TDuvFontEditor* first = editor.FontEditor;
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor, nullptr);
    // The pattern page edits the brush of the tool's font, and the border page edits that font's
    // outline.
    EXPECT_EQ(editor.PatternEditor->Tag(), tool->Font()->Brush());
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor, nullptr);
    EXPECT_EQ(editor.BorderEditor->Tag(), tool->Font()->GetOutLine());
    editor.PageControl1->setCurrentWidget(editor.TabFont);
    EXPECT_EQ(editor.FontEditor, first);
}

// The chart editor's Tools page shows the editor for the selected text tool.
TEST_F(Text3DEditorTest, TheToolsPageShowsTheEditor)
{
    // The fixture's tool is the only one on the chart, so the page's current editor has to be the
    // one for it.
    const std::unique_ptr<TFormDuvTools> page = toolstest::ShownToolsPage(chart);
    ASSERT_TRUE(page);
    auto* editor = dynamic_cast<TText3DEditor*>(page->ToolEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Tag(), tool);
    // With the variable set to a directory, a picture of the page is saved there. The result of
    // saving is not checked, so a failed write does not fail the test.
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) page->grab().save(shots + "/tools_page_text3d.png");
}

}  // namespace
