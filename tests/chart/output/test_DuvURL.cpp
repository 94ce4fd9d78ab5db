/*
 * Tests the download routines, their cache and limits, and the sources in chart files that name an
 * address, with local python and FTP servers in place of the network. One server hands out files
 * from a folder; the other sends endless, oversized or slow replies and logs each request, so a
 * test can show that nothing was fetched. Cache, limits and the loader hook are shared by the
 * whole process, so the fixture puts back the first two and the hook test starts the module again
 * at its end. Several tests delete a file on the server after the first load, so that a second
 * success can only come from the cache.
 */
#include <curl/curl.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvHtml.h"
#include "chart/output/DuvExcelSource.h"
#include "chart/output/DuvSpreadsheet.h"
#include "chart/output/DuvStore.h"
#include "chart/output/DuvURL.h"
#include "chart/engine/Chart.h"
#include "chart/series/Series.h"
#include "support/FtpServer.h"
#include "support_DBChartTest.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;

namespace {

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// python3 -m http.server on 127.0.0.1 serving a fresh folder.
class HttpServer {
public:
    // The port is chosen before the process starts, since it goes on the command line.
    HttpServer() : port_(qbtest::ClosedPort())
    {
        process_.start("/usr/bin/python3", {"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1",
                                            "--directory", QString::fromStdString(dir_.path().string())});
        if (!process_.waitForStarted(60000)) throw std::runtime_error("http.server did not start");
        // A started process does not listen at once. The file gives the probe something to fetch,
        // and the loop repeats until a download succeeds or 60 seconds have passed.
        WriteFile(dir_.file("ready"), "1");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        TMemoryStream probe;
        while (DownloadURL(Url("ready"), probe) != 0) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("http.server does not answer");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~HttpServer()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }
    const qbtest::TempDir& Dir() const { return dir_; }

private:
    // Members are destroyed in reverse order, so the process goes before the folder it serves.
    qbtest::TempDir dir_;
    std::uint16_t port_;
    QProcess process_;
};

// A server of hostile replies on 127.0.0.1: /small a few bytes, /endless bytes without end and
// without a length, /announced a length of 10 GB, /slow a byte every 200 ms. Every request's
// path goes to the log file.
constexpr const char* kHostileServer = R"(
import sys, time, http.server, socketserver
log = open(sys.argv[1], 'a', buffering=1)
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def do_GET(self):
        log.write(self.path + '\n')
        try:
            if self.path == '/small':
                body = b'1\n2\n3\n'
                self.send_response(200)
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            self.send_response(200)
            self.send_header('Connection', 'close')
            if self.path == '/announced':
                self.send_header('Content-Length', str(10 << 30))
            self.end_headers()
            while True:
                if self.path == '/slow':
                    self.wfile.write(b'x')
                    self.wfile.flush()
                    time.sleep(0.2)
                else:
                    self.wfile.write(b'x' * 65536)
        except OSError:
            pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
server = Server(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

class HostileServer {
public:
    HostileServer()
    {
        // The script binds port 0, which lets the system pick a free one, and prints the number
        // once the socket listens. So the first line of output is both the port and the sign that
        // requests can come, and no probing is needed.
        qbtest::WriteFileBytes(dir_.file("server.py"), kHostileServer);
        process_.start("/usr/bin/python3", {QString::fromStdString(dir_.file("server.py")), QString::fromStdString(Log())});
        if (!process_.waitForStarted(60000) || !process_.waitForReadyRead(60000)) throw std::runtime_error("the server did not start");
        port_ = process_.readLine().trimmed().toInt();
    }
    ~HostileServer()
    {
        // Killed outright, because a handler may still be busy with a reply that has no end.
        process_.kill();
        process_.waitForFinished(5000);
    }
    // The path brings its own leading slash, unlike the name passed to HttpServer::Url.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The log is line buffered and written before the reply, so once a download has returned its
    // path can be read here.
    std::string Requests() const { return std::filesystem::exists(Log()) ? qbtest::ReadFileBytes(Log()) : ""; }

private:
    std::string Log() const { return dir_.file("requests.log"); }
    qbtest::TempDir dir_;
    QProcess process_;
    int port_ = 0;
};

class DuvURLTest : public testing::Test {
protected:
    // Starts with an empty cache, so that an address loaded by an earlier test cannot be answered
    // from it.
    DuvURLTest()
    {
        StartOutputModules();
        ClearURLCache();
    }
    // Puts back 64 MiB for the cache and 256 MiB and 300 seconds for a download. Tests lower
    // these, and the limit test expects the download defaults when it starts.
    ~DuvURLTest() override
    {
        ClearURLCache();
        SetURLCacheLimit(64u << 20);
        SetDownloadLimits(std::int64_t(256) << 20, 300);
    }
};

}  // namespace

TEST(DuvURLNames, OneSchemeTest)
{
    // The scheme has to stand at the start, after leading blanks, and in either case. "http"
    // further along a path does not count, nor does the file scheme, though it has the same form.
    struct Case {
        const char* Name;
        bool Url;
    } const cases[] = {
        {"  http://example.org/a.png", true}, {"HTTP://EXAMPLE.ORG/A.PNG", true}, {"https://x/y", true},
        {"ftp://host/file.txt", true},         {"FTP://host/file.txt", true},     {"/var/home/user/http.png", false},
        {"data/httpfile.txt", false},          {"", false},                       {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsURL(c.Name), c.Url) << c.Name;
}

TEST_F(DuvURLTest, DownloadsAndTheirFailures)
{
    HttpServer server;
    WriteFile(server.Dir().file("data.txt"), "1 2 3\n");
    TMemoryStream stream;
    ASSERT_EQ(DownloadURL(server.Url("data.txt"), stream), 0);
    EXPECT_EQ(stream.Bytes(), "1 2 3\n");
    // The stream is back at its start, ready to be read by the caller.
    EXPECT_EQ(stream.Position(), 0);

    // An error page is an error, not data.
    const int notFound = DownloadURL(server.Url("missing.txt"), stream);
    EXPECT_EQ(notFound, CURLE_HTTP_RETURNED_ERROR);
    // The stream still held the 6 bytes of the download before; a failure leaves it empty, with
    // neither the old data nor the error page.
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_FALSE(DownloadErrorText(notFound).empty());

    const int refused = DownloadURL("http://127.0.0.1:" + std::to_string(qbtest::ClosedPort()) + "/x", stream);
    EXPECT_EQ(refused, CURLE_COULDNT_CONNECT);

    // Cancelled before the start and while data arrive.
    WriteFile(server.Dir().file("big.bin"), std::string(1 << 20, 'x'));
    // The first pass cancels at the first call of the callback, the second only once bytes have
    // arrived. Both must give the same code and drop what was received.
    for (bool early : {true, false}) {
        int asked = 0;
        const int cancelled = DownloadURL(server.Url("big.bin"), stream, false, [&](bool& cancel, std::int64_t received) {
            ++asked;
            cancel = early || received > 0;
        });
        EXPECT_EQ(cancelled, CURLE_ABORTED_BY_CALLBACK);
        EXPECT_EQ(stream.Size(), 0);
        EXPECT_GE(asked, 1);
    }

    // The file source names the code and the address.
    TDBChart chart;
    TDBTestSeries series;
    series.SetParentChart(&chart);
    TDuvSeriesSourceFile source;
    source.SetSeries(&series);
    source.SetFileName(server.Url("missing.txt"));
    try {
        source.LoadData();
        FAIL();
    } catch (const ChartException& e) {
        // 22 is the value of CURLE_HTTP_RETURNED_ERROR, the same code the direct download of this
        // address gave above.
        EXPECT_EQ(std::string(e.what()), "Error code: 22 downloading Series data from URL: " + server.Url("missing.txt") + " " +
                                             DownloadErrorText(22));
    }
    source.SetSeries(nullptr);
}

TEST_F(DuvURLTest, FtpDownload)
{
    qbtest::FtpServer ftp;
    WriteFile(ftp.Home().file("points.txt"), "4 5 6");
    TMemoryStream stream;
    // libcurl decodes escapes in the user part of an address, so the %20 reaches the server as a
    // blank in the password.
    const std::string url = "ftp://" + std::string(qbtest::FtpServer::User) + ":s3cret%20pass@127.0.0.1:" +
                            std::to_string(ftp.Port()) + "/points.txt";
    ASSERT_EQ(DownloadURL(url, stream), 0);
    EXPECT_EQ(stream.Bytes(), "4 5 6");
    EXPECT_NE(DownloadURL(url + ".missing", stream), 0);
}

TEST_F(DuvURLTest, CacheDownloadsANameOnce)
{
    HttpServer server;
    WriteFile(server.Dir().file("pic.png"), "first");
    TMemoryStream a, b, c;
    ASSERT_EQ(LoadURLCached(server.Url("pic.png"), a), 0);
    // With the file gone the server could only answer with an error.
    std::filesystem::remove(server.Dir().file("pic.png"));
    // Host and scheme ignore case; the answer comes from the cache.
    std::string upperHost = server.Url("pic.png");
    // Only the scheme is put in capitals here; the host is made of digits and has no case.
    upperHost.replace(0, 4, "HTTP");
    ASSERT_EQ(LoadURLCached(upperHost, b), 0);
    EXPECT_EQ(b.Bytes(), "first");
    // The path does not ignore case.
    EXPECT_EQ(LoadURLCached(server.Url("PIC.png"), c), CURLE_HTTP_RETURNED_ERROR);
    // A failed download caches nothing, and the installed hooks are these routines.
    EXPECT_EQ(HtmlStreamHook, &LoadURLCached);
    TMemoryStream reply;
    WriteFile(server.Dir().file("reply.txt"), "OK");
    EXPECT_EQ(DownloadURL(server.Url("reply.txt"), reply), 0);
    EXPECT_EQ(reply.Bytes(), "OK");
    EXPECT_NE(DownloadURL(server.Url("nothing"), reply), 0);
}

TEST_F(DuvURLTest, CachedFilesFollowTheirChangesAndTheCacheIsBounded)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("picture.bin");
    // The second text differs in length as well, so the change can be seen even if both writes
    // fall within one tick of the file clock.
    WriteFile(path, "one");
    TMemoryStream first, second;
    ASSERT_EQ(LoadURLCached(path, first), 0);
    WriteFile(path, "three");
    ASSERT_EQ(LoadURLCached(path, second), 0);
    EXPECT_EQ(second.Bytes(), "three");
    // A missing local file throws, while a missing address gives back a code, as at the end of
    // this test.
    EXPECT_THROW(LoadURLCached(dir.file("missing.bin"), second), Exception);

    HttpServer server;
    // Two bodies of 5 bytes make 10, over the limit of 8, so only the later one can stay.
    SetURLCacheLimit(8);
    WriteFile(server.Dir().file("a"), "12345");
    WriteFile(server.Dir().file("b"), "67890");
    TMemoryStream s;
    ASSERT_EQ(LoadURLCached(server.Url("a"), s), 0);
    ASSERT_EQ(LoadURLCached(server.Url("b"), s), 0);  // pushes "a" out
    std::filesystem::remove(server.Dir().file("a"));
    std::filesystem::remove(server.Dir().file("b"));
    TMemoryStream again;
    EXPECT_EQ(LoadURLCached(server.Url("b"), again), 0);
    EXPECT_EQ(again.Bytes(), "67890");
    EXPECT_NE(LoadURLCached(server.Url("a"), again), 0);
}

// Downloads stop at the size limit (announced or not) and the total time limit, and say so.
TEST_F(DuvURLTest, DownloadsStopAtTheirLimits)
{
    EXPECT_EQ(DownloadSizeLimit(), std::int64_t(256) << 20);
    EXPECT_EQ(DownloadTimeLimit(), 300);
    HostileServer server;
    struct Case {
        const char* Path;
        std::int64_t Bytes;
        long Seconds;
        int Code;
        std::string Text;
    } const cases[] = {
        {"/endless", 1 << 20, 60, CURLE_FILESIZE_EXCEEDED, "The download is larger than the limit of 1048576 bytes"},
        {"/announced", 1 << 20, 60, CURLE_FILESIZE_EXCEEDED, "The download is larger than the limit of 1048576 bytes"},
        {"/slow", 1 << 20, 2, CURLE_OPERATION_TIMEDOUT, "The download did not finish in time (at most 2 seconds)"},
    };
    for (const Case& c : cases) {
        SetDownloadLimits(c.Bytes, c.Seconds);
        TMemoryStream stream;
        const auto start = std::chrono::steady_clock::now();
        int code = 0;
        {
            // The braces end the guard with the download, so it watches nothing else.
            const qbtest::HangGuard guard(std::string("downloading ") + c.Path);
            code = DownloadURL(server.Url(c.Path), stream);
        }
        // A time limit stops the download once its seconds have passed, never before; a busy
        // machine can only make it later.
        const auto limit = std::chrono::seconds(c.Seconds) - std::chrono::milliseconds(100);
        if (c.Code == CURLE_OPERATION_TIMEDOUT) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, limit) << c.Path;
        }
        EXPECT_EQ(code, c.Code) << c.Path;
        // The text names the limit in force, so it is asked for before the next pass sets another.
        EXPECT_EQ(DownloadErrorText(code), c.Text) << c.Path;
        EXPECT_EQ(stream.Size(), 0) << c.Path;
    }
}

// A chart file whose sources name an address or a spreadsheet loads without fetching or opening
// either; the sources wait, with their address, until the user refreshes them.
TEST_F(DuvURLTest, ChartFilesNeverFetchOnLoad)
{
    HostileServer server;
    // The reader makes components by class name, so the class of the series in the file has to be
    // known first.
    RegisterClassForStreaming(TLineSeries::StaticClass());
    // The server's port differs on each run, so the address stored in the file is swapped for the
    // current one before loading. The source returned belongs to the chart and is valid only as
    // long as the chart is.
    const auto load = [](TChart& chart, const std::string& fixture, const std::string& from, const std::string& to) {
        std::string text = qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvStore/" + fixture));
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        TMemoryStream stream(text);
        LoadChartFromStream(chart, stream);
        auto* source = dynamic_cast<TDuvSeriesSourceFile*>(chart.FindComponent("Src"));
        EXPECT_TRUE(source && source->Series()) << "the source and its series are read";
        return source;
    };

    TChart web;
    TDuvSeriesSourceFile* source = load(web, "url_source_small.duv", "http://127.0.0.1:8765/small", server.Url("/small"));
    ASSERT_TRUE(source);
    EXPECT_EQ(server.Requests(), "");
    // The file says the source is active, yet it must come up inactive and waiting; saving the
    // chart still writes the stored state, so nothing is lost by loading and saving.
    EXPECT_FALSE(source->Active());
    EXPECT_TRUE(source->WaitsForRefresh());
    EXPECT_EQ(source->FileName(), server.Url("/small"));
    TMemoryStream saved;
    SaveChartToStream(web, saved, false, true);
    EXPECT_NE(saved.Bytes().find("Active = True"), std::string::npos) << "written back as it was read";
    source->Open();
    // One line in the log means one request, made by Open and not before.
    EXPECT_EQ(server.Requests(), "/small\n");
    EXPECT_FALSE(source->WaitsForRefresh());

    const std::string hostile = qbtest::DataPath("fuzz/fuzz_XlsRangeReader/xls_stack_underflow_iconv.xls");
    TChart sheet;
    source = load(sheet, "duv_excel_source_to_freexl.duv", "/tmp/rel/repro/xls_stack_underflow_iconv.xls", hostile);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->WaitsForRefresh());
    EXPECT_EQ(source->Series()->PointCount(), 0);
    // Opening this spreadsheet fails, so the load above, which passed without an exception, cannot
    // have opened it.
    try {
        source->Open();
        ADD_FAILURE() << "opened";
    } catch (const ESpreadsheetError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("The spreadsheet file \"" + hostile + "\" is not a readable spreadsheet"));
    }
}

// Pictures in markup text load from files before downloads come and after they go: the module
// hands the markup text back the loader it found, not none.
TEST_F(DuvURLTest, PicturesLoadFromFilesAgainOnceDownloadsAreGone)
{
    qbtest::TempDir dir;
    WriteFile(dir.file("picture.bin"), "abc");
    const THtmlStreamHook installed = HtmlStreamHook;
    ASSERT_EQ(installed, &LoadURLCached);
    DuvURLFinalization();
    // The hook is copied and the module started again before anything is checked, so a failed
    // ASSERT does not leave later tests without downloads.
    const THtmlStreamHook left = HtmlStreamHook;
    DuvURLInitialization();
    ASSERT_NE(left, nullptr);
    TMemoryStream stream;
    EXPECT_EQ(left(dir.file("picture.bin"), stream), 0);
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(HtmlStreamHook, installed) << "downloads come back";
    // The second call finds the module already shut down and must not overwrite the restored
    // loader.
    DuvURLFinalization();
    DuvURLFinalization();
    EXPECT_EQ(HtmlStreamHook, left) << "a second shut-down keeps the file loader";
    // If the second start saved the current hook as the earlier one, the shut-down would put
    // LoadURLCached back in place of the file loader.
    DuvURLInitialization();
    DuvURLInitialization();
    DuvURLFinalization();
    EXPECT_EQ(HtmlStreamHook, left) << "a second start-up does not take its own loader for the one before";
    // Leaves the module running for the tests that follow.
    DuvURLInitialization();
}
