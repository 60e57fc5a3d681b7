// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

#include "AtomicFile.h"
#include "BackgroundWriter.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "LinePairToGame.h"
#include "MappedFile.h"
#include "Markup.h"
#include "ReadFile.h"
#include "SpoolFile.h"
#include "StringTable.h"
#include "TableFiles.h"
#include "TableProblems.h"

namespace murvo::cli {

namespace {

bool IsStandardStream(const std::string& argument) { return argument == kStandardStream; }

std::string InputName(const std::string& argument) { return IsStandardStream(argument) ? "standard input" : argument; }
std::string OutputName(const std::string& argument) {
    return IsStandardStream(argument) ? "standard output" : argument;
}

int Report(const std::string& message, int code) {
    std::cerr << "murvo: " << message << '\n';
    return code;
}

Status ReadInput(const std::string& argument, std::string& bytes) {
    if (IsStandardStream(argument)) return ReadWholeStream(std::cin, "standard input", bytes);
    return ReadWholeFile(argument, bytes);
}

// A game file from a path, which may be a pipe, or from standard input, read as it comes.
Status OpenGameFile(GameFileConverter& converter, const std::string& argument) {
    if (IsStandardStream(argument)) return converter.Open(std::cin, std::nullopt, "standard input");
    return converter.Open(argument);
}

using Producer = std::function<Status(std::ostream& out, const std::string& outName)>;

// When a producer may refuse: before its first byte, or only once part of its output is written.
enum class Refusal { kBeforeOutput, kDuringOutput };

// Why standard output stopped taking bytes, in the system's words.
int StandardOutputFailed() {
    return Report("Cannot write standard output: " + SystemReason(errno, "write error") + ".", kWriteError);
}

// A producer's refusal is a format error; once standard output has failed, that comes first.
int Produced(const Status& produced) {
    if (!std::cout.flush()) return StandardOutputFailed();
    return produced.ok() ? kSuccess : Report(produced.message, kReadError);
}

// Writes the result into a private temporary file, which goes to standard output only once it
// is complete.
int WriteStandardOutputWhenComplete(const Producer& produce) {
    SpoolFile spool;
    if (Status made = spool.Create(); !made.ok()) return Report(made.message, kWriteError);
    errno = 0;
    Status produced;
    {
        // The system copies each block into the file while the next one is made.
        BackgroundWriter background(spool.Out());
        std::ostream blocks(&background);
        produced = produce(blocks, "standard output");
    }
    if (!spool.Out()) return Report(spool.WriteFailed().message, kWriteError);
    if (!produced.ok()) return Report(produced.message, kReadError);
    if (Status finished = spool.FinishWriting(); !finished.ok()) return Report(finished.message, kWriteError);
    errno = 0;
    const Status copied = spool.CopyTo(std::cout, STDOUT_FILENO);
    return Produced(copied);
}

// Writes the whole result or nothing: a file atomically, standard output straight when the
// producer refuses before its first byte, else only once the result is complete. A producer's
// refusal is a format error, a stream's failure a write error.
int WriteOutput(const std::string& argument, Refusal refusal, const Producer& produce) {
    if (IsStandardStream(argument)) {
        if (refusal == Refusal::kDuringOutput) return WriteStandardOutputWhenComplete(produce);
        errno = 0;
        return Produced(produce(std::cout, OutputName(argument)));
    }
    bool refused = false;
    const auto run = [&](std::ostream& out) {
        Status produced = produce(out, argument);
        refused = !produced.ok() && out.good();
        return produced;
    };
    if (Status written = WriteFileAtomically(argument, run); !written.ok())
        return Report(written.message, refused ? kReadError : kWriteError);
    return kSuccess;
}

std::uint32_t CountOf(const StringTable& table) { return static_cast<std::uint32_t>(table.GetItemCount()); }

// The editor's two-pass loader, with its refusal.
Status LoadLinePairs(std::string bytes, const std::string& name, StringTable& table, bool& lastLineLeftOut) {
    return murvo::LoadLinePairs(std::move(bytes), name, table, &lastLineLeftOut);
}

// The warning for bytes after a game file's Value block, which no entry took.
void WarnOfBytesAfterValueBlock(const std::string& name, std::uint64_t count) {
    if (count > 0) std::cerr << "murvo: warning: " << name << ": " << BytesAfterValueBlockProblem(count) << '\n';
}

// The table input an IN argument names: a file, or standard input.
TableInput InputOf(const std::string& argument) {
    return IsStandardStream(argument) ? TableInput(std::cin, InputName(argument)) : TableInput(argument);
}

std::optional<Format> ChosenFormat(const std::optional<Format>& given, const std::string& argument) {
    return given ? given : FileFormatOfName(argument);
}

int UnknownFormat(const std::string& name, const char* option) {
    return Report(
        "cannot tell the format of " + name + " from its name; give " + option + " bin or " + option + " txt.",
        kUsageError);
}

// The longest text of a column so far, and the entry that holds it.
struct Longest {
    std::size_t length = 0;
    std::size_t row = 0;
    std::string id;
    bool seen = false;

    void Offer(std::size_t candidateRow, std::string_view candidateId, std::size_t candidateLength) {
        if (seen && candidateLength <= length) return;
        seen = true;
        length = candidateLength;
        row = candidateRow;
        id = candidateId;
    }
    std::string Describe() const {
        return seen ? std::to_string(length) + " bytes, " + EntryName(row, id) : std::string("none");
    }
};

// The longest texts and every problem of a loaded table.
void DescribeTable(const StringTable& table, Format readFrom, bool linesLeftOut, const std::string& name,
                   std::ostream& out, std::uint64_t bytesAfterValueBlock = 0) {
    Longest id;
    Longest value;
    for (int row = 0; row < table.GetItemCount(); ++row) {
        const std::string_view rowId = table.PeekItemText(row, StringTable::kIdColumn);
        id.Offer(static_cast<std::size_t>(row), rowId, rowId.size());
        value.Offer(static_cast<std::size_t>(row), rowId, table.PeekItemText(row, StringTable::kValueColumn).size());
    }
    out << "longest ID: " << id.Describe() << '\n' << "longest Value: " << value.Describe() << '\n';
    TableProblems problems = FindTableProblems(table, CountOf(table), readFrom, linesLeftOut, name);
    if (bytesAfterValueBlock > 0) AddProblem(problems, BytesAfterValueBlockProblem(bytesAfterValueBlock));
    for (const std::string& problem : problems.listed) out << "problem: " << problem << '\n';
    if (problems.total == 0) out << "problems: none\n";
}

// What `info` says of a game file; the header is shown even when the file is refused.
Status DescribeGameFile(const std::string& argument, const std::string& name, std::ostream& out) {
    GameFileConverter converter;
    const Status opened = OpenGameFile(converter, argument);
    if (converter.HasHeader()) {
        const GameTableHeader& header = converter.Header();
        out << "file: " << name << '\n'
            << "format: game string table\n"
            << "entries: " << header.entryCount << '\n'
            << "ID block: " << header.idBlockSize << " bytes\n"
            << "Value block: " << header.valueBlockSize << " bytes\n";
    }
    if (!opened.ok()) return opened;
    StringTable table;
    if (Status read = converter.ReadEntries(table); !read.ok()) return read;
    DescribeTable(table, Format::kGame, false, name, out, converter.BytesAfterValueBlock());
    return Status::Ok();
}

Status DescribeTextFile(const std::string& argument, const std::string& name, std::ostream& out) {
    std::string bytes;
    if (Status read = ReadInput(argument, bytes); !read.ok()) return read;
    out << "file: " << name << '\n'
        << "format: line-pair text\n"
        << "size: " << bytes.size() << " bytes\n";
    StringTable table;
    bool linesLeftOut = false;
    if (Status loaded = LoadLinePairs(std::move(bytes), name, table, linesLeftOut); !loaded.ok()) return loaded;
    out << "entries: " << table.GetItemCount() << '\n';
    DescribeTable(table, Format::kText, linesLeftOut, name, out);
    return Status::Ok();
}

int RunFilter(std::string (*convert)(std::string_view)) try {
    std::string bytes;
    if (Status read = ReadWholeStream(std::cin, "standard input", bytes); !read.ok())
        return Report(read.message, kReadError);
    return WriteStandardOutput(convert(bytes));
} catch (const std::bad_alloc&) {
    return Report(NotEnoughMemoryMessage("load", "standard input"), kReadError);
}

std::string CodesToTagsOnly(std::string_view bytes) { return CodesToTags(bytes); }

// Through the table: any form into any form.
int ConvertThroughTable(const ConvertOptions& options, Format from, Format to) {
    const std::string inName = InputName(options.input);
    StringTable table;
    TableReadNotes notes;
    if (Status loaded = LoadTable(InputOf(options.input), from, table, &notes); !loaded.ok())
        return Report(loaded.message, kReadError);
    if (notes.linesLeftOut) std::cerr << "murvo: warning: " << LinesLeftOutProblem(inName) << '\n';
    // Both writers check the whole table before their first byte.
    const int written =
        WriteOutput(options.output, Refusal::kBeforeOutput, [&](std::ostream& out, const std::string& outName) {
            return to == Format::kGame ? WriteGameTable(out, table, CountOf(table), outName)
                                       : WriteLinePairs(out, table, CountOf(table), outName);
        });
    if (written == kSuccess) WarnOfBytesAfterValueBlock(inName, notes.bytesAfterValueBlock);
    return written;
}

// A text into a game file, measured first and written entry by entry, without a table.
int ConvertTextToGame(const ConvertOptions& options) {
    const std::string inName = InputName(options.input);
    LinePairToGame converter;
    const Status opened =
        IsStandardStream(options.input) ? converter.Open(std::cin, inName) : converter.Open(options.input, inName);
    if (!opened.ok()) return Report(opened.message, kReadError);
    if (converter.LinesLeftOut()) std::cerr << "murvo: warning: " << LinesLeftOutProblem(inName) << '\n';
    return WriteOutput(options.output, Refusal::kBeforeOutput,
                       [&](std::ostream& out, const std::string& outName) { return converter.Write(out, outName); });
}

// Bytes read from a stream into one stretch of memory, set aside at its largest at once: the
// system gives it pages only as they are touched, in large pages where it can. Where it can,
// a thread of its own makes the pages ahead of the bytes ready while they come, so that the
// reads find them and wait only for the stream.
class StreamBytes {
public:
    StreamBytes() = default;
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;
    ~StreamBytes() {
        StopPreparing();
        if (data_ != nullptr) ::munmap(data_, capacity_);
    }

    // Reads until the stream ends or `limit` bytes are held; false when a read failed, errno
    // then telling why.
    bool Read(std::istream& in, std::size_t limit) {
        void* mapped =
            ::mmap(nullptr, limit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<char*>(mapped);
        capacity_ = limit;
#ifdef MADV_HUGEPAGE
        ::madvise(data_, capacity_, MADV_HUGEPAGE);
#endif
        StartPreparing();
        while (in && size_ < capacity_) {
            errno = 0;
            in.read(data_ + size_, static_cast<std::streamsize>(std::min(kStep, capacity_ - size_)));
            size_ += static_cast<std::size_t>(in.gcount());
            read_.store(size_, std::memory_order_relaxed);
        }
        const int error = errno;
        StopPreparing();
        errno = error;
        return !in.bad();
    }
    std::string_view Bytes() const { return {data_, size_}; }

private:
    static constexpr std::size_t kStep = std::size_t{1} << 20;
    // How far ahead of the bytes read the pages are made ready.
    static constexpr std::size_t kAhead = std::size_t{32} << 20;

    void StartPreparing() {
#ifdef MADV_POPULATE_WRITE
        try {
            preparer_ = std::thread([this] { PrepareAhead(); });
        } catch (const std::system_error&) {
            // Without a thread, each page is made when the read first touches it.
        }
#endif
    }
    void StopPreparing() {
        stop_.store(true);
        if (preparer_.joinable()) preparer_.join();
    }
    void PrepareAhead() {
#ifdef MADV_POPULATE_WRITE
        std::size_t prepared = 0;
        while (!stop_.load() && prepared < capacity_) {
            if (prepared >= read_.load(std::memory_order_relaxed) + kAhead) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const std::size_t step = std::min(kStep * 2, capacity_ - prepared);
            // A failure leaves the pages to be made when touched.
            if (::madvise(data_ + prepared, step, MADV_POPULATE_WRITE) != 0) return;
            prepared += step;
        }
#endif
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> read_{0};
    std::atomic<bool> stop_{false};
    std::thread preparer_;
};

// A game file held whole: a regular file mapped; standard input read into memory, or, past
// what memory should hold, copied into a spool, which is mapped.
class WholeGameFile {
public:
    // Whether `argument` names a file that Read can hold; a FIFO or a device is read as it comes.
    static bool Holds(const std::string& argument) {
        std::error_code error;
        return IsStandardStream(argument) || std::filesystem::is_regular_file(argument, error);
    }
    Status Read(const std::string& argument) {
        if (!IsStandardStream(argument)) return map_.Map(argument, argument);
        const std::string name = InputName(argument);
#ifdef F_SETPIPE_SZ
        // A larger pipe lets the writer hand over more at a time, with fewer switches between us.
        ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, kPipeSize);
#endif
        if (!held_.Read(std::cin, kMostHeldInMemory)) return CannotRead(name, SystemReason(errno, "read error"));
        if (!std::cin) {
            bytes_ = held_.Bytes();
            return Status::Ok();
        }
        if (Status made = spool_.Create(); !made.ok()) return made;
        spool_.Out().write(held_.Bytes().data(), static_cast<std::streamsize>(held_.Bytes().size()));
        if (!spool_.Out()) return spool_.WriteFailed();
        if (Status taken = spool_.Take(std::cin, name); !taken.ok()) return taken;
        if (Status written = spool_.FinishWriting(); !written.ok()) return written;
        if (Status mapped = map_.Map(spool_.Path(), name); !mapped.ok()) return mapped;
        bytes_ = map_.Bytes();
        return Status::Ok();
    }
    std::string_view Bytes() const { return bytes_.empty() ? map_.Bytes() : bytes_; }
    // Whether the mapped file became shorter while it was held, its bytes past the new end
    // then read as zeros.
    bool Shrank() const { return map_.Shrank(); }

private:
    // A stream longer than this goes through a file, whose pages the system may page out.
    static constexpr std::size_t kMostHeldInMemory = std::size_t{256} << 20;
    static constexpr int kPipeSize = 1 << 20;

    StreamBytes held_;
    SpoolFile spool_;
    MappedFile map_;
    std::string_view bytes_;
};

// The editor's own road from a game file to text, without building a table. A file held whole
// is checked through before the first byte goes out; one read as it comes shows a text the
// line-pair form cannot hold only on the way out.
int ConvertGameToText(const ConvertOptions& options) {
    GameFileConverter converter;
    const auto write = [&](std::ostream& out, const std::string& outName) {
        return converter.WriteLinePairs(out, outName);
    };
    const std::string inName = InputName(options.input);
    if (!WholeGameFile::Holds(options.input)) {
        if (Status opened = converter.Open(options.input); !opened.ok()) return Report(opened.message, kReadError);
        const int written = WriteOutput(options.output, Refusal::kDuringOutput, write);
        if (written == kSuccess) WarnOfBytesAfterValueBlock(inName, converter.BytesAfterValueBlock());
        return written;
    }
    WholeGameFile input;
    if (Status read = input.Read(options.input); !read.ok()) return Report(read.message, kReadError);
    const Status opened = converter.Open(input.Bytes(), inName);
    if (input.Shrank()) return Report(ChangedWhileConverted(inName).message, kReadError);
    if (!opened.ok()) return Report(opened.message, kReadError);
    const auto writeWhole = [&](std::ostream& out, const std::string& outName) {
        const Status written = write(out, outName);
        return written.ok() && input.Shrank() ? ChangedWhileConverted(inName) : written;
    };
    const int written =
        !IsStandardStream(options.output)
            ? WriteOutput(options.output, Refusal::kBeforeOutput, writeWhole)
            : WriteOutput(options.output, Refusal::kBeforeOutput, [&](std::ostream& out, const std::string& outName) {
                  // The system copies each block out while the next one is made.
                  BackgroundWriter background(out);
                  std::ostream blocks(&background);
                  return writeWhole(blocks, outName);
              });
    if (written == kSuccess) WarnOfBytesAfterValueBlock(inName, converter.BytesAfterValueBlock());
    return written;
}

}  // namespace

int WriteStandardOutput(std::string_view bytes) {
    errno = 0;
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (std::cout) return kSuccess;
    return StandardOutputFailed();
}

int Convert(const ConvertOptions& options) try {
    const std::optional<Format> from = ChosenFormat(options.from, options.input);
    if (!from) return UnknownFormat(InputName(options.input), "--from");
    const std::optional<Format> to = ChosenFormat(options.to, options.output);
    if (!to) return UnknownFormat(OutputName(options.output), "--to");
    if (*from == Format::kGame && *to == Format::kText) return ConvertGameToText(options);
    if (*from == Format::kText && *to == Format::kGame) return ConvertTextToGame(options);
    return ConvertThroughTable(options, *from, *to);
} catch (const std::bad_alloc&) {
    return Report(NotEnoughMemoryMessage("load", InputName(options.input)), kReadError);
}

int CodesToTagsFilter() { return RunFilter(&CodesToTagsOnly); }
int TagsToCodesFilter() { return RunFilter(&TagsToCodes); }

int Info(const std::string& file, std::optional<Format> format) {
    const std::optional<Format> chosen = ChosenFormat(format, file);
    if (!chosen) return UnknownFormat(InputName(file), "--from");
    const std::string name = InputName(file);
    std::ostringstream out;
    Status described;
    try {
        described = *chosen == Format::kGame ? DescribeGameFile(file, name, out) : DescribeTextFile(file, name, out);
    } catch (const std::bad_alloc&) {
        described = Status::Fail(NotEnoughMemoryMessage("load", name));
    }
    if (const int written = WriteStandardOutput(out.view()); written != kSuccess) return written;
    return described.ok() ? kSuccess : Report(described.message, kReadError);
}

}  // namespace murvo::cli
