// SPDX-License-Identifier: GPL-3.0-or-later
// Files made to hurt the readers: huge lines, noise, broken line ends, headers that promise
// more than the file holds. Each is refused with a message naming the file and the problem, or
// loads exactly as the format's rules say, and no read allocates much beyond the file's size.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <thread>

#include "FileHandling.h"
#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "ReadFile.h"

// Every allocation of this program is counted, so that a test can see the most memory that
// a read held at once.
namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
// Allocations larger than this fail, as they would when memory runs out.
std::atomic<std::size_t> largestAllowed{SIZE_MAX};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAllocation(std::size_t size) noexcept {
    if (size > largestAllowed) return nullptr;
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes += size;
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);) {}
    return static_cast<char*>(block) + kHeader;
}

void CountedRelease(void* pointer) noexcept {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - kHeader;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* CountedOrThrow(std::size_t size) {
    void* block = CountedAllocation(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return CountedOrThrow(size); }
void* operator new[](std::size_t size) { return CountedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* pointer) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }

namespace murvo {
namespace {

using namespace std::string_literals;
using test::Entries;
using test::GameBytes;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// What a reader or writer may hold besides the file's bytes: its blocks of buffered input
// and output.
constexpr std::size_t kBuffering = 4 * kMiB;

// The most memory held at once, above what was held when the measure began.
class PeakAllocation {
public:
    PeakAllocation() : start_(liveBytes) { peakBytes = start_; }
    std::size_t Bytes() const { return peakBytes - start_; }

private:
    std::size_t start_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line-pair rules spelled out byte by byte: n is half the CR count; an ID line runs to its
// LF and loses the CR before it; a Value runs to its CR, and the byte after that CR is skipped.
Entries ByTheRules(const std::string& bytes) {
    std::size_t carriageReturns = 0;
    for (char byte : bytes) carriageReturns += byte == '\r';
    Entries entries(carriageReturns / 2);
    std::size_t at = 0;
    for (auto& entry : entries) {
        std::string line;
        while (at < bytes.size() && bytes[at] != '\n') line += bytes[at++];
        if (at < bytes.size()) ++at;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        entry.first = line;
    }
    for (auto& entry : entries) {
        while (at < bytes.size() && bytes[at] != '\r') entry.second += bytes[at++];
        at += 2;
    }
    return entries;
}

// What the editor does with a text file once it is in the work file: read it whole, refuse
// what cannot be loaded, then the ID pass and the Value pass into the table.
Status LoadTextFile(const fs::path& file, StringTable& table, bool& lastLineLeftOut) {
    std::string bytes;
    if (Status read = ReadWholeFile(file, bytes); !read.ok()) return read;
    return LoadLinePairs(std::move(bytes), file.string(), table, &lastLineLeftOut);
}

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct TextCase {
    const char* name;
    std::string bytes;
    // Set: the file is refused with a message holding this. Not set: it loads as the rules say.
    std::optional<std::string> refusal;
    std::optional<Entries> expected;  // when not set, ByTheRules gives the entries
    bool lastLineLeftOut = false;
};

TEST(HostileFileTest, TextFilesLoadAsTheRulesSayOrAreRefused) {
    const std::string hugeLine(100 * kMiB, 'L');
    const TextCase cases[] = {
        {"a 100 MB line", hugeLine + "\r\nits value\r\n", std::nullopt, Entries{{hugeLine, "its value"}}},
        {"a 100 MB line without any line end", hugeLine, "no line ends in CR LF", std::nullopt},
        {"binary noise", Noise(4 * kMiB, 7), std::nullopt, std::nullopt},
        {"line ends converted to LF", "first\nsecond\nA\nB\n", "no line ends in CR LF", std::nullopt},
        {"line ends converted to lone CRs", "first\rsecond\rA\rB\r", std::nullopt,
         Entries{{"first\rsecond\rA\rB", ""}, {"", ""}}},
        {"lone CRs inside texts", "I\rD\r\nV\ral\r\n", std::nullopt, Entries{{"I\rD", ""}, {"V\ral", ""}}},
        {"NUL bytes", "A\0B\r\n\0\0\r\nv\0\r\n\0\r\n"s, std::nullopt, Entries{{"A\0B"s, "v\0"s}, {"\0\0"s, "\0"s}}},
        {"nothing but NULs", std::string(1000, '\0'), "no line ends in CR LF", std::nullopt},
        {"nothing but CRs: all of them one ID", std::string(1001, '\r'), std::nullopt, std::nullopt, false},
        {"a line left out", "A\r\nB\r\nC", std::nullopt, std::nullopt, true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder / "hostile.txt";
        test::WriteBytes(file, c.bytes);
        StringTable table = test::TableOf({{"previous", "table"}});
        const std::size_t rows = c.refusal ? 0 : (c.expected ? c.expected->size() : ByTheRules(c.bytes).size());

        bool lastLineLeftOut = false;
        Status loaded;
        std::size_t peak = 0;
        {
            PeakAllocation measure;
            loaded = LoadTextFile(file, table, lastLineLeftOut);
            peak = measure.Bytes();
        }
        // The read, the texts taken from it, and the rows themselves.
        EXPECT_LE(peak, 2 * c.bytes.size() + rows * sizeof(Entry) + 64 * 1024);

        if (c.refusal) {
            EXPECT_FALSE(loaded.ok());
            EXPECT_TRUE(Contains(loaded.message, file.string())) << loaded.message;
            EXPECT_TRUE(Contains(loaded.message, *c.refusal)) << loaded.message;
            EXPECT_EQ(test::EntriesOf(table), (Entries{{"previous", "table"}}));
        } else {
            ASSERT_TRUE(loaded.ok()) << loaded.message;
            EXPECT_TRUE(test::EntriesOf(table) == (c.expected ? *c.expected : ByTheRules(c.bytes)));
            EXPECT_EQ(lastLineLeftOut, c.lastLineLeftOut);
        }
    }
}

// A file that comes through a pipe arrives in pieces; a CR LF split between two of them, or
// between two of the reader's own blocks, still ends one line.
TEST(HostileFileTest, LineEndsSplitBetweenReadsEndOneLine) {
    TempFolder folder;
    const fs::path pipe = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The first CR is the last byte of the reader's first 1 MiB block; the pipe's own pieces
    // are smaller, so other line ends fall across them too.
    const std::string first(kMiB - 1, 'a');
    std::string bytes = first + "\r\n";
    for (int i = 0; i < 20000; ++i) bytes += "id" + std::to_string(i) + "\r\n";
    for (int i = 0; i <= 20000; ++i) bytes += "value " + std::to_string(i) + "\r\n";

    std::thread writer([&] { test::WriteBytes(pipe, bytes); });
    std::string read;
    const Status status = ReadWholeFile(pipe, read);
    writer.join();
    ASSERT_TRUE(status.ok()) << status.message;
    ASSERT_EQ(read, bytes);

    LinePairReader reader(read);
    ASSERT_EQ(reader.EntryCount(), 20001u);
    EXPECT_EQ(reader.NextId(), first);
    EXPECT_EQ(reader.NextId(), "id0");
    for (int i = 1; i < 20000; ++i) reader.NextId();
    EXPECT_EQ(reader.NextValue(), "value 0");
}

constexpr auto WithHeader = &GameBytes::WithHeader;

struct GameCase {
    const char* name;
    std::string bytes;
    const char* problem;
};

// Headers and entry tables that would make a reader that trusts them allocate gigabytes, read
// past the end or wrap its sums: each is refused before anything is allocated for it.
TEST(HostileFileTest, GameFilesThatPromiseTooMuchAreRefusedWithoutAllocatingIt) {
    const GameCase cases[] = {
        {"entryCount 0xFFFFFFFF", WithHeader(0xFFFFFFFF, 4, 4, {{0, 0}, {1, 1}}, "ABCDEFGH").Bytes(),
         "announces 4294967295 entries"},
        {"entry table size wraps to 0 in 32 bits", WithHeader(0x20000000, 2, 2, {}, "A\0v\0"s).Bytes(),
         "announces 536870912 entries"},
        {"entry table size wraps to 8 in 32 bits", WithHeader(0x20000001, 2, 2, {{0, 0}}, "A\0v\0"s).Bytes(),
         "announces 536870913 entries"},
        {"block sizes that wrap to 0", WithHeader(1, 0xFFFFFFFF, 1, {{0, 0}}, "").Bytes(), "holds 4294967316 bytes"},
        {"block sizes that wrap to the file's length", WithHeader(1, 0xFFFFFFF0, 0x14, {{0, 0}}, "A\0v\0"s).Bytes(),
         "holds 4294967320 bytes"},
        {"a huge ID block in a small file", WithHeader(1, 0x7FFFFFFF, 0, {{0, 0}}, "A\0"s).Bytes(),
         "holds 2147483667 bytes"},
        {"an ID offset at the end of the 32-bit range",
         GameBytes::Consistent({{0, 0}, {0xFFFFFFFF, 1}}, "A\0B\0"s, "\0\0"s).Bytes(),
         "ID offset of entry 2 (4294967295) lies past the end of the ID block (4 bytes)"},
        {"a Value offset past its block", GameBytes::Consistent({{0, 0}, {2, 0x80000000}}, "A\0B\0"s, "\0\0"s).Bytes(),
         "Value offset of entry 2 (2147483648) lies past the end of the Value block (2 bytes)"},
        {"a last offset past its block after good ones",
         GameBytes::Consistent({{0, 0}, {2, 1}, {4, 2}, {7, 3}}, "A\0B\0C\0"s, "\0\0\0\0"s).Bytes(),
         "ID offset of entry 4 (7) lies past the end of the ID block (6 bytes)"},
    };
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder / "MurvoHostile.bin";
        test::WriteBytes(file, c.bytes);
        FileHandling files;
        files.m_strWorkFile = (folder / "temp.txt").string();
        test::WriteBytes(files.m_strWorkFile, "previous work file");
        files.m_nCount = 7;
        const std::vector<std::string> before = folder.Names();

        Status result;
        std::size_t peak = 0;
        {
            PeakAllocation measure;
            result = files.LoadBin(file.string());
            peak = measure.Bytes();
        }
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(Contains(result.message, file.string())) << result.message;
        EXPECT_TRUE(Contains(result.message, c.problem)) << result.message;
        // A few blocks of buffering at the most; what the header promises would be gigabytes.
        EXPECT_LE(peak, c.bytes.size() + kBuffering);
        EXPECT_EQ(files.m_nCount, 7u);
        EXPECT_EQ(test::ReadBytes(files.m_strWorkFile), "previous work file");
        EXPECT_EQ(folder.Names(), before);
    }
}

// A large game file that is sound converts holding no more than its bytes and a few buffers.
TEST(HostileFileTest, LargeGameFileConvertsWithoutCopiesOfItsSlots) {
    TempFolder folder;
    const std::string value = Noise(40 * kMiB, 3);
    std::string clean = value;
    for (char& byte : clean)
        if (byte == '\r' || byte == '\0') byte = ' ';
    const fs::path file = folder / "MurvoLarge.bin";
    test::WriteBytes(file, GameBytes::Consistent({{0, 0}, {3, 1}}, "ID\0K\0"s, "\0"s + clean + "\0"s).Bytes());
    FileHandling files;
    files.m_strWorkFile = (folder / "temp.txt").string();

    std::size_t peak = 0;
    {
        PeakAllocation measure;
        const Status loaded = files.LoadBin(file.string());
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        peak = measure.Bytes();
    }
    EXPECT_LE(peak, fs::file_size(file) + kBuffering);
    EXPECT_EQ(files.m_nCount, 2u);
    EXPECT_TRUE(test::ReadBytes(files.m_strWorkFile) == "ID\r\nK\r\n\r\n" + clean + "\r\n");
}

// Until it ends, allocations larger than the limit fail as when memory runs out.
class MemoryLimit {
public:
    explicit MemoryLimit(std::size_t bytes) { largestAllowed = bytes; }
    ~MemoryLimit() { largestAllowed = SIZE_MAX; }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};

// Reads whose texts need more memory than there is are refused with a message naming the
// file; nothing is thrown and no file is left behind.
TEST(HostileFileTest, ReadsWithoutMemoryForTheirTextsAreRefusedNamingTheFile) {
    TempFolder folder;
    const std::string value(40 * kMiB, 'v');
    const fs::path game = folder / "MurvoLarge.bin";
    test::WriteBytes(game, GameBytes::Consistent({{0, 0}}, "ID\0"s, value + "\0"s).Bytes());
    const fs::path text = folder / "large.txt";
    test::WriteBytes(text, "ID\r\n" + value + "\r\n");
    const std::string workFile = (folder / "temp.txt").string();
    const std::vector<std::string> before = folder.Names();
    const auto notEnoughMemory = [](const fs::path& file) {
        return "Not enough memory to load " + file.string() + ".";
    };

    const MemoryLimit limit(8 * kMiB);
    FileHandling files;
    files.m_strWorkFile = workFile;
    EXPECT_EQ(files.LoadBin(game.string()).message, notEnoughMemory(game));

    GameFileConverter converter;
    ASSERT_TRUE(converter.Open(game).ok());
    StringTable table;
    EXPECT_EQ(converter.ReadEntries(table).message, notEnoughMemory(game));

    LinePairReader reader;
    ASSERT_TRUE(reader.Open(text).ok());
    reader.NextId();
    reader.NextValue();
    EXPECT_EQ(reader.ReadStatus().message, notEnoughMemory(text));
    EXPECT_EQ(folder.Names(), before);
}

}  // namespace
}  // namespace murvo
