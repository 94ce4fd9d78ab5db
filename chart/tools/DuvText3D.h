#pragma once
// The tool that draws a text as the outlines of its glyphs placed in the chart's 3D space: the
// outlines are recorded once into integer polygons, then projected at a depth (with a rotation
// of the view of its own) at every paint, with a shadow, a fill and an outline.
//
// What always holds: the cached polygons are those of Text, Font, Angle and Position X/Y as they
// were at the last recording; any change of these marks the cache stale, and the next paint
// records it again. Depth and rotation only repaint.
#include <memory>
#include <vector>

#include "chart/engine/RuRazaziLists.h"

class TDuvFont;
class TFloatXYZ;

// The glyph outlines of the lines of text (separated by carriage returns) in the font, the
// first line's top left at (x, y), each further line one text height lower, all turned
// counterclockwise by angle degrees about (x, y); curves flattened, in whole device pixels,
// each polygon without the trailing points that repeat its first.
std::vector<TPointArray> RecordTextOutline(TDuvFont& font, const std::string& text, int x, int y, double angle);

class TText3DTool : public TDuvCustomTool {
    QB_CLASS(TText3DTool, TDuvCustomTool)
public:
    explicit TText3DTool(TComponent* owner = nullptr);
    ~TText3DTool() override;
    static void DeclareProperties(TPropertyDeclarer<TText3DTool>& p);

    // Degrees the text turns when it is recorded.
    double Angle() const { return angle_; }
    void SetAngle(double value);
    TDuvFont* Font() const { return font_.get(); }
    void SetFont(const TDuvFont* value);
    // X and Y: the first line's position in pixels; Z: the depth the text is drawn at.
    TFloatXYZ* Position() const { return position_.get(); }
    void SetPosition(const TFloatXYZ* value);
    // Added to the chart's rotation, elevation and tilt while the text is drawn.
    TFloatXYZ* Rotation() const { return rotation_.get(); }
    void SetRotation(const TFloatXYZ* value);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);

    // The recorded outline and how often it was recorded.
    const std::vector<TPointArray>& Polygons() const { return polygons_; }
    int Recordings() const { return recordings_; }

    void HandleChartEvent(TChartEventCode code) override;
    void Assign(const TPersistent* source) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TText3DEditor"; }

private:
    void Rebuild();
    void PositionChanged();
    void DrawText(TCustomAxisPanel& chart);
    void DrawPolygons(TCanvas3D& canvas, int dx, int dy) const;

    double angle_ = 0;
    std::unique_ptr<TDuvFont> font_;
    std::unique_ptr<TFloatXYZ> position_;
    std::unique_ptr<TFloatXYZ> rotation_;
    std::string text_;
    std::vector<TPointArray> polygons_;
    bool rebuild_ = true;
    int recordings_ = 0;
    float recordedX_ = 0;
    float recordedY_ = 0;
};

void DuvText3DInitialization();
void DuvText3DFinalization();
