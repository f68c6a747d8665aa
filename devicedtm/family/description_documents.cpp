/*
 * Produces the XML texts that describe the DTM: its information document, two function lists and a
 * localization table. The information document is made anew on each call, by loading a skeleton
 * and filling in attributes through the DOM. The others are fixed texts, built on first use and
 * returned by reference to function-local statics, so callers share one copy.
 */
#include "devicedtm/family/description_documents.h"

#include "xml/dom.h"

namespace {

// The arguments are joined into the markup unescaped, so they must hold no quote, ampersand or
// angle bracket; both callers pass fixed words.
std::u16string BuildFunctionsDocument(const std::u16string& name, const std::u16string& id,
                                      const std::u16string& applicationId) {
  return u"<?xml version='1.0' ?><FDT xmlns='x-schema:DTMFunctionsSchema.xml' "
         u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
         u"<Functions label='' fdt:name='' help=''>"
         u"\t<StandardFunction fdt:name='" +
         name + u"' help='' functionId='" + id +
         u"'>"
         u"\t\t<Status toggle='0' checked='0' enabled='1' hidden='0' separator='0'/>"
         u"\t\t<appId:ApplicationId applicationId='" +
         applicationId +
         u"' />"
         u"\t</StandardFunction></Functions></FDT>";
}

}  // namespace

std::u16string BuildInformationTemplate(const InformationTemplateValues& values) {
  // The device's values go in through the DOM, which writes the GSD's line feeds and tabs as
  // character references so that they survive parsing.
  xml::Document document;
  // The prefixes declared here are the ones the paths below use; renaming one means changing both.
  document.LoadXml(
      u"<?xml version='1.0' ?>"
      u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
      u"xmlns:fdtappid='x-schema:FDTApplicationIdSchema.xml'><DtmInfo>"
      u"<FDTVersion major='1' minor='2'/>"
      u"<fdt:VersionInformation name='' version='' vendor='Korlen' date=''/>"
      u"<DtmDeviceTypes><fdt:DtmDeviceType manufacturerId='' deviceTypeId='' deviceTypeInformation=''>"
      u"<fdt:VersionInformation name='' version='' vendor='' date=''/>"
      u"<fdt:SupportedLanguages><fdt:LanguageId languageId='1033'/></fdt:SupportedLanguages>"
      u"<fdt:BusCategories/></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>");
  // The full path picks the version element directly under DtmInfo; the one inside the device type
  // keeps its empty attributes.
  document.SelectSingleNode(u"/FDT/DtmInfo/fdt:VersionInformation")
      .SetAttribute(u"name", std::u16string(values.dtmName));
  xml::Node deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  deviceType.SetAttribute(u"manufacturerId", std::u16string(values.manufacturerId));
  deviceType.SetAttribute(u"deviceTypeId", std::u16string(values.deviceTypeId));
  deviceType.SetAttribute(u"deviceTypeInformation", std::u16string(values.gsd));
  // Taken last, since the text has to include the attributes set through the nodes above.
  return document.Xml();
}

const std::u16string& OnlineFunctionsDocument() {
  // Initialized once even when several threads make the first call together.
  static const std::u16string text =
      BuildFunctionsDocument(u"OnlineParameterize", u"1", u"fdtOnlineParameterize");
  return text;
}

// Has the same layout as the online list; the name, function id 2 and application id set it apart.
const std::u16string& OfflineFunctionsDocument() {
  static const std::u16string text =
      BuildFunctionsDocument(u"OfflineParameterize", u"2", u"fdtOfflineParameterize");
  return text;
}

const std::u16string& LocalizationDocument() {
  // The code of each locale matches one of the languages listed above it, so a further language
  // needs an entry in the list and a locale under every string.
  static const std::u16string text =
      u"<?xml version='1.0'?>\n"
      u"<localization>\n"
      u"\t<metadata>\n"
      u"\t\t<version number='1.0'>\n"
      u"\t\t\t<date>2006-12-06</date>\n"
      u"\t\t\t<comment></comment>\n"
      u"\t\t</version>\n"
      u"\t\t<languages>\n"
      u"\t\t\t<language lcid='1033' code='en'>English - United States</language>\n"
      u"\t\t\t<language lcid='1031' code='de'>German - Germany</language>\n"
      u"\t\t</languages>\n"
      u"\t</metadata>\n"
      u"\t<descriptions>\n"
      u"\t\t<string key='FunctionName1'>\n"
      u"\t\t\t<locale code='en'>Test Request (en_US)</locale>\n"
      u"\t\t\t<locale code='de'>Test Request (de)</locale>\n"
      u"\t\t</string>\n"
      u"\t</descriptions>\n"
      u"</localization>\n";
  return text;
}
