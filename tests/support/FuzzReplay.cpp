// Runs one fuzz target over every file of its seed folder, as the fuzzer would start.
// Usage: qb_fuzz_replay <target> <seed folder>
#include "support/FuzzReplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Looks up the target by name, gathers the regular files directly inside the seed folder and feeds
// each one's bytes to the target in this process, printing its size and time. Wrong usage or an
// unknown target ends with 2, a folder without seeds with 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target> <seed folder>\n", argv[0]);
        return 2;
    }
    const auto& targets = qbtest::FuzzTargets();
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const qbtest::FuzzTarget& t) { return std::strcmp(t.name, argv[1]) == 0; });
    if (target == targets.end()) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> seeds;
    // With an error code a missing folder gives an empty loop instead of an exception, and so ends
    // in the "no seeds" message.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[2], ec))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[2]);
        return 1;
    }
    // Directory order is unspecified; sorting makes runs comparable.
    std::sort(seeds.begin(), seeds.end());
    if (target->initialize) target->initialize(&argc, &argv);
    for (const auto& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s: %s (%zu bytes)", argv[1], seed.filename().c_str(), bytes.size());
        // The name must be out before the target runs: if the seed crashes it, the last line shows
        // which one it was.
        std::fflush(stdout);
        // The time shows a seed nearing the fuzzer's per-input limit (scripts/fuzz.sh).
        const auto start = std::chrono::steady_clock::now();
        target->testOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf(" %lld ms\n", static_cast<long long>(spent.count()));
    }
    std::printf("%zu seeds replayed\n", seeds.size());
    return 0;
}
