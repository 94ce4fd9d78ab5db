/*
 * Lists canvas classes as test cases, switches a chart to one of them and counts how far two
 * finished images differ.
 */
#include "support_CanvasPictures.h"

#include <typeinfo>

#include "chart/engine/Chart.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"

namespace canvaspictures {

std::vector<TCanvasCase> CanvasCases()
{
    std::vector<TCanvasCase> result;
    for (const TCanvasClass& c : *CanvasClassList) {
        result.push_back({c.ClassName});
        if (dynamic_cast<TGDIPlusCanvas*>(c.Create().get())) result.push_back({c.ClassName, true});
    }
    return result;
}

bool DrawOn(TChart& chart, const TCanvasCase& canvas)
{
    chart.SetDefaultCanvas(canvas.ClassName);
    chart.SelectCanvasClass();
    const auto expected = FindCanvasClass(canvas.ClassName).Create();
    const TCanvas3D& want = *expected;
    const TCanvas3D& drawing = chart.Canvas();
    // The exact types are compared, so a canvas derived from the wanted class counts as another
    // one.
    if (typeid(drawing) != typeid(want)) return false;
    // The reference cast throws std::bad_cast on other canvases; CanvasCases sets SmoothingOff
    // just for classes that pass the same cast.
    if (canvas.SmoothingOff) dynamic_cast<TGDIPlusCanvas&>(chart.Canvas()).SetAntiAlias(false);
    return true;
}

long DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Each comparison adds 0 or 1, so a pixel counts once however many channels differ.
        for (int x = 0; x < a.width(); ++x) differ += p[x] != q[x];
    }
    return differ;
}

}  // namespace canvaspictures
