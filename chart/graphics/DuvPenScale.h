#pragma once
// While one lives, pens drawn on its thread are this many times wider (a thin pen as one pixel
// wide): a picture drawn larger to be shrunk keeps its lines as strong as drawn at its own size.

class TPenScale {
public:
    explicit TPenScale(int factor);
    ~TPenScale();
    TPenScale(const TPenScale&) = delete;
    TPenScale& operator=(const TPenScale&) = delete;

    // The width a pen of this width is drawn with.
    static int Widen(int width);

private:
    int before_;
};
