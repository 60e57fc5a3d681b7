// SPDX-License-Identifier: GPL-3.0-or-later
#include "XliffFile.h"

#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <unordered_set>

#include "FileMessages.h"

namespace murvo::exchange {

namespace {

constexpr const char* kNamespace = "urn:oasis:names:tc:xliff:document:1.2";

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
    cut = true;
    return kept;
}

int WriteToStream(void* context, const char* buffer, int length) {
    auto* out = static_cast<std::ostream*>(context);
    out->write(buffer, length);
    return *out ? length : -1;
}

struct WriterFree {
    void operator()(xmlTextWriter* writer) const { xmlFreeTextWriter(writer); }
};

// A unique id for the unit: its ID, or for a repeated one the ID and a number not yet taken.
std::string UniqueId(const std::string& id, std::unordered_set<std::string>& taken) {
    std::string unique = id;
    for (std::size_t number = 2; !taken.insert(unique).second; ++number) unique = id + "#" + std::to_string(number);
    return unique;
}

// XLIFF's target state for a review state.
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

bool WriteTarget(xmlTextWriterPtr writer, const ExchangeUnit& unit, bool& cut) {
    bool ok = xmlTextWriterStartElement(writer, Xml("target")) >= 0;
    if (unit.review) ok = ok && xmlTextWriterWriteAttribute(writer, Xml("state"), Xml(StateWord(*unit.review))) >= 0;
    ok = ok && xmlTextWriterWriteString(writer, Xml(ForXml(unit.target, cut))) >= 0;
    return ok && xmlTextWriterEndElement(writer) >= 0;
}

bool WriteUnit(xmlTextWriterPtr writer, const ExchangeUnit& unit, std::size_t index, bool asTemplate,
               std::unordered_set<std::string>& taken, std::vector<std::string>& warnings) {
    bool cut = false;
    const std::string id = ForXml(unit.id, cut);
    bool ok = xmlTextWriterStartElement(writer, Xml("trans-unit")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("id"), Xml(UniqueId(id, taken))) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("resname"), Xml(id)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("xml:space"), Xml("preserve")) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, Xml("source"), Xml(ForXml(unit.source, cut))) >= 0;
    if (!asTemplate) ok = ok && WriteTarget(writer, unit, cut);
    if (!unit.note.empty()) ok = ok && xmlTextWriterWriteElement(writer, Xml("note"), Xml(ForXml(unit.note, cut))) >= 0;
    ok = ok && xmlTextWriterEndElement(writer) >= 0;
    if (cut) warnings.push_back(UnitName(unit, index) + ": a control character, which XML cannot hold, is left out.");
    return ok;
}

std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, Xml(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string Content(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (content == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

bool IsElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, Xml(name));
}

enum class TargetState { kTranslated, kUntranslated, kFuzzy };

TargetState StateOf(const std::string& state) {
    if (state == "new" || state == "needs-translation") return TargetState::kUntranslated;
    if (state.starts_with("needs-")) return TargetState::kFuzzy;
    return TargetState::kTranslated;
}

ExchangeUnit UnitOf(xmlNodePtr transUnit) {
    ExchangeUnit unit;
    unit.id = Attribute(transUnit, "resname");
    if (unit.id.empty()) unit.id = Attribute(transUnit, "id");
    unit.line = static_cast<std::size_t>(xmlGetLineNo(transUnit));
    for (xmlNodePtr child = transUnit->children; child != nullptr; child = child->next) {
        if (IsElement(child, "source")) unit.source = Content(child);
        if (IsElement(child, "note")) unit.note = Content(child);
        if (!IsElement(child, "target")) continue;
        const std::string stateWord = Attribute(child, "state");
        unit.review = ReviewOf(stateWord);
        const TargetState state = StateOf(stateWord);
        if (state != TargetState::kUntranslated) unit.target = Content(child);
        unit.fuzzy = state == TargetState::kFuzzy;
    }
    return unit;
}

struct ReadContext {
    std::istream* in;
    bool failed = false;
};

int ReadFromStream(void* context, char* buffer, int length) {
    auto* read = static_cast<ReadContext*>(context);
    read->in->read(buffer, length);
    if (read->in->bad()) {
        read->failed = true;
        return -1;
    }
    return static_cast<int>(read->in->gcount());
}

int CloseNothing(void*) { return 0; }

struct ReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The parser's complaint, with its line, for the file's message.
struct ParseErrors {
    std::string first;
};

void OnParseError(void* context, xmlErrorPtr error) {
    auto* errors = static_cast<ParseErrors*>(context);
    if (!errors->first.empty() || error == nullptr) return;
    std::string text = error->message != nullptr ? error->message : "malformed XML";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    errors->first = "line " + std::to_string(error->line) + ": " + text;
}

}  // namespace

Status WriteXliff(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
                  std::vector<std::string>& warnings) {
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(WriteToStream, nullptr, &out, nullptr);
    if (buffer == nullptr) return CannotWrite(outName, "not enough memory");
    std::unique_ptr<xmlTextWriter, WriterFree> writer(xmlNewTextWriter(buffer));
    if (!writer) return CannotWrite(outName, "not enough memory");
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), Xml("  "));
    bool ok = xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr) >= 0;
    ok = ok && xmlTextWriterStartElementNS(writer.get(), nullptr, Xml("xliff"), Xml(kNamespace)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("version"), Xml("1.2")) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("file")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("original"), Xml(catalog.sourceName)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("source-language"), Xml("en")) >= 0;
    if (!catalog.language.empty())
        ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("target-language"), Xml(catalog.language)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("datatype"), Xml("plaintext")) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("body")) >= 0;
    std::unordered_set<std::string> taken;
    for (std::size_t index = 0; ok && index < catalog.units.size(); ++index)
        ok = WriteUnit(writer.get(), catalog.units[index], index, asTemplate, taken, warnings);
    ok = ok && xmlTextWriterEndDocument(writer.get()) >= 0;
    ok = ok && xmlTextWriterFlush(writer.get()) >= 0;
    if (!ok || !out) return CannotWrite(outName, SystemReason(errno, "write error"));
    return Status::Ok();
}

Status ReadXliff(std::istream& in, const std::string& inName, Catalog& catalog) {
    ReadContext context{&in};
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForIO(ReadFromStream, CloseNothing, &context, nullptr, nullptr, XML_PARSE_NONET));
    if (!reader) return CannotRead(inName, "not enough memory");
    ParseErrors errors;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), OnParseError, &errors);
    Catalog parsed;
    int step = xmlTextReaderRead(reader.get());
    while (step == 1) {
        const bool element = xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT;
        const xmlChar* name = xmlTextReaderConstLocalName(reader.get());
        if (element && xmlStrEqual(name, Xml("file")) && parsed.language.empty()) {
            if (xmlChar* language = xmlTextReaderGetAttribute(reader.get(), Xml("target-language"))) {
                parsed.language = reinterpret_cast<const char*>(language);
                xmlFree(language);
            }
        }
        if (element && xmlStrEqual(name, Xml("trans-unit"))) {
            xmlNodePtr unit = xmlTextReaderExpand(reader.get());
            if (unit == nullptr) break;
            parsed.units.push_back(UnitOf(unit));
            step = xmlTextReaderNext(reader.get());
            continue;
        }
        step = xmlTextReaderRead(reader.get());
    }
    if (context.failed) return ReadFailed(inName);
    if (step != 0 || !errors.first.empty())
        return CannotRead(inName, errors.first.empty() ? "it is not well-formed XML" : errors.first);
    catalog = std::move(parsed);
    return Status::Ok();
}

}  // namespace murvo::exchange
