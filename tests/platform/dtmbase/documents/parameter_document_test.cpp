// The parameter document: template, FillTemplate, bus information, tag, and exported variables
// through a frame's round trip.
#include "dtmbase/documents/parameter_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "com/errors.h"
#include "exported_variables.h"

namespace {

using documents_test::AddExportedVariable;
using documents_test::ReadExportedVariable;

// Declares the fdt prefix itself, so the fragment parses on its own before FillTemplate moves it
// into a document. The name TST is what the fill test looks for in the result.
const std::u16string kDeviceTypeXml =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='78' deviceTypeId='1'>"
    u"<fdt:VersionInformation name='TST' version='1.00' vendor='Korlen' date='2020-01-01'/>"
    u"</fdt:DtmDeviceType>";

// A DTM as FillTemplate sees it, with a core whose export hook writes bus information and variables.
struct TestSource : IParameterDocumentSource {
  std::u16string tag = u"TST1";
  std::uint32_t state = 1;
  bool dirty = true;
  CDeviceType deviceType;
  std::vector<std::u16string> channels{u"Profibus Channel"};
  CMasterSlaveBusInfo bus;
  // The values cover the cases a round trip can lose: hex text, an empty string, and text with &
  // and < > that XML has to escape. Index 1 is Alpha, which the refill test changes by position.
  std::vector<std::pair<std::u16string, std::u16string>> variables{
      {u"PVTypeTRD", u"0000"}, {u"Alpha", u"08"}, {u"Beta", u""}, {u"Gamma", u"not hex & <odd>"}};
  // What GetTag returned while the hook ran; a filled value shows that the tag was written before
  // the hook was called.
  std::u16string tagSeenByHook;
  int hookCalls = 0;

  TestSource() {
    deviceType.LoadFromXML(kDeviceTypeXml);
    bus.SetBusAddress(17);
  }
  std::u16string GetTag() override { return tag; }
  std::uint32_t GetDataSetState() override { return state; }
  bool IsDataSetDirty() override { return dirty; }
  CDeviceType GetDeviceType() override { return deviceType; }
  std::vector<std::u16string> GetChannelIds() override { return channels; }
  // Called by FillTemplate. It reads the tag before it writes anything, so the recorded value
  // comes from the fill and not from the hook. A second fill runs it again with the same variable
  // names.
  void GetParameters(CDTMParameterDocumentImpl& document) override {
    ++hookCalls;
    tagSeenByHook = document.GetTag();
    document.PutBusInformation(bus);
    for (const auto& [name, value] : variables) AddExportedVariable(document, name, value);
  }
};

// Qualified names in document order, prefix included, so comparing the list checks presence, order
// and prefix at once.
std::vector<std::u16string> ChildNames(const xml::Node& node) {
  std::vector<std::u16string> names;
  for (const auto& child : node.ChildElements()) names.push_back(child.Name());
  return names;
}

TEST(ParameterDocument, TheTemplateHasOneDeviceAndNoVariables) {
  CDTMParameterDocumentImpl document;
  xml::Node root = document.GetDOM().DocumentElement();
  EXPECT_EQ(root.Name(), u"FDT");
  EXPECT_EQ(root.NamespaceUri(), CDTMParameterDocumentImpl::kNamespace);
  EXPECT_EQ(root.GetAttribute(u"xmlns:fdt"), CDTMParameterDocumentImpl::kFdtNamespace);
  EXPECT_EQ(document.GetDOM().SelectNodes(u"//DtmDevice").size(), 1u);
  // A query without a match gives a node that tests false; the section for variables must come
  // into being only with a fill.
  EXPECT_FALSE(document.GetDOM().SelectSingleNode(u"//ExportedVariables"));
  EXPECT_EQ(document.GetTag(), u"");
}

TEST(ParameterDocument, FillTemplateWritesTheBaseLibraryPartsThenCallsTheHookLast) {
  CDTMParameterDocumentImpl document;
  TestSource source;
  document.FillTemplate(source);
  EXPECT_EQ(source.hookCalls, 1);
  EXPECT_EQ(source.tagSeenByHook, u"TST1");

  const xml::Document& dom = document.GetDOM();
  xml::Node device = dom.SelectSingleNode(u"//FDT/DtmDevice");
  EXPECT_EQ(device.GetAttribute(u"fdt:tag"), u"TST1");
  // State 1 with the dirty flag set is expected as validModified and transient. The refill test
  // holds the counterpart: state 7 and a clean data set give unknown and persistent.
  EXPECT_EQ(device.GetAttribute(u"fdt:dataSetState"), u"validModified");
  EXPECT_EQ(device.GetAttribute(u"fdt:storageState"), u"transient");
  // The hook writes BusInformation, yet it has to stand between the device type and the channel
  // references, and ExportedVariables has to be the last child.
  EXPECT_EQ(ChildNames(device),
            (std::vector<std::u16string>{u"fdt:DtmDeviceType", u"BusInformation", u"fdt:ChannelReferences",
                                         u"ExportedVariables"}));
  EXPECT_EQ(dom.SelectSingleNode(u"//DtmDevice/fdt:DtmDeviceType/fdt:VersionInformation/@name").Text(),
            u"TST");
  // The device type keeps the FDT namespace of its fragment, while the bus information has to land
  // in the document's default namespace. A query by namespace would miss either one if they were
  // mixed up.
  EXPECT_EQ(dom.SelectSingleNode(u"//DtmDevice/fdt:DtmDeviceType").NamespaceUri(),
            CDTMParameterDocumentImpl::kFdtNamespace);
  EXPECT_EQ(dom.SelectSingleNode(u"//DtmDevice/BusInformation").NamespaceUri(),
            CDTMParameterDocumentImpl::kNamespace);
  EXPECT_EQ(dom.SelectSingleNode(u"//fdt:ChannelReference/@idref").Text(), u"Profibus Channel");
  // All four variables are written, Beta with its empty value included.
  EXPECT_EQ(dom.SelectNodes(u"//fdt:DtmVariable").size(), source.variables.size());
  EXPECT_EQ(dom.SelectSingleNode(u"//fdt:DtmVariable/fdt:Value/@readAccess").Text(), u"1");
}

TEST(ParameterDocument, ARefillReplacesValuesInPlaceAndKeepsTheVariablesLast) {
  CDTMParameterDocumentImpl document;
  TestSource source;
  document.FillTemplate(source);
  // Every input of the first fill is changed before the second, so a value left over from the
  // first shows up below.
  source.tag = u"Renamed";
  source.state = 7;
  source.dirty = false;
  source.channels.clear();
  source.bus.SetBusAddress(3);
  source.variables[1].second = u"0C";
  source.deviceType.SetVersionInfo(u"TST2", u"Korlen", u"2.00", u"2021-01-01");
  document.FillTemplate(source);

  const xml::Document& dom = document.GetDOM();
  xml::Node device = dom.SelectSingleNode(u"//FDT/DtmDevice");
  EXPECT_EQ(device.GetAttribute(u"fdt:tag"), u"Renamed");
  EXPECT_EQ(device.GetAttribute(u"fdt:dataSetState"), u"unknown");
  EXPECT_EQ(device.GetAttribute(u"fdt:storageState"), u"persistent");
  // With no channels the ChannelReferences element has to go altogether; an empty one left behind
  // would fail this list.
  EXPECT_EQ(ChildNames(device),
            (std::vector<std::u16string>{u"fdt:DtmDeviceType", u"BusInformation", u"ExportedVariables"}));
  EXPECT_EQ(dom.SelectSingleNode(u"//fdt:DtmDeviceType/fdt:VersionInformation/@name").Text(), u"TST2");
  EXPECT_EQ(dom.SelectSingleNode(u"//BusInformation/MasterSlaveBus/@busAddress").Text(), u"3");
  // The hook has now run twice: there must still be one section with four variables, not eight.
  EXPECT_EQ(dom.SelectNodes(u"//ExportedVariables").size(), 1u);
  EXPECT_EQ(dom.SelectNodes(u"//fdt:DtmVariable").size(), source.variables.size());
  EXPECT_EQ(ReadExportedVariable(document, u"Alpha"), u"0C");

  // A default-constructed device type has nothing to write, so the fill must remove the element
  // that the previous fill left. The order of the remaining two children stays.
  source.deviceType = CDeviceType();
  document.FillTemplate(source);
  EXPECT_EQ(ChildNames(dom.SelectSingleNode(u"//FDT/DtmDevice")),
            (std::vector<std::u16string>{u"BusInformation", u"ExportedVariables"}));
}

TEST(ParameterDocument, ExportedVariablesTagAndBusInformationComeBackThroughTheText) {
  CDTMParameterDocumentImpl exported;
  TestSource source;
  // Parsed from text instead of set by address, so that the configuration part and the prefixed
  // fdt:readAccess attribute take part in the round trip too.
  source.bus.Parse(
      u"<BusInformation xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><MasterSlaveBus busAddress='17' "
      u"busMasterConfigurationPart='0A' fdt:readAccess='r'/></BusInformation>");
  exported.FillTemplate(source);

  // What the frame stores and hands back later: the text, loaded into a document of its own.
  CDTMParameterDocumentImpl imported;
  // A second document object, so nothing but the text can carry the values over.
  imported.LoadXml(exported.GetXML());
  EXPECT_EQ(imported.GetTag(), u"TST1");
  // The reader returns an optional: Beta has to come back as a present, empty string, whereas a
  // name that was never exported gives nullopt in the next check.
  for (const auto& [name, value] : source.variables) EXPECT_EQ(ReadExportedVariable(imported, name), value);
  EXPECT_EQ(ReadExportedVariable(imported, u"Unknown"), std::nullopt);

  CMasterSlaveBusInfo bus;
  imported.TakeBusInformation(bus);
  EXPECT_EQ(bus.GetBusAddress(), 17);
  EXPECT_EQ(bus.GetBusMasterConfigurationPart(), u"0A");
  EXPECT_EQ(bus.GetReadAccess(), u"r");
  // Comparing the serialised forms also covers content that the three getters above do not reach.
  EXPECT_EQ(bus.SaveToString(), source.bus.SaveToString());
}

TEST(ParameterDocument, AForeignDocumentWithoutTagOrBusInformation) {
  CDTMParameterDocumentImpl document;
  document.LoadXml(u"<FDT xmlns='x-schema:DTMParameterSchema.xml'><DtmDevice/></FDT>");
  EXPECT_EQ(document.GetTag(), u"");
  CMasterSlaveBusInfo bus;
  // Address 5 is set first to make the effect visible: a document without bus information must
  // clear the object, not leave its old address standing.
  bus.SetBusAddress(5);
  document.TakeBusInformation(bus);
  EXPECT_EQ(bus.GetBusAddressText(), u"");
  EXPECT_EQ(ReadExportedVariable(document, u"PVTypeTRD"), std::nullopt);
}

TEST(ParameterDocument, BadInputRaisesAndKeepsTheDocument) {
  CDTMParameterDocumentImpl document;
  const std::u16string before = document.GetXML();
  try {
    // DtmDevice is never closed, so parsing fails. The text taken before the call shows that a
    // failed load does not replace the content.
    document.LoadXml(u"<FDT><DtmDevice></FDT>");
    FAIL();
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML);
  }
  EXPECT_EQ(document.GetXML(), before);

  // Well-formed, so the load succeeds, but there is no DtmDevice to fill. This failure is a
  // ComError carrying an HRESULT, not a CBaseException with an error code.
  document.LoadXml(u"<FDT/>");
  TestSource source;
  try {
    document.FillTemplate(source);
    FAIL();
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
  // The fill has to fail before the hook runs, so a core never writes into a document without a
  // device.
  EXPECT_EQ(source.hookCalls, 0);
  EXPECT_THROW(document.PutBusInformation(source.bus), ComError);
}

}  // namespace
