/*
 * Shows a text that acts as a link, built on the annotation tool. A left press inside the shape
 * runs the address and the text through LinkTarget, and the shell is called only when a target
 * comes back. Mouse moves put the link's hint on the chart and take it off again. Drawing either
 * hands the link to a canvas that accepts links or falls back to the ordinary annotation.
 */
#include "chart/tools/DuvLinkTool.h"

#include <algorithm>
#include <cctype>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/ShellOpener.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/StringList.h"

namespace {

int LinkToolStarts = 0;

std::string Upper(std::string text)
{
    // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool Opens(const std::string& target)
{
    const std::string upper = Upper(target);
    // The scheme must stand at the very start and something must follow it: "mailto:" alone has 7
    // characters, not more than 7, and is refused.
    for (const char* scheme : {"HTTP://", "HTTPS://", "MAILTO:"})
        if (upper.starts_with(scheme) && upper.size() > std::char_traits<char>::length(scheme)) return true;
    return false;
}

}  // namespace

std::string LinkTarget(const std::string& url, const std::string& text)
{
    std::string target = Trim(url);
    // The text counts only when the trimmed address is empty; an address that is present but not
    // openable does not fall back to it.
    if (target.empty()) {
        const std::string shown = Trim(text);
        if (Upper(shown).starts_with("WWW."))
            target = "http://" + shown;
        else if (Upper(shown).starts_with("HTTP://"))
            target = shown;
    } else if (Upper(target).starts_with("WWW.")) {
        target = "http://" + target;
    }
    return Opens(target) ? target : std::string();
}

TLinkTool::TLinkTool(TComponent* owner) : TAnnotationTool(owner)
{
    defaultCursor_ = crHandPoint;
    SetCursor(crHandPoint);
    Shape().SetDefaultTransparent(true);
    Shape().GetShadow()->SetVisible(false);
    Shape().Font()->InitColor(static_cast<TColor>(0x800000));
    Shape().Font()->InitStyle(TFontStyles{fsUnderline});
}

void TLinkTool::DeclareProperties(TPropertyDeclarer<TLinkTool>& p)
{
    using T = TLinkTool;
    p.String("Hint", &T::Hint, &T::SetHint).Default(std::string());
    p.String("URL", &T::URL, &T::SetURL).Default(std::string());
}

void TLinkTool::SetURL(const std::string& value)
{
    if (value == url_) return;
    url_ = value;
    // Only an empty text is filled in, so a later change of the address leaves the text as it is.
    if (GetText().empty() && !url_.empty()) SetText(url_);
}

void TLinkTool::DrawAnnotation(TCustomAxisPanel* panel)
{
    if (!panel) return;
    if (auto* output = dynamic_cast<ILinkOutput*>(&panel->Canvas())) {
        // The font is assigned first so that the canvas already has it when AddLink is called.
        panel->Canvas().AssignFont(*Shape().Font());
        output->AddLink(Left(), Top(), hint_, url_, GetText());
        return;
    }
    TAnnotationTool::DrawAnnotation(panel);
}

TEventReply TLinkTool::HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y)
{
    const TEventReply reply = TAnnotationTool::HandleMouseEvent(kind, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return reply;
    const bool inside = HitTest(x, y);
    if (kind == TMouseEventKind::Down && button == mbLeft && inside) {
        // The press is used up even when no target comes back, so the chart does not act on it.
        if (const std::string target = LinkTarget(url_, GetText()); !target.empty()) ShellOpen(target);
        return TEventReply::CancelChart;
    }
    if (kind != TMouseEventKind::Move || hint_.empty()) return reply;
    // Comparing with the chart's present hint keeps moves within the link from setting it again
    // each time; on leaving, only a hint equal to this link's own is cleared.
    if (inside && chart->Hint() != hint_) {
        if (chart->Window()) chart->Window()->CancelHint();
        chart->SetPassingHint(hint_);
    } else if (!inside && chart->Hint() == hint_) {
        if (chart->Window()) chart->Window()->CancelHint();
        chart->SetPassingHint({});
    }
    return reply;
}

std::string TLinkTool::GetDescription() const { return DuvMsgToolLink; }
std::string TLinkTool::GetSummary() const { return DuvMsgToolLinkSummary; }

void DuvLinkToolInitialization() { StartToolUnit(LinkToolStarts, {&TLinkTool::StaticClass()}); }
void DuvLinkToolFinalization() { StopToolUnit(LinkToolStarts, {&TLinkTool::StaticClass()}); }
