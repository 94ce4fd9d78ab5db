/*
 * Makes the sample videos with ffmpeg on first use and hands out their paths. The first call of
 * Videos() constructs the one TVideos, which takes the temporary folder, encodes the same source
 * in several formats and finally rewrites the bytes of one Motion-JPEG file to get the variant
 * without Huffman tables. Later calls reuse the finished files.
 */
#include "chart/tools/support_VideoPlayerTest.h"

#include <filesystem>
#include <memory>

#include "chart/tools/support_VideoTest.h"
#include "support/TestSupport.h"

namespace videoplayertest {

namespace {

std::unique_ptr<qbtest::TempDir>& Folder()
{
    static std::unique_ptr<qbtest::TempDir> folder = std::make_unique<qbtest::TempDir>();
    return folder;
}

}  // namespace

void HideHuffmanTables(std::string& bytes)
{
    // Looks for a JPEG start marker followed by the first byte of another marker, then walks that
    // picture's segments.
    for (std::size_t soi = bytes.find("\xFF\xD8\xFF"); soi != std::string::npos; soi = bytes.find("\xFF\xD8\xFF", soi + 2)) {
        std::size_t at = soi + 2;
        while (at + 4 <= bytes.size() && std::uint8_t(bytes[at]) == 0xFF) {
            const std::uint8_t marker = std::uint8_t(bytes[at + 1]);
            // After the start of scan comes compressed data without segment lengths, so the walk
            // has to end here, as it does at the end of the picture.
            if (marker == 0xDA || marker == 0xD9) break;
            // Changing the marker alone keeps all lengths and offsets in the surrounding AVI
            // valid.
            if (marker == 0xC4) bytes[at + 1] = char(0xEF);
            // The big-endian length counts its own two bytes but not the marker, hence the extra
            // 2: length bytes 00 1F mean 31, so the next segment starts 33 bytes on.
            at += 2 + ((std::size_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]));
        }
    }
}

TVideos::TVideos() : folder_(Folder()->path().string())
{
    const std::string source = "testsrc=size=64x48:rate=25";
    // The codec options follow the input and the output path comes last, as ffmpeg applies options
    // to the file named after them. 100 frames at 25 per second make 4 seconds.
    const auto make = [&](const std::string& name, std::vector<std::string> codec) {
        std::vector<std::string> arguments{"-f", "lavfi", "-i", source, "-frames:v", "100"};
        arguments.insert(arguments.end(), codec.begin(), codec.end());
        arguments.push_back(File(name));
        videotest::Ffmpeg(arguments);
    };
    make("mjpeg", {"-c:v", "mjpeg", "-q:v", "3"});
    make("bgr24", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"});
    make("bgra", {"-c:v", "rawvideo", "-pix_fmt", "bgra"});
    make("pal8", {"-c:v", "rawvideo", "-pix_fmt", "pal8"});
    make("mpeg4", {"-c:v", "mpeg4"});
    videotest::Ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "100", "-c:v", "mpeg1video", "-f", "mpeg", File("mpeg1")});
    // The standard tables, so that frames without them decode to the same pictures.
    make("mjpeg_tables", {"-c:v", "mjpeg", "-q:v", "3", "-huffman", "default"});
    std::string bytes = qbtest::ReadFileBytes(File("mjpeg_tables"));
    HideHuffmanTables(bytes);
    qbtest::WriteFileBytes(File("mjpeg_no_tables"), bytes);
}

std::string TVideos::File(const std::string& name) const
{
    // The extension matters: make names no container, so ffmpeg chooses it from the file name.
    return folder_ + "/" + name + (name == "mpeg1" ? ".mpg" : ".avi");
}

const TVideos& Videos()
{
    static const TVideos videos;
    return videos;
}

}  // namespace videoplayertest
