// Any text as the stored editor font: either nothing, or a name with a size in 1..200 and a
// colour in 0..0xFFFFFF when they are given at all. Never a crash.
#include <cassert>
#include <cstdint>
#include <string>

#include "chart/editor/DuvEditCha.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<TEditorFontSetting> setting = ParseEditorFontSetting(text);
    assert(setting.has_value() == !text.empty());
    if (!setting) return 0;
    assert(setting->Name == text.substr(0, text.find(';')));
    assert(!setting->Size || (*setting->Size >= 1 && *setting->Size <= 200));
    assert(!setting->Color || *setting->Color <= 0xFFFFFF);
    (void)setting;
    return 0;
}
