/*
 * Finds the values of the upgrade check in two XML documents and compares versions as numbers.
 * Lookups that must succeed throw error 91, while a search that may find nothing returns an empty
 * node for the caller to test. The nodes handed out point into the document, so they are valid
 * until it is loaded again or destroyed; attribute values are returned as copies.
 */
#include "upgrade/check/upgrade_xml.h"

#include "platform/text/line_reader.h"
#include "platform/text/vb_values.h"

#include <cctype>
#include <charconv>

namespace qvupgrade {

namespace vb = veltro::vb;

namespace {

[[noreturn]] void ObjectNotSet() {
    throw vb::VbError(vb::kObjectNotSet);
}

// Cuts a namespace prefix: "x:Download" gives "Download", a name without a colon stays whole.
std::string LocalName(const char* name) {
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
}

} // namespace

void LoadXml(pugi::xml_document& doc, std::string_view text) {
    doc.reset();
    if (!doc.load_buffer(text.data(), text.size())) {
        // A parser keeps what it read before the fault; a document that does not parse is no document.
        doc.reset();
    }
}

void LoadXmlFile(pugi::xml_document& doc, const std::string& path) {
    // Only a regular file is read: a named pipe would keep the check waiting for ever.
    std::string text;
    // An unreadable file is passed on as empty text, which does not parse, so doc ends up empty as
    // for broken XML.
    LoadXml(doc, veltro::text::ReadFileBytes(path, text) ? std::string_view(text) : std::string_view());
}

pugi::xml_node ElementAt(const pugi::xml_document& doc, const char* path) {
    const pugi::xml_node node = doc.select_node((std::string("//") + path).c_str()).node();
    if (!node) {
        ObjectNotSet();
    }
    return node;
}

std::string AttributeAt(pugi::xml_node node, int position) {
    if (!node) {
        ObjectNotSet();
    }
    pugi::xml_attribute a = node.first_attribute();
    // Stops at the last attribute, so a position past the end leaves a null attribute and throws
    // below.
    for (int i = 0; i < position && a; ++i) {
        a = a.next_attribute();
    }
    if (!a) {
        ObjectNotSet();
    }
    return a.value();
}

std::string CatalogueUrl(const std::string& siteAddress, const std::string& catalogueName) {
    const bool hasScheme = siteAddress.find("://") != std::string::npos;
    return (hasScheme ? "" : "http://") + siteAddress + "/" + catalogueName;
}

pugi::xml_node FindVersionEntry(const pugi::xml_document& catalogue, const std::string& application,
                                const std::string& region) {
    pugi::xml_node app;
    for (const pugi::xpath_node& candidate : catalogue.select_nodes("//Applications/Application")) {
        // Entries are tested in document order up to the first match, so one without attributes
        // throws only when it stands before the match.
        if (AttributeAt(candidate.node(), 0) == application) {
            app = candidate.node();
            break;
        }
    }
    if (!app) {
        return {};
    }
    const std::string wanted = vb::UCaseAscii(region);
    for (pugi::xml_node entry : app.children()) {
        if (vb::UCaseAscii(AttributeAt(entry, 0)) == wanted) {
            // Taken by position, whatever its name is.
            const pugi::xml_node version = entry.first_child();
            if (!version) {
                ObjectNotSet();
            }
            return version;
        }
    }
    return {};
}

pugi::xml_node FindDownloadEntry(pugi::xml_node versionEntry) {
    for (pugi::xml_node child : versionEntry.children()) {
        // Looks at direct children, not deeper ones.
        if (child.type() == pugi::node_element && vb::UCaseAscii(LocalName(child.name())) == "DOWNLOAD") {
            return child;
        }
    }
    return {};
}

double ReadVersion(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    // The sign is read by hand because from_chars does not accept a leading "+".
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const auto digit = [&](size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    // Only a digit, or a point before one, begins a number ("inf" and "nan" do not).
    if (!digit(i) && !(i < text.size() && text[i] == '.' && digit(i + 1))) {
        return 0;
    }
    double value = 0;
    // Reads "2.5.1" as 2.5, since a second point cannot continue the number. One too large for a
    // double leaves value at 0.
    std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    return negative ? -value : value;
}

} // namespace qvupgrade
