// Every window by keys, sent as the keyboard sends them: Tab leaves every text box whose text
// takes no TAB without typing into it, Ctrl+Tab leaves every grid and every text box that takes
// TAB, on every page of every tab widget; no window opens with the focus on a command that
// deletes or clears; and every control a right click opens a menu on opens it by Shift+F10 and
// by the Menu key.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "app/FFieldGraph.h"
#include "app/FItem.h"
#include "app/FMemoField.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/FText.h"
#include "app/FTextFieldAnalyze.h"
#include "app/FTextInput.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "chart/editor/DuvEditCha.h"
#include "stats/FBrokenLine.h"
#include "stats/FChartProp.h"
#include "stats/FStatResults.h"
#include "stats/StatsFormTables.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

using namespace qbtest;

namespace {

// The text boxes whose text is tab separated data, by object name.
const std::set<QString> kTabTexts{"DataMemo"};

QString TextOf(QWidget* box)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box)) return rich->toPlainText();
    return {};
}

bool IsTextBox(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }
bool IsGrid(QWidget* w)
{
    auto* view = qobject_cast<QAbstractItemView*>(w);
    return view && view->tabKeyNavigation();
}

// The walk over one window: each text box and grid shown is left by its key.
class TKeyWalk {
public:
    // An editor form alone has no object to show on its other pages: only its first is walked.
    explicit TKeyWalk(QWidget* window, bool turnPages = true) : window_(window), turnPages_(turnPages) {}

    int Walk()
    {
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_)) {
            ADD_FAILURE() << "the window did not become active";
            return 0;
        }
        VisitPages(window_);
        return checked_;
    }

private:
    // The controls shown now, then every page of each tab widget directly in area.
    void VisitPages(QWidget* area)
    {
        CheckShown();
        if (!turnPages_) return;
        for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible() || InnerTabs(tabs, area)) continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
                tabs->setCurrentIndex(i);
                VisitPages(tabs->widget(i));
            }
            tabs->setCurrentIndex(was);
        }
    }
    static bool InnerTabs(QWidget* tabs, QWidget* area)
    {
        for (QWidget* w = tabs->parentWidget(); w && w != area; w = w->parentWidget())
            if (qobject_cast<QTabWidget*>(w)) return true;
        return false;
    }

    void CheckShown()
    {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (done_.count(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (!IsTextBox(w) && !IsGrid(w)) continue;
            done_.insert(w);
            Leave(w);
        }
    }

    void Leave(QWidget* control)
    {
        SCOPED_TRACE(Describe(control));
        control->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != control) return;  // a box that stands for another
        const bool byTab = IsTextBox(control) && !kTabTexts.count(control->objectName());
        const QString text = TextOf(control);
        QTest::keyClick(control, Qt::Key_Tab, byTab ? Qt::NoModifier : Qt::ControlModifier);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(!OtherStop(control) || (now != control && !control->isAncestorOf(now)))
            << (byTab ? "Tab" : "Ctrl+Tab") << " does not leave it";
        EXPECT_EQ(TextOf(control), text) << "the key typed into it";
        ++checked_;
    }

    // Whether the window has another control Tab could go to.
    bool OtherStop(QWidget* control) const
    {
        for (QWidget* w : window_->findChildren<QWidget*>())
            if (w != control && !control->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                return true;
        return false;
    }

    QWidget* window_;
    bool turnPages_;
    std::set<QWidget*> done_;
    int checked_ = 0;
};

// Whether send opens a menu; the menu is closed again. A menu that runs its own loop is seen
// from inside that loop, one that pops up is seen afterwards.
bool OpensMenu(const std::function<void()>& send)
{
    bool opened = false;
    const auto closeMenus = [&opened] {
        for (QWidget* menu = QApplication::activePopupWidget(); menu; menu = QApplication::activePopupWidget()) {
            opened = true;
            menu->close();
        }
    };
    QTimer inside;
    inside.callOnTimeout(closeMenus);
    inside.start(0);
    send();
    inside.stop();
    closeMenus();
    return opened;
}

// While it lives the parents of a control hear no menu request: a request the control leaves
// goes on to them (the main window's tool bar menu, for one), and only the control's own menu
// counts.
class TParentsHearNoMenu : public QObject {
public:
    explicit TParentsHearNoMenu(QWidget* control)
    {
        for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
            w->installEventFilter(this);
            parents_.push_back(w);
        }
    }
    ~TParentsHearNoMenu() override
    {
        for (QWidget* w : parents_) w->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ContextMenu; }

private:
    std::vector<QWidget*> parents_;
};

// Every control of a window whose own context menu a right click opens is checked with the keys
// that open it without a mouse; the window is active again after each menu.
class TMenuKeyWalk {
public:
    explicit TMenuKeyWalk(QWidget* window) : window_(window) {}

    // The object names of the controls with a menu (unnamed ones as their class).
    std::vector<std::string> Walk()
    {
        Activate();
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || qobject_cast<QScrollBar*>(w) || IsViewport(w)) continue;
            if (!RightClickOpens(w)) continue;
            SCOPED_TRACE(Describe(w));
            menus_.push_back(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString());
            if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                ADD_FAILURE() << "a right click opens a menu, but the control takes no keyboard focus";
                continue;
            }
            const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_F10, Qt::ShiftModifier},
                                                                      {Qt::Key_Menu, Qt::NoModifier}};
            for (const auto& press : keys) {
                const Qt::Key key = press.first;
                const Qt::KeyboardModifiers modifiers = press.second;
                Activate();
                w->setFocus(Qt::TabFocusReason);
                QWidget* focus = QApplication::focusWidget();
                if (focus != w && !w->isAncestorOf(focus) && focus != w->focusProxy()) {
                    ADD_FAILURE() << "the control does not take the focus";
                    break;
                }
                const TParentsHearNoMenu parents(w);
                EXPECT_TRUE(OpensMenu([&] { QTest::keyClick(focus, key, modifiers); }))
                    << (key == Qt::Key_Menu ? "the Menu key" : "Shift+F10") << " opens no menu";
            }
            Activate();
        }
        return menus_;
    }

private:
    static bool IsViewport(QWidget* w)
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        return area && area->viewport() == w;
    }
    void Activate()
    {
        QApplication::setActiveWindow(window_);
        if (!QTest::qWaitForWindowActive(window_)) ADD_FAILURE() << "the window did not become active";
    }
    // A right click where a user makes it: on the current item of a list (the first one, which
    // the focus makes current), else in the middle; a scroll area hears it on its viewport.
    bool RightClickOpens(QWidget* control)
    {
        Activate();
        if (control->focusPolicy() & Qt::TabFocus) control->setFocus(Qt::TabFocusReason);
        auto* area = qobject_cast<QAbstractScrollArea*>(control);
        QWidget* target = area ? area->viewport() : control;
        QPoint at = target->rect().center();
        if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->currentIndex().isValid())
            at = view->visualRect(view->currentIndex()).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        const TParentsHearNoMenu parents(control);
        return OpensMenu([&] { QApplication::sendEvent(target, &click); });
    }

    QWidget* window_;
    std::vector<std::string> menus_;
};

// A command a slip of Enter or Space must not start.
bool Destructive(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button) return false;
    static const QRegularExpression words("delete|clear|remove|erase|smazat|vymazat", QRegularExpression::CaseInsensitiveOption);
    const QString shown = button->text().isEmpty() ? button->accessibleName() + " " + button->toolTip() : button->text();
    return words.match(shown).hasMatch();
}

void ExpectOpensSafely(QWidget* window, const std::string& what)
{
    SCOPED_TRACE(what);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && Destructive(focus)) << "opens with the focus on " << Describe(focus);
}

class KeyboardWalk : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        chart_ = std::make_unique<TChartModules>();
        RegisterStatsFormTables();
        RegisterAppFormTables();
    }
    static void TearDownTestSuite() { chart_.reset(); }

private:
    static std::unique_ptr<TChartModules> chart_;
};

std::unique_ptr<TChartModules> KeyboardWalk::chart_;

// The program's windows with the chart modules started, as the program starts them.
class ProgramMenuKeyWalk : public SurveyWindowTest {
protected:
    static void SetUpTestSuite()
    {
        modules_ = std::make_unique<TChartModules>();
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        qbtest::RestoreApplicationFont();
        modules_.reset();
    }

private:
    static inline std::unique_ptr<TChartModules> modules_;
};

class ProgramKeyboardWalk : public SurveyWindowTest {
protected:
    static void SetUpTestSuite()
    {
        InitializeChartGraphicsModules();  // registers the fonts the forms name
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        qbtest::RestoreApplicationFont();
        FinalizeChartGraphicsModules();
    }
};

}  // namespace

// Every form a table of the program declares, and every editor form.
TEST_F(KeyboardWalk, EveryFormLetsTheKeysOutOfItsTextBoxesAndGrids)
{
    int forms = 0, checked = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        SCOPED_TRACE(table->Name);
        QWidget window;
        BuildForm(&window, *table);
        window.show();
        checked += TKeyWalk(&window).Walk();
        ExpectOpensSafely(&window, table->Name);
        ++forms;
    }
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        SCOPED_TRACE(entry.Name);
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        ASSERT_NE(form, nullptr);
        form->show();
        checked += TKeyWalk(form.get(), false).Walk();
        ++forms;
    }
    EXPECT_GT(forms, 100);
    EXPECT_GT(checked, 20) << "the walk met too few text boxes and grids";
}

namespace {
// Each list box row of the window's table: an item made current by the arrow keys is announced
// as a click on it announces it, so what a window does for a click it does for the keys too.
int ExpectKeysChooseInLists(QWidget* window, const TControlTable& table)
{
    int lists = 0;
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        const TControlRow* row = table.Find(list->objectName().toStdString());
        if (!row || row->Kind != TControlKind::ListBox) continue;
        SCOPED_TRACE(Describe(list));
        QObject::disconnect(list, &QListWidget::itemClicked, nullptr, nullptr);
        {
            const QSignalBlocker quiet(list);
            while (list->count() < 2) list->addItem(QString("item %1").arg(list->count()));
            list->setCurrentRow(0);
        }
        QListWidgetItem* chosen = nullptr;
        QObject::connect(list, &QListWidget::itemClicked, [&chosen](QListWidgetItem* item) { chosen = item; });
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(chosen, list->item(1)) << "Down made an item current without choosing it";
        QObject::disconnect(list, &QListWidget::itemClicked, nullptr, nullptr);
        ++lists;
    }
    return lists;
}
}  // namespace

// Every form table of the program, the editor forms' among them.
TEST_F(KeyboardWalk, EveryListChoosesTheItemTheKeysMakeCurrent)
{
    int lists = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        SCOPED_TRACE(table->Name);
        QWidget window;
        BuildForm(&window, *table);
        lists += ExpectKeysChooseInLists(&window, *table);
    }
    EXPECT_GT(lists, 20) << "the walk met too few lists";
}

// The program's windows as their commands open them, with their data.
TEST_F(ProgramKeyboardWalk, EveryWindowLetsTheKeysOutAndOpensOnNoDeletingCommand)
{
    int checked = 0;
    const auto walk = [&checked](QWidget* window, const std::string& what) {
        ASSERT_NE(window, nullptr) << what;
        ExpectOpensSafely(window, what);
        SCOPED_TRACE(what);
        checked += TKeyWalk(window).Walk();
    };
    main.Form->TB_DataInsert->click();
    walk(main.Form.get(), "main window in input mode");
    main.Form->TB_Table->click();
    walk(BrowseTableWindow(0), "table window");
    BrowseTableWindow(0)->BtnGraph->click();
    walk(BrowseTableWindow(0), "table window with its graph strip");
    {
        TFormSetQuery form(main.Form.get());
        form.ApplyLanguage(409);
        form.SetDatabaseAndTable(main.Dir.path().string(), "survey.dbf");
        form.show();
        form.BtnShowTableClick();
        walk(&form, "query builder with its table");
    }
    {
        TFormTextInput form(main.Form->Table);
        form.show();
        walk(&form, "import from text");
    }
    {
        TFormItem form;
        WhenDialogShows<TFormItem>([&](TFormItem& shown) {
            walk(&shown, "definition editor");
            shown.QDialog::done(QDialog::Rejected);
        });
        form.LoadDefinition(definition);
    }
    main.Form->TB_graph->click();
    walk(main.Form->findChild<TFormFieldGraph*>(), "frequency graph");
    main.Form->TB_Descriptions->click();
    walk(FormText, "data descriptions");
    FormText->close();
    walk(BrowseMemoField(&main.Form->DataSource, &main.Form->Table.FieldByName("NOTES")), "memo viewer");
    EXPECT_GE(checked, 8) << "the walk met too few text boxes and grids";
}

// Every form a table declares and every editor form: each control with a context menu (the
// standard one of a text box among them) opens it by keys.
TEST_F(KeyboardWalk, EveryFormOpensItsContextMenusByKeys)
{
    int menus = 0;
    for (const TControlTable* table : RegisteredControlTables()) {
        SCOPED_TRACE(table->Name);
        QWidget window;
        BuildForm(&window, *table);
        window.show();
        menus += static_cast<int>(TMenuKeyWalk(&window).Walk().size());
    }
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        SCOPED_TRACE(entry.Name);
        std::unique_ptr<TDuvEditorForm> form(entry.Create(nullptr));
        ASSERT_NE(form, nullptr);
        form->show();
        menus += static_cast<int>(TMenuKeyWalk(form.get()).Walk().size());
    }
    EXPECT_GT(menus, 100) << "the walk met too few context menus";
}

// The program's windows as their commands open them, with their data: the menus their own code
// gives (the query builder's conditions and SQL text, the definition editor's grids, the chart
// properties' series list, the results grids, the broken line's estimate, the chart editor's
// lists) open by keys as by a right click.
TEST_F(ProgramMenuKeyWalk, EveryWindowOpensItsContextMenusByKeys)
{
    TDataSet& data = main.Form->Table;
    for (int value = 1; value <= 12; ++value)  // enough bars for a broken line
        for (int n = 0; n <= value % 3; ++n) {
            data.Append();
            data.FieldByName("WEATH").SetAsInteger(value);
            data.Post();
        }
    std::set<std::string> menus;
    const auto walk = [&menus](QWidget* window, const std::string& what) {
        ASSERT_NE(window, nullptr) << what;
        SCOPED_TRACE(what);
        for (const std::string& name : TMenuKeyWalk(window).Walk()) menus.insert(name);
    };
    main.Form->TB_DataInsert->click();
    walk(main.Form.get(), "main window in input mode");
    main.Form->TB_DataInsert->click();
    main.Form->TB_Table->click();
    BrowseTableWindow(0)->BtnGraph->click();
    walk(BrowseTableWindow(0), "table window with its graph strip");
    {
        TFormSetQuery form(main.Form.get());
        form.ApplyLanguage(409);
        form.SetDatabaseAndTable(main.Dir.path().string(), "survey.dbf");
        form.show();
        form.BtnShowTableClick();
        walk(&form, "query builder with its table");
    }
    {
        TFormTextInput form(main.Form->Table);
        form.show();
        walk(&form, "import from text");
    }
    {
        TFormItem form;
        WhenDialogShows<TFormItem>([&](TFormItem& shown) {
            walk(&shown, "definition editor");
            shown.BtnNext->click();  // a module of choices shows its items
            walk(&shown, "definition editor on the choices");
            shown.QDialog::done(QDialog::Rejected);
        });
        form.LoadDefinition(definition);
    }
    main.Form->TB_graph->click();
    auto* graph = main.Form->findChild<TFormFieldGraph*>();
    ASSERT_NE(graph, nullptr);
    graph->FieldListBox->setCurrentItem(graph->FieldListBox->findItems("WEATH", Qt::MatchExactly).value(0));
    graph->BtnShow->click();
    walk(graph, "frequency graph");
    graph->BtnProperties->click();
    ASSERT_NE(FormChartProp, nullptr);
    TFormChartProp& properties = *FormChartProp;
    properties.ListSeries->setCurrentRow(0);
    walk(&properties, "chart properties");
    QuantileProbability = 5.0 / 100;
    properties.BasicStatisticsClick();
    walk(&FormStatResults(), "statistics results");
    properties.ListSeries->setCurrentRow(0);  // the activation filled the list again
    walk(ShowBrokenLine(properties.Chart(), properties.SelectedSeries(), &properties), "broken line regression");
    WhenModal([&walk](QWidget* window) {
        auto* editor = dynamic_cast<TChartEditForm*>(window);
        if (editor) walk(editor, "chart editor");
        if (window) window->close();
    });
    properties.BtnEditor->click();
    main.Form->TB_Descriptions->click();
    walk(FormText, "data descriptions");
    FormText->close();
    delete FormBrokenLine;
    FreeFormStatResults();
    delete FormChartProp;
    QuantileProbability = -1;  // asked again in the next test
    for (const char* name : {"ListConds", "MemoSQL", "GridItems", "ListSeries", "EditBPestim", "LBSeries"})
        EXPECT_TRUE(menus.count(name)) << name << " was not met with a menu";
}
