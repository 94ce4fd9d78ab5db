#pragma once
// printf() and format() of the local SQL, bounded.
//
// The engine's own printf repeats a %c once per unit of its precision and keeps looping after
// the text has passed the length bound, without a look at the progress handler: a 72-byte
// query can hold the program for seconds with no way to cancel it. The functions are checked
// first: a width or a %c precision beyond the length bound gives NULL at once, as the engine
// answers any printf result past the bound; everything else is formatted by the engine itself,
// on a private connection.
#include <memory>
#include <vector>

struct sqlite3;

class TSqlFormatFunctions {
public:
    // Registers printf() and format() on db; they live as long as this object.
    explicit TSqlFormatFunctions(sqlite3* db);
    ~TSqlFormatFunctions();
    TSqlFormatFunctions(const TSqlFormatFunctions&) = delete;
    TSqlFormatFunctions& operator=(const TSqlFormatFunctions&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether a format, with the integers of the arguments after it, asks for a width or a %c
// precision above maxLength (the printf rules of the engine; a missing argument counts as 0).
bool FormatExceedsLength(const char* format, const std::vector<long long>& arguments, long long maxLength);
