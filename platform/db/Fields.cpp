/*
 * Converts values to what each kind of column stores, and stored values back to text and native
 * types. A write goes through SetValue, which runs the kind's own Convert and hands the result to
 * the dataset; a read fetches the value from the dataset and converts it by its type. The fields
 * hold no values themselves, only a plain pointer to the dataset, which must therefore outlive
 * them. TFieldDefs describes the columns, and TFields::Create builds a field object of the
 * matching kind from each description.
 */
#include "platform/db/Fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <strings.h>

#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"

namespace {

const char* kTrueText = "True";
const char* kFalseText = "False";

// The characters of UTF-8 text: a table stores one byte per character.
size_t CharacterCount(const std::string& text)
{
    // Continuation bytes have the form 10xxxxxx, so masked with 0xC0 they give 0x80 and are not
    // counted: the two bytes C3 A9 are one character.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The start of a long text, for a message.
std::string TextPreview(const std::string& text)
{
    constexpr size_t kShown = 30;
    size_t pos = 0;
    // Moves on by whole characters, a lead byte and then its continuation bytes, so the cut never
    // splits one and the message stays valid UTF-8.
    for (size_t n = 0; pos < text.size() && n < kShown; ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos < text.size() ? text.substr(0, pos) + "..." : text;
}

// Only blanks at the end go; leading blanks and other white space are part of the value.
std::string TrimRightBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// True or false for a text: a prefix of "True"/"False" in any case, as the boolean field accepts.
bool ParseBoolean(const std::string& text, bool& value)
{
    const std::string trimmed = Trim(text);
    // An empty text would match both words below, since a comparison of no characters finds no
    // difference.
    if (trimmed.empty()) return false;
    // Compares as many characters as were typed, so "t", "TR" and "true" all match, while "trux"
    // differs at its fourth character.
    if (strncasecmp(trimmed.c_str(), kTrueText, trimmed.size()) == 0 && trimmed.size() <= 4) return value = true, true;
    if (strncasecmp(trimmed.c_str(), kFalseText, trimmed.size()) == 0 && trimmed.size() <= 5) return value = false, true;
    return false;
}

// The text a value takes in a string or memo column. A Boolean becomes one letter here, whereas
// TBooleanField::ToText gives the whole word.
std::string VariantText(const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Null: return "";
    case TVarType::String: return value.StringValue();
    case TVarType::Integer: return IntToStr(value.IntegerValue());
    case TVarType::Float: return FloatToStr(value.FloatValue());
    case TVarType::Boolean: return value.BooleanValue() ? "T" : "F";
    case TVarType::Date: return DateTimeToStr(value.FloatValue());
    }
    return "";
}

}  // namespace

// ---- TFieldDefs

const TFieldDef& TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= Count()) DatabaseError("Field definition index out of range");
    return items_[index];
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required)
{
    // IndexOf ignores case, so "Name" and "NAME" count as duplicates, as they must for the lookups
    // by name.
    if (IndexOf(name) >= 0) DatabaseError("Duplicate field name '" + name + "'");
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    // Taken before the push, so the first definition gets 1. Datasets rely on this: TOdbcTable
    // uses FieldNo - 1 as the column's index in a row.
    def.FieldNo = Count() + 1;
    items_.push_back(def);
    // The reference lets the caller fill in the rest, such as Precision. It points into the
    // vector, so the next Add may invalidate it.
    return items_.back();
}

int TFieldDefs::IndexOf(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (strcasecmp(items_[i].Name.c_str(), name.c_str()) == 0) return i;
    return -1;
}

void TFieldDefs::Update()
{
    if (dataSet_) dataSet_->UpdateFieldDefs();
}

// ---- TField

TField::TField(TDataSet* dataSet, const TFieldDef& def) : dataSet_(dataSet), def_(def) {}

void TField::AccessError(const std::string& typeName) const
{
    DatabaseError("Cannot access field '" + FieldName() + "' as type " + typeName);
}

Variant TField::Value() const { return dataSet_->GetFieldData(*this); }
bool TField::IsNull() const { return Value().IsNull(); }
bool TField::IsBlank() const { return dataSet_->FieldIsBlank(*this); }
// A null needs no conversion, so this goes to the dataset directly.
void TField::Clear() { dataSet_->SetFieldValue(*this, Variant()); }
// Convert runs first: when it raises, the dataset has not been touched and the old value stays.
void TField::SetValue(const Variant& value) { dataSet_->SetFieldValue(*this, Convert(value)); }

std::string TField::AsString() const
{
    const Variant v = Value();
    return v.IsNull() ? std::string() : ToText(v);
}

void TField::SetAsString(const std::string& text)
{
    SetValue(text.empty() ? Variant() : Variant::String(text));
}

int TField::AsInteger() const
{
    const Variant v = Value();
    switch (v.Type()) {
    case TVarType::Null: return 0;
    case TVarType::Integer: return int(v.IntegerValue());
    case TVarType::Float: {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        const double rounded = std::nearbyint(v.FloatValue());
        // Tested before the cast, because converting a double outside the range of int is
        // undefined in C++.
        if (rounded < -2147483648.0 || rounded > 2147483647.0)
            DatabaseError("Value of field '" + FieldName() + "' is out of the integer range");
        return int(rounded);
    }
    case TVarType::String: return StrToInt(v.StringValue());
    default: AccessError("Integer");
    }
}

double TField::AsFloat() const
{
    const Variant v = Value();
    switch (v.Type()) {
    case TVarType::Null: return 0;
    case TVarType::Integer:
    case TVarType::Float:
    // A date reads as its day number, with the time of day as the fraction.
    case TVarType::Date: return v.FloatValue();
    case TVarType::String: return StrToFloat(v.StringValue());
    default: AccessError("Float");
    }
}

bool TField::AsBoolean() const
{
    const Variant v = Value();
    switch (v.Type()) {
    case TVarType::Null: return false;
    case TVarType::Boolean: return v.BooleanValue();
    case TVarType::String: {
        // Only the first character decides, so "Yes" and "y" are true. An empty text is turned
        // into a blank, which matches neither list and raises.
        const char c = v.StringValue().empty() ? ' ' : v.StringValue()[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return false;
        DatabaseError("'" + v.StringValue() + "' is not a valid boolean value for field '" + FieldName() + "'");
    }
    default: AccessError("Boolean");
    }
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    switch (v.Type()) {
    case TVarType::Null: return 0;
    case TVarType::Date: return v.FloatValue();
    case TVarType::String: return StrToDateTime(v.StringValue());
    default: AccessError("DateTime");
    }
}

void TField::SetAsInteger(int value) { SetValue(Variant::Integer(value)); }
void TField::SetAsFloat(double value) { SetValue(Variant::Float(value)); }
void TField::SetAsBoolean(bool value) { SetValue(Variant::Boolean(value)); }
void TField::SetAsDateTime(TDateTime value) { SetValue(Variant::Date(value)); }

// ---- kinds

std::string TStringField::ToText(const Variant& stored) const { return VariantText(stored); }

// Trailing blanks go before the length is measured, so "abc  " fits a field of 3 characters. A
// text of nothing but blanks becomes null, and a Size of 0 sets no limit.
Variant TStringField::Convert(const Variant& value) const
{
    if (value.IsNull()) return value;
    std::string text = TrimRightBlanks(VariantText(value));
    // A text is stored whole or not at all: a cut one would lose its end without a word.
    if (const size_t length = CharacterCount(text); Size() > 0 && length > size_t(Size()))
        DatabaseError("The text \"" + TextPreview(text) + "\" has " + std::to_string(length) + " characters; field " +
                      FieldName() + " holds " + std::to_string(Size()));
    return text.empty() ? Variant() : Variant::String(text);
}

namespace {
// A column of a stated width (NUMERIC(8,2): 8 characters, 2 of them decimals) takes the numbers
// its characters show, as the table writes them: rounded from the digits as they came (typed, or
// the double's own) by the one rule, so the field holds at once what the file will. Digits a
// double would change (a 20-digit value) stay as they came.
Variant FittedNumber(const TField& field, double number, const std::string& digits)
{
    // Infinities and NaN have no decimal digits to fit, so they pass unchanged.
    if (!std::isfinite(number)) return Variant::Float(number);
    // Without a stated width nothing is rounded or refused; digits that were handed in travel
    // along with the number.
    if (field.Precision() <= 0) return digits.empty() ? Variant::Float(number) : Variant::Number(number, digits);
    // Rounding starts from the digits where there are any, because the double may lie beside them:
    // a typed 1.005 is held as slightly less than 1.005.
    const std::string shown = RoundDecimal(digits.empty() ? ShortestDecimal(number) : digits, field.Size());
    // The width counts every character, point and sign included: in N(8,2), 12345.67 has 8 and
    // fits, while 123456.78 and -12345.67 have 9 and are refused.
    if (shown.size() > size_t(field.Precision()))
        DatabaseError("Value " + shown + " does not fit into field " + field.FieldName() + " N(" +
                      std::to_string(field.Precision()) + "," + std::to_string(field.Size()) + ")");
    double rounded = 0;
    // from_chars reads a point as the decimal separator whatever the locale, which is the form the
    // digits have here.
    std::from_chars(shown.data(), shown.data() + shown.size(), rounded, std::chars_format::fixed);
    std::string kept = DigitsBeyondDouble(shown, rounded);
    // Empty digits mean that the double alone is enough; otherwise both are kept, and
    // TFloatField::ToText shows the digits in preference to the double.
    return kept.empty() ? Variant::Float(rounded) : Variant::Number(rounded, std::move(kept));
}

// As the date error: the text, the field, and how to write a number the field takes.
std::string NumberInputError(const std::string& text, const std::string& field, bool whole)
{
    // The example uses the separator the parser expects, so with a decimal comma the user reads
    // 12,5.
    const std::string example = whole ? "12" : "12" + std::string(1, FormatSettings().DecimalSeparator) + "5";
    return "'" + text + "' is not a valid " + (whole ? "whole number" : "number") + " for field '" + field +
           "'; write it as " + example;
}
}  // namespace

std::string TFloatField::ToText(const Variant& stored) const
{
    // Digits stored beside the number win, since they are there for values the double cannot give
    // back exactly.
    std::string text = stored.Digits();
    if (text.empty()) {
        const double value = stored.FloatValue();
        std::string general = FloatToStr(value);
        // A column of stated width shows all the digits it holds, where 15 would round them, and
        // never in exponent form, which the file never holds.
        double shown = 0;
        // The general form is kept if it has no exponent and reads back as the very same double;
        // only otherwise are the column's decimals written out.
        if (Precision() <= 0 || !std::isfinite(value) ||
            (general.find('E') == std::string::npos && TryStrToFloat(general, shown) && shown == value))
            return general;
        text = FixedDecimal(value, Size());
    }
    // Up to here the text has a point; the user sees the separator of the locale.
    if (const size_t point = text.find('.'); point != std::string::npos) text[point] = FormatSettings().DecimalSeparator;
    return text;
}


Variant TFloatField::Convert(const Variant& value) const
{
    switch (value.Type()) {
    case TVarType::Null: return value;
    case TVarType::Integer: return FittedNumber(*this, value.FloatValue(), "");
    case TVarType::Float: return FittedNumber(*this, value.FloatValue(), value.Digits());
    case TVarType::String: {
        const std::string text = Trim(value.StringValue());
        // Blank input clears the field; it does not store zero.
        if (text.empty()) return Variant();
        double number = 0;
        // A column without decimals (NUMERIC(4,0)) takes whole numbers; the user learns which.
        if (!TryStrToFloat(text, number)) throw EConvertError(NumberInputError(text, DisplayName(), Size() == 0 && Precision() > 0));
        const std::string plain = PlainDecimal(text, FormatSettings().DecimalSeparator);
        // With a stated width all typed digits go into the rounding. Without one, only digits the
        // double would lose are passed on, so an ordinary number carries none.
        return FittedNumber(*this, number, Precision() > 0 ? plain : DigitsBeyondDouble(plain, number));
    }
    // AccessError does not return, so this case cannot run into the next.
    case TVarType::Boolean: AccessError("Boolean");
    default: AccessError("DateTime");
    }
}

std::string TIntegerField::ToText(const Variant& stored) const { return IntToStr(stored.IntegerValue()); }

Variant TIntegerField::Convert(const Variant& value) const
{
    switch (value.Type()) {
    case TVarType::Null: return value;
    case TVarType::Integer: return value;
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case TVarType::Float: return Variant::Integer(std::llround(value.FloatValue()));
    case TVarType::String: {
        const std::string text = Trim(value.StringValue());
        if (text.empty()) return Variant();
        int number = 0;
        if (!TryStrToInt(text, number)) throw EConvertError(NumberInputError(text, DisplayName(), true));
        return Variant::Integer(number);
    }
    case TVarType::Boolean: AccessError("Boolean");
    default: AccessError("DateTime");
    }
}

std::string TBooleanField::ToText(const Variant& stored) const { return stored.BooleanValue() ? kTrueText : kFalseText; }

Variant TBooleanField::Convert(const Variant& value) const
{
    switch (value.Type()) {
    case TVarType::Null:
    case TVarType::Boolean: return value;
    case TVarType::String: {
        // Blank text becomes null before the parser sees it, so a failure below means a word that
        // is not a Boolean.
        if (Trim(value.StringValue()).empty()) return Variant();
        bool parsed = false;
        if (!ParseBoolean(value.StringValue(), parsed))
            DatabaseError("'" + value.StringValue() + "' is not a valid boolean value for field '" + DisplayName() +
                          "'; write it as " + kTrueText + " or " + kFalseText + " (or " + kTrueText[0] + " or " +
                          kFalseText[0] + ")");
        return Variant::Boolean(parsed);
    }
    // Numbers are refused, 0 and 1 included; only Booleans and text convert.
    case TVarType::Integer: AccessError("Integer");
    case TVarType::Float: AccessError("Float");
    default: AccessError("DateTime");
    }
}

std::string TDateField::ToText(const Variant& stored) const
{
    return DataType() == ftDate ? DateToStr(stored.FloatValue()) : DateTimeToStr(stored.FloatValue());
}

Variant TDateField::Stored(TDateTime value) const
{
    // A date field drops the time of day, so 45000.75 is stored as 45000, and equal days compare
    // as equal.
    return Variant::Date(DataType() == ftDate ? std::floor(value) : value);
}

Variant TDateField::Convert(const Variant& value) const
{
    switch (value.Type()) {
    case TVarType::Null: return value;
    case TVarType::Integer:
    case TVarType::Float:
    // Plain numbers are taken as day numbers and go through the same cut to whole days as dates.
    case TVarType::Date: return Stored(value.FloatValue());
    case TVarType::String: {
        const std::string text = Trim(value.StringValue());
        if (text.empty()) return Variant();
        // For fields with a time, StrToDateTime raises its own message; the hint below covers the
        // date alone.
        if (DataType() != ftDate) return Stored(StrToDateTime(text));
        // The user learns how to write it: the short date format of the locale decides.
        TDateTime parsed = 0;
        if (!TryStrToDate(text, parsed))
            throw EConvertError("'" + text + "' is not a valid date for field '" + DisplayName() + "'; write it as " +
                                DateInputHint());
        return Stored(parsed);
    }
    default: AccessError("Boolean");
    }
}

// Unlike a string field, a memo keeps its trailing blanks and has no length limit; only a text
// that is really empty becomes null.
Variant TMemoField::Convert(const Variant& value) const
{
    if (value.IsNull()) return value;
    const std::string text = VariantText(value);
    return text.empty() ? Variant() : Variant::String(text);
}

// IsBlank tells the two apart without fetching the memo's text for every row shown.
std::string TMemoField::DisplayText() const { return IsBlank() ? "(memo)" : "(MEMO)"; }

// ---- TFields

TField& TFields::Fields(int index) const
{
    if (index < 0 || index >= Count()) DatabaseError("Field index out of range");
    return *items_[index];
}

// The pointer stays valid until Create or Clear destroys the field objects. A name that is not
// there gives null here and an error in FieldByName.
TField* TFields::FindField(const std::string& name) const
{
    for (const auto& field : items_)
        if (strcasecmp(field->FieldName().c_str(), name.c_str()) == 0) return field.get();
    return nullptr;
}

TField& TFields::FieldByName(const std::string& name) const
{
    TField* field = FindField(name);
    if (!field) DatabaseError("Field '" + name + "' not found");
    return *field;
}

void TFields::GetFieldNames(TStringList& list) const
{
    list.Clear();
    for (const auto& field : items_) list.Add(field->FieldName());
}

namespace {

std::unique_ptr<TField> MakeField(TDataSet* dataSet, const TFieldDef& def)
{
    switch (def.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return std::make_unique<TStringField>(dataSet, def);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return std::make_unique<TIntegerField>(dataSet, def);
    case ftFloat:
    case ftCurrency:
    case ftBCD: return std::make_unique<TFloatField>(dataSet, def);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet, def);
    case ftDate:
    case ftDateTime: return std::make_unique<TDateField>(dataSet, def);
    case ftMemo:
    case ftFmtMemo:
    case ftBlob: return std::make_unique<TMemoField>(dataSet, def);
    // Types without a case, such as ftTime or ftGraphic, raise, so a dataset with such a column
    // fails while its fields are made.
    default: DatabaseError("Field '" + def.Name + "' has a type the database layer cannot show");
    }
}

}  // namespace

// Destroys the old field objects, so pointers and references to them must not be kept across a
// call. Fields keep the order of their definitions. A raise on an unsupported type leaves the
// fields made before it in the list.
void TFields::Create(TDataSet* dataSet, const TFieldDefs& defs)
{
    items_.clear();
    for (int i = 0; i < defs.Count(); ++i) items_.push_back(MakeField(dataSet, defs.Items(i)));
}
