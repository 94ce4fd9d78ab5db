/*
 * Lets pending window events run and turns each hint request into a line of text, so a test can
 * compare the order, place and colour of hints as strings.
 */
#include "chart/tools/support_PointToolsTest.h"

#include <QApplication>

#include "chart/engine/Chart.h"
#include "chart/output/DuvStore.h"
#include "platform/core/Streams.h"

namespace pointtest {

void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void THintWindow::ActivateHint(const std::string& text, const TPoint& p, const TFont& font, TColor color)
{
    Calls.push_back("show " + text + " at " + std::to_string(p.X) + "," + std::to_string(p.Y) + " on " +
                    ColorToString(color));
    // Only the latest hint's font is kept; the text in Calls leaves it out.
    FontName = font.Name();
    FontSize = font.Size();
}

}  // namespace pointtest
