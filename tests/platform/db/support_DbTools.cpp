/*
 * Runs outside programs and builds dBase tables for the database tests, byte by byte or through
 * TDbfFile. Both runners turn a non-zero exit into a test failure that shows the output, yet still
 * return that output, so the caller goes on. FileSizeLimit acts on the whole process, so other
 * files written during its life are bound by it too.
 */
#include "support_DbTools.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/db/DbfFile.h"
#include "support/TestSupport.h"

namespace dbtest {

std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char chunk[4096];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args)
{
    // The folder must outlive the run, since the interpreter reads the script from it.
    qbtest::TempDir dir;
    const std::string path = dir.file("script.py");
    qbtest::WriteFileBytes(path, script);
    std::vector<std::string> command{"/usr/bin/python3", path};
    command.insert(command.end(), args.begin(), args.end());
    int exitCode = -1;
    const std::string output = qbtest::RunProgram(command, exitCode);
    EXPECT_EQ(exitCode, 0) << "python3 " << path << "\n" << output;
    return output;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ForeignTableBytes(uint8_t version, uint8_t mark, const std::vector<TForeignField>& fields,
                              const std::vector<std::string>& records)
{
    auto putLE = [](std::string& bytes, size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    int recordLength = 1;
    for (const TForeignField& field : fields) recordLength += field.Length;
    // Two fields of lengths 6 and 10 give a header of 32 + 64 + 1 = 97 bytes and records of 1 + 6
    // + 10 = 17.
    const size_t headerLength = 32 + 32 * fields.size() + 1;
    std::string bytes(headerLength, '\0');
    bytes[0] = char(version);
    bytes[1] = 126, bytes[2] = 1, bytes[3] = 2;
    putLE(bytes, 4, uint32_t(records.size()), 4);
    putLE(bytes, 8, uint32_t(headerLength), 2);
    putLE(bytes, 10, uint32_t(recordLength), 2);
    bytes[29] = char(mark);
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t at = 32 + 32 * i;
        // The zeros already there end a name of up to 10 bytes; the type follows at offset 11.
        bytes.replace(at, fields[i].Name.size(), fields[i].Name);
        bytes[at + 11] = fields[i].Type;
        bytes[at + 16] = char(fields[i].Length);
    }
    bytes[headerLength - 1] = '\x0D';
    for (const std::string& record : records) {
        std::string row = " " + record;
        // Pads a short record and cuts a long one, so each row has the length the header gives.
        row.resize(size_t(recordLength), ' ');
        bytes += row;
    }
    return bytes + '\x1A';
}

void AppendNumberedRecords(const std::string& tablePath, int count)
{
    TDbfFile file(tablePath, false);
    file.BeginAppendBatch();
    std::string record = file.BlankRecord();
    for (int number = 1; number <= count; ++number) {
        file.SetValue(record.data(), 0, Variant::Float(number));
        file.AppendRecord(record.data());
    }
    file.EndAppendBatch();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Ignored before the limit drops, because the signal's default action ends the process.
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old_;
    // The hard limit stays, so the destructor can raise the soft one again without privileges.
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
}

}  // namespace dbtest
