#pragma once
// The outside judge of the video tools' files: ffprobe and ffmpeg (Debian's ffmpeg package, which
// scripts/common.sh installs). A test that finds them missing fails.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace videotest {

// ffprobe's view of the first video stream, counting its frames by decoding them: the keys
// "nb_read_frames", "width", "height", "r_frame_rate", "codec_name". Fails the test and answers
// nothing when ffprobe refuses the file.
std::map<std::string, std::string> Probe(const std::string& file);
// Every frame of the file as ffmpeg decodes it to 32-bit pixels (blue first), width x height each;
// JPEG frames with its floating-point inverse transform.
std::vector<QImage> DecodeFrames(const std::string& file, int width, int height);
// Runs ffmpeg with these arguments after "-v error -y"; fails the test when it fails.
void Ffmpeg(const std::vector<std::string>& arguments);
// The peak signal-to-noise ratio of b against a over the colour channels, in dB.
double Psnr(const QImage& a, const QImage& b);
// The largest difference of one colour channel between the two pictures.
int LargestChannelDifference(const QImage& a, const QImage& b);

// A chart without legend on the GDI canvas shown in a window of that size, with scripted UI
// services and a folder for the videos.
class ChartWindowTest : public testing::Test {
protected:
    void ShowChart(int width, int height);
    // Draws the chart anew; answers the picture the paint left.
    QImage Paint();

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    qbtest::TempDir dir;
    TScriptedUiServices ui;
    TScopedUiServices scopedUi{ui};
    TChart chart;
    std::unique_ptr<TDuvPanelHost> host;
};

}  // namespace videotest
