/*
 * Builds the XML texts with which the DTM describes itself: the information template, the online
 * and offline function lists, and a fixed localization table. The information template is composed
 * anew from the caller's values at each call, with its free text passed through the escaper. The
 * other three take no input, so each is built once at its first request and handed out by
 * reference afterwards.
 */
#include "devicedtm/krn40/shared/description_documents.h"

namespace {

// Attribute text between apostrophes.
std::u16string EscapeAttribute(std::u16string_view text) {
  std::u16string out;
  // Each input character is looked at once, so the ampersand of an inserted entity is not escaped
  // again: A&B's becomes A&amp;B&apos;s. A double quote passes unchanged, which is valid only
  // because the attributes here are delimited by apostrophes.
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'\'':
        out += u"&apos;";
        break;
      // An XML parser turns a literal line feed, carriage return or tab in an attribute value into
      // a space; written as character references, they reach the reader intact.
      case u'\n':
        out += u"&#10;";
        break;
      case u'\r':
        out += u"&#13;";
        break;
      case u'\t':
        out += u"&#9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Yields a list with a single enabled, visible function. The three arguments go into the
// attributes unescaped, so they must hold no apostrophe, ampersand or angle bracket; the callers
// below pass plain literals.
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

// The DTM name and the GSD text are escaped, while the manufacturer and device type ids are
// inserted as they stand and so must already be valid attribute text. The inner version
// information and the bus categories are left empty, and the one language announced is 1033, US
// English.
std::u16string BuildInformationTemplate(const InformationTemplateValues& values) {
  return u"<?xml version='1.0' ?>\n"
         u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
         u"xmlns:fdtappid='x-schema:FDTApplicationIdSchema.xml'>\n"
         u"\t<DtmInfo>\n"
         u"\t\t<FDTVersion major='1' minor='2'/>\n"
         u"\t\t<fdt:VersionInformation name='" +
         EscapeAttribute(values.dtmName) +
         u"' version='' vendor='Korlen' date=''/>\n"
         u"\t\t<DtmDeviceTypes>\n"
         u"\t\t\t<fdt:DtmDeviceType manufacturerId='" +
         std::u16string(values.manufacturerId) + u"' deviceTypeId='" + std::u16string(values.deviceTypeId) +
         u"' deviceTypeInformation='" + EscapeAttribute(values.gsd) +
         u"'>\n"
         u"\t\t\t\t<fdt:VersionInformation name='' version='' vendor='' date=''/>\n"
         u"\t\t\t\t<fdt:SupportedLanguages>\n"
         u"\t\t\t\t\t<fdt:LanguageId languageId='1033'/>\n"
         u"\t\t\t\t</fdt:SupportedLanguages>\n"
         u"\t\t\t\t<fdt:BusCategories/>\n"
         u"\t\t\t</fdt:DtmDeviceType>\n"
         u"\t\t</DtmDeviceTypes>\n"
         u"\t</DtmInfo>\n"
         u"</FDT>\n";
}

const std::u16string& OnlineFunctionsDocument() {
  // The function id 1 and the application id here must stay distinct from the pair in the offline
  // list, since they tell the two functions apart.
  static const std::u16string text =
      BuildFunctionsDocument(u"OnlineParameterize", u"1", u"fdtOnlineParameterize");
  return text;
}

const std::u16string& OfflineFunctionsDocument() {
  static const std::u16string text =
      BuildFunctionsDocument(u"OfflineParameterize", u"2", u"fdtOfflineParameterize");
  return text;
}

const std::u16string& LocalizationDocument() {
  // Pure literal text without inserted values, so a change has to keep the markup well-formed by
  // hand. Each locale code under a string key refers to a language declared above it, en or de.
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
