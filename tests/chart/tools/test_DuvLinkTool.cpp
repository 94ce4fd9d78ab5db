// The link tool in a window: what a press opens through the shell, the hint it swaps in while
// the mouse is over it, and its chart files.
#include <gtest/gtest.h>

#include <QTest>

#include "chart/engine/DuvTextShape.h"
#include "chart/engine/ShellOpener.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/support_MouseChart.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

namespace {

TEST(LinkTarget, OnlyWebAndMailAddressesAreOpened)
{
    struct TCase {
        const char* Url;
        const char* Text;
        const char* Target;
    };
    const TCase cases[] = {
        {"  https://example.org/a  ", "", "https://example.org/a"},
        {"http://example.org", "www.other.org", "http://example.org"},
        {"mailto:someone@example.org", "", "mailto:someone@example.org"},
        {"", " www.example.org ", "http://www.example.org"},
        {"", "WwW.Example.org", "http://WwW.Example.org"},
        {"", "HTTP://example.org", "HTTP://example.org"},
        {"", "example.org", ""},
        {"", "", ""},
        // Addresses of other kinds come from chart files too and are never run.
        {"file:///etc/passwd", "", ""},
        {"C:\\Windows\\system32\\calc.exe", "", ""},
        {"javascript:alert(1)", "www.example.org", ""},
        {"http://", "", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(LinkTarget(c.Url, c.Text), c.Target) << c.Url << " | " << c.Text;
}

class LinkToolTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        MouseChartTest::SetUp();
        // Records each target instead of launching anything. The lambda captures this fixture, so
        // it must not stay installed longer than the fixture lives.
        SetShellOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        link = new TLinkTool(&chart);
        link->SetParentChart(&chart);
        link->SetText("www.example.org");
        link->SetPosition(ppCenter);
        chart.SetHint("chart hint");
        Show();
    }
    void TearDown() override
    {
        // Removes the lambda while the fixture still exists; a later press would otherwise write
        // into a destroyed vector.
        SetShellOpener(nullptr);
        MouseChartTest::TearDown();
    }
    QPoint Inside()
    {
        // Bounds are read at each call because the press test changes the text between rows, and
        // the box may then have another size.
        const TRect r = link->GetBounds();
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::vector<std::string> opened;
    TLinkTool* link = nullptr;
};

// The claim depends on the button and the place, not on the target: a left press inside is claimed
// even when nothing can be opened, while a right press or one outside passes on.
TEST_F(LinkToolTest, ALeftPressInsideOpensTheTargetAndIsAlwaysClaimed)
{
    struct TCase {
        const char* Url;
        const char* Text;
        Qt::MouseButton Button;
        bool Inside;
        std::vector<std::string> Opened;
        bool Claimed;
    };
    const TCase cases[] = {
        {" https://example.org ", "Example", Qt::LeftButton, true, {"https://example.org"}, true},
        {"", "www.example.org", Qt::LeftButton, true, {"http://www.example.org"}, true},
        {"", "Example", Qt::LeftButton, true, {}, true},
        {"file:///etc/passwd", "Example", Qt::LeftButton, true, {}, true},
        {"https://example.org", "Example", Qt::RightButton, true, {}, false},
        {"https://example.org", "Example", Qt::LeftButton, false, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Url) + " | " + c.Text);
        link->SetText(c.Text);
        link->SetURL(c.Url);
        Settle();
        // The vector collects over the whole test, so each row has to start with an empty one.
        opened.clear();
        // The claim is read after the press, before the release is sent. The targets are compared
        // after both, so opening a second time on release would fail too.
        const toolstest::TAfterEvent after = Press(c.Inside ? Inside() : QPoint(5, 5), c.Button);
        Release(c.Inside ? Inside() : QPoint(5, 5), c.Button);
        EXPECT_EQ(opened, c.Opened);
        EXPECT_EQ(after.Cancelled, c.Claimed);
    }
}

TEST_F(LinkToolTest, MovingInShowsTheLinksHintAndMovingOutPutsTheChartsBack)
{
    link->SetHint("Open the site");
    Move(Inside());
    EXPECT_EQ(chart.Hint(), "Open the site");
    EXPECT_TRUE(chart.ShowHint());
    // A second move inside must not save the hint again: the link's own text would then be taken
    // for the chart's, and moving out could not bring "chart hint" back.
    Move(Inside() + QPoint(1, 0));
    EXPECT_EQ(chart.Hint(), "Open the site");
    Move(QPoint(5, 5));
    EXPECT_EQ(chart.Hint(), "chart hint");
    // A link without a hint leaves the chart's alone.
    link->SetHint("");
    Move(Inside());
    EXPECT_EQ(chart.Hint(), "chart hint");
}

TEST_F(LinkToolTest, TheAddressBecomesTheTextOnlyOfALinkWithoutText)
{
    link->SetURL("https://example.org");
    EXPECT_EQ(link->Text(), "www.example.org");
    // This link never joins the chart's tools; the rule lies in setting the address alone.
    auto* empty = new TLinkTool(&chart);
    empty->SetURL("https://example.org");
    EXPECT_EQ(empty->Text(), "https://example.org");
}

TEST_F(LinkToolTest, ChartFilesKeepTheLink)
{
    chart.SetName("Chart1");
    link->SetName("Link1");
    link->SetURL("https://example.org");
    link->SetHint("Open");
    const std::string first = toolstest::Saved(chart);
    const auto loaded = toolstest::Loaded(first);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TLinkTool*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->URL(), "https://example.org");
    EXPECT_EQ(back->Hint(), "Open");
    // The test never sets a cursor, so the hand is the link's own default and must still be there
    // after loading.
    EXPECT_EQ(back->Cursor(), crHandPoint);
    // Saving the loaded chart again must give the same text, which also covers written properties
    // that are not checked one by one above.
    EXPECT_EQ(toolstest::Saved(*loaded), first);
    toolstest::ExpectSeedsHoldChart(chart, "link");
}

}  // namespace
