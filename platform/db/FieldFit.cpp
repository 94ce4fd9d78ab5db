/*
 * Tries values against their fields by calling Convert and discarding the result, groups the
 * refusals by field name, and turns them into one message for the user.
 */
#include "platform/db/FieldFit.h"

#include <algorithm>
#include <exception>

#include "platform/db/Fields.h"

namespace {
constexpr size_t kNamedRecords = 10;
}  // namespace

void TFitReport::Check(const TField& field, const Variant& value, int record)
{
    std::string reason;
    try {
        field.Convert(value);
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    auto problems = std::find_if(fields_.begin(), fields_.end(), [&](const TFieldProblems& p) { return p.Field == field.FieldName(); });
    // A field's first refusal fixes the reason that Text shows; later ones add only their record
    // number and count.
    if (problems == fields_.end()) problems = fields_.insert(fields_.end(), {field.FieldName(), reason, {}, 0});
    if (problems->Records.size() < kNamedRecords) problems->Records.push_back(record);
    ++problems->Count;
    // Only the last entry is compared, so one record's checks must follow each other: 3, 3, 5
    // stores 3 and 5.
    if (records_.empty() || records_.back() != record) records_.push_back(record);
}

std::string TFitReport::Text() const
{
    if (fields_.empty()) return "";
    std::string text = "None of the records was written: the values of " + std::to_string(records_.size()) +
                       (records_.size() == 1 ? " record do" : " records do") + " not fit their fields.";
    for (const TFieldProblems& p : fields_) {
        text += "\r\nField " + p.Field + ", record" + (p.Count == 1 ? " " : "s ");
        for (size_t i = 0; i < p.Records.size(); ++i) text += (i ? ", " : "") + std::to_string(p.Records[i]);
        // Twelve refusals print ten numbers and then "... (12 records)".
        if (size_t(p.Count) > p.Records.size()) text += ", ... (" + std::to_string(p.Count) + " records)";
        text += ": " + p.Reason;
    }
    return text;
}
