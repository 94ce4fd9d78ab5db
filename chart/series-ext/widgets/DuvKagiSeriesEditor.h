#pragma once
// The series editor of the Kagi series: the up and down swing pens, and the buy and sell symbols.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class TKagiSeriesEditor : public TSeriesEditorForm {
public:
    explicit TKagiSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The pointer editors of the "Buy" and "Sell" pages; none before the first show.
    TSeriesPointerEditor* BuyEditor() const { return buy_; }
    TSeriesPointerEditor* SellEditor() const { return sell_; }

protected:
    void FormShow() override;

private:
    QPointer<TSeriesPointerEditor> buy_, sell_;
};

void DuvKagiSeriesEditorInitialization();
void DuvKagiSeriesEditorFinalization();
