/*
 * Runs Python FTP servers as child processes and reads what they print through QProcess. Each
 * script binds a loopback port the system picks and prints it as its first line; the constructors
 * wait for that line and keep the number. The regular server also logs the commands it receives,
 * and TakeCommands sends a marker command over a separate socket, then reads the log up to it. The
 * second script speaks just enough of the protocol to stall at a chosen point. The destructors
 * kill the children, whose accept loops have no end of their own.
 */
#include "support/FtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QRegularExpression>
#include <chrono>
#include <stdexcept>

namespace qbtest {

namespace {

// Logs each received command as "<- COMMAND args" on stderr; no delay after a failed login.
// The endless listing is bounded all the same (200 MB), so the server always stops.
const char* const kServerScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, BufferedIteratorProducer
from pyftpdlib.servers import FTPServer
logging.basicConfig(stream=sys.stderr, level=logging.DEBUG, format='%(message)s')
authorizer = DummyAuthorizer()
authorizer.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmwMT')
class Handler(FTPHandler):
    authorizer = authorizer
    auth_failed_timeout = 0
    unicode_errors = 'surrogateescape'  # names are bytes, as on most servers
def endless_nlst(self, path):
    def names():
        for n in range(100000):
            yield b''.join(b'survey%09d.dbf\r\n' % (n * 100 + i) for i in range(100))
    self.push_dtp_data(BufferedIteratorProducer(names()), isproducer=True, cmd='NLST')
    return path
if sys.argv[4] == 'endless':
    Handler.ftp_NLST = endless_nlst
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// How long the server may take to start, answer or log before it counts as hung: far longer
// than a busy machine needs.
constexpr int kPatienceSeconds = 60;

// Reads one reply (its last line starts with three digits and a space); false on a closed
// connection or after the socket's time-out.
bool ReadReply(int socket)
{
    std::string line;
    char c = 0;
    // Reading byte by byte takes nothing past the end of this reply, so the next call starts
    // cleanly at the next one.
    while (::recv(socket, &c, 1, 0) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // In "220-Welcome" the fourth character is '-', so reading goes on; "220 ready" has a
        // space there and ends the reply.
        if (line.size() >= 4 && line[3] == ' ') return true;
        line.clear();
    }
    return false;
}

// Sends one command on a connection of its own and waits for the server's reply to it.
void SendAlone(std::uint16_t port, const std::string& command)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The limit holds for each recv, not for the reply as a whole.
    timeval timeout{kPatienceSeconds, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const std::string line = command + "\r\n";
    // The greeting has to be read before the command goes out, or the second ReadReply would take
    // it for the answer. The reply's code is not looked at: a refusal counts as an answer too.
    const bool answered = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ReadReply(s) &&
                          ::send(s, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size()) && ReadReply(s);
    ::close(s);
    if (!answered) throw std::runtime_error("The FTP server did not answer " + command);
}

}  // namespace

FtpServer::FtpServer(bool endlessListing)
{
    // With -c the script's own arguments start at sys.argv[1]: the folder, the user, the password
    // and the mode.
    process_.start("/usr/bin/python3", {"-c", kServerScript, QString::fromStdString(home_.path().string()), User, Password,
                                        endlessListing ? "endless" : "finite"});
    if (!process_.waitForStarted(kPatienceSeconds * 1000) || !process_.waitForReadyRead(kPatienceSeconds * 1000))
        throw std::runtime_error("The FTP server did not start: " + process_.readAllStandardError().toStdString());
    // toUInt gives 0 for text that is no number, so 0 stands for a failed start.
    port_ = static_cast<std::uint16_t>(process_.readLine().trimmed().toUInt());
    if (port_ == 0) throw std::runtime_error("The FTP server gave no port.");
    // waitForReadyRead watches the current read channel, so this must follow the reading of the
    // port from standard output; without it TakeCommands would wait on the wrong stream.
    process_.setReadChannel(QProcess::StandardError);  // the log
}

FtpServer::~FtpServer()
{
    // The process is ended here, before the members go, so the server no longer uses the home
    // folder when TempDir removes it.
    process_.kill();
    process_.waitForFinished(5000);
}

std::string FtpServer::TakeCommands()
{
    // The counter makes each marker different, "XQBMARK 1" and then "XQBMARK 2", so a call cannot
    // stop at the marker of an earlier one.
    const std::string mark = "XQBMARK " + std::to_string(++marks_);
    SendAlone(port_, mark);
    static const QRegularExpression received("<- (.*)$");
    std::string commands;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while (true) {
        log_ += process_.readAllStandardError().toStdString();
        std::size_t end;
        // Only whole lines are taken; a line whose end has not arrived yet stays in log_ for the
        // next round.
        while ((end = log_.find('\n')) != std::string::npos) {
            const QString line = QString::fromStdString(log_.substr(0, end)).trimmed();
            log_.erase(0, end + 1);
            const QRegularExpressionMatch match = received.match(line);
            if (!match.hasMatch()) continue;
            const std::string command = match.captured(1).toStdString();
            // Whatever was logged after the marker stays in log_ and belongs to the next call.
            if (command == mark) return commands;
            commands += command + "\n";
        }
        // One deadline covers all rounds, so a log that keeps growing without the marker cannot
        // extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("The FTP server's log did not show " + mark);
        process_.waitForReadyRead(int(left.count()));
    }
}

namespace {

// Each connection gets its own daemon thread, so one that sleeps does not block the others. PASV
// sends the data port as two bytes: 50000 goes out as 195,80, since 195 * 256 + 80 = 50000.
const char* const kHostileScript = R"(
import socket, sys, threading, time
mode = sys.argv[1]
def serve(c):
    f = c.makefile('rb')
    def send(s): c.sendall(s.encode() + b'\r\n')
    send('220 ready')
    pasv = None
    while True:
        line = f.readline()
        if not line: return
        cmd = line.decode('latin1').strip()
        verb = cmd.split(' ')[0].upper()
        if verb == 'USER': send('331 password')
        elif verb == 'PASS': send('230 in')
        elif verb == 'PWD': send('257 "/"')
        elif verb in ('CWD', 'TYPE', 'DELE'): send('250 ok')
        elif verb == 'MKD': send('257 made')
        elif verb == 'PASV':
            pasv = socket.socket(); pasv.bind(('127.0.0.1', 0)); pasv.listen(1)
            p = pasv.getsockname()[1]; send('227 Entering Passive Mode (127,0,0,1,%d,%d)' % (p >> 8, p & 255))
        elif verb in ('NLST', 'STOR'):
            d, _ = pasv.accept(); send('150 go')
            if verb == 'NLST' and mode == 'drip':
                d.sendall(b'a')
            if mode == 'drip' and verb == 'NLST' or mode == 'stallstor' and verb == 'STOR':
                time.sleep(600)
            while verb == 'STOR' and d.recv(65536): pass
            if verb == 'NLST': d.sendall(b'a.txt\r\n')
            d.close(); send('226 done')
        elif verb == 'QUIT':
            if mode == 'quithang': time.sleep(600)
            send('221 bye'); return
        else: send('502 not here')
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept(); threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

}  // namespace

HostileFtpServer::HostileFtpServer(TMode mode)
{
    // The order must follow TMode, whose value is the index: StalledUpload is 1 and picks
    // "stallstor".
    const char* const modes[] = {"drip", "stallstor", "quithang"};
    process_.start("/usr/bin/python3", {"-c", kHostileScript, modes[mode]});
    if (!process_.waitForStarted(kPatienceSeconds * 1000) || !process_.waitForReadyRead(kPatienceSeconds * 1000))
        throw std::runtime_error("The FTP server did not start: " + process_.readAllStandardError().toStdString());
    port_ = static_cast<std::uint16_t>(process_.readLine().trimmed().toUInt());
    if (port_ == 0) throw std::runtime_error("The FTP server gave no port.");
}

HostileFtpServer::~HostileFtpServer()
{
    process_.kill();
    process_.waitForFinished(5000);
}

std::uint16_t ClosedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port left at zero asks the system for a free one, and getsockname then writes the chosen
    // number back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

}  // namespace qbtest
