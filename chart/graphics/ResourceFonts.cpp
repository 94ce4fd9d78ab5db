#include "chart/graphics/ResourceFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/StringList.h"

std::array<int, 2> DigitalFontHandles = {0, 0};
namespace {
bool digitalFontsInstalled = false;
}  // namespace

namespace {
struct TDigitalFont {
    const char* Resource;
    const char* Family;
};
constexpr TDigitalFont kDigitalFonts[2] = {{"DUVLCDFONT", "Elektra"}, {"DUVLEDFONT", "DS-Digital"}};

// The seven-segment stand-in of the bar face draws letters in segments, where capitals and
// small letters look alike and an M reads as an N, and it has no comma. It keeps only what
// segments draw faithfully; every other character comes from the system's fallback face.
constexpr char16_t kBarFaceCharacters[] = u" -.0123456789:\u00B0";
constexpr const char16_t* kBarFaceFamily = u"DSEG7 Bar Face";

void PutU16(QByteArray& data, qsizetype at, unsigned value)
{
    data[at] = static_cast<char>(value >> 8);
    data[at + 1] = static_cast<char>(value);
}

void PutU32(QByteArray& data, qsizetype at, std::uint32_t value)
{
    PutU16(data, at, value >> 16);
    PutU16(data, at + 2, value & 0xFFFF);
}

unsigned U16At(const QByteArray& data, qsizetype at)
{
    return (static_cast<unsigned char>(data[at]) << 8) | static_cast<unsigned char>(data[at + 1]);
}

void AppendU16(QByteArray& data, unsigned value)
{
    data.append(static_cast<char>(value >> 8));
    data.append(static_cast<char>(value));
}

// A character map (Windows Unicode, format 4) of the given characters only.
QByteArray BarFaceCharacterMap(const std::vector<std::pair<char16_t, unsigned>>& glyphs)
{
    const unsigned segments = static_cast<unsigned>(glyphs.size()) + 1;
    unsigned power = 1, log = 0;
    while (power * 2 <= segments) {
        power *= 2;
        ++log;
    }
    QByteArray sub;
    AppendU16(sub, 4);
    AppendU16(sub, 16 + 8 * segments);
    AppendU16(sub, 0);
    AppendU16(sub, 2 * segments);
    AppendU16(sub, 2 * power);
    AppendU16(sub, log);
    AppendU16(sub, 2 * segments - 2 * power);
    for (const auto& g : glyphs) AppendU16(sub, g.first);
    AppendU16(sub, 0xFFFF);
    AppendU16(sub, 0);
    for (const auto& g : glyphs) AppendU16(sub, g.first);
    AppendU16(sub, 0xFFFF);
    for (const auto& g : glyphs) AppendU16(sub, (g.second - g.first) & 0xFFFF);
    AppendU16(sub, 1);
    for (unsigned i = 0; i < segments; ++i) AppendU16(sub, 0);
    QByteArray table;
    AppendU16(table, 0);
    AppendU16(table, 1);
    AppendU16(table, 3);
    AppendU16(table, 1);
    AppendU16(table, 0);
    AppendU16(table, 12);
    return table + sub;
}

// Names (Windows Unicode, US English) giving the face a family of its own, apart from the
// installed original.
QByteArray BarFaceNames()
{
    const QString family = QString::fromUtf16(kBarFaceFamily);
    const std::pair<unsigned, QString> names[] = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, QString(family).remove(' ')}};
    QByteArray table, strings;
    AppendU16(table, 0);
    AppendU16(table, static_cast<unsigned>(std::size(names)));
    AppendU16(table, static_cast<unsigned>(6 + 12 * std::size(names)));
    for (const auto& [id, text] : names) {
        AppendU16(table, 3);
        AppendU16(table, 1);
        AppendU16(table, 0x409);
        AppendU16(table, id);
        AppendU16(table, static_cast<unsigned>(2 * text.size()));
        AppendU16(table, static_cast<unsigned>(strings.size()));
        for (const QChar c : text) AppendU16(strings, c.unicode());
    }
    return table + strings;
}

// The bar face's font with its character map and names replaced (the new tables go at the
// end, the table directory points at them); the font as it came when it cannot be read.
QByteArray BarFaceFont(const QByteArray& font)
{
    const QRawFont raw(font, 16);
    if (!raw.isValid() || font.size() < 12) return font;
    std::vector<std::pair<char16_t, unsigned>> glyphs;
    for (const char16_t* c = kBarFaceCharacters; *c; ++c) {
        const QList<quint32> index = raw.glyphIndexesForString(QString(QChar(*c)));
        if (!index.isEmpty() && index.first() != 0) glyphs.emplace_back(*c, index.first());
    }
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray result = font;
    const unsigned tables = U16At(font, 4);
    if (font.size() < 12 + 16 * static_cast<qsizetype>(tables)) return font;
    for (const auto& [tag, table] : {std::pair{"cmap", BarFaceCharacterMap(glyphs)}, std::pair{"name", BarFaceNames()}}) {
        for (unsigned i = 0; i < tables; ++i) {
            const qsizetype entry = 12 + 16 * static_cast<qsizetype>(i);
            if (font.mid(entry, 4) != QByteArray(tag)) continue;
            while (result.size() % 4) result.append('\0');
            PutU32(result, entry + 8, static_cast<std::uint32_t>(result.size()));
            PutU32(result, entry + 12, static_cast<std::uint32_t>(table.size()));
            result += table;
        }
    }
    while (result.size() % 4) result.append('\0');
    return result;
}
}  // namespace

void ListDigitalFontNames(TStringList& list)
{
    if (!digitalFontsInstalled) return;
    for (const TDigitalFont& font : kDigitalFonts) list.Add(font.Family);
}

int AddResourceFont(const char* resourceName, const char* familyName)
{
    QFile resource(QStringLiteral(":/rcdata/") + QString::fromLatin1(resourceName));
    if (!resource.open(QIODevice::ReadOnly)) return 0;
    QByteArray font = resource.readAll();
    if (QByteArray(resourceName) == kDigitalFonts[1].Resource) font = BarFaceFont(font);
    const int id = QFontDatabase::addApplicationFontFromData(font);
    if (id < 0) return 0;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The free faces carry their own family names; texts ask for the program's names.
    if (!families.isEmpty()) QFont::insertSubstitution(QString::fromLatin1(familyName), families.first());
    return id + 1;
}

void InstallDigitalFonts()
{
    for (std::size_t i = 0; i < DigitalFontHandles.size(); ++i)
        DigitalFontHandles[i] = AddResourceFont(kDigitalFonts[i].Resource, kDigitalFonts[i].Family);
    digitalFontsInstalled = true;
}

void RemoveDigitalFonts()
{
    for (std::size_t i = 0; i < DigitalFontHandles.size(); ++i) {
        if (DigitalFontHandles[i] == 0) continue;
        QFontDatabase::removeApplicationFont(DigitalFontHandles[i] - 1);
        QFont::removeSubstitutions(QString::fromLatin1(kDigitalFonts[i].Family));
        DigitalFontHandles[i] = 0;
    }
}

void InstallCustomFonts()
{
    digitalFontsInstalled = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) InstallDigitalFonts();
}

void RemoveCustomFonts()
{
    digitalFontsInstalled = false;
    if (QCoreApplication::instance()) RemoveDigitalFonts();
}
