/*
 * Drives the font editor through its own widgets and checks what reaches the bound TDuvFont, and
 * what the widgets show for a given font. Most tests embed the editor on a shown sheet, bind a
 * local font with RefreshControls, then click or set a control and read the font back. A modal run
 * blocks its caller, so those tests first queue a zero timer that finds the visible editor window
 * and closes it. The system font dialog is replaced by scripted answers, which have to be queued
 * before the button is clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/ResourceFonts.h"
#include "platform/core/StringList.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

class FontEditor : public testing::Test {
protected:
    // Runs before each test body, so the editor modules are started before an editor is made.
    void SetUp() override { editortest::StartEditorModules(); }
};

// The editor on a shown page, as a title's "Font" tab holds it.
struct EmbeddedFontEditor {
    // The editor is placed in this sheet, and the raw pointer to it is not deleted here. The font
    // is edited in place, so a test declares it before this struct and it is destroyed after it.
    QWidget sheet;
    TDuvFontEditor* editor = nullptr;
    explicit EmbeddedFontEditor(TDuvFont& font)
    {
        sheet.resize(320, 300);
        // The sheet is shown before the editor is embedded and pending events are run at the end,
        // so show and layout handling is done before a test touches a control.
        sheet.show();
        editor = EmbedFontEditor(&sheet);
        editor->RefreshControls(&font);
        QApplication::processEvents();
    }
};

// The font editor that a modal run shows, found among the windows.
TDuvFontEditor* ShownFontEditor()
{
    // An embedded editor has a parent and so is not a top-level widget; only one running as its
    // own window can match. Hidden windows are in the list too, hence the visibility test.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* editor = dynamic_cast<TDuvFontEditor*>(window); editor && editor->isVisible()) return editor;
    return nullptr;
}

}  // namespace

// RefreshControls has to cope with a font whose family the list lacks: it puts the name at its
// sorted place and selects it.
TEST_F(FontEditor, ANameMissingFromTheListIsAddedInOrderAndSelected)
{
    TDuvFont font;
    font.SetName("Zz Not Installed");
    EmbeddedFontEditor e(font);
    QComboBox* names = e.editor->CBName;
    EXPECT_EQ(names->currentText(), "Zz Not Installed");
    // The neighbour comparison below needs at least two names to check anything.
    ASSERT_GT(names->count(), 1);
    for (int i = 1; i < names->count(); ++i)
        EXPECT_LE(QString::compare(names->itemText(i - 1), names->itemText(i), Qt::CaseInsensitive), 0) << i;
    EXPECT_EQ(font.Name(), "Zz Not Installed");  // showing the name does not write it
    // A second rebinding does not add it twice.
    e.editor->RefreshControls(&font);
    // findText gives the first match, so a second copy selected further down would show as a
    // different index.
    EXPECT_EQ(names->findText("Zz Not Installed"), names->currentIndex());
    EXPECT_EQ(names->count(), e.editor->CBName->count());
}

TEST_F(FontEditor, TheNameListHoldsTheScreenFamiliesAndTheDigitalFonts)
{
    TStringList digital;
    ListDigitalFontNames(digital);
    // An empty list would let the loop below pass without checking a name, and digital[0] is used
    // at the end.
    ASSERT_GT(digital.Count(), 0);
    TDuvFont font;
    EmbeddedFontEditor e(font);
    for (int i = 0; i < digital.Count(); ++i)
        EXPECT_GE(e.editor->CBName->findText(QString::fromStdString(digital[i])), 0) << digital[i];
    // Each name is drawn in its own face.
    for (int i = 0; i < e.editor->CBName->count(); ++i) {
        const QFont face = e.editor->CBName->itemData(i, Qt::FontRole).value<QFont>();
        EXPECT_TRUE(face.families().contains(e.editor->CBName->itemText(i))) << i;
    }
    // Setting the index in code is enough for the name to reach the font; no signal is emitted by
    // hand here.
    e.editor->CBName->setCurrentIndex(e.editor->CBName->findText(QString::fromStdString(digital[0])));
    EXPECT_EQ(font.Name(), digital[0]);
}

// The top byte is scaled from 0..255 to 0..100 and rounded: 0x66 is 102, and 102 / 255 gives 40;
// 0x80 is 128, about 50.2, shown as 50. The other way, position 1 is 2.55 and stored as 3, while
// 99 is 252.45 and stored as 252.
TEST_F(FontEditor, TransparencyIsTheColoursTopByteAsAPercentage)
{
    const struct {
        unsigned Color;
        int Shown;
    } shown[] = {{0xFF102030u, 100}, {0x00102030u, 0}, {0x66102030u, 40}, {0x80000000u, 50}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.Color);
        TDuvFont font;
        font.SetColor(static_cast<TColor>(c.Color));
        EmbeddedFontEditor e(font);
        EXPECT_EQ(e.editor->TBTransp->value(), c.Shown);
        // Showing a colour must not write it back: a trip through whole percentages can lose the
        // top byte, as 1 / 255 would be shown as 0.
        EXPECT_EQ(static_cast<unsigned>(font.Color()), c.Color);
    }
    const struct {
        int Position;
        unsigned Top;
    } stored[] = {{40, 102}, {100, 255}, {0, 0}, {1, 3}, {99, 252}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.Position);
        TDuvFont font;
        // The top byte starts at 0, so the slider already stands at 0. Qt sends valueChanged only
        // on a real change, which is why the row for 0 needs its handler called directly.
        font.SetColor(static_cast<TColor>(0x00123456));
        EmbeddedFontEditor e(font);
        e.editor->TBTransp->setValue(c.Position);
        if (c.Position == 0) e.editor->TBTranspChange();  // no move, yet the write must keep the colour
        EXPECT_EQ(static_cast<unsigned>(font.Color()) >> 24, c.Top);
        EXPECT_EQ(static_cast<unsigned>(font.Color()) & 0xFFFFFFu, 0x123456u);
    }
}

// Each row gets a new font that starts italic, so a style row shows that its box adds or removes
// just its own flag: bold gives {bold, italic}, italic off gives the empty set.
TEST_F(FontEditor, EachControlWritesItsPropertyOfTheFont)
{
    const struct {
        const char* Name;
        std::function<void(TDuvFontEditor&)> Change;
        std::function<bool(const TDuvFont&)> Changed;
    } cases[] = {
        {"bold on", [](TDuvFontEditor& e) { e.CBBold->click(); },
         [](const TDuvFont& f) { return f.Style() == TFontStyles{fsBold, fsItalic}; }},
        {"italic off", [](TDuvFontEditor& e) { e.CBItalic->click(); },
         [](const TDuvFont& f) { return f.Style() == TFontStyles{}; }},
        {"underline on", [](TDuvFontEditor& e) { e.CBUnder->click(); },
         [](const TDuvFont& f) { return f.Style() == TFontStyles{fsItalic, fsUnderline}; }},
        {"strikeout on", [](TDuvFontEditor& e) { e.CBStrike->click(); },
         [](const TDuvFont& f) { return f.Style() == TFontStyles{fsItalic, fsStrikeOut}; }},
        {"size", [](TDuvFontEditor& e) { e.TBSize->setValue(24); },
         [](const TDuvFont& f) { return f.Size() == 24; }},
        {"spacing", [](TDuvFontEditor& e) { e.Built().Get<QSpinBox>("EInter")->setValue(-7); },
         [](const TDuvFont& f) { return f.InterCharSize() == -7; }},
        {"quality", [](TDuvFontEditor& e) { e.Built().Get<QComboBox>("CBQuality")->setCurrentIndex(3); },
         [](const TDuvFont& f) { return f.Quality() == fqClearType; }},
        {"best quality", [](TDuvFontEditor& e) { e.Built().Get<QComboBox>("CBQuality")->setCurrentIndex(0); },
         [](const TDuvFont& f) { return f.Quality() == fqBest; }},
        {"depth", [](TDuvFontEditor& e) { e.Built().Get<QSpinBox>("EDepth")->setValue(12); },
         [](const TDuvFont& f) { return f.Depth() == 12; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvFont font;
        font.SetStyle(TFontStyles{fsItalic});
        font.SetDepth(2.6);
        EmbeddedFontEditor e(font);
        // The box holds whole numbers, so the depth of 2.6 is rounded to 3 and not cut to 2.
        EXPECT_EQ(e.editor->Built().Get<QSpinBox>("EDepth")->value(), 3);
        // The list position equals the enum value, so reordering either the items or TFontQuality
        // values would break this mapping.
        EXPECT_EQ(e.editor->Built().Get<QComboBox>("CBQuality")->currentIndex(), static_cast<int>(fqDefault));
        c.Change(*e.editor);
        EXPECT_TRUE(c.Changed(font));
        // The label is compared after each change, so it has to follow the slider in the size row
        // and stay right in the others.
        EXPECT_EQ(e.editor->LSizeValue->text().toInt(), font.Size());
    }
}

// Edits reach the font at once, even in the modal run, so Cancel has to put old values back and
// not merely skip applying new ones. Size 10 becomes 30 in both rounds, then ends as 30 after OK
// and 10 after Cancel.
TEST_F(FontEditor, ModalCancelGivesBackSizeAndNameAndOKKeepsThem)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TDuvFont font;
        font.SetName("Liberation Sans");
        font.SetSize(10);
        bool seen = false;
        // EditFont returns only when the dialog closes, so this is queued first and runs inside
        // the dialog's event loop. The locals captured by reference outlive that call.
        QTimer::singleShot(0, [&] {
            TDuvFontEditor* editor = ShownFontEditor();
            if (!editor) return;
            seen = !editor->PanelButtons->isHidden();
            editor->TBSize->setValue(30);
            editor->CBName->setCurrentIndex(editor->CBName->findText("DS-Digital"));
            EXPECT_EQ(font.Size(), 30);
            if (ok) editor->SetModalResult(mrOk);
            else editor->reject();
        });
        EXPECT_EQ(EditFont(nullptr, &font), ok);
        EXPECT_TRUE(seen);
        EXPECT_EQ(font.Size(), ok ? 30 : 10);
        EXPECT_EQ(font.Name(), ok ? "DS-Digital" : "Liberation Sans");
    }
}

// The chosen colour replaces only the lower 24 bits; the font keeps its own top byte. The old 0x80
// joined with 0x0000FF gives 0x800000FF.
TEST_F(FontEditor, TheSystemFontDialogAnswerReloadsTheFontPage)
{
    TDuvFont font;
    font.SetColor(static_cast<TColor>(0x80000000u));
    EmbeddedFontEditor e(font);
    TScriptedUiServices ui;
    // From here to the end of the test the click on BFont takes its answer from the queue in ui
    // and opens no real dialog.
    TScopedUiServices scope(ui);
    TFontChoice choice;
    choice.Name = "Zz Scripted";
    choice.Size = 17;
    choice.Bold = true;
    choice.Underline = true;
    choice.Color = 0x0000FF;
    ui.Push(TUiAnswer::ChooseFont(choice));
    e.editor->BFont->click();
    EXPECT_EQ(font.Name(), "Zz Scripted");
    EXPECT_EQ(font.Size(), 17);
    EXPECT_EQ(static_cast<unsigned>(font.Color()), 0x800000FFu);
    EXPECT_EQ(e.editor->CBName->currentText(), "Zz Scripted");
    EXPECT_EQ(e.editor->TBSize->value(), 17);
    EXPECT_EQ(e.editor->LSizeValue->text(), "17");
    EXPECT_TRUE(e.editor->CBBold->isChecked());
    EXPECT_TRUE(e.editor->CBUnder->isChecked());
    EXPECT_FALSE(e.editor->CBItalic->isChecked());
    // A cancelled dialog changes nothing.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Font));
    e.editor->BFont->click();
    EXPECT_EQ(font.Name(), "Zz Scripted");
}

// Compares addresses, not contents: a page's editor must work on the object inside the font,
// because edits to a copy would not reach it.
TEST_F(FontEditor, EachSubEditorPageEditsTheFontsOwnObject)
{
    TDuvFont font;
    EmbeddedFontEditor e(font);
    TDuvFontEditor& ed = *e.editor;
    const struct {
        const char* Name;
        QWidget* Page;
        // A function and not a stored pointer, since the editor does not exist yet when the table
        // is built and has to be asked for again after its page was shown.
        std::function<const void*()> Bound;
        const void* Own;
    } cases[] = {
        {"shadow", ed.TabShadow, [&] { return ed.ShadowEditor() ? ed.ShadowEditor()->Shadow() : nullptr; }, font.GetShadow()},
        {"emboss", ed.TabEmboss, [&] { return ed.EmbossEditor() ? ed.EmbossEditor()->Shadow() : nullptr; },
         font.GetEmboss()},
        {"gradient", ed.TabGradient, [&] { return ed.GradientEditor() ? ed.GradientEditor()->Tag() : nullptr; },
         font.GetGradient()},
        {"picture", ed.TabPicture, [&] { return ed.PictureEditor() ? ed.PictureEditor()->Picture() : nullptr; },
         font.GetPicture()},
        {"outline", ed.TabOutline, [&] { return ed.OutlineEditor() ? ed.OutlineEditor()->Pen() : nullptr; },
         font.GetOutLine()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Bound(), nullptr);  // made on the page's first show only
        ed.PageControl1->setCurrentWidget(c.Page);
        QApplication::processEvents();
        EXPECT_EQ(c.Bound(), c.Own);
    }
    ASSERT_NE(ed.PictureEditor(), nullptr);
    EXPECT_TRUE(ed.PictureEditor()->RGBitmap->isHidden());
    EXPECT_TRUE(ed.PictureEditor()->GBPosition->isHidden());
    // Rebinding to another font rebinds every page made so far.
    TDuvFont other;
    ed.RefreshControls(&other);
    EXPECT_EQ(ed.ShadowEditor()->Shadow(), other.GetShadow());
    EXPECT_EQ(ed.OutlineEditor()->Pen(), other.GetOutLine());
    EXPECT_EQ(ed.PictureEditor()->Picture(), other.GetPicture());
}

// The embedded editor is a child of the sheet and no window of its own, so ShownFontEditor can
// only find the one that the modal EditFont call runs.
TEST_F(FontEditor, TheEditorServicesEmbedAndRunIt)
{
    TDuvFont font;
    QWidget sheet;
    ASSERT_TRUE(ChartEditorServices().EmbedFontEditor(&sheet, font));
    auto* editor = sheet.findChild<TDuvFontEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditedFont(), &font);
    QTimer::singleShot(0, [] {
        if (TDuvFontEditor* shown = ShownFontEditor()) shown->SetModalResult(mrOk);
    });
    EXPECT_TRUE(ChartEditorServices().EditFont(nullptr, font));
}
