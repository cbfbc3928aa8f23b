#pragma once

// Reading the local upgrade description and the site's catalogue. Elements are found by a tag path, first in
// document order; attributes are taken by their position as written, never by name. A node or attribute
// that is not there raises the runtime's error 91, as reading through an unset object would.

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace qvupgrade {

// Parses `text` (a file's bytes) into `doc`. Text that is not well-formed XML leaves `doc` empty.
void LoadXml(pugi::xml_document& doc, std::string_view text);
// The same for a file; a missing or unreadable file leaves `doc` empty.
void LoadXmlFile(pugi::xml_document& doc, const std::string& path);

// The first element on `path` ("Application/Region") anywhere in the document, as "//" + path selects.
// Throws VbError 91 when there is none.
pugi::xml_node ElementAt(const pugi::xml_document& doc, const char* path);
// The value of the attribute at `position` (0 = first). Throws VbError 91 when the node has fewer.
std::string AttributeAt(pugi::xml_node node, int position);

// What the local description names.
struct Description {
    std::string application;
    std::string region;
    std::string installedVersion;
    std::string siteAddress;
    std::string catalogueName;
};
// Reads the description in order: application, region, installed version, site address, catalogue name.
// `onSiteAddress` sees the site address as soon as it is read, before the catalogue name can fail.
template <class OnSite> Description ReadDescription(const pugi::xml_document& doc, OnSite onSiteAddress) {
    Description d;
    d.application = AttributeAt(ElementAt(doc, "Application"), 0);
    d.region = AttributeAt(ElementAt(doc, "Application/Region"), 0);
    d.installedVersion = AttributeAt(ElementAt(doc, "Application/Region/Upgrade"), 0);
    const pugi::xml_node lookup = ElementAt(doc, "Application/Region/Lookup");
    d.siteAddress = AttributeAt(lookup, 0);
    onSiteAddress(d.siteAddress);
    d.catalogueName = AttributeAt(lookup, 1);
    return d;
}

// The catalogue's address: the site address (given "http://" when it names no scheme), "/", the name.
std::string CatalogueUrl(const std::string& siteAddress, const std::string& catalogueName);

// The catalogue's version entry for an application (matched exactly) and a region (matched without
// regard to case of A-Z): the first child of the region entry. Empty when the catalogue lists no such
// application or region; throws VbError 91 when an entry lacks the attribute it is matched by, or the region
// entry has no child.
pugi::xml_node FindVersionEntry(const pugi::xml_document& catalogue, const std::string& application,
                                const std::string& region);
// The first child of a version entry whose local name is "DOWNLOAD" in any case; empty when there is none.
pugi::xml_node FindDownloadEntry(pugi::xml_node versionEntry);

// A version as the number at the start of its text: leading blanks skipped, "." as the decimal point, read
// up to the first character that cannot continue the number; 0 when the text begins with none.
double ReadVersion(std::string_view text);

} // namespace qvupgrade
