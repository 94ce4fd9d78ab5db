/*
 * Keeps one tally per thread, owned by the outermost TReadBudget; nested ones only point to it, so
 * everything read inside them adds to the same totals. Spend charges that tally and hands a passed
 * limit to Refuse. Refuse stores the message before throwing, so Run can still report the limit
 * after a reader has turned the exception into another error.
 */
#include "platform/core/ReadBudget.h"

#include <algorithm>

namespace {

thread_local TReadBudget* currentBudget = nullptr;

std::string LimitText(const char* text, std::int64_t limit)
{
    std::string out = text;
    const std::size_t at = out.find("%1");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(limit));
    return out;
}

}  // namespace

TReadBudget::TReadBudget() : outer_(currentBudget)
{
    if (!outer_) currentBudget = this;
}

TReadBudget::~TReadBudget()
{
    if (!outer_) currentBudget = nullptr;
}

void TReadBudget::Restart()
{
    if (Outermost()) own_ = TCounts();
}

const std::string& TReadBudget::Exceeded() const { return Outermost() ? own_.Exceeded : outer_->Exceeded(); }

bool TReadBudget::Reading() { return currentBudget != nullptr; }

void TReadBudget::Refuse(const std::string& what)
{
    // The first refusal's message stays; later ones still throw their own text.
    if (currentBudget && currentBudget->own_.Exceeded.empty()) currentBudget->own_.Exceeded = what;
    throw EReadBudgetExceeded(what);
}

void TReadBudget::Spend(TReadItem item, std::int64_t count, std::int64_t holds)
{
    if (!currentBudget) return;
    const TReadLimit& limit = ReadLimit(item);
    // Adding 1 hand to a gauge then holding 101 passes its limit of 100 and is refused before the
    // total grows.
    if ((holds < 0 ? count : holds) > limit.One) Refuse(LimitText(limit.OneText, limit.One));
    std::int64_t& spent = currentBudget->own_.Spent[static_cast<int>(item)];
    // A negative count adds nothing, so it can't lower the total.
    spent += std::max<std::int64_t>(count, 0);
    if (spent > limit.All) Refuse(LimitText(limit.AllText, limit.All));
}

bool TReadBudget::Allows(TReadItem item, std::int64_t count)
{
    if (!currentBudget) return true;
    const TReadLimit& limit = ReadLimit(item);
    return count <= limit.One && currentBudget->own_.Spent[static_cast<int>(item)] + std::max<std::int64_t>(count, 0) <= limit.All;
}

std::string TReadBudget::ExceededMessage() { return currentBudget ? currentBudget->own_.Exceeded : std::string(); }

std::string ReadBudgetMessage(const std::string& kind, const std::string& fileName, const std::string& message)
{
    return "The " + kind + " file \"" + fileName + "\" is too large to read: " + message;
}
