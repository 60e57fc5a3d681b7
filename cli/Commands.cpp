#include "Commands.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <sstream>

#include "AtomicFile.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "Markup.h"
#include "StringTable.h"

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

using Producer = std::function<Status(std::ostream& out, const std::string& outName)>;

// Writes the whole result or nothing: a file atomically, standard output only once the
// result is complete. A producer's refusal is a format error, a stream's failure a write error.
int WriteOutput(const std::string& argument, const Producer& produce) {
    const std::string name = OutputName(argument);
    bool refused = false;
    const auto run = [&](std::ostream& out) {
        Status produced = produce(out, name);
        refused = !produced.ok() && out.good();
        return produced;
    };
    if (IsStandardStream(argument)) {
        std::ostringstream result;
        if (Status produced = run(result); !produced.ok()) return Report(produced.message, kReadError);
        const std::string_view bytes = result.view();
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        return std::cout ? kSuccess : Report("Cannot write standard output: write error.", kWriteError);
    }
    if (Status written = WriteFileAtomically(argument, run); !written.ok())
        return Report(written.message, refused ? kReadError : kWriteError);
    return kSuccess;
}

std::uint32_t CountOf(const StringTable& table) { return static_cast<std::uint32_t>(table.GetItemCount()); }

Status LoadGameTable(std::string_view bytes, const std::string& name, StringTable& table,
                     GameTableHeader* header = nullptr) {
    return ReadGameTable(
        bytes, name,
        [&](std::uint32_t, std::string_view id, std::string_view value) {
            const int row = table.InsertItem(table.GetItemCount(), id);
            table.SetItemText(row, StringTable::kValueColumn, value);
        },
        header);
}

std::string LastLineLeftOutWarning(const std::string& name) {
    return name + " has an odd number of CR bytes, so its last line was left out.";
}

// The editor's two-pass loader, with its refusal.
Status LoadLinePairs(std::string bytes, const std::string& name, StringTable& table, bool& lastLineLeftOut) {
    return murvo::LoadLinePairs(std::move(bytes), name, table, &lastLineLeftOut);
}

std::optional<Format> ChosenFormat(const std::optional<Format>& given, const std::string& argument) {
    return given ? given : FormatOfName(argument);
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

void PrintLongest(const StringTable& table) {
    Longest id;
    Longest value;
    for (int row = 0; row < table.GetItemCount(); ++row) {
        const std::string_view rowId = table.PeekItemText(row, StringTable::kIdColumn);
        id.Offer(static_cast<std::size_t>(row), rowId, rowId.size());
        value.Offer(static_cast<std::size_t>(row), rowId, table.PeekItemText(row, StringTable::kValueColumn).size());
    }
    std::cout << "longest ID: " << id.Describe() << '\n' << "longest Value: " << value.Describe() << '\n';
}

int GameFileInfo(std::string_view bytes, const std::string& name) {
    StringTable table;
    GameTableHeader header;
    const Status loaded = LoadGameTable(bytes, name, table, &header);
    std::cout << "format: game string table\n";
    if (bytes.size() >= sizeof(std::uint32_t) * 3) {
        std::cout << "entries: " << header.entryCount << '\n'
                  << "ID block: " << header.idBlockSize << " bytes\n"
                  << "Value block: " << header.valueBlockSize << " bytes\n";
    }
    if (!loaded.ok()) {
        std::cout << "problem: " << loaded.message << '\n';
        return kReadError;
    }
    PrintLongest(table);
    std::cout << "problems: none\n";
    return kSuccess;
}

int TextFileInfo(std::string bytes, const std::string& name) {
    StringTable table;
    const std::size_t size = bytes.size();
    bool lastLineLeftOut = false;
    const Status loaded = LoadLinePairs(std::move(bytes), name, table, lastLineLeftOut);
    std::cout << "format: line-pair text\n"
              << "size: " << size << " bytes\n";
    if (!loaded.ok()) {
        std::cout << "problem: " << loaded.message << '\n';
        return kReadError;
    }
    std::cout << "entries: " << table.GetItemCount() << '\n';
    PrintLongest(table);
    std::string why;
    const int unwritable = FirstUnwritableGameRow(table, CountOf(table), &why);
    if (lastLineLeftOut) std::cout << "warning: " << LastLineLeftOutWarning(name) << '\n';
    if (unwritable >= 0)
        std::cout << "warning: it cannot become a game file: "
                  << EntryName(static_cast<std::size_t>(unwritable),
                               table.PeekItemText(unwritable, StringTable::kIdColumn))
                  << ' ' << why << ".\n";
    if (!lastLineLeftOut && unwritable < 0) std::cout << "problems: none\n";
    return kSuccess;
}

int RunFilter(std::string (*convert)(std::string_view)) {
    std::string bytes;
    if (Status read = ReadWholeStream(std::cin, "standard input", bytes); !read.ok())
        return Report(read.message, kReadError);
    const std::string converted = convert(bytes);
    std::cout.write(converted.data(), static_cast<std::streamsize>(converted.size()));
    std::cout.flush();
    return std::cout ? kSuccess : Report("Cannot write standard output: write error.", kWriteError);
}

std::string CodesToTagsOnly(std::string_view bytes) { return CodesToTags(bytes); }

}  // namespace

std::optional<Format> FormatOfName(const std::string& name) {
    if (name.size() < 4) return std::nullopt;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".bin") return Format::kGame;
    if (extension == ".txt") return Format::kText;
    return std::nullopt;
}

int Convert(const ConvertOptions& options) {
    const std::optional<Format> from = ChosenFormat(options.from, options.input);
    if (!from) return UnknownFormat(InputName(options.input), "--from");
    const std::optional<Format> to = ChosenFormat(options.to, options.output);
    if (!to) return UnknownFormat(OutputName(options.output), "--to");

    // The editor's own road from a game file to text, without building a table.
    if (*from == Format::kGame && *to == Format::kText && !IsStandardStream(options.input)) {
        GameFileConverter converter;
        if (Status opened = converter.Open(options.input); !opened.ok()) return Report(opened.message, kReadError);
        return WriteOutput(options.output, [&](std::ostream& out, const std::string& outName) {
            return converter.WriteLinePairs(out, outName);
        });
    }

    std::string bytes;
    if (Status read = ReadInput(options.input, bytes); !read.ok()) return Report(read.message, kReadError);
    const std::string inName = InputName(options.input);
    if (*from == Format::kGame && *to == Format::kText)
        return WriteOutput(options.output, [&](std::ostream& out, const std::string& outName) {
            return WriteGameTableAsLinePairs(bytes, inName, out, outName);
        });

    StringTable table;
    bool lastLineLeftOut = false;
    const Status loaded = *from == Format::kGame ? LoadGameTable(bytes, inName, table)
                                                 : LoadLinePairs(std::move(bytes), inName, table, lastLineLeftOut);
    if (!loaded.ok()) return Report(loaded.message, kReadError);
    if (lastLineLeftOut) std::cerr << "murvo: warning: " << LastLineLeftOutWarning(inName) << '\n';
    std::string().swap(bytes);
    return WriteOutput(options.output, [&](std::ostream& out, const std::string& outName) {
        return *to == Format::kGame ? WriteGameTable(out, table, CountOf(table), outName)
                                    : WriteLinePairs(out, table, CountOf(table), outName);
    });
}

int CodesToTagsFilter() { return RunFilter(&CodesToTagsOnly); }
int TagsToCodesFilter() { return RunFilter(&TagsToCodes); }

int Info(const std::string& file, std::optional<Format> format) {
    const std::optional<Format> chosen = ChosenFormat(format, file);
    if (!chosen) return UnknownFormat(InputName(file), "--from");
    std::string bytes;
    if (Status read = ReadInput(file, bytes); !read.ok()) return Report(read.message, kReadError);
    const std::string name = InputName(file);
    std::cout << "file: " << name << '\n';
    return *chosen == Format::kGame ? GameFileInfo(bytes, name) : TextFileInfo(std::move(bytes), name);
}

}  // namespace murvo::cli
