// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A libxml2 text writer onto a C++ stream, indented by two spaces: the writer of every XML file
// we write (XLIFF, TMX, TBX). A failed write of the stream fails the writer's next call.
#include <libxml/xmlwriter.h>

#include <memory>
#include <ostream>

namespace murvo::exchange {

struct XmlWriterFree {
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
};
using XmlStreamWriter = std::unique_ptr<xmlTextWriter, XmlWriterFree>;

// Null when there was not memory enough to make it.
XmlStreamWriter IndentedXmlWriterTo(std::ostream& out);

}  // namespace murvo::exchange
