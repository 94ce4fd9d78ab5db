#pragma once
// The numeric format editor: composes or picks the format string with which values become
// text. The analysis of a format into control states and the composition back are plain
// functions (tests and the fuzz target call them); the form shows one state at a time.
// Formats here are in the locale's form: its thousands, decimal and currency texts.
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TStringList;

enum class TFormatKind { Number, DateTime, Custom, Geographic };

// What the editor's controls hold.
struct TFormatState {
    TFormatKind Kind = TFormatKind::Number;
    bool Percent = false;
    bool Thousands = false;
    bool Currency = false;
    bool FixedDecimals = false;  // the decimals are "0" (always shown), else "#"
    int Decimals = 0;  // 0..20
    int Fixed = 0;  // fixed integer digits, 0..20
    bool ThousandsEnabled = true;  // false while Percent is checked
    bool CurrencyEnabled = true;
    std::string DateText, CustomText, GeographicText;
    std::vector<std::string> DateItems, CustomItems, GeographicItems;
};

// The date combo's items: the fixed ones, then the locale's short date and short time
// formats when missing.
std::vector<std::string> FormatDateItems();
std::vector<std::string> FormatGeographicItems();
// Reads format into control states (a date or geographic item opens on its radio; anything
// the number boxes cannot say opens as custom, listed once).
TFormatState AnalyseFormat(const std::string& format);
// The format the control states say.
std::string ComposeFormat(const TFormatState& state);
// The preset number formats every format list offers, in '.' and ',' form.
std::vector<std::string> DefaultNumberFormats();

class TFormatEditor : public TDuvEditorForm {
public:
    explicit TFormatEditor(QWidget* owner = nullptr);
    ~TFormatEditor() override;

    static const TControlTable& Table();

    // Runs the editor modally on format; true and result = the composed format on OK, else
    // result = format. The date radio shows only with showDate.
    static bool EditFormat(QWidget* owner, const std::string& format, std::string& result, bool showDate = true);
    // Appends the preset number formats to list.
    static void AddDefaultFormats(TStringList& list);
    static void AddDefaultFormats(QComboBox* list);

    // The format being edited; set before showing.
    std::string TheFormat;
    // The controls' states now, and the format they compose.
    TFormatState State() const;
    std::string Compose() const { return ComposeFormat(State()); }

    // Handlers a test drives as the controls do.
    void RadioGroup1Click();
    void CBPercentClick();

    QRadioButton* RBInteger = nullptr;
    QCheckBox* CBPercent = nullptr;
    QCheckBox* CBThousands = nullptr;
    QCheckBox* CBCurrency = nullptr;
    QCheckBox* CBFixed = nullptr;
    QSpinBox* EDecimals = nullptr;
    QSpinBox* EFixed = nullptr;
    QRadioButton* RBDate = nullptr;
    QComboBox* CBDate = nullptr;
    QRadioButton* RBCustom = nullptr;
    QComboBox* CBCustom = nullptr;
    QRadioButton* RBGeo = nullptr;
    QComboBox* CBGeo = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void FormShow() override;

private:
    void ShowState(const TFormatState& state);
    bool settingRadios_ = false;
};

void DuvFormattingInitialization();
void DuvFormattingFinalization();
