#pragma once
// What a drawing did that its picture does not show, told to the innermost watch on the drawing
// thread: how a figure went into the picture, or that one was left out.
#include <functional>
#include <utility>

#include "platform/core/ThreadWatch.h"

enum class TDrawingStep {
    // A polygon's fill or outline handed to the painter rather than written by the canvas itself.
    PainterPolygon,
    // A fill done on the drawing thread in bands of rows, where the painter would use its threads.
    FillInBands,
    // A figure equal to the one before it left out: drawing that one again had changed no pixel.
    RepeatLeftOut,
    // Points of a line or area on one pixel column drawn as the stretch between their extremes.
    ColumnsMerged,
    // Lines and fills held back by the canvas and drawn together in bands, on several threads.
    HeldInBands,
    // Thin bars of one colour in one pixel column drawn as their union.
    ThinBarsMerged,
    // Upright lines of a thin pen blended into the pixels by the canvas, past the pixels that
    // such lines no longer change.
    UprightLinesBlended,
    // The segments of a plain line handed to the canvas in one call rather than point by point.
    LineInBulk,
};

class TDrawingWatch : public TThreadWatch<TDrawingWatch> {
public:
    using TSeen = std::function<void(TDrawingStep step)>;
    explicit TDrawingWatch(TSeen seen) : seen_(std::move(seen)) {}
    static void Tell(TDrawingStep step)
    {
        if (TDrawingWatch* watch = Innermost()) watch->seen_(step);
    }

private:
    TSeen seen_;
};
