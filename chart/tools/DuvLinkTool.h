#pragma once
// An annotation that shows a link: a left press opens its address with the desktop's shell, and
// while the mouse is over it the chart shows the link's hint.
#include <string>

#include "chart/tools/DuvTools.h"
#include "platform/core/ChangeNotice.h"

// A canvas that can hold links itself (a page export) offers this; then the link is handed over
// instead of drawn. No canvas of the system offers it yet.
class ILinkOutput {
public:
    static constexpr const char* Identifier = "{84DBB276-CBD2-4BBB-AC31-AACBF8B6F34C}";
    virtual ~ILinkOutput() = default;
    virtual void AddLink(int left, int top, const std::string& hint, const std::string& url,
                         const std::string& text) = 0;
};

class TLinkTool : public TAnnotationTool {
    QB_CLASS(TLinkTool, TAnnotationTool)
public:
    explicit TLinkTool(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TLinkTool>& p);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value) { ChangeAndAnnounce(this, hint_, value); }
    // A link without text shows its address.
    const std::string& URL() const { return url_; }
    void SetURL(const std::string& value);

    void DrawAnnotation(TCustomAxisPanel* panel) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TLinkToolEditor"; }

private:
    std::string hint_;
    std::string url_;
};

// What a press on a link opens: the trimmed address, else a text that starts with "www." as an
// http address. Chart files carry both, so only http, https and mailto addresses are opened;
// anything else gives an empty target.
std::string LinkTarget(const std::string& url, const std::string& text);

void DuvLinkToolInitialization();
void DuvLinkToolFinalization();
