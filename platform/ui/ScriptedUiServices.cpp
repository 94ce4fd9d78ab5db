/*
 * Answers the program's dialogs from a queue of prepared answers, so that code which asks the user
 * something can run with nobody at the screen. Push fills the queue, and each dialog method builds
 * a record of its call and hands it to Take, which logs it and gives back the front answer if that
 * is of the same kind. The method then checks that the answer is one the dialog offers and writes
 * it where the real dialog would. A call that does not fit goes to Fail, which notes it and
 * throws. Noted failures and unused answers are reported when the object is destroyed.
 */
#include "platform/ui/ScriptedUiServices.h"

#include <QApplication>
#include <QWidget>

#include "platform/core/ScopeGuard.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/core/StringList.h"

namespace {
// One handler serves every instance. While it is null, leftovers end the process.
TScriptedUiServices::TLeftoverHandler leftoverHandler = nullptr;

std::string Describe(const TUiAnswer& answer)
{
    std::string text = "unused answer for the " + UiCallKindName(answer.Kind);
    // A cancelled answer is told apart before its kind is looked at, since its other fields carry
    // no choice.
    if (!answer.Accepted)
        return text + " (cancel)";
    switch (answer.Kind) {
    case TUiCallKind::Message: return text + " (button " + std::to_string(answer.Button) + ")";
    case TUiCallKind::Input:
    case TUiCallKind::OpenFile:
    case TUiCallKind::SaveFile:
    case TUiCallKind::Directory: return text + " (\"" + answer.Text + "\")";
    case TUiCallKind::Color: return text + " (" + std::to_string(answer.Color) + ")";
    case TUiCallKind::Font: return text + " (\"" + answer.Font.Name + "\")";
    case TUiCallKind::Choice: return text + " (case " + std::to_string(answer.Index) + ")";
    case TUiCallKind::Print:
        return text + " (pages " + std::to_string(answer.FromPage) + "-" + std::to_string(answer.ToPage) + ")";
    case TUiCallKind::Menu: return text + " (item " + std::to_string(answer.Index) + ")";
    }
    return text;
}
}  // namespace

// The names are found by position, so they must stand in the order of the enumerators. A value of
// 10 or more makes at() throw std::out_of_range instead of reading past the table.
std::string UiCallKindName(TUiCallKind kind)
{
    static const std::array<const char*, 10> names{"message box",   "input box",     "open dialog",
                                                   "save dialog",   "folder dialog", "colour dialog",
                                                   "font dialog",   "chooser",       "print dialog",
                                                   "pop-up menu"};
    return names.at(static_cast<size_t>(kind));
}

TUiAnswer TUiAnswer::Press(int button) { return {.Kind = TUiCallKind::Message, .Button = button}; }

TUiAnswer TUiAnswer::Input(const std::string& text) { return {.Kind = TUiCallKind::Input, .Text = text}; }

TUiAnswer TUiAnswer::OpenFile(const std::string& fileName, int filterIndex)
{
    return {.Kind = TUiCallKind::OpenFile, .Text = fileName, .FilterIndex = filterIndex};
}

TUiAnswer TUiAnswer::SaveFile(const std::string& fileName, int filterIndex)
{
    return {.Kind = TUiCallKind::SaveFile, .Text = fileName, .FilterIndex = filterIndex};
}

TUiAnswer TUiAnswer::Directory(const std::string& directory)
{
    return {.Kind = TUiCallKind::Directory, .Text = directory};
}

TUiAnswer TUiAnswer::ChooseColor(std::uint32_t color) { return {.Kind = TUiCallKind::Color, .Color = color}; }

TUiAnswer TUiAnswer::ChooseFont(const TFontChoice& font) { return {.Kind = TUiCallKind::Font, .Font = font}; }

TUiAnswer TUiAnswer::ChooseCase(int index) { return {.Kind = TUiCallKind::Choice, .Index = index}; }

TUiAnswer TUiAnswer::PrintPages(int fromPage, int toPage)
{
    return {.Kind = TUiCallKind::Print, .FromPage = fromPage, .ToPage = toPage};
}

TUiAnswer TUiAnswer::PickMenuItem(int index) { return {.Kind = TUiCallKind::Menu, .Index = index}; }

// MessageDlg reads only Button, not Accepted, so a cancelled message box has to carry mrCancel. On
// a box without a Cancel button such an answer therefore fails. The other kinds are told by
// Accepted alone.
TUiAnswer TUiAnswer::Cancel(TUiCallKind kind)
{
    return {.Kind = kind, .Accepted = false, .Button = kind == TUiCallKind::Message ? mrCancel : mrNone};
}

// Hands back the handler it replaces, so that a caller can put it back when done.
TScriptedUiServices::TLeftoverHandler TScriptedUiServices::SetLeftoverHandler(TLeftoverHandler handler)
{
    TLeftoverHandler previous = leftoverHandler;
    leftoverHandler = handler;
    return previous;
}

// Failures count here even if the exception thrown for them was caught on the way, so a swallowed
// one still comes to light. With a handler set the report goes there and the process lives on;
// without one it goes to stderr and the process aborts.
TScriptedUiServices::~TScriptedUiServices()
{
    const std::vector<std::string> leftovers = Leftovers();
    if (leftovers.empty())
        return;
    std::string report = "The scripted UI services ended with:";
    for (const std::string& leftover : leftovers)
        report += "\n  " + leftover;
    if (leftoverHandler) {
        leftoverHandler(report);
        return;
    }
    std::fprintf(stderr, "%s\n", report.c_str());
    std::abort();
}

// Failures come first, in the order they happened, then the answers still queued. Nothing is
// removed.
std::vector<std::string> TScriptedUiServices::Leftovers() const
{
    std::vector<std::string> leftovers = failures_;
    for (const TUiAnswer& answer : answers_)
        leftovers.push_back(Describe(answer));
    return leftovers;
}

// Empties the list as it hands it over, so failures a caller has taken no longer count as
// leftovers in the destructor.
std::vector<std::string> TScriptedUiServices::TakeFailures()
{
    std::vector<std::string> taken;
    taken.swap(failures_);
    return taken;
}

void TScriptedUiServices::Push(const TUiAnswer& answer) { answers_.push_back(answer); }

// Does not return. The text is stored before the throw so that it outlives the exception. An input
// box "Name" with prompt "New name" and an empty queue gives: Unexpected input box "Name": "New
// name" (no scripted answer left).
void TScriptedUiServices::Fail(const TUiCall& call, const std::string& reason)
{
    std::string text = "Unexpected " + UiCallKindName(call.Kind);
    if (!call.Caption.empty())
        text += " \"" + call.Caption + "\"";
    if (!call.Text.empty())
        text += ": \"" + call.Text + "\"";
    text += " (" + reason + ")";
    failures_.push_back(text);
    throw EUnexpectedUiCall(text);
}

TUiAnswer TScriptedUiServices::Take(const TUiCall& call)
{
    // Logged before any check, so a call that fails is in the log too, along with the names of the
    // windows visible when it was made.
    log_.push_back(call);
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) log_.back().ShownWindows.push_back(window->objectName().toStdString());
    if (answers_.empty())
        Fail(call, "no scripted answer left");
    // Answers are used strictly in order. One of the wrong kind stays queued, as Fail throws
    // before the pop, and so also shows among the leftovers.
    if (answers_.front().Kind != call.Kind)
        Fail(call, "the next scripted answer is for the " + UiCallKindName(answers_.front().Kind));
    TUiAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

namespace {
// The modal result each button stands for, so a script cannot press a button the box lacks.
bool OffersButton(TMsgDlgButtons buttons, int result)
{
    switch (result) {
    case mrYes: return buttons & mbYes;
    case mrNo: return buttons & mbNo;
    case mrOk: return buttons & mbOK;
    case mrCancel: return buttons & mbCancel;
    // Any other result, such as mrNone, belongs to no button and is refused.
    default: return false;
    }
}
}  // namespace

int TScriptedUiServices::MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons)
{
    return MessageDlg(text, kind, buttons, DefaultMsgDlgButton(buttons));
}

int TScriptedUiServices::MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                    TMsgDlgBtn defaultButton)
{
    TUiCall call{TUiCallKind::Message, MessageDlgCaption(kind), text, {}, kind, buttons, defaultButton};
    if (!(buttons & defaultButton)) {
        // Take, which does the logging elsewhere, is not reached here, and no answer is used up.
        log_.push_back(call);
        Fail(call, "its default button is not on the box");
    }
    const TUiAnswer answer = Take(call);
    if (!OffersButton(buttons, answer.Button))
        Fail(call, "the scripted button " + std::to_string(answer.Button) + " is not on this box");
    return answer.Button;
}

int TScriptedUiServices::MessageDlgAt(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                      TMsgDlgBtn defaultButton, int x, int y)
{
    // The index the coming call will have in the log. The guard fills in the position on the way
    // out, also when MessageDlg throws, and does nothing if no call was logged.
    const std::size_t logged = log_.size();
    const TScopeGuard place([&] {
        if (log_.size() <= logged) return;
        log_[logged].Placed = true;
        log_[logged].X = x;
        log_[logged].Y = y;
    });
    return MessageDlg(text, kind, buttons, defaultButton);
}

bool TScriptedUiServices::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    const TUiAnswer answer = Take({TUiCallKind::Input, caption, prompt, value});
    if (answer.Accepted)
        value = answer.Text;
    return answer.Accepted;
}

bool TScriptedUiServices::AnswerFileDialog(TUiCallKind kind, TFileDialogOptions& dialog)
{
    // The log keeps what the dialog would have opened on: the file name if there is one, else the
    // folder.
    const std::string proposed = dialog.FileName.empty() ? dialog.InitialDir : dialog.FileName;
    const TUiAnswer answer = Take({kind, dialog.Title, dialog.Filter, proposed});
    // On cancel the options stay as the caller gave them.
    if (!answer.Accepted)
        return false;
    dialog.FileName = answer.Text;
    dialog.FilterIndex = answer.FilterIndex;
    return true;
}

bool TScriptedUiServices::OpenFileDialog(TFileDialogOptions& dialog)
{
    return AnswerFileDialog(TUiCallKind::OpenFile, dialog);
}

bool TScriptedUiServices::SaveFileDialog(TFileDialogOptions& dialog)
{
    return AnswerFileDialog(TUiCallKind::SaveFile, dialog);
}

bool TScriptedUiServices::SelectDirectory(const std::string& caption, std::string& directory)
{
    const TUiAnswer answer = Take({TUiCallKind::Directory, caption, {}, directory});
    if (answer.Accepted)
        directory = answer.Text;
    return answer.Accepted;
}

bool TScriptedUiServices::ColorDialog(std::uint32_t& color)
{
    const TUiAnswer answer = Take({TUiCallKind::Color, {}, {}, std::to_string(color)});
    if (answer.Accepted)
        color = answer.Color;
    return answer.Accepted;
}

bool TScriptedUiServices::FontDialog(TFontChoice& font)
{
    const TUiAnswer answer = Take({TUiCallKind::Font, {}, {}, font.Name});
    if (answer.Accepted)
        font = answer.Font;
    return answer.Accepted;
}

bool TScriptedUiServices::PrintDialog(TPrintPageRange& range)
{
    const auto span = [](int from, int to) { return std::to_string(from) + "-" + std::to_string(to); };
    const TUiCall call{TUiCallKind::Print, {}, span(range.MinPage, range.MaxPage), span(range.FromPage, range.ToPage)};
    const TUiAnswer answer = Take(call);
    // Checked before the range is touched. With pages 1 to 10 on offer, 3-12 and 5-4 both fail and
    // leave the range as it was.
    if (!answer.Accepted)
        return false;
    // A script cannot choose pages the dialog does not offer.
    if (answer.FromPage < range.MinPage || answer.ToPage > range.MaxPage || answer.FromPage > answer.ToPage)
        Fail(call, "the scripted pages " + span(answer.FromPage, answer.ToPage) + " are not offered");
    range.FromPage = answer.FromPage;
    range.ToPage = answer.ToPage;
    return true;
}

int TScriptedUiServices::SelectCaseFixed(QWidget*, const std::string& caption, const std::string& groupCaption,
                                         int defaultIndex, const std::string& itemsText)
{
    TUiCall call{TUiCallKind::Choice, caption, itemsText, std::to_string(defaultIndex)};
    call.Group = groupCaption;
    const TUiAnswer answer = Take(call);
    // Cancelling gives the default case, so a caller cannot tell it from choosing that case.
    if (!answer.Accepted)
        return defaultIndex;
    TStringList items;
    items.Delimiter = ';';
    items.QuoteChar = '"';
    // The text is split only to count the cases: with three of them, 0 to 2 are accepted.
    items.SetDelimitedText(itemsText);
    // A script cannot pick a case the chooser does not offer.
    if (answer.Index < 0 || answer.Index >= items.Count())
        Fail(call, "the scripted case " + std::to_string(answer.Index) + " is not offered");
    return answer.Index;
}

int TScriptedUiServices::PopupMenu(const std::vector<std::string>& items, int x, int y)
{
    std::string text;
    // The items are logged as one text: "Cut" and "Copy" give "Cut;Copy".
    for (const std::string& item : items) text += (text.empty() ? "" : ";") + item;
    TUiCall call{TUiCallKind::Menu, {}, text, {}};
    call.Placed = true;
    call.X = x;
    call.Y = y;
    const TUiAnswer answer = Take(call);
    // The same value the Qt menu gives when it is closed without a choice.
    if (!answer.Accepted) return -1;
    // A script cannot pick an item the menu does not offer.
    if (answer.Index < 0 || answer.Index >= static_cast<int>(items.size()))
        Fail(call, "the scripted item " + std::to_string(answer.Index) + " is not offered");
    return answer.Index;
}
