/*
 * Drives the text shape editor and the editors around it (margins, format, cursor, strings,
 * visuals) and checks that a change in a control reaches the edited object. Most shape tests embed
 * the editor in a sheet over a shape and compare the two. A modal dialog blocks the line that
 * opens it, so a zero timer is armed beforehand; its callback runs in the dialog's event loop,
 * finds the window by class, acts and closes it. File dialogs take scripted answers instead. The
 * last test reaches the same editors through the installed services.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/DuvVisualsEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvPanel.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/series/Series.h"
#include <QFile>
#include "platform/core/Collection.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringList.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

class TextShapeEditor : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
};

// Holds a text shape editor on a visible sheet. The editor works on the caller's shape through a
// pointer, so the shape is declared before this object and destroyed after it.
struct EmbeddedTextShapeEditor {
    QWidget sheet;
    TTextShapeEditor* editor = nullptr;
    explicit EmbeddedTextShapeEditor(TTextShape& shape)
    {
        sheet.resize(460, 360);
        sheet.show();
        editor = TTextShapeEditor::Embed(&shape, &sheet);
        // Delivers the events that showing and embedding have queued, so a test starts with a
        // settled editor.
        QApplication::processEvents();
    }
};

// The window of class W a modal run shows.
template <class W>
W* ShownWindow()
{
    // Goes by the dynamic type and skips hidden windows; with no match the result is null.
    // Callbacks test for that, so a dialog that did not open shows up as a failed check after the
    // call and not as a crash.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<W*>(window); form && form->isVisible()) return form;
    return nullptr;
}

// Every object a published property of object holds, at any depth, and the components it owns.
void WalkPublishedObjects(TPersistent& object, const std::function<void(TPersistent&)>& visit,
                          std::set<const TObject*>& seen)
{
    // An object can be reached along several paths, or refer back to one that holds it. Stopping
    // at those already seen ends such cycles and visits each object once.
    if (!seen.insert(&object).second) return;
    visit(object);
    for (const TPropInfo* info : object.ClassType().Properties()) {
        if (info->Kind != TPropKind::Object && info->Kind != TPropKind::Collection) continue;
        // A property without an accessor, with a null value, or with an object that is not a
        // TPersistent is passed over.
        auto* held = dynamic_cast<TPersistent*>(info->Object ? info->Object(object, true) : nullptr);
        if (!held) continue;
        WalkPublishedObjects(*held, visit, seen);
        // The collection has been visited as an object of its own by the call above; its items are
        // no properties, so they are walked separately.
        if (auto* items = dynamic_cast<TCollection*>(held))
            for (int i = 0; i < items->Count(); ++i) WalkPublishedObjects(*items->Items(i), visit, seen);
    }
    // Reaches components that no property publishes, such as a series owned by its chart.
    if (auto* owner = dynamic_cast<TComponent*>(&object))
        for (int i = 0; i < owner->ComponentCount(); ++i) WalkPublishedObjects(*owner->Components(i), visit, seen);
}

}  // namespace

TEST_F(TextShapeEditor, TheMemoStoresLinesWithCarriageReturnsOnly)
{
    TTextShape shape;
    shape.SetText("first\rsecond");
    EmbeddedTextShapeEditor e(shape);
    EXPECT_EQ(e.editor->MemoText->toPlainText(), "first\nsecond");
    EXPECT_EQ(shape.Text(), "first\rsecond");  // loading writes nothing back
    // A line feed and a CR LF pair each become one carriage return, and empty lines survive:
    // "x\n\ny" is stored as "x\r\ry". The empty text comes after "single", so storing it has to
    // clear something.
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {{"one\ntwo", "one\rtwo"}, {"a\r\nb", "a\rb"}, {"single", "single"}, {"", ""}, {"x\n\ny", "x\r\ry"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        e.editor->MemoText->setPlainText(c.Typed);
        EXPECT_EQ(shape.Text(), c.Stored);
    }
}

TEST_F(TextShapeEditor, AlignmentCombosShowAndStoreTheirAlignment)
{
    const struct {
        TAlignment Alignment;
        const char* Shown;
    } shown[] = {{taLeftJustify, "Left"}, {taCenter, "Center"}, {taRightJustify, "Right"}};
    // The first loop checks loading, from the shape to the combo boxes; the second checks storing,
    // in the other direction.
    for (const auto& c : shown) {
        SCOPED_TRACE(c.Shown);
        TTextShape shape;
        shape.SetTextAlignment(c.Alignment);
        shape.SetAlignment(c.Alignment);
        EmbeddedTextShapeEditor e(shape);
        EXPECT_EQ(e.editor->CBTextAlign->currentText(), c.Shown);
        EXPECT_EQ(e.editor->CBAlign->currentText(), c.Shown);
    }
    for (const auto& c : shown) {
        SCOPED_TRACE(c.Shown);
        TTextShape shape;
        // Starts from an alignment other than the one to be chosen: left for the center case,
        // center for the other two. Selecting the index that is already current would signal
        // nothing, and the test would pass without any store.
        shape.SetTextAlignment(c.Alignment == taCenter ? taLeftJustify : taCenter);
        shape.SetAlignment(c.Alignment == taCenter ? taLeftJustify : taCenter);
        EmbeddedTextShapeEditor e(shape);
        e.editor->CBTextAlign->setCurrentIndex(e.editor->CBTextAlign->findText(c.Shown));
        e.editor->CBAlign->setCurrentIndex(e.editor->CBAlign->findText(c.Shown));
        EXPECT_EQ(shape.TextAlignment(), c.Alignment);
        EXPECT_EQ(shape.Alignment(), c.Alignment);
    }
}

TEST_F(TextShapeEditor, EachControlWritesItsProperty)
{
    // Clipping and visibility start switched on, so one click turns them off and their checks are
    // negated. Each case gets a fresh shape, so nothing has to be reset between them.
    const struct {
        const char* Name;
        std::function<void(TTextShapeEditor&)> Change;
        std::function<bool(const TTextShape&)> Changed;
    } cases[] = {
        {"rotation", [](TTextShapeEditor& e) { e.Built().Get<QSlider>("TBAngle")->setValue(90); },
         [](const TTextShape& s) { return s.Angle() == 90; }},
        {"clip", [](TTextShapeEditor& e) { e.Built().Get<QCheckBox>("CBClip")->click(); },
         [](const TTextShape& s) { return !s.ClipText(); }},
        {"visible", [](TTextShapeEditor& e) { e.Built().Get<QCheckBox>("CBVisible")->click(); }, [](const TTextShape& s) { return !s.Visible(); }},
        {"html", [](TTextShapeEditor& e) { e.Built().Get<QRadioButton>("RBHtml")->click(); },
         [](const TTextShape& s) { return s.TextFormat() == ttfHtml; }},
        {"cursor", [](TTextShapeEditor& e) { e.CBCursor->setCurrentIndex(e.CBCursor->findText("DuvHand")); },
         [](const TTextShape& s) { return s.Cursor() == crDuvHand; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextShape shape;
        EmbeddedTextShapeEditor e(shape);
        c.Change(*e.editor);
        EXPECT_TRUE(c.Changed(shape));
    }
}

// The editor opens on every text shape of a chart (titles, the legend's title, axis titles and
// label formats, a series' marks and legend settings), and not all of them publish the
// visibility, the clipping and the rotation: a switch the user can change reaches a property the
// chart file keeps, and one the shape does not publish cannot be changed. The shapes are found
// by walking the chart's published objects, so a text shape added later is walked too.
TEST_F(TextShapeEditor, EverySwitchTheUserCanChangeReachesAPublishedProperty)
{
    // Property is the published name through which the value is read back, independent of the
    // control. Control finds the widget whose enabled state is checked, and Change operates it.
    const struct {
        const char* Property;
        std::function<QWidget*(TTextShapeEditor&)> Control;
        std::function<void(TTextShapeEditor&)> Change;
    } rows[] = {
        {"Visible", [](TTextShapeEditor& e) { return e.Built().Get<QCheckBox>("CBVisible"); },
         [](TTextShapeEditor& e) { e.Built().Get<QCheckBox>("CBVisible")->click(); }},
        {"ClipText", [](TTextShapeEditor& e) { return e.Built().Get<QCheckBox>("CBClip"); },
         [](TTextShapeEditor& e) { e.Built().Get<QCheckBox>("CBClip")->click(); }},
        {"Angle", [](TTextShapeEditor& e) -> QWidget* { return e.Built().Get<QSlider>("TBAngle"); },
         [](TTextShapeEditor& e) {
             auto* angle = e.Built().Get<QSlider>("TBAngle");
             // Picks a value other than the current one: a slider at 90 goes to 45, any other to
             // 90. Setting the same value again would signal no change.
             angle->setValue(angle->value() == 90 ? 45 : 90);
         }},
    };
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    std::map<std::string, TCustomTextShape*> shapes;  // one of each class
    std::set<const TObject*> seen;
    WalkPublishedObjects(chart, [&](TPersistent& object) {
        // emplace keeps the first shape met of a class and ignores later ones, so the loops below
        // run once for each class.
        if (auto* shape = dynamic_cast<TCustomTextShape*>(&object)) shapes.emplace(shape->ClassType().Name(), shape);
    }, seen);
    // Without these names a walk that stops early would merely test fewer shapes and still pass.
    for (const char* expected : {"TChartTitle", "TLegendTitle", "TChartAxisTitle", "TAxisLabelsFormat", "TSeriesLegend",
                                 "TSeriesMarks"})
        EXPECT_TRUE(shapes.count(expected)) << expected << " is not reached by the walk";
    int unpublished = 0;
    for (const auto& [name, shape] : shapes) {
        for (const auto& row : rows) {
            SCOPED_TRACE(name + "." + row.Property);
            QWidget sheet;
            sheet.resize(460, 360);
            sheet.show();
            TTextShapeEditor* editor = TTextShapeEditor::Embed(shape, &sheet);
            QApplication::processEvents();
            const TVariant before = GetPropValue(shape, row.Property);
            // A null value marks a property the class does not publish. The control has to be
            // disabled in exactly that case.
            if (before.IsNull()) ++unpublished;
            EXPECT_EQ(row.Control(*editor)->isEnabled(), !before.IsNull());
            if (!row.Control(*editor)->isEnabled()) continue;
            row.Change(*editor);
            // Compared as text, so that one check serves the two switches and the angle alike.
            EXPECT_NE(GetPropValue(shape, row.Property).AsString(), before.AsString());
        }
    }
    EXPECT_GT(unpublished, 0);  // the walk met shapes that do not publish every switch
}

TEST_F(TextShapeEditor, TheCursorButtonStoresTheCursorEditorsAnswer)
{
    TTextShape shape;
    shape.SetCursor(crCross);
    EmbeddedTextShapeEditor e(shape);
    EXPECT_EQ(e.editor->CBCursor->currentText(), "Cross");
    // Armed before the click because the click returns only once the dialog is closed. The zero
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TMouseCursorEdit>()) {
            editor->CBCursor->setCurrentIndex(editor->CBCursor->findText("IBeam"));
            // Closing the window is what confirms here: the cursor chosen in the combo box becomes
            // the answer.
            editor->close();
        }
    });
    e.editor->SpeedButton1->click();
    // The answer goes both into the shape and back into the combo box of the calling editor.
    EXPECT_EQ(shape.Cursor(), crIBeam);
    EXPECT_EQ(e.editor->CBCursor->currentText(), "IBeam");
}

TEST_F(TextShapeEditor, MarginsAndFormatPagesEditTheShapesOwnParts)
{
    TTextShape shape;
    EmbeddedTextShapeEditor e(shape);
    TTextShapeEditor& ed = *e.editor;
    // The margins editor does not exist until its page is entered; the check after the switch
    // shows that entering it makes one.
    EXPECT_EQ(ed.MarginsEditor(), nullptr);
    ed.PageControl1->setCurrentWidget(ed.TabMargins);
    ASSERT_NE(ed.MarginsEditor(), nullptr);
    EXPECT_EQ(ed.MarginsEditor()->Margins(), shape.Margins());
    // The margins editor holds the shape's own margins object, not a copy, so the slider value is
    // in the shape at once.
    ed.MarginsEditor()->Built().Get<QSlider>("TBLeft")->setValue(33);
    EXPECT_EQ(shape.Margins()->Left(), 33);

    ed.PageControl1->setCurrentWidget(ed.TabFormat);
    ASSERT_NE(ed.ShapeEditor(), nullptr);
    EXPECT_EQ(ed.PageFormat->tabText(0), "Format");
    // The tabs belong to the shape editor but are shown in PageFormat, which is why their
    // sub-editors are reached through ShapeEditor().
    EXPECT_EQ(ed.PageFormat->count(), 8);
    // A page of the borrowed tabs makes its sub-editor there.
    ed.PageFormat->setCurrentWidget(ed.ShapeEditor()->TabShadow);
    ASSERT_NE(ed.ShapeEditor()->ShadowEditor(), nullptr);
    EXPECT_EQ(ed.ShapeEditor()->ShadowEditor()->Shadow(), shape.GetShadow());
    ed.ShapeEditor()->TBTransp->setValue(15);
    EXPECT_EQ(shape.Transparency(), 15);
}

TEST_F(TextShapeEditor, TextShapesFindItByTheirEditorClassName)
{
    TTextShape shape;
    // Created without a parent, so the unique_ptr is the only owner.
    std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(shape.GetEditorClassName(), nullptr));
    EXPECT_NE(dynamic_cast<TTextShapeEditor*>(form.get()), nullptr);
}

TEST_F(TextShapeEditor, TheEditButtonRunsTheTextEditorOnTheMemo)
{
    TTextShape shape;
    shape.SetText("old");
    EmbeddedTextShapeEditor e(shape);
    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TStringsEditor>()) {
            EXPECT_EQ(editor->Memo1->toPlainText(), "old");
            EXPECT_FALSE(editor->Memo1->isReadOnly());
            // On OK the text returns to the memo, whose change stores it in the shape; that step
            // turns the line feed typed here into the carriage return expected below.
            editor->Memo1->setPlainText("new\nlines");
            editor->BOK->click();
        }
    });
    e.editor->Button1->click();
    EXPECT_EQ(shape.Text(), "new\rlines");
}

// ---------------------------------------------------------------- the text editor

TEST(StringsEditor, OKStoresTheLinesUnlessReadOnlyAndCancelNever)
{
    editortest::StartEditorModules();
    // Answer reports the button and not whether anything was stored: OK on a read-only list
    // returns true and still leaves "a,b".
    const struct {
        const char* Name;
        bool ReadOnly, Ok;
        bool Answer;
        const char* Lines;  // the list's comma text afterwards
    } cases[] = {
        {"ok", false, true, true, "x,y,z"},
        {"read-only ok", true, true, true, "a,b"},
        {"cancel", false, false, false, "a,b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList lines;
        lines.Add("a");
        lines.Add("b");
        // Captures c by reference. That holds because the callback runs inside EditStrings below,
        // before this iteration ends.
        QTimer::singleShot(0, [&] {
            auto* editor = ShownWindow<TStringsEditor>();
            if (!editor) return;
            EXPECT_EQ(editor->Memo1->toPlainText(), "a\nb");
            EXPECT_EQ(editor->Memo1->isReadOnly(), c.ReadOnly);
            EXPECT_TRUE(editor->BCancel->isDefault());
            // Read-only stops typing but not setPlainText, so the memo really differs from the
            // list in all three cases. An unchanged list therefore shows that the store was
            // skipped.
            editor->Memo1->setPlainText("x\ny\nz");
            (c.Ok ? editor->BOK : editor->BCancel)->click();
        });
        EXPECT_EQ(EditStrings(nullptr, lines, c.ReadOnly), c.Answer);
        EXPECT_EQ(lines.CommaText(), c.Lines);
    }
    // One text: the memo's whole text comes back.
    std::string text = "one";
    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TStringsEditor>()) {
            editor->Memo1->setPlainText("two\nthree");
            editor->BOK->click();
        }
    });
    EXPECT_TRUE(EditText(nullptr, text, false));
    // The string keeps the memo's line feed, unlike the text of a shape, which is stored with
    // carriage returns.
    EXPECT_EQ(text, "two\nthree");
}

TEST(StringsEditor, CopyTakesTheSelectionOrElseTheWholeText)
{
    editortest::StartEditorModules();
    TStringsEditor editor;
    editor.Memo1->setPlainText("alpha\nbeta");
    // Puts a different text there first, so the next check cannot pass on what an earlier copy
    // left behind.
    QGuiApplication::clipboard()->setText("before");
    editor.Button3->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "alpha\nbeta");
    QTextCursor cursor = editor.Memo1->textCursor();
    cursor.setPosition(2);
    // The line break counts as one position, so 2 to 8 covers six characters: "pha", the break and
    // "be". QTextCursor reports a selected break as U+2029, while the clipboard has to hold a line
    // feed.
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    editor.Memo1->setTextCursor(cursor);
    editor.Button3->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "pha\nbe");
}

TEST(StringsEditor, LoadAndSaveUseTheProgramsCodePage)
{
    editortest::StartEditorModules();
    qbtest::TempDir dir;
    const std::string path = dir.file("lines.txt");
    TStringsEditor editor;
    editor.Memo1->setPlainText(QString::fromUtf8("Žluťoučký\nkůň"));
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    // The file name is queued before the click, since the button asks for it right away.
    ui.Push(TUiAnswer::SaveFile(path));
    editor.Button5->click();
    // Written in the 8-bit code page, read back by the same text reader.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    // Each line is written with CR LF, the last one too, although the memo's text does not end in
    // a break.
    EXPECT_EQ(AnsiToUtf8(bytes), "Žluťoučký\r\nkůň\r\n");
    // The unaccented twin has the same number of characters, 16 with the line ends, so equal sizes
    // mean one byte for each character. As UTF-8 the six accented letters would take two bytes
    // each and make it 22.
    EXPECT_EQ(bytes.size(), std::string("Zlutoucky\r\nkun\r\n").size());
    // Emptied so that the text checked below can only come from the file. The final CR LF must not
    // add an empty line when it is read.
    editor.Memo1->clear();
    ui.Push(TUiAnswer::OpenFile(path));
    editor.Button4->click();
    EXPECT_EQ(editor.Memo1->toPlainText(), QString::fromUtf8("Žluťoučký\nkůň"));
    // The dialogs offered text files under the library's titles.
    ASSERT_EQ(ui.Log().size(), 2u);
    EXPECT_EQ(ui.Log()[0].Caption, "Save as text file");
    EXPECT_EQ(ui.Log()[1].Caption, "Select text file");
    EXPECT_EQ(ui.Log()[1].Text, "Text File|*.txt");
}

// ---------------------------------------------------------------- the visuals editor

TEST(VisualsEditor, ClearRemovesTheTemplateAndChooseDoesNothingWithoutAChooser)
{
    editortest::StartEditorModules();
    TComponent owner(nullptr);
    auto* series = new TLineSeries(&owner);
    TVisualsList& visuals = *series->Visuals();
    auto* templ = new TComponent(&owner);
    visuals.SetTemplate(templ);
    TVisualsEditor editor;
    editor.SetVisuals(&visuals);
    // Stays 0 after the press of Button3, which finds no chooser, and is exactly 1 after the
    // template is cleared.
    int changes = 0;
    editor.OnChange = [&] { ++changes; };
    editor.show();
    EXPECT_TRUE(editor.BClearVisual->isEnabled());
    editor.Button3->click();
    EXPECT_EQ(visuals.Template(), templ);
    EXPECT_EQ(changes, 0);
    editor.BClearVisual->click();
    EXPECT_EQ(visuals.Template(), nullptr);
    EXPECT_EQ(changes, 1);
    // With no template left there is nothing to clear, so the button goes back to disabled.
    EXPECT_FALSE(editor.BClearVisual->isEnabled());
}

// ---------------------------------------------------------------- through the editor services

TEST(FormatDialogServices, TheInstalledServicesReachEachEditor)
{
    editortest::StartEditorModules();
    TChartEditorServices& services = ChartEditorServices();
    ASSERT_TRUE(services.CanEditCursor());

    TTextShape shape;
    QTabWidget target;
    ASSERT_TRUE(services.AddShapeEditorTabs(&target, shape));
    EXPECT_EQ(target.count(), 8);
    // The tabs sit in a tab widget foreign to the shape editor, but the form itself is placed
    // below it too, where findChild can reach it. Its controls still write to shape, as the
    // transparency check shows.
    auto* shapeEditor = target.findChild<TFormDuvShape*>();
    ASSERT_NE(shapeEditor, nullptr);
    shapeEditor->TBTransp->setValue(25);
    EXPECT_EQ(shape.Transparency(), 25);

    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TMouseCursorEdit>()) {
            editor->CBCursor->setCurrentIndex(editor->CBCursor->findText("SizeAll"));
            editor->close();
        }
    });
    // Opens on crDefault and returns the cursor picked in the dialog; the callback must be armed
    // first because this call blocks.
    EXPECT_EQ(services.EditCursor(nullptr, crDefault), crSizeAll);

    TStringList lines;
    lines.Add("kept");
    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TStringsEditor>()) editor->BOK->click();
    });
    // The third argument makes the list read-only: OK answers true and the line stays as it was.
    EXPECT_TRUE(services.EditStrings(nullptr, lines, true));
    EXPECT_EQ(lines.CommaText(), "kept");
    std::string text = "t";
    QTimer::singleShot(0, [] {
        if (auto* editor = ShownWindow<TStringsEditor>()) editor->BCancel->click();
    });
    // Cancel gives false, the caller's sign that text was not edited.
    EXPECT_FALSE(services.EditText(nullptr, text, false));
}
