// Every control of every window can be found through the desktop accessibility interface: it
// has its component name as object name and an accessible name (its caption, or its hint where
// it shows only a picture).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>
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
#include "app/UORUCommon.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "support/WindowChecks.h"
#include "platform/core/StringList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/QtUiServices.h"

using namespace qbtest;

namespace {


// The main window with the survey open, and what the other windows are shown with.
class AccessibilityTest : public qbtest::SurveyWindowTest {
protected:
    TDataSet& Data() { return main.Form->Table; }
    TDataSource& Source() { return main.Form->DataSource; }
};

// The data-aware controls on a panel of their own, named as a window names its components.
std::unique_ptr<QWidget> DataAwareControls(TDataSource& source)
{
    // The layout makes each added control a child of the host, so the returned pointer owns them
    // all.
    auto host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    auto* navigator = new TDBNavigator;
    auto* grid = new TDBGrid;
    auto* edit = new TDBEdit;
    auto* memo = new TDBMemo;
    auto* check = new TDBCheckBox;
    auto* radio = new TDBRadioGroup;
    const std::pair<QWidget*, const char*> named[] = {{navigator, "DBNavigator"}, {grid, "DBGrid"}, {edit, "DBEdit"},
                                                      {memo, "DBMemo"}, {check, "DBCheckBox"}, {radio, "DBRadioGroup"}};
    for (const auto& [widget, name] : named) {
        widget->setObjectName(name);
        layout->addWidget(widget);
    }
    grid->setAccessibleName("Records");  // a grid has no caption: its window names it
    navigator->SetDataSource(&source);
    grid->SetDataSource(&source);
    edit->SetDataSource(&source);
    // The fields named here and below come from the survey definition the fixture has opened;
    // BIRD_1 belongs to the first bird, hence the caption "heron".
    edit->SetDataField("OBSERVER");
    memo->SetDataSource(&source);
    memo->SetDataField("NOTES");
    check->SetDataSource(&source);
    check->SetDataField("BIRD_1");
    check->SetCaption("heron");
    radio->SetDataSource(&source);
    radio->SetDataField("WEATH");
    radio->SetCaption("Weather");
    TStringList items;
    items.Add("clear");
    items.Add("rain");
    radio->SetItems(items);
    return host;
}

// A box of the UI services, checked and closed as Esc closes it.
void CheckAndClose(QWidget* box, const std::function<void(QWidget*)>& check)
{
    // A failed ASSERT leaves only this function, so the test goes on with the next window.
    ASSERT_NE(box, nullptr) << "the box did not show";
    check(box);
    // Without this the call that opened the box would never return.
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
}

}  // namespace

// Goes through a table of windows, each with a function that opens it in its own way and hands it
// to the check. A new window needs only another entry. The check counts the controls it sees, so a
// window that never appeared fails instead of passing unnoticed.
TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasItsNames)
{
    TStringList fields;
    Data().GetFieldNames(fields);
    using Check = std::function<void(QWidget*)>;
    // Each window as its command shows it; modal ones are checked while they show.
    const struct {
        const char* window;
        // The check is passed in rather than run on a returned window, because a modal window
        // exists only while the call that opens it is still running.
        std::function<void(const Check&)> show;
    } windows[] = {
        {"TFormMain", [&](const Check& check) { check(main.Form.get()); }},
        {"TFormTable",
         [&](const Check& check) {
             // Not deleted here; the fixture's destructor closes the table windows.
             auto* window = new TFormTable;
             SetupTableWindow(window, 409);
             ShowTableWindow(window, 0, &Source());
             window->BtnGraphClick();  // the chart strip with its X and Y lists
             check(window);
         }},
        {"TFormSelectCase",
         [&](const Check& check) {
             // Queued before SelectCase, which does not return until its dialog closes.
             // WhenDialogShows rejects the dialog after the check, and that lets SelectCase
             // return. The other modal entries follow the same order.
             WhenDialogShows<TFormSelectCase>([&](TFormSelectCase& form) { check(&form); });
             SelectCase(main.Form.get(), "Copy", "Kind of copy", true, 0, "dBase;Paradox;\"Text file\"");
         }},
        {"TFormInfo", [](const Check& check) { TFormInfo form; check(&form); }},
        {"TFormText",
         [](const Check& check) {
             // This form is checked without being shown, so no event loop or closing is needed and
             // it goes at the end of the scope.
             TFormText form;
             form.AddParagraph("Weather at the time of counting");
             check(&form);
         }},
        {"TFormItem",
         [&](const Check& check) {
             TFormItem form;
             // LoadDefinition opens the form itself, so the check has to be waiting before the
             // call.
             WhenDialogShows<TFormItem>([&](TFormItem& shown) { check(&shown); });
             form.LoadDefinition(definition);
         }},
        {"TFormSetQuery",
         [&](const Check& check) {
             TFormSetQuery form;
             form.ApplyLanguage(409);
             form.SetDatabaseAndTable(main.Dir.path().string(), "survey.dbf");
             check(&form);
         }},
        {"TFormSetRelation",
         [&](const Check& check) {
             WhenDialogShows<TFormSetRelation>([&](TFormSetRelation& form) { check(&form); });
             std::string condition;
             AskRelation(fields, condition);
         }},
        {"TFormSelectField",
         [&](const Check& check) {
             TFormSelectField form;
             WhenDialogShows<TFormSelectField>([&](TFormSelectField& shown) { check(&shown); });
             form.SelectFields("Fields", Data(), TextExportFieldTypes());
         }},
        {"TFormTextInput", [&](const Check& check) { TFormTextInput form(Data()); check(&form); }},
        {"TFormReplaceField",
         [&](const Check& check) {
             TFormReplaceField form;
             // The language file behind this module, SetQuery409.lng, was copied to the common
             // directory by the fixture.
             form.ApplyLanguage(GetLngModule(409, "SetQuery"));
             WhenDialogShows<TFormReplaceField>([&](TFormReplaceField& shown) { check(&shown); });
             form.Setup(&Data(), 0, &Source(), 0);
         }},
        {"TFormMemoField", [&](const Check& check) { check(BrowseMemoField(&Source(), &Data().FieldByName("NOTES"))); }},
        {"TFormTextFieldAnalyze",
         [&](const Check& check) {
             // The caller owns the returned window; the pointer deletes it once it has been
             // checked.
             std::unique_ptr<QWidget> form(ShowTextFieldAnalyze(&Source(), &Data().FieldByName("OBSERVER"), QPoint()));
             check(form.get());
         }},
        {"TFormSelectDirectory",
         [](const Check& check) {
             WhenDialogShows<TFormSelectDirectory>([&](TFormSelectDirectory& form) { check(&form); });
             AskDirectory("/", "Common data directory");
         }},
        {"message box",
         [](const Check& check) {
             // The harness answers the program's own boxes from a script and shows nothing, so the
             // real Qt services are called directly here to get a box that can be checked.
             WhenModal([&](QWidget* box) { CheckAndClose(box, check); });
             TQtUiServices().MessageDlg("Save the changes?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
         }},
        {"input box",
         [](const Check& check) {
             WhenModal([&](QWidget* box) { CheckAndClose(box, check); });
             std::string value = "x";
             TQtUiServices().InputQuery("New item", "Item text", value);
         }},
        {"data-aware controls", [&](const Check& check) { check(DataAwareControls(Source()).get()); }},
        {"TFormFieldGraph",
         [&](const Check& check) {
             // The chart window is opened by its tool button and then found by type among the main
             // window's children.
             main.Form->TB_graph->click();
             check(main.Form->findChild<TFormFieldGraph*>());
         }},
    };
    for (const auto& w : windows) {
        // All windows fail at the same source lines, so the trace tells which one it was.
        SCOPED_TRACE(w.window);
        int controls = 0;
        w.show([&controls](QWidget* window) {
            std::vector<std::string> faults;
            AppendAccessibilityFaults(window, faults, controls);
            for (std::string& fault : SpokenNameFaults(window)) faults.push_back(std::move(fault));
            // ADD_FAILURE does not stop the test, so one run lists the faults of all the windows.
            for (const std::string& fault : faults) ADD_FAILURE() << fault;
        });
        // With no controls counted there are no faults either; this catches a dialog that did not
        // show.
        EXPECT_GT(controls, 0) << "the window was not checked";
    }
}

// What assistive tools read: the accessibility tree itself, with the parts Qt adds on its own
// (a tool bar's button for the buttons a narrow window cannot show is a check box there).
TEST_F(AccessibilityTest, EveryControlInTheMainWindowsAccessibilityTreeHasAName)
{
    main.Form->resize(300, main.Form->height());  // too narrow for the whole tool bar
    main.Form->show();
    // The tool bar is laid out again by events, so they must run before the tree is read or the
    // button for the hidden tools may not be there yet.
    QApplication::processEvents();
    // Only roles a user operates need a name here; panes and other containers are walked through
    // without being judged.
    const QAccessible::Role controls[] = {QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton,
                                          QAccessible::ComboBox, QAccessible::EditableText, QAccessible::ButtonMenu};
    std::vector<std::string> faults;
    int checked = 0;
    // A std::function rather than auto, since the lambda calls itself by this name.
    std::function<void(QAccessibleInterface*, const std::string&)> walk = [&](QAccessibleInterface* face,
                                                                             const std::string& path) {
        // A child may be null, and an interface turns invalid when its object is gone; neither may
        // be asked for anything more.
        if (!face || !face->isValid()) return;
        // The path is made of role numbers, so a control can be found even if it has no name at
        // all: one ending in "/22/43" is a button in a tool bar.
        const std::string here = path + "/" + std::to_string(static_cast<int>(face->role()));
        if (std::find(std::begin(controls), std::end(controls), face->role()) != std::end(controls)) {
            ++checked;
            // Trimmed, so a name of blanks only counts as missing.
            if (face->text(QAccessible::Name).trimmed().isEmpty()) {
                // Some nodes of the tree have no QObject behind them; then the role path alone
                // tells where the fault is.
                QObject* object = face->object();
                faults.push_back("no name: role " + here + " " +
                                 (object ? object->objectName().toStdString() : std::string("(no object)")));
            }
        }
        // Children are visited whatever the parent's role or fault, so one nameless control does
        // not hide those below it.
        for (int i = 0; i < face->childCount(); ++i) walk(face->child(i), here);
    };
    walk(QAccessible::queryAccessibleInterface(main.Form.get()), "");
    // If the window had no accessible interface, the walk would end at once with no faults; the
    // minimum keeps that from passing.
    EXPECT_GT(checked, 10);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}
