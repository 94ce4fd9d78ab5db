#include "chart/output/DuvGDIPOBJ.h"

#include <QFontDatabase>
#include <QHash>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <mutex>

namespace {
// 0 not probed, 1 a painter starts on an alpha image, 2 it does not.
int probe = 0;
}  // namespace

bool StartGDIPlus()
{
    if (probe == 0) {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter;
        probe = !image.isNull() && painter.begin(&image) ? 1 : 2;
    }
    return probe == 1;
}

bool GDIPlusAvailable() { return StartGDIPlus() && !TGDIPlusRefused::Innermost(); }

namespace {
// Asking the font database costs a font-configuration round each time, and every font a
// canvas makes asks: answers are kept per family and substitutes, for one application and
// until its fonts change.
struct TFamilyAnswers {
    std::mutex Lock;
    QPointer<QGuiApplication> App;  // cleared when that application goes
    QHash<QString, bool> Known;
};

TFamilyAnswers& FamilyAnswers()
{
    static TFamilyAnswers answers;
    return answers;
}

bool AskFontDatabase(const QString& family, const QStringList& substitutes)
{
    if (QFontDatabase::hasFamily(family)) return true;
    return std::any_of(substitutes.begin(), substitutes.end(), [](const QString& s) { return QFontDatabase::hasFamily(s); });
}
}  // namespace

bool FontFamilyKnown(const std::string& name)
{
    const QString family = QString::fromStdString(name);
    // The font database needs the GUI application; without one no family is known.
    if (family.isEmpty() || !qGuiApp) return false;
    const QStringList substitutes = QFont::substitutes(family);
    // A substitute registered later makes another question.
    const QString key = substitutes.isEmpty() ? family : family + QChar(0) + substitutes.join(QChar(0));
    TFamilyAnswers& answers = FamilyAnswers();
    {
        const std::lock_guard hold(answers.Lock);
        if (answers.App != qGuiApp) {
            answers.App = qGuiApp;
            answers.Known.clear();
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                TFamilyAnswers& all = FamilyAnswers();
                const std::lock_guard clear(all.Lock);
                all.Known.clear();
            });
        }
        if (const auto found = answers.Known.constFind(key); found != answers.Known.cend()) return *found;
    }
    const bool known = AskFontDatabase(family, substitutes);
    const std::lock_guard hold(answers.Lock);
    answers.Known.insert(key, known);
    return known;
}

QFont CreateFontByName(const std::string& name, double pointSize, int styleBits)
{
    QFont font;
    if (FontFamilyKnown(name)) {
        font.setFamily(QString::fromStdString(name));
    } else {
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(std::max(pointSize, 0.1));
    font.setBold((styleBits & 1) != 0);
    font.setItalic((styleBits & 2) != 0);
    font.setUnderline((styleBits & 4) != 0);
    font.setStrikeOut((styleBits & 8) != 0);
    return font;
}

TGPStatus SetPresetBlend(QGradient& gradient, const std::vector<QColor>& colors, const std::vector<double>& positions)
{
    if (colors.empty() || colors.size() != positions.size()) return gpInvalidParameter;
    QGradientStops stops;
    stops.reserve(static_cast<qsizetype>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) stops.append({std::clamp(positions[i], 0.0, 1.0), colors[i]});
    // The painter wants positions in order; equal positions keep their given order.
    std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    gradient.setStops(stops);
    return gpOk;
}
