/*
 * Checks the test double that answers dialog calls from a script instead of opening windows,
 * together with some services around it. A test pushes answers in the order in which the calls
 * will come; a call is logged and takes the next answer if that fits. One that does not fit throws
 * EUnexpectedUiCall and is also kept as a failure until TakeFailures hands it over and clears it.
 * When the double ends, failures and unused answers go to the leftover handler, so a test that
 * provokes a fault takes the failure and uses up its script.
 */
#include <gtest/gtest.h>

#include "platform/ui/QtUiServices.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

// A test sees which button Enter would press; a default the box does not offer is a fault.
TEST(ScriptedUiServices, MessageBoxesRecordTheirDefaultButton)
{
    TScriptedUiServices ui;
    // Four presses of Yes serve the two AskYesNo and the two MessageDlg calls; the mrOk pushed
    // after them serves AskOkCancel.
    for (int i = 0; i < 4; ++i) ui.Push(TUiAnswer::Press(mrYes));
    ui.Push(TUiAnswer::Press(mrOk));
    EXPECT_TRUE(ui.AskYesNo("Delete all records?", mbNo));
    EXPECT_TRUE(ui.AskYesNo("Append new record?"));
    EXPECT_EQ(ui.MessageDlg("Save?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrYes);
    // The default is Cancel but the script presses Yes, and Yes comes back: the default is logged
    // and does not decide the answer.
    EXPECT_EQ(ui.MessageDlg("Save?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbCancel), mrYes);
    EXPECT_TRUE(ui.AskOkCancel("Delete record?", mbCancel));
    ASSERT_EQ(ui.Log().size(), 5u);
    // The second and third calls name no default, so the log shows the first button offered,
    // mbYes.
    const TMsgDlgBtn expected[] = {mbNo, mbYes, mbYes, mbCancel, mbCancel};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ui.Log()[i].DefaultButton, expected[i]) << ui.Log()[i].Text;

    ui.Push(TUiAnswer::Press(mrYes));
    // The scripted Yes is on this box, so the default mbCancel, which a Yes/No box does not offer,
    // is the only thing that can be refused.
    EXPECT_THROW(ui.MessageDlg("Rewrite it?", TMsgDlgType::mtConfirmation, mbYesNo, mbCancel), EUnexpectedUiCall);
    const std::vector<std::string> failures = ui.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("default button"), std::string::npos) << failures[0];
    EXPECT_EQ(ui.Pending(), 1) << "the answer stays for the next box";
    // The default is refused before an answer is taken, so the mrYes pushed above is still there
    // and serves this call.
    EXPECT_TRUE(ui.AskYesNo("Rewrite it?", mbNo));
}

// A box asked at a point logs the point, and only that box.
TEST(ScriptedUiServices, MessageBoxesAtAPointLogThePoint)
{
    TScriptedUiServices ui;
    ui.Push(TUiAnswer::Press(mrNo));
    ui.Push(TUiAnswer::Press(mrYes));
    EXPECT_EQ(ui.MessageDlgAt("Delete Line ?", TMsgDlgType::mtConfirmation, mbYesNo, mbYes, 70, 45), mrNo);
    // This call has no point, and the one given to the box before it must not carry over into its
    // log entry.
    EXPECT_TRUE(ui.AskYesNo("Delete Bar ?"));
    ASSERT_EQ(ui.Log().size(), 2u);
    EXPECT_TRUE(ui.Log()[0].Placed);
    EXPECT_EQ(ui.Log()[0].X, 70);
    EXPECT_EQ(ui.Log()[0].Y, 45);
    EXPECT_EQ(ui.Log()[0].Text, "Delete Line ?");
    EXPECT_FALSE(ui.Log()[1].Placed);
}

TEST(ScriptedUiServices, AnswersInScriptOrderAndLogsEveryCall)
{
    TScriptedUiServices ui;
    ui.Push(TUiAnswer::Press(mrNo));
    ui.Push(TUiAnswer::Input("typed"));
    ui.Push(TUiAnswer::OpenFile("/var/data/a.ini", 2));
    // A cancel carries no value, so it has to name the kind of call it is meant for to be matched
    // like the other answers.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::SaveFile));
    ui.Push(TUiAnswer::Directory("/var/data"));
    ui.Push(TUiAnswer::ChooseColor(0x0000FF));
    TFontChoice chosen;
    chosen.Name = "Tahoma";
    chosen.Bold = true;
    ui.Push(TUiAnswer::ChooseFont(chosen));

    EXPECT_FALSE(ui.AskYesNo("Do you want exit the program really?"));
    std::string value = "default";
    EXPECT_TRUE(ui.InputQuery("Select case", "Add item", value));
    EXPECT_EQ(value, "typed");
    TFileDialogOptions open{"Open", "Setting file (ini)|*.ini|All files|*.*", 1, "/var/data", "", ""};
    EXPECT_TRUE(ui.OpenFileDialog(open));
    EXPECT_EQ(open.FileName, "/var/data/a.ini");
    // The dialog was asked to start on entry 1; the script's 2 is written back into the options.
    EXPECT_EQ(open.FilterIndex, 2);
    TFileDialogOptions save{"Save", "Text|*.txt", 1, "", "out.txt", "txt"};
    EXPECT_FALSE(ui.SaveFileDialog(save));
    EXPECT_EQ(save.FileName, "out.txt") << "a cancelled dialog leaves the proposed name";
    // Starts as another folder than the scripted one, so the result and the logged start folder
    // can be told apart.
    std::string folder = "/var/home";
    EXPECT_TRUE(ui.SelectDirectory("Common directory", folder));
    EXPECT_EQ(folder, "/var/data");
    std::uint32_t color = 0;
    EXPECT_TRUE(ui.ColorDialog(color));
    EXPECT_EQ(color, 0x0000FFu);
    // A fresh choice, so the name and the bold flag can only come from the script.
    TFontChoice font;
    EXPECT_TRUE(ui.FontDialog(font));
    EXPECT_EQ(font.Name, "Tahoma");
    EXPECT_TRUE(font.Bold);

    EXPECT_EQ(ui.Pending(), 0);
    EXPECT_TRUE(ui.Failures().empty());
    ASSERT_EQ(ui.Log().size(), 7u);
    // Log entries keep what the caller asked, in the order of the calls. For file dialogs Text
    // holds the filter and Default the proposed name; for the folder dialog Default holds the
    // starting folder.
    const TUiCall& question = ui.Log()[0];
    EXPECT_EQ(question.Kind, TUiCallKind::Message);
    EXPECT_EQ(question.Caption, "Confirm");
    EXPECT_EQ(question.Text, "Do you want exit the program really?");
    EXPECT_EQ(question.MsgType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.Buttons, mbYesNo);
    const TUiCall& input = ui.Log()[1];
    EXPECT_EQ(input.Caption, "Select case");
    EXPECT_EQ(input.Text, "Add item");
    // The entry holds the value as it was before the answer "typed" overwrote it.
    EXPECT_EQ(input.Default, "default");
    EXPECT_EQ(ui.Log()[2].Caption, "Open");
    EXPECT_EQ(ui.Log()[2].Text, "Setting file (ini)|*.ini|All files|*.*");
    EXPECT_EQ(ui.Log()[3].Default, "out.txt");
    EXPECT_EQ(ui.Log()[4].Default, "/var/home");
}

TEST(ScriptedUiServices, ReportKindsCarryTheirCaptionsAndButtons)
{
    struct Case {
        // A pointer to a member of the base class lets one loop run all three report methods;
        // called on the double, they still end in its message box.
        void (TUiServices::*report)(const std::string&);
        TMsgDlgType type;
        const char* caption;
    };
    const Case cases[] = {
        {&TUiServices::ShowWarning, TMsgDlgType::mtWarning, "Warning"},
        {&TUiServices::ShowInformation, TMsgDlgType::mtInformation, "Information"},
        {&TUiServices::ShowError, TMsgDlgType::mtError, "Error"},
    };
    for (const Case& c : cases) {
        // A new double for each case, so that entry 0 of the log belongs to this case alone.
        TScriptedUiServices ui;
        ui.Push(TUiAnswer::Press(mrOk));
        (ui.*c.report)("text");
        ASSERT_EQ(ui.Log().size(), 1u);
        EXPECT_EQ(ui.Log()[0].MsgType, c.type);
        EXPECT_EQ(ui.Log()[0].Caption, c.caption);
        EXPECT_EQ(ui.Log()[0].Buttons, mbOK);
    }
    TScriptedUiServices ui;
    ui.Push(TUiAnswer::Press(mrOk));
    ui.Push(TUiAnswer::Press(mrCancel));
    EXPECT_TRUE(ui.AskOkCancel("Go on?"));
    EXPECT_FALSE(ui.AskOkCancel("Go on?"));
    EXPECT_EQ(ui.Log()[0].Buttons, mbOKCancel);
}

TEST(ScriptedUiServices, UnforeseenCallsFailClearly)
{
    struct Case {
        const char* name;
        std::vector<TUiAnswer> script;
        const char* expected;
    };
    // The messages name the kind of box, its caption and its text, then the reason in parentheses.
    // The number 6 in the last one is how mrYes is printed.
    const Case cases[] = {
        {"empty script", {}, "Unexpected message box \"Error\": \"Disk full\" (no scripted answer left)"},
        {"other kind next",
         {TUiAnswer::Input("x")},
         "Unexpected message box \"Error\": \"Disk full\" (the next scripted answer is for the input box)"},
        {"button not on the box",
         {TUiAnswer::Press(mrYes)},
         "Unexpected message box \"Error\": \"Disk full\" (the scripted button 6 is not on this box)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedUiServices ui;
        for (const TUiAnswer& answer : c.script)
            ui.Push(answer);
        // Caught by hand rather than with EXPECT_THROW, because the wording of the exception is
        // compared as well.
        try {
            ui.ShowError("Disk full");
            FAIL() << "no exception";
        } catch (const EUnexpectedUiCall& e) {
            EXPECT_EQ(e.Message(), c.expected);
        }
        EXPECT_EQ(ui.Log().size(), 1u) << "the unexpected call is logged too";
        const std::vector<std::string> failures = ui.TakeFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.expected);
        EXPECT_TRUE(ui.Failures().empty()) << "taken failures are no longer reported";
        // An answer of another kind stays in the script, whereas a button that is not on the box
        // is used up. So only the second case comes in here, and InputQuery takes its "x" so that
        // nothing is left over.
        if (ui.Pending() > 0) {  // the input answer the box could not use
            std::string value;
            EXPECT_TRUE(ui.InputQuery("Select case", "Add item", value));
        }
    }
}

// A test that ends with answers it never needed, or that met a call it did not foresee (even one
// the code under test swallowed), must not pass: the double reports both when it ends.
TEST(ScriptedUiServices, LeftoversAreReportedWhenTheDoubleEnds)
{
    // Static, so the handler can reach it without a capture. It outlives one run of the test,
    // hence the clear() before use.
    static std::vector<std::string> reports;
    reports.clear();
    // The handler is shared by all doubles, and setting one returns the one before, which is kept
    // so that it can be put back.
    const auto previous = TScriptedUiServices::SetLeftoverHandler([](const std::string& report) { reports.push_back(report); });
    {
        // The inner block matters: the report is made when the double is destroyed at its end.
        TScriptedUiServices ui;
        ui.Push(TUiAnswer::Press(mrOk));
        ui.ShowInformation("Done");
    }
    EXPECT_TRUE(reports.empty()) << "a script used up reports nothing";
    {
        TScriptedUiServices ui;
        ui.Push(TUiAnswer::Input("x"));
        // Swallows the exception on purpose, as code under test might; the failure must still be
        // in the report.
        try {
            ui.ShowError("Disk full");
        } catch (const EUnexpectedUiCall&) {
        }
        ui.Push(TUiAnswer::Press(mrOk));
        ui.Push(TUiAnswer::OpenFile("/var/data/a.ini"));
        ui.Push(TUiAnswer::Cancel(TUiCallKind::Directory));
        // One failure and four answers: ShowError could not use the input "x", so it is still
        // waiting in front of the three pushed afterwards.
        EXPECT_EQ(ui.Leftovers().size(), 5u);
    }
    // Put back before the assertions, because a failed ASSERT would leave the test with this
    // handler still installed.
    TScriptedUiServices::SetLeftoverHandler(previous);
    ASSERT_EQ(reports.size(), 1u);
    // Everything comes in a single report, failures first and then the unused answers in script
    // order. Button 1 is how mrOk is printed.
    EXPECT_EQ(reports[0],
              "The scripted UI services ended with:\n"
              "  Unexpected message box \"Error\": \"Disk full\" (the next scripted answer is for the input box)\n"
              "  unused answer for the input box (\"x\")\n"
              "  unused answer for the message box (button 1)\n"
              "  unused answer for the open dialog (\"/var/data/a.ini\")\n"
              "  unused answer for the folder dialog (cancel)");
}

TEST(ScriptedUiServices, ScopedInstallationRestoresThePreviousServices)
{
    // Needs a process in which no services are installed at this point, so a test that left some
    // behind would make it fail.
    EXPECT_THROW(UiServices(), Exception) << "nothing is installed by default";
    TScriptedUiServices outer;
    TScriptedUiServices inner;
    {
        // Each scope puts back what it found: the inner one returns to the outer double, and the
        // outer one to nothing, so the last call throws again.
        TScopedUiServices outerScope(outer);
        EXPECT_EQ(&UiServices(), &outer);
        {
            TScopedUiServices innerScope(inner);
            EXPECT_EQ(&UiServices(), &inner);
        }
        EXPECT_EQ(&UiServices(), &outer);
    }
    EXPECT_THROW(UiServices(), Exception);
}

}  // namespace

namespace {
// Holds the arguments of the latest call, because a free function such as RecordingChooser has no
// object to keep them in.
struct TChooserCall {
    std::string Caption, Group, Items;
    // No call here passes -2, so a chooser that never ran cannot look like one called with default
    // 0.
    int Default = -2;
} lastChooserCall;

int RecordingChooser(QWidget*, const std::string& caption, const std::string& group, int defaultIndex,
                     const std::string& items)
{
    // The fields are filled in the order of the struct, where the items come before the default
    // index; the parameters have them the other way round.
    lastChooserCall = {caption, group, items, defaultIndex};
    // The fixed 1 differs from the default 0 passed below, so it shows that the result comes from
    // the chooser.
    return 1;
}

}  // namespace

// The chooser answers the scripted case, or its default when dismissed; a case it does not
// offer (items split at ';', quotes keeping blanks and ';' inside one item) is a fault.
TEST(ScriptedUiServices, ChooserAnswersTheScriptedCase)
{
    TScriptedUiServices ui;
    // Three items, numbered from 0: "U=1; p=0.5", "F=2 (p=0.9)" and "Cancel". Splitting at each
    // ';' without regard to the quotes would give four, and case 3 would then wrongly be accepted.
    const std::string items = "\"U=1; p=0.5\";\"F=2 (p=0.9)\";Cancel";
    ui.Push(TUiAnswer::ChooseCase(2));
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Choice));
    ui.Push(TUiAnswer::ChooseCase(3));
    EXPECT_EQ(ui.SelectCaseFixed(nullptr, "Broken line", "Select type", 0, items), 2);
    // Serves the scripted cancel: the default 1 comes back, not a special value for a dismissed
    // chooser.
    EXPECT_EQ(ui.SelectCaseFixed(nullptr, "Broken line", "Select type", 1, items), 1);
    EXPECT_THROW(ui.SelectCaseFixed(nullptr, "Broken line", "Select type", 0, items), EUnexpectedUiCall);
    const std::vector<std::string> failures = ui.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("case 3 is not offered"), std::string::npos) << failures[0];
    ASSERT_EQ(ui.Log().size(), 3u);
    EXPECT_EQ(ui.Log()[0].Kind, TUiCallKind::Choice);
    EXPECT_EQ(ui.Log()[0].Caption, "Broken line");
    EXPECT_EQ(ui.Log()[0].Group, "Select type");
    EXPECT_EQ(ui.Log()[0].Text, items);
    EXPECT_EQ(ui.Log()[1].Default, "1");
}

// The program's services run the installed chooser window; without one the call fails loudly.
TEST(ScriptedUiServices, ProgramServicesRunTheInstalledChooser)
{
    TQtUiServices ui;
    // The chooser is shared by the whole program, so the one found here is kept and put back at
    // the end.
    const TCaseChooser previous = SetCaseChooser(nullptr);
    EXPECT_THROW(ui.SelectCaseFixed(nullptr, "Broken line", "Select type", 0, "a;b"), Exception);
    SetCaseChooser(&RecordingChooser);
    EXPECT_EQ(ui.SelectCaseFixed(nullptr, "Broken line", "Statistics to draw", 0, "a;b"), 1);
    EXPECT_EQ(lastChooserCall.Caption, "Broken line");
    EXPECT_EQ(lastChooserCall.Group, "Statistics to draw");
    EXPECT_EQ(lastChooserCall.Items, "a;b");
    EXPECT_EQ(lastChooserCall.Default, 0);
    SetCaseChooser(previous);
}

// The print dialog answers the scripted range, false when cancelled; a range outside the pages
// offered (or turned round) is a fault and leaves the asked range as it was.
TEST(ScriptedUiServices, PrintDialogAnswersTheScriptedRange)
{
    struct Case {
        TUiAnswer answer;
        bool accepted;
        int from, to;       // the range afterwards
        const char* fault;  // "" when the script is fine
    } cases[] = {
        {TUiAnswer::PrintPages(2, 3), true, 2, 3, ""},
        {TUiAnswer::PrintPages(1, 5), true, 1, 5, ""},
        {TUiAnswer::Cancel(TUiCallKind::Print), false, 1, 5, ""},
        {TUiAnswer::PrintPages(0, 2), false, 1, 5, "pages 0-2 are not offered"},
        {TUiAnswer::PrintPages(4, 6), false, 1, 5, "pages 4-6 are not offered"},
        {TUiAnswer::PrintPages(3, 2), false, 1, 5, "pages 3-2 are not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TScriptedUiServices ui;
        ui.Push(c.answer);
        // The first two fields bound the pages offered, the last two are the range asked for.
        // Against 1 to 5, 0-2 starts too early and 4-6 ends too late, while 3-2 lies inside but
        // runs backwards.
        TPrintPageRange range{.MinPage = 1, .MaxPage = 5, .FromPage = 1, .ToPage = 5};
        // When PrintDialog throws, the assignment does not take place and this stays false, as the
        // fault rows expect.
        bool accepted = false;
        if (c.fault[0]) {
            EXPECT_THROW(accepted = ui.PrintDialog(range), EUnexpectedUiCall);
            const std::vector<std::string> failures = ui.TakeFailures();
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_NE(failures[0].find(c.fault), std::string::npos) << failures[0];
        } else {
            accepted = ui.PrintDialog(range);
        }
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(range.FromPage, c.from);
        EXPECT_EQ(range.ToPage, c.to);
        ASSERT_EQ(ui.Log().size(), 1u);
        EXPECT_EQ(ui.Log()[0].Kind, TUiCallKind::Print);
        EXPECT_EQ(ui.Log()[0].Text, "1-5");
        EXPECT_EQ(ui.Log()[0].Default, "1-5");
    }
    // Services without a print dialog refuse loudly instead of printing unasked.
    struct NoDialog : TScriptedUiServices {
        // The qualified call bypasses the scripted override and runs the base class version, which
        // is what services without a print dialog of their own inherit.
        bool PrintDialog(TPrintPageRange& range) override { return TUiServices::PrintDialog(range); }
    } none;
    TPrintPageRange range;
    EXPECT_THROW(none.PrintDialog(range), Exception);
}

// A pop-up menu logs its items and where it opens; the script picks an item or closes it, and an
// item the menu does not offer is a fault.
TEST(ScriptedUiServices, PopupMenuAnswersTheScriptedItem)
{
    const std::vector<std::string> items{"January", "February", "March"};
    struct Case {
        TUiAnswer answer;
        int chosen;
        const char* fault;  // "" when the script is fine
    } cases[] = {
        {TUiAnswer::PickMenuItem(1), 1, ""},
        {TUiAnswer::PickMenuItem(0), 0, ""},
        {TUiAnswer::Cancel(TUiCallKind::Menu), -1, ""},
        {TUiAnswer::PickMenuItem(3), -2, "item 3 is not offered"},
        {TUiAnswer::PickMenuItem(-1), -2, "item -1 is not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        TScriptedUiServices ui;
        ui.Push(c.answer);
        // Starts at -2 because -1 is the result of a closed menu; a call that threw must not look
        // like one.
        int chosen = -2;
        if (c.fault[0]) {
            // Both ends are tested: with three items 3 is just past the last, and a scripted -1 is
            // refused rather than read as closing the menu.
            EXPECT_THROW(chosen = ui.PopupMenu(items, 40, 70), EUnexpectedUiCall);
            const std::vector<std::string> failures = ui.TakeFailures();
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_NE(failures[0].find(c.fault), std::string::npos) << failures[0];
        } else {
            chosen = ui.PopupMenu(items, 40, 70);
        }
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_EQ(ui.Log().size(), 1u);
        EXPECT_EQ(ui.Log()[0].Kind, TUiCallKind::Menu);
        // The items are logged as one text, joined with ';'.
        EXPECT_EQ(ui.Log()[0].Text, "January;February;March");
        EXPECT_TRUE(ui.Log()[0].Placed);
        EXPECT_EQ(ui.Log()[0].X, 40);
        EXPECT_EQ(ui.Log()[0].Y, 70);
    }
}
