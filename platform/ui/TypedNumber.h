#pragma once
// A number typed into an edit, read by one rule for every form: the rule of the form binder's
// bound number fields (the core StrToFloat with the program's settings). Blanks around the
// number are allowed, and the texts the general float text gives for no finite number ("NAN",
// "INF", "-INF"); an empty box, a number on its way ("-", "1e") or one too large for a double
// is none, so callers keep what they had.
//
// What always holds: the answer depends only on the text, the decimals asked for and the
// program's settings (never on the edit's or the system's locale); nothing is raised.
#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QObject;

// The decimal separator of a typed number: the program's (the user's notation), or '.' for the
// editors that show their numbers with '.' decimals whatever the user's notation.
enum class TTypedDecimals { Program, Dot };

std::optional<double> TypedNumber(const std::string& text, TTypedDecimals decimals = TTypedDecimals::Program);
std::optional<double> TypedNumber(const QLineEdit* edit, TTypedDecimals decimals = TTypedDecimals::Program);

// A box whose number the edited object may refuse (a limit, a step, a count): what the user
// types goes to the object when they leave the box or press Enter, never at each key, so a
// number on its way ("3" of "300000") raises nothing. take puts the box's text into the object
// and raises for a number refused: one message, then the focus goes back to the box with its
// text selected. context ends the connection.
void TakeWhenLeft(QLineEdit* box, QObject* context, std::function<void()> take);
// After a refusal reported: the focus goes back to the box, its text selected for mending.
void FocusBackAfterRefusal(QLineEdit* box);
