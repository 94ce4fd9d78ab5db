/*
 * Gives the engine tests their module start-up, drawings to check, component text conversion, a
 * program runner and readers for recorded canvas calls. A test panel notes the bounds it is asked
 * to draw in and hands the work to a callback, for which the two drawing functions here can serve.
 * Component text passes through the binary stream form in both directions. The call readers work
 * on a list already recorded: a group can be cut out first and its lines then listed as text.
 */
#include "support_ChartEngine.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/DuvBrush.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"

namespace enginetest {

void StartChartModules()
{
    // Graphics modules start before the engine modules. If either throws, the static stays unset
    // and the next call tries again.
    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        return true;
    }();
    (void)started;
}

void TTestPanel::DrawContents(const TRect& r)
{
    // Noted before anything is drawn, so the bounds are kept even when the callback throws. Bevels
    // come first and the callback paints over them; an empty callback is skipped.
    Drawn.push_back(r);
    if (WithBevels) DrawBevels(r);
    if (Draw) Draw(*this, r);
}

void DrawDarkWithText(TTestPanel& panel, const TRect& r, int angle)
{
    TCanvas3D& canvas = panel.Canvas();
    canvas.Brush().SetColor(0x404040);
    canvas.ApplyBrush(canvas.Brush());
    canvas.FillRect(r);
    canvas.Font().SetSize(8);
    canvas.ApplyFont();
    canvas.SetBackMode(TRANSPARENT);
    canvas.RotateLabel(r.Left, r.Top + 20, "0", angle, false);
}

void DrawSampleScene(TTestPanel& panel, const TRect& r)
{
    TCanvas3D& canvas = panel.Canvas();
    // The pen takes the fill colour as well, so a shape has no outline of another colour.
    const auto fill = [&](TColor color) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(color);
        canvas.ApplyBrush(canvas.Brush());
        canvas.Pen().SetColor(color);
        canvas.ApplyPen();
    };
    // Shapes move with the corner of the rectangle but do not scale: with Left at 5, the red one
    // spans 25 to 95 instead of 20 to 90.
    const int dx = r.Left, dy = r.Top;
    fill(clRed);
    canvas.Rectangle(kRedRect.Left + dx, kRedRect.Top + dy, kRedRect.Right + dx, kRedRect.Bottom + dy);
    fill(clBlue);
    canvas.Rectangle(kBlueRect.Left + dx, kBlueRect.Top + dy, kBlueRect.Right + dx, kBlueRect.Bottom + dy);
    fill(clGreen);
    canvas.Ellipse(kGreenEllipse.Left + dx, kGreenEllipse.Top + dy, kGreenEllipse.Right + dx, kGreenEllipse.Bottom + dy);
    canvas.Font().SetColor(clBlack);
    canvas.ApplyFont();
    canvas.SetBackMode(TRANSPARENT);
    canvas.TextOut(kTextX + dx, kTextY + dy, "Quellbrook");
}

std::string ComponentTextOf(TComponent& component)
{
    TMemoryStream binary, text;
    WriteComponentToStream(binary, &component);
    // Writing leaves the position at the end, so the stream is rewound before it is converted.
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    return text.Bytes();
}

void ReadComponentText(TComponent& component, const std::string& lines)
{
    TMemoryStream text, binary;
    text.WriteString(lines);
    text.SetPosition(0);
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    ReadComponentFromStream(binary, &component);
}

// The first argument is the program and the rest are passed to it; an empty list throws from
// at(0). A run counts as failed if it does not start, lasts over 60 seconds, crashes or exits with
// a code other than 0. The failure is not fatal to the test, and the output read so far is still
// returned.
std::string Run(const std::vector<std::string>& arguments)
{
    QProcess process;
    QStringList args;
    for (std::size_t i = 1; i < arguments.size(); ++i) args << QString::fromStdString(arguments[i]);
    process.start(QString::fromStdString(arguments.at(0)), args);
    const bool finished = process.waitForFinished(60000);
    const std::string output = process.readAllStandardOutput().toStdString();
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << arguments[0] << " failed: " << process.readAllStandardError().toStdString();
    return output;
}

std::vector<TRecordedCall> GroupCalls(const std::vector<TRecordedCall>& calls, const std::string& name)
{
    std::vector<TRecordedCall> result;
    // Depth is -1 until the named group opens, then counts the groups open inside it. For push A,
    // push B, pop B, pop A with name A, it goes 0, 1, 0 and the last pop ends the loop. The result
    // holds B's push and pop but not A's own. An unknown name gives an empty list, and a group
    // left open runs to the last call.
    int depth = -1;
    for (const TRecordedCall& call : calls) {
        if (depth < 0) {
            if (call.Text() == "PushTransform(\"" + name + "\")") depth = 0;
            continue;
        }
        if (call.Name == "PushTransform") ++depth;
        if (call.Name == "PopTransform" && depth-- == 0) break;
        result.push_back(call);
    }
    return result;
}

std::vector<std::string> Lines(const std::vector<TRecordedCall>& calls)
{
    std::vector<std::string> lines;
    // Start point of the latest MoveTo, kept across other calls: MoveTo 1,2 and then LineTo 3,4
    // gives 1,2-3,4.
    std::string from;
    for (const TRecordedCall& call : calls) {
        if (call.Name == "MoveTo") from = call.Args;
        if (call.Name == "LineTo") lines.push_back(from + "-" + call.Args);
    }
    return lines;
}

std::string RectText(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

}  // namespace enginetest
