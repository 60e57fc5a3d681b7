// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlStreamWriter.h"

namespace murvo::exchange {

namespace {

int WriteToStream(void* context, const char* buffer, int length) {
    auto* out = static_cast<std::ostream*>(context);
    out->write(buffer, length);
    return *out ? length : -1;
}

}  // namespace

XmlStreamWriter IndentedXmlWriterTo(std::ostream& out) {
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(WriteToStream, nullptr, &out, nullptr);
    if (buffer == nullptr) return nullptr;
    // The writer owns the buffer once it is made; a writer that cannot be made leaves it to us.
    XmlStreamWriter writer(xmlNewTextWriter(buffer));
    if (!writer) {
        xmlOutputBufferClose(buffer);
        return nullptr;
    }
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), reinterpret_cast<const xmlChar*>("  "));
    return writer;
}

}  // namespace murvo::exchange
