#pragma once
// The videos the player tests play: ffmpeg's test source, 64 x 48, 100 frames, made once per test
// program as Motion-JPEG ("mjpeg", and "mjpeg_no_tables" without Huffman tables), uncompressed
// "bgr24", "bgra" and "pal8", an MPEG-4 stream in AVI ("mpeg4") and an MPEG-1 file ("mpeg1").
#include <string>

namespace videoplayertest {

class TVideos {
public:
    // The file of that name; one that was never made does not exist.
    std::string File(const std::string& name) const;

private:
    friend const TVideos& Videos();
    TVideos();
    std::string folder_;
};

const TVideos& Videos();

// Turns the Huffman table segments of every JPEG picture in the bytes into application segments
// of the same length, which decoders skip.
void HideHuffmanTables(std::string& bytes);

}  // namespace videoplayertest
