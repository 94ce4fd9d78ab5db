/*
 * Exercises loading cursor files, the numbered screen-cursor table, the cursor editor dialog and
 * the cursor a chart window shows. The file tests decode .cur and .ani data into frames, store
 * them under a number with SetScreenCursor and read them back as a screen cursor or a preview
 * picture. The dialog tests queue a zero-delay timer before calling the blocking EditCursor, so
 * the timer's lambda runs inside the modal loop, works the controls and closes the window. Loaded
 * cursors outlive a single call, so the fixture empties the table around the tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvPanel.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/Component.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// Clears on both sides because tests reuse numbers such as 3000 and one of them expects exact free
// numbers. A cursor left over from an earlier test would shift those.
class MouseCursor : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        ClearLoadedCursors();
    }
    void TearDown() override { ClearLoadedCursors(); }
};

std::string FileBytes(const std::string& path)
{
    // A file that can't be opened gives an empty string, which callers have to check for
    // themselves. The bytes keep embedded zeros, since the string is built with the array's
    // length.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Pictures equal pixel for pixel, clear pixels alike whatever colour they keep.
bool SamePixels(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes and no rows to compare, so they count as the same. A
    // missing reference picture therefore has to be ruled out before its match means anything.
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && p != q)) return false;
        }
    return true;
}

// The cursor editor a modal run shows.
TMouseCursorEdit* ShownCursorEditor()
{
    // Hidden top-level widgets are in this list too, hence the visibility test. Null means no
    // editor is open, and the timer lambdas then return without touching it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* editor = dynamic_cast<TMouseCursorEdit*>(window); editor && editor->isVisible()) return editor;
    return nullptr;
}

}  // namespace

TEST_F(MouseCursor, NamesGiveTheirCursorsAndUnknownNamesTheDefault)
{
    // The defaults differ from the expected cursors, so a fallback can't pass for a match. Case is
    // ignored, but the "cr" prefix is not part of a name: "crCross" with default 5 gives 5.
    const struct {
        const char* Name;
        int Default;
        int Cursor;
    } cases[] = {{"DuvHand", 0, 2020}, {"duvhand", 0, 2020}, {"Cross", 7, crCross}, {"HandPoint", 0, crHandPoint},
                 {"NoSuchCursor", 7, 7}, {"", -3, -3}, {"crCross", 5, 5}};
    for (const auto& c : cases) EXPECT_EQ(CursorByName(c.Default, c.Name), c.Cursor) << c.Name;
}

TEST_F(MouseCursor, TheComboListsEveryIdentifierSortedAndSelectsTheCursor)
{
    QComboBox combo;
    FillCursorCombo(&combo, crDuvHand);
    EXPECT_EQ(combo.count(), static_cast<int>(CursorNames().size()));
    EXPECT_EQ(combo.currentText(), "DuvHand");
    // Neighbours are compared without regard to case, in the same spirit as the name lookup.
    for (int i = 1; i < combo.count(); ++i)
        EXPECT_LE(QString::compare(combo.itemText(i - 1), combo.itemText(i), Qt::CaseInsensitive), 0);
    for (int i = 0; i < combo.count(); ++i) EXPECT_FALSE(combo.itemText(i).startsWith("cr")) << i;
    FillCursorCombo(&combo, 2500);  // a number without identifier selects nothing
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.count(), static_cast<int>(CursorNames().size()));  // refilled, not added to
}

TEST_F(MouseCursor, ALoadedCursorKeepsTheFilesPictureAndHotSpot)
{
    const struct {
        const char* File;
        int Frames;
        QPoint HotSpot;
        const char* Picture;
        int DelayMs;
    } cases[] = {
        {"cursors/target.cur", 1, {5, 9}, "cursors/frame0.png", 0},
        {"cursors/spin.ani", 2, {3, 4}, "cursors/frame1.png", 100},
        {"cursors/norate.ani", 1, {3, 4}, "cursors/frame1.png", 0},  // no rates: the first frame alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::vector<TCursorFrame> frames = LoadCursorFile(qbtest::DataPath(c.File));
        // Stops the test here on a wrong count, because the lines below index frames[0] and the
        // code after the loop indexes spin[1].
        ASSERT_EQ(static_cast<int>(frames.size()), c.Frames);
        EXPECT_EQ(frames[0].HotSpot, c.HotSpot);
        EXPECT_EQ(frames[0].DelayMs, c.DelayMs);
        const QImage expected(QString::fromStdString(qbtest::DataPath(c.Picture)));
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(SamePixels(frames[0].Image, expected));
        // Through the table: the screen cursor and the preview picture show the same.
        SetScreenCursor(3000, frames);
        // Number 3000 is reused by all rows, so this also shows that setting a number again
        // replaces its former cursor.
        EXPECT_EQ(ScreenCursor(3000).hotSpot(), c.HotSpot);
        QImage picture;
        CursorToPicture(3000, picture);
        EXPECT_TRUE(SamePixels(picture, expected));
    }
    // The second frame has its own hot spot and delay: (30, 1) and 200 ms against (3, 4) and 100
    // ms for the first.
    const std::vector<TCursorFrame> spin = LoadCursorFile(qbtest::DataPath("cursors/spin.ani"));
    EXPECT_EQ(spin[1].HotSpot, QPoint(30, 1));
    EXPECT_EQ(spin[1].DelayMs, 200);
    EXPECT_TRUE(SamePixels(spin[1].Image, QImage(QString::fromStdString(qbtest::DataPath("cursors/frame2.png")))));
}

TEST_F(MouseCursor, AnAnimatedCursorStepsThroughItsFrames)
{
    SetScreenCursor(2100, LoadCursorFile(qbtest::DataPath("cursors/spin.ani")));
    EXPECT_EQ(ScreenCursorFrame(2100), 0);
    // The wait only catches a cursor that never moves on.
    EXPECT_TRUE(QTest::qWaitFor([] { return ScreenCursorFrame(2100) != 0; }, 60000));
    EXPECT_EQ(ScreenCursorFrame(2100), 1);
}

TEST_F(MouseCursor, BrokenFilesAreRefusedWithAMessage)
{
    const std::string target = FileBytes(qbtest::DataPath("cursors/target.cur"));
    const std::string spin = FileBytes(qbtest::DataPath("cursors/spin.ani"));
    // The rows below call substr(4) and substr(6), which throw std::out_of_range on an empty
    // string before any case has run.
    ASSERT_FALSE(target.empty());
    // The "zero pictures" row overwrites bytes 4 and 5 and leaves the length alone. Its explicit
    // length of 2 is needed, as a string built from the bare literal would end at the first zero.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut", target.substr(0, 10)},
        {"picture cut", target.substr(0, 300)},
        {"no cursor", std::string(64, 'x')},
        {"zero pictures", target.substr(0, 4) + std::string("\0\0", 2) + target.substr(6)},
        {"animation cut", spin.substr(0, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadCursorFile(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& error) {
            // rfind with position 0 can only match at the start, so this is a prefix test; the
            // rest of the message is free to vary.
            EXPECT_EQ(std::string(error.what()).rfind("Invalid cursor file", 0), 0u) << error.what();
        }
    }
}

TEST_F(MouseCursor, UnknownNumbersClearThePicture)
{
    // Starts out as a real 8 by 8 picture, so a null result proves that the call cleared it.
    QImage picture(8, 8, QImage::Format_ARGB32);
    CursorToPicture(4321, picture);
    EXPECT_TRUE(picture.isNull());
    // Named cursors show our own pictures at the system size.
    for (const int cursor : {crDuvHand, crCross, crHourGlass}) {
        CursorToPicture(cursor, picture);
        ASSERT_EQ(picture.size(), QSize(SystemCursorSize, SystemCursorSize));
        // The right size alone would also fit a fully transparent picture, so one pixel that isn't
        // clear is looked for.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << cursor;
    }
}

TEST_F(MouseCursor, TwoLoadedFilesTakeTheFirstTwoFreeNumbers)
{
    // A component is passed to the editor because the Load button is hidden without one.
    TComponent component(nullptr);
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    // Answers are used up in the order pushed: the first run loads target.cur, the second
    // spin.ani.
    ui.Push(TUiAnswer::OpenFile(qbtest::DataPath("cursors/target.cur")));
    ui.Push(TUiAnswer::OpenFile(qbtest::DataPath("cursors/spin.ani")));
    std::vector<int> picked;
    for (int run = 0; run < 2; ++run) {
        QTimer::singleShot(0, [&] {
            TMouseCursorEdit* editor = ShownCursorEditor();
            if (!editor) return;
            EXPECT_TRUE(editor->BLoad->isVisible());
            editor->BLoad->click();
            // A freshly loaded number has no identifier, so the combo selects nothing while the
            // preview still shows a picture.
            EXPECT_EQ(editor->CBCursor->currentIndex(), -1);
            EXPECT_FALSE(editor->Image1->pixmap().isNull());
            editor->close();
        });
        picked.push_back(TMouseCursorEdit::EditCursor(&component, crCross));
    }
    // 2020 belongs to DuvHand, so the first load gets 2021, the second 2022, and 2023 is the next
    // one free.
    EXPECT_EQ(picked, (std::vector<int>{2021, 2022}));
    // Two frames under 2022 confirm that spin.ani, not target.cur, landed there.
    EXPECT_EQ(ScreenCursorFrames(2022).size(), 2u);
    EXPECT_EQ(FreeCursorSlot(), 2023);
}

TEST_F(MouseCursor, TheEditorAnswersTheLastPickOrTheGivenCursor)
{
    const struct {
        const char* Name;
        const char* Pick;  // none: closed without a pick
        int Answer;
    } cases[] = {{"no pick", nullptr, crSizeNS}, {"pick", "HourGlass", crHourGlass}, {"hand", "DuvHand", crDuvHand}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts as true so that the check after the run fails if the lambda never found an
        // editor.
        bool loadShown = true;
        QTimer::singleShot(0, [&] {
            TMouseCursorEdit* editor = ShownCursorEditor();
            if (!editor) return;
            loadShown = editor->BLoad->isVisible();
            EXPECT_EQ(editor->CBCursor->currentText(), "SizeNS");
            // The pick is made from code, not by a user, so the editor has to react to the index
            // change itself. With no pick the given cursor, crSizeNS, comes back.
            if (c.Pick) editor->CBCursor->setCurrentIndex(editor->CBCursor->findText(c.Pick));
            editor->close();
        });
        EXPECT_EQ(TMouseCursorEdit::EditCursor(nullptr, crSizeNS), c.Answer);
        EXPECT_FALSE(loadShown);  // nothing to load a cursor for without a component
    }
}

TEST_F(MouseCursor, TheTranslationPassesOverTheComboOfIdentifiers)
{
    // A translation that would turn every text it reaches into upper case.
    struct Upper : TChartEditorServices {
        void TranslateForm(QWidget* form, const std::vector<QWidget*>& excluded) override
        {
            // Honours the excluded list as a translator is expected to; the combo keeps its texts
            // only if the editor passes it in that list.
            for (auto* combo : form->findChildren<QComboBox*>())
                if (std::find(excluded.begin(), excluded.end(), combo) == excluded.end())
                    for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, combo->itemText(i).toUpper());
            for (auto* button : form->findChildren<QPushButton*>()) button->setText(button->text().toUpper());
        }
    } upper;
    TScopedChartEditorServices scope(upper);
    QStringList items;
    QString load;
    // The texts are copied out while the dialog is open and checked once EditCursor has returned.
    // If no editor was found they stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        TMouseCursorEdit* editor = ShownCursorEditor();
        if (!editor) return;
        for (int i = 0; i < editor->CBCursor->count(); ++i) items << editor->CBCursor->itemText(i);
        load = editor->BLoad->text();
        EXPECT_FALSE(editor->CBCursor->accessibleName().isEmpty());
        editor->close();
    });
    TMouseCursorEdit::EditCursor(nullptr, crDefault);
    EXPECT_EQ(load, "&LOAD...");  // the rest of the form is translated
    // contains is case-sensitive, so a combo that had been translated would hold "DUVHAND" and
    // fail here.
    EXPECT_TRUE(items.contains("DuvHand"));
    EXPECT_TRUE(items.contains("HourGlass"));
}

TEST_F(MouseCursor, AChartWindowShowsALoadedCursor)
{
    const std::vector<TCursorFrame> frames = LoadCursorFile(qbtest::DataPath("cursors/target.cur"));
    SetScreenCursor(3000, frames);
    TChart chart;
    // Set before the host exists, so the host must take up the chart's cursor when it is built.
    // The later changes go to the chart alone and must reach the host from there.
    chart.SetCursor(3000);
    TDuvPanelHost host(chart);
    EXPECT_EQ(host.cursor().shape(), Qt::BitmapCursor) << "shown as it was made";
    EXPECT_EQ(host.cursor().hotSpot(), QPoint(5, 9));
    chart.SetCursor(crCross);
    EXPECT_EQ(host.cursor().shape(), Qt::CrossCursor);
    // The table entry isn't set again; switching to crCross and back must find the loaded cursor
    // with its hot spot intact.
    chart.SetCursor(3000);
    EXPECT_EQ(host.cursor().hotSpot(), QPoint(5, 9)) << "and again when the chart asks for it";
}
