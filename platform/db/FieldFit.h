#pragma once
// Whether values fit their fields, gathered before a batch of writes (an import, a fill) writes
// anything, so that such a batch is refused whole with every field named instead of storing
// some records and cutting or dropping others. A field's own Convert is the one rule: a text
// longer than its field, a number wider than its column, a date or a Boolean it cannot hold.
#include <string>
#include <vector>

#include "platform/db/Variants.h"

class TField;

class TFitReport {
public:
    // record: the source record's number, counted from 1.
    void Check(const TField& field, const Variant& value, int record);
    bool Empty() const { return fields_.empty(); }
    int RecordCount() const { return int(records_.size()); }
    // "None of the records was written: ..." with each field, its first ten records and the
    // first record's reason; "" when every value fits.
    std::string Text() const;

private:
    struct TFieldProblems {
        std::string Field;
        std::string Reason;  // of the first record
        std::vector<int> Records;  // the first ten
        int Count = 0;
    };
    std::vector<TFieldProblems> fields_;
    std::vector<int> records_;  // every record with a problem, once
};
