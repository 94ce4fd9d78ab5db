// Every window by keys, sent as the keyboard sends them: Tab leaves every text box whose text
// takes no TAB without typing into it, Ctrl+Tab leaves every grid and every text box that takes
// TAB, on every page of every tab widget; and no window opens with the focus on a command that
// deletes or clears.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <set>
#include <string>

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
#include "stats/StatsFormTables.h"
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

class ProgramKeyboardWalk : public SurveyWindowTest {
protected:
    static void SetUpTestSuite()
    {
        InitializeChartGraphicsModules();  // registers the fonts the forms name
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        QApplication::setFont(QFont());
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
