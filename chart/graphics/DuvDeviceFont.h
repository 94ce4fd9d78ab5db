#pragma once
// The platform font a chart font draws with: its face by name (the program's substitutes for the
// original font names apply), its size in pixels at the font's resolution and its styles.
#include <QFont>
#include <QString>

class TDuvFont;

// characterSpacing: extra pixels between characters (none when 0).
QFont PlatformFontOf(TDuvFont& font, int characterSpacing);

// The pixel columns a text's ink covers, left inclusive and right exclusive, from the origin it
// is drawn at with left alignment (a glyph may reach left of it); false when it leaves no ink.
bool TextInkOf(const QFont& font, const QString& text, int& left, int& right);
