// The main window with the keyboard alone: every command's key (shown in its hint), F10 into the
// tool bar, arrows along it, Enter or Space to press, Escape back; and an input the table refuses
// reported once, with the focus back in the field that holds it. Real key events throughout.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <map>

#include "app/DataModules.h"
#include "app/FMain.h"
#include "app/FTable.h"
#include "app/support_MainForm.h"
#include "support/WindowChecks.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/QtUiServices.h"

using namespace qbtest;

namespace {

const char* const kCountSection =
    "[Count]\n"
    "text=Number of birds\n"
    "fn=COUNT\n"
    "type=NUMERIC(4,0)\n"
    "field=edit\n";

void Activate(QWidget* window)
{
    window->activateWindow();
    EXPECT_TRUE(WaitFor([window] { return window->isActiveWindow(); }, 10000)) << "the window was not activated";
}

// A key as the window system delivers it: to the focused control, shortcuts first.
void Key(TFormMain& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : static_cast<QWidget*>(&form), Qt::Key(key), modifiers);
}

std::string FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(nothing)";
}

}  // namespace

// Each command answers its key wherever the focus is in the window (here in the panel's line
// while input mode is on), and its hint shows the key after the text it always had; a disabled
// command's key does nothing.
TEST(MainWindowKeys, EveryCommandAnswersTheKeyItsHintShows)
{
    MainFormHarness h;
    TFormMain& form = *h.Form;
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    const std::string definition = h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection}));
    const struct {
        QToolButton* button;
        const char* hint;
        const char* key;
    } commands[] = {
        {form.TB_CreateDefIni, "Create data definition file", "Ctrl+N"},
        {form.TB_EditDefIni, "Modify data definition file", "Ctrl+M"},
        {form.TB_Open, "Open data definition file", "Ctrl+O"},
        {form.TB_Close, "Close data definition file", "Ctrl+W"},
        {form.TB_Table, "Show data table", "Ctrl+T"},
        {form.TB_DataInsert, "Input data mode", "Ctrl+I"},
        {form.TB_Descriptions, "List descriptions", "Ctrl+D"},
        {form.TB_SQL, "SQL select", "Ctrl+F"},
        {form.TB_Import, "Import data", "Ctrl+Shift+I"},
        {form.TB_graph, "Graph", "Ctrl+G"},
        {form.TB_SendViaFTP, "Send data", "Ctrl+Shift+S"},
        {form.TB_About, "About Quellbrook", "F1"},
    };
    std::map<QToolButton*, int> clicks;
    for (const auto& c : commands) {
        EXPECT_EQ(c.button->toolTip().toStdString(), std::string(c.hint) + " (" + c.key + ")");
        EXPECT_EQ(c.button->accessibleName().toStdString(), c.hint);
        QObject::connect(c.button, &QToolButton::clicked, c.button, [&clicks, b = c.button] { ++clicks[b]; });
    }
    const auto press = [&](const char* key) {
        Activate(&form);
        const QKeySequence sequence(QString::fromUtf8(key));
        Key(form, sequence[0].key(), sequence[0].keyboardModifiers());
    };
    const auto run = [&](QToolButton* button, const char* key, int expectedClicks) {
        SCOPED_TRACE(button->objectName().toStdString() + " " + key);
        press(key);
        EXPECT_EQ(clicks[button], expectedClicks);
    };

    // No definition open: the commands that need none.
    h.Ui.Push(TUiAnswer::OpenFile(definition));
    run(form.TB_Open, "Ctrl+O", 1);
    ASSERT_NE(form.Definition(), nullptr);
    run(form.TB_Open, "Ctrl+O", 1);  // disabled now
    h.Ui.Push(TUiAnswer::Cancel(TUiCallKind::SaveFile));
    run(form.TB_CreateDefIni, "Ctrl+N", 1);  // the editor is closed unsaved
    run(form.TB_About, "F1", 1);
    // In input mode, with the focus in the name line.
    run(form.TB_DataInsert, "Ctrl+I", 1);
    ASSERT_FALSE(h.Current().isHidden());
    ASSERT_EQ(QApplication::focusWidget(), h.Panel(0).Edit());
    h.Ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    run(form.TB_EditDefIni, "Ctrl+M", 1);
    h.Ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    run(form.TB_Import, "Ctrl+Shift+I", 1);
    run(form.TB_SQL, "Ctrl+F", 1);  // the query builder is closed without a query
    run(form.TB_Descriptions, "Ctrl+D", 1);
    run(form.TB_Table, "Ctrl+T", 1);
    EXPECT_NE(BrowseTableWindow(0), nullptr);
    run(form.TB_graph, "Ctrl+G", 1);
    ASSERT_FALSE(form.TB_SendViaFTP->isEnabled()) << "no FTP settings beside the test program";
    run(form.TB_SendViaFTP, "Ctrl+Shift+S", 0);
    run(form.TB_DataInsert, "Ctrl+I", 2);
    EXPECT_TRUE(h.Current().isHidden());
    run(form.TB_Close, "Ctrl+W", 1);
    EXPECT_EQ(form.Definition(), nullptr);
    CloseTableWindows();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &form && window->isVisible()) window->close();  // the descriptions and the graph
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// F10 puts the focus, drawn, on the first command; the arrows walk every enabled button (the
// navigator's among them) and wrap; Enter and Space press; Escape and F10 go back to the line
// the user was typing in.
TEST(MainWindowKeys, F10WalksTheToolBarAndEscapeGoesBack)
{
    MainFormHarness h;
    TFormMain& form = *h.Form;
    Activate(&form);
    Key(form, Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), form.TB_CreateDefIni) << "with nothing open";
    Key(form, Qt::Key_Escape);

    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection}))));
    Activate(&form);
    form.TB_DataInsert->click();
    QWidget* line = h.Panel(0).Edit();
    ASSERT_EQ(QApplication::focusWidget(), line);
    const QImage unfocused = form.TB_CreateDefIni->grab().toImage();

    Key(form, Qt::Key_F10);
    ASSERT_EQ(QApplication::focusWidget(), form.TB_CreateDefIni);
    EXPECT_NE(form.TB_CreateDefIni->grab().toImage(), unfocused) << "the focus is not drawn";
    ScreenShotIfAsked("main_window_f10");
    // A new record being entered: of the navigator only Insert acts.
    const std::vector<std::string> walk = {"TB_CreateDefIni", "TB_EditDefIni", "TB_Close", "TB_Table", "TB_DataInsert",
                                           "TB_Descriptions", "nbInsert", "TB_SQL", "TB_Import",
                                           "TB_graph", "TB_About", "TB_CreateDefIni"};
    std::vector<std::string> right = {FocusName()}, left = {FocusName()};
    for (std::size_t i = 1; i < walk.size(); ++i) {
        Key(form, Qt::Key_Right);
        right.push_back(FocusName());
    }
    EXPECT_EQ(right, walk);
    for (std::size_t i = 1; i < walk.size(); ++i) {
        Key(form, Qt::Key_Left);
        left.push_back(FocusName());
    }
    EXPECT_EQ(left, std::vector<std::string>(walk.rbegin(), walk.rend()));
    Key(form, Qt::Key_End);
    EXPECT_EQ(FocusName(), "TB_About");
    Key(form, Qt::Key_Home);
    EXPECT_EQ(FocusName(), "TB_CreateDefIni");

    Key(form, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(form.TB_CreateDefIni->grab().toImage(), unfocused);
    Key(form, Qt::Key_F10);
    Key(form, Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), line) << "F10 again goes back too";

    // Enter on Input data mode leaves input mode; Space enters it again, in the panel's line.
    Key(form, Qt::Key_F10);
    for (int i = 0; i < 4; ++i) Key(form, Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), form.TB_DataInsert);
    Key(form, Qt::Key_Return);
    EXPECT_TRUE(h.Current().isHidden());
    EXPECT_EQ(QApplication::focusWidget(), form.TB_DataInsert);
    Key(form, Qt::Key_Space);
    EXPECT_FALSE(h.Current().isHidden());
    EXPECT_EQ(QApplication::focusWidget(), line);

    // The navigator by keyboard: Insert appends a second record.
    Key(form, Qt::Key_F10);
    for (int i = 0; i < 20 && FocusName() != "nbInsert"; ++i) Key(form, Qt::Key_Right);
    ASSERT_EQ(FocusName(), "nbInsert");
    Key(form, Qt::Key_Return);
    EXPECT_EQ(form.Table.State(), dsInsert);
    Key(form, Qt::Key_Escape);

    // Narrow, the tool bar's button for the hidden commands is the last stop.
    form.resize(300, form.height());
    QApplication::processEvents();
    Key(form, Qt::Key_F10);
    Key(form, Qt::Key_End);
    EXPECT_EQ(FocusName(), "qt_toolbar_ext_button");
    Key(form, Qt::Key_Escape);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// ---- an input the table refuses

namespace {

// The program's own message boxes; each one's text is kept and the box closed with OK.
class RealBoxes {
public:
    RealBoxes() : scope_(services_)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                Texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        timer_.start(5);
    }
    std::vector<std::string> Texts;

private:
    TQtUiServices services_;
    TScopedUiServices scope_;
    QTimer timer_;
};

}  // namespace

// Typed and confirmed with Enter, or set by an assistive tool and sent on with its Next: the
// refusal shows once, and afterwards the focus is in the field, so typing corrects it.
TEST(MainWindowKeys, ARefusedInputIsReportedOnceAndKeepsTheFocus)
{
    const struct {
        const char* road;
        int panel;
        const char* text;
        bool assistive;
        const char* message;
    } roads[] = {
        {"a number typed with a letter, Enter", 1, "12x", false, "is not a valid whole number for field 'Number of birds'"},
        {"a name the code page lacks, Enter", 0, "\u00C5sa \u2603", false, "'Name of the observer' cannot hold"},
        {"a name the code page lacks, set by an assistive tool, its Next", 0, "\u00C5sa \u2603", true, "code page 1250"},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kCountSection}))));
        h.Modals.reset();
        Activate(h.Form.get());
        h.Form->TB_DataInsert->click();
        if (r.panel == 1) h.Panel(0).BtnNextModule->click();
        TDataModule& panel = h.Current();
        ASSERT_EQ(&panel, &h.Panel(r.panel));
        TDBEdit* line = panel.Edit();
        ASSERT_EQ(QApplication::focusWidget(), line);
        RealBoxes boxes;
        if (r.assistive) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(line);
            ASSERT_NE(face->editableTextInterface(), nullptr);
            face->editableTextInterface()->replaceText(0, 0, QString::fromUtf8(r.text));
            QAccessibleInterface* next = QAccessible::queryAccessibleInterface(panel.BtnNextModule);
            next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            TypeText(line, r.text);
            QTest::keyClick(line, Qt::Key_Return);
        }
        WaitFor([&] { return !boxes.Texts.empty() && !QApplication::activeModalWidget(); }, 5000);
        WaitFor([] { return false; }, 200);  // a second box would show by now
        ASSERT_EQ(boxes.Texts.size(), 1u) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
        EXPECT_NE(boxes.Texts[0].find(r.message), std::string::npos) << boxes.Texts[0];
        Activate(h.Form.get());
        EXPECT_EQ(QApplication::focusWidget(), line) << FocusName();
        ScreenShotIfAsked(std::string("refused_input_") + (r.assistive ? "assistive" : r.panel == 1 ? "number" : "name"));
        EXPECT_EQ(&h.Current(), &panel);
        EXPECT_EQ(line->text(), QString::fromUtf8(r.text)) << "the input stays to be corrected";
        // Corrected, it goes in with the next Enter.
        line->selectAll();
        QTest::keyClicks(line, "12");
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(boxes.Texts.size() == 1u) << boxes.Texts.back();
        EXPECT_EQ(h.Form->Table.FieldByName(r.panel == 1 ? "COUNT" : "OBSERVER").AsString(), "12");
    }
}

// Every text control of the panels is checked as it is left: characters the code page lacks are
// refused at Tab with one message, the focus back in the control and the text kept to correct;
// corrected, Tab goes on with no message.
TEST(MainWindowKeys, ATextRefusedOnLeavingIsReportedOnceInEveryKindOfControl)
{
    const struct {
        const char* kind;
        int panel;
        std::function<QWidget*(TDataModule&)> control;
        const char* field;
        const char* label;  // what the message names it by, as the panel shows it
    } kinds[] = {
        {"edit line", 0, [](TDataModule& p) -> QWidget* { return p.Edit(); }, "OBSERVER", "Name of the observer"},
        {"memo linked to a choice", 1, [](TDataModule& p) -> QWidget* { return p.ConditionalMemos().at(0); }, "WEATH_2_0",
         "Rain intensity"},
        {"memo", 2, [](TDataModule& p) -> QWidget* { return p.Memo(); }, "NOTES", "Remarks"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection, kNotesSection}))));
        h.Modals.reset();
        Activate(h.Form.get());
        h.Form->TB_DataInsert->click();
        for (int i = 0; i < k.panel; ++i) h.Current().BtnNextModule->click();
        TDataModule& panel = h.Current();
        ASSERT_EQ(&panel, &h.Panel(k.panel));
        QWidget* control = k.control(panel);
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        RealBoxes boxes;
        TypeText(control, "\u00C5sa \u2603");
        QTest::keyClick(control, Qt::Key_Tab);
        WaitFor([&] { return !boxes.Texts.empty() && !QApplication::activeModalWidget(); }, 5000);
        WaitFor([] { return false; }, 200);  // a second box would show by now
        ASSERT_EQ(boxes.Texts.size(), 1u) << (boxes.Texts.empty() ? "" : boxes.Texts.back());
        EXPECT_NE(boxes.Texts[0].find("code page 1250"), std::string::npos) << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find(std::string("The field '") + k.label + "' cannot hold"), std::string::npos) << boxes.Texts[0];
        Activate(h.Form.get());
        EXPECT_EQ(QApplication::focusWidget(), control) << FocusName();
        EXPECT_EQ(&h.Current(), &panel);
        ScreenShotIfAsked(std::string("refused_on_leaving_") + k.field);
        // Corrected, it is taken on leaving and stored with the record.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        TypeText(control, "Lindstr\u00F6m");
        QTest::keyClick(control, Qt::Key_Tab);
        WaitFor([] { return false; }, 200);
        EXPECT_EQ(boxes.Texts.size(), 1u) << boxes.Texts.back();
        EXPECT_NE(QApplication::focusWidget(), control);
        panel.PostValues();
        EXPECT_EQ(boxes.Texts.size(), 1u) << boxes.Texts.back();
        EXPECT_EQ(h.Form->Table.FieldByName(k.field).AsString(), "Lindstr\u00F6m");
    }
}
