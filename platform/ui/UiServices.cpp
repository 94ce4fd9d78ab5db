/*
 * Keeps the installed user-interface services and case chooser, and builds the short reports and
 * questions on the virtual MessageDlg and InputQuery. Using the services or the chooser before one
 * is installed raises Exception. Each setter returns what it replaced, which lets
 * TScopedUiServices restore it.
 */
#include "platform/ui/UiServices.h"

#include <array>

#include "platform/core/SafeFile.h"
#include "platform/core/SysUtils.h"

namespace {
// Not owned: nothing here deletes the services, so they must outlive their installation.
TUiServices* g_uiServices = nullptr;
TCaseChooser g_caseChooser = nullptr;
}  // namespace

int TUiServices::SelectCaseFixed(QWidget* owner, const std::string& caption, const std::string& groupCaption,
                                 int defaultIndex, const std::string& itemsText)
{
    if (!g_caseChooser)
        throw Exception("No case chooser is installed");
    return g_caseChooser(owner, caption, groupCaption, defaultIndex, itemsText);
}

bool TUiServices::PrintDialog(TPrintPageRange&)
{
    throw Exception("No print dialog is installed");
}

TCaseChooser SetCaseChooser(TCaseChooser chooser)
{
    TCaseChooser previous = g_caseChooser;
    g_caseChooser = chooser;
    return previous;
}

// Services that cannot hold a box open ask again, with the refused answer as the default.
bool TUiServices::InputQueryChecked(const std::string& caption, const std::string& prompt, std::string& value,
                                    const TInputCheck& check)
{
    for (;;) {
        if (!InputQuery(caption, prompt, value)) return false;
        // An empty check accepts every answer; calling it would throw.
        const std::string refusal = check ? check(value) : std::string();
        if (refusal.empty()) return true;
        ShowWarning(refusal);
    }
}

void TUiServices::ShowWarning(const std::string& text) { MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }

void TUiServices::ShowInformation(const std::string& text) { MessageDlg(text, TMsgDlgType::mtInformation, mbOK); }

void TUiServices::ShowError(const std::string& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); }

bool TUiServices::AskYesNo(const std::string& text, TMsgDlgBtn defaultButton)
{
    // Any result but mrYes, such as mrNone, counts as no.
    return MessageDlg(text, TMsgDlgType::mtConfirmation, mbYesNo, defaultButton) == mrYes;
}

bool TUiServices::AskOkCancel(const std::string& text, TMsgDlgBtn defaultButton)
{
    return MessageDlg(text, TMsgDlgType::mtConfirmation, mbOKCancel, defaultButton) == mrOk;
}

TMsgDlgBtn DefaultMsgDlgButton(TMsgDlgButtons buttons)
{
    // The order of this list decides, not the bit values: mbOKCancel gives mbOK, and an empty set
    // falls through to mbOK.
    for (const TMsgDlgBtn button : {mbYes, mbNo, mbOK, mbCancel})
        if (buttons & button) return button;
    return mbOK;
}

std::string MessageDlgCaption(TMsgDlgType kind)
{
    // The order must follow TMsgDlgType, whose value is the index: mtConfirmation is 3, "Confirm".
    // A value outside the enum makes at() throw.
    static const std::array<const char*, 4> captions{"Warning", "Error", "Information", "Confirm"};
    return captions.at(static_cast<size_t>(kind));
}

TUiServices& UiServices()
{
    if (!g_uiServices)
        throw Exception("No user-interface services are installed");
    return *g_uiServices;
}

TUiServices* SetUiServices(TUiServices* services)
{
    TUiServices* previous = g_uiServices;
    g_uiServices = services;
    // Writers ask before they replace a read-only file; with no one to ask they refuse.
    SetReadOnlyQuestion([](const std::string& file) {
        // Looks up the global when the question comes up, so it reaches the services installed at
        // that moment; with null installed the answer is no.
        return g_uiServices && g_uiServices->AskYesNo("The file " + file + " is read-only. Do you want to replace it?", mbNo);
    });
    return previous;
}

// Scopes must end in the reverse order of their start, or an earlier pointer is put back over a
// newer one. A null previous is restored as well.
TScopedUiServices::TScopedUiServices(TUiServices& services) : previous_(SetUiServices(&services)) {}

TScopedUiServices::~TScopedUiServices() { SetUiServices(previous_); }
