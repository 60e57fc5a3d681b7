// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the translation memory at a size a studio reaches: N segments (1,000,000 unless
// told) of game-like texts. Prints one line per figure, "name: value (goal G) ok|MISSES":
// - TMX import time over `xmllint --stream` of the same file (the median ratio of interleaved
//   pairs after a warm-up pair, and their spread);
// - the memory file's size over its texts' bytes (sources and translations);
// - the mean time of one entry's suggestions over 200 entries, and its ratio to one
//   find-next with no hit over a table of the same N sources;
// - the growth of this process's resident memory from opening the memory and suggesting.
//   memory_bench [--segments N] [--runs R] [--folder DIR] [--keep]
// --keep leaves the folder with its TMX file and memory; a later run with the same folder and
// size then measures the suggestions alone on them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "Search.h"
#include "StringTable.h"
#include "TmxFile.h"
#include "TranslationMemory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using murvo::memory::Segment;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The CPU time (user and system) of this process's threads, or of its ended children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Words of a made-up language: a few thousand, the common ones far more often (Zipf-like).
class Words {
public:
    explicit Words(std::mt19937& random) : random_(random) {
        const char* syllables[] = {"ka",  "ro", "mel", "an",  "dor", "ith", "ul", "ve", "sa",  "tor", "en",  "bri",
                                   "gal", "os", "ny",  "qua", "re",  "th",  "ix", "lo", "mar", "un",  "zel", "pe"};
        for (int i = 0; i < 6000; ++i) {
            std::string word;
            const int parts = 1 + static_cast<int>(random() % 3);
            for (int p = 0; p < parts; ++p) word += syllables[random() % std::size(syllables)];
            words_.push_back(word);
        }
    }
    const std::string& Any() {
        // The rank of a word falls off as 1/rank, roughly.
        const double u = std::uniform_real_distribution<double>(0, 1)(random_);
        const auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(words_.size()), u)) - 1;
        return words_[std::min(rank, words_.size() - 1)];
    }

private:
    std::mt19937& random_;
    std::vector<std::string> words_;
};

std::string Sentence(Words& words, std::mt19937& random) {
    std::string text;
    const int count = 3 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        if (random() % 10 == 0) text += std::to_string(random() % 1000);
        else if (random() % 25 == 0) text += "<TextColor" + std::to_string(1 + random() % 9) + ">" + words.Any();
        else text += words.Any();
    }
    if (random() % 8 == 0) text += "<ASCIINewline>" + words.Any();
    return text + ".";
}

std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else if (c == '&') escaped += "&amp;";
        else escaped += c;
    }
    return escaped;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void Figure(const char* name, double value, double goal, const char* unit = "") {
    std::printf("%s: %.3f%s (goal %.3g%s) %s\n", name, value, unit, goal, unit, value <= goal ? "ok" : "MISSES");
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t segments = 1000000;
    int runs = 5;
    fs::path folder = fs::temp_directory_path() / "murvo-memory-bench";
    bool keep = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--keep") keep = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--keep") {
            --i;
            continue;
        }
        if (option == "--segments") segments = std::stoul(argv[i + 1]);
        else if (option == "--runs") runs = std::stoi(argv[i + 1]);
        else if (option == "--folder") folder = argv[i + 1];
    }
    runs = std::max(runs, 1);
    fs::create_directories(folder);
    const fs::path tmx = folder / "memory.tmx";
    const fs::path db = folder / "memory.db";

    std::mt19937 random(25);
    Words source(random);
    Words target(random);
    std::vector<std::string> sources;
    sources.reserve(segments);
    std::uint64_t textBytes = 0;
    {
        std::ofstream out(tmx, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"bench\" "
               "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"bench\" adminlang=\"en\" srclang=\"en\" "
               "datatype=\"plaintext\"/>\n<body>\n";
        for (std::size_t i = 0; i < segments; ++i) {
            sources.push_back(Sentence(source, random));
            const std::string translation = Sentence(target, random);
            textBytes += sources.back().size() + translation.size();
            out << "<tu tuid=\"ENTRY_" << i
                << "\"><prop type=\"x-murvo-project\">Brannox</prop><tuv xml:lang=\"en\"><seg>"
                << Escaped(sources.back()) << "</seg></tuv><tuv xml:lang=\"de\"><seg>" << Escaped(translation)
                << "</seg></tuv></tu>\n";
        }
        out << "</body>\n</tmx>\n";
    }

    // Import against xmllint --stream, in interleaved pairs after one pair that warms the
    // system's cache: the ratio of each pair, their median and spread.
    std::vector<double> imports;
    std::vector<double> streams;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    const bool reuse = keep && fs::exists(db);
    for (int run = 0; run <= runs && !reuse; ++run) {
        const std::string stream = "xmllint --stream --noout '" + tmx.string() + "'";
        const double childCpu = CpuSeconds(RUSAGE_CHILDREN);
        auto started = Clock::now();
        if (std::system(stream.c_str()) != 0) return 2;
        const double streamed = Seconds(started);
        const double streamedCpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu;
        fs::remove(db);
        const double ownCpu = CpuSeconds(RUSAGE_SELF);
        started = Clock::now();
        murvo::memory::TranslationMemory memory;
        murvo::memory::AddCounts counts;
        if (!memory.Open(db.string()).ok() || !murvo::memory::ImportTmx(memory, tmx.string(), counts).ok()) return 2;
        const double imported = Seconds(started);
        const double importedCpu = CpuSeconds(RUSAGE_SELF) - ownCpu;
        if (run == 0) continue;
        streams.push_back(streamed);
        imports.push_back(imported);
        ratios.push_back(imported / streamed);
        cpuRatios.push_back(importedCpu / streamedCpu);
    }
    if (!reuse) {
        std::printf("TMX of %zu segments: %.1f MB; xmllint --stream %.2f s, import %.2f s (medians of %d pairs)\n",
                    segments, static_cast<double>(fs::file_size(tmx)) / 1e6, Median(streams), Median(imports), runs);
        std::printf("import / xmllint --stream by pair: %.3f to %.3f\n",
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        // The import's threads share what cores are free: on a busy machine its wall time nears its
        // CPU time, shown beside.
        std::printf("import CPU / xmllint --stream CPU: %.3f (%.3f to %.3f by pair)\n", Median(cpuRatios),
                    *std::min_element(cpuRatios.begin(), cpuRatios.end()),
                    *std::max_element(cpuRatios.begin(), cpuRatios.end()));
        Figure("memory import / xmllint --stream", Median(ratios), 2.0);
    }
    Figure("memory file / texts' bytes", static_cast<double>(fs::file_size(db)) / static_cast<double>(textBytes), 2.0);

    // Suggestions for 200 entries: stored sources with a word and a number changed.
    const long before = ResidentKilobytes();
    murvo::memory::TranslationMemory memory;
    if (!memory.Open(db.string()).ok()) return 2;
    std::vector<std::string> queries;
    for (int i = 0; i < 200; ++i) {
        std::string query = sources[random() % sources.size()];
        query.insert(query.find(' ') == std::string::npos ? 0 : query.find(' '), " " + source.Any());
        queries.push_back(query + " 17");
    }
    std::size_t found = 0;
    // One pass to bring the file's pages into the system's cache, as an editor in use has them.
    for (const std::string& query : queries) found += memory.Suggest({query, "en", "de"}).size();
    found = 0;
    auto started = Clock::now();
    for (const std::string& query : queries) found += memory.Suggest({query, "en", "de"}).size();
    const double suggest = Seconds(started) / static_cast<double>(queries.size());
    const long grown = ResidentKilobytes() - before;

    murvo::StringTable table;
    for (std::size_t i = 0; i < sources.size(); ++i) table.AppendRow("ID_" + std::to_string(i), sources[i]);
    std::vector<double> finds;
    for (int run = 0; run < 5; ++run) {
        started = Clock::now();
        if (murvo::FindRow(table, murvo::StringTable::kValueColumn, "no such text anywhere", -1,
                           murvo::SearchDirection::kDown, table.GetItemCount()) != -1)
            return 2;
        finds.push_back(Seconds(started));
    }
    std::printf("suggestions: %zu found for 200 entries; find-next with no hit %.1f ms\n", found, Median(finds) * 1000);
    Figure("suggestions for one entry (mean of 200)", suggest * 1000, 50, " ms");
    Figure("suggestions / find-next with no hit", suggest / Median(finds), 1.0);
    std::printf("resident memory grown by opening the memory and suggesting: %.1f MB (the file is %.1f MB)\n",
                static_cast<double>(grown) / 1024, static_cast<double>(fs::file_size(db)) / 1e6);
    if (!keep) fs::remove_all(folder);
    return 0;
}
