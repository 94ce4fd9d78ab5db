#pragma once
// What reading one file may make the program build: components, pictures and their pixels,
// video frames, cursor steps, contour levels, surface grid cells, gauge hands, a workbook's
// shared texts. A read opens a
// TReadBudget; the readers and the classes they make spend from it, and a read that passes a
// limit is refused whole, with a message saying what is too large. Outside a read nothing is
// counted: what the program builds itself is its own choice.
#include <cstdint>
#include <string>

#include "platform/core/SysUtils.h"

enum class TReadItem : int {
    Components,
    ChartPictures,
    PicturePixels,
    VideoFrames,
    CursorSteps,
    ContourLevels,
    GridCells,
    GaugeHands,
    SharedTexts,
    SharedTextBytes,
};
inline constexpr int ReadItemCount = 10;

// The most one thing (a picture, a contour, ...) may hold, and the most a whole read may.
struct TReadLimit {
    std::int64_t One;
    std::int64_t All;
    const char* OneText;  // "it holds a picture of more than %1 pixels"
    const char* AllText;
};
// Far above what a real file holds: a 4K picture, a one-hour video, a 100-level contour, a
// 2000 x 2000 surface, a workbook of a million different texts stay well inside.
inline constexpr TReadLimit kReadLimits[ReadItemCount] = {
    {100'000, 100'000, "it creates more than %1 components", "it creates more than %1 components"},
    {256, 256, "it holds more than %1 chart pictures", "it holds more than %1 chart pictures"},
    {std::int64_t{1} << 24, std::int64_t{1} << 25, "it holds a picture of more than %1 pixels",
     "its pictures hold more than %1 pixels together"},
    {1'000'000, 1'000'000, "it holds more than %1 video frames", "it holds more than %1 video frames"},
    {1'000, 1'000, "it animates more than %1 cursor steps", "it animates more than %1 cursor steps"},
    {10'000, 100'000, "it asks a contour for more than %1 levels", "its contours ask for more than %1 levels together"},
    {std::int64_t{1} << 22, std::int64_t{1} << 24, "it spans a surface over more than %1 grid cells",
     "its surfaces span more than %1 grid cells together"},
    {100, 1'000, "it gives a gauge more than %1 hands", "its gauges have more than %1 hands together"},
    {std::int64_t{1} << 22, std::int64_t{1} << 22, "it holds more than %1 shared texts", "it holds more than %1 shared texts"},
    {std::int64_t{1} << 26, std::int64_t{1} << 26, "its shared texts hold more than %1 bytes",
     "its shared texts hold more than %1 bytes"},
};

constexpr const TReadLimit& ReadLimit(TReadItem item) { return kReadLimits[static_cast<int>(item)]; }

// Whether one picture of that many pixels may be read. Every picture reader holds a picture to
// this, inside a read or outside one, so a file opened on its own meets the bound of a picture
// inside a chart file.
constexpr bool PictureFits(std::int64_t pixels) { return pixels <= ReadLimit(TReadItem::PicturePixels).One; }

// A limit passed; the message says which. A read that catches other errors lets this one pass.
class EReadBudgetExceeded : public Exception {
public:
    using Exception::Exception;
};

// Joins the read in progress (a picture or chart inside a chart file) or starts one; the
// outermost owns the counts.
class TReadBudget {
public:
    TReadBudget();
    ~TReadBudget();
    TReadBudget(const TReadBudget&) = delete;
    TReadBudget& operator=(const TReadBudget&) = delete;

    bool Outermost() const { return outer_ == nullptr; }
    // The counts start again (a second read of the same bytes).
    void Restart();
    // The message of the limit this read passed; empty while none is.
    const std::string& Exceeded() const;

    // Runs a read; whatever a passed limit made the readers raise comes out as that limit.
    template <class TRead>
    auto Run(TRead read)
    {
        try {
            return read();
        } catch (...) {
            if (Outermost() && !Exceeded().empty()) throw EReadBudgetExceeded(Exceeded());
            throw;
        }
    }

    // Whether a read is in progress on this thread.
    static bool Reading();
    // Counts count more items of the kind, the thing they belong to then holding holds of them
    // (count when not given); raises EReadBudgetExceeded when the thing or the read as a whole
    // holds more than its limit. Does nothing outside a read.
    static void Spend(TReadItem item, std::int64_t count, std::int64_t holds = -1);
    // Whether spending count would stay within the limits (nothing is counted).
    static bool Allows(TReadItem item, std::int64_t count);
    // Refuses the read in progress with "it ..." (what is too large); raises in any case.
    [[noreturn]] static void Refuse(const std::string& what);
    // The message of the read in progress once a limit is passed; empty otherwise.
    static std::string ExceededMessage();

private:
    struct TCounts {
        std::int64_t Spent[ReadItemCount] = {};
        std::string Exceeded;
    };
    TCounts own_;
    TReadBudget* outer_ = nullptr;
};

// "The <kind> file "<name>" is too large to read: <what>" from a budget message ("it ...").
std::string ReadBudgetMessage(const std::string& kind, const std::string& fileName, const std::string& message);
