/*
 * Checks the shadow editor against real shadow objects, and once against an emboss. Most tests set
 * a shadow up, embed an editor for it through EmbeddedEditor, change a control and read the shadow
 * back. Edits count only after the editor has been shown and has finished loading; before that
 * they must reach nothing. The other tests cover the range of the size bar, the controls that
 * depend on smoothing or visibility, and the captions beside the bars.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <memory>

#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvShadow.h"
#include "support/WindowChecks.h"

namespace {

class ShadowEditor : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
};

// The editor embedded in a page, as the chart pages show it.
struct EmbeddedEditor {
    QWidget sheet;
    // Created inside the sheet by Embed and not deleted here.
    TDuvShadowEditor* editor = nullptr;
    // The editor works on the caller's shadow by address, so the shadow must outlive this object.
    // The tests declare the shadow first, which makes it the last to be destroyed.
    explicit EmbeddedEditor(TDuvShadow& shadow)
    {
        sheet.resize(320, 240);
        sheet.show();
        editor = TDuvShadowEditor::Embed(&shadow, &sheet);
        // An editor ignores edits until it has been shown, so pending events run before a test
        // touches a control.
        QApplication::processEvents();
    }
};

// One row of the control test: Change works a control, and Changed tells whether the shadow took
// the new value.
struct ShadowChangeCase {
    const char* Name;
    std::function<void(TDuvShadowEditor&)> Change;
    std::function<bool(const TDuvShadow&)> Changed;
};

}  // namespace

// The size rows also check that the other size keeps its 3. The lightness row wants a different
// colour with the same hue, so the bar may lighten or darken but not tint.
TEST_F(ShadowEditor, EachControlChangesItsProperty)
{
    const ShadowChangeCase cases[] = {
        {"horizontal", [](TDuvShadowEditor& e) { e.Built().Get<QSpinBox>("EHorizSize")->setValue(7); },
         [](const TDuvShadow& s) { return s.HorizSize() == 7 && s.VertSize() == 3; }},
        {"vertical", [](TDuvShadowEditor& e) { e.Built().Get<QSpinBox>("EVertSize")->setValue(-9); },
         [](const TDuvShadow& s) { return s.VertSize() == -9 && s.HorizSize() == 3; }},
        {"transparency", [](TDuvShadowEditor& e) { e.Built().Get<QSlider>("TBTransp")->setValue(80); },
         [](const TDuvShadow& s) { return s.Transparency() == 80; }},
        {"blur", [](TDuvShadowEditor& e) { e.Built().Get<QSlider>("TBBlur")->setValue(-20); },
         [](const TDuvShadow& s) { return s.SmoothBlur() == -20; }},
        {"visible", [](TDuvShadowEditor& e) { e.Built().Get<QCheckBox>("CBVisible")->click(); }, [](const TDuvShadow& s) { return !s.Visible(); }},
        {"smooth", [](TDuvShadowEditor& e) { e.Built().Get<QCheckBox>("CBSmooth")->click(); }, [](const TDuvShadow& s) { return !s.Smooth(); }},
        {"clip", [](TDuvShadowEditor& e) { e.Built().Get<QCheckBox>("CBClip")->click(); },
         [](const TDuvShadow& s) { return s.Clip(); }},
        {"lightness", [](TDuvShadowEditor& e) { e.TBColor->setValue(200); },
         [](const TDuvShadow& s) { return s.Color() != TColor(0x4080C0) && ColorToHLS(s.Color()).Hue == ColorToHLS(TColor(0x4080C0)).Hue; }},
    };
    for (const ShadowChangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvShadow shadow;
        shadow.SetSize(3);
        // Its three channels differ, so the colour has a real hue to compare; a grey would not.
        shadow.SetColor(TColor(0x4080C0));
        EmbeddedEditor embedded(shadow);
        c.Change(*embedded.editor);
        EXPECT_TRUE(c.Changed(shadow));
    }
}

// The bar runs from -30 to 30 until the size goes beyond that, then to twice its magnitude: 50
// gives 100 and -40 gives 80, while 30 itself still fits. The tick interval matches a sixth of the
// maximum, rounded down: 30 gives 5, 100 gives 16 and 80 gives 13.
TEST_F(ShadowEditor, TheSizeBarWidensForLargeShadows)
{
    const struct {
        int Size, Min, Max, Frequency;
    } cases[] = {{10, -30, 30, 5}, {50, -100, 100, 16}, {-40, -80, 80, 13}, {30, -30, 30, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        TDuvShadow shadow;
        shadow.SetSize(c.Size);
        EmbeddedEditor embedded(shadow);
        const QSlider* bar = embedded.editor->TBSize;
        EXPECT_EQ(bar->minimum(), c.Min);
        EXPECT_EQ(bar->maximum(), c.Max);
        EXPECT_EQ(bar->tickInterval(), c.Frequency);
        EXPECT_EQ(bar->value(), c.Size);
        EXPECT_EQ(shadow.HorizSize(), c.Size);  // positioning the bar wrote nothing
        EXPECT_EQ(shadow.VertSize(), c.Size);
    }
}

TEST_F(ShadowEditor, TheSizeBarSetsBothSizesAndBothEdits)
{
    TDuvShadow shadow;
    // Unequal sizes at the start show that the bar really writes both.
    shadow.SetHorizSize(5);
    shadow.SetVertSize(8);
    EmbeddedEditor embedded(shadow);
    embedded.editor->TBSize->setValue(-4);
    QApplication::processEvents();  // the editor shows what the shadow announced
    EXPECT_EQ(shadow.HorizSize(), -4);
    EXPECT_EQ(shadow.VertSize(), -4);
    EXPECT_EQ(embedded.editor->Built().Get<QSpinBox>("EHorizSize")->value(), -4);
    EXPECT_EQ(embedded.editor->Built().Get<QSpinBox>("EVertSize")->value(), -4);
    // The horizontal edit moves the bar and leaves the vertical size.
    embedded.editor->Built().Get<QSpinBox>("EHorizSize")->setValue(12);
    EXPECT_EQ(shadow.HorizSize(), 12);
    EXPECT_EQ(shadow.VertSize(), -4);
    // The bar now shows 12 while the vertical size is still -4, so moving it from the edit must
    // not count as the user dragging it.
    EXPECT_EQ(embedded.editor->TBSize->value(), 12);
}

TEST_F(ShadowEditor, EditsWhileLoadingReachNothing)
{
    TDuvShadow shadow;
    shadow.SetSize(6);
    int told = 0;
    // Attached after SetSize, so the count covers only what the editor causes.
    shadow.OnChange = [&](TObject*) { ++told; };
    // Made and bound, not yet shown: still loading.
    TDuvShadowEditor editor;
    // Binding alone does not end loading. The edits that follow change the controls, but the
    // shadow keeps its 6 by 6 and its transparency of 50.
    editor.RefreshControls(&shadow);
    EXPECT_TRUE(editor.LoadingShadow());
    editor.Built().Get<QSpinBox>("EHorizSize")->setValue(20);
    editor.Built().Get<QSpinBox>("EVertSize")->setValue(21);
    editor.TBSize->setValue(-3);
    editor.Built().Get<QSlider>("TBTransp")->setValue(5);
    EXPECT_EQ(shadow.HorizSize(), 6);
    EXPECT_EQ(shadow.VertSize(), 6);
    EXPECT_EQ(shadow.Transparency(), 50);
    EXPECT_EQ(told, 0);
    // Showing ends the loading state and replaces the ignored 20 in the horizontal edit with the
    // shadow's 6, still without a change being announced.
    editor.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor.LoadingShadow());
    EXPECT_EQ(editor.Built().Get<QSpinBox>("EHorizSize")->value(), 6);  // the show loaded the shadow again
    EXPECT_EQ(told, 0);
    editor.Built().Get<QSpinBox>("EVertSize")->setValue(2);
    EXPECT_EQ(shadow.VertSize(), 2);
}

// Blur and clip are available only with smoothing on, and the size edits only while the shadow is
// visible. The second shadow checks that the same rule is applied on loading and not just on a
// click.
TEST_F(ShadowEditor, SmoothingAndVisibilityEnableTheirControls)
{
    TDuvShadow shadow;
    EmbeddedEditor embedded(shadow);
    TDuvShadowEditor& e = *embedded.editor;
    EXPECT_TRUE(e.Built().Get<QSlider>("TBBlur")->isEnabled());
    EXPECT_TRUE(e.Built().Get<QCheckBox>("CBClip")->isEnabled());
    e.Built().Get<QCheckBox>("CBSmooth")->click();
    EXPECT_FALSE(e.Built().Get<QSlider>("TBBlur")->isEnabled());
    EXPECT_FALSE(e.Built().Get<QCheckBox>("CBClip")->isEnabled());
    e.Built().Get<QCheckBox>("CBVisible")->click();
    EXPECT_FALSE(e.Built().Get<QSpinBox>("EHorizSize")->isEnabled());
    EXPECT_FALSE(e.Built().Get<QSpinBox>("EVertSize")->isEnabled());
    // A shadow loaded without smoothing starts that way.
    TDuvShadow rough;
    rough.SetSmooth(false);
    EmbeddedEditor other(rough);
    EXPECT_FALSE(other.editor->Built().Get<QSlider>("TBBlur")->isEnabled());
    EXPECT_FALSE(other.editor->Built().Get<QCheckBox>("CBClip")->isEnabled());
}

// An emboss is passed where a shadow is expected, and the editor must hold that very object and
// write to it. The button panel is hidden when the editor is embedded.
TEST_F(ShadowEditor, AnEmbossIsEditedTheSameWay)
{
    TDuvEmboss emboss;
    EmbeddedEditor embedded(emboss);
    EXPECT_EQ(embedded.editor->Shadow(), &emboss);
    embedded.editor->TBSize->setValue(2);
    EXPECT_EQ(emboss.HorizSize(), 2);
    EXPECT_TRUE(embedded.editor->Built().Control("PanelButtons")->isHidden());
}

// Every bar of the editor, on both pages, has a caption the user reads beside it: a label that
// names it, or the title of the group it lies in. The lightness bar once stood captionless
// beside the colour button.
TEST_F(ShadowEditor, EveryBarHasACaption)
{
    TDuvShadow shadow;
    EmbeddedEditor embedded(shadow);
    // The search goes through all descendants, so bars on a page that is not in front are found
    // too. Without this minimum, an editor with no bars would pass the caption check for nothing.
    ASSERT_GE(embedded.editor->findChildren<QSlider*>().size(), 4);
    EXPECT_EQ(qbtest::UncaptionedSliders(embedded.editor), std::vector<std::string>{});
}
