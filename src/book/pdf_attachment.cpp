#include "book/pdf_attachment.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>

namespace sarvel::book {

std::string attach_file(const std::string& pdf, const std::string& name, const std::string& data,
                        const std::string& media_type, const std::string& description) {
    try {
        QPDF document;
        document.processMemoryFile(name.c_str(), pdf.data(), pdf.size());
        QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(document, data);
        stream.setSubtype(media_type);
        QPDFFileSpecObjectHelper entry = QPDFFileSpecObjectHelper::createFileSpec(document, name, stream);
        entry.setDescription(description);
        QPDFEmbeddedFileDocumentHelper(document).replaceEmbeddedFile(name, entry);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("prilog PDF-a: ") + e.what());
    }
}

}  // namespace sarvel::book
