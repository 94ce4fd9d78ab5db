#pragma once
// The platform font a chart font draws with: its face by name (the program's substitutes for the
// original font names apply), its size in pixels at the font's resolution and its styles.
#include <QFont>

class TDuvFont;

// characterSpacing: extra pixels between characters (none when 0).
QFont PlatformFontOf(TDuvFont& font, int characterSpacing);
