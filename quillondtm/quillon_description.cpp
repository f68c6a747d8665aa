/*
 * Supplies two fixed XML documents as UTF-16 text, one describing the DTM by the FDT schemas and
 * one holding display strings by language. The adjacent literals are joined into a single one, so
 * the text contains no line breaks between elements.
 */
#include "quillondtm/quillon_description.h"

namespace quillon {

std::u16string InformationTemplate() {
  // The fdt prefix is declared on the root element, so the elements that carry it have to stay
  // inside FDT.
  return u"<?xml version='1.0' ?>"
         u"<?xml-stylesheet type='text/xsl' href='DTMStyleSheet.xsl' ?>"
         u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
         u"xmlns:fdtappid='x-schema:FDTApplicationIdSchema.xml'>"
         u"<DtmInfo>"
         u"<FDTVersion major='1' minor='2'/>"
         u"<fdt:VersionInformation name='' version='' vendor='' date=''/>"
         u"<DtmDeviceTypes>"
         u"<fdt:DtmDeviceType>"
         u"<fdt:VersionInformation name='' version='' vendor='' date=''/>"
         u"<fdt:SupportedLanguages><fdt:LanguageId languageId='1033'/></fdt:SupportedLanguages>"
         u"<fdt:BusCategories/>"
         u"</fdt:DtmDeviceType>"
         u"</DtmDeviceTypes>"
         u"</DtmInfo>"
         u"</FDT>";
}

std::u16string LocalizationDocument() {
  // The codes tie the two halves together: en stands for lcid 1033 and de for 1031, and the locale
  // elements of a string use the same codes.
  return u"<?xml version='1.0'?>"
         u"<localization>"
         u"<metadata>"
         u"<version number='1.0'><date>2006-12-06</date><comment/></version>"
         u"<languages>"
         u"<language lcid='1033' code='en'>English - United States</language>"
         u"<language lcid='1031' code='de'>German - Germany</language>"
         u"</languages>"
         u"</metadata>"
         u"<descriptions>"
         u"<string key='FunctionName1'>"
         u"<locale code='en'>Test Request (en_US)</locale>"
         u"<locale code='de'>Test Request (de)</locale>"
         u"</string>"
         u"</descriptions>"
         u"</localization>";
}

}  // namespace quillon
