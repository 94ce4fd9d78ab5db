/*
 * Checks how number, date, geographic and custom formats are split into editor control states and
 * composed back into text. The first tests call AnalyseFormat and ComposeFormat directly, partly
 * by round trips under two locales whose separators are exchanged. The later ones open the real
 * modal editor, drive its controls from a callback and compare the text it gives back. Format
 * settings are ambient state, so a scoped object has to install them before a format is analysed,
 * composed or edited. The last test goes through the chart editor services, which take and return
 * the locale-independent form.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>

#include "chart/editor/DuvFormatting.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "support/TestSupport.h"

namespace {

using editortest::EnglishFormatSettings;
using editortest::SwappedFormatSettings;

struct NamedSettings {
    const char* Name;
    TFormatSettings (*Make)();
};
// Holds the makers rather than finished settings, so that a test can also compare the function
// pointer to know which locale it is running under.
const NamedSettings bothLocales[] = {{"en-US", &EnglishFormatSettings}, {"swapped", &SwappedFormatSettings}};

// ---------------------------------------------------------------- analysis

struct AnalyseCase {
    const char* Format;
    TFormatKind Kind;
    bool Percent, Thousands, Currency, FixedDecimals;
    int Decimals, Fixed;
    bool BoxesEnabled;  // thousands and currency
    // Needed where composing can't give the input back: an empty format opens as a number without
    // fixed digits and composes to "#".
    const char* Composed = nullptr;  // composed back: the format itself unless given
};

TEST(FormatAnalysis, FormatsOpenOnTheirControls)
{
    const ScopedFormatSettings locale(EnglishFormatSettings());
    using F = TFormatKind;
    // Fixed counts the zeros before the decimal point and Decimals the places after it, whether 0
    // or #. So "$#,##0.##" has Fixed 1 and Decimals 2, but FixedDecimals is false because its
    // decimals are optional.
    const AnalyseCase cases[] = {
        {"#,##0.00", F::Number, false, true, false, true, 2, 1, true},
        {"0.0%", F::Number, true, false, false, true, 1, 1, false},
        {"$#,##0.##", F::Number, false, true, true, false, 2, 1, true},
        {"0.#", F::Number, false, false, false, false, 1, 1, true},
        {"000", F::Number, false, false, false, false, 0, 3, true},
        {"#", F::Number, false, false, false, false, 0, 0, true},
        {"mm-yyyy", F::DateTime, false, false, false, false, 0, 0, true},
        {"M/d/yyyy", F::DateTime, false, false, false, false, 0, 0, true},  // the locale's short date
        {"ddd mm", F::Geographic, false, false, false, false, 0, 0, true},
        {"00e-0", F::Custom, false, false, false, false, 0, 0, true},
        {"#.0 \"x10\" E+0", F::Custom, false, false, false, true, 1, 0, true},
        {"", F::Number, false, false, false, false, 0, 0, true, "#"},
    };
    for (const AnalyseCase& c : cases) {
        SCOPED_TRACE(c.Format);
        const TFormatState s = AnalyseFormat(c.Format);
        EXPECT_EQ(s.Kind, c.Kind);
        EXPECT_EQ(s.Percent, c.Percent);
        EXPECT_EQ(s.Thousands, c.Thousands);
        EXPECT_EQ(s.Currency, c.Currency);
        // A percent format can have neither thousands nor currency, so "0.0%" is the one row here
        // that expects both boxes disabled.
        EXPECT_EQ(s.ThousandsEnabled, c.BoxesEnabled);
        EXPECT_EQ(s.CurrencyEnabled, c.BoxesEnabled);
        // The digit counts are compared for number formats only; in the other rows those columns
        // have no effect.
        if (c.Kind == F::Number) {
            EXPECT_EQ(s.FixedDecimals, c.FixedDecimals);
            EXPECT_EQ(s.Decimals, c.Decimals);
            EXPECT_EQ(s.Fixed, c.Fixed);
        }
        EXPECT_EQ(ComposeFormat(s), c.Composed ? c.Composed : c.Format);
    }
}

TEST(FormatAnalysis, ACustomFormatIsListedOnce)
{
    const ScopedFormatSettings locale(EnglishFormatSettings());
    for (const char* format : {"00e-0", "0.0%x", "#.0 \"x10\" E+0", "dd/mm"}) {
        SCOPED_TRACE(format);
        const TFormatState s = AnalyseFormat(format);
        ASSERT_EQ(s.Kind, TFormatKind::Custom);
        // A count of 0 would mean the text is missing from its own list, and 2 that it was added
        // although already there.
        EXPECT_EQ(std::count(s.CustomItems.begin(), s.CustomItems.end(), s.CustomText), 1);
    }
}

TEST(FormatAnalysis, TooManyDigitsStopAtTheUpDownsRange)
{
    const ScopedFormatSettings locale(EnglishFormatSettings());
    // 30 zeros before the point and 25 after it both come back as 20, the top of the range.
    const TFormatState s = AnalyseFormat(std::string(30, '0') + "." + std::string(25, '0'));
    EXPECT_EQ(s.Kind, TFormatKind::Number);
    EXPECT_EQ(s.Fixed, 20);
    EXPECT_EQ(s.Decimals, 20);
}

// ---------------------------------------------------------------- composition

struct ComposeCase {
    const char* Name;
    int Fixed;
    bool Thousands;
    int Decimals;
    bool FixedDecimals, Percent, Currency;
    const char* English;  // under en-US
    const char* Swapped;  // under the swapped locale
};

TEST(FormatComposition, ControlsComposeTheFormatInTheLocalesSeparators)
{
    // With thousands on, the integer part is padded with # to four places so that the separator
    // has somewhere to stand: Fixed 1 gives "#,##0" and Fixed 3 gives "#,000". From four digits up
    // no padding is needed, as in "00,000" for Fixed 5.
    const ComposeCase cases[] = {
        {"five fixed with thousands", 5, true, 0, false, false, false, "00,000", "00.000"},
        {"four fixed with thousands", 4, true, 0, false, false, false, "0,000", "0.000"},
        {"one fixed with thousands", 1, true, 0, false, false, false, "#,##0", "#.##0"},
        {"three fixed with thousands", 3, true, 0, false, false, false, "#,000", "#.000"},
        {"no fixed with thousands", 0, true, 0, false, false, false, "#,###", "#.###"},
        {"no fixed", 0, false, 0, false, false, false, "#", "#"},
        {"fixed, optional decimals", 3, false, 2, false, false, false, "000.##", "000,##"},
        {"fixed decimals, percent", 1, false, 1, true, true, false, "0.0%", "0,0%"},
        {"currency", 1, true, 2, true, false, true, "$#,##0.00", "EUR#.##0,00"},
    };
    for (const NamedSettings& locale : bothLocales) {
        const ScopedFormatSettings scoped(locale.Make());
        const bool english = locale.Make == &EnglishFormatSettings;
        for (const ComposeCase& c : cases) {
            SCOPED_TRACE(std::string(locale.Name) + ": " + c.Name);
            TFormatState s;
            s.Fixed = c.Fixed;
            s.Thousands = c.Thousands;
            s.Decimals = c.Decimals;
            s.FixedDecimals = c.FixedDecimals;
            s.Percent = c.Percent;
            s.Currency = c.Currency;
            const std::string composed = ComposeFormat(s);
            EXPECT_EQ(composed, english ? c.English : c.Swapped);
            // The locale form converted back is the stored form every locale shares.
            if (!c.Currency) {
                // For example "000,##" under the swapped locale converts back to "000.##".
                // Currency rows are left out because their symbol differs too, "$" against "EUR",
                // and not just the separators.
                EXPECT_EQ(NumberTextFromLocale(composed), NumberTextFromLocale(NumberTextToLocale(c.English)));
            }
        }
    }
}

// Every combination of the number controls survives composing and reading back.
TEST(FormatComposition, NumberControlsReadBackAsComposed)
{
    for (const NamedSettings& locale : bothLocales) {
        const ScopedFormatSettings scoped(locale.Make());
        // Stops at 20 because analysis caps both counts there, so a larger one could not read
        // back. The loops make 21 x 6 x 16 = 2016 combinations for each locale.
        for (int f = 0; f <= 20; ++f)
            for (int d = 0; d <= 20; d += 4)
                for (int flags = 0; flags < 16; ++flags) {
                    TFormatState s;
                    s.Fixed = f;
                    s.Decimals = d;
                    s.Thousands = flags & 1;
                    // With no decimals the text has no place to show this flag, so it could not be
                    // read back and is left off.
                    s.FixedDecimals = d > 0 && (flags & 2);
                    s.Percent = flags & 4;
                    // Percent and currency exclude each other, so percent wins when both bits are
                    // set.
                    s.Currency = (flags & 8) && !s.Percent;
                    const std::string format = ComposeFormat(s);
                    SCOPED_TRACE(std::string(locale.Name) + ": " + format);
                    const TFormatState back = AnalyseFormat(format);
                    ASSERT_EQ(back.Kind, TFormatKind::Number);
                    EXPECT_EQ(back.Fixed, f);
                    EXPECT_EQ(back.Decimals, d);
                    EXPECT_EQ(back.Thousands, s.Thousands);
                    EXPECT_EQ(back.FixedDecimals, s.FixedDecimals);
                    EXPECT_EQ(back.Percent, s.Percent);
                    EXPECT_EQ(back.Currency, s.Currency);
                }
    }
}

TEST(FormatComposition, EveryPresetComposesBackToItself)
{
    TStringList presets;
    TFormatEditor::AddDefaultFormats(presets);
    // An assertion, since the indexes 0 and 9 used next depend on the count.
    ASSERT_EQ(presets.Count(), 10);
    EXPECT_EQ(presets[0], "#,##0.###");
    EXPECT_EQ(presets[9], "#.# x10E-#");
    for (const NamedSettings& locale : bothLocales) {
        const ScopedFormatSettings scoped(locale.Make());
        for (int i = 0; i < presets.Count(); ++i) {
            // Presets are stored with '.' and ',' in their English roles, while AnalyseFormat
            // reads the current locale's separators, so each is converted first.
            const std::string shown = NumberTextToLocale(presets[i]);
            SCOPED_TRACE(std::string(locale.Name) + ": " + shown);
            const TFormatState s = AnalyseFormat(shown);
            // A custom format is carried as text, not split into controls, so it is compared with
            // the converted form that went in.
            if (s.Kind == TFormatKind::Custom) {
                EXPECT_EQ(s.CustomText, shown);
                continue;
            }
            EXPECT_EQ(NumberTextFromLocale(ComposeFormat(s)), presets[i]);
        }
    }
}

// ---------------------------------------------------------------- the form

class FormatEditorForm : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
    // Set while the fixture is constructed, before SetUp runs, and kept until the fixture is
    // destroyed after the test.
    const ScopedFormatSettings locale_{EnglishFormatSettings()};

    // Runs the editor on format, lets act drive it, and answers what EditFormat gave.
    static std::pair<bool, std::string> Edit(const std::string& format, bool showDate,
                                             const std::function<void(TFormatEditor&)>& act)
    {
        bool reached = false;
        // Has to be arranged before EditFormat, which returns only once its dialog is closed. The
        // act must therefore end by clicking OK or Cancel.
        qbtest::WhenModal([&](QWidget* window) {
            auto* editor = dynamic_cast<TFormatEditor*>(window);
            // Another kind of window is left alone; reached then stays false and the check after
            // the call fails.
            if (!editor) return;
            reached = true;
            act(*editor);
        });
        // Starts as a text no case expects, so a result that was never written shows up in the
        // comparison.
        std::string result = "unset";
        const bool ok = TFormatEditor::EditFormat(nullptr, format, result, showDate);
        EXPECT_TRUE(reached);
        return {ok, result};
    }
};

TEST_F(FormatEditorForm, ShowsTheAnalysedFormat)
{
    Edit("0.0%", true, [](TFormatEditor& e) {
        EXPECT_EQ(e.windowTitle(), "Numeric Format");
        EXPECT_TRUE(e.RBInteger->isChecked());
        EXPECT_TRUE(e.CBPercent->isChecked());
        EXPECT_FALSE(e.CBThousands->isChecked());
        EXPECT_FALSE(e.CBThousands->isEnabled());
        EXPECT_FALSE(e.CBCurrency->isEnabled());
        EXPECT_TRUE(e.CBFixed->isChecked());
        EXPECT_EQ(e.EDecimals->value(), 1);
        EXPECT_FALSE(e.CBCustom->isEnabled());
        e.BOK->click();
    });
    Edit("mm-yyyy", false, [](TFormatEditor& e) {
        // With showDate false the date controls are hidden, yet a date format still selects its
        // radio button.
        EXPECT_TRUE(e.RBDate->isChecked());
        EXPECT_FALSE(e.RBDate->isVisible());
        EXPECT_FALSE(e.CBDate->isVisible());
        e.BOK->click();
    });
    Edit("00e-0", true, [](TFormatEditor& e) {
        EXPECT_TRUE(e.RBCustom->isChecked());
        EXPECT_TRUE(e.CBCustom->isEnabled());
        // Not being one of the presets, this text is appended, which puts it at the last index.
        EXPECT_EQ(e.CBCustom->findText("00e-0"), e.CBCustom->count() - 1);
        EXPECT_FALSE(e.CBPercent->isEnabled());
        e.BOK->click();
    });
}

struct DriveCase {
    const char* Name;
    const char* Format;
    std::function<void(TFormatEditor&)> Act;  // before OK
    const char* Result;
};

TEST_F(FormatEditorForm, ControlsComposeTheResultOnOK)
{
    const DriveCase cases[] = {
        {"unchanged", "#,##0.00", [](TFormatEditor&) {}, "#,##0.00"},
        {"percent clears thousands and currency", "$#,##0",
         [](TFormatEditor& e) {
             // The first click clears and disables both boxes; the second enables them again but
             // does not restore their checks. That is why "$#,##0" ends as plain "0".
             e.CBPercent->click();
             EXPECT_FALSE(e.CBThousands->isChecked());
             EXPECT_FALSE(e.CBThousands->isEnabled());
             EXPECT_FALSE(e.CBCurrency->isChecked());
             EXPECT_FALSE(e.CBCurrency->isEnabled());
             e.CBPercent->click();
             EXPECT_TRUE(e.CBThousands->isEnabled());
             EXPECT_TRUE(e.CBCurrency->isEnabled());
         },
         "0"},
        {"five fixed digits", "#,##0", [](TFormatEditor& e) { e.EFixed->setValue(5); }, "00,000"},
        {"no fixed digits", "#,##0", [](TFormatEditor& e) { e.EFixed->setValue(0); }, "#,###"},
        {"decimals", "0", [](TFormatEditor& e) {
             // The format "0" opens with optional decimals, so one click on the box makes them
             // fixed: "0.000" rather than "0.###".
             e.EDecimals->setValue(3);
             e.CBFixed->click();
         }, "0.000"},
        {"geographic takes its first item", "0",
         [](TFormatEditor& e) {
             e.RBGeo->click();
             EXPECT_TRUE(e.CBGeo->isEnabled());
             EXPECT_FALSE(e.RBInteger->isChecked());
         },
         "ddd\xC2\xB0 mm' ss\".zzz"},
        {"date takes the locale's short date", "0",
         [](TFormatEditor& e) {
             // Emptied first, so that selecting the date kind has to supply the locale's short
             // date itself.
             e.CBDate->setEditText("");
             e.RBDate->click();
         },
         "M/d/yyyy"},
        {"custom text", "0",
         [](TFormatEditor& e) {
             e.RBCustom->click();
             EXPECT_FALSE(e.CBPercent->isEnabled());
             e.CBCustom->setEditText("0.00E+00");
         },
         "0.00E+00"},
        {"back to number", "00e-0",
         [](TFormatEditor& e) {
             // The zeros of "00e-0" are not taken over as fixed digits, so the number controls
             // compose a bare "#".
             e.RBInteger->click();
             EXPECT_FALSE(e.CBCustom->isEnabled());
             EXPECT_TRUE(e.CBPercent->isEnabled());
         },
         "#"},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // OK is clicked here for every case, so an Act only changes controls and must not close
        // the dialog.
        const auto [ok, result] = Edit(c.Format, true, [&](TFormatEditor& e) {
            c.Act(e);
            e.BOK->click();
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(result, c.Result);
    }
}

TEST_F(FormatEditorForm, CancelReturnsTheFormatUnchanged)
{
    const auto [ok, result] = Edit("#,##0.00", true, [](TFormatEditor& e) {
        e.RBCustom->click();
        e.CBCustom->setEditText("changed");
        e.BCancel->click();
    });
    EXPECT_FALSE(ok);
    // Cancel still writes the result: it holds the format passed in, not the "unset" it started
    // with.
    EXPECT_EQ(result, "#,##0.00");
}

// The services' value format editor: the stored '.' and ',' form in and out, whatever the locale.
TEST_F(FormatEditorForm, ValueFormatServiceConvertsTheLocaleForm)
{
    EXPECT_TRUE(ChartEditorServices().CanEditValueFormat());
    EXPECT_EQ(ChartEditorServices().ValueFormatPresets(), DefaultNumberFormats());
    // Laid over the fixture's English settings for the rest of the test, and undone before them.
    const ScopedFormatSettings swapped(SwappedFormatSettings());
    struct Case {
        int Fixed;
        // Results use the stored separators although the editor runs swapped: Fixed 5 is
        // "00.000,00" in the locale's form and must come back as "00,000.00".
        const char* Result;
    } cases[] = {{5, "00,000.00"}, {0, "#,###.00"}, {1, "#,##0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixed);
        qbtest::WhenModal([&](QWidget* window) {
            auto* e = dynamic_cast<TFormatEditor*>(window);
            ASSERT_NE(e, nullptr);
            // Thousands on and two decimals show that "#,##0.00" was converted for the swapped
            // locale before it was analysed.
            EXPECT_TRUE(e->CBThousands->isChecked());
            EXPECT_EQ(e->EDecimals->value(), 2);
            e->EFixed->setValue(c.Fixed);
            e->BOK->click();
        });
        // Both input and output of the call, so it is set afresh for each case.
        std::string format = "#,##0.00";
        EXPECT_TRUE(ChartEditorServices().EditValueFormat(nullptr, format));
        EXPECT_EQ(format, c.Result);
    }
}

}  // namespace
