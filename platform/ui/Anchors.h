#pragma once
// Controls keep their distance to the anchored edges of the client area when a window resizes,
// as the forms were designed: both edges of a direction anchored -> the control stretches,
// one -> it keeps that distance, none -> its centre keeps its proportional place.
#include <QRect>
#include <QSize>
#include <unordered_map>
#include <vector>

class QWidget;

// The edges a form's control keeps its distance to (the chart models' own anchors, a set of
// TAnchorKind, are in Controls.h).
enum TFormAnchor : unsigned { faLeft = 1, faTop = 2, faRight = 4, faBottom = 8, faAll = 15 };
using TFormAnchors = unsigned;  // TFormAnchor bits

// Where a control designed at `design` in a client area of `designClient` goes in `client`.
QRect AnchoredRect(const QRect& design, const QSize& designClient, const QSize& client, TFormAnchors anchors);

// The anchored controls of one window; the window calls Apply from its resize handling.
class TAnchorSet {
public:
    explicit TAnchorSet(const QSize& designClient) : designClient_(designClient) {}
    // Places the control at its design rectangle and remembers its anchors; a control added
    // again (one that grows while it is built) keeps one entry with its latest design.
    void Add(QWidget* control, const QRect& design, TFormAnchors anchors);
    void Apply(const QSize& client) const;

private:
    struct Item {
        QWidget* control;
        QRect design;
        TFormAnchors anchors;
    };
    QSize designClient_;
    std::vector<Item> items_;
    std::unordered_map<const QWidget*, std::size_t> positions_;  // control -> its item
};
