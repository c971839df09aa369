// Runs a fuzz target without libFuzzer, for the ordinary build and CI: every file of the corpus
// folders given, then a fixed number of inputs mutated from them by a seeded generator. The same
// seed gives the same inputs on every machine, and an input that breaks the target is written to
// "crash-<target>" in the working folder before the process dies, ready to add to the corpus.
//
//     fuzz_wire_records [--runs N] [--seed S] CORPUS...
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Fuzz.h"

namespace {

using Input = std::vector<uint8_t>;
constexpr size_t kMaxInput = 64 * 1024;

// The input being run, kept where the crash handler can reach it without allocating.
const Input* g_current = nullptr;
char g_crashPath[256] = "crash";

void WriteCurrentAndDie(int signal) {
    if (g_current) {
        int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] auto written = ::write(fd, g_current->data(), g_current->size());
            ::close(fd);
        }
        static const char message[] = "the failing input is in the crash file\n";
        [[maybe_unused]] auto told = ::write(2, message, sizeof message - 1);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

struct Random {
    uint64_t state;
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

// Bytes that change how text parsers and escapes go.
constexpr uint8_t kInteresting[] = {0,   0xFF, 0x7F, 0x80, 0xC3, 0xEF, '"', '\\', '{', '}',
                                    '[', ']',  ',',  ':',  '<',  '>',  '/', '=',  '%', '+',
                                    '&', '\n', '\r', ' ',  '0',  '9',  '-', 'e'};

void Mutate(Input& input, const std::vector<Input>& corpus, Random& random) {
    const int steps = 1 + static_cast<int>(random.Below(4));
    for (int step = 0; step < steps; ++step) {
        const size_t at = random.Below(input.size() + 1);
        switch (random.Below(7)) {
            case 0:
                if (!input.empty())
                    input[random.Below(input.size())] ^= static_cast<uint8_t>(1u << random.Below(8));
                break;
            case 1:
                if (!input.empty())
                    input[random.Below(input.size())] = kInteresting[random.Below(std::size(kInteresting))];
                break;
            case 2:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                             kInteresting[random.Below(std::size(kInteresting))]);
                break;
            case 3:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<uint8_t>(random.Next()));
                break;
            case 4: {
                const size_t length =
                    std::min(input.size() - std::min(at, input.size()), 1 + random.Below(16));
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(at + length));
                break;
            }
            case 5: {  // repeat a piece, which grows nesting and lists
                if (at >= input.size()) break;
                const size_t length = std::min(input.size() - at, 1 + random.Below(32));
                Input piece(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(at + length));
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
                break;
            }
            default: {  // splice the tail of another entry
                const Input& other = corpus[random.Below(corpus.size())];
                const size_t from = random.Below(other.size() + 1);
                input.resize(at);
                input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
        }
    }
    if (input.size() > kMaxInput) input.resize(kMaxInput);
}

void Load(const std::filesystem::path& path, std::vector<Input>& corpus) {
    std::ifstream file(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Run(const Input& input) {
    g_current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    uint64_t seed = 1;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::stol(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::stoull(argv[++i]);
        } else if (arg.starts_with("--")) {
            std::cerr << "usage: " << argv[0] << " [--runs N] [--seed S] CORPUS...\n";
            return 2;
        } else {
            paths.emplace_back(arg);
        }
    }

    std::vector<Input> corpus;
    for (const auto& path : paths) {
        if (!std::filesystem::is_directory(path)) {
            Load(path, corpus);
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // the same order, so the same mutations
        for (const auto& file : files) Load(file, corpus);
    }
    if (corpus.empty()) corpus.emplace_back();

    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::snprintf(g_crashPath, sizeof g_crashPath, "crash-%s", name.c_str());
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, WriteCurrentAndDie);

    for (const Input& input : corpus) Run(input);
    Random random{seed * 0x9E3779B97F4A7C15ull + 1};
    for (long run = 0; run < runs; ++run) {
        Input input = corpus[random.Below(corpus.size())];
        Mutate(input, corpus, random);
        Run(input);
    }
    std::cout << name << ": " << corpus.size() << " corpus inputs and " << runs << " mutations (seed " << seed
              << ") passed\n";
    return 0;
}
