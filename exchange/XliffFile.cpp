// SPDX-License-Identifier: GPL-3.0-or-later
#include "XliffFile.h"

#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "FileMessages.h"
#include "XmlStreamWriter.h"

namespace murvo::exchange {

namespace {

// Used for writing alone: the reader compares local names, so it also takes files with a prefix or
// another namespace.
constexpr const char* kNamespace = "urn:oasis:names:tc:xliff:document:1.2";

// libxml2 takes unsigned bytes ending in a zero. The pointer made from a std::string is valid only
// while that string lives, so a temporary may be passed straight into a call but its pointer must
// not be kept.
const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* Xml(const std::string& text) { return Xml(text.c_str()); }

// Whether XML 1.0 can hold the byte (UTF-8 continuation and lead bytes pass; the code pages
// give no character XML refuses beyond the C0 controls).
bool XmlHolds(unsigned char byte) { return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r'; }

// The text less what XML cannot hold; `cut` tells whether anything was left out.
std::string ForXml(const std::string& text, bool& cut) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return XmlHolds(static_cast<unsigned char>(c)); }))
        return text;
    std::string kept;
    for (char c : text)
        if (XmlHolds(static_cast<unsigned char>(c))) kept.push_back(c);
    // Set but never cleared, so one flag can gather the answer over several texts.
    cut = true;
    return kept;
}

// A name that may not be UTF-8 (a file name's bytes) as XML can hold it: each byte that is not
// part of a UTF-8 character becomes U+FFFD.
std::string NameForXml(const std::string& name) {
    bool cut = false;
    const std::string held = ForXml(name, cut);
    std::string valid;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(held.data());
    const auto length = static_cast<std::int32_t>(held.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 character = 0;
        U8_NEXT(bytes, at, length, character);
        if (character < 0) valid += "\xEF\xBF\xBD";
        else valid.append(held, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
    }
    return valid;
}

// XLIFF's target state for a project's review state.
const char* StateWord(ReviewState review) {
    switch (review) {
    case ReviewState::kUntranslated: return "needs-translation";
    case ReviewState::kDraft: return "translated";
    case ReviewState::kNeedsReview: return "needs-review-translation";
    case ReviewState::kApproved: return "final";
    }
    return "translated";
}

// The review state a target's state attribute names; none without one.
std::optional<ReviewState> ReviewOf(const std::string& state) {
    if (state.empty()) return std::nullopt;
    if (state == "final" || state == "signed-off") return ReviewState::kApproved;
    if (state == "new" || state == "needs-translation") return ReviewState::kUntranslated;
    if (state == "translated") return ReviewState::kDraft;
    return ReviewState::kNeedsReview;
}

// Whether the unit's translation is marked approved: a project's approval, else any translation
// that is not fuzzy.
bool Approved(const ExchangeUnit& unit) {
    if (unit.target.empty()) return false;
    return unit.review ? *unit.review == ReviewState::kApproved : !unit.fuzzy;
}

bool WriteTarget(xmlTextWriterPtr writer, const ExchangeUnit& unit, bool& cut) {
    const char* state = unit.review           ? StateWord(*unit.review)
                        : unit.target.empty() ? "needs-translation"
                        : unit.fuzzy          ? "needs-review-translation"
                                              : "translated";
    bool ok = xmlTextWriterStartElement(writer, Xml("target")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("state"), Xml(state)) >= 0;
    ok = ok && xmlTextWriterWriteString(writer, Xml(ForXml(unit.target, cut))) >= 0;
    return ok && xmlTextWriterFullEndElement(writer) >= 0;
}

bool WriteUnit(xmlTextWriterPtr writer, const ExchangeUnit& unit, std::size_t index, bool asTemplate,
               std::vector<std::string>& warnings) {
    bool cut = false;
    const std::string id = ForXml(unit.id, cut);
    bool ok = xmlTextWriterStartElement(writer, Xml("trans-unit")) >= 0;
    // The id is unique in the file: an ID of its own, or a later occurrence's marker.
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("id"), Xml(OccurrenceMarker(id, unit.occurrence))) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("resname"), Xml(id)) >= 0;
    if (!asTemplate && Approved(unit)) ok = ok && xmlTextWriterWriteAttribute(writer, Xml("approved"), Xml("yes")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("xml:space"), Xml("preserve")) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, Xml("source"), Xml(ForXml(unit.source, cut))) >= 0;
    if (!asTemplate) ok = ok && WriteTarget(writer, unit, cut);
    if (!unit.note.empty()) ok = ok && xmlTextWriterWriteElement(writer, Xml("note"), Xml(ForXml(unit.note, cut))) >= 0;
    ok = ok && xmlTextWriterEndElement(writer) >= 0;
    if (cut) warnings.push_back(UnitName(unit, index) + ": a control character, which XML cannot hold, is left out.");
    return ok;
}

bool IsXliffElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, Xml(name)) && node->ns != nullptr &&
           xmlStrEqual(node->ns->href, Xml(kNamespace));
}

enum class TargetState { kTranslated, kUntranslated, kFuzzy };

TargetState StateOf(const std::string& state) {
    // Must come before the prefix test, which would otherwise take "needs-translation" as fuzzy.
    // "needs-review-translation" is fuzzy, and no state at all counts as translated.
    if (state == "new" || state == "needs-translation") return TargetState::kUntranslated;
    if (state.starts_with("needs-")) return TargetState::kFuzzy;
    return TargetState::kTranslated;
}

struct ReadContext {
    std::istream* in;
    bool failed = false;
    std::uint64_t bytesRead = 0;
};

// The texts of a unit's elements and attributes, with the entities they refer to expanded
// within a budget, so that a few entities that refer to each other cannot take the memory.
class TextReader {
public:
    explicit TextReader(const ReadContext& context) : context_(context) {}

    // Appends the text of `first` and its siblings; false with Problem() telling why not.
    bool Append(xmlNodePtr first, std::string& text) { return AppendNodes(first, text, 0); }
    const std::string& Problem() const { return problem_; }

private:
    static constexpr std::uint64_t kLeastBudget = std::uint64_t{1} << 20;
    static constexpr int kDeepestEntity = 40;

    std::uint64_t Budget() const { return std::max(kLeastBudget, context_.bytesRead * 4); }

    bool AppendNodes(xmlNodePtr node, std::string& text, int depth) {
        for (; node != nullptr; node = node->next)
            if (!AppendNode(node, text, depth)) return false;
        return true;
    }

    bool AppendNode(xmlNodePtr node, std::string& text, int depth) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: {
            if (node->content == nullptr) return true;
            const std::string_view content(reinterpret_cast<const char*>(node->content));
            if (depth > 0 && (expanded_ += content.size()) > Budget()) {
                problem_ = "its entities expand past " + std::to_string(Budget()) +
                           " bytes, the most a file of this size may expand to, and are not read";
                return false;
            }
            text.append(content);
            return true;
        }
        case XML_ENTITY_REF_NODE: return AppendEntity(node, text, depth);
        case XML_ELEMENT_NODE: return AppendElement(node, text, depth);
        default: return true;  // comments and processing instructions hold no text
        }
    }

    bool AppendEntity(xmlNodePtr reference, std::string& text, int depth) {
        const std::string name = "&" + std::string(reinterpret_cast<const char*>(reference->name)) + ";";
        const xmlEntityPtr entity = xmlGetDocEntity(reference->doc, reference->name);
        if (entity == nullptr) {
            problem_ = "it refers to the entity " + name + ", which is not defined";
            return false;
        }
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY) {
            problem_ = "it refers to the external entity " + name + ", which is not read";
            return false;
        }
        if (depth >= kDeepestEntity) {
            problem_ = "its entity " + name + " is nested too deep";
            return false;
        }
        if (entity->children != nullptr) return AppendNodes(entity->children, text, depth + 1);
        // An entity not parsed as content holds its text as it was declared.
        const std::string_view content(entity->content != nullptr ? reinterpret_cast<const char*>(entity->content)
                                                                  : "");
        if (content.find_first_of("<&") != std::string_view::npos) {
            problem_ = "its entity " + name + " cannot be read here";
            return false;
        }
        xmlNode plain{};
        plain.type = XML_TEXT_NODE;
        plain.content = entity->content;
        return AppendNode(&plain, text, depth + 1);
    }

    bool AppendElement(xmlNodePtr element, std::string& text, int depth) {
        // Marks around text (a group, a marked span) keep the text they hold.
        if (IsXliffElement(element, "g") || IsXliffElement(element, "mrk"))
            return AppendNodes(element->children, text, depth);
        const std::string name(reinterpret_cast<const char*>(element->name));
        problem_ = "it holds the inline element <" + name + ">, which has no text that can be placed in the table";
        return false;
    }

    const ReadContext& context_;
    std::uint64_t expanded_ = 0;
    std::string problem_;
};

// The text of the attribute `name`, with its entities; false when absent, `problem` set when
// it cannot be read.
bool AttributeText(xmlNodePtr node, const char* name, TextReader& texts, std::string& text, bool& readable) {
    text.clear();
    const xmlAttrPtr attribute = xmlHasNsProp(node, Xml(name), nullptr);
    if (attribute == nullptr) return false;
    readable = texts.Append(attribute->children, text) && readable;
    return true;
}

// The occurrence an id names beside the unit's resname: its marker, or the "ID#N" that ids of
// repeated IDs once were.
std::size_t OccurrenceOfId(const std::string& id, const std::string& resname) {
    std::string marked;
    std::size_t occurrence = 0;
    SplitMarker(id, marked, occurrence);
    if (marked == resname) return occurrence;
    if (id.size() > resname.size() + 1 && id.starts_with(resname) && id[resname.size()] == '#') {
        SplitMarker(resname + "\n" + id.substr(resname.size()), marked, occurrence);
        if (marked == resname) return occurrence;
    }
    return 0;
}

std::string StateAttribute(xmlNodePtr target) {
    xmlChar* value = xmlGetNoNsProp(target, Xml("state"));
    if (value == nullptr) return {};
    std::string state(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return state;
}

// The unit a trans-unit holds, or the reason it cannot be read.
Status UnitOf(xmlNodePtr transUnit, std::size_t index, TextReader& texts, const std::string& inName,
              ExchangeUnit& unit) {
    unit.line = static_cast<std::size_t>(xmlGetLineNo(transUnit));
    bool readable = true;
    std::string id;
    const bool hasId = AttributeText(transUnit, "id", texts, id, readable);
    if (AttributeText(transUnit, "resname", texts, unit.id, readable)) {
        if (hasId) unit.occurrence = OccurrenceOfId(id, unit.id);
    } else {
        SplitMarker(id, unit.id, unit.occurrence);
    }
    unit.hasSource = false;
    for (xmlNodePtr child = transUnit->children; readable && child != nullptr; child = child->next) {
        if (IsXliffElement(child, "source")) {
            unit.hasSource = true;
            unit.source.clear();
            readable = texts.Append(child->children, unit.source);
        }
        if (IsXliffElement(child, "note")) {
            unit.note.clear();
            readable = texts.Append(child->children, unit.note);
        }
        if (!IsXliffElement(child, "target")) continue;
        const std::string stateWord = StateAttribute(child);
        unit.review = ReviewOf(stateWord);
        const TargetState state = StateOf(stateWord);
        unit.target.clear();
        readable = texts.Append(child->children, unit.target);
        if (state == TargetState::kUntranslated) unit.target.clear();
        unit.fuzzy = state == TargetState::kFuzzy;
    }
    if (readable) return Status::Ok();
    return CannotRead(inName, UnitName(unit, index) + ": " + texts.Problem());
}

int ReadFromStream(void* context, char* buffer, int length) {
    auto* read = static_cast<ReadContext*>(context);
    read->in->read(buffer, length);
    if (read->in->bad()) {
        read->failed = true;
        return -1;
    }
    read->bytesRead += static_cast<std::uint64_t>(read->in->gcount());
    return static_cast<int>(read->in->gcount());
}

int CloseNothing(void*) { return 0; }

struct ReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The first complaint of the parser or of libxml2 at large (an allocation that failed), with its
// line, for the file's message.
struct ParseErrors {
    std::string first;
};

void OnParseError(void* context, xmlErrorPtr error) {
    auto* errors = static_cast<ParseErrors*>(context);
    if (!errors->first.empty() || error == nullptr) return;
    std::string text = error->message != nullptr ? error->message : "malformed XML";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (error->code == XML_ERR_NO_MEMORY) text = "not enough memory";
    errors->first = error->line > 0 ? "line " + std::to_string(error->line) + ": " + text : text;
}

// Sends every error libxml2 reports on this thread to `errors` while it lives.
class LibraryErrors {
public:
    explicit LibraryErrors(ParseErrors& errors)
        : oldContext_(xmlStructuredErrorContext), oldHandler_(xmlStructuredError) {
        xmlSetStructuredErrorFunc(&errors, OnParseError);
    }
    ~LibraryErrors() { xmlSetStructuredErrorFunc(oldContext_, oldHandler_); }
    LibraryErrors(const LibraryErrors&) = delete;
    LibraryErrors& operator=(const LibraryErrors&) = delete;

private:
    void* oldContext_;
    xmlStructuredErrorFunc oldHandler_;
};

constexpr const char* kXliff2Namespace = "urn:oasis:names:tc:xliff:document:2.0";

// Why the root element is not that of an XLIFF 1.2 file, or empty when it is.
std::string RootProblem(xmlTextReaderPtr reader) {
    const auto text = [](const xmlChar* value) {
        return std::string(value != nullptr ? reinterpret_cast<const char*>(value) : "");
    };
    const std::string name = text(xmlTextReaderConstLocalName(reader));
    const std::string space = text(xmlTextReaderConstNamespaceUri(reader));
    if (name == "xliff" && space == kNamespace) return {};
    std::string version;
    if (xmlChar* value = xmlTextReaderGetAttribute(reader, Xml("version"))) {
        version = text(value);
        xmlFree(value);
    }
    if (space == kXliff2Namespace || (name == "xliff" && version.starts_with("2")))
        return "it is XLIFF " + (version.empty() ? std::string("2.0") : version) +
               ", which is not supported; export it as XLIFF 1.2";
    std::string what = "<" + name + ">" + (space.empty() ? std::string() : " in the namespace " + space);
    if (name == "xliff") return "it is not an XLIFF 1.2 file: its root element is " + what;
    return "it is not an XLIFF file: its root element is " + what;
}

}  // namespace

Status WriteXliff(std::ostream& out, const CatalogHeader& catalog, UnitSource& units, bool asTemplate,
                  const std::string& outName, std::vector<std::string>& warnings) {
    // libxml2 tells of a failed write or allocation here, not on standard error, until the
    // writer is freed.
    ParseErrors errors;
    const LibraryErrors libraryErrors(errors);
    const XmlStreamWriter writer = IndentedXmlWriterTo(out);
    if (!writer) throw std::bad_alloc();
    bool ok = xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr) >= 0;
    ok = ok && xmlTextWriterStartElementNS(writer.get(), nullptr, Xml("xliff"), Xml(kNamespace)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("version"), Xml("1.2")) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("file")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("original"), Xml(NameForXml(catalog.sourceName))) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("source-language"), Xml("en")) >= 0;
    if (!catalog.language.empty())
        ok = ok &&
             xmlTextWriterWriteAttribute(writer.get(), Xml("target-language"), Xml(NameForXml(catalog.language))) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("datatype"), Xml("plaintext")) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("body")) >= 0;
    errno = 0;
    std::size_t index = 0;
    for (std::span<const ExchangeUnit> batch = units.Next(kUnitBatch); ok && !batch.empty();
         batch = units.Next(kUnitBatch))
        for (std::size_t at = 0; ok && at < batch.size(); ++at)
            ok = WriteUnit(writer.get(), batch[at], index++, asTemplate, warnings);
    ok = ok && xmlTextWriterEndDocument(writer.get()) >= 0;
    ok = ok && xmlTextWriterFlush(writer.get()) >= 0;
    // The writer fails alike when the stream refuses a byte and when it runs out of memory.
    if (!ok && out && (errno == ENOMEM || errors.first.ends_with("not enough memory"))) throw std::bad_alloc();
    if (!ok || !out) return CannotWrite(outName, SystemReason(errno, "write error"));
    return Status::Ok();
}

Status WriteXliff(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
                  std::vector<std::string>& warnings) {
    HeldUnits units(catalog);
    return WriteXliff(out, catalog, units, asTemplate, outName, warnings);
}

Status ReadXliff(std::istream& in, const std::string& inName, Catalog& catalog) {
    return ReadIntoCatalog(catalog, [&](UnitSink& units) { return ReadXliff(in, inName, units); });
}

Status ReadXliff(std::istream& in, const std::string& inName, UnitSink& units) {
    ReadContext context{&in};
    ParseErrors errors;
    const LibraryErrors libraryErrors(errors);
    // Texts of any length the game holds; the entities they refer to are expanded by TextReader,
    // within its own budget, never by the parser.
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForIO(ReadFromStream, CloseNothing, &context, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE));
    if (!reader) throw std::bad_alloc();
    xmlTextReaderSetStructuredErrorHandler(reader.get(), OnParseError, &errors);
    TextReader texts(context);
    bool languageSeen = false;
    std::size_t unitCount = 0;
    // The failure as the file's message.
    const auto failed = [&] {
        if (context.failed) return ReadFailed(inName);
        if (errors.first.ends_with("not enough memory")) throw std::bad_alloc();
        return CannotRead(inName, errors.first.empty() ? "it is not well-formed XML" : errors.first);
    };
    bool rootSeen = false;
    int step = xmlTextReaderRead(reader.get());
    while (step == 1 && errors.first.empty()) {
        const bool element = xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT;
        if (element && !rootSeen) {
            rootSeen = true;
            if (std::string problem = RootProblem(reader.get()); !problem.empty()) return CannotRead(inName, problem);
        }
        const xmlChar* name = xmlTextReaderConstLocalName(reader.get());
        const bool inXliff = element && xmlStrEqual(xmlTextReaderConstNamespaceUri(reader.get()), Xml(kNamespace));
        if (inXliff && xmlStrEqual(name, Xml("file")) && !languageSeen) {
            if (xmlChar* language = xmlTextReaderGetAttribute(reader.get(), Xml("target-language"))) {
                languageSeen = *language != 0;
                units.SetLanguage(reinterpret_cast<const char*>(language));
                xmlFree(language);
            }
        }
        if (inXliff && xmlStrEqual(name, Xml("trans-unit"))) {
            xmlNodePtr node = xmlTextReaderExpand(reader.get());
            // The parser reads ahead: its complaint names a line, perhaps of a later unit.
            if (node == nullptr || !errors.first.empty()) return failed();
            ExchangeUnit unit;
            if (Status read = UnitOf(node, unitCount++, texts, inName, unit); !read.ok()) return read;
            if (Status taken = units.Take(std::move(unit)); !taken.ok()) return taken;
            step = xmlTextReaderNext(reader.get());
            continue;
        }
        step = xmlTextReaderRead(reader.get());
    }
    if (!context.failed && context.bytesRead == 0)
        return CannotRead(inName, "it is empty; an XLIFF file has an xliff element");
    if (context.failed || step != 0 || !errors.first.empty()) return failed();
    if (!rootSeen) return CannotRead(inName, "it has no xliff element");
    return Status::Ok();
}

}  // namespace murvo::exchange
