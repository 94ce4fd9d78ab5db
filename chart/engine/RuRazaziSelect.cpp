/*
 * Keeps the hovered and the selected index of a chart element and turns a change of either into a
 * repaint request. Both index setters store the new value first and then go through
 * RepaintElement, which picks the call by the element's runtime type.
 */
#include "chart/engine/RuRazaziSelect.h"

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "chart/graphics/DuvCanvas.h"

TDuvHover::TDuvHover(TCustomDuvPanel* panel) : TCustomTextShape(panel)
{
    Font()->SetStyle(TFontStyles{fsBold});
    Pen().SetColor(TDuvCanvas::ColorWithAlpha(clRed, 128));
    Pen().SetWidth(3);
}

void TDuvHover::DeclareProperties(TPropertyDeclarer<TDuvHover>& p) { DeclareShapeProperties(p, {"Visible"}); }

TDuvSelected::TDuvSelected(TObject* element)
    : TCustomTextShape(nullptr), hover_(std::make_unique<TDuvHover>()), element_(element)
{
    // While this is hidden, SelectItem records the index without asking for a repaint.
    InitVisible(false);
    Pen().SetColor(clRed);
    Pen().SetWidth(2);
}

TDuvSelected::~TDuvSelected() = default;

void TDuvSelected::DeclareProperties(TPropertyDeclarer<TDuvSelected>& p)
{
    p.Object("Hover", &TDuvSelected::Hover, &TDuvSelected::SetHover);
}

void TDuvSelected::SetHover(const TDuvHover* value)
{
    // Null leaves the present settings alone; otherwise hover_ stays the same object, so pointers
    // from Hover() remain valid.
    if (value) hover_->Assign(value);
}

void TDuvSelected::SetHoverItem(int index)
{
    // The index starts at -1, so a first call with -1 ends here.
    if (index == hoverIndex_) return;
    hoverIndex_ = index;
    if (hover_->Visible()) RepaintElement();
}

void TDuvSelected::SelectItem(int index)
{
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (Visible()) RepaintElement();
}

void TDuvSelected::RepaintElement()
{
    // A null element, the constructor's default, fails each cast, so nothing is repainted.
    if (auto* element = dynamic_cast<TCustomChartElement*>(element_))
        element->RequestRepaint();
    else if (auto* shape = dynamic_cast<TDuvCustomShapeBrushPen*>(element_))
        shape->InvalidateParent();
    else if (auto* panel = dynamic_cast<TCustomDuvPanel*>(element_))
        panel->Invalidate();
}

void RuRazaziSelectInitialization()
{
    RegisterClassForStreaming(TDuvHover::StaticClass());
    RegisterClassForStreaming(TDuvSelected::StaticClass());
}
