/*
 * Reworks a finished PDF in memory through libqpdf. finish_pdf loads the bytes into one QPDF
 * object, which the helpers change in turn before it is written out again. The page move must come
 * before the outline, because bookmarks look up their pages by the numbers that hold after it.
 * Failures derived from std::exception leave as std::runtime_error with a common prefix.
 * attach_file takes the same path with no move and an empty outline.
 */
#include "book/pdf_attachment.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>

namespace sarvel::book {
namespace {

// Moves the last page to the place given (from 1).
void move_last_page(QPDF& document, int place) {
    QPDFPageDocumentHelper pages(document);
    std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    if (place < 1 || static_cast<std::size_t>(place) > all.size()) throw std::runtime_error("strana van knjige");
    // The last page is already in place. Returning here also means that the page used as the
    // reference below is never the one being removed.
    if (static_cast<std::size_t>(place) == all.size()) return;
    QPDFPageObjectHelper last = all.back();
    pages.removePage(last);
    // The list was taken before the removal, so this index still names the page that stood at the
    // wanted place, and the moved page goes in front of it. With five pages and place 2 the order
    // becomes 1, 5, 2, 3, 4.
    pages.addPageAt(last, true, all[static_cast<std::size_t>(place - 1)]);
}

// The outline as a flat list of entries, each opening its page whole.
void set_outline(QPDF& document, const std::vector<OutlineEntry>& entries) {
    // Beyond this point there is at least one entry, which front() and back() below rely on.
    if (entries.empty()) return;
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    // The outline and its items point at one another, so they must be indirect objects that can be
    // referred to in a cycle.
    QPDFObjectHandle outlines = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    for (const OutlineEntry& e : entries) {
        if (e.page < 1 || static_cast<std::size_t>(e.page) > pages.size()) throw std::runtime_error("strana van knjige");
        QPDFObjectHandle item = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title));
        item.replaceKey("/Parent", outlines);
        QPDFObjectHandle dest = QPDFObjectHandle::newArray();
        dest.appendItem(pages[static_cast<std::size_t>(e.page - 1)].getObjectHandle());
        dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        item.replaceKey("/Dest", dest);
        // Links neighbours both ways. A QPDFObjectHandle refers to a shared object, so changing
        // the one in the vector changes the item in the document.
        if (!items.empty()) {
            item.replaceKey("/Prev", items.back());
            items.back().replaceKey("/Next", item);
        }
        items.push_back(item);
    }
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
    QPDFObjectHandle root = document.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

void embed(QPDF& document, const PdfAttachment& a) {
    QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(document, a.data);
    stream.setSubtype(a.media_type);
    QPDFFileSpecObjectHelper entry = QPDFFileSpecObjectHelper::createFileSpec(document, a.name, stream);
    entry.setDescription(a.description);
    // The file name is also the key in the name tree, so an attachment already under that name is
    // replaced.
    QPDFEmbeddedFileDocumentHelper(document).replaceEmbeddedFile(a.name, entry);
}

}  // namespace

std::string finish_pdf(const std::string& pdf, int last_page_to, const std::vector<OutlineEntry>& outline,
                       const PdfAttachment& attachment) {
    try {
        QPDF document;
        // libqpdf reads from this buffer without copying it, so pdf must outlive document. The
        // first argument only names the input in error messages.
        document.processMemoryFile(attachment.name.c_str(), pdf.data(), pdf.size());
        if (last_page_to > 0) move_last_page(document, last_page_to);
        set_outline(document, outline);
        embed(document, attachment);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // Derives the file's ID from its content, so that equal input gives equal bytes; it must
        // be set before write().
        writer.setDeterministicID(true);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("prilog PDF-a: ") + e.what());
    }
}

std::string attach_file(const std::string& pdf, const std::string& name, const std::string& data,
                        const std::string& media_type, const std::string& description) {
    return finish_pdf(pdf, 0, {}, {name, data, media_type, description});
}

}  // namespace sarvel::book
