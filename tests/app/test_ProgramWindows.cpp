// Every window as its command shows it, in the fonts the program uses: each caption of a label,
// button, check box and group fits its control, the window is wide enough for its own caption,
// and its frame lies inside the available area of its screen. The viewer windows close with Escape.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/FFieldGraph.h"
#include "app/FInfo.h"
#include "app/FItem.h"
#include "app/FMemoField.h"
#include "app/FReplaceField.h"
#include "app/FSelectCase.h"
#include "app/FSelectDirectory.h"
#include "app/FSelectField.h"
#include "app/FSetQuery.h"
#include "app/FSetRelation.h"
#include "app/FTable.h"
#include "app/FText.h"
#include "app/FTextFieldAnalyze.h"
#include "app/FTextInput.h"
#include "app/ULng.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/support_Pictures.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/QtUiServices.h"
#include "platform/ui/WindowFit.h"
#include "platform/ui/StringGrid.h"
#include "stats/FMemoDlg.h"
#include "stats/FStatResults.h"

using namespace qbtest;

namespace {


// The main window with the survey open, the shipped texts, and the program's fonts.
class ProgramWindowsTest : public qbtest::SurveyWindowTest {
protected:
    // Runs once for the suite, before its first test, so the tests below share one registration of
    // the fonts and one application font.
    static void SetUpTestSuite()
    {
        InitializeChartGraphicsModules();  // registers the fonts the forms name
        // Must follow the registration: Qt looks a family up among the fonts it knows and puts
        // another in place of one it lacks, and the caption checks would then measure the wrong
        // glyphs.
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        // The application font belongs to the whole process, so a suite that runs later in the
        // same executable would inherit it. The font goes back before the font module is
        // finalized, the reverse of the setup.
        qbtest::RestoreApplicationFont();
        FinalizeChartGraphicsModules();
    }

    TDataSet& Data() { return main.Form->Table; }
    TDataSource& Source() { return main.Form->DataSource; }

    // The dialogs both walks open, each handed to check while it shows.
    using Check = std::function<void(QWidget*)>;
    // Arms the hook first and then makes the call that shows the dialog. The check runs inside
    // that call, while the form on the stack is alive, so a caller can read what the check
    // recorded as soon as this returns.
    void OpenDefinitionEditor(const Check& check)
    {
        TFormItem form;
        WhenDialogShows<TFormItem>([&](TFormItem& shown) { check(&shown); });
        form.LoadDefinition(definition);
    }
    // The field names come from the open survey table. The condition the dialog hands back is
    // dropped, since the callers look at the window alone.
    void OpenRelation(const Check& check)
    {
        TStringList fields;
        Data().GetFieldNames(fields);
        WhenDialogShows<TFormSetRelation>([&](TFormSetRelation& form) { check(&form); });
        std::string condition;
        AskRelation(fields, condition);
    }
    void OpenFieldsToExport(const Check& check)
    {
        TFormSelectField form;
        WhenDialogShows<TFormSelectField>([&](TFormSelectField& shown) { check(&shown); });
        form.SelectFields(GetLngModule(409, "SetQuery")->GetText(640), Data(), TextExportFieldTypes());
    }
    // A box of the UI services: checked, then closed.
    static void CheckBoxThenClose(const Check& check)
    {
        // The check is captured by value because this function returns before the caller opens the
        // box, and the callback runs after that. The hook therefore has to be set before the call
        // that opens the box.
        WhenModal([check](QWidget* box) {
            ASSERT_NE(box, nullptr);
            check(box);
            // A box of the services holds its caller until it is answered. Rejecting it ends that
            // wait, and without it the walk would stop here.
            if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
        });
    }
};

}  // namespace

// Each row opens one window by its command and hands it to the check while it shows. The rows run
// in order on the same main form, so a new row has to work with whatever the rows above it leave
// behind.
TEST_F(ProgramWindowsTest, EveryWindowFitsItsTextsAndItsScreen)
{
    using Check = std::function<void(QWidget*)>;
    // The area without task bars and the like. It is the source of the corner positions that some
    // rows below ask for.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* window;
        std::function<void(const Check&)> show;
    } windows[] = {
        {"main window in input mode",
         [&](const Check& check) {
             main.Form->TB_DataInsert->click();
             check(main.Form.get());
         }},
        {"information window",
         [&](const Check& check) {
             // The form lives on the stack, so it is gone when the row ends. The check has to
             // finish with it before then and must not keep the pointer.
             TFormInfo form(main.Form.get());
             form.LoadVersionInfo();
             form.show();
             check(&form);
         }},
        {"table window",
         [&](const Check& check) {
             main.Form->TB_Table->click();
             check(BrowseTableWindow(0));
         }},
        {"table window with its graph strip",
         [&](const Check& check) {
             main.Form->TB_Table->click();
             BrowseTableWindow(0)->BtnGraph->click();
             check(BrowseTableWindow(0));
         }},
        {"fields to export", [&](const Check& check) { OpenFieldsToExport(check); }},
        {"data descriptions",
         [&](const Check& check) {
             main.Form->TB_Descriptions->click();
             check(FormText);
             FormText->close();
         }},
        {"definition editor", [&](const Check& check) { OpenDefinitionEditor(check); }},
        {"query builder with its table",
         [&](const Check& check) {
             TFormSetQuery form(main.Form.get());
             form.ApplyLanguage(409);
             form.SetDatabaseAndTable(main.Dir.path().string(), "survey.dbf");
             form.show();
             // Called after the form is shown without a modal loop, so control comes straight back
             // and the check sees the builder with its table part open.
             form.BtnShowTableClick();
             check(&form);
         }},
        {"relation", [&](const Check& check) { OpenRelation(check); }},
        {"import from text",
         [&](const Check& check) {
             TFormTextInput form(Data());
             form.show();
             check(&form);
         }},
        {"fill",
         [&](const Check& check) {
             TFormReplaceField form;
             form.ApplyLanguage(GetLngModule(409, "SetQuery"));
             WhenDialogShows<TFormReplaceField>([&](TFormReplaceField& shown) { check(&shown); });
             // The position lies 50 pixels inside the right and bottom edges. With an available
             // area of 1920 by 1080 at 0,0, right() is 1919 and bottom() 1079, which gives 1869
             // and 1029. A dialog left with its corner there would hang off the screen, so this
             // row tests that it is brought back.
             form.Setup(&Data(), screen.right() - 50, &Source(), screen.bottom() - 50);
         }},
        {"memo viewer", [&](const Check& check) { check(BrowseMemoField(&Source(), &Data().FieldByName("NOTES"))); }},
        {"character view at the screen's corner",
         [&](const Check& check) {
             // The pointer is owned here, so the view is deleted when the row ends. Its requested
             // point is 20 pixels from the corner, too near for the window to fit without being
             // moved.
             std::unique_ptr<QWidget> form(
                 ShowTextFieldAnalyze(&Source(), &Data().FieldByName("OBSERVER"), screen.bottomRight() - QPoint(20, 20)));
             check(form.get());
         }},
        {"choice",
         [&](const Check& check) {
             WhenDialogShows<TFormSelectCase>([&](TFormSelectCase& form) { check(&form); });
             SelectCase(main.Form.get(), "Copy data to", "Database type", false, 0,
                        "Cancel;\"Single table (DB,DBF,TXT,XLS)\";\"MS Access (MDB)\";\"MS SQL database\"");
         }},
        {"common directory question",
         [&](const Check& check) {
             WhenDialogShows<TFormSelectDirectory>([&](TFormSelectDirectory& form) { check(&form); });
             // The long sentence makes the label wrap, so its height is put to the test as well as
             // its width.
             AskDirectory("/", "Common ORU directory", "What the folder holds, in a sentence long enough to wrap.");
         }},
        {"frequency graph",
         [&](const Check& check) {
             main.Form->TB_graph->click();
             check(main.Form->findChild<TFormFieldGraph*>());
         }},
        {"list of files to send",
         [](const Check& check) {
             // Capturing by reference is enough here, because the message box below runs the
             // callback before this row returns.
             WhenModal([&](QWidget* box) {
                 ASSERT_NE(box, nullptr);
                 check(box);
                 if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
             });
             TQtUiServices().MessageDlg("survey.dbf\r\nsurvey.dbt\r\nsurvey.ini", TMsgDlgType::mtInformation, mbOK);
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        bool checked = false;
        // The check the rows call. An ASSERT in it leaves the callback and not the test, so a null
        // window fails here, keeps the flag false and fails again after the call, and the walk
        // goes on to the next row.
        w.show([&checked, &w](QWidget* window) {
            ASSERT_NE(window, nullptr);
            checked = true;
            std::string shot = w.window;
            // The picture takes its name from the row: "memo viewer" becomes "window-memo-viewer".
            std::replace(shot.begin(), shot.end(), ' ', '-');
            ScreenShotIfAsked("window-" + shot);
            // ADD_FAILURE does not stop the test, so one run lists all the faults found in all the
            // windows.
            for (const std::string& fault : LayoutFaults(window)) ADD_FAILURE() << fault;
        });
        // Catches a command that returned without showing its window, which would otherwise pass
        // with nothing measured.
        EXPECT_TRUE(checked) << "the window was not checked";
    }
}

// The section headings of the data descriptions are drawn bold where the user reads them: the
// heading's strokes in the window are heavier than those of the same heading drawn without bold.
TEST_F(ProgramWindowsTest, DescriptionHeadingsAreDrawnBold)
{
    main.Form->TB_Descriptions->click();
    QPointer<TFormText> window = FormText;
    ASSERT_TRUE(window);
    QTextEdit* edit = window->RichEdit1;
    // The position is counted in the QString and not in the std::string, because the document
    // counts UTF-16 units, and a letter of several bytes ahead of the heading would shift a byte
    // offset.
    const QTextBlock heading = edit->document()->findBlock(
        static_cast<int>(QString::fromStdString(window->PlainText()).indexOf("Observer")));
    ASSERT_TRUE(heading.isValid());
    // The format tells only that bold was asked for. The strokes measured below tell whether it
    // was drawn.
    ASSERT_TRUE(heading.begin().fragment().charFormat().font().bold());

    // Draws the heading as it now stands and measures it. The place is worked out anew on each
    // call, since the change of weight can alter the layout.
    const auto strokes = [&] {
        const QRectF place = edit->document()->documentLayout()->blockBoundingRect(heading);
        edit->verticalScrollBar()->setValue(static_cast<int>(place.top()));
        QImage image(edit->viewport()->size(), QImage::Format_RGB32);
        edit->viewport()->render(&image);
        // The bar's value is read back because it stops at its maximum. A heading at 500 with a
        // maximum of 300 leaves the bar at 300, so the heading is drawn at 200 and not at the top.
        const QRect shown = place.translated(0, -edit->verticalScrollBar()->value()).toAlignedRect();
        // Cut to the image first: QImage::copy fills what lies outside an RGB32 image with black,
        // which would count as dark strokes.
        return pictures::MeanDarkRun(image.copy(shown & image.rect()));
    };
    // Has to be measured before the merge below, which changes the document itself.
    const double bold = strokes();
    QTextCursor cursor(heading);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat regular;
    regular.setFontWeight(QFont::Normal);
    // Merging sets the weight and leaves family, size and colour alone, so the two measurements
    // differ by the weight only.
    cursor.mergeCharFormat(regular);
    const double plain = strokes();
    // With a plain value of 0 the next test would pass for any stroke at all. With 2.0 the bold
    // strokes must exceed 2.24 pixels.
    ASSERT_GT(plain, 0) << "the heading is drawn";
    EXPECT_GT(bold, 1.12 * plain) << "bold strokes " << bold << " pixels, regular " << plain;
    window->close();
}

// Escape closes every window the program shows beside the main one, and assistive tools meet
// each as a window (a frame or a dialog), not as an anonymous filler.
TEST_F(ProgramWindowsTest, EscapeClosesTheViewerWindows)
{
    const struct {
        const char* window;
        std::function<QWidget*()> show;  // answers the control that has the keyboard
    } windows[] = {
        {"memo viewer",
         [&]() -> QWidget* { return BrowseMemoField(&Source(), &Data().FieldByName("NOTES"))->DBMemo; }},
        {"character view",
         [&]() -> QWidget* {
             return ShowTextFieldAnalyze(&Source(), &Data().FieldByName("OBSERVER"), QPoint(10, 10))->DBEdit;
         }},
        {"data descriptions",
         [&]() -> QWidget* {
             main.Form->TB_Descriptions->click();
             return FormText->findChild<QTextEdit*>("RichEdit1");
         }},
        {"table window",
         [&]() -> QWidget* {
             main.Form->TB_Table->click();
             return BrowseTableWindow(0) ? BrowseTableWindow(0)->DBGrid : nullptr;
         }},
        {"query result",
         [&]() -> QWidget* {
             // Post completes the Append, so the unfiltered SELECT below has a record to return.
             Data().Append();  // a query that finds nothing opens no window
             Data().Post();
             // Set before the SQL button is clicked, because the builder holds that click until
             // its own OK is pressed.
             WhenDialogShows<TFormSetQuery>([](TFormSetQuery& builder) {
                 builder.SetSqlLines({"SELECT * FROM 'survey.dbf'"});
                 builder.BtnOK->click();
             });
             main.Form->TB_SQL->click();
             return QueryTableWindows().empty() ? nullptr : QueryTableWindows().front()->DBGrid;
         }},
        {"frequency graph",
         [&]() -> QWidget* {
             main.Form->TB_graph->click();
             // Invisible windows are passed over, so a graph that was closed and awaits deletion
             // is not taken for the open one.
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (auto* graph = qobject_cast<TFormFieldGraph*>(window); graph && graph->isVisible()) return graph->FieldListBox;
             return nullptr;
         }},
        {"statistics",
         [&]() -> QWidget* {
             TStringGrid* grid = FormStatResults().AddResultsPage("ID", 10, 3);
             ShowOwned(&FormStatResults(), main.Form.get());
             return grid;
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QWidget* control = w.show();
        ASSERT_NE(control, nullptr);
        // Closing may delete the window, and a QPointer then turns null where a plain pointer
        // would dangle.
        QPointer<QWidget> window = control->window();
        ASSERT_TRUE(window->isVisible());
        const QAccessible::Role role = QAccessible::queryAccessibleInterface(window.data())->role();
        EXPECT_TRUE(role == QAccessible::Window || role == QAccessible::Dialog) << "role " << int(role);
        window->activateWindow();
        control->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the control with the keyboard. A key the control ignores travels up
        // through its parents, which is how Escape can reach the window.
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(control, &release);
        // Deferred deletions run only now, after the release, since the control must still exist
        // to receive it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleted and merely hidden both count as closed, as the windows may do either.
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << "still open";
    }
    // A memo viewer that was hidden but still registered would pass the loop, so the count is
    // tested as well.
    EXPECT_EQ(MemoBrowserCount(), 0);
}

// Every modal box the program opens, of whatever kind and however its command made it, while
// the user works in a window that stays on top (as the chart windows do): the box is that
// window's transient window and stays on top too, so it opens above it and not out of sight.
TEST_F(ProgramWindowsTest, EveryModalBoxStandsAboveTheWindowItBlocks)
{
    // Made without a parent and owned by the pointer below, so it outlives each box opened over it
    // and goes when the test ends.
    auto* blocker = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    std::unique_ptr<QWidget> blockerOwned(blocker);
    blocker->setWindowTitle("Graph");
    blocker->resize(500, 400);
    ShowOwned(blocker, main.Form.get());
    ASSERT_EQ(QApplication::activeWindow(), blocker);
    const struct {
        const char* box;
        std::function<void(const Check&)> open;
    } boxes[] = {
        {"choice owned by another window",
         [&](const Check& check) {
             WhenDialogShows<TFormSelectCase>([&](TFormSelectCase& form) { check(&form); });
             // The main form is passed as owner although the blocker is active. The box is still
             // expected to attach to the blocker.
             SelectCase(main.Form.get(), "Broken line", "Select type", false, 0, "\"U=1\";\"F=2\"");
         }},
        {"definition editor", [&](const Check& check) { OpenDefinitionEditor(check); }},
        {"relation", [&](const Check& check) { OpenRelation(check); }},
        {"fields to export", [&](const Check& check) { OpenFieldsToExport(check); }},
        {"common directory question",
         [&](const Check& check) {
             WhenDialogShows<TFormSelectDirectory>([&](TFormSelectDirectory& form) { check(&form); });
             AskDirectory("/", "Common ORU directory", "");
         }},
        {"text lines",
         [&](const Check& check) {
             CheckBoxThenClose(check);
             TStringList lines;
             EditTextLines(lines, "Titles");
         }},
        {"message box",
         [&](const Check& check) {
             CheckBoxThenClose(check);
             TQtUiServices().MessageDlg("Append new record?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
         }},
        {"file dialog",
         [&](const Check& check) {
             CheckBoxThenClose(check);
             TFileDialogOptions options;
             options.Filter = "Setting file (ini)|*.ini";
             TQtUiServices().OpenFileDialog(options);
         }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        ASSERT_TRUE(blocker->isVisible());
        // Closing the previous box may leave another window active, so each row starts again from
        // the blocker.
        QApplication::setActiveWindow(blocker);
        bool checked = false;
        b.open([&](QWidget* box) {
            ASSERT_NE(box, nullptr);
            checked = true;
            std::string shot = b.box;
            std::replace(shot.begin(), shot.end(), ' ', '-');
            ScreenShotIfAsked("modal-" + shot);
            // Judged inside the callback, while the box is still up and its tie to the blocker can
            // be read.
            for (const std::string& fault : ModalFaults(box, blocker)) ADD_FAILURE() << fault;
        });
        EXPECT_TRUE(checked) << "the box did not show";
    }
}
