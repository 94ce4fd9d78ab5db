#pragma once
// The annotation that shows the chart's current page and page count, with a previous and a next
// button drawn as triangles at its sides that page the chart when pressed.
#include <memory>
#include <string>

#include "chart/tools/DuvTools.h"

class TDuvGradient;

class TPageNumTool : public TAnnotationTool {
    QB_CLASS(TPageNumTool, TAnnotationTool)
public:
    explicit TPageNumTool(TComponent* owner = nullptr);
    ~TPageNumTool() override;
    static void DeclareProperties(TPropertyDeclarer<TPageNumTool>& p);

    // The text with "%d" placeholders: the first gets the current page, the second the count.
    const std::string& Format() const { return format_; }
    void SetFormat(const std::string& value);
    bool IsFormatStored() const;
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    TDuvPen& ButtonPen() const { return *buttonPen_; }
    void SetButtonPen(const TDuvPen* value);
    TDuvBrush& EnabledBrush() const { return *enabledBrush_; }
    void SetEnabledBrush(const TDuvBrush* value);
    TDuvBrush& DisabledBrush() const { return *disabledBrush_; }
    void SetDisabledBrush(const TDuvBrush* value);
    TDuvGradient* EnabledButton() const;
    void SetEnabledButton(const TDuvGradient* value);
    TDuvGradient* DisabledButton() const;
    void SetDisabledButton(const TDuvGradient* value);

    // The two triangles inside the shape's bounds.
    TPointArray PreviousButton() const;
    TPointArray NextButton() const;

    void DrawAnnotation(TCustomAxisPanel* panel) override;
    int GetTextOffset() override;
    std::string GetText() const override;
    TRect CalcShapeBounds(TCustomDuvPanel* panel, const TRect& reference, int& left, int& top) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TPageNumToolEdit"; }
    void Assign(const TPersistent* source) override;

private:
    int CurrentPage() const;
    int PageCount() const;
    void DrawButton(TDuvCanvas& canvas, const TPointArray& triangle, TDuvBrush& brush);

    std::string format_;
    bool showButtons_ = true;
    int buttonWidth_ = 12;
    std::unique_ptr<TDuvPen> buttonPen_;
    std::unique_ptr<TDuvBrush> enabledBrush_;
    std::unique_ptr<TDuvBrush> disabledBrush_;
};

// Fills the "%d" placeholders of format with the values in turn; nothing else is interpreted.
std::string FillPageFormat(const std::string& format, int current, int count);

void DuvPageNumToolInitialization();
void DuvPageNumToolFinalization();
