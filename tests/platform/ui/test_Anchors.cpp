/*
 * Checks the anchor arithmetic first as a plain rectangle calculation over a table of cases, then
 * through a set that moves real child widgets.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/Anchors.h"

namespace {

TEST(Anchors, ControlFollowsItsAnchoredEdges)
{
    const QRect design(10, 20, 30, 40);
    const QSize designClient(100, 100);
    struct Case {
        TFormAnchors anchors;
        QSize client;
        QRect expected;
    };
    // From 100x100 to 150x120 the client gains 50 and 20: opposite anchors stretch by that, right
    // and bottom alone shift by it. Unanchored, centre x 25 scales to 37.5, so left is 22.5, cut
    // to 22.
    const Case cases[] = {
        {faLeft | faTop, {150, 120}, {10, 20, 30, 40}},
        {faAll, {150, 120}, {10, 20, 80, 60}},
        {faRight | faBottom, {150, 120}, {60, 40, 30, 40}},
        {faLeft | faRight | faTop, {150, 120}, {10, 20, 80, 40}},
        {faAll, {80, 90}, {10, 20, 10, 30}},
        {0, {150, 120}, {22, 28, 30, 40}},  // centre kept in proportion, halves truncated
        {0, {100, 100}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchoredRect(design, designClient, c.client, c.anchors), c.expected)
            << "anchors " << c.anchors << " client " << c.client.width() << "x" << c.client.height();
}

TEST(Anchors, SetPlacesControlsAndFollowsTheClientArea)
{
    QWidget window;
    QWidget* stretched = new QWidget(&window);
    QWidget* cornered = new QWidget(&window);
    TAnchorSet anchors(QSize(207, 113));
    anchors.Add(stretched, QRect(0, 0, 207, 71), faAll);
    anchors.Add(cornered, QRect(124, 80, 75, 25), faRight | faBottom);
    EXPECT_EQ(stretched->geometry(), QRect(0, 0, 207, 71));
    // The client grows by 93 and 69: one widget gains that in size, the other moves by it.
    anchors.Apply(QSize(300, 182));
    EXPECT_EQ(stretched->geometry(), QRect(0, 0, 300, 140));
    EXPECT_EQ(cornered->geometry(), QRect(217, 149, 75, 25));
}

}  // namespace
