#pragma once
// The record navigator: a row of picture buttons that move through a data source's dataset and
// edit it. Each button shows its hint as tool tip and carries it as its accessible name; the
// buttons are enabled as far as the dataset's position and state allow.
// The navigator is one stop of the Tab chain, entered at the first button that can act: its
// current button takes the focus, arrows (Home, End) make another enabled button current, Space and Enter press it. A click takes no focus, so
// a pending edit stays in its control until the dataset takes it. In a tool bar the navigator is
// no Tab stop: the bar's keys reach it.
#include <QWidget>
#include <initializer_list>
#include <memory>

#include "platform/core/StringList.h"
#include "platform/db/DataSource.h"

class QToolButton;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
constexpr int kNavButtonCount = nbRefresh + 1;

// A set of navigator buttons, one bit per button.
using TNavButtonSet = unsigned;
constexpr TNavButtonSet NavButton(TNavigateBtn button) { return 1u << button; }
constexpr TNavButtonSet NavButtons(std::initializer_list<TNavigateBtn> buttons)
{
    TNavButtonSet set = 0;
    for (TNavigateBtn button : buttons) set |= NavButton(button);
    return set;
}
constexpr TNavButtonSet nbAllButtons = (1u << kNavButtonCount) - 1;

class TDBNavigator : public QWidget {
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TNavButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TNavButtonSet buttons);
    // One hint per button in button order; an empty or missing line keeps the default hint.
    const TStringList& Hints() const { return hints_; }
    void SetHints(const TStringList& hints);
    std::string Hint(TNavigateBtn button) const;
    bool ConfirmDelete = true;  // Delete asks "Delete record?" first

    QToolButton* Button(TNavigateBtn button) const { return buttons_[button]; }
    // The button that takes the focus when Tab reaches the navigator.
    TNavigateBtn CurrentButton() const { return current_; }
    // What a click on the button does; the dataset's errors are raised.
    void BtnClick(TNavigateBtn button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TNavDataLink;
    void UpdateButtons();
    // Makes the usable button nearest to wanted (looking on in direction step) current.
    void MoveCurrent(int wanted, int step);
    void ApplyHints();

    std::unique_ptr<TNavDataLink> link_;
    QToolButton* buttons_[kNavButtonCount] = {};
    TNavButtonSet visible_ = nbAllButtons;
    TNavigateBtn current_ = nbFirst;
    TStringList hints_;
};
