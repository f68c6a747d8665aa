/*
 * Lists the DTM classes in the registry, tells DTMs from other classes by their categories, and
 * turns a DTM's information document into a DtmInfo. The registry questions need only the
 * ClassEntry, except that KindOfNonDtm creates an object to see what it offers.
 * ParseDtmInformation throws FrameError for an unusable document, while absent attributes merely
 * become empty strings.
 */
#include "frame/host/dtm_catalog.h"

#include <algorithm>

#include "com/text.h"
#include "fdt/frame.h"
#include "frame/host/frame_error.h"
#include "xml/dom.h"

namespace frame {
namespace {

// Accepts a null node, so a missing version element reads as four empty strings in ReadVersion.
std::u16string Attribute(const xml::Node& node, const char16_t* name) {
  return node ? node.GetAttribute(name).value_or(u"") : u"";
}

void ReadVersion(const xml::Node& owner, std::u16string& name, std::u16string& vendor,
                 std::u16string& version, std::u16string& date) {
  // Looks at direct children only, so a DTM without version information of its own does not pick
  // up that of a device type nested deeper.
  const xml::Node info = owner.FirstChildElement(u"fdt:VersionInformation");
  name = Attribute(info, u"name");
  vendor = Attribute(info, u"vendor");
  version = Attribute(info, u"version");
  date = Attribute(info, u"date");
}

}  // namespace

std::vector<com::ClassEntry> RegisteredDtms() {
  std::vector<com::ClassEntry> entries = com::Registry().ListByCategory(com::CATID_FDT_DTM);
  std::sort(entries.begin(), entries.end(),
            [](const com::ClassEntry& a, const com::ClassEntry& b) { return a.progId < b.progId; });
  return entries;
}

std::string KindOfNonDtm(const std::u16string& progId) {
  // Creates an instance of the class just to test for the interface; the object is released at
  // once.
  return com::CreateInstance<fdt::IDtmActiveXControl>(progId) ? "a user-interface control" : "a helper class";
}

std::string NotADtm(const com::ClassEntry& entry) {
  // Checked first, so a class of the DTM category is never instantiated here.
  if (std::find(entry.categories.begin(), entry.categories.end(), com::CATID_FDT_DTM) !=
      entry.categories.end())
    return {};
  return Narrow(entry.progId) + " is " + KindOfNonDtm(entry.progId) +
         ", not a DTM; run 'dtmframe list' to see the registered DTMs";
}

bool IsDeviceDtm(const com::ClassEntry& entry) {
  return std::find(entry.categories.begin(), entry.categories.end(), com::CATID_FDT_DEVICE_DTM) !=
         entry.categories.end();
}

DtmInfo ParseDtmInformation(const std::u16string& information) {
  xml::Document document;
  xml::ParseError error;
  if (!document.LoadXml(information, &error))
    throw FrameError("the DTM information document is not XML: " + Narrow(error.description));
  const xml::Node dtmInfo = document.SelectSingleNode(u"//DtmInfo");
  if (!dtmInfo) throw FrameError("the DTM information document has no DtmInfo");
  DtmInfo info;
  ReadVersion(dtmInfo, info.name, info.vendor, info.version, info.date);
  // No match leaves deviceTypes empty, which is not an error.
  for (const xml::Node& element : document.SelectNodes(u"//fdt:DtmDeviceType")) {
    DeviceTypeInfo type;
    type.manufacturerId = Attribute(element, u"manufacturerId");
    type.deviceTypeId = Attribute(element, u"deviceTypeId");
    ReadVersion(element, type.name, type.vendor, type.version, type.date);
    type.document = element.Xml();
    info.deviceTypes.push_back(std::move(type));
  }
  return info;
}

}  // namespace frame
