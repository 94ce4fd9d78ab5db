// Any text as a format in the format editor: it opens on some radio, and what the controls
// then say composes without a crash, under both separator conventions. The same text typed as
// a custom axis increment or limit gives a finite number or the conversion error.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvFormatting.h"
#include "platform/core/NumText.h"

namespace {

void Check(const std::string& text)
{
    const TFormatState s = AnalyseFormat(text);
    assert(s.Decimals >= 0 && s.Decimals <= 20);
    assert(s.Fixed >= 0 && s.Fixed <= 20);
    const std::string composed = ComposeFormat(s);
    if (s.Kind != TFormatKind::Number) {
        assert(composed == text);
        return;
    }
    // A number format read back gives the same controls.
    const TFormatState back = AnalyseFormat(composed);
    assert(back.Kind == TFormatKind::Number || back.Kind == TFormatKind::DateTime);
    if (back.Kind == TFormatKind::Number) {
        assert(back.Fixed == s.Fixed && back.Decimals == s.Decimals);
        assert(back.Percent == s.Percent);
    }
}

template <class Read>
void CheckNumber(Read read)
{
    try {
        assert(std::isfinite(read()));
    } catch (const EConvertError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TFormatSettings english = TFormatSettings::Invariant();
    english.CurrencyString = "$";
    TFormatSettings swapped = english;
    swapped.DecimalSeparator = ',';
    swapped.ThousandSeparator = '.';
    for (const TFormatSettings& settings : {english, swapped}) {
        const ScopedFormatSettings scoped(settings);
        Check(text);
        CheckNumber([&] { return ReadCustomIncrement(text); });
        CheckNumber([&] { return ReadAxisLimit(true, text, text); });
        CheckNumber([&] { return ReadAxisLimit(true, "", text); });
    }
    return 0;
}
