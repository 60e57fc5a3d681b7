// SPDX-License-Identifier: GPL-3.0-or-later
#include "PoFile.h"

#include <gettext-po.h>
#include <unicode/ucnv.h>

#include <cerrno>
#include <csetjmp>
#include <memory>
#include <optional>
#include <unordered_map>

#include "AsciiCase.h"
#include "FileMessages.h"
#include "SpoolFile.h"

namespace murvo::exchange {

namespace {

constexpr std::size_t kListedErrors = 10;

// What libgettextpo reported during one call, and where to go on a fatal error, after which it
// must not be returned to.
struct PoProblems {
    std::string shownName;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::jmp_buf fatal;
};

PoProblems* g_problems = nullptr;

void Record(int severity, const char* filename, std::size_t line, const char* text) {
    std::string where = g_problems->shownName;
    if (filename != nullptr && line != static_cast<std::size_t>(-1)) where += ": line " + std::to_string(line);
    std::string message = where + ": " + (text != nullptr ? text : "error");
    while (!message.empty() && message.back() == '\n') message.pop_back();
    (severity == PO_SEVERITY_WARNING ? g_problems->warnings : g_problems->errors).push_back(std::move(message));
}

void OnProblem(int severity, po_message_t, const char* filename, std::size_t line, std::size_t, int, const char* text) {
    Record(severity, filename, line, text);
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(g_problems->fatal, 1);
}

void OnProblemPair(int severity, po_message_t, const char* filename1, std::size_t line1, std::size_t, int,
                   const char* text1, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
    OnProblem(severity, nullptr, filename1, line1, 0, 0, text1);
}

const po_xerror_handler kHandler{OnProblem, OnProblemPair};

// Runs one libgettextpo call with `problems` collecting its reports; false when it gave up.
// Nothing with a destructor may live in this frame between setjmp and the call's end.
template <typename Call>
bool Guarded(PoProblems& problems, Call call) {
    g_problems = &problems;
    if (setjmp(problems.fatal) != 0) {
        g_problems = nullptr;
        return false;
    }
    call();
    g_problems = nullptr;
    return true;
}

Status Failure(const char* verb, const std::string& name, const PoProblems& problems) {
    std::string message = std::string("Cannot ") + verb + " " + name + ":";
    for (std::size_t i = 0; i < problems.errors.size() && i < kListedErrors; ++i) message += "\n" + problems.errors[i];
    if (problems.errors.empty()) message += " libgettextpo gave up.";
    return Status::Fail(message);
}

struct FileFree {
    void operator()(po_file* file) const { po_file_free(file); }
};
using PoFileHandle = std::unique_ptr<po_file, FileFree>;

std::string Header(const Catalog& catalog) {
    std::string header = "Project-Id-Version: " + catalog.sourceName + "\n";
    header += "PO-Revision-Date: \nLast-Translator: \nLanguage-Team: \n";
    header += "Language: " + catalog.language + "\n";
    header += "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
    return header;
}

// A text without NUL, which a PO string cannot hold.
const char* WithoutNul(const std::string& text, std::string& kept, bool& cut) {
    if (text.find('\0') == std::string::npos) return text.c_str();
    kept = text;
    std::erase(kept, '\0');
    cut = true;
    return kept.c_str();
}

void AddMessage(po_message_iterator_t iterator, const ExchangeUnit& unit, std::size_t index, std::size_t occurrence,
                bool asTemplate, std::vector<std::string>& warnings) {
    std::string context = unit.id;
    if (occurrence > 0) context += "\n#" + std::to_string(occurrence + 1);
    std::string kept[3];
    bool cut = false;
    po_message_t message = po_message_create();
    po_message_set_msgctxt(message, WithoutNul(context, kept[0], cut));
    po_message_set_msgid(message, WithoutNul(unit.source, kept[1], cut));
    po_message_set_msgstr(message, asTemplate ? "" : WithoutNul(unit.target, kept[2], cut));
    if (!unit.note.empty()) po_message_set_comments(message, unit.note.c_str());
    if (!asTemplate && unit.fuzzy) po_message_set_fuzzy(message, 1);
    po_message_insert(iterator, message);
    if (cut) warnings.push_back(UnitName(unit, index) + ": a NUL byte, which PO cannot hold, is left out.");
}

// Converts the texts of a PO file in another charset to UTF-8.
class CharsetConverter {
public:
    Status Open(const std::string& charset, const std::string& name) {
        if (charset.empty() || EqualsIgnoringCase(charset, "UTF-8") || EqualsIgnoringCase(charset, "CHARSET") ||
            EqualsIgnoringCase(charset, "ASCII"))
            return Status::Ok();
        UErrorCode error = U_ZERO_ERROR;
        converter_ = ucnv_open(charset.c_str(), &error);
        if (U_FAILURE(error)) {
            converter_ = nullptr;
            return CannotRead(name, "its header names the charset " + charset + ", which is not known");
        }
        return Status::Ok();
    }
    ~CharsetConverter() {
        if (converter_ != nullptr) ucnv_close(converter_);
    }
    std::string ToUtf8(const char* text) const {
        if (converter_ == nullptr || text == nullptr) return text != nullptr ? text : "";
        const std::string_view in(text);
        std::string out(in.size() * 3 + 4, '\0');
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length =
            ucnv_convert("UTF-8", ucnv_getName(converter_, &error), out.data(), static_cast<int32_t>(out.size()),
                         in.data(), static_cast<int32_t>(in.size()), &error);
        out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
        return out;
    }

private:
    static bool EqualsIgnoringCase(const std::string& a, const char* b) {
        return a.size() == std::char_traits<char>::length(b) && EndsWithIgnoringCase(a, b);
    }
    UConverter* converter_ = nullptr;
};

// The value of header field `field` ("Language"), or empty.
std::string HeaderField(const std::string& header, const std::string& field) {
    const std::string start = field + ":";
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string::npos) end = header.size();
        const std::string_view line(header.data() + at, end - at);
        if (line.starts_with(start)) {
            std::string_view value = line.substr(start.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            return std::string(value);
        }
        at = end + 1;
    }
    return {};
}

std::string CharsetOf(const std::string& header) {
    const std::string contentType = HeaderField(header, "Content-Type");
    const std::size_t at = contentType.find("charset=");
    if (at == std::string::npos) return {};
    std::string charset = contentType.substr(at + 8);
    const std::size_t end = charset.find_first_of("; ");
    return end == std::string::npos ? charset : charset.substr(0, end);
}

// The translator's comment without the line end the library gives its last line.
std::string TranslatorComment(std::string comment) {
    if (!comment.empty() && comment.back() == '\n') comment.pop_back();
    return comment;
}

Status ReadMessages(po_file_t file, const std::string& inName, Catalog& catalog, std::vector<std::string>& warnings) {
    CharsetConverter charset;
    for (const char* const* domain = po_file_domains(file); *domain != nullptr; ++domain) {
        po_message_iterator_t iterator = po_message_iterator(file, *domain);
        while (po_message_t message = po_next_message(iterator)) {
            if (po_message_is_obsolete(message)) continue;
            const char* context = po_message_msgctxt(message);
            const char* msgid = po_message_msgid(message);
            if (context == nullptr && *msgid == '\0') {
                const std::string header = po_message_msgstr(message);
                catalog.language = HeaderField(header, "Language");
                if (Status opened = charset.Open(CharsetOf(header), inName); !opened.ok()) {
                    po_message_iterator_free(iterator);
                    return opened;
                }
                continue;
            }
            if (context == nullptr) {
                warnings.push_back(inName + ": the message \"" + charset.ToUtf8(msgid) +
                                   "\" has no msgctxt, which holds the ID, and is left out.");
                continue;
            }
            ExchangeUnit unit;
            unit.id = charset.ToUtf8(context);
            unit.id.resize(std::min(unit.id.size(), unit.id.find('\n')));
            unit.source = charset.ToUtf8(msgid);
            const char* msgstr = po_message_msgid_plural(message) != nullptr ? po_message_msgstr_plural(message, 0)
                                                                             : po_message_msgstr(message);
            unit.target = charset.ToUtf8(msgstr);
            unit.fuzzy = po_message_is_fuzzy(message) != 0;
            unit.note = TranslatorComment(charset.ToUtf8(po_message_comments(message)));
            catalog.units.push_back(std::move(unit));
        }
        po_message_iterator_free(iterator);
    }
    return Status::Ok();
}

}  // namespace

Status WritePo(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
               std::vector<std::string>& warnings) {
    // The library writes only files it names; the spool is closed for it to write.
    SpoolFile scratch;
    if (Status created = scratch.Create(); !created.ok()) return created;
    if (Status closed = scratch.FinishWriting(); !closed.ok()) return closed;
    PoFileHandle file(po_file_create());
    po_message_iterator_t iterator = po_message_iterator(file.get(), nullptr);
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(catalog).c_str());
    po_message_insert(iterator, header);
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(catalog.units.size());
    for (std::size_t index = 0; index < catalog.units.size(); ++index) {
        const ExchangeUnit& unit = catalog.units[index];
        AddMessage(iterator, unit, index, seen[unit.id]++, asTemplate, warnings);
    }
    po_message_iterator_free(iterator);
    PoProblems problems;
    problems.shownName = outName;
    const std::string path = scratch.Path().string();
    po_file_t written = nullptr;
    const bool finished = Guarded(problems, [&] { written = po_file_write(file.get(), path.c_str(), &kHandler); });
    if (!finished || written == nullptr || !problems.errors.empty()) return Failure("write", outName, problems);
    errno = 0;
    if (Status copied = scratch.CopyTo(out); !copied.ok()) return copied;
    if (!out) return CannotWrite(outName, SystemReason(errno, "write error"));
    return Status::Ok();
}

Status ReadPoFile(const std::filesystem::path& file, const std::string& inName, Catalog& catalog,
                  std::vector<std::string>& warnings) {
    PoProblems problems;
    problems.shownName = inName;
    const std::string path = file.string();
    po_file_t read = nullptr;
    errno = 0;
    const bool finished = Guarded(problems, [&] { read = po_file_read(path.c_str(), &kHandler); });
    if (finished && read == nullptr) return CannotRead(inName, SystemReason(errno, "cannot open it"));
    PoFileHandle owned(read);
    if (!finished || !problems.errors.empty()) return Failure("read", inName, problems);
    warnings.insert(warnings.end(), problems.warnings.begin(), problems.warnings.end());
    Catalog parsed;
    if (Status messages = ReadMessages(read, inName, parsed, warnings); !messages.ok()) return messages;
    catalog = std::move(parsed);
    return Status::Ok();
}

Status ReadPo(std::istream& in, const std::string& inName, Catalog& catalog, std::vector<std::string>& warnings) {
    SpoolFile scratch;
    if (Status created = scratch.Create(); !created.ok()) return created;
    if (Status taken = scratch.Take(in, inName); !taken.ok()) return taken;
    if (Status written = scratch.FinishWriting(); !written.ok()) return written;
    return ReadPoFile(scratch.Path(), inName, catalog, warnings);
}

}  // namespace murvo::exchange
